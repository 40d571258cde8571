/*
 * Runs one enemy from setup to its death or flight. Init aims it at the player's box, picks its
 * look and registers its balloons; MoveState then lets Update carry the spine toward the target.
 * Pops arrive as balloonExplode events: the callback untracks the balloon, NewCheckDie judges what
 * is left, and body or leg pops start coroutines that pop further parts in turn. _balloonBodys
 * shrinks with each pop while _balloonPart stays as the lookup by part. Once the head balloon
 * alone is left, DetachHead sends the figure off on a random flight.
 */
#include "game/combat/Enemy.h"

#include <algorithm>
#include <string_view>

#include "engine/content/Registry.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/ConfigurableJoint.h"
#include "engine/render/Material.h"
#include "engine/tween/Tween.h"
#include "game/combat/Box_Player.h"
#include "game/combat/CameraShake.h"
#include "game/combat/FaceReactions.h"
#include "game/combat/FixedPosition.h"
#include "game/combat/NewHeadEnemy.h"
#include "game/combat/PathData.h"
#include "game/core/EventManager.h"
#include "game/core/ExtensionClass.h"
#include "game/core/LevelState.h"

namespace {

engine::Registrar reg([] {
  using H = Enemy::HeadType;
  engine::RegisterEnum<H>("HeadType", {{"dua_hau", H::dua_hau},
                                       {"hoa", H::hoa},
                                       {"mu_01", H::mu_01},
                                       {"mu_02", H::mu_02},
                                       {"pharaon", H::pharaon},
                                       {"tai_tho", H::tai_tho}});
  engine::RegisterComponent<Enemy>("Enemy")
      .Required("_data", &Enemy::_data)
      .Field("_moveSpeed", &Enemy::_moveSpeed)
      .Required("_bodySpine", &Enemy::_bodySpine)
      .Required("_head", &Enemy::_head)
      .Required("_spine02", &Enemy::_spine02)
      .Required("_animator", &Enemy::_animator)
      .Required("_faceMeshRenderer", &Enemy::_faceMeshRenderer)
      .Field("tallEnemy", &Enemy::tallEnemy)
      .Field("_fixedPosition", &Enemy::_fixedPosition)
      .Required("helperCollider", &Enemy::helperCollider)
      .Required("_balloonHead", &Enemy::_balloonHead)
      .Field("list_faces", &Enemy::list_faces)
      .Field("_newEnemyPhase2", &Enemy::_newEnemyPhase2)
      .Field("_headController", &Enemy::_headController);
});

// Must match the number of HeadType values, since list_faces holds one head for each.
constexpr int kHeadTypeCount = 6;
const std::string kBottomTag = "Bottom";
// Meshes whose names start with these take the enemy's body colour.
constexpr std::string_view kColoredPrefixes[] = {"Cube", "tai_tho", "Hoa"};

// Relies on the leg parts standing together in the enum, from TopLegL to FootR; a value added
// between them counts as a leg.
bool IsLegPart(BalloonBodyPart part) {
  const int v = static_cast<int>(part);
  return v >= static_cast<int>(BalloonBodyPart::TopLegL) && v <= static_cast<int>(BalloonBodyPart::FootR);
}

bool TakesBodyColor(const std::string& objectName) {
  for (std::string_view prefix : kColoredPrefixes)
    if (std::string_view(objectName).substr(0, prefix.size()) == prefix) return true;
  return false;
}

// The game controller's flight paths; nothing while the controller is not in the scene.
PathData* ControllerPath(bool zigzag) {
  LevelState* level = LevelState::Current();
  return level ? level->FlightPath(zigzag) : nullptr;
}

}  // namespace

int Enemy::BaseColorId() {
  static const int id = engine::Shader::PropertyToID("_BaseColor");
  return id;
}

// The parent is what gets destroyed when the enemy goes; without a parent, this object stands in
// for it.
engine::GameObject* Enemy::EnemyRoot() const {
  engine::Transform* parent = transform()->parent();
  return parent ? parent->gameObject() : gameObject();
}

// --- Lifecycle ----------------------------------------------------------------------------------

void Enemy::Awake() {
  _boxplayer = engine::GameObject::FindObjectOfType<Box_Player>();
  if (const auto& events = EventManager::Instance()) {
    events->balloonExplode.Add(this, &Enemy::BalloonExplodeCallback);
    // Remembered so that OnDestroy removes only a callback that was really added.
    _subscribed = true;
  }
}

void Enemy::OnDestroy() {
  // The bus may already be gone when the whole scene unloads.
  const auto& events = EventManager::Instance();
  if (_subscribed && events) events->balloonExplode.Remove(this, &Enemy::BalloonExplodeCallback);
  _subscribed = false;
  // The kill is raised at destruction, whatever caused it, so it comes kDieDelay after the last
  // pop and not with it. The flag keeps it to one per enemy.
  if (!_killRaised) {
    _killRaised = true;
    if (events) events->onOneEnemyKilled();
  }
  if (_pauseListening) {
    EventDispatcher::Instance()->RemoveListener(EventID::Pause, this, &Enemy::PauseEnemy);
    _pauseListening = false;
  }
}

void Enemy::Init() {
  // The flag keeps a repeated Init from registering the same listener twice.
  if (!_pauseListening) {
    EventDispatcher::Instance()->RegisterListener(EventID::Pause, this, &Enemy::PauseEnemy);
    _pauseListening = true;
  }
  _animator->Play("Idle");
  _cur_state = CurrentState::Idle;

  // Without a box AimTransform is not set here, and Update does not walk an enemy that has no aim.
  if (Box_Player* box = _boxplayer.Get()) {
    AimTransform = box->transform();
    transform()->LookAt(box->transform()->position());
    if (_newEnemyPhase2)
      if (NewHeadEnemy* head = _headController.Get()) head->SetAimTransform(box->transform());
  }

  if (_newEnemyPhase2) {
    NewEnemyHead();
  } else {
    // The head is chosen before the colour because SetPartsColor reaches active objects only; the
    // other way round the newly shown head would miss its paint.
    RandomFace();
    RandomColor();
  }

  RegisterBalloons();

  transform()->SetLocalPosition(engine::Vector3::Zero());
  if (FixedPosition* lock = _fixedPosition.Get()) lock->Active = false;
}

void Enemy::MoveState() {
  _animator->Play("Walking");
  _cur_state = CurrentState::Walking;
}

void Enemy::Update() {
  if (_pause || isDetached || headDetach || _cur_state != CurrentState::Walking) return;
  engine::Transform* aim = AimTransform.Get();
  engine::Rigidbody* spine = _bodySpine.Get();
  if (!aim) return;
  const engine::Vector3 target = aim->position();
  transform()->LookAt(target);
  // This is a share of the remaining distance, not a speed: with _moveSpeed at 0.5, a frame of
  // 0.02 s covers 1% of the way, so the approach slows as it nears. The clamp keeps a long frame
  // from overshooting the target.
  const float t = std::clamp(_moveSpeed * engine::Time::deltaTime(), 0.0f, 1.0f);
  engine::Transform* body = spine->transform();
  const engine::Vector3 from = body->position();
  // The spine is what moves; this object's own transform only turns.
  body->SetPosition(from + (target - from) * t);
}

void Enemy::OnTriggerEnter(engine::Collider* other) {
  // This needs no popped balloon: an enemy that reaches the bottom is removed as it is, and
  // OnDestroy still raises the kill.
  if (other && other->CompareTag(kBottomTag)) engine::Object::Destroy(EnemyRoot(), kDieDelay);
}

void Enemy::PauseEnemy(const EventParam& param) {
  // An idle enemy ignores the event, so a pause sent before MoveState leaves no mark on it.
  if (_cur_state == CurrentState::Idle) return;
  // The pointer form of any_cast gives nullptr for a payload of another type instead of throwing.
  const bool* paused = std::any_cast<bool>(&param);
  if (!paused) {
    engine::Log::ErrorF("pause enemy: expected a bool payload for '{}'", name());
    return;
  }
  _pause = *paused;
  engine::Log::InfoF("pause enemy {}", _pause);
  _bodySpine->constraints = _pause ? engine::RigidbodyConstraints::FreezeAll : engine::RigidbodyConstraints::None;
}

// --- Appearance ---------------------------------------------------------------------------------

void Enemy::ShowFaceTexture(int propertyId, const std::vector<std::shared_ptr<engine::Texture>>& faces, int index) {
  engine::MeshRenderer* face = _faceMeshRenderer.Get();
  // An index outside the list leaves the current face as it is.
  if (index < 0 || index >= static_cast<int>(faces.size())) return;
  if (auto material = face->material()) material->SetTexture(propertyId, faces[static_cast<size_t>(index)]);
}

void Enemy::RandomFace() {
  const auto type = ExtensionClass::GetRandomEnumValue<HeadType>();
  // A short list is reported but does not stop the setup: the index is checked again below, and a
  // type without a head leaves all of them hidden.
  if (static_cast<int>(list_faces.size()) < kHeadTypeCount) {
    engine::Log::ErrorF("Enemy '{}': list_faces needs one head per HeadType ({}), has {}", EnemyRoot()->name(),
                        kHeadTypeCount, list_faces.size());
  }
  for (auto& head : list_faces)
    if (engine::MeshRenderer* r = head.Get()) r->gameObject()->SetActive(false);
  if (type) {
    // The enum value is the index, so the order of list_faces must follow HeadType.
    const size_t index = static_cast<size_t>(*type);
    if (index < list_faces.size())
      if (engine::MeshRenderer* r = list_faces[index].Get()) r->gameObject()->SetActive(true);
  }

  if (_data->NormalFacesList.empty()) {
    engine::Log::ErrorF("Enemy '{}': EnemyData has no NormalFacesList", EnemyRoot()->name());
    return;
  }
  // Kept for DestroyBodyAnim, which picks another face from it when the body balloon pops.
  list_face_texture = _data->NormalFacesList;
  ShowFaceTexture(engine::Material::BaseMapId(), list_face_texture,
                  engine::Random::Range(0, static_cast<int>(list_face_texture.size())));
}

void Enemy::RandomColor() {
  if (_data->_colors.empty()) {
    engine::Log::ErrorF("Enemy '{}': EnemyData has no _colors", EnemyRoot()->name());
    return;
  }
  SetPartsColor(_data->_colors[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(_data->_colors.size())))]);
}

void Enemy::NewEnemyHead() {
  NewHeadEnemy* head = _headController.Get();
  if (!head) {
    engine::Log::ErrorF("Enemy '{}': a phase-2 enemy needs its _headController", EnemyRoot()->name());
    return;
  }
  SetPartsColor(head->RandomHead());
  // From here on list_faces names the head controller's meshes instead of the authored ones.
  list_faces = head->newHeadMeshes;
}

void Enemy::SetPartsColor(engine::Color color) {
  // Inactive objects (the hidden heads) are left out.
  for (engine::MeshRenderer* r : GetComponentsInChildren<engine::MeshRenderer>())
    if (TakesBodyColor(r->gameObject()->name()))
      if (auto material = r->material()) material->SetColor(BaseColorId(), color);
}

// --- Balloons -----------------------------------------------------------------------------------

void Enemy::RegisterBalloons() {
  // Starting from an empty list lets a second Init register the balloons afresh.
  _balloonBodys.clear();
  for (Balloon* balloon : _bodySpine->GetComponentsInChildren<Balloon>()) {
    // Every balloon under the spine is told its enemy, but one without mesh renderers is not
    // tracked and so does not count toward staying alive.
    balloon->Init(this);
    if (!balloon->_meshRenderers.empty() && !Tracks(balloon)) _balloonBodys.emplace_back(balloon);
  }
  _balloonPart = BalloonPart(_balloonBodys);
  // A balloon the map refused (a second one on a part) is not the enemy's: its pop would be read as
  // the pop of the part's own balloon, which would then stay tracked and keep the enemy alive.
  std::erase_if(_balloonBodys,
                [this](const engine::Ref<Balloon>& b) { return _balloonPart.Get(b->BodyPart) != b.Get(); });
}

bool Enemy::Tracks(const Balloon* balloon) const {
  return std::any_of(_balloonBodys.begin(), _balloonBodys.end(), [&](const auto& b) { return b.Get() == balloon; });
}

// A balloon that is not in the list changes nothing, so a caller may untrack one that another path
// has already removed.
void Enemy::Untrack(const Balloon* balloon) {
  auto it = std::find_if(_balloonBodys.begin(), _balloonBodys.end(), [&](const auto& b) { return b.Get() == balloon; });
  if (it != _balloonBodys.end()) _balloonBodys.erase(it);
}

void Enemy::BalloonExplodeCallback(int id, BalloonBodyPart part) {
  // The id names the balloon's object; its component's id is accepted too.
  const bool mine = std::any_of(_balloonBodys.begin(), _balloonBodys.end(), [id](const auto& b) {
    const Balloon* balloon = b.Get();
    return balloon && (balloon->gameObject()->GetInstanceID() == id || balloon->GetInstanceID() == id);
  });
  // Each subscribed enemy hears of every pop and goes on only for a balloon it still tracks. One
  // that DestroyOtherPart has already untracked no longer matches, so a later event for it stops
  // here.
  if (!mine) return;

  Balloon* popped = _balloonPart.Get(part);
  // Must come before NewCheckDie, which decides by what is left in the list.
  Untrack(popped);
  NewCheckDie();
  // The helper collider goes with the head balloon here; on a tall enemy it stays until a leg or
  // body balloon pops.
  if (part == BalloonBodyPart::Head && !tallEnemy) helperCollider->SetEnabled(false);
  if (!popped) return;
  if (popped->GetBodyBalloon()) DestroyBodyAnim();
  if (popped->GetLegBalloon()) Run(DestroyLegAnim());
}

void Enemy::NewCheckDie() {
  // Feedback only, drawn and nothing else: the face winces, and the last balloon shakes the view more.
  FaceReactions::Wince(*this);
  if (_balloonBodys.empty() || _balloonPart.IsEmpty()) {
    CameraShake::LastBalloon();
    engine::Object::Destroy(EnemyRoot(), kDieDelay);
    return;
  }
  if (_balloonBodys.size() == 1 && _balloonBodys.front().Get() == _balloonPart.Get(BalloonBodyPart::Head)) {
    // DetachHead returns at once unless this is set, so the order matters. Both flags also stop
    // the walk in Update.
    headDetach = true;
    _pause = true;
    DetachHead();
  }
}

void Enemy::DestroyOtherPart(BalloonBodyPart part) {
  Balloon* balloon = _balloonPart.Get(part);
  // A part may have popped on its own while the chain was waiting; it is passed over.
  if (!balloon || balloon->isExploded) return;
  if (Tracks(balloon)) {
    balloon->ExplodeAnim();
    Untrack(balloon);
    NewCheckDie();
  } else {
    engine::Log::ErrorF("destroy part UNdone {}", BalloonBodyPartName(part));
  }
}

void Enemy::PushSpineUp() { _bodySpine->AddForce(engine::Vector3::Up() * kUpwardForce); }

void Enemy::Run(engine::Coroutine routine) {
  // Routines belong to a live, active enemy; a late event for one that is going away starts none.
  if (gameObject()->activeInHierarchy() && !isDestroyRequested()) StartCoroutine(std::move(routine));
}

void Enemy::DestroyBodyAnim() {
  PushSpineUp();
  Run(DestroyAllBodyBalloon());
  helperCollider->SetEnabled(false);
  if (!_newEnemyPhase2 && !list_face_texture.empty()) {
    // The face comes from a local generator, so this pick takes no draw from the shared
    // engine::Random sequence.
    engine::Rng rng(engine::Random::ClockSeed());
    ShowFaceTexture(engine::Material::MainTexId(), list_face_texture,
                    rng.Range(0, static_cast<int>(list_face_texture.size())));
  }
}

engine::Coroutine Enemy::DestroyAllBodyBalloon() {
  // The map never shrinks, but a part popped here may end the enemy: walk a copy of the parts.
  std::vector<BalloonBodyPart> parts;
  for (const auto& entry : _balloonPart.AllBodyParts) parts.push_back(entry.part);
  for (BalloonBodyPart part : parts) {
    // The head balloon is spared: once the other parts are gone it is the last one tracked, which
    // is what makes NewCheckDie start the flight.
    if (part == BalloonBodyPart::Head) continue;
    DestroyOtherPart(part);
    // The wait follows every part, even one that had already popped, so the chain keeps an even
    // beat.
    co_await ExtensionClass::GetWaitForSeconds(kChainInterval);
  }
}

engine::Coroutine Enemy::DestroyLegAnim() {
  PushSpineUp();
  if (tallEnemy) helperCollider->SetEnabled(false);
  // The leg parts are gathered before the first wait, so the loop does not hold an iterator into
  // the map across a suspension.
  std::vector<BalloonBodyPart> parts;
  for (const auto& entry : _balloonPart.AllBodyParts)
    if (IsLegPart(entry.part)) parts.push_back(entry.part);
  for (BalloonBodyPart part : parts) {
    DestroyOtherPart(part);
    co_await ExtensionClass::GetWaitForSeconds(kChainInterval);
  }
}

// --- Floating away ------------------------------------------------------------------------------

void Enemy::DetachHead() {
  // Runs at most once: isDetached is set at the end, and a later call stops here.
  if (isDetached || !headDetach) return;
  if (_balloonHead->isExploded) return;

  // One of the first two dead faces is used; with fewer than two in the list the face stays as it
  // was.
  if (_data->DeadFacesList.size() >= 2)
    ShowFaceTexture(engine::Material::BaseMapId(), _data->DeadFacesList, engine::Random::Range(0, 2));

  // Lets go of the body the joint held the spine to, so that it does not hold the figure back in
  // flight.
  if (auto* joint = _bodySpine->GetComponent<engine::ConfigurableJoint>()) joint->connectedBody = nullptr;
  _bodySpine->useGravity = false;
  DetachAnim(engine::Random::Range(0, kFlightPatterns));
  _animator->SetEnabled(false);
  isDetached = true;
}

// Unlike DetachHead this tests no flags and leaves the face, joint, gravity and animator
// untouched.
void Enemy::StartDetach() { DetachAnim(engine::Random::Range(0, kFlightPatterns)); }

void Enemy::DetachAnim(int rand) {
  _pause = true;
  engine::Log::InfoF("Detach anim {}", rand);
  // Kinematic bodies are no longer moved by forces or gravity, so the tweens alone decide where
  // the figure goes.
  for (engine::Rigidbody* body : {_bodySpine.Get(), _head.Get(), _spine02.Get()}) body->isKinematic = true;
  // 2 is the curve, 1 the zigzag, and any other number, 0 included, the straight rise.
  if (rand == 2) {
    Run(FlyCurver());
  } else if (rand == 1) {
    Run(FlyZigzag());
  } else {
    FlyStraightUp();
  }
}

void Enemy::FlyStraightUp() {
  engine::Rigidbody* spine = _bodySpine.Get();
  const float height = engine::Random::Range(kFlyHeightMin, kFlyHeightMax);
  const float duration = engine::Random::Range(kFlyTimeMin, kFlyTimeMax);
  engine::Transform* body = spine->transform();
  engine::Log::InfoF("HEAD detach {} to {} time {}", body->localPosition().y, height, duration);
  // Height and time are drawn separately, so the speed differs from flight to flight; OutSine
  // slows the rise toward its end.
  engine::Tween::MoveY(body, height, duration).SetEase(engine::Ease::OutSine);
}

void Enemy::SetPathPosition(PathData* path) {
  engine::Rigidbody* spine = _bodySpine.Get();
  if (!path) return;
  const engine::Vector3 at = spine->transform()->position();
  // The path is put under the figure at height 0, so it starts from where the figure is on the
  // ground plane. Callers read path->Paths after this returns, so both the move and Init must come
  // first.
  path->transform()->SetPosition({at.x, 0.0f, at.z});
  path->Init();
}

engine::Coroutine Enemy::FlyCurver() {
  PathData* path = ControllerPath(false);
  engine::Rigidbody* spine = _bodySpine.Get();
  if (!path) {
    engine::Log::Warning("Detach anim: no Curve path; the figure stays where it is");
    co_return;
  }
  SetPathPosition(path);
  // One tween takes the spine along the whole path; the wait below does not drive it.
  engine::Tween::Path(spine->transform(), path->Paths, kCurveSeconds);
  co_await ExtensionClass::GetWaitForSeconds(kFlightEndWait);
}

engine::Coroutine Enemy::FlyZigzag() {
  PathData* path = ControllerPath(true);
  if (!path) {
    engine::Log::Warning("Detach anim: no Zigzag path; the figure stays where it is");
    co_return;
  }
  SetPathPosition(path);
  // The path object is shared by every enemy: keep this flight's waypoints even if another enemy
  // moves the path while this one is under way.
  const std::vector<engine::Vector3> waypoints = path->Paths;
  for (const engine::Vector3& point : waypoints) {
    // The tween and the wait share one duration, so each leg ends as the next begins. Changing
    // only one would make legs overlap or leave pauses; five waypoints take five times
    // kZigzagStepSeconds.
    engine::Tween::Move(_bodySpine->transform(), point, kZigzagStepSeconds);
    co_await ExtensionClass::GetWaitForSeconds(kZigzagStepSeconds);
  }
  co_await ExtensionClass::GetWaitForSeconds(kFlightEndWait);
}
