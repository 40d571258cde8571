/*
 * Plays the level-won animation by watching one object: while label is active in the hierarchy the
 * screen runs, and when it goes the parts are hidden and reset. _clock is both the time since the
 * start and the state, negative meaning not running. LateUpdate calls Begin on the change, Advance
 * on each shown frame and End on the way out. Advance moves the confetti step by step, and Pose
 * derives the rest from _clock.
 */
#include "game/gameflow/LevelCompleteScreen.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "engine/content/Registry.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "game/gameflow/Manager.h"

namespace {
engine::Registrar reg([] {
  engine::RegisterComponent<LevelCompleteScreen>("LevelCompleteScreen")
      .Field("label", &LevelCompleteScreen::label)
      .Field("banner", &LevelCompleteScreen::banner)
      .Field("burst", &LevelCompleteScreen::burst)
      .Field("confetti", &LevelCompleteScreen::confetti)
      .Field("gauge", &LevelCompleteScreen::gauge)
      .Field("cells", &LevelCompleteScreen::cells)
      .Field("numbers", &LevelCompleteScreen::numbers)
      .Field("confettiColors", &LevelCompleteScreen::confettiColors)
      .Field("bannerFrom", &LevelCompleteScreen::bannerFrom)
      .Field("fillDelay", &LevelCompleteScreen::fillDelay)
      .Field("fillSeconds", &LevelCompleteScreen::fillSeconds)
      .Field("confettiSeconds", &LevelCompleteScreen::confettiSeconds);
});

constexpr float kPi = 3.14159265f;
constexpr float kBannerSeconds = 0.28f;
constexpr float kBurstSeconds = 0.8f;
constexpr float kBurstFrom = 0.3f, kBurstGrowth = 1.3f, kBurstAlpha = 0.9f;
constexpr float kGravity = -1500.0f;  // pixels per second squared
constexpr float kDrag = 1.6f;         // share of the speed lost per second

// 0 → 1 with an overshoot, for things that spring into place.
float Spring(float t) {
  // Clamping makes times before the start give 0 and times past the end give 1. In between, the
  // curve peaks near 1.10 at t of about 0.58 before coming back.
  t = std::clamp(t, 0.0f, 1.0f);
  constexpr float back = 1.7f;
  const float u = t - 1.0f;
  return 1.0f + u * u * ((back + 1.0f) * u + back);
}

void Scale(engine::Transform* t, float sx, float sy) {
  if (t) t->SetLocalScale({sx, sy, 1.0f});
}

// Takes a Ref to an object or to a component; if constexpr keeps the branch that does not fit T
// from being instantiated. An unset part is skipped.
template <class T>
void Show(const engine::Ref<T>& part, bool on) {
  T* p = part.Get();
  if (!p) return;
  engine::GameObject* go;
  if constexpr (std::is_same_v<T, engine::GameObject>)
    go = p;
  else
    go = p->gameObject();
  if (go->activeSelf() != on) go->SetActive(on);
}
}  // namespace

void LevelCompleteScreen::LateUpdate() {
  const engine::GameObject* shown = label.Get();
  const bool up = shown && shown->activeInHierarchy();
  if (up && _clock < 0.0f) Begin();
  if (!up && _clock >= 0.0f) End();
  if (up) Advance(engine::Time::deltaTime());
}

void LevelCompleteScreen::OnDisable() {
  if (_clock >= 0.0f) End();
}

void LevelCompleteScreen::Begin() {
  _clock = 0.0f;
  // The level just won: the gauge shows its block of levels, the one just won filling last.
  const int n = Manager::level_number;
  const int length = static_cast<int>(cells.size());
  // Place runs from 1 to length. With 5 cells, level 7 gives 7 % 5 = 2, and level 10 gives 0,
  // taken as 5. With no cells it is 0, so _filling is -1 and Pose fills nothing.
  const int place = length > 0 ? (n % length == 0 ? length : n % length) : 0;
  _filling = place - 1;
  for (auto& part : gauge) Show(part, true);
  for (int i = 0; i < length; ++i) {
    const auto& cell = cells[static_cast<size_t>(i)];
    Show(cell, i <= _filling);
    if (engine::Image* image = cell.Get())
      Scale(image->transform(), i < _filling ? 1.0f : 0.0f, i < _filling ? 1.0f : 0.0f);
    if (i < static_cast<int>(numbers.size())) {
      Show(numbers[static_cast<size_t>(i)], true);
      // Level 7 at place 2 starts the labels at 7 - 2 + 1 = 6, so five cells read 6 to 10.
      if (engine::Text* text = numbers[static_cast<size_t>(i)].Get()) text->text = std::to_string(n - place + 1 + i);
    }
  }

  // The same level throws the same confetti: a generator of its own, never the game's draws.
  engine::Rng rng(0xC0FFEEull + static_cast<uint64_t>(std::max(n, 0)));
  for (size_t i = 0; i < confetti.size() && i < _pieces.size(); ++i) {
    // Angles lie between 27 and 153 degrees, so the pieces start upwards. The draws have a fixed
    // order; adding or moving one changes the confetti that follows.
    const float angle = rng.Range(0.15f * kPi, 0.85f * kPi);
    const float speed = rng.Range(650.0f, 1250.0f);
    _pieces[i] = {{std::cos(angle) * speed, std::sin(angle) * speed}, rng.Range(3.0f, 7.0f)};
    engine::RectTransform* piece = confetti[i].Get();
    if (!piece) continue;
    Show(confetti[i], true);
    piece->anchoredPosition = {rng.Range(-140.0f, 140.0f), rng.Range(-20.0f, 20.0f)};
    if (!confettiColors.empty())
      if (auto* image = piece->gameObject()->GetComponent<engine::Image>())
        image->color = confettiColors[i % confettiColors.size()];
  }
  Pose();
}

void LevelCompleteScreen::End() {
  _clock = -1.0f;
  for (auto& part : gauge) Show(part, false);
  for (auto& cell : cells) Show(cell, false);
  for (auto& number : numbers) Show(number, false);
  for (auto& piece : confetti) Show(piece, false);
  // Back to the first pose, in which the label next shows.
  if (engine::RectTransform* b = banner.Get()) Scale(b->transform(), bannerFrom, bannerFrom);
  if (engine::Image* light = burst.Get()) {
    Scale(light->transform(), kBurstFrom, kBurstFrom);
    light->color.a = kBurstAlpha;
  }
}

void LevelCompleteScreen::Advance(float dt) {
  _clock += dt;
  for (size_t i = 0; i < confetti.size() && i < _pieces.size(); ++i) {
    engine::RectTransform* piece = confetti[i].Get();
    if (!piece) continue;
    Piece& p = _pieces[i];
    // A little air drag, so the pieces hang before they fall.
    p.velocity.y += kGravity * dt;
    // The floor at 0 matters for frames longer than 1 / 1.6 = 0.625 s, where the factor would turn
    // negative and throw the piece backwards. At 0.02 s it is 0.968.
    p.velocity = p.velocity * std::max(0.0f, 1.0f - kDrag * dt);
    piece->anchoredPosition = piece->anchoredPosition + p.velocity * dt;
  }
  Pose();
}

void LevelCompleteScreen::Pose() {
  const float b = bannerFrom + (1.0f - bannerFrom) * Spring(_clock / kBannerSeconds);
  if (engine::RectTransform* rect = banner.Get()) Scale(rect->transform(), b, b);

  if (engine::Image* light = burst.Get()) {
    const float u = std::clamp(_clock / kBurstSeconds, 0.0f, 1.0f);
    // The root makes it open fast and then slow: at 0.2 s u is 0.25, the scale 0.3 + 1.3 * 0.5 =
    // 0.95 and the alpha 0.675.
    const float s = kBurstFrom + kBurstGrowth * std::sqrt(u);
    Scale(light->transform(), s, s);
    light->color.a = kBurstAlpha * (1.0f - u);
  }

  // Full until the last 0.4 s: with confettiSeconds 2, the fade starts at 1.6 and is half done at
  // 1.8.
  const float fade = std::clamp((confettiSeconds - _clock) / 0.4f, 0.0f, 1.0f);
  for (size_t i = 0; i < confetti.size() && i < _pieces.size(); ++i) {
    engine::RectTransform* piece = confetti[i].Get();
    if (!piece) continue;
    // Pieces flutter: their width turns over and back as they tumble.
    Scale(piece->transform(), std::max(0.15f, std::fabs(std::cos(_pieces[i].spin * _clock))), 1.0f);
    if (auto* image = piece->gameObject()->GetComponent<engine::Image>()) image->color.a = fade;
  }

  if (_filling >= 0 && _filling < static_cast<int>(cells.size()))
    if (engine::Image* cell = cells[static_cast<size_t>(_filling)].Get()) {
      // Spring holds the cell at 0 until fillDelay has passed. With a delay of 0.4 and 0.5 to
      // fill, clock 0.65 gives t 0.5 and a scale of 1.0875.
      const float f = Spring((_clock - fillDelay) / fillSeconds);
      Scale(cell->transform(), f, f);
    }
}
