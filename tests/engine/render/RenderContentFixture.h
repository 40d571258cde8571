#pragma once
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/content/Resources.h"
#include "engine/content/Template.h"
#include "support/EngineFixture.h"

namespace render_test {

// A headless engine with Resources reading a scratch content folder that each test fills.
class RenderContentTest : public testing_support::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    _root = std::filesystem::temp_directory_path() / ("drumlin-render-" + std::to_string(::getpid()) + "-" +
                                                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(_root / "resources");
    std::filesystem::create_directories(_root / "scenes");
    engine::Resources::SetContentRoot(_root);
  }
  void TearDown() override {
    EngineTest::TearDown();
    std::filesystem::remove_all(_root);
  }
  // Writes resources/<path> (with its extension).
  void Write(const std::string& path, const std::string& text) {
    auto file = _root / "resources" / path;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
  }
  void WriteBytes(const std::string& path, const void* data, size_t size) {
    auto file = _root / "resources" / path;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary).write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  // A template whose root object is the given JSON, instantiated at the scene root.
  engine::GameObject* Spawn(const std::string& path, const std::string& root) {
    Write(path + ".json", R"({"type": "Template", "root": )" + root + "}");
    auto t = engine::Resources::Load<engine::Template>(path);
    return t ? engine::Instantiate(*t) : nullptr;
  }

 private:
  std::filesystem::path _root;
};

}  // namespace render_test
