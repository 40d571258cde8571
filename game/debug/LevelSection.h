#pragma once
#include "engine/core/Object.h"

class AutoPlayer;
class Manager;

// The developer overlay's "level" tab: the level in play (number, its record, boss mode, what is left of
// it) and controls that go through the game's own entry points: a jump to another level and a restart
// load the stored level as a win or a loss does (Manager::LoadCurrentLevel), pause posts the game's
// Pause event, autoplay switches the bot on and off. It runs none of the level's rules itself.
class LevelSection {
 public:
  void Draw();

  // Stores `level` as the player's level and builds it, as the next level is built after a win. Refused
  // (false) while a win or a loss is on its way to the next build, which would build over this one.
  static bool JumpTo(int level);
  static bool Restart();
  static bool CanRebuild();
  // The bot playing, or not: made the first time, switched off and on afterwards (a bot the command
  // line made is the same bot).
  void SetAutoplay(bool on);
  bool isAutoplaying() const;

 private:
  void DrawState(Manager& manager);
  void DrawControls(Manager& manager);

  int _jumpLevel = 1;
  bool _jumpTyped = false;
  engine::Ref<AutoPlayer> _bot;
};
