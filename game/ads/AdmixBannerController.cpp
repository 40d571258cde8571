/*
 * Moves a rocket and a balloon that carry ads over the level and decides which of them, and which
 * side ads, are visible. BuildSequences makes three endless tween sequences, all paused;
 * ShowBanner starts a coroutine that a frame later pauses them, picks a combination and plays what
 * it needs. The first pick of a run shows everything, and later ones depend on the boss, the enemy
 * count and the side. Pause events are passed on to InGameAds while the component is enabled.
 */
#include "game/ads/AdmixBannerController.h"

#include "engine/content/Registry.h"
#include "engine/core/Log.h"
#include "engine/core/ProcessState.h"
#include "engine/core/Random.h"
#include "engine/tween/Tween.h"
#include "game/core/EventDispatcher.h"
#include "game/core/LevelState.h"
#include "platform/ingameads/InGameAds.h"

// Shared by all instances: once one has shown everything, the controllers of later maps go
// straight to the choice by level, until the run's reset clears it.
bool AdmixBannerController::loadAllBanner = false;

namespace {
engine::StateRegistrar resetStatics(engine::StateScope::Run, "AdmixBannerController",
                                    [] { AdmixBannerController::loadAllBanner = false; });

// The balloon rises for 20 s and sinks for 40 s between these local heights; a rocket crosses the sky
// in 30 s and flies on this far past the left mark on its first path.
constexpr float kBalloonTop = 20.0f, kBalloonBottom = 10.0f;
constexpr float kBalloonRise = 20.0f, kBalloonSink = 40.0f;
constexpr float kRocketFlight = 30.0f;
constexpr float kRocketOvershoot = 10.0f;
// How the surfaces' network hears of a screen over the level.
constexpr const char* kPauseCover = "pause";
}  // namespace

engine::Registrar AdmixBannerController::_content([] {
  engine::RegisterComponent<AdmixBannerController>("AdmixBannerController")
      .Required("Rocket", &AdmixBannerController::_rocket)
      .Required("Balloon", &AdmixBannerController::_balloon)
      .Required("LeftAds", &AdmixBannerController::_leftAds)
      .Required("RightAds", &AdmixBannerController::_rightAds)
      .Required("leftPos", &AdmixBannerController::_leftPos)
      .Required("rightPos", &AdmixBannerController::_rightPos)
      .Required("rightPos2", &AdmixBannerController::_rightPos2);
});

void AdmixBannerController::Start() { BuildSequences(); }

// Called from both Start and ShowAdmixBanner, whichever comes first; the flag keeps a second call
// from making duplicate sequences that would move the same objects.
void AdmixBannerController::BuildSequences() {
  if (_built) return;
  _built = true;
  engine::Transform* rocket = _rocket->transform();
  engine::Transform* balloon = _balloon->transform();
  _balloonSeq =
      engine::Sequence::Create()
          .Append(engine::Tween::LocalMoveY(balloon, kBalloonTop, kBalloonRise).SetEase(engine::Ease::OutSine))
          .Append(engine::Tween::LocalMoveY(balloon, kBalloonBottom, kBalloonSink).SetEase(engine::Ease::OutSine))
          .SetLoops(-1)
          .Pause();
  // Read once, so moving the left mark later does not change the flights. With the mark at x = -50
  // the first path ends at -60 and the second at -50.
  const float leftX = _leftPos->localPosition().x;
  engine::Ref<engine::Transform> rocketRef = rocket, right = _rightPos, right2 = _rightPos2;
  _rocketSeq =
      engine::Sequence::Create()
          .Append(
              engine::Tween::LocalMoveX(rocket, leftX - kRocketOvershoot, kRocketFlight).SetEase(engine::Ease::Linear))
          .AppendCallback([rocketRef, right] {
            // Puts the rocket back on its starting mark at the end of a flight. The callback holds
            // Refs and tests them because the objects may be gone while the sequence still exists.
            if (rocketRef && right) rocketRef->SetLocalPosition(right->localPosition());
          })
          .SetLoops(-1)
          .Pause();
  _rocketSeq2 = engine::Sequence::Create()
                    .Append(engine::Tween::LocalMoveX(rocket, leftX, kRocketFlight).SetEase(engine::Ease::Linear))
                    .AppendCallback([rocketRef, right2] {
                      if (rocketRef && right2) rocketRef->SetLocalPosition(right2->localPosition());
                    })
                    .SetLoops(-1)
                    .Pause();
}

void AdmixBannerController::PauseAll() {
  _balloonSeq.Pause();
  _rocketSeq.Pause();
  _rocketSeq2.Pause();
}

void AdmixBannerController::OnEnable() {
  EventDispatcher::Instance()->RegisterListener(EventID::Pause, this, &AdmixBannerController::OnPause);
  // A screen opened before this map came in still covers it.
  if (LevelState* level = LevelState::Current()) InGameAds::SetScreenCovered(kPauseCover, level->isPaused());
}

void AdmixBannerController::OnPause(const std::any& paused) {
  // The pointer form of any_cast gives null for another type, so an event whose payload is not a
  // bool is ignored instead of throwing.
  if (const bool* value = std::any_cast<bool>(&paused)) InGameAds::SetScreenCovered(kPauseCover, *value);
}

// A map going back to its pool holds its surfaces where they are; the next level decides again.
void AdmixBannerController::OnDisable() {
  EventDispatcher::Instance()->RemoveListener(EventID::Pause, this, &AdmixBannerController::OnPause);
  PauseAll();
}

void AdmixBannerController::OnDestroy() {
  // The sequences loop without end and would not finish by themselves, so they are ended along
  // with the objects they move.
  _balloonSeq.Kill();
  _rocketSeq.Kill();
  _rocketSeq2.Kill();
}

void AdmixBannerController::ShowBanner(bool isBoss, int enemyNumber, bool isRight) {
  StartCoroutine(ShowAdmixBanner(isBoss, enemyNumber, isRight));
}

// `at` and `sequence` belong together: _rightPos with _rocketSeq, _rightPos2 with _rocketSeq2, the
// same marks their callbacks return to. The rocket is placed before the sequence plays.
void AdmixBannerController::PlayRocket(engine::Transform* at, engine::Sequence& sequence) {
  _rocket->transform()->SetLocalPosition(at->localPosition());
  _rocket->SetActive(true);
  sequence.Play();
}

// Unlike the rocket, the balloon is not moved to a mark first; it stays at the height where it was
// paused.
void AdmixBannerController::PlayBalloon() {
  _balloon->SetActive(true);
  _balloonSeq.Play();
}

engine::Coroutine AdmixBannerController::ShowAdmixBanner(bool isBoss, int enemyNumber, bool isRight) {
  co_await engine::NextFrame{};
  // Called before this component's first frame (the level built in the frame the map came to life).
  BuildSequences();
  // Both rocket sequences move the same transform, so the one from an earlier call has to stop
  // before another plays. This also leaves the sequences of hidden objects paused.
  PauseAll();
  // The arguments play no part in this first showing; they count from the next call on.
  if (!loadAllBanner) {
    PlayRocket(_rightPos.Get(), _rocketSeq);
    PlayBalloon();
    _leftAds->SetActive(true);
    _rightAds->SetActive(true);
    loadAllBanner = true;
    engine::Log::Info("AdmixBanner show all");
    co_await engine::NextFrame{};
    co_return;
  }
  // Tested before the enemy count: a boss with two enemies still gets the rocket alone.
  if (isBoss) {
    PlayRocket(_rightPos.Get(), _rocketSeq);
    _balloon->SetActive(false);
    _leftAds->SetActive(false);
    _rightAds->SetActive(false);
  } else if (enemyNumber < 3) {
    // With fewer than three enemies there is one flying ad, either the rocket on its second path
    // or the balloon, together with the one side ad that `isRight` selects.
    if (engine::Random::Range(0, 2) == 1) {
      PlayRocket(_rightPos2.Get(), _rocketSeq2);
      _balloon->SetActive(false);
    } else {
      _rocket->SetActive(false);
      PlayBalloon();
    }
    _leftAds->SetActive(!isRight);
    _rightAds->SetActive(isRight);
  } else {
    // Three or more enemies without a boss: nothing flies, and both side ads show.
    _rocket->SetActive(false);
    _balloon->SetActive(false);
    _leftAds->SetActive(true);
    _rightAds->SetActive(true);
  }
  engine::Log::InfoF("AdmixBanner boss {} enemies {} right {}", isBoss, enemyNumber, isRight);
}
