#pragma once
#include <string>

// The content check of what the game needs to start and play, registered as "game start": the boot
// scene, the main scene its loader names (with the game controller in it), and the templates the game
// loads by path when it plays (the bullet and the pop effect). Each is checked as the game uses it.
class GameStartChecker {
 public:
  GameStartChecker() = delete;

  // The scene the game loads first (drumlin's main loads it by this name).
  static constexpr const char* kBootScene = "Loading";

  // Throws engine::ContentError for the first thing missing.
  static void CheckAll();
};
