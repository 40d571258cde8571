/*
 * Tests the registry from three sides: looking up types, reading field values and refusing a
 * second registration. Values are checked once through the scene Main, which fills the fields of a
 * ContentProbe, and once through Read, which applies a small inline JSON object to a probe without
 * loading a file. Read turns a ContentError into its text, so a table can pair each input with the
 * start of its message. The refused registrations run in a child process because the registry is
 * shared by the whole program.
 */
#include <gmock/gmock.h>

#include <cmath>

#include "ContentFixture.h"
#include "engine/content/ContentReader.h"
#include "engine/core/Log.h"

using namespace engine;
using namespace content_test;
using testing::HasSubstr;

namespace {

class RegistryTest : public ContentTest {
 protected:
  // Reads one inline JSON object into a fresh probe; answers the error, or "" when it read.
  std::string Read(const char* json, ContentProbe& probe) {
    const TypeInfo* info = Registry::Find("ContentProbe");
    ContentReader reader("inline.json");
    try {
      // componentTarget turns the component pointer into the address that the field setters work
      // on; the two differ for a type like ContentMixed, whose component base is not its first.
      Registry::ReadFields(*info, info->componentTarget(&probe), Json::parse(json), reader);
    } catch (const ContentError& e) {
      return e.what();
    }
    return "";
  }
};

TEST_F(RegistryTest, RegisteredTypesAreFoundByNameAndByType) {
  const TypeInfo* probe = Registry::Find("ContentProbe");
  ASSERT_NE(probe, nullptr);
  EXPECT_EQ(probe->kind, TypeKind::Component);
  EXPECT_EQ(Registry::Find(std::type_index(typeid(ContentProbe))), probe);
  EXPECT_EQ(Registry::Find("ContentLoot")->kind, TypeKind::Record);
  EXPECT_EQ(Registry::Find("ContentSettings")->kind, TypeKind::Asset);
  const EnumInfo* mood = Registry::FindEnum(std::type_index(typeid(Mood)));
  ASSERT_NE(mood, nullptr);
  // The lookup goes by the enum's value, not by its position: Angry is the second name but has the
  // value 5.
  EXPECT_EQ(*mood->NameOf(5), "Angry");
  EXPECT_EQ(Registry::Find("NoSuchThing"), nullptr);
}

TEST_F(RegistryTest, SceneSetsAFieldOfEveryKind) {
  SceneManager::LoadScene("Main");
  GameObject* game = GameObject::Find("Game");
  ASSERT_NE(game, nullptr);
  auto* p = game->GetComponent<ContentProbe>();
  ASSERT_NE(p, nullptr);
  EXPECT_STREQ(p->typeName(), "ContentProbe");
  EXPECT_TRUE(p->flag);
  // This and the next field sit on the edge of their types: -128 is the lowest int8_t and 65535
  // the highest uint16_t.
  EXPECT_EQ(p->small, -128);
  EXPECT_EQ(p->medium, 65535);
  EXPECT_EQ(p->count, 42);
  // The number is 2^53 + 1; read by way of a double it would come out as 9007199254740992.
  EXPECT_EQ(p->big, 9007199254740993LL);  // beyond a double's exact integers
  EXPECT_FLOAT_EQ(p->speed, 2.5f);
  EXPECT_DOUBLE_EQ(p->precise, 0.125);
  EXPECT_EQ(p->label, "hello");
  EXPECT_EQ(p->mood, Mood::Angry);
  EXPECT_EQ(p->v2, Vector2(1, 2));
  EXPECT_EQ(p->v3, Vector3(1.5f, -2, 3));
  // Turning a vector avoids comparing the four components, where q and -q differ although they are
  // the same rotation.
  const Vector3 turned = p->rot * Vector3::Forward();
  EXPECT_NEAR(turned.x, 1, 1e-5);
  EXPECT_NEAR(turned.z, 0, 1e-5);
  EXPECT_EQ(p->color, Color(0.5f, 0.25f, 1, 1));
  // The alpha is the hex byte 80, which is 128 of 255 or about 0.502.
  EXPECT_EQ(p->hex, Color(1, 0, 0, 128.0f / 255.0f));
  EXPECT_EQ(p->numbers, (std::vector<int>{3, 1, 2}));
  ASSERT_EQ(p->loot.size(), 2u);
  EXPECT_EQ(p->loot[0].item, "coin");
  EXPECT_EQ(p->loot[0].count, 3);
  EXPECT_EQ(p->loot[1].item, "gem");
  EXPECT_EQ(p->loot[1].count, 0);  // fields left out keep their defaults
  ASSERT_EQ(p->path.size(), 2u);
  EXPECT_EQ(p->path[1], Vector3(1, 1, 1));

  auto* mixed = game->GetComponent<ContentMixed>();
  ASSERT_NE(mixed, nullptr);
  EXPECT_EQ(mixed->value, 9);
  // Still the default: a write that used the wrong base address could land here instead of in
  // value.
  EXPECT_EQ(mixed->sideValue, -1);
}

TEST_F(RegistryTest, ValueEdgesAndTheirErrors) {
  struct Case {
    const char* json;
    const char* error;  // "" when the value reads
  };
  // Several inputs lie just past an edge: -129 for int8_t, 65536 for uint16_t. 3000000000 is a
  // whole number but exceeds int, and 1e300 fits a double but not a float, whose largest value is
  // about 3.4e38. An enum also reads from a number, provided that one of its names has that value,
  // so 5 passes and 3 does not.
  const Case cases[] = {
      {R"({"small": 127})", ""},
      {R"({"small": -129})", "inline.json: /small: expected an integer in -128..127"},
      {R"({"medium": -1})", "inline.json: /medium: expected an integer in 0..65535"},
      {R"({"medium": 65536})", "inline.json: /medium: expected an integer in 0..65535"},
      {R"({"count": 2.5})", "inline.json: /count: expected an integer"},
      {R"({"count": 3000000000})", "inline.json: /count: expected an integer in -2147483648..2147483647"},
      {R"({"speed": 1e300})", "inline.json: /speed: expected a number in range"},
      {R"({"flag": 1})", "inline.json: /flag: expected true or false"},
      {R"({"label": 5})", "inline.json: /label: expected a string"},
      {R"({"mood": 5})", ""},
      {R"({"mood": 3})", "inline.json: /mood: expected a value of Mood"},
      {R"({"v2": [1]})", "inline.json: /v2: expected [x, y]"},
      {R"({"v3": [1, "a", 3]})", "inline.json: /v3/1: expected a number"},
      {R"({"rot": [0, 0]})", "inline.json: /rot: expected Euler angles in degrees [x, y, z]"},
      {R"({"color": "#00ff00"})", ""},
      {R"({"color": "#00ff0"})", "inline.json: /color: expected a colour: [r, g, b] or [r, g, b, a] in 0..1"},
      {R"({"color": "#00gg00"})", "inline.json: /color: expected a colour: [r, g, b] or [r, g, b, a] in 0..1"},
      {R"({"color": [0, 0, 0, -0.5]})", "inline.json: /color/3: expected a colour component in 0..1"},
      {R"({"numbers": [1, true]})", "inline.json: /numbers/1: expected an integer"},
      {R"({"loot": [{"item": 1}]})", "inline.json: /loot/0/item: expected a string"},
      {R"({"loot": {"item": "a"}})", "inline.json: /loot: expected an array"},
      {R"({"other": "Game"})", "inline.json: /other: expected a reference {\"ref\": \"path\"} or null"},
      {R"({"other": {"ref": "Game"}})", "inline.json: /other: expected no object reference here"},
      {R"({"settings": "../outside"})", "inline.json: /settings: expected a resource path inside resources/"},
      {R"({"a/b~c": 1})", "inline.json: /a~1b~0c: expected a field of ContentProbe"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    // A new probe for each case, so no value is carried over from the one before.
    ContentProbe probe;
    const std::string error = Read(c.json, probe);
    // The empty text needs its own branch, since any string starts with "" and an unexpected error
    // would pass.
    if (*c.error == '\0')
      EXPECT_EQ(error, "");
    else
      EXPECT_THAT(error, testing::StartsWith(c.error));
  }
  // The table only shows that these values are accepted; here they are read back. A hex colour
  // without an alpha part gets alpha 1.
  ContentProbe probe;
  ASSERT_EQ(Read(R"({"color": "#00ff00", "mood": 5})", probe), "");
  EXPECT_EQ(probe.color, Color(0, 1, 0, 1));
  EXPECT_EQ(probe.mood, Mood::Angry);
}

// The child exits with 0 only if every condition holds. The first registration must stay in place,
// and the last two problems must be the repeated name and then Mood under a second name, in the
// order of the calls. The size test comes before the indexing, because size() - 2 would wrap
// around on a shorter list.
TEST_F(RegistryTest, SecondRegistrationOfANameIsRefusedAndReported) {
  // In a child process, so the refused registration does not stay in this one's registry.
  EXPECT_EXIT(
      {
        LogCapture log;
        const TypeInfo* first = Registry::Find("ContentTarget");
        RegisterComponent<ContentRecorder>("ContentTarget");
        RegisterEnum<Mood>("MoodAgain", {{"Calm", Mood::Calm}});
        const auto problems = Registry::Problems();
        const bool ok =
            Registry::Find("ContentTarget") == first &&
            Registry::Find("ContentTarget")->type == std::type_index(typeid(ContentTarget)) && problems.size() >= 2 &&
            problems[problems.size() - 2].find("\"ContentTarget\" is registered twice") != std::string::npos &&
            problems.back().find("\"Mood\" and \"MoodAgain\"") != std::string::npos &&
            log.ContainsPrefix("Content registry: \"ContentTarget\" is registered twice");
        std::exit(ok ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
}

}  // namespace
