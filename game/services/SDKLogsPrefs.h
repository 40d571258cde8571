#pragma once
#include <string>
#include <string_view>

#include "engine/core/DateTime.h"

// Session bookkeeping kept across launches. Each key has a read accessor named after it and a
// write accessor "Set" + that name; reads give the listed default for an absent key.
class SDKLogsPrefs {
 public:
  SDKLogsPrefs() = delete;

  // "first_run", default true (the first read stores it); the write stores a plain int.
  static bool firstOpen();
  static void SetFirstOpen(bool value);
  // "first_open_time", default one day before now by the unbiased clock.
  static engine::DateTime firstOpenTime();
  static void SetFirstOpenTime(const engine::DateTime& value);
  // "session_id", default -1: number of the current launch, 0 for the first.
  static int SessionID();
  static void SetSessionID(int value);
  // "engage_day", default -1.
  static int EngageDay();
  static void SetEngageDay(int value);
  // "engage_today", default 0.
  static int EngageTimeToday();
  static void SetEngageTimeToday(int value);
  // "day_from_install", default -1.
  static int DayFromInstall();
  static void SetDayFromInstall(int value);
  // "from_source", default "Default".
  static std::string Source();
  static void SetSource(std::string_view value);
  // "inter_in_game", default false.
  static bool isInterInGame();
  static void SetIsInterInGame(bool value);
};
