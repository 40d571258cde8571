/*
 * Draws a tab that shows the level in play and lets a developer change it. Draw reads the game's
 * state afresh each time, shows it, then offers the controls, and stops early when there is no
 * Manager. A widget acts in the same call that reports its click; the jump and the restart both
 * pass CanRebuild before they reach Manager::LoadCurrentLevel. Between frames the tab keeps just
 * the jump box's number, whether it was typed, and a reference to the bot.
 */
#include "game/debug/LevelSection.h"

#include <imgui.h>

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/overlay/DebugOverlay.h"
#include "game/combat/Balloon.h"
#include "game/combat/Boss.h"
#include "game/combat/Enemy.h"
#include "game/combat/MiniBalloon.h"
#include "game/core/EventDispatcher.h"
#include "game/debug/AutoPlayer.h"
#include "game/gameflow/LevelInfo.h"
#include "game/gameflow/LevelMapManager.h"
#include "game/gameflow/Manager.h"
#include "game/playerdata/UserData.h"

namespace {

constexpr float kMaxTimeScale = 4.0f;

int LiveEnemies(const LevelMapManager& map) {
  int n = 0;
  for (const engine::Ref<Enemy>& e : map._enemies)
    if (LevelMapManager::IsLive(e.Get())) ++n;
  return n;
}

// Full-size and mini balloons are separate types, so each is searched for and both go into one
// total. An exploded balloon whose object still exists is not counted.
int BalloonsLeft() {
  int n = 0;
  for (const Balloon* b : engine::GameObject::FindObjectsOfType<Balloon>())
    if (!b->isExploded && b->isActiveAndEnabled()) ++n;
  for (const MiniBalloon* b : engine::GameObject::FindObjectsOfType<MiniBalloon>())
    if (!b->isExploded && b->isActiveAndEnabled()) ++n;
  return n;
}

}  // namespace

// Also false when there is no Manager, which is what lets JumpTo and Restart use Manager::Instance
// without a check of their own.
bool LevelSection::CanRebuild() {
  const Manager* manager = Manager::Instance.Get();
  return manager && !manager->is_winning_level && !manager->is_reseting_level;
}

bool LevelSection::JumpTo(int level) {
  if (!CanRebuild() || level < 1 || level > UserData::kMaxLevel) return false;
  // Stored first, because LoadCurrentLevel builds the stored level. A refused jump has returned by
  // now and leaves the stored level unchanged.
  UserData::SetCurrentLevel(level);
  Manager::Instance->LoadCurrentLevel();
  return true;
}

bool LevelSection::Restart() {
  if (!CanRebuild()) return false;
  Manager::Instance->LoadCurrentLevel();
  return true;
}

bool LevelSection::isAutoplaying() const {
  const AutoPlayer* bot = _bot.Get();
  // _bot can be empty while a bot made elsewhere is playing, so the scene is searched. Being
  // const, this does not keep what it finds.
  if (!bot) bot = engine::GameObject::FindObjectOfType<AutoPlayer>();
  return bot && bot->isActiveAndEnabled();
}

void LevelSection::SetAutoplay(bool on) {
  if (!_bot) _bot = engine::GameObject::FindObjectOfType<AutoPlayer>(true);
  if (!_bot) {
    // Switching off when there is no bot needs no work, so none is created for it.
    if (!on) return;
    _bot = engine::GameObject::Create("AutoPlayer")->AddComponent<AutoPlayer>();
    return;
  }
  _bot->SetEnabled(on);
}

void LevelSection::Draw() {
  Manager* manager = Manager::Instance.Get();
  if (!manager) {
    ImGui::TextUnformatted("No level: the main scene is not up.");
    return;
  }
  DrawState(*manager);
  ImGui::Separator();
  DrawControls(*manager);
}

void LevelSection::DrawState(Manager& manager) {
  const int level = Manager::level_number;
  ImGui::Text("Level %d (stored %d)%s", level, UserData::CurrentLevel(), Manager::is_boss_mode ? ", boss level" : "");
  const LevelMapManager* map = manager._mapManager.Get();
  // The record may be missing even when the map manager is there; its line is then left out and
  // the rest still draws.
  if (const LevelInfo* record = map ? map->_currentLevelInfo.get() : nullptr) {
    if (Manager::is_boss_mode)
      ImGui::Text("Record %s: boss, %d to beat", LevelInfo::ResourcePath(LevelInfo::RecordNumber(level)).c_str(),
                  record->TotalEnemy);
    else
      ImGui::Text("Record %s: map %d, %d enemies, %zu boxes",
                  LevelInfo::ResourcePath(LevelInfo::RecordNumber(level)).c_str(), record->Map, record->TotalEnemy,
                  record->Box.size());
  }
  if (map) {
    if (Manager::is_boss_mode) {
      const Boss* boss = engine::GameObject::FindObjectOfType<Boss>();
      ImGui::Text("Boss: %s, health %d", boss ? boss->gameObject()->name().c_str() : "none",
                  boss ? boss->health_level : 0);
    } else {
      ImGui::Text("Enemies left: %d of %d (killed %d)", LiveEnemies(*map), map->currentEnemyNumber, map->KilledEnemies);
    }
  }
  ImGui::Text("Balloons left: %d", BalloonsLeft());
  ImGui::Text("Won this session: %d%s%s", Manager::sessionLevel, manager.is_winning_level ? "; winning" : "",
              manager.is_reseting_level ? "; lost, rebuilding" : "");
}

void LevelSection::DrawControls(Manager& manager) {
  const bool canRebuild = CanRebuild();
  // Until a number is typed the box offers the level after the current one: 8 on level 7, and
  // kMaxLevel on the last level because of the clamp. Typing stops this until "Go to level" is
  // pressed.
  if (!_jumpTyped) _jumpLevel = std::clamp(Manager::level_number + 1, 1, UserData::kMaxLevel);
  ImGui::SetNextItemWidth(140);
  if (ImGui::InputInt("##level", &_jumpLevel)) _jumpTyped = true;
  engine::DebugOverlay::NoteItem("level.number");
  // InputInt takes any integer, so the number is brought into range before the button below can
  // use it.
  _jumpLevel = std::clamp(_jumpLevel, 1, UserData::kMaxLevel);
  ImGui::SameLine();
  // Uses the value sampled at the top, so a click that starts a rebuild does not change the rest
  // of this frame's controls.
  ImGui::BeginDisabled(!canRebuild);
  if (ImGui::Button("Go to level")) {
    JumpTo(_jumpLevel);
    _jumpTyped = false;
  }
  engine::DebugOverlay::NoteItem("level.go");
  ImGui::SameLine();
  if (ImGui::Button("Restart")) Restart();
  engine::DebugOverlay::NoteItem("level.restart");
  ImGui::EndDisabled();
  if (!canRebuild) ImGui::TextDisabled("(the level is ending; wait for the next one)");

  float scale = engine::Time::timeScale();
  ImGui::SetNextItemWidth(220);
  if (ImGui::SliderFloat("time scale", &scale, 0.0f, kMaxTimeScale, "%.2f")) engine::Time::SetTimeScale(scale);
  engine::DebugOverlay::NoteItem("level.timescale");
  ImGui::SameLine();
  if (ImGui::Button("1x")) engine::Time::SetTimeScale(1.0f);
  engine::DebugOverlay::NoteItem("level.timescale1");

  bool paused = manager.isPaused();
  // The click flips a local copy and posts the event; the next frame's box shows what isPaused()
  // says by then.
  if (ImGui::Checkbox("Pause", &paused)) EventDispatcher::Instance()->PostEvent(EventID::Pause, paused);
  engine::DebugOverlay::NoteItem("level.pause");
  ImGui::SameLine();
  bool autoplay = isAutoplaying();
  if (ImGui::Checkbox("Autoplay", &autoplay)) SetAutoplay(autoplay);
  engine::DebugOverlay::NoteItem("level.autoplay");
}
