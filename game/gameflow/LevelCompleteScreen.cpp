#include "game/gameflow/LevelCompleteScreen.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "engine/content/Registry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "game/gameflow/Manager.h"

namespace {
engine::Registrar reg([] {
  engine::RegisterComponent<LevelCompleteScreen>("LevelCompleteScreen")
      .Field("banner", &LevelCompleteScreen::banner)
      .Field("burst", &LevelCompleteScreen::burst)
      .Field("confetti", &LevelCompleteScreen::confetti)
      .Field("cells", &LevelCompleteScreen::cells)
      .Field("numbers", &LevelCompleteScreen::numbers)
      .Field("confettiColors", &LevelCompleteScreen::confettiColors)
      .Field("fillDelay", &LevelCompleteScreen::fillDelay)
      .Field("fillSeconds", &LevelCompleteScreen::fillSeconds)
      .Field("confettiSeconds", &LevelCompleteScreen::confettiSeconds);
});

constexpr float kPi = 3.14159265f;
constexpr float kBannerSeconds = 0.28f;
constexpr float kBurstSeconds = 0.8f;
constexpr float kGravity = -1500.0f;  // pixels per second squared

// 0 → 1 with an overshoot, for things that spring into place.
float Spring(float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  const float back = 1.7f;
  const float u = t - 1.0f;
  return 1.0f + u * u * ((back + 1.0f) * u + back);
}

void Scale(engine::RectTransform* rect, float sx, float sy) {
  if (rect) rect->transform()->SetLocalScale({sx, sy, 1.0f});
}
}  // namespace

void LevelCompleteScreen::OnEnable() {
  _clock = 0.0f;
  // The level just won: the gauge shows its block of levels, the one just won filling last.
  const int n = Manager::level_number;
  const int length = static_cast<int>(cells.size());
  const int place = length > 0 ? (n % length == 0 ? length : n % length) : 0;
  _filling = place - 1;
  for (int i = 0; i < length; ++i) {
    if (engine::Image* cell = cells[static_cast<size_t>(i)].Get()) {
      cell->gameObject()->SetActive(i <= _filling);
      cell->transform()->SetLocalScale(i < _filling ? engine::Vector3::One() : engine::Vector3{0, 0, 1});
    }
    if (i < static_cast<int>(numbers.size()))
      if (engine::Text* text = numbers[static_cast<size_t>(i)].Get()) text->text = std::to_string(n - place + 1 + i);
  }

  // The same level throws the same confetti: a generator of its own, never the game's draws.
  engine::Rng rng(0xC0FFEEull + static_cast<uint64_t>(std::max(n, 0)));
  _pieces.resize(confetti.size());
  for (size_t i = 0; i < confetti.size(); ++i) {
    const float angle = rng.Range(0.15f * kPi, 0.85f * kPi);
    const float speed = rng.Range(650.0f, 1250.0f);
    _pieces[i] = {{std::cos(angle) * speed, std::sin(angle) * speed}, rng.Range(3.0f, 7.0f)};
    if (engine::RectTransform* piece = confetti[i].Get()) {
      piece->anchoredPosition = {rng.Range(-140.0f, 140.0f), rng.Range(-20.0f, 20.0f)};
      if (!confettiColors.empty())
        if (auto* image = piece->gameObject()->GetComponent<engine::Image>())
          image->color = confettiColors[i % confettiColors.size()];
    }
  }
  Animate();
}

void LevelCompleteScreen::Update() {
  const float dt = engine::Time::deltaTime();
  _clock += dt;
  for (size_t i = 0; i < confetti.size() && i < _pieces.size(); ++i) {
    engine::RectTransform* piece = confetti[i].Get();
    if (!piece) continue;
    Piece& p = _pieces[i];
    // A little air drag, so the pieces hang before they fall.
    p.velocity.y += kGravity * dt;
    p.velocity = p.velocity * std::max(0.0f, 1.0f - 1.6f * dt);
    piece->anchoredPosition = piece->anchoredPosition + p.velocity * dt;
  }
  Animate();
}

void LevelCompleteScreen::Animate() {
  const float b = Spring(_clock / kBannerSeconds);
  Scale(banner.Get(), 0.4f + 0.6f * b, 0.4f + 0.6f * b);

  if (engine::RectTransform* light = burst.Get()) {
    const float u = std::clamp(_clock / kBurstSeconds, 0.0f, 1.0f);
    const float s = 0.3f + 1.3f * std::sqrt(u);
    Scale(light, s, s);
    if (auto* image = light->gameObject()->GetComponent<engine::Image>()) image->color.a = 0.9f * (1.0f - u);
  }

  const float fade = std::clamp((confettiSeconds - _clock) / 0.4f, 0.0f, 1.0f);
  for (size_t i = 0; i < confetti.size() && i < _pieces.size(); ++i) {
    engine::RectTransform* piece = confetti[i].Get();
    if (!piece) continue;
    // Pieces flutter: their width turns over and back as they tumble.
    Scale(piece, std::max(0.15f, std::fabs(std::cos(_pieces[i].spin * _clock))), 1.0f);
    if (auto* image = piece->gameObject()->GetComponent<engine::Image>()) image->color.a = fade;
  }

  if (_filling >= 0 && _filling < static_cast<int>(cells.size()))
    if (engine::Image* cell = cells[static_cast<size_t>(_filling)].Get()) {
      const float f = Spring((_clock - fillDelay) / fillSeconds);
      cell->transform()->SetLocalScale({f, f, 1.0f});
    }
}
