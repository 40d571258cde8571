/*
 * Registers the fixture's enum, record, asset and component types with the content registry and
 * supplies the table of broken files that several tests share. Registration runs from a static
 * Registrar, while the table and the event list are function-local statics built on first use. A
 * test walks BadCases and hands each entry to RunBadCase, which performs the load its kind asks
 * for and turns a thrown ContentError into a return value. ContentTest::SetUp points Resources at
 * the fixture directory, so the names in the table resolve there.
 */
#include "ContentFixture.h"

#include <cmath>
#include <fstream>

#include "engine/content/ContentFiles.h"

using namespace engine;

namespace content_test {

// Built on the first call, so code in other source files can use it whatever the order of static
// initialization. All callers share the one list.
std::vector<std::string>& Events() {
  static std::vector<std::string> events;
  return events;
}

namespace {

// The list outlives a single test, so without a reset the hooks recorded in one test would still
// be there when the next one compares it.
StateRegistrar resetEvents(StateScope::Host, "content_test events", [] { Events().clear(); });

// The strings are the names that content files use, and the member pointers tie them to the C++
// fields. Renaming a member breaks the build, but changing a string only shows when content that
// uses the old name is loaded.
Registrar reg([] {
  // The values are 0 and 5, so a number such as 3 lies between them without being a Mood; the
  // registry test relies on that gap.
  RegisterEnum<Mood>("Mood", {{"Calm", Mood::Calm}, {"Angry", Mood::Angry}});
  // Error texts list the fields in the order they are registered, here "(item, count)", so
  // reordering the calls changes messages that BadCases expects.
  RegisterRecord<ContentLoot>("ContentLoot").Field("item", &ContentLoot::item).Field("count", &ContentLoot::count);
  RegisterAsset<ContentSettings>("ContentSettings")
      .Field("level", &ContentSettings::level)
      .Field("title", &ContentSettings::title)
      .Field("mood", &ContentSettings::mood)
      .Field("tint", &ContentSettings::tint)
      .Field("loot", &ContentSettings::loot)
      .Field("next", &ContentSettings::next);
  RegisterComponent<ContentRecorder>("ContentRecorder");
  RegisterComponent<ContentTarget>("ContentTarget").Field("hp", &ContentTarget::hp);
  RegisterComponent<ContentMixed>("ContentMixed").Field("value", &ContentMixed::value);
  // A Required field that is left out or null is a content error, while spare and prefab may be
  // missing. The "ContentWired requires" messages in BadCases come from these two calls.
  RegisterComponent<ContentWired>("ContentWired")
      .Required("target", &ContentWired::target)
      .Required("settings", &ContentWired::settings)
      .Field("spare", &ContentWired::spare)
      .Field("prefab", &ContentWired::prefab);
  // The unknown field case expects the list of names to begin with "flag, small,", so these two
  // must stay first.
  RegisterComponent<ContentProbe>("ContentProbe")
      .Field("flag", &ContentProbe::flag)
      .Field("small", &ContentProbe::small)
      .Field("medium", &ContentProbe::medium)
      .Field("count", &ContentProbe::count)
      .Field("big", &ContentProbe::big)
      .Field("speed", &ContentProbe::speed)
      .Field("precise", &ContentProbe::precise)
      .Field("label", &ContentProbe::label)
      .Field("mood", &ContentProbe::mood)
      .Field("v2", &ContentProbe::v2)
      .Field("v3", &ContentProbe::v3)
      .Field("rot", &ContentProbe::rot)
      .Field("color", &ContentProbe::color)
      .Field("hex", &ContentProbe::hex)
      .Field("numbers", &ContentProbe::numbers)
      .Field("loot", &ContentProbe::loot)
      .Field("path", &ContentProbe::path)
      .Field("other", &ContentProbe::other)
      .Field("otherTransform", &ContentProbe::otherTransform)
      .Field("target", &ContentProbe::target)
      .Field("selfObject", &ContentProbe::selfObject)
      .Field("many", &ContentProbe::many)
      .Field("settings", &ContentProbe::settings)
      .Field("prefab", &ContentProbe::prefab)
      .Field("anyAsset", &ContentProbe::anyAsset);
  RegisterAssetLoader(".tone", [](const std::string& file) -> std::shared_ptr<Asset> {
    std::ifstream in(file);
    float hertz = 0;
    // An empty file, text that is no number and a file that cannot be opened all fail the
    // extraction; the other tests refuse infinities, zero and negative values. The error carries
    // an empty pointer because the file is plain text, with no JSON value to point at.
    if (!(in >> hertz) || !std::isfinite(hertz) || hertz <= 0)
      throw ContentError(ContentFiles::DisplayName(file), "", "expected a frequency in hertz");
    auto tone = std::make_shared<ToneAsset>();
    tone->hertz = hertz;
    return tone;
  });
});

}  // namespace

// The content root is set after the base setup, so that a root chosen while the engine starts
// cannot replace the fixture's.
void ContentTest::SetUp() {
  EngineTest::SetUp();
  Resources::SetContentRoot(FixtureRoot());
}

// Starts from a macro set at compile time, not from the directory the tests are run in.
std::filesystem::path ContentTest::FixtureRoot() {
  return std::filesystem::path(DRUMLIN_SOURCE_DIR) / "tests" / "data" / "content";
}

// Each entry gives the label, the kind of load, the name to load, and then the file, pointer and
// text the error must carry. The name and the file can differ, because the error belongs to the
// file that holds the fault: loading Bad/CycleA reports Bad/CycleB.json, whose reference closes
// the cycle. An empty pointer stands for the file as a whole. A new broken file in the fixture
// needs an entry here, since the content check test compares its lines with this table and accepts
// no others.
const std::vector<BadCase>& BadCases() {
  using K = LoadKind;
  static const std::vector<BadCase> cases = {
      {"unknown component type", K::Scene, "Bad/UnknownType", "scenes/Bad/UnknownType.json",
       "/objects/0/components/0/type", "expected a registered component type (\"NoSuchThing\" is not registered)"},
      {"unknown field", K::Scene, "Bad/UnknownField", "scenes/Bad/UnknownField.json", "/objects/0/components/0/speeed",
       "expected a field of ContentProbe (flag, small,"},
      {"wrong kind", K::Scene, "Bad/WrongKind", "scenes/Bad/WrongKind.json", "/objects/0/components/0/count",
       "expected an integer"},
      {"integer out of range", K::Scene, "Bad/OutOfRange", "scenes/Bad/OutOfRange.json",
       "/objects/0/components/0/small", "expected an integer in -128..127"},
      {"bad reference path", K::Scene, "Bad/BadRefPath", "scenes/Bad/BadRefPath.json", "/objects/0/components/0/other",
       "\"Game/Nope\" leads nowhere"},
      {"referenced object lacks the component", K::Scene, "Bad/MissingComponent", "scenes/Bad/MissingComponent.json",
       "/objects/0/components/1/target", "expected an object with a ContentTarget component (\"Game\" has none)"},
      {"missing asset", K::Scene, "Bad/MissingAsset", "scenes/Bad/MissingAsset.json",
       "/objects/0/components/0/settings", "expected an existing resource (\"Data/Nope\""},
      {"asset of another type", K::Scene, "Bad/WrongAssetType", "scenes/Bad/WrongAssetType.json",
       "/objects/0/components/0/settings", "expected a ContentSettings resource (\"Prefabs/Enemy\" is another kind)"},
      {"unknown enum name", K::Scene, "Bad/BadEnum", "scenes/Bad/BadEnum.json", "/objects/0/components/0/mood",
       "expected one of Mood (Calm, Angry)"},
      {"record in an array", K::Scene, "Bad/RecordInArray", "scenes/Bad/RecordInArray.json",
       "/objects/0/components/0/loot/1/cnt", "expected a field of ContentLoot (item, count)"},
      {"colour component", K::Scene, "Bad/BadColor", "scenes/Bad/BadColor.json", "/objects/0/components/0/color/1",
       "expected a colour component in 0..1"},
      {"unknown object key", K::Scene, "Bad/UnknownKey", "scenes/Bad/UnknownKey.json", "/objects/0/colour",
       "expected a key of an object entry"},
      {"missing template", K::Scene, "Bad/MissingTemplate", "scenes/Bad/MissingTemplate.json", "/objects/1/template",
       "expected an existing resource (\"Prefabs/Nope\""},
      {"error inside a used template", K::Scene, "Bad/BrokenTemplate", "resources/Bad/WrongKindTemplate.json",
       "/root/children/0/components/0/hp", "expected an integer"},
      {"malformed scene", K::Scene, "Bad/Malformed", "scenes/Bad/Malformed.json", "",
       "expected well-formed JSON (parse error at line 3, column "},
      {"missing scene file", K::Scene, "NoSuchScene", "scenes/NoSuchScene.json", "", "expected a scene file"},
      {"unknown asset type", K::Resource, "Bad/UnknownAssetType", "resources/Bad/UnknownAssetType.json", "/type",
       "expected a registered data asset type or \"Template\" (\"NoSuchAsset\" is not registered)"},
      {"asset field kind", K::Resource, "Bad/AssetField", "resources/Bad/AssetField.json", "/level",
       "expected an integer"},
      {"malformed resource", K::Resource, "Bad/Malformed", "resources/Bad/Malformed.json", "",
       "expected well-formed JSON (parse error at line 3"},
      {"template checked at load", K::Resource, "Bad/WrongKindTemplate", "resources/Bad/WrongKindTemplate.json",
       "/root/children/0/components/0/hp", "expected an integer"},
      {"template reference path", K::Resource, "Bad/BadRefTemplate", "resources/Bad/BadRefTemplate.json",
       "/root/components/0/other", "expected a path to an object of this template"},
      {"template cycle", K::Resource, "Bad/CycleA", "resources/Bad/CycleB.json", "/root/children/0/template",
       "expected no cycle of resources (Bad/CycleA -> Bad/CycleB -> Bad/CycleA)"},
      {"template cycle, other way", K::Resource, "Bad/CycleB", "resources/Bad/CycleA.json", "/root/children/0/template",
       "expected no cycle of resources (Bad/CycleB -> Bad/CycleA -> Bad/CycleB)"},
      {"asset loader by extension", K::Resource, "Bad/BadTone", "resources/Bad/BadTone.tone", "",
       "expected a frequency in hertz"},
      {"required reference left out of a template", K::Resource, "Bad/UnwiredTemplate",
       "resources/Bad/UnwiredTemplate.json", "/root/components/1",
       "expected a field \"target\" (ContentWired requires a reference {\"ref\": \"path\"} there)"},
      {"required asset left out", K::Scene, "Bad/UnwiredAsset", "scenes/Bad/UnwiredAsset.json",
       "/objects/0/components/1", "expected a field \"settings\" (ContentWired requires a resource path there)"},
      {"required reference set to null", K::Scene, "Bad/NullRequired", "scenes/Bad/NullRequired.json",
       "/objects/0/components/1/target",
       "expected a reference {\"ref\": \"path\"} (ContentWired requires one here; null leaves it empty)"},
      {"required reference to nowhere", K::Scene, "Bad/RequiredNowhere", "scenes/Bad/RequiredNowhere.json",
       "/objects/0/components/0/target", "\"Game/Gone\" leads nowhere"},
      {"required reference to an object without the component", K::Instantiate, "Bad/RequiredNoComponent",
       "resources/Bad/RequiredNoComponent.json", "/root/components/0/target",
       "expected an object with a ContentTarget component (\"Part\" has none)"},
      {"component reference at instantiation", K::Instantiate, "Bad/ComponentMismatch",
       "resources/Bad/ComponentMismatch.json", "/root/components/1/target",
       "expected an object with a ContentTarget component (\"Part\" has none)"},
  };
  return cases;
}

// Only a ContentError becomes a return value; another exception passes through to the test
// framework and fails the test.
std::optional<ContentError> RunBadCase(const BadCase& c) {
  try {
    switch (c.kind) {
      case LoadKind::Scene: SceneManager::LoadScene(c.name); break;
      case LoadKind::Resource: Resources::Load(c.name); break;
      case LoadKind::Instantiate:
        // A fault found by the load and one found by the instantiation reach the same catch. The
        // pointer t keeps the template alive while it is instantiated; if it is null, the case
        // counts as loaded and the caller's assertion reports it.
        if (auto t = Resources::Load<Template>(c.name)) Instantiate(*t);
        break;
    }
  } catch (const ContentError& e) {
    // Returned as a copy, because the exception object ends with this handler.
    return e;
  }
  return std::nullopt;
}

}  // namespace content_test
