/*
 * Tests the content check, which goes through the content files and returns one line of text per
 * fault. The expected lines come from loading the entries of BadCases one by one and from
 * Registry::Problems, or are spelled out in the test. For a content root without broken files, one
 * test copies the good fixture parts into a temporary directory. ScopedChecker adds a rule of the
 * test's own to the check for as long as the object lives.
 */
#include <gmock/gmock.h>

#include <unistd.h>
#include <set>
#include <stdexcept>

#include "ContentFixture.h"
#include "engine/content/ContentCheck.h"
#include "engine/content/Registry.h"

using namespace engine;
using namespace content_test;
namespace fs = std::filesystem;

namespace {

class ContentCheckTest : public ContentTest {
 protected:
  // Registered for one test only.
  struct ScopedChecker {
    // The name is the key for both registering and removing, and the destructor also runs when an
    // assertion leaves the test early.
    ScopedChecker(const char* name, std::function<void()> check) : _name(name) {
      RegisterContentChecker(_name, std::move(check));
    }
    ~ScopedChecker() { RemoveContentChecker(_name); }
    std::string _name;
  };
};

TEST_F(ContentCheckTest, FindsEveryBrokenFileWithoutRunningHooks) {
  // What each broken file reports when loaded on its own is what the check must list, and nothing else.
  std::set<std::string> expected;
  for (const BadCase& c : BadCases()) {
    // This case is about a scene file that does not exist, so a check that goes through files has
    // nothing to list for it.
    if (std::string(c.name) == "NoSuchScene") continue;
    auto error = RunBadCase(c);
    ASSERT_TRUE(error.has_value()) << c.label;
    // Cases may share a line, and the set folds them: the scene that uses WrongKindTemplate and
    // the direct load of that template both report /root/children/0/components/0/hp.
    expected.insert(error->what());
  }
  // Starts again from one empty scene and an empty event list, so that objects or hook calls found
  // below come from the check and not from the loads above.
  SceneManager::UnloadAll();
  SceneManager::CreateScene("Test");
  Frames(1);
  Events().clear();
  for (const std::string& p : Registry::Problems()) expected.insert("content registry: " + p);

  Scene* scene = SceneManager::GetActiveScene();
  const std::vector<std::string> errors = CheckContentFiles();
  EXPECT_EQ(std::set<std::string>(errors.begin(), errors.end()), expected);
  // Comparing sets hides a line that is listed twice; comparing the sizes brings it out.
  EXPECT_EQ(errors.size(), expected.size());  // one line each
  EXPECT_EQ(SceneManager::GetActiveScene(), scene);
  EXPECT_EQ(scene->objectCount(), 0u);
  Frames(1);
  EXPECT_TRUE(Events().empty());
}

// Wiring a component cannot do without, left out, null or leading nowhere, is one line of the check each,
// at the file and the pointer to fix; a background load of the scene refuses it with the same line.
TEST_F(ContentCheckTest, RequiredWiringThatIsMissingFailsWithFileAndPointer) {
  const auto errors = CheckAllContent();
  for (const char* line :
       {"resources/Bad/UnwiredTemplate.json: /root/components/1: expected a field \"target\" (ContentWired requires a "
        "reference {\"ref\": \"path\"} there)",
        "scenes/Bad/UnwiredAsset.json: /objects/0/components/1: expected a field \"settings\" (ContentWired requires a "
        "resource path there)",
        "scenes/Bad/NullRequired.json: /objects/0/components/1/target: expected a reference {\"ref\": \"path\"} "
        "(ContentWired requires one here; null leaves it empty)",
        "resources/Bad/RequiredNoComponent.json: /root/components/0/target: expected an object with a ContentTarget "
        "component (\"Part\" has none)"})
    EXPECT_THAT(errors, testing::Contains(std::string(line)));
  EXPECT_THAT(errors, testing::Contains(
                          testing::StartsWith("scenes/Bad/RequiredNowhere.json: /objects/0/components/0/target: ")));
  // The counterpart: a template with its wiring in place must not be listed.
  EXPECT_THAT(errors, testing::Not(testing::Contains(testing::StartsWith("resources/Prefabs/Wired.json"))));

  // A background load does not throw at the call; its fault is read from the operation after a
  // frame has run.
  auto op = SceneManager::LoadSceneAsync("Bad/NullRequired");
  Frames(1);
  EXPECT_EQ(op->error(),
            "scenes/Bad/NullRequired.json: /objects/0/components/1/target: expected a reference "
            "{\"ref\": \"path\"} (ContentWired requires one here; null leaves it empty)");
}

TEST_F(ContentCheckTest, CleanContentPasses) {
  // The process id keeps test runs at the same time apart, and the removal clears what an earlier
  // process with the same id may have left.
  const fs::path root = fs::temp_directory_path() / ("drumlin-content-check-" + std::to_string(::getpid()));
  fs::remove_all(root);
  for (const char* part : {"scenes/Main.json", "scenes/Async.json", "resources/Data", "resources/Prefabs",
                           "resources/Sounds", "resources/Ordered"}) {
    // Only the parent is created: resources/ for "resources/Data". The recursive copy then makes
    // Data itself, and a single file such as scenes/Main.json needs its directory to exist.
    fs::create_directories((root / part).parent_path());
    fs::copy(FixtureRoot() / part, root / part, fs::copy_options::recursive);
  }
  Resources::SetContentRoot(root);
  std::vector<std::string> expected;
  // Registration problems belong to the program and not to the content root, so they are still
  // expected here.
  for (const std::string& p : Registry::Problems()) expected.push_back("content registry: " + p);
  EXPECT_EQ(CheckContentFiles(), expected);
  fs::remove_all(root);
}

TEST_F(ContentCheckTest, CheckersRunAfterTheFilesAndEachReportsItsError) {
  // The last throw is reached only if the loop finds no break in the levels, so the title line
  // expected below also shows that the order held.
  ScopedChecker rule("fixture levels rise", [] {
    auto levels = Resources::LoadAll<ContentSettings>("Ordered");
    for (size_t i = 1; i < levels.size(); ++i)
      if (levels[i]->level != levels[i - 1]->level + 1)
        throw ContentError("resources/" + levels[i]->path() + ".json", "/level", "expected one more than before");
    throw ContentError("resources/Ordered/b.json", "/title", "expected a title that is not a single letter");
  });
  ScopedChecker crash("fixture crash", [] { throw std::runtime_error("boom"); });
  const auto errors = CheckAllContent();
  EXPECT_THAT(errors,
              testing::Contains("resources/Ordered/b.json: /title: expected a title that is not a single letter"));
  // A ContentError is listed with its own text, while another exception, which names no file, is
  // listed under the checker's name.
  EXPECT_THAT(errors, testing::Contains("content check \"fixture crash\": boom"));
  EXPECT_THAT(errors, testing::Contains(testing::StartsWith("scenes/Bad/UnknownType.json: ")));
}

TEST_F(ContentCheckTest, RunsOnAFreshHeadlessEngineWithNoScene) {
  // Replaces the engine that the fixture set up, together with its "Test" scene, by one where no
  // scene is active.
  Engine::Shutdown();
  Engine::Init({});
  ASSERT_EQ(SceneManager::GetActiveScene(), nullptr);
  const auto errors = CheckAllContent();
  EXPECT_THAT(errors, testing::Contains(testing::StartsWith("resources/Bad/AssetField.json: /level: ")));
  for (Scene* s : SceneManager::loadedScenes()) EXPECT_EQ(s->objectCount(), 0u);
}

}  // namespace
