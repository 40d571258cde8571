// The developer overlay through the window's own device events and OpenGL back end: drawn over the
// UI into the frame, and a mouse click on its button reaches the button and not the game. Runs only
// where there is a display (DISPLAY set), for example under xvfb-run.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>
#include <imgui.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Screen.h"
#include "engine/input/Input.h"
#include "engine/overlay/DebugOverlay.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/window/Window.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {

class OverlayInWindowTest : public testing_support::ProcessTest {
 protected:
  void SetUp() override {
    ProcessTest::SetUp();
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) GTEST_SKIP() << "no DISPLAY: the window test needs a display (try xvfb-run)";
    WindowSettings settings;
    settings.visible = false;
    settings.width = 360;
    settings.height = 640;
    std::string error;
    _window = Window::Open(settings, error);
    if (!_window && error.rfind("no display", 0) == 0) GTEST_SKIP() << error;
    ASSERT_TRUE(_window) << error;
    EngineConfig config;
    config.mode = RunMode::Window;
    Engine::Init(config);
    _initialised = true;
    SceneManager::CreateScene("OverlayTest");
    ASSERT_TRUE(_window->Attach(error)) << error;
    // A white screen of UI under the overlay.
    auto* canvas = GameObject::Create("Canvas");
    canvas->AddComponent<Canvas>();
    auto* white = GameObject::Create("White", canvas->transform());
    auto* rt = white->AddComponent<RectTransform>();
    rt->anchorMin = {0, 0};
    rt->anchorMax = {1, 1};
    white->AddComponent<Image>()->color = Color::White();
    DebugOverlay::AddSection("test", [this] {
      if (ImGui::Button("Press me")) ++clicks;
      DebugOverlay::NoteItem("button");
    });
    DebugOverlay::SetAvailable(true);
  }
  void TearDown() override {
    if (_initialised) Engine::Shutdown();
    _initialised = false;
    _window.reset();
    ProcessTest::TearDown();
  }
  // Brightness of the last frame at a pixel counted from the top-left corner.
  int Brightness(int x, int yFromTop) {
    int w = 0, h = 0;
    if (!Engine::GetSystem<RenderSystem>()->backend().ReadLastFrame(_pixels, w, h)) return -1;
    const size_t i = (static_cast<size_t>(h - 1 - yFromTop) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 4;
    return std::max({_pixels[i], _pixels[i + 1], _pixels[i + 2]});
  }
  // A left click through SDL at a window pixel (top-left origin), a frame down and a frame up.
  void Click(int x, int y) {
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = SDL_PRESSED;
    e.button.x = x;
    e.button.y = y;
    SDL_PushEvent(&e);
    Engine::RunFrames(1);
    gameSawDown = Input::GetMouseButtonDown(0);
    e.type = SDL_MOUSEBUTTONUP;
    e.button.state = SDL_RELEASED;
    SDL_PushEvent(&e);
    Engine::RunFrames(3);
  }

  std::unique_ptr<Window> _window;
  bool _initialised = false;
  std::vector<uint8_t> _pixels;
  int clicks = 0;
  bool gameSawDown = false;
};

TEST_F(OverlayInWindowTest, ItDrawsOverTheUiAndTakesTheClicksOnItsWindowsOnly) {
  Engine::RunFrames(2);
  SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);  // whatever the display sent on opening
  EXPECT_GT(Brightness(100, 100), 240) << "closed: the white UI";
  EXPECT_EQ(Engine::GetSystem<RenderSystem>()->backend().lastFrameStats().overlayDrawCalls, 0);
  DebugOverlay::SetOpen(true);
  Engine::RunFrames(3);
  EXPECT_LT(Brightness(100, 300), 60) << "open: the panel's dark background over it";
  EXPECT_GT(Brightness(350, 630), 240) << "beside the panel the UI shows";
  EXPECT_GT(Engine::GetSystem<RenderSystem>()->backend().lastFrameStats().overlayDrawCalls, 0);

  const auto button = DebugOverlay::FindItem("button");
  ASSERT_TRUE(button);
  const int h = Screen::height();
  Click(static_cast<int>(button->x + button->width / 2), static_cast<int>(h - (button->y + button->height / 2)));
  EXPECT_FALSE(gameSawDown);
  EXPECT_EQ(clicks, 1);
  Click(350, 630);
  EXPECT_TRUE(gameSawDown);
  EXPECT_EQ(clicks, 1);
}

}  // namespace
