/*
 * Runs each entry of the shared BadCases table and compares the ContentError it throws, part by
 * part, with the expected file, pointer and text. Two further tests pin what a failed load leaves
 * behind: a second load fails like the first, and no objects remain in the loaded scenes.
 */
#include <gmock/gmock.h>

#include "ContentFixture.h"

using namespace engine;
using namespace content_test;
using testing::HasSubstr;

namespace {

class BadContentTest : public ContentTest {};

TEST_F(BadContentTest, EveryBrokenFileFailsWithItsFilePointerAndExpectation) {
  for (const BadCase& c : BadCases()) {
    SCOPED_TRACE(c.label);
    auto error = RunBadCase(c);
    // The lines below dereference the optional, so an empty one must end the test here.
    ASSERT_TRUE(error.has_value()) << c.name << " loaded";
    EXPECT_EQ(error->file(), c.file);
    EXPECT_EQ(error->pointer(), c.pointer);
    EXPECT_THAT(error->expected(), HasSubstr(c.expected));
    EXPECT_EQ(error->what(), ContentError::Format(c.file, c.pointer, error->expected()));
    // Nothing of a broken file comes to life, not even the parts built before the fault.
    Frames(1);
    EXPECT_TRUE(Events().empty()) << testing::PrintToString(Events());
  }
}

TEST_F(BadContentTest, ABrokenFileIsNotCachedAndFailsAgain) {
  EXPECT_THROW(Resources::Load("Bad/WrongKindTemplate"), ContentError);
  EXPECT_THROW(Resources::Load("Bad/WrongKindTemplate"), ContentError);
}

TEST_F(BadContentTest, SceneThatFailsToBuildLeavesNoObjects) {
  EXPECT_THROW(SceneManager::LoadScene("Bad/MissingComponent"), ContentError);
  Frames(1);
  for (Scene* s : SceneManager::loadedScenes()) EXPECT_EQ(s->objectCount(), 0u) << s->name();
  EXPECT_TRUE(Events().empty());
}

}  // namespace
