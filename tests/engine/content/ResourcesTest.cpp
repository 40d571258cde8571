/*
 * Checks how assets are found by path in the test content: typed data assets, files with their own
 * loader, whole folders and loads from several threads. Pointer identity is the main evidence,
 * since a cached asset must come back as the same instance. A path that leads to no fitting asset
 * gives null or an empty list, while a malformed path throws ContentError.
 */
#include <gmock/gmock.h>

#include <thread>

#include "ContentFixture.h"

using namespace engine;
using namespace content_test;

namespace {

class ResourcesTest : public ContentTest {};

TEST_F(ResourcesTest, DataAssetLoadsByPathWithRecordsAndAssetReferences) {
  auto settings = Resources::Load<ContentSettings>("Data/Settings");
  ASSERT_NE(settings, nullptr);
  EXPECT_EQ(settings->path(), "Data/Settings");
  EXPECT_EQ(settings->level, 12);
  EXPECT_EQ(settings->title, "Twelve");
  EXPECT_EQ(settings->mood, Mood::Angry);
  // Compared exactly, so the expected channels are written as a byte over 255; 128 gives about
  // 0.502, not 0.5.
  EXPECT_EQ(settings->tint, Color(1, 128.0f / 255.0f, 0, 128.0f / 255.0f));
  ASSERT_EQ(settings->loot.size(), 2u);
  EXPECT_EQ(settings->loot[1].item, "gem");
  ASSERT_NE(settings->next, nullptr);
  // Pointer equality: a reference inside an asset and a direct load of its path must meet in one
  // cached instance.
  EXPECT_EQ(settings->next, Resources::Load<ContentSettings>("Data/Other"));
  EXPECT_EQ(settings->next->level, 2);
}

TEST_F(ResourcesTest, LoadsAreCachedByPathUntilTheCacheIsCleared) {
  auto first = Resources::Load("Data/Settings");
  EXPECT_EQ(Resources::Load("Data/Settings"), first);
  Resources::ClearCache();
  auto again = Resources::Load("Data/Settings");
  ASSERT_NE(again, nullptr);
  // first still owns the old asset, so its address cannot be reused and a different pointer proves
  // a fresh load.
  EXPECT_NE(again, first);
}

TEST_F(ResourcesTest, MissingFileAnswersNullAndABadPathThrows) {
  EXPECT_EQ(Resources::Load("Data/Nope"), nullptr);
  EXPECT_EQ(Resources::Load("Data"), nullptr);  // a folder is not a resource
  // The file exists but holds another asset type, which gives null rather than an error.
  EXPECT_EQ(Resources::Load<ToneAsset>("Data/Settings"), nullptr);
  for (const char* bad : {"../scenes/Main", "/etc/passwd", "Data//Settings", "Data/./Settings", ""})
    EXPECT_THROW(Resources::Load(bad), ContentError) << bad;
}

TEST_F(ResourcesTest, OtherFilesLoadThroughTheLoaderOfTheirExtension) {
  auto tone = Resources::Load<ToneAsset>("Sounds/Beep");
  ASSERT_NE(tone, nullptr);
  EXPECT_FLOAT_EQ(tone->hertz, 440);
  EXPECT_EQ(tone->path(), "Sounds/Beep");
}

TEST_F(ResourcesTest, LoadAllTakesTheFolderInFileNameOrder) {
  auto settings = Resources::LoadAll<ContentSettings>("Ordered");
  ASSERT_EQ(settings.size(), 2u);
  EXPECT_EQ(settings[0]->title, "a");
  EXPECT_EQ(settings[1]->title, "b");

  // Every asset kind, not files without a loader, not subfolders.
  std::vector<std::string> paths;
  for (auto& a : Resources::LoadAllIn("Ordered")) paths.push_back(a->path());
  EXPECT_EQ(paths, (std::vector<std::string>{"Ordered/a", "Ordered/b", "Ordered/c"}));
  EXPECT_EQ(Resources::LoadAll<ToneAsset>("Ordered").size(), 1u);
  EXPECT_TRUE(Resources::LoadAllIn("NoSuchFolder").empty());
}

TEST_F(ResourcesTest, ConcurrentLoadsShareOneInstance) {
  constexpr int kThreads = 8;
  // Sized before the threads start, so each one writes its own element and the vector never
  // reallocates under them.
  std::vector<std::shared_ptr<Asset>> got(kThreads);
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i)
    threads.emplace_back([&got, i] { got[static_cast<size_t>(i)] = Resources::Load("Prefabs/Squad"); });
  for (auto& t : threads) t.join();
  ASSERT_NE(got[0], nullptr);
  for (auto& a : got) EXPECT_EQ(a, got[0]);
  EXPECT_EQ(Resources::Load("Prefabs/Squad"), got[0]);
}

}  // namespace
