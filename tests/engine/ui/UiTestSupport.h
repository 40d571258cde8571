#pragma once
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/content/Resources.h"
#include "engine/core/GameObject.h"
#include "engine/input/Input.h"
#include "engine/input/InputScript.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UIEventSystem.h"
#include "support/EngineFixture.h"

namespace ui_test {

using namespace engine;

// A root canvas over the whole 720 x 1280 screen.
inline GameObject* MakeCanvas(const std::string& name, int sortingOrder = 0) {
  GameObject* go = GameObject::Create(name);
  go->AddComponent<Canvas>()->sortingOrder = sortingOrder;
  go->AddComponent<RectTransform>();
  return go;
}

// An element under `parent` whose bottom-left corner sits (x, y) from its parent's bottom-left corner.
inline GameObject* MakeRect(const std::string& name, GameObject* parent, float x, float y, float w, float h) {
  GameObject* go = GameObject::Create(name, parent->transform());
  auto* rt = go->AddComponent<RectTransform>();
  // With anchors and pivot all in the parent's bottom-left corner, the position is a plain offset
  // and sizeDelta the full size: (300, 0, 200, 100) covers x 300..500, y 0..100.
  rt->anchorMin = rt->anchorMax = rt->pivot = {0, 0};
  rt->anchoredPosition = {x, y};
  rt->sizeDelta = {w, h};
  return go;
}

inline Button* MakeButton(const std::string& name, GameObject* parent, float x, float y, float w, float h,
                          int* clicks = nullptr) {
  auto* b = MakeRect(name, parent, x, y, w, h)->AddComponent<Button>();
  // `clicks` is written on every raise, so it must outlive the listener; with null the button
  // starts without one.
  if (clicks) b->onClick.AddListener([clicks] { ++*clicks; });
  return b;
}

inline Image* MakeBlocker(const std::string& name, GameObject* parent, float x, float y, float w, float h) {
  auto* image = MakeRect(name, parent, x, y, w, h)->AddComponent<Image>();
  // Images let touches through by default, so blocking has to be switched on.
  image->raycastTarget = true;
  return image;
}

inline std::string TopAt(Vector2 p) {
  GameObject* top = UIEventSystem::Raycast(p);
  // An empty string means nothing at that point takes touches.
  return top ? top->name() : "";
}

// What the game's firing code does with the pointer: a touch-down shoots unless the UI took it.
class FiringProbe : public Behaviour {
 public:
  int shots = 0;
  std::vector<bool> touchOnUI;  // each frame while held
  void Update() override {
    if (Input::GetMouseButtonDown(0) && !UIEventSystem::consumedThisFrame()) ++shots;
    // Frames without a touch add nothing, so the entries of successive touches follow each other
    // directly.
    if (Input::GetMouseButton(0)) touchOnUI.push_back(UIEventSystem::isTouchOnUI());
  }
};

class UiSystemTest : public testing_support::EngineTest {};

// Scenes and templates written to a scratch content folder, read through the real loader.
class UiBindingTest : public UiSystemTest {
 protected:
  void SetUp() override {
    UiSystemTest::SetUp();
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    _root = std::filesystem::temp_directory_path() /
            (std::string("drumlin-uictl-") + info->test_suite_name() + "-" + info->name());
    // Clears what an interrupted run of the same test may have left; the suite and test names keep
    // other tests' folders apart.
    std::filesystem::remove_all(_root);
    std::filesystem::create_directories(_root / "scenes");
    std::filesystem::create_directories(_root / "resources");
    Resources::SetContentRoot(_root);
  }
  void TearDown() override {
    // The engine fixture is torn down before its content folder is deleted.
    UiSystemTest::TearDown();
    std::filesystem::remove_all(_root);
  }
  void WriteScene(const std::string& name, const std::string& objects) {
    // `objects` is the inside of the array, comma-separated and without brackets. The temporary
    // stream closes at the end of the statement, so the file is complete on return.
    std::ofstream(_root / "scenes" / (name + ".json")) << R"({"type": "Scene", "objects": [)" << objects << "]}";
  }
  void WriteResource(const std::string& path, const std::string& json) {
    const auto file = _root / "resources" / (path + ".json");
    // `path` may name subfolders: "a/b" becomes resources/a/b.json, and opening the stream would
    // not create "a".
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file) << json;
  }

 private:
  std::filesystem::path _root;
};

}  // namespace ui_test
