/*
 * Feeds randomly altered copies of one good scene and one good template to the content code and
 * counts how many load and how many are refused. Mutated lists the values of a document by JSON
 * Pointer, picks one and replaces or removes it. Scenes go through a dry read and then a build,
 * templates through ReadTemplateAsset and Instantiate. Each round ends with a fresh scene.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <random>

#include "ContentFixture.h"
#include "engine/content/ContentBuilder.h"
#include "engine/content/ContentFiles.h"

using namespace engine;
using namespace content_test;

namespace {

// Good content with one value broken at random, many times over: every outcome is a load or a
// ContentError, never a crash or another exception (the sanitizer build also watches memory).
class ContentRobustnessTest : public ContentTest {
 protected:
  static Json ReadFixture(const char* file) { return ContentFiles::ReadJson(FixtureRoot() / file, file); }

  // Works character by character, so the tilde of an inserted "~1" is not escaped again: "a/b~c"
  // becomes "a~1b~0c".
  static std::string Escape(const std::string& key) {
    std::string out;
    for (char c : key) out += c == '~' ? std::string("~0") : c == '/' ? std::string("~1") : std::string(1, c);
    return out;
  }

  // Lists a value before its children, so the root comes first with an empty pointer: {"a": [1,
  // 2]} gives "", "/a", "/a/0", "/a/1".
  static void Pointers(const Json& j, const std::string& at, std::vector<std::string>& out) {
    out.push_back(at);
    if (j.is_object())
      for (auto& [k, v] : j.items()) Pointers(v, at + "/" + Escape(k), out);
    else if (j.is_array())
      for (size_t i = 0; i < j.size(); ++i) Pointers(j[i], at + "/" + std::to_string(i), out);
  }

  static Json Mutated(const Json& original, std::mt19937& rng) {
    static const Json kValues =
        Json::parse(R"([null, true, -1, 0, 300, 2.5, 1e300, "", "x", "Game", "#zz", "Prefabs/Enemy",
        "Prefabs/Squad", "../x", [], {}, [1, 2], [0, 0, 0], {"ref": "Game"}, {"ref": ""}, {"ref": "Nope/Deeper"},
        {"type": "ContentProbe"}, {"template": "Prefabs/Enemy"}, {"name": "N", "children": [{"name": "M"}]}])");
    Json j = original;
    std::vector<std::string> pointers;
    Pointers(j, "", pointers);
    // Counting from 1 skips the root, which has no parent to be removed from. The document must
    // therefore hold at least one value.
    const std::string at = pointers[std::uniform_int_distribution<size_t>(1, pointers.size() - 1)(rng)];
    const Json::json_pointer ptr(at);
    // One round in five removes the value instead of replacing it.
    if (std::uniform_int_distribution<int>(0, 4)(rng) == 0) {
      Json& parent = j[ptr.parent_pointer()];
      if (parent.is_object())
        parent.erase(ptr.back());
      else
        parent.erase(static_cast<size_t>(std::stoul(ptr.back())));
    } else {
      j[ptr] = kValues[std::uniform_int_distribution<size_t>(0, kValues.size() - 1)(rng)];
    }
    return j;
  }
};

TEST_F(ContentRobustnessTest, BrokenScenesAndTemplatesFailCleanly) {
  const Json scene = ReadFixture("scenes/Main.json");
  const Json enemy = ReadFixture("resources/Prefabs/Enemy.json");
  // The fixed seed repeats the same mutations on each run with the same standard library, so a
  // failure can be reproduced.
  std::mt19937 rng(20240611);
  int loaded = 0, refused = 0;
  for (int i = 0; i < 400; ++i) {
    const bool isScene = i % 2 == 0;
    const Json doc = Mutated(isScene ? scene : enemy, rng);
    SCOPED_TRACE(doc.dump());
    try {
      if (isScene) {
        ContentBuilder::AssetMap assets;
        // The dry read finishes before the second builder exists, so a fault it finds ends the
        // round before the build begins. Both use the same asset map.
        ContentBuilder check(ContentBuilder::Mode::DryRead, &assets);
        check.AddScene(doc, "scenes/Fuzz.json", nullptr);
        check.ResolveReferences();
        ContentBuilder build(ContentBuilder::Mode::Build, &assets);
        build.AddScene(doc, "scenes/Fuzz.json", nullptr);
        build.ResolveReferences();
        build.Activate();
      } else {
        auto tmpl = ReadTemplateAsset(doc, "resources/Fuzz.json");
        Instantiate(*tmpl);
      }
      ++loaded;
    } catch (const ContentError& e) {
      ++refused;
      EXPECT_EQ(std::string(e.expected()).rfind("expected ", 0), 0u) << e.what();
    } catch (const std::exception& e) {
      // Records the failure without leaving the test, so the remaining rounds still run.
      ADD_FAILURE() << "not a content error: " << e.what();
    }
    Frames(1);
    SceneManager::UnloadAll();
    SceneManager::CreateScene("Test");
  }
  // Both outcomes happen, so the mutations reach past the first checks.
  EXPECT_GT(loaded, 20);
  EXPECT_GT(refused, 20);
}

}  // namespace
