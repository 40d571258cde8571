/*
 * Draws the overlay's performance page: a graph and averages of recent frame times, allocation
 * counts, render, physics and scene totals, and a table of object pools. Each Draw first calls
 * Record, which copies the engine's last frame timings into a ring of kHistory slots, then sums
 * the filled slots for the averages. The remaining figures are read live from their systems, and a
 * system that does not exist leaves its line or row out.
 */
#include "game/debug/FrameSection.h"

#include <imgui.h>

#include <algorithm>

#include "engine/core/AllocationCounter.h"
#include "engine/core/Engine.h"
#include "engine/core/FrameStats.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/overlay/DebugOverlay.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/RenderSystem.h"
#include "engine/tween/TweenSystem.h"
#include "game/combat/BalloonEffectManager.h"
#include "game/combat/BalloonFX.h"
#include "game/combat/BalloonRocket.h"
#include "game/combat/Bullet.h"
#include "game/combat/BulletManager.h"
#include "game/combat/RocketManager.h"
#include "game/gameflow/Manager.h"

namespace {

// A percentage, such as 25 for 4 ms out of 16; 0 when the whole is 0, as before the first sample,
// so nothing divides by zero.
double Share(double part, double whole) { return whole > 0 ? 100.0 * part / whole : 0.0; }

// Counts the items for which the predicate holds, skipping references that resolve to null. The
// callers get the idle number by subtracting this from the list's size: 12 bullets with 5 busy
// show 7 idle.
template <class List, class Busy>
int CountBusy(const List& list, Busy busy) {
  int n = 0;
  for (const auto& ref : list)
    if (const auto* item = ref.Get(); item && busy(*item)) ++n;
  return n;
}

// Fills one cell for each of the four columns DrawPools sets up, so a column added there needs a
// cell here too.
void PoolRow(const char* name, int inUse, int idle, size_t spare) {
  ImGui::TableNextRow();
  ImGui::TableNextColumn();
  ImGui::TextUnformatted(name);
  ImGui::TableNextColumn();
  ImGui::Text("%d", inUse);
  ImGui::TableNextColumn();
  ImGui::Text("%d", idle);
  ImGui::TableNextColumn();
  ImGui::Text("%zu", spare);
}

}  // namespace

void FrameSection::Record() {
  const engine::FrameTimings& t = engine::FrameStats::last();
  // A negative frame number is not recorded, and a frame already in the ring is skipped, so
  // calling this twice in one frame does not weigh it double.
  if (t.frame < 0 || t.frame == _lastFrame) return;
  _lastFrame = t.frame;
  // The overlay's own frame ran inside the frame measured; its allocations are not the game's.
  const uint64_t own = engine::DebugOverlay::lastFrameAllocations();
  // The milliseconds are kept apart from the samples because PlotLines reads a plain array of
  // floats. Both arrays share the index _next and must be written together.
  _frameMs[_next] = static_cast<float>(t.frameSeconds * 1000.0);
  // The counts are unsigned, so the subtraction is guarded: 120 with 20 of the overlay's own gives
  // 100, while 10 with 20 gives 0 instead of wrapping to a huge number.
  _samples[_next] = {t.frameSeconds, t.fixedStepSeconds, t.updateSeconds, t.renderSeconds,
                     t.allocations > own ? t.allocations - own : 0};
  _next = (_next + 1) % kHistory;
  _count = std::min(_count + 1, kHistory);
}

void FrameSection::Draw() {
  Record();
  const engine::FrameTimings& t = engine::FrameStats::last();
  float peak = 0;
  Sample sum;
  // Until the ring is full, the filled slots are exactly 0 to _count - 1; afterwards _count stays
  // at kHistory and the loop covers every slot. Order does not matter for sums and the peak.
  for (size_t i = 0; i < _count; ++i) {
    peak = std::max(peak, _frameMs[i]);
    sum.frame += _samples[i].frame;
    sum.fixed += _samples[i].fixed;
    sum.update += _samples[i].update;
    sum.render += _samples[i].render;
    sum.allocations += _samples[i].allocations;
  }
  // At least 1, so that the means read 0 rather than dividing by zero while no frame has been
  // recorded.
  const double n = std::max<double>(1.0, static_cast<double>(_count));
  ImGui::Text("Frame %lld: work %.2f ms, interval %.2f ms", static_cast<long long>(t.frame), t.frameSeconds * 1000.0,
              engine::Time::unscaledDeltaTime() * 1000.0f);
  // Oldest first: the ring starts at the next slot to write once it is full.
  const int offset = _count == kHistory ? static_cast<int>(_next) : 0;
  // The top of the graph sits a fifth above the peak, so a 10 ms peak gives a 12 ms scale; the
  // floor of 1 ms keeps the scale from collapsing when the frames are very short or absent.
  ImGui::PlotLines("##frame", _frameMs.data(), static_cast<int>(_count), offset, "work per frame (ms)", 0.0f,
                   std::max(peak * 1.2f, 1.0f), ImVec2(ImGui::GetContentRegionAvail().x, 80));
  engine::DebugOverlay::NoteItem("frame.graph");
  ImGui::Text("Last %zu frames: mean %.2f ms, peak %.2f ms", _count, sum.frame / n * 1000.0, peak);
  ImGui::Text("  physics (fixed steps) %.0f%%, updates %.0f%%, render %.0f%%", Share(sum.fixed, sum.frame),
              Share(sum.update, sum.frame), Share(sum.render, sum.frame));
  ImGui::Text("  this overlay: %.2f ms of the last frame", engine::DebugOverlay::lastFrameSeconds() * 1000.0);
  // The newest sample lies one slot before _next. Adding kHistory before subtracting keeps the
  // unsigned index from wrapping: with _next at 0 it gives the last slot.
  if (engine::AllocationCounter::counting()) {
    // Every operator new of the process counts: in a window, the OpenGL path's too.
    ImGui::Text("Allocations: %llu last frame (overlay %llu more), %.1f a frame",
                static_cast<unsigned long long>(_count ? _samples[(_next + kHistory - 1) % kHistory].allocations : 0),
                static_cast<unsigned long long>(engine::DebugOverlay::lastFrameAllocations()),
                static_cast<double>(sum.allocations) / n);
  } else {
    ImGui::TextUnformatted("Allocations: not counted in this build");
  }

  if (auto* render = engine::Engine::GetSystem<engine::RenderSystem>()) {
    const engine::RenderStats stats = render->backend().lastFrameStats();
    ImGui::Text("Draw calls: %d (mesh batches %d, instances %d); overlay %d", stats.drawCalls, stats.meshBatches,
                stats.meshInstances, stats.overlayDrawCalls);
  }
  if (engine::PhysicsWorld* physics = engine::PhysicsWorld::Current())
    ImGui::Text("Live bodies: %d, static colliders %d, joints %d", physics->bodyCount(), physics->staticColliderCount(),
                physics->activeJointCount());
  if (engine::Scene* scene = engine::SceneManager::GetActiveScene())
    ImGui::Text("Objects in \"%s\": %zu", scene->name().c_str(), scene->objectCount());
  DrawPools();
}

void FrameSection::DrawPools() {
  // ImGui wants EndTable only after a BeginTable that returned true, hence the early return, which
  // passes over the tween line as well.
  if (!ImGui::BeginTable("pools", 4, ImGuiTableFlags_Borders | ImGuiTableFlags_RowBg)) return;
  ImGui::TableSetupColumn("Pool");
  ImGui::TableSetupColumn("In use");
  ImGui::TableSetupColumn("Idle");
  ImGui::TableSetupColumn("Spare");
  ImGui::TableHeadersRow();
  Manager* manager = Manager::Instance.Get();
  // With no Manager, or one without a bullet manager, the row is left out.
  if (BulletManager* bullets = manager ? manager->_bulletManager.Get() : nullptr) {
    const int busy = CountBusy(bullets->bullets(), [](const Bullet& b) { return !b.CanUse(); });
    PoolRow("Bullets", busy, static_cast<int>(bullets->bullets().size()) - busy, bullets->spareCount());
  }
  if (BalloonEffectManager* effects = BalloonEffectManager::instance.Get()) {
    const int busy = CountBusy(effects->balloonFxes(), [](const BalloonFX& fx) { return !fx.CanUse(); });
    PoolRow("Pop effects", busy, static_cast<int>(effects->balloonFxes().size()) - busy, effects->spareCount());
  }
  if (auto* rockets = engine::GameObject::FindObjectOfType<RocketManager>()) {
    const int busy = CountBusy(rockets->rocketListIngame(), [](const BalloonRocket& r) { return !r.canUse; });
    PoolRow("Rockets", busy, static_cast<int>(rockets->rocketListIngame().size()) - busy, rockets->spareCount());
  }
  ImGui::EndTable();
  // Tweens stand below the table, as their figures do not fit its in use, idle and spare columns.
  if (engine::TweenSystem* tweens = engine::TweenSystem::Instance())
    ImGui::Text("Tweens: %d live, %zu pooled records (%u at start)", tweens->activeCount(), tweens->poolSize(),
                engine::TweenSystem::kInitialSlots);
}
