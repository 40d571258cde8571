#pragma once
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/content/Asset.h"
#include "engine/content/Registry.h"
#include "engine/content/Resources.h"
#include "engine/content/Template.h"
#include "engine/core/ContentError.h"
#include "support/EngineFixture.h"

// Types that the fixture content in tests/data/content is written against, and the fixture that points
// Resources at it.
namespace content_test {

enum class Mood { Calm = 0, Angry = 5 };

struct ContentLoot {
  std::string item;
  int count = 0;
};

class ContentSettings : public engine::Asset {
 public:
  int level = 0;
  std::string title;
  Mood mood = Mood::Calm;
  engine::Color tint;
  std::vector<ContentLoot> loot;
  std::shared_ptr<ContentSettings> next;
};

// Loaded from ".tone" files (a frequency as text) by a loader chosen by extension.
class ToneAsset : public engine::Asset {
 public:
  float hertz = 0;
};

// Hooks in order, as "awake:Name", "enable:Name", "start:Name", "disable:Name", "destroy:Name".
std::vector<std::string>& Events();

class ContentRecorder : public engine::Behaviour {
 public:
  void Awake() override { Events().push_back("awake:" + name()); }
  void OnEnable() override { Events().push_back("enable:" + name()); }
  void Start() override { Events().push_back("start:" + name()); }
  void OnDisable() override { Events().push_back("disable:" + name()); }
  void OnDestroy() override { Events().push_back("destroy:" + name()); }
};

class ContentTarget : public engine::Behaviour {
 public:
  int hp = 0;
};

// A field of every kind content can set.
class ContentProbe : public engine::Behaviour {
 public:
  bool flag = false;
  int8_t small = 0;
  uint16_t medium = 0;
  int count = 0;
  int64_t big = 0;
  float speed = 0;
  double precise = 0;
  std::string label;
  Mood mood = Mood::Calm;
  engine::Vector2 v2;
  engine::Vector3 v3;
  engine::Quaternion rot;
  engine::Color color;
  engine::Color hex;
  std::vector<int> numbers;
  std::vector<ContentLoot> loot;
  std::vector<engine::Vector3> path;
  engine::Ref<engine::GameObject> other;
  engine::Ref<engine::Transform> otherTransform;
  engine::Ref<ContentTarget> target;
  engine::Ref<engine::GameObject> selfObject;
  std::vector<engine::Ref<engine::GameObject>> many;
  std::shared_ptr<ContentSettings> settings;
  std::shared_ptr<engine::Template> prefab;
  std::shared_ptr<engine::Asset> anyAsset;

  bool refsResolvedAtAwake = false;
  void Awake() override { refsResolvedAtAwake = static_cast<bool>(other) || static_cast<bool>(target); }
};

// Wiring it cannot work without (a target and its settings) beside wiring it may go without.
class ContentWired : public engine::Behaviour {
 public:
  engine::Ref<ContentTarget> target;
  std::shared_ptr<ContentSettings> settings;
  engine::Ref<engine::GameObject> spare;
  std::shared_ptr<engine::Template> prefab;
};

// The component base is not its first base, so a field's address differs from the component pointer's.
struct ContentSide {
  virtual ~ContentSide() = default;
  int sideValue = -1;
};
class ContentMixed : public ContentSide, public engine::Behaviour {
 public:
  int value = 0;
};

// Each test gets a headless engine with an empty active scene, with Resources reading the fixture content.
class ContentTest : public testing_support::EngineTest {
 protected:
  void SetUp() override;
  static std::filesystem::path FixtureRoot();
};

// One broken file of the fixture and the error its load must report.
enum class LoadKind { Scene, Resource, Instantiate };
struct BadCase {
  const char* label;
  LoadKind kind;
  const char* name;  // scene name or resource path
  const char* file;
  const char* pointer;
  const char* expected;  // part of ContentError::expected()
};
const std::vector<BadCase>& BadCases();
// Runs the case's load; answers the error it threw (none when it loaded).
std::optional<engine::ContentError> RunBadCase(const BadCase& c);

}  // namespace content_test
