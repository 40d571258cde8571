/*
 * Checks the path from authored JSON to working physics components. Make wraps a JSON root in a
 * Template, Instantiate builds the objects, and the tests compare component fields or expect a
 * ContentError. The good figure is also simulated for a second, to show that the values act and
 * are not merely stored. The bad cases each break one field of a single component.
 */
#include <nlohmann/json.hpp>

#include "PhysicsSupport.h"
#include "engine/content/Template.h"
#include "engine/core/ContentError.h"

namespace physics_test {
namespace {

using Json = nlohmann::json;

class PhysicsContentTest : public PhysicsTest {
 protected:
  // Builds the template in memory, with a path set by hand, so the tests need no content file on
  // disk.
  static Template Make(const Json& root) {
    Template t;
    t.SetPath("Test/Physics");
    t.SetRoot(root);
    return t;
  }
};

// A figure as a template writes it: a body with a child collider, a jointed head and a trigger.
const char* kFigure = R"({
  "name": "Figure",
  "position": [0, 6, 0],
  "components": [
    {"type": "Rigidbody", "mass": 2.5, "drag": 0.5, "angularDrag": 0.1, "useGravity": false,
     "isKinematic": false, "constraints": ["FreezePositionZ", "FreezeRotation"],
     "collisionDetectionMode": "Continuous"},
    {"type": "BoxCollider", "center": [0, 0.5, 0], "size": [1, 2, 0.5]}
  ],
  "children": [
    {"name": "Head", "position": [0, 2, 0],
     "components": [
       {"type": "Rigidbody", "constraints": 126},
       {"type": "SphereCollider", "radius": 0.4, "isTrigger": true},
       {"type": "ConfigurableJoint", "connectedBody": {"ref": ""}, "anchor": [0, -0.5, 0],
        "xMotion": "Locked", "yMotion": "Locked", "zMotion": "Locked", "angularZMotion": "Limited",
        "angularZLimit": {"limit": 30, "bounciness": 0.1}, "rotationDriveMode": "Slerp",
        "slerpDrive": {"positionSpring": 20, "positionDamper": 2}, "targetRotation": [0, 0, 15],
        "configuredInWorldSpace": true, "axis": [0, 1, 0], "secondaryAxis": [1, 0, 0]}
     ]},
    {"name": "Arm", "position": [1, 0, 0],
     "components": [{"type": "CapsuleCollider", "radius": 0.2, "height": 1.2, "direction": "X"}]}
  ]
})";

TEST_F(PhysicsContentTest, AuthoredFieldsReachTheComponents) {
  GameObject* figure = Instantiate(Make(Json::parse(kFigure)));
  auto* rb = figure->GetComponent<Rigidbody>();
  ASSERT_NE(rb, nullptr);
  EXPECT_FLOAT_EQ(rb->mass, 2.5f);
  EXPECT_FLOAT_EQ(rb->drag, 0.5f);
  EXPECT_FLOAT_EQ(rb->angularDrag, 0.1f);
  EXPECT_FALSE(rb->useGravity);
  // The list of names in the JSON is combined into one set of flags.
  EXPECT_EQ(rb->constraints, RigidbodyConstraints::FreezePositionZ | RigidbodyConstraints::FreezeRotation);
  EXPECT_EQ(rb->collisionDetectionMode, CollisionDetectionMode::Continuous);
  auto* box = figure->GetComponent<BoxCollider>();
  // The extra parentheses keep the commas inside the braces from being read as macro argument
  // separators.
  EXPECT_EQ(box->center, (Vector3{0, 0.5f, 0}));
  EXPECT_EQ(box->size, (Vector3{1, 2, 0.5f}));

  // Find's result is used at once, so the child names here must match those in kFigure.
  GameObject* head = figure->transform()->Find("Head")->gameObject();
  // Constraints may also be written as a number: the head's 126 must equal FreezeAll.
  EXPECT_EQ(head->GetComponent<Rigidbody>()->constraints, RigidbodyConstraints::FreezeAll);
  EXPECT_TRUE(head->GetComponent<SphereCollider>()->isTrigger);
  auto* joint = head->GetComponent<ConfigurableJoint>();
  // The reference must resolve to the very Rigidbody on the root, which is why pointers are
  // compared.
  EXPECT_EQ(joint->connectedBody.Get(), rb);
  EXPECT_EQ(joint->anchor, (Vector3{0, -0.5f, 0}));
  EXPECT_EQ(joint->xMotion, ConfigurableJointMotion::Locked);
  // The figure does not author angularXMotion, so this checks the default.
  EXPECT_EQ(joint->angularXMotion, ConfigurableJointMotion::Free);
  EXPECT_EQ(joint->angularZMotion, ConfigurableJointMotion::Limited);
  EXPECT_FLOAT_EQ(joint->angularZLimit.limit, 30);
  EXPECT_FLOAT_EQ(joint->angularZLimit.bounciness, 0.1f);
  EXPECT_EQ(joint->rotationDriveMode, RotationDriveMode::Slerp);
  EXPECT_FLOAT_EQ(joint->slerpDrive.positionSpring, 20);
  EXPECT_TRUE(joint->configuredInWorldSpace);
  // The JSON gives Euler angles in degrees and the field is a quaternion, so the value is turned
  // back and compared with a tolerance.
  EXPECT_NEAR(joint->targetRotation.EulerAngles().z, 15.0f, 1e-3f);

  auto* arm = figure->transform()->Find("Arm")->gameObject()->GetComponent<CapsuleCollider>();
  EXPECT_EQ(arm->direction, CapsuleDirection::X);
  EXPECT_FLOAT_EQ(arm->height, 1.2f);
  EXPECT_EQ(arm->attachedRigidbody(), rb) << "the arm has no body: it is part of the figure's";

  // And the simulation takes it as authored: the figure floats, the head holds on to it.
  Seconds(1);
  // The figure has gravity off, and the head, which does not, is frozen on all axes, so neither
  // should sink.
  EXPECT_NEAR(figure->transform()->position().y, 6.0f, 1e-3f);
  EXPECT_TRUE(joint->isHolding());
  // Only the figure and the head have a Rigidbody; the arm's capsule adds no third body.
  EXPECT_EQ(World().bodyCount(), 2);
}

TEST_F(PhysicsContentTest, BadPhysicsFieldsAreContentErrors) {
  // A braced list becomes a JSON object only if each element is a pair that starts with a string.
  // So {"FreezePositionX", 3} is an array mixing a name and a number, and {1, 2} a size one number
  // short, while the linearLimit value is an object with a key that must be refused.
  const Json cases[] = {
      {{"type", "Rigidbody"}, {"constraints", "FreezeSideways"}},
      {{"type", "Rigidbody"}, {"constraints", 1}},
      {{"type", "Rigidbody"}, {"constraints", {"FreezePositionX", 3}}},
      {{"type", "Rigidbody"}, {"collisionDetectionMode", "Sometimes"}},
      {{"type", "Rigidbody"}, {"mass", "heavy"}},
      {{"type", "BoxCollider"}, {"size", {1, 2}}},
      {{"type", "CapsuleCollider"}, {"direction", 3}},
      {{"type", "ConfigurableJoint"}, {"xMotion", "Loose"}},
      {{"type", "ConfigurableJoint"}, {"linearLimit", {{"limit", 1}, {"stiffness", 2}}}},
      {{"type", "ConfigurableJoint"}, {"connectedBody", {{"ref", "Nowhere"}}}},
  };
  for (const Json& c : cases) {
    // The dumped JSON names the failing case, as the cases have no labels.
    SCOPED_TRACE(c.dump());
    // Json::array keeps the component inside a one-element list, the form the components field has
    // in kFigure, so the error comes from the bad field and not from the wrapping.
    EXPECT_THROW(Instantiate(Make(Json{{"name", "Bad"}, {"components", Json::array({c})}})), ContentError);
  }
}

}  // namespace
}  // namespace physics_test
