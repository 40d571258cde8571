// drumlin-enemygen: writes the enemy figures and what they are drawn with.
//
//   drumlin-enemygen RESOURCES_DIR
//
// Under RESOURCES_DIR (content/resources) it writes:
//   Enemies/Enemy_Classic.json, Enemy_ClassicLight.json, Enemy_Tall.json, Enemy_Phase2.json  (templates)
//   Enemies/EnemyData.json                      (body colours and face textures)
//   Materials/Enemy/*.json                      (body, face, string, balloon and head materials)
//   Textures/Enemy/FaceNormal*.png, FaceDead*.png  (32 x 32 faces)
//
// A figure is a tree of rigid bodies under its body spine, each tied to its parent by a
// ConfigurableJoint, with a balloon on a short string for each body part that has one. The spine is
// held at its height by a joint to the world that leaves it free across the ground, so the figure can
// walk; limbs hang under gravity and sway back to their pose on angular drives; balloons weigh
// nothing. The tool checks that no balloon overlaps another balloon or a body part before writing,
// and the output is the same on every run.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/tools/lib/Image.h"
#include "app/tools/lib/Objects.h"
#include "app/tools/lib/Tool.h"

using namespace tools;
using engine::kPi;

namespace {

// --- Figure description -----------------------------------------------------------------------

// Body parts that carry a balloon, in the values of the game's BalloonBodyPart.
const char* const kBodyParts[] = {"Head", "Body",    "TopArmL", "TopArmR", "MidArmL", "MidArmR", "HandL", "HandR",
                                  "Hip",  "TopLegL", "TopLegR", "MidLegL", "MidLegR", "FootL",   "FootR"};

// The limits are symmetric, and spring and damper feed the slerp drive that pulls a limb back to
// its pose. When locked is set, PartJoint returns before it reads the other fields.
struct JointSpec {
  bool locked = false;                       // angular axes locked (a rigid torso)
  float swingX = 0, swingY = 0, swingZ = 0;  // degrees, +-
  float spring = 0, damper = 0;
};

// All positions here are in the figure's space. PartObject turns them into positions relative to
// the parent, and the parent names must lead up to the spine without a loop, because PathOf and
// PartObject recurse along them.
struct PartSpec {
  std::string name;    // object name, also the body part of its balloon
  std::string parent;  // "" for the spine
  Vector3 centre;      // in the figure's space
  Vector3 size;
  float mass = 1;
  // The point where the part meets its parent. PartObject subtracts the part's centre to get the
  // joint's local anchor.
  Vector3 pivot;  // joint anchor in the figure's space
  JointSpec joint;
  std::optional<Vector3> balloonOffset;  // balloon centre from the part centre, when it carries one
};

// Heights stack from the soles up: foot, shin, thigh, hip, spine, chest, head. A change to one of
// them moves all that stands above it, as BuildParts adds them in that order. Head and hand are
// the edges of cubes.
struct Proportions {
  float foot = 0.12f, shin = 0.42f, thigh = 0.44f, hip = 0.2f, spine = 0.3f, chest = 0.32f, head = 0.44f;
  float upperArm = 0.34f, forearm = 0.32f, hand = 0.13f;
  float base = 0.6f;  // height of the soles above the enemy root
};

// Figures() fills this by position, so the order of the fields matters.
struct FigureSpec {
  std::string name;
  Proportions p;
  bool tall = false;
  // Swaps the six classic heads for a HeadController with three masks, and leaves list_faces
  // empty.
  bool phase2 = false;
  float moveSpeed = 0;                // 0: the component's default
  std::vector<std::string> balloons;  // body parts with a balloon
};

const JointSpec kRigid{true};
// Values run locked, swing x, y, z, spring, damper, so the neck turns 12 degrees each way on a
// spring of 40. Each damper is a tenth of its spring. Along a limb the springs weaken outwards:
// shoulder 8, elbow 5, wrist 2, and hip 12, knee 8, ankle 4.
const JointSpec kNeck{false, 12, 12, 12, 40, 4};
const JointSpec kShoulder{false, 40, 20, 40, 8, 0.8f};
const JointSpec kElbow{false, 40, 10, 20, 5, 0.5f};
const JointSpec kWrist{false, 25, 10, 25, 2, 0.2f};
const JointSpec kHipJoint{false, 35, 10, 15, 12, 1.2f};
const JointSpec kKnee{false, 30, 5, 5, 8, 0.8f};
const JointSpec kAnkle{false, 20, 5, 10, 4, 0.4f};

// Balloon centres relative to their part, before the figure's own stretch.
const std::map<std::string, Vector3> kBalloonOffsets = {
    {"Head", {0, 1.15f, 0}},
    {"Body", {-0.6f, 1.85f, -0.55f}},
    {"Hip", {0.6f, 2.1f, -0.55f}},
    {"TopArmL", {-1.0f, 1.2f, 0}},
    {"TopArmR", {1.0f, 1.2f, 0}},
    {"MidArmL", {-1.5f, 0.9f, 0.1f}},
    {"MidArmR", {1.5f, 0.9f, 0.1f}},
    {"HandL", {-1.8f, 0.35f, 0.2f}},
    {"HandR", {1.8f, 0.35f, 0.2f}},
    {"TopLegL", {-0.95f, 1.3f, -0.45f}},
    {"TopLegR", {0.95f, 1.3f, -0.45f}},
    {"MidLegL", {-1.3f, 0.45f, -0.05f}},
    {"MidLegR", {1.3f, 0.45f, -0.05f}},
    {"FootL", {-0.75f, 0.1f, -0.55f}},
    {"FootR", {0.75f, 0.1f, -0.55f}},
};

// Lays the boxes out bottom to top so that each rests on the one below, then attaches balloon
// offsets. With the default proportions the centres come to foot 0.66, shin 0.93, thigh 1.36, hip
// 1.68, spine 1.93, chest 2.24 and head 2.62.
std::vector<PartSpec> BuildParts(const FigureSpec& f) {
  const Proportions& p = f.p;
  const float footY = p.base + p.foot / 2;
  const float shinY = p.base + p.foot + p.shin / 2;
  const float thighY = p.base + p.foot + p.shin + p.thigh / 2;
  const float hipY = p.base + p.foot + p.shin + p.thigh + p.hip / 2;
  const float spineY = hipY + p.hip / 2 + p.spine / 2;
  const float chestY = spineY + p.spine / 2 + p.chest / 2;
  const float headY = chestY + p.chest / 2 + p.head / 2;
  const float shoulderY = chestY + p.chest / 2 - 0.03f;
  // At 0.36 the inner side of an upper arm is at 0.295, which clears the chest's half width of
  // 0.26. At 0.12 the thighs keep 0.05 between them and end at 0.215, inside the hip's half width
  // of 0.22.
  const float legX = 0.12f, armX = 0.36f;

  std::vector<PartSpec> parts;
  // Leaves the balloon offset empty; the loop at the end fills it for the parts the figure lists.
  auto add = [&](std::string name, std::string parent, Vector3 centre, Vector3 size, float mass, Vector3 pivot,
                 JointSpec joint) {
    parts.push_back({std::move(name), std::move(parent), centre, size, mass, pivot, joint, std::nullopt});
  };
  // The spine's pivot and joint are placeholders: PartObject ties the spine to the world with
  // settings of its own and reads neither.
  add("Spine", "", {0, spineY, 0}, {0.46f, p.spine, 0.26f}, 3.0f, {0, spineY, 0}, {});
  // The pivot is the seam between spine and chest, and the joint is rigid, so the torso moves as
  // one piece.
  add("Spine02", "Spine", {0, chestY, 0}, {0.52f, p.chest, 0.28f}, 2.5f, {0, chestY - p.chest / 2, 0}, kRigid);
  add("Head", "Spine02", {0, headY, 0}, {p.head, p.head, p.head}, 1.0f, {0, headY - p.head / 2, 0}, kNeck);
  // L is on the negative x side. Each arm part is added with its pivot at its own top edge, which
  // is the bottom edge of the part above, so the chain has no gaps.
  for (int side = 0; side < 2; ++side) {
    const char* s = side == 0 ? "L" : "R";
    const float x = side == 0 ? -armX : armX;
    const std::string top = std::string("TopArm") + s, mid = std::string("MidArm") + s, hand = std::string("Hand") + s;
    const float topY = shoulderY - p.upperArm / 2, midY = shoulderY - p.upperArm - p.forearm / 2;
    const float handY = shoulderY - p.upperArm - p.forearm - p.hand / 2;
    add(top, "Spine02", {x, topY, 0}, {0.13f, p.upperArm, 0.13f}, 0.5f, {x, shoulderY, 0}, kShoulder);
    add(mid, top, {x, midY, 0}, {0.12f, p.forearm, 0.12f}, 0.4f, {x, shoulderY - p.upperArm, 0}, kElbow);
    add(hand, mid, {x, handY, 0}, {p.hand, p.hand, p.hand}, 0.2f, {x, shoulderY - p.upperArm - p.forearm, 0}, kWrist);
  }
  // The hip hangs from the spine, not from the chest, so it and Spine02 are siblings. Its pivot is
  // the spine's bottom edge.
  add("Hip", "Spine", {0, hipY, 0}, {0.44f, p.hip, 0.26f}, 1.5f, {0, hipY + p.hip / 2, 0}, kRigid);
  for (int side = 0; side < 2; ++side) {
    const char* s = side == 0 ? "L" : "R";
    const float x = side == 0 ? -legX : legX;
    const std::string top = std::string("TopLeg") + s, mid = std::string("MidLeg") + s, foot = std::string("Foot") + s;
    add(top, "Hip", {x, thighY, 0}, {0.19f, p.thigh, 0.19f}, 0.8f, {x, thighY + p.thigh / 2, 0}, kHipJoint);
    add(mid, top, {x, shinY, 0}, {0.15f, p.shin, 0.15f}, 0.6f, {x, shinY + p.shin / 2, 0}, kKnee);
    // The foot's centre is shifted 0.04 along z while its pivot stays under the shin, so its
    // anchor becomes (0, 0.06, -0.04) with the default foot.
    add(foot, mid, {x, footY, 0.04f}, {0.18f, p.foot, 0.28f}, 0.3f, {x, footY + p.foot / 2, 0}, kAnkle);
  }
  for (PartSpec& part : parts) {
    // The balloon called Body belongs to the Spine part, and Spine02 has no balloon, which the
    // empty string marks. The other parts share their balloon's name.
    const std::string balloonPart = part.name == "Spine" ? "Body" : part.name == "Spine02" ? "" : part.name;
    if (balloonPart.empty()) continue;
    // The test runs from parts to the list, so a listed name that matches no part adds nothing.
    if (std::find(f.balloons.begin(), f.balloons.end(), balloonPart) == f.balloons.end()) continue;
    // The offset is copied unscaled, so Enemy_Tall uses the same offsets as Enemy_Classic. A
    // listed part without an entry in the map makes at() throw.
    part.balloonOffset = kBalloonOffsets.at(balloonPart);
  }
  return parts;
}

// Meant for parts that carry a balloon. BalloonPath makes the opposite step from Body back to
// Spine, so the two must agree.
std::string BalloonPartOf(const PartSpec& part) { return part.name == "Spine" ? "Body" : part.name; }

// --- Geometry helpers -------------------------------------------------------------------------

constexpr float kBalloonRadius = 0.3f;
// Gives a half height of 0.3 * 1.15 = 0.345, which is where the string starts below the centre.
constexpr float kBalloonStretch = 1.15f;  // taller than wide
constexpr float kBalloonColliderRadius = 0.31f;
// Measured from the balloon's centre to the nearest point of the part's box, so it has to exceed
// the half height of 0.345.
constexpr float kBalloonClearance = 0.36f;  // from a body part
// Two balloons one above the other need 2 * 0.345 = 0.69, so this leaves 0.05 between them even in
// that worst case.
constexpr float kBalloonSpacing = 0.74f;    // between balloon centres

// Clamps each axis on its own, which is right only for an unrotated box, as the parts are in their
// starting pose. A point inside the box comes back unchanged, so its distance is 0 and Check
// reports it.
Vector3 ClosestOnBox(Vector3 centre, Vector3 size, Vector3 point) {
  auto clamp = [](float v, float lo, float hi) { return std::max(lo, std::min(hi, v)); };
  return {clamp(point.x, centre.x - size.x / 2, centre.x + size.x / 2),
          clamp(point.y, centre.y - size.y / 2, centre.y + size.y / 2),
          clamp(point.z, centre.z - size.z / 2, centre.z + size.z / 2)};
}

// Euler degrees (the engine's z, then x, then y order) that turn the up axis onto `dir`.
Vector3 UpTo(Vector3 dir) {
  // The direction must not have zero length, as it is divided by its magnitude.
  const Vector3 d = dir * (1.0f / dir.Magnitude());
  // Rounding can leave d.y a hair outside -1 to 1, where acos gives NaN, hence the clamp.
  const float pitch = std::acos(std::max(-1.0f, std::min(1.0f, d.y)));
  // Straight up or down, any yaw gives the same direction, so it is set to 0 instead of being
  // taken from rounding noise in x and z. The head balloon's string points straight down and gets
  // (180, 0, 0).
  const float yaw = std::fabs(std::sin(pitch)) < 1e-5f ? 0.0f : std::atan2(d.x, d.z);
  return {pitch * 180.0f / kPi, yaw * 180.0f / kPi, 0};
}

// The engine's Euler rotation applied to the up axis, to check UpTo.
Vector3 RotateUp(Vector3 euler) {
  // Reads only x and y, which is enough because UpTo returns 0 for z.
  const float p = euler.x * kPi / 180.0f, y = euler.y * kPi / 180.0f;
  return {std::sin(y) * std::sin(p), std::cos(p), std::cos(y) * std::sin(p)};
}

// --- Materials --------------------------------------------------------------------------------

const std::vector<MaterialSpec> kMaterials = {
    {"Materials/Enemy/Body", "Lit", {1, 1, 1, 1}, 0.3f},
    {"Materials/Enemy/Face", "Unlit", {1, 1, 1, 1}, -1, {}, "Textures/Enemy/FaceNormal0"},
    {"Materials/Enemy/String", "Unlit", {0.92f, 0.92f, 0.9f, 1}},
    {"Materials/Enemy/Balloon_Red", "Lit", {0.93f, 0.18f, 0.2f, 1}, 0.85f},
    {"Materials/Enemy/Balloon_Yellow", "Lit", {0.98f, 0.83f, 0.16f, 1}, 0.85f},
    {"Materials/Enemy/Balloon_Blue", "Lit", {0.2f, 0.5f, 0.95f, 1}, 0.85f},
    {"Materials/Enemy/Balloon_Green", "Lit", {0.3f, 0.8f, 0.3f, 1}, 0.85f},
    {"Materials/Enemy/Balloon_Pink", "Lit", {0.96f, 0.45f, 0.75f, 1}, 0.85f},
    {"Materials/Enemy/Balloon_Orange", "Lit", {0.98f, 0.55f, 0.15f, 1}, 0.85f},
    {"Materials/Enemy/Balloon_Purple", "Lit", {0.6f, 0.35f, 0.9f, 1}, 0.85f},
    {"Materials/Enemy/Watermelon", "Lit", {0.2f, 0.62f, 0.25f, 1}, 0.4f},
    {"Materials/Enemy/Flower", "Lit", {1, 1, 1, 1}, 0.3f},
    {"Materials/Enemy/HatBlack", "Lit", {0.1f, 0.1f, 0.12f, 1}, 0.5f},
    {"Materials/Enemy/CapBlue", "Lit", {0.15f, 0.3f, 0.75f, 1}, 0.3f},
    {"Materials/Enemy/PharaohGold", "Lit", {0.95f, 0.75f, 0.2f, 1}, 0.9f},
    {"Materials/Enemy/Ears", "Lit", {1, 1, 1, 1}, 0.2f},
    {"Materials/Enemy/Mask", "Lit", {1, 1, 1, 1}, 0.6f},
};
// BalloonObject picks from these in turn. Each name, with the prefix from Mat, must be the path of
// an entry in kMaterials, or the figure refers to a material that main does not write.
const char* const kBalloonMaterials[] = {"Balloon_Red",  "Balloon_Yellow", "Balloon_Blue",  "Balloon_Green",
                                         "Balloon_Pink", "Balloon_Orange", "Balloon_Purple"};

// The path has no extension; main adds .json when it writes the material file.
std::string Mat(const std::string& name) { return "Materials/Enemy/" + name; }

// --- Objects ----------------------------------------------------------------------------------

Json Drive(float spring, float damper) { return Json{{"positionSpring", spring}, {"positionDamper", damper}}; }
Json Limit(float degrees) { return Json{{"limit", degrees}}; }

// `joint` turning within `swing` degrees each way on every axis, drawn back to its pose by a drive.
Json Swinging(Json joint, float swing, float spring, float damper) {
  // Takes a joint that already has its linear motions and adds the angular half. The keys go in as
  // x, y, z, unlike in PartJoint, and reordering them would change the written files.
  joint["angularXMotion"] = "Limited";
  joint["angularYMotion"] = "Limited";
  joint["angularZMotion"] = "Limited";
  // The x axis has separate low and high limits, so the low one is negative. For y and z a single
  // limit counts in both directions.
  joint["lowAngularXLimit"] = Limit(-swing);
  joint["highAngularXLimit"] = Limit(swing);
  joint["angularYLimit"] = Limit(swing);
  joint["angularZLimit"] = Limit(swing);
  joint["rotationDriveMode"] = "Slerp";
  joint["slerpDrive"] = Drive(spring, damper);
  return joint;
}

// A limb's joint. Its angular motions are written z first: the chained assignment sets the right-most
// key first, and the committed figures have that order.
Json PartJoint(const std::string& connectedPath, Vector3 anchor, const JointSpec& j) {
  // The linear axes are locked, so the part can turn about the anchor but not come away from its
  // parent. The anchor is in the part's own space.
  Json c{{"type", "ConfigurableJoint"}, {"connectedBody", Ref(connectedPath)},
         {"anchor", Arr(anchor)},       {"xMotion", "Locked"},
         {"yMotion", "Locked"},         {"zMotion", "Locked"}};
  // A locked joint has no use for limits or a drive, so those keys are left out.
  if (j.locked) {
    c["angularXMotion"] = c["angularYMotion"] = c["angularZMotion"] = "Locked";
    return c;
  }
  c["angularXMotion"] = c["angularYMotion"] = c["angularZMotion"] = "Limited";
  c["lowAngularXLimit"] = Limit(-j.swingX);
  c["highAngularXLimit"] = Limit(j.swingX);
  c["angularYLimit"] = Limit(j.swingY);
  c["angularZLimit"] = Limit(j.swingZ);
  c["rotationDriveMode"] = "Slerp";
  c["slerpDrive"] = Drive(j.spring, j.damper);
  return c;
}

// The finished template root and the messages from checking it. The root is complete even when
// there are problems; main passes both on.
struct Built {
  Json root;
  std::vector<std::string> problems;
};

// Turns one FigureSpec into its object tree. References between objects are path strings worked
// out from the part list, so the paths from PathOf and BalloonPath must match the nesting and
// names that PartObject and its helpers produce. Build is meant to run once per builder, because
// the problem list and the balloon count carry over.
class FigureBuilder {
 public:
  explicit FigureBuilder(const FigureSpec& spec) : _spec(spec), _parts(BuildParts(spec)) {}

  // Checks the layout first, then builds the tree from the spine down. BalloonObject can add
  // problems while the tree grows, so the list is copied only in the return.
  Built Build() {
    Check();
    Json figure = Object("Figure", {0, 0, 0});
    figure["components"].push_back(EnemyComponent());
    figure["components"].push_back(
        Json{{"type", "Animator"},
             {"states", Json::array({Json{{"name", "Idle"}, {"length", 1.2f}, {"loop", true}},
                                     Json{{"name", "Walking"}, {"length", 0.8f}, {"loop", true}}})},
             {"defaultState", "Idle"}});
    // Figure sits at the origin, so the spine's local position is simply its centre in the
    // figure's space.
    figure["children"].push_back(PartObject(Find("Spine"), {0, 0, 0}));
    Json root = Object(_spec.name, {0, 0, 0});
    // The components belong to Figure, so the root is written without that key.
    root.erase("components");
    root["children"].push_back(std::move(figure));
    return {std::move(root), _problems};
  }

 private:
  // Throws on an unknown name, so a mistyped part stops the run instead of giving a broken path.
  // The returned reference stays good because the list does not change after construction.
  const PartSpec& Find(const std::string& name) const {
    for (const PartSpec& p : _parts)
      if (p.name == name) return p;
    throw std::runtime_error("no part " + name);
  }
  // Climbs to the spine and joins the names on the way back: HandL gives
  // Figure/Spine/Spine02/TopArmL/MidArmL/HandL. The template's root is not part of the path.
  std::string PathOf(const std::string& name) const {
    const PartSpec& p = Find(name);
    return (p.parent.empty() ? std::string("Figure") : PathOf(p.parent)) + "/" + p.name;
  }
  std::string HeadPath() const { return PathOf("Head"); }
  // Takes a balloon's name, not a part's: Body gives Figure/Spine/Balloon_Body.
  std::string BalloonPath(const std::string& part) const {
    return PathOf(part == "Body" ? "Spine" : part) + "/Balloon_" + part;
  }

  // Only for a part that has a balloon, as the offset is dereferenced without a test.
  Vector3 BalloonCentre(const PartSpec& p) const { return p.centre + *p.balloonOffset; }

  // Balloons must not start inside each other or inside the figure.
  void Check() {
    // Collects the centres up front so that each pair is compared once. In Enemy_Classic the Head
    // balloon is at (0, 3.77, 0) and the Body balloon at (-0.6, 3.78, -0.55), about 0.81 apart,
    // which passes the 0.74 limit.
    std::vector<std::pair<std::string, Vector3>> balloons;
    for (const PartSpec& p : _parts)
      if (p.balloonOffset) balloons.emplace_back(BalloonPartOf(p), BalloonCentre(p));
    for (size_t i = 0; i < balloons.size(); ++i) {
      for (size_t k = i + 1; k < balloons.size(); ++k) {
        const float d = (balloons[i].second - balloons[k].second).Magnitude();
        if (d < kBalloonSpacing)
          _problems.push_back(_spec.name + ": balloons " + balloons[i].first + " and " + balloons[k].first + " are " +
                              std::to_string(d) + " apart");
      }
      // The balloon's own part is tested too, so an offset that is too short is also caught.
      for (const PartSpec& p : _parts) {
        const float d = (balloons[i].second - ClosestOnBox(p.centre, p.size, balloons[i].second)).Magnitude();
        if (d < kBalloonClearance)
          _problems.push_back(_spec.name + ": balloon " + balloons[i].first + " is " + std::to_string(d) +
                              " from part " + p.name);
      }
    }
  }

  Json EnemyComponent() const {
    Json e{{"type", "Enemy"}, {"_data", "Enemies/EnemyData"}};
    // At 0 the key is left out, and the component keeps its own default.
    if (_spec.moveSpeed > 0) e["_moveSpeed"] = _spec.moveSpeed;
    e["_bodySpine"] = Ref(PathOf("Spine"));
    e["_head"] = Ref(HeadPath());
    e["_spine02"] = Ref(PathOf("Spine02"));
    e["_animator"] = Ref("Figure");
    e["_faceMeshRenderer"] = Ref(HeadPath() + "/Face");
    e["tallEnemy"] = _spec.tall;
    e["helperCollider"] = Ref(PathOf("Spine") + "/Helper");
    // This reference is written whether or not the figure lists a Head balloon, so a figure's list
    // needs Head; the four in Figures() have it.
    e["_balloonHead"] = Ref(BalloonPath("Head"));
    // These names and their order must follow the heads that AddHeads creates. A phase 2 figure
    // has none of them and gets an empty list.
    Json faces = Json::array();
    if (!_spec.phase2)
      for (const char* head : {"dua_hau", "Hoa", "mu_01", "mu_02", "pharaon", "tai_tho"})
        faces.push_back(Ref(HeadPath() + "/" + head));
    e["list_faces"] = faces;
    e["_newEnemyPhase2"] = _spec.phase2;
    e["_headController"] = _spec.phase2 ? Ref(HeadPath() + "/HeadController") : Json(nullptr);
    return e;
  }

  // Builds one part and, by recursion, all that hangs from it. Children are appended in a fixed
  // order: the visible box, the spine's helper, the heads, the balloon, then the child parts in
  // the order BuildParts added them.
  Json PartObject(const PartSpec& p, Vector3 parentCentre) {
    // The position is relative to the parent: Spine02 is at 2.24 - 1.93 = 0.31 above the spine in
    // the default figure.
    Json o = Object(p.name, p.centre - parentCentre, "EnemyPart");
    const bool spine = p.parent.empty();
    o["components"].push_back(Json{{"type", "Rigidbody"},
                                   {"mass", p.mass},
                                   {"drag", spine ? 2.0f : 0.8f},
                                   {"angularDrag", 3.0f},
                                   {"useGravity", true}});
    o["components"].push_back(Json{{"type", "BoxCollider"}, {"size", Arr(p.size)}});
    // With no connected body the joint holds to the world. Locking y keeps gravity from pulling
    // the whole figure down, since the other parts hang from this one.
    if (spine) {
      // Held at its height, free across the ground, kept upright with some give.
      o["components"].push_back(Swinging(Json{{"type", "ConfigurableJoint"},
                                              {"connectedBody", nullptr},
                                              {"configuredInWorldSpace", true},
                                              {"xMotion", "Free"},
                                              {"yMotion", "Locked"},
                                              {"zMotion", "Free"}},
                                         12, 80, 10));
    } else {
      // Moves the pivot into the part's own space. For HandL that is 1.71 - 1.645, an anchor 0.065
      // above the hand's centre, which is its top face.
      o["components"].push_back(PartJoint(PathOf(p.parent), p.pivot - p.centre, p.joint));
    }
    o["children"].push_back(Visual("Cube" + p.name, {0, 0, 0}, "Box", p.size, Mat("Body")));
    if (spine) {
      // One capsule around the torso, a trigger so that it detects overlaps without pushing
      // anything. Its height is the torso's plus 0.4: 0.3 + 0.32 + 0.2 + 0.4 = 1.22 for the
      // default figure and 1.44 for Enemy_Tall.
      Json helper = Object("Helper", {0, 0.1f, 0}, "EnemyPart");
      helper.erase("children");
      helper["components"].push_back(Json{{"type", "CapsuleCollider"},
                                          {"isTrigger", true},
                                          {"radius", 0.4f},
                                          {"height", _spec.p.spine + _spec.p.chest + _spec.p.hip + 0.4f}});
      o["children"].push_back(std::move(helper));
    }
    if (p.name == "Head") AddHeads(o, p);
    if (p.balloonOffset) o["children"].push_back(BalloonObject(p));
    // Scans the whole list for children at each part. The recursion ends at hands, feet and head,
    // which are no part's parent.
    for (const PartSpec& child : _parts)
      if (child.parent == p.name) o["children"].push_back(PartObject(child, p.centre));
    return o;
  }

  // Adds the face, then either the phase 2 masks or the six classic heads. The head cube's centre
  // is the origin here, so h is the height of its top and the depth of its front.
  void AddHeads(Json& head, const PartSpec& p) {
    const float h = p.size.y / 2;
    // Set 0.005 in front of the cube's +z side, at 0.225 for a 0.44 head, so the two surfaces do
    // not fight for the same depth. Both kinds of figure need it, because the Enemy component
    // refers to it.
    Json face = Visual("Face", {0, 0.02f, h + 0.005f}, "Quad", {0.36f, 0.36f, 1}, Mat("Face"));
    face["rotation"] = Arr({0, 180, 0});
    head["children"].push_back(std::move(face));
    if (_spec.phase2) {
      Json controller = Object("HeadController", {0, 0, 0});
      Json heads = Json::array(), meshes = Json::array();
      // Shapes and sizes are read with the same index, and newMeshColor below also has three
      // entries; a further mask needs an entry in each and a higher loop bound.
      const char* shapes[] = {"Sphere", "Box", "Capsule"};
      const Vector3 sizes[] = {{0.54f, 0.5f, 0.54f}, {0.5f, 0.5f, 0.5f}, {0.48f, 0.62f, 0.48f}};
      for (int i = 0; i < 3; ++i) {
        const std::string name = "NewHead" + std::to_string(i);
        Json mask = Visual(name, {0, 0.05f, -0.03f}, shapes[i], sizes[i], Mat("Mask"));
        controller["children"].push_back(std::move(mask));
        // Both lists name the same object, as the mask object carries its own mesh.
        heads.push_back(Ref(HeadPath() + "/HeadController/" + name));
        meshes.push_back(Ref(HeadPath() + "/HeadController/" + name));
      }
      controller["components"].push_back(
          Json{{"type", "NewHeadEnemy"},
               {"newHeads", heads},
               {"newHeadMeshes", meshes},
               {"newMeshColor", Json::array({Json::array({0.98f, 0.55f, 0.15f}), Json::array({0.55f, 0.3f, 0.85f}),
                                             Json::array({0.15f, 0.7f, 0.65f})})}});
      head["children"].push_back(std::move(controller));
      return;
    }
    // The six heads, in HeadType order; Init shows one.
    head["children"].push_back(Visual("dua_hau", {0, h - 0.02f, 0}, "Sphere", {0.5f, 0.3f, 0.5f}, Mat("Watermelon")));
    Json flower = Visual("Hoa", {0, h + 0.06f, 0}, "Sphere", {0.16f, 0.16f, 0.16f}, Mat("Flower"));
    flower["children"] = Json::array();
    for (int i = 0; i < 5; ++i) {
      // Five petals, 72 degrees apart on a circle of radius 0.12: the first at (0.12, 0) and the
      // second near (0.037, 0.114) in x and z. They are children of the flower, so h is not added
      // again.
      const float a = 2 * kPi * static_cast<float>(i) / 5;
      flower["children"].push_back(Visual("Hoa_Petal" + std::to_string(i),
                                          {0.12f * std::cos(a), 0, 0.12f * std::sin(a)}, "Sphere",
                                          {0.13f, 0.06f, 0.13f}, Mat("Flower")));
    }
    head["children"].push_back(std::move(flower));
    Json hat = Visual("mu_01", {0, h + 0.015f, 0}, "Cylinder", {0.56f, 0.03f, 0.56f}, Mat("HatBlack"));
    // The crown's bottom is at 0.16 - 0.15 = 0.01, just under the brim's top at 0.015, so no gap
    // shows between them.
    hat["children"] =
        Json::array({Visual("mu_01_Crown", {0, 0.16f, 0}, "Cylinder", {0.34f, 0.3f, 0.34f}, Mat("HatBlack"))});
    head["children"].push_back(std::move(hat));
    Json cap = Visual("mu_02", {0, h - 0.01f, 0}, "Sphere", {0.48f, 0.24f, 0.48f}, Mat("CapBlue"));
    // The brim reaches from 0.2 to 0.4 in z, and its back edge is sunk into the cap, whose radius
    // is 0.24.
    cap["children"] =
        Json::array({Visual("mu_02_Brim", {0, -0.04f, 0.3f}, "Box", {0.3f, 0.03f, 0.2f}, Mat("CapBlue"))});
    head["children"].push_back(std::move(cap));
    Json pharaoh = Visual("pharaon", {0, h + 0.02f, -0.02f}, "Box", {0.5f, 0.16f, 0.5f}, Mat("PharaohGold"));
    // The flaps' inner sides are at 0.26 - 0.025 = 0.235, outside the head's half width of 0.22,
    // so they hang beside the cube. Their tops, at -0.03, end inside the box above, whose
    // underside is at -0.08.
    pharaoh["children"] =
        Json::array({Visual("pharaon_FlapL", {-0.26f, -0.24f, 0}, "Box", {0.05f, 0.42f, 0.32f}, Mat("PharaohGold")),
                     Visual("pharaon_FlapR", {0.26f, -0.24f, 0}, "Box", {0.05f, 0.42f, 0.32f}, Mat("PharaohGold"))});
    head["children"].push_back(std::move(pharaoh));
    Json ears = Visual("tai_tho", {0, h + 0.02f, 0}, "Box", {0.3f, 0.04f, 0.24f}, Mat("Ears"));
    // The ears start at 0.22 - 0.21 = 0.01, inside the band's half height of 0.02.
    ears["children"] =
        Json::array({Visual("tai_tho_EarL", {-0.09f, 0.22f, 0}, "Capsule", {0.1f, 0.42f, 0.06f}, Mat("Ears")),
                     Visual("tai_tho_EarR", {0.09f, 0.22f, 0}, "Capsule", {0.1f, 0.42f, 0.06f}, Mat("Ears"))});
    head["children"].push_back(std::move(ears));
  }

  // Ties the balloon to the point of the part's box nearest its centre and draws the string from
  // there to the balloon's lowest point. For the default Head the tie is at 2.84 and the balloon's
  // bottom at 3.77 - 0.345 = 3.425, so the string is 0.585 long.
  Json BalloonObject(const PartSpec& p) {
    const std::string part = BalloonPartOf(p);
    const std::string path = BalloonPath(part);
    const Vector3 centre = BalloonCentre(p);
    const Vector3 tie = ClosestOnBox(p.centre, p.size, centre);
    const Vector3 bottom = centre + Vector3{0, -kBalloonRadius * kBalloonStretch, 0};
    // Runs from the balloon down to the tie. It must not have zero length, as both UpTo and the
    // check below divide by it.
    const Vector3 string = tie - bottom;

    Json b = Object("Balloon_" + part, centre - p.centre, "EnemyPart");
    // The count goes up in the order the tree is walked, so in Enemy_Classic Body is red, Head
    // yellow and TopArmL blue, and the eighth balloon, HandR, is red again. Reordering the parts
    // changes the colours.
    AddMesh(b, "Sphere", {2 * kBalloonRadius, 2 * kBalloonRadius * kBalloonStretch, 2 * kBalloonRadius},
            Mat(kBalloonMaterials[_balloonCount++ % std::size(kBalloonMaterials)]));
    b["components"].push_back(Json{{"type", "SphereCollider"}, {"radius", kBalloonColliderRadius}});
    b["components"].push_back(
        Json{{"type", "Rigidbody"}, {"mass", 0.08f}, {"drag", 1.0f}, {"angularDrag", 1.0f}, {"useGravity", false}});
    // Tied at the string's end: it pivots about the tie point and settles back upright.
    b["components"].push_back(Swinging(Json{{"type", "ConfigurableJoint"},
                                            {"connectedBody", Ref(PathOf(p.name))},
                                            {"anchor", Arr(tie - centre)},
                                            {"xMotion", "Locked"},
                                            {"yMotion", "Locked"},
                                            {"zMotion", "Locked"}},
                                       20, 0.5f, 0.1f));
    // The flags cover a leg from thigh to foot. Hip belongs to neither side.
    const bool left = part == "TopLegL" || part == "MidLegL" || part == "FootL";
    const bool right = part == "TopLegR" || part == "MidLegR" || part == "FootR";
    b["components"].push_back(Json{{"type", "Balloon"},
                                   {"_meshRenderers", Json::array({Ref(path), Ref(path + "/String")})},
                                   {"headBalloon", part == "Head"},
                                   {"bodyBalloon", part == "Body"},
                                   {"legBalloonLeft", left},
                                   {"legBalloonRight", right},
                                   {"BodyPart", part}});
    // A cylinder is centred on its own position, so the string is placed halfway between its ends,
    // relative to the balloon. For the default Head that is 0.345 + 0.2925 = 0.6375 below the
    // centre.
    Json s = Visual("String", (bottom + string * 0.5f) - centre, "Cylinder", {0.015f, string.Magnitude(), 0.015f},
                    Mat("String"));
    const Vector3 euler = UpTo(string);
    // Turns the angles back into a direction and compares it with the string's, so a mistake in
    // the rotation order becomes a reported problem instead of a crooked string.
    const Vector3 check = RotateUp(euler) - string * (1.0f / string.Magnitude());
    if (check.Magnitude() > 1e-3f) _problems.push_back(_spec.name + ": string of " + part + " points the wrong way");
    s["rotation"] = Arr(euler);
    b["children"].push_back(std::move(s));
    return b;
  }

  // Held by reference, so the spec must outlive the builder.
  const FigureSpec& _spec;
  std::vector<PartSpec> _parts;
  std::vector<std::string> _problems;
  // Counts across the whole figure, not per part, and picks the next balloon's material.
  size_t _balloonCount = 0;
};

// --- Face textures ----------------------------------------------------------------------------

constexpr int kFaceSize = 32;

// Faces are pixel art: hard-edged discs, strokes and arcs.
void Disc(Image& im, float cx, float cy, float r, Color c) {
  // Tests pixel centres, hence the 0.5. A disc of radius 2.5 at (10, 12) fills the 4 by 4 block
  // from x 8 to 11 and y 10 to 13. The loops stay within the image, so whatever reaches past the
  // edge is cut off.
  for (int y = 0; y < im.height(); ++y)
    for (int x = 0; x < im.width(); ++x)
      if ((x + 0.5f - cx) * (x + 0.5f - cx) + (y + 0.5f - cy) * (y + 0.5f - cy) <= r * r) im.Set(x, y, c);
}

// Stamps 65 discs along the stroke, both ends included. Even across the diagonal of a 32 pixel
// face they are about 0.7 pixels apart, close enough to leave no breaks, and the ends come out
// round.
void Line(Image& im, float x0, float y0, float x1, float y1, float width, Color c) {
  const int steps = 64;
  for (int i = 0; i <= steps; ++i) {
    const float t = static_cast<float>(i) / steps;
    Disc(im, x0 + (x1 - x0) * t, y0 + (y1 - y0) * t, width / 2, c);
  }
}

// An arc of the circle around (cx, cy) from angle a0 to a1 (radians, y down).
void Arc(Image& im, float cx, float cy, float r, float a0, float a1, float width, Color c) {
  // With y pointing down, angles from 0 to pi pass through the bottom of the circle and draw a
  // smile, while pi to 2 pi pass over the top and draw a frown.
  const int steps = 48;
  for (int i = 0; i <= steps; ++i) {
    const float a = a0 + (a1 - a0) * static_cast<float>(i) / steps;
    Disc(im, cx + r * std::cos(a), cy + r * std::sin(a), width / 2, c);
  }
}

// Also the background of each face, so painting with it works as an eraser.
const Color kSkin = Bytes(250, 224, 190);
const Color kInk = Bytes(30, 24, 28);
const Color kWhite = Bytes(255, 255, 255);
const Color kMouth = Bytes(170, 40, 50);

using FaceDraw = std::function<void(Image&)>;

// Each name becomes a file name, and its prefix decides which list in EnemyData it joins; the
// order here is the order in those lists. Later strokes cover earlier ones, so the drawing order
// within a face matters.
const std::vector<std::pair<std::string, FaceDraw>> kFaces = {
    {"FaceNormal0",  // smile
     [](Image& im) {
       Disc(im, 10, 12, 2.5f, kInk);
       Disc(im, 22, 12, 2.5f, kInk);
       // The lowest point is (16, 23), and the ends rise to about y 18.4.
       Arc(im, 16, 16, 7, 0.35f, kPi - 0.35f, 2, kInk);
     }},
    {"FaceNormal1",  // angry
     [](Image& im) {
       Line(im, 6, 8, 13, 11, 2, kInk);
       Line(im, 26, 8, 19, 11, 2, kInk);
       Disc(im, 10, 14, 2, kInk);
       Disc(im, 22, 14, 2, kInk);
       Arc(im, 16, 28, 6, kPi + 0.5f, 2 * kPi - 0.5f, 2, kInk);
     }},
    {"FaceNormal2",  // surprised
     [](Image& im) {
       Disc(im, 10, 12, 3.5f, kWhite);
       Disc(im, 22, 12, 3.5f, kWhite);
       // The pupils must come after the whites, or the larger discs would hide them.
       Disc(im, 10, 12, 1.8f, kInk);
       Disc(im, 22, 12, 1.8f, kInk);
       Disc(im, 16, 23, 3.5f, kMouth);
     }},
    {"FaceNormal3",  // grin
     [](Image& im) {
       Line(im, 7, 12, 13, 12, 2, kInk);
       Line(im, 19, 12, 25, 12, 2, kInk);
       Disc(im, 16, 20, 6, kMouth);
       // Wipes rows 14 to 19 across the full width, which leaves the lower half of the mouth disc
       // as an open grin. The eye strokes cover rows 11 and 12 and are not touched.
       for (int y = 14; y < 20; ++y)
         for (int x = 0; x < kFaceSize; ++x) im.Set(x, y, kSkin);
       // Drawn after the wipe, which would otherwise take off its upper edge.
       Line(im, 11, 20, 21, 20, 1.5f, kWhite);
     }},
    {"FaceDead0",  // crossed eyes
     [](Image& im) {
       for (float cx : {10.0f, 22.0f}) {
         Line(im, cx - 3, 9, cx + 3, 15, 2, kInk);
         Line(im, cx + 3, 9, cx - 3, 15, 2, kInk);
       }
       Line(im, 11, 23, 21, 23, 2, kInk);
     }},
    {"FaceDead1",  // dizzy
     [](Image& im) {
       for (float cx : {10.0f, 22.0f}) {
         // Two open rings, each 1.6 pi or 288 degrees long, read as a spiral in each eye.
         Arc(im, cx, 12, 3.5f, 0, 1.6f * kPi, 1.5f, kInk);
         Arc(im, cx, 12, 1.5f, 0, 1.6f * kPi, 1.2f, kInk);
       }
       Arc(im, 16, 27, 5, kPi + 0.6f, 2 * kPi - 0.6f, 2, kInk);
       Disc(im, 19, 24, 1.5f, kMouth);
     }},
};

// Returns the four figures; main names each file after the figure, so the names must differ.
std::vector<FigureSpec> Figures() {
  std::vector<std::string> all(std::begin(kBodyParts), std::end(kBodyParts));
  FigureSpec classic{"Enemy_Classic", {}, false, false, 0, all};
  FigureSpec light{
      "Enemy_ClassicLight", {}, false, false, 0, {"Head", "Body", "HandL", "HandR", "Hip", "FootL", "FootR"}};
  // Starts from the defaults and lengthens only legs, torso and arms. Together this lifts the top
  // of the head by 0.26 + 0.26 + 0.14 + 0.08 = 0.74, from 2.84 to 3.58.
  Proportions tallBody;
  tallBody.shin = 0.68f;
  tallBody.thigh = 0.7f;
  tallBody.spine = 0.44f;
  tallBody.chest = 0.4f;
  tallBody.upperArm = 0.48f;
  tallBody.forearm = 0.44f;
  FigureSpec tall{"Enemy_Tall", tallBody, true, false, 0.12f, all};
  FigureSpec phase2{"Enemy_Phase2", {}, false, true, 0.18f, all};
  return {classic, light, tall, phase2};
}

}  // namespace

int main(int argc, char** argv) {
  const Tool tool{"drumlin-enemygen", "RESOURCES_DIR",
                  "Writes the enemy figures (Enemies/), their materials (Materials/Enemy/) and faces\n"
                  "(Textures/Enemy/) under RESOURCES_DIR."};
  return Run(tool, argc, argv, [](const std::vector<fs::path>&, Files& out) {
    // The temporary list lives until the loop ends, which keeps each builder's reference to its
    // spec good. A new builder per figure also restarts the balloon colours at red.
    for (const FigureSpec& f : Figures()) {
      FigureBuilder builder(f);
      Built built = builder.Build();
      for (std::string& p : built.problems) out.Problem(std::move(p));
      out.Add("Enemies/" + f.name + ".json",
              JsonText(Json{{"type", "Template"}, {"root", built.root}}, JsonStyle::Tight));
    }
    Json colors = Json::array();
    for (auto c : std::vector<std::array<float, 3>>{{0.95f, 0.35f, 0.3f},
                                                    {0.3f, 0.6f, 0.95f},
                                                    {0.4f, 0.8f, 0.4f},
                                                    {0.95f, 0.8f, 0.25f},
                                                    {0.75f, 0.45f, 0.9f},
                                                    {0.95f, 0.55f, 0.75f},
                                                    {0.3f, 0.8f, 0.8f},
                                                    {0.9f, 0.6f, 0.3f}})
      colors.push_back(Json::array({c[0], c[1], c[2]}));
    Json normal = Json::array(), dead = Json::array();
    for (const auto& [name, draw] : kFaces) {
      // Each face starts on a fresh image filled with skin colour, so the drawings hold only the
      // features.
      Image im(kFaceSize, kFaceSize, kSkin);
      draw(im);
      out.Add("Textures/Enemy/" + name + ".png", PngBytes(im));
      (name.rfind("FaceDead", 0) == 0 ? dead : normal).push_back("Textures/Enemy/" + name);
    }
    // Built after the loop above, because the two face lists are filled while the textures are
    // drawn. They hold resource paths without the .png extension.
    const Json data{{"type", "EnemyData"}, {"_colors", colors}, {"DeadFacesList", dead}, {"NormalFacesList", normal}};
    out.Add("Enemies/EnemyData.json", JsonText(data, JsonStyle::Tight));
    for (const MaterialSpec& m : kMaterials) out.Add(m.path + ".json", JsonText(MaterialJson(m), JsonStyle::Tight));
  });
}
