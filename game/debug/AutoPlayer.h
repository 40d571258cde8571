#pragma once
#include <algorithm>
#include <any>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"
#include "engine/core/Random.h"
#include "engine/math/Math.h"
#include "game/core/BalloonBodyPart.h"

class Balloon;
class BalloonRocket;
class Enemy;
class Manager;
class MiniBalloon;
class RewardSceneManager;
class RocketManager;

namespace engine {
class Button;
class Camera;
class GameObject;
}  // namespace engine

// A bot that plays through the same input path as a person: it looks at the balloons on the
// screen, picks one the way a decent player would, works out where to touch so that the shot hits
// it, and taps there (or, with an automatic gun, holds and drags). It knows only what a player sees:
// where the balloons and figures are and how they move, which figure walks toward the gun and which
// floats away, where the HUD buttons sit, the gun's firing rhythm. Used by `drumlin --autoplay` and
// the benchmarks.
//
// Aiming. The gun turns toward the touch and fires from its muzzle along the camera ray through the
// touch, so the shot flies parallel to that ray, not along it. The bot picks the touch whose ray is
// parallel to the line from the muzzle (where it will be once the gun has turned) to where the
// target will be when the bullet arrives. Near the gun that line is steep, and a figure's upper
// balloons can lie beyond the top of the screen for every touch.
//
// Choosing. The walking figure comes first: its head balloon, then its body balloon, which takes
// every other balloon with it and so brings the figure down where it stands. While its head balloon
// is out of reach, shots at the figure itself knock it back until it is. Only a walker too close for
// that is stopped by its body balloon alone: it then floats off on its head balloon, which is shot
// next. Figures floating off come next, then the waiting ones, head balloon first, so that one body
// shot brings each down once its turn comes. A balloon already shot at waits until that shot has had
// time to land, except a walker's body balloon.
//
// Bosses. A flying rocket comes before anything else. A boss of small balloons is taken
// apart by its hearts first (each pops its group), the nearest first; its plain small balloons come
// after. A classic boss's balloon parts are plain targets. A try-gun offer is turned down as soon as
// its "later" button shows, unless it is one of the offers the bot takes (every other one, the first
// included) through a rewarded video; a full-screen ad in a window is closed with its close button once
// it may be; and the rating prompt is closed without a rating.
class AutoPlayer : public engine::Behaviour {
 public:
  struct Stats {
    int levelsWon = 0;
    int levelsLost = 0;
    int64_t shots = 0;  // shots the gun fired at the bot's touch (taps, and automatic shots while held)
    int64_t pops = 0;   // balloons popped, by anyone
    struct Boss {
      std::string name;
      int levels = 0;  // boss levels it was met in (a retry counts once)
    };
    std::vector<Boss> bossesMet;  // each boss once, in the order first met

    void NoteBoss(const std::string& name);
    // "Boss_Giant (2), Boss_Jelly (1)", or "none".
    std::string BossSummary() const;
  };
  // Called once per finished level: its number, won or lost, and the game time it took.
  std::function<void(int level, bool won, double seconds)> onLevelFinished;

  // Frames between two touch-downs of the tap guns, about what a quick thumb manages; the shotgun
  // waits for a few pellets to recharge. The automatic gun is held instead.
  int tapIntervalSingle = 8;
  int tapIntervalShotgun = 24;

  // How a person of some skill plays, for balance runs (`--autoplay-skill`). Without one the bot plays
  // as it always has: at once, on the aim point, at the quick thumb's rate, always the best target.
  struct Skill {
    std::string_view name;
    double reactionSeconds;  // from choosing a new target to the first touch at it
    float scatterPixels;     // standard deviation of the touch around the aim point, on each axis
    int tapInterval;         // frames between touch-downs of the tap guns
    float nearestShare;      // share of choices that take the target nearest the last touch, not the best
  };
  // "novice", "average" or "expert"; nullptr for any other name.
  static const Skill* FindSkill(std::string_view name);
  // The skill's draws (scatter, habit) come from a generator of the bot's own, seeded here, so the
  // game's seeded draws are untouched and a seeded run repeats.
  void SetSkill(const Skill& skill, uint64_t seed);
  const Skill* skill() const { return _skill ? &*_skill : nullptr; }
  // Off, the bot only watches: it chooses and counts as it would, and touches nothing (a replay plays
  // the recorded touches, and the bot's counts give the same summary).
  bool drives = true;

  const Stats& stats() const { return _stats; }
  // `levels` levels have been won and the last win has been stored: the next level has started (a
  // rating prompt or a new-gun display after that win has closed).
  bool FinishedLevels(int levels) const;

  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

  // The screen point to touch so that a bullet leaving `muzzle` flies through `target`: the camera
  // ray through it is parallel to muzzle → target. Nothing when no such ray exists (the target is
  // not in front of the muzzle as seen along the camera's view). The point may lie off the screen.
  static std::optional<engine::Vector2> AimPoint(const engine::Camera& camera, engine::Vector3 muzzle,
                                                 engine::Vector3 target);
  // The same for the gun in `manager`'s hands, which turns toward the touch before it fires and so
  // moves its muzzle.
  static std::optional<engine::Vector2> AimPoint(const Manager& manager, engine::Vector3 target);
  // Where the muzzle stands once the gun has turned toward the world point `aim`.
  static engine::Vector3 MuzzleAfterTurn(const Manager& manager, engine::Vector3 aim);
  // Whether a touch at `screen` fires: on the screen, a finger's width clear of the HUD buttons over
  // which touches do not shoot.
  static bool Fires(const Manager& manager, engine::Vector2 screen);

 private:
  struct Shot {
    engine::GameObject* object = nullptr;  // a balloon, or a part of a walking figure
    engine::Vector2 screen;
    double arrival = 0;  // game time at which the bullet should reach it
  };
  struct Track {  // where a target was seen over the last frames
    static constexpr int kSize = 5;
    engine::Vector3 pos[kSize];
    double time[kSize] = {};
    int count = 0;
    int64_t seenFrame = 0;
  };

  void TrackLevel();
  // Refreshes the lists of what is on the field: at once when a level is built, else every few frames.
  void Scan();
  void Observe();
  engine::Vector3 Velocity(const engine::GameObject& object) const;
  std::optional<Shot> Plan(const Manager& manager, engine::GameObject& object) const;
  std::optional<Shot> ChooseShot(const Manager& manager) const;
  void Fire(const Shot& shot, bool press);
  void Release();
  void Touch(engine::Vector2 screen, bool down);
  void OnBalloonExplode(int instanceID, BalloonBodyPart part);
  void OnMiniBalloonExplode(const std::any& param);
  void NoteBoss();
  // Takes every other try-gun offer (the first one included) through its rewarded video: taps its
  // "use" button once per offer; whether it is busy with that tap.
  bool TakeOffer();
  // Taps a full-screen ad's close button once it may be closed (a window; headless ads close
  // themselves); whether it did.
  bool CloseAd();
  // Taps the try-gun offer's "later" button when it shows; whether it did.
  bool DeclineOffer();
  // Closes the rating prompt (without rating) when it shows; whether it did.
  bool CloseRatingPrompt();
  // A tap on `button` while it shows, one frame down and one up; whether the bot is busy with it.
  bool TapWhileShown(const engine::Button* button);
  int TapInterval() const;
  // The best target, or with the skill's habit the one nearest the last touch.
  std::optional<Shot> Choose(const Manager& manager);
  // A skilled shot waits out the reaction to a new target and lands off the aim point by the scatter;
  // whether it goes now.
  bool Humanize(const Manager& manager, Shot& shot);

  Stats _stats;
  bool _subscribed = false;
  bool _down = false;
  engine::Vector2 _pointer;
  int _framesSinceTap = 1 << 20;
  int _framesHeld = 0;
  // A small table by object id, kept sorted in one vector so that steady play reuses its storage.
  template <class V>
  class IdTable {
   public:
    V& operator[](int id) {
      auto it = std::lower_bound(_items.begin(), _items.end(), id,
                                 [](const std::pair<int, V>& e, int key) { return e.first < key; });
      if (it == _items.end() || it->first != id) it = _items.insert(it, {id, V{}});
      return it->second;
    }
    const V* Find(int id) const {
      auto it = std::lower_bound(_items.begin(), _items.end(), id,
                                 [](const std::pair<int, V>& e, int key) { return e.first < key; });
      return it != _items.end() && it->first == id ? &it->second : nullptr;
    }
    void Reserve(size_t n) { _items.reserve(n); }
    template <class P>
    void EraseIf(P drop) {
      std::erase_if(_items, [&drop](const std::pair<int, V>& e) { return drop(e.second); });
    }

   private:
    std::vector<std::pair<int, V>> _items;
  };

  IdTable<Track> _tracks;     // by object id: balloons, and the walkers' spines
  IdTable<double> _inFlight;  // object id → game time until which the last shot at it may still land
  int _level = -1;
  double _levelStart = 0;
  int _sessionWins = -1;
  bool _resetting = false;
  int _bossSeen = -1;  // the level whose boss was last noted

  // What is on the field, as last scanned. Kept between scans (a popped or removed target reads as
  // such through its reference), so that a frame neither walks the whole scene nor allocates.
  std::vector<engine::Ref<Balloon>> _balloons;
  std::vector<engine::Ref<Enemy>> _enemies;
  std::vector<engine::Ref<MiniBalloon>> _minis;
  engine::Ref<RocketManager> _rocketManager;
  engine::Ref<RewardSceneManager> _offerPanel;
  int _offersSeen = 0;
  bool _offerOpen = false;   // an offer is on screen
  bool _takeOffer = false;   // the bot takes this one
  bool _offerTaken = false;  // and has tapped "use" for it
  int64_t _scanFrame = -1;
  int _scanLevel = -1;
  bool _scanResetting = false;
  struct Candidate {
    std::tuple<bool, int, float, int> key;
    engine::GameObject* object;
    size_t order = 0;  // when it was added: equal keys keep that order
  };
  mutable std::vector<Candidate> _candidates;  // ChooseShot's scratch
  bool _chaseNearest = false;                  // this choice takes the candidate nearest the last touch
  bool _keepFocus = false;                     // this choice keeps the target the bot is still turning to
  std::optional<Skill> _skill;
  engine::Rng _skillRng;
  int _focus = 0;  // the target the skilled bot is turning to (object id), and since when
  double _focusSince = 0;
  // Scan's scratch: what one walk of the scene found.
  std::vector<Balloon*> _foundBalloons;
  std::vector<Enemy*> _foundEnemies;
  std::vector<MiniBalloon*> _foundMinis;
};
