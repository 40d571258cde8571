#include "game/combat/BalloonEffectManager.h"

#include <algorithm>

#include "engine/content/Registry.h"
#include "engine/content/Resources.h"
#include "engine/core/ContentError.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/ProcessState.h"

namespace {
engine::Registrar reg([] { engine::RegisterComponent<BalloonEffectManager>("BalloonEffectManager"); });
engine::StateRegistrar resetInstance(engine::StateScope::Run, "BalloonEffectManager",
                                     [] { BalloonEffectManager::instance = nullptr; });
}  // namespace

void BalloonEffectManager::Awake() {
  if (instance && instance.Get() != this) {
    // A second manager: it must not come into play, and goes with its object at the next flush.
    SetEnabled(false);
    engine::Object::Destroy(gameObject());
    return;
  }
  instance = this;
  _audio = engine::GameObject::FindObjectOfType<AudioManager>();
}

void BalloonEffectManager::Start() {
  if (LoadTemplate()) MakeSpares();
}

void BalloonEffectManager::MakeSpares() {
  _spares.reserve(kSpareEffects);
  _balloonFxes.reserve(_balloonFxes.size() + kSpareEffects);
  while (static_cast<int>(_spares.size()) < kSpareEffects) {
    BalloonFX* fx = BuildFX(true);
    if (!fx) break;
    // Off until its first pop, which switches it on and so plays it from the start.
    fx->gameObject()->SetActive(false);
    _spares.emplace_back(fx);
  }
  // Taken from the back: the first made goes first.
  std::reverse(_spares.begin(), _spares.end());
}

bool BalloonEffectManager::LoadTemplate() {
  if (_balloonFX) return true;
  _balloonFX = engine::Resources::Load<engine::Template>(kEffectPath);
  if (!_balloonFX) engine::Log::ErrorF("BalloonEffectManager: no pop effect template at \"{}\"", kEffectPath);
  return _balloonFX != nullptr;
}

void BalloonEffectManager::Play(engine::Vector3 position, engine::Color color, bool withConfetti, float) {
  if (AudioManager* audio = _audio.Get()) audio->Play(AudioManager::BALLOON_BURST);
  Ex(position, color, withConfetti);
}

void BalloonEffectManager::Ex(engine::Vector3 position, engine::Color color, bool withConfetti) {
  BalloonFX* fx = GetFX();
  if (!fx) return;
  fx->SetColor(color);
  fx->transform()->SetPosition(position);
  // Switching the effect on plays the burst and the ring from the start.
  fx->gameObject()->SetActive(true);
  fx->SetCanUse(false);
  if (withConfetti) fx->PhaoHoa->Play();
}

BalloonFX* BalloonEffectManager::GetFX() {
  for (const auto& ref : _balloonFxes)
    if (BalloonFX* fx = ref.Get(); fx && fx->CanUse()) return fx;
  // Made lazily too, so a pop asked for before this manager's first frame still shows.
  if (!LoadTemplate()) return nullptr;
  while (!_spares.empty()) {
    BalloonFX* fx = _spares.back().Get();
    _spares.pop_back();
    if (!fx) continue;
    _balloonFxes.emplace_back(fx);
    return fx;
  }
  BalloonFX* fx = BuildFX(false);
  _balloonFxes.emplace_back(fx);
  return fx;
}

BalloonFX* BalloonEffectManager::BuildFX(bool quiet) {
  engine::GameObject* go = engine::Instantiate(*_balloonFX, transform());
  auto* fx = go->GetComponent<BalloonFX>();
  if (!fx) {
    engine::Object::Destroy(go);
    if (quiet) return nullptr;
    throw engine::ContentError("resources/" + _balloonFX->path() + ".json", "/root/components",
                               "expected a BalloonFX component on the pop effect's root object");
  }
  return fx;
}
