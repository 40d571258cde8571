/*
 * Maps each session value to one key in SDKPlayerPrefs, with no copy held in memory, so each read
 * goes to the store. The defaults live in the read accessors; the two boolean reads also store
 * theirs when the key is absent.
 */
#include "game/services/SDKLogsPrefs.h"

#include "game/services/SDKPlayerPrefs.h"

using engine::DateTime;

namespace {

// These names identify values already saved on devices; renaming one makes its saved value read as
// absent.
constexpr std::string_view kFirstRun = "first_run";
constexpr std::string_view kFirstOpenTime = "first_open_time";
constexpr std::string_view kSessionId = "session_id";
constexpr std::string_view kEngageDay = "engage_day";
constexpr std::string_view kEngageToday = "engage_today";
constexpr std::string_view kDayFromInstall = "day_from_install";
constexpr std::string_view kFromSource = "from_source";
constexpr std::string_view kInterInGame = "inter_in_game";

}  // namespace

bool SDKLogsPrefs::firstOpen() { return SDKPlayerPrefs::GetBoolean(kFirstRun, true); }
// Writes the same 1 or 0 that GetBoolean compares with 1, so the pair agrees although the write
// goes through SetInt.
void SDKLogsPrefs::SetFirstOpen(bool value) { SDKPlayerPrefs::SetInt(kFirstRun, value ? 1 : 0); }

DateTime SDKLogsPrefs::firstOpenTime() {
  // The default is worked out anew on each call and not stored, so until SetFirstOpenTime is
  // called the result moves along with the clock.
  return SDKPlayerPrefs::GetDateTime(kFirstOpenTime, DateTime::UnbiasedNow().AddDays(-1));
}
void SDKLogsPrefs::SetFirstOpenTime(const DateTime& value) { SDKPlayerPrefs::SetDateTime(kFirstOpenTime, value); }

// The default -1 means no session was stored yet, distinct from 0, the first launch.
int SDKLogsPrefs::SessionID() { return SDKPlayerPrefs::GetInt(kSessionId, -1); }
void SDKLogsPrefs::SetSessionID(int value) { SDKPlayerPrefs::SetInt(kSessionId, value); }

int SDKLogsPrefs::EngageDay() { return SDKPlayerPrefs::GetInt(kEngageDay, -1); }
void SDKLogsPrefs::SetEngageDay(int value) { SDKPlayerPrefs::SetInt(kEngageDay, value); }

int SDKLogsPrefs::EngageTimeToday() { return SDKPlayerPrefs::GetInt(kEngageToday, 0); }
void SDKLogsPrefs::SetEngageTimeToday(int value) { SDKPlayerPrefs::SetInt(kEngageToday, value); }

int SDKLogsPrefs::DayFromInstall() { return SDKPlayerPrefs::GetInt(kDayFromInstall, -1); }
void SDKLogsPrefs::SetDayFromInstall(int value) { SDKPlayerPrefs::SetInt(kDayFromInstall, value); }

std::string SDKLogsPrefs::Source() { return SDKPlayerPrefs::GetString(kFromSource, "Default"); }
void SDKLogsPrefs::SetSource(std::string_view value) { SDKPlayerPrefs::SetString(kFromSource, value); }

bool SDKLogsPrefs::isInterInGame() { return SDKPlayerPrefs::GetBoolean(kInterInGame, false); }
void SDKLogsPrefs::SetIsInterInGame(bool value) { SDKPlayerPrefs::SetBoolean(kInterInGame, value); }
