// Draws real frames in a hidden window; runs only where there is a display (DISPLAY set), for example
// under xvfb-run.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Screen.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/TrailRenderer.h"
#include "engine/render/gl/GlRenderBackend.h"
#include "engine/settings/Settings.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/window/Screenshot.h"
#include "engine/window/Window.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {

struct Pixel {
  int r, g, b;
};

// Each test calls Open itself rather than relying on SetUp, because the window size differs
// between tests. Drawing is then checked by running frames, copying the last one with Read and
// looking at single pixels with At.
class WindowRenderTest : public testing_support::ProcessTest {
 protected:
  // GTEST_SKIP returns from this function only, not from the test that called it, so the tests
  // look at IsSkipped() straight after. The order matters: the window is opened first, then the
  // engine starts in window mode, a scene is made, and the window is attached to the running
  // engine.
  void Open(int width, int height) {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) GTEST_SKIP() << "no DISPLAY: the window test needs a display (try xvfb-run)";
    WindowSettings settings;
    settings.visible = false;
    settings.width = width;
    settings.height = height;
    std::string error;
    _window = Window::Open(settings, error);
    // DISPLAY may be set with nothing answering behind it. An error that starts with "no display"
    // counts as a skip; a different error fails in the assertion below.
    if (!_window && error.rfind("no display", 0) == 0) GTEST_SKIP() << error;
    ASSERT_TRUE(_window) << error;
    EngineConfig config;
    config.mode = RunMode::Window;
    Engine::Init(config);
    // Set before the steps that can still fail, so TearDown shuts the engine down even when Attach
    // does not succeed.
    _initialised = true;
    SceneManager::CreateScene("WindowTest");
    ASSERT_TRUE(_window->Attach(error)) << error;
  }
  // Works after a skip at any point in Open and when called twice: the flag guards Shutdown, and
  // resetting an empty pointer does nothing. The engine stops before the window it is attached to
  // is destroyed.
  void TearDown() override {
    if (_initialised) Engine::Shutdown();
    _initialised = false;
    _window.reset();
    ProcessTest::TearDown();
  }

  // Refreshes the pixels and both dimensions together. At reads this copy, so call Read again
  // after running more frames.
  bool Read() { return Engine::GetSystem<RenderSystem>()->backend().ReadLastFrame(_pixels, _width, _height); }
  // Counts y up from the bottom row, with 4 bytes to a pixel; alpha is dropped. At a width of 360,
  // pixel (90, 10) starts at byte (10 * 360 + 90) * 4 = 14760. There is no range check, so x and y
  // must lie inside the last frame read.
  Pixel At(int x, int y) const {
    const size_t i = (static_cast<size_t>(y) * static_cast<size_t>(_width) + static_cast<size_t>(x)) * 4;
    return {_pixels[i], _pixels[i + 1], _pixels[i + 2]};
  }
  static Camera* MainCamera(Vector3 at, Vector3 euler = {}) {
    auto* go = GameObject::Create("Main Camera");
    go->SetTag("MainCamera");
    go->transform()->SetLocalPosition(at);
    go->transform()->SetLocalEulerAngles(euler);
    return go->AddComponent<Camera>();
  }
  // The dimensions go into the filter's size and the transform's scale is left alone. The renderer
  // is returned so that a caller can go on to its transform, as the crates do for their rotation.
  static MeshRenderer* Solid(const char* name, MeshShape shape, Vector3 at, Vector3 size, std::shared_ptr<Material> m) {
    auto* go = GameObject::Create(name);
    go->transform()->SetLocalPosition(at);
    auto* filter = go->AddComponent<MeshFilter>();
    filter->shape = shape;
    filter->size = size;
    auto* r = go->AddComponent<MeshRenderer>();
    r->SetSharedMaterial(std::move(m));
    return r;
  }
  static std::shared_ptr<Material> Colour(const char* shader, Color c, float smoothness = 0.5f) {
    auto m = std::make_shared<Material>(shader);
    m->SetColor("_BaseColor", c);
    m->SetFloat("_Smoothness", smoothness);
    return m;
  }
  // Anchors and pivot are one and the same point, so position is the offset from that point of the
  // parent to the same point of the element, and size is its full size. With anchor {1, 1} and
  // position {0, 0}, the element's top-right corner sits on the parent's.
  static GameObject* UiElement(const char* name, Transform* parent, Vector2 anchor, Vector2 position, Vector2 size) {
    auto* go = GameObject::Create(name, parent);
    auto* rt = go->AddComponent<RectTransform>();
    rt->anchorMin = rt->anchorMax = rt->pivot = anchor;
    rt->anchoredPosition = position;
    rt->sizeDelta = size;
    return go;
  }

  std::unique_ptr<Window> _window;
  bool _initialised = false;
  std::vector<uint8_t> _pixels;
  int _width = 0, _height = 0;
};

TEST_F(WindowRenderTest, DrawsTheCameraViewWithTheUiOverIt) {
  Open(360, 640);
  if (IsSkipped()) return;
  EXPECT_EQ(Screen::width(), _window->drawableWidth()) << "Screen follows the drawable";
  EXPECT_EQ(Screen::height(), _window->drawableHeight());
  EXPECT_STREQ(Engine::GetSystem<RenderSystem>()->backend().name(), "opengl");

  Camera* camera = MainCamera({0, 0, -5});
  camera->clearFlags = CameraClearFlags::SolidColor;
  camera->backgroundColor = {0, 0, 0, 1};
  // The front face is at z = -1, 4 units from the camera. With a 60 degree view it spans 2 / (2 *
  // 4 * tan 30) = 0.43 of the height, about 277 of 640 pixels around the middle. The samples at y
  // = 10 therefore miss the box and see only the image or the background.
  Solid("RedBox", MeshShape::Box, {0, 0, 0}, {2, 2, 2}, Colour("Unlit", {1, 0, 0}));
  auto* canvas = GameObject::Create("Canvas");
  canvas->AddComponent<Canvas>();
  UiElement("Corner", canvas->transform(), {0, 0}, {0, 0}, {100, 100})->AddComponent<Image>()->color = {0, 0, 1};

  Engine::RunFrames(1);
  ASSERT_TRUE(Read());
  ASSERT_EQ(_width, _window->drawableWidth());
  const Pixel centre = At(_width / 2, _height / 2);
  EXPECT_GE(centre.r, 250);
  EXPECT_LE(centre.g, 5);
  EXPECT_LE(centre.b, 5);
  // The UI image covers the bottom-left 100 x 100 pixels, over the 3D view.
  const Pixel corner = At(90, 10);
  EXPECT_LE(corner.r, 5);
  EXPECT_GE(corner.b, 250);
  EXPECT_LE(At(110, 10).b, 5) << "past the image's edge";
  const Pixel outside = At(_width - 5, _height - 5);
  EXPECT_LE(outside.r + outside.g + outside.b, 5) << "the background colour";
}

TEST_F(WindowRenderTest, DeviceEventsReachInputAsTheFrameStarts) {
  Open(360, 640);
  if (IsSkipped()) return;
  Engine::RunFrames(1);
  // Without this, a pointer or focus event from opening the window could mix with the ones pushed
  // below and change what the input checks see.
  SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);  // whatever the display sent on opening

  SDL_Event e{};
  e.type = SDL_MOUSEBUTTONDOWN;
  e.button.button = SDL_BUTTON_LEFT;
  e.button.state = SDL_PRESSED;
  e.button.x = 10;
  e.button.y = 20;
  SDL_PushEvent(&e);
  SDL_Event key{};
  key.type = SDL_KEYDOWN;
  key.key.keysym.sym = SDLK_a;
  SDL_PushEvent(&key);
  Engine::RunFrames(1);
  EXPECT_TRUE(Input::GetMouseButtonDown(0)) << "pumped ahead of the input system: latched this frame";
  EXPECT_TRUE(Input::GetMouseButton(0));
  // The event's pixel (10, 20) is reported at its centre, hence the halves: x = 10 + 0.5 and y =
  // height - 20 - 0.5.
  EXPECT_FLOAT_EQ(Input::mousePosition().x, 10.5f);
  EXPECT_FLOAT_EQ(Input::mousePosition().y, static_cast<float>(Screen::height()) - 20.5f) << "y up from the bottom";
  EXPECT_TRUE(Input::GetKeyDown(KeyCode::A));

  e.type = SDL_MOUSEBUTTONUP;
  e.button.state = SDL_RELEASED;
  SDL_PushEvent(&e);
  // No key-up event is sent for A: the lost focus alone has to produce the release checked below.
  SDL_Event focus{};
  focus.type = SDL_WINDOWEVENT;
  focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
  SDL_PushEvent(&focus);
  Engine::RunFrames(1);
  EXPECT_TRUE(Input::GetMouseButtonUp(0));
  EXPECT_FALSE(Application::isFocused());
  EXPECT_TRUE(Input::GetKeyUp(KeyCode::A)) << "losing focus releases held keys";

  SDL_Event quit{};
  quit.type = SDL_QUIT;
  SDL_PushEvent(&quit);
  Engine::RunFrames(1);
  // Quitting is a request that the engine records; RunFrames still returns and the test can go on
  // to read the state.
  EXPECT_TRUE(Application::quitRequested());
  EXPECT_EQ(Application::exitCode(), 0);
}

TEST_F(WindowRenderTest, ScreenViewAndUiFollowTheResizedWindow) {
  Open(360, 640);
  if (IsSkipped()) return;
  Camera* camera = MainCamera({0, 0, -5});
  camera->clearFlags = CameraClearFlags::SolidColor;
  camera->backgroundColor = {0, 0, 0, 1};
  // A box of 2 at distance 5 with a 60 degree view: its height is 2 / (2 * 5 * tan 30) of the screen.
  Solid("Box", MeshShape::Box, {0, 0, 0}, {2, 2, 0.01f}, Colour("Unlit", {1, 1, 1}));
  auto* canvas = GameObject::Create("Canvas");
  canvas->AddComponent<Canvas>();
  UiElement("TopRight", canvas->transform(), {1, 1}, {0, 0}, {40, 40})->AddComponent<Image>()->color = {0, 1, 0};

  // From 360 x 640 to 540 x 300 the aspect goes from 0.5625 to 1.8, tall to wide, so a part still
  // using the old size gives a clearly different picture.
  _window->Resize(540, 300);
  Engine::RunFrames(2);
  ASSERT_TRUE(Read());
  EXPECT_EQ(_width, _window->drawableWidth());
  EXPECT_EQ(_height, _window->drawableHeight());
  EXPECT_EQ(Screen::width(), _width);
  EXPECT_EQ(Screen::height(), _height);
  // The checks below need the new shape, so a display that kept another width stops the test here
  // with its own message.
  ASSERT_EQ(_width, 540) << "the display did not take the new size";
  // The box stays square on the wider screen: measure its white run through the centre both ways.
  auto run = [&](bool horizontal) {
    int count = 0;
    const int n = horizontal ? _width : _height;
    for (int i = 0; i < n; ++i) {
      const Pixel p = horizontal ? At(i, _height / 2) : At(_width / 2, i);
      // Asking for red and green together counts the white box but neither the black background
      // nor the pure green UI image.
      if (p.r > 200 && p.g > 200) ++count;
    }
    return count;
  };
  // At a height of 300 this is 0.346 * 300, about 104 pixels. The margin of 3 takes up edge
  // rounding and the box's slight depth.
  const float expected = 2.0f / (2 * 5 * std::tan(30 * kDeg2Rad)) * static_cast<float>(_height);
  EXPECT_NEAR(run(false), expected, 3);
  // With the old aspect of 0.5625 the box would be 0.346 / 0.5625 * 540, about 333 pixels wide
  // instead of 104.
  EXPECT_NEAR(run(true), expected, 3) << "the projection follows the new aspect";
  // The UI's top-right anchor moved with the corner.
  EXPECT_GE(At(_width - 10, _height - 10).g, 250);
  EXPECT_LE(At(_width - 10, _height - 10).r, 5);
}

TEST_F(WindowRenderTest, PreviewSceneDrawsSkyLightInstancesEffectsAndText) {
  Open(720, 1280);
  if (IsSkipped()) return;
  auto sky = std::make_shared<Material>("Skybox");
  sky->SetColor("_SkyTint", {0.29f, 0.56f, 0.93f});
  sky->SetColor("_HorizonColor", {0.74f, 0.87f, 0.98f});
  sky->SetColor("_GroundColor", {0.42f, 0.45f, 0.40f});
  RenderSettings::SetSkybox(sky);

  MainCamera({0, 1.5f, -9}, {8, 0, 0});
  auto* sun = GameObject::Create("Sun");
  sun->transform()->SetLocalEulerAngles({50, -30, 0});
  sun->AddComponent<Light>()->intensity = 1.1f;

  Solid("Ground", MeshShape::Box, {0, -1.5f, 4}, {14, 0.4f, 14}, Colour("Lit", {0.45f, 0.7f, 0.35f}, 0.1f));
  auto wood = Colour("Lit", {0.85f, 0.6f, 0.35f}, 0.3f);
  // Five columns and four rows. Crate 7 is in column 2, row 1, so x = -4.5 + 2 * 2.25 = 0 and z =
  // 2 + 2.5 = 4.5, turned by 119 degrees. The crates' undersides, at -0.9 - 0.4 = -1.3, meet the
  // ground's top at -1.5 + 0.2. All share the one material made above.
  for (int i = 0; i < 20; ++i) {
    const float x = -4.5f + static_cast<float>(i % 5) * 2.25f, z = 2 + static_cast<float>(i / 5) * 2.5f;
    Solid("Crate", MeshShape::Box, {x, -0.9f, z}, {0.8f, 0.8f, 0.8f}, wood)
        ->transform()
        ->SetLocalEulerAngles({0, static_cast<float>(i) * 17.0f, 0});
  }
  Solid("Balloon", MeshShape::Sphere, {-1.6f, 1.6f, 0}, {1.6f, 1.9f, 1.6f}, Colour("Lit", {0.9f, 0.15f, 0.2f}, 0.8f));
  Solid("Balloon2", MeshShape::Sphere, {1.8f, 2.2f, 1}, {1.4f, 1.7f, 1.4f}, Colour("Lit", {0.2f, 0.5f, 0.95f}, 0.8f));
  Solid("Pillar", MeshShape::Capsule, {3.2f, 0, 3}, {0.8f, 3, 0.8f}, Colour("Lit", {0.9f, 0.9f, 0.85f}, 0.5f));
  auto glow = Colour("Unlit", {1, 0.85f, 0.2f});
  glow->SetColor("_EmissionColor", {0.3f, 0.2f, 0});
  Solid("Lamp", MeshShape::Cylinder, {0, -0.5f, 1.5f}, {0.5f, 0.8f, 0.5f}, glow);

  auto* sparks = GameObject::Create("Sparks");
  sparks->transform()->SetLocalPosition({0, 0.2f, 1.5f});
  // A pitch of -90 turns the object's forward axis straight up, the reverse of the 90 that points
  // a sun straight down.
  sparks->transform()->SetLocalEulerAngles({-90, 0, 0});
  auto* ps = sparks->AddComponent<ParticleSystem>();
  ps->startColor = {1, 0.7f, 0.2f, 1};
  ps->startSize = 0.25f;
  ps->startSpeed = 2.5f;
  ps->startLifetime = 0.8f;
  ps->rateOverTime = 60;
  ps->gravityModifier = 0.3f;

  auto* comet = GameObject::Create("Comet");
  auto* trail = comet->AddComponent<TrailRenderer>();
  trail->SetSharedMaterial(Colour("Trail", {1, 1, 1}));
  trail->time = 0.6f;
  trail->startWidth = 0.35f;
  trail->endWidth = 0.02f;
  trail->colorGradient = Gradient({1, 1, 0.6f, 1}, {1, 0.3f, 0.1f, 0});
  // The comet moves at least 0.15 a frame along x in the loop below, more than this distance.
  trail->minVertexDistance = 0.05f;

  auto* canvas = GameObject::Create("Canvas");
  canvas->AddComponent<Canvas>();
  auto* bar = UiElement("Bar", canvas->transform(), {0.5f, 1}, {0, -60}, {560, 36});
  bar->AddComponent<Image>()->color = {0.37f, 0.34f, 0.31f, 0.9f};
  // The bar is 560 x 36 and the fill 552 x 28, set 4 in from the left and centred in height, which
  // leaves a border of 4 all round. At a fill amount of 0.6 about 331 of the 552 are drawn.
  auto* fill = UiElement("Fill", bar->transform(), {0, 0.5f}, {4, 0}, {552, 28});
  auto* fillImage = fill->AddComponent<Image>();
  fillImage->color = {1, 0.64f, 0};
  fillImage->SetFillAmount(0.6f);
  auto* title = UiElement("Title", canvas->transform(), {0.5f, 1}, {0, -160}, {680, 90})->AddComponent<Text>();
  title->text = "LEVEL 12";
  title->fontSize = 72;
  title->color = {1, 1, 1};
  auto* small = UiElement("Hint", canvas->transform(), {0.5f, 0}, {0, 120}, {600, 120})->AddComponent<Text>();
  small->text = "Tap to shoot the balloons. Pop them all before they reach you!";
  small->fontSize = 30;
  small->color = {0.1f, 0.1f, 0.15f};
  auto* tiny = UiElement("Fine print", canvas->transform(), {0.5f, 0}, {0, 40}, {700, 40})->AddComponent<Text>();
  // The literal is split before the 5 because a hex escape takes in every hex digit that follows:
  // "\xAC5" would be read as one value too large for a char. The font size is left unset here, so
  // this label uses the default.
  tiny->text =
      "Default 14 px label: 0123456789 \xE2\x80\x94 caf\xC3\xA9, na\xC3\xAFve, \xE2\x82\xAC"
      "5";
  tiny->color = {1, 1, 1};

  // Trail and particles build up over time, so one frame would show little of them. Over 40 frames
  // t runs from 0 to 2.34 and the comet crosses from x = -3 to x = 2.85.
  for (int f = 0; f < 40; ++f) {
    const float t = static_cast<float>(f) * 0.06f;
    comet->transform()->SetLocalPosition({-3 + t * 2.5f, 3.2f + std::sin(t * 3) * 0.6f, 2});
    Engine::RunFrames(1);
  }
  ASSERT_TRUE(Read());
  const auto shot = std::filesystem::path(::testing::TempDir()) / "drumlin-window-preview.png";
  std::string error;
  EXPECT_TRUE(Screenshot::SaveLastFrame(shot.string(), error)) << error;
  std::printf("preview written to %s\n", shot.c_str());

  // At y = 980 this point is 50 pixels below the title's box, which spans 1030 to 1120, so the
  // sample is sky and not text.
  const Pixel skyTop = At(_width / 2, _height - 300);
  EXPECT_GT(skyTop.b, skyTop.r) << "a blue sky overhead";
  EXPECT_GT(skyTop.b, 150);
  // Twenty crates of one mesh and material take one instanced batch, not twenty draws.
  auto* gl = dynamic_cast<GlRenderBackend*>(&Engine::GetSystem<RenderSystem>()->backend());
  ASSERT_NE(gl, nullptr);
  // 20 crates, the ground, 2 balloons, the pillar and the lamp make 25. The sky, the sparks and
  // the trail are not counted. A mesh added to this scene changes this number, and the batches too
  // if its shape is new.
  EXPECT_EQ(gl->lastMeshInstances(), 25);
  // Primitive shapes of any size share one unit mesh: ground and crates are one box batch, both
  // balloons one sphere batch.
  EXPECT_EQ(gl->lastMeshBatches(), 4);
}

// The renderer's quality choice and its settings: the samples the frame gets, whether the sun casts
// shadows, and the start-up line that says so. A ball hangs over lit ground under a sun straight above.
TEST_F(WindowRenderTest, QualitySettingsChooseSamplesAndShadows) {
  // One run of the loop below: the settings given as environment entries, and what the renderer
  // must make of them. A maxSamples of 1 means no multisampling.
  struct Case {
    const char* what;
    std::map<std::string, std::string> environment;
    int maxSamples;  // the driver may offer fewer
    bool shadows;
  };
  const Case cases[] = {
      {"the renderer's default", {}, 4, true},
      {"no multisampling, small map", {{"DRUMLIN_RENDER_MSAA", "0"}, {"DRUMLIN_RENDER_SHADOW_SIZE", "512"}}, 1, true},
      {"4x, no shadows", {{"DRUMLIN_RENDER_MSAA", "4"}, {"DRUMLIN_RENDER_SHADOW_SIZE", "0"}}, 4, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Loaded anew for each case and ahead of Open, because the renderer that Open brings up has to
    // find these values.
    Settings::Load(std::filesystem::path(::testing::TempDir()) / "drumlin-no-settings.json", c.environment);
    // Must exist before Open, where the start-up line is written. A fresh capture in each pass
    // keeps an earlier case's line from satisfying this one.
    LogCapture log;
    Open(240, 240);
    if (IsSkipped()) return;
    auto* gl = dynamic_cast<GlRenderBackend*>(&Engine::GetSystem<RenderSystem>()->backend());
    ASSERT_NE(gl, nullptr);
    const RenderQuality& q = gl->quality();
    EXPECT_EQ(q.software, RenderQuality::IsSoftwareRenderer(gl->driver()));
    const std::string line =
        "Render: " + q.Describe() + (q.software ? " on the software renderer " : " on the renderer ");
    EXPECT_TRUE(log.ContainsPrefix(line)) << "one line names the choice and the renderer: " << line;
    EXPECT_GE(gl->frameSamples(), 1);
    EXPECT_LE(gl->frameSamples(), c.maxSamples);
    EXPECT_EQ(q.shadowSize > 0, c.shadows);

    // From (0, 8, -8) a pitch of 45 looks straight at the origin. The line of sight to it passes
    // about 1.06 from the ball's centre, more than its radius of 0.6, so the ball does not hide
    // the ground where its shadow falls.
    Camera* camera = MainCamera({0, 8, -8}, {45, 0, 0});
    camera->clearFlags = CameraClearFlags::SolidColor;
    camera->backgroundColor = {0, 0, 0, 1};
    auto* sun = GameObject::Create("Sun");
    sun->transform()->SetLocalEulerAngles({90, 0, 0});
    sun->AddComponent<Light>()->intensity = 1;
    Solid("Ground", MeshShape::Box, {0, -0.1f, 0}, {20, 0.2f, 20}, Colour("Lit", {0.8f, 0.8f, 0.8f}, 0));
    Solid("Ball", MeshShape::Sphere, {0, 1.5f, 0}, {1.2f, 1.2f, 1.2f}, Colour("Lit", {0.9f, 0.2f, 0.2f}));
    Engine::RunFrames(2);
    ASSERT_TRUE(Read());
    // The ground's top is at y = 0. With the light straight down, the shadow reaches 0.6 from the
    // origin, so the first point is inside it and the second, 3 units away, is well outside.
    // Screen points count up from the bottom as At does, so they need no flip.
    const Vector3 under = camera->WorldToScreenPoint({0, 0, 0}), away = camera->WorldToScreenPoint({3, 0, 0});
    const Pixel shade = At(static_cast<int>(under.x), static_cast<int>(under.y));
    const Pixel lit = At(static_cast<int>(away.x), static_cast<int>(away.y));
    // Also guards the case without shadows, where two equally black points would pass the
    // comparison below.
    EXPECT_GT(lit.g, 100) << "the lit ground";
    // The ball is a dozen pixels across here: it is drawn from its coarse copy, still whole and lit.
    const Vector3 ballAt = camera->WorldToScreenPoint({0, 1.5f, 0});
    const Pixel ball = At(static_cast<int>(ballAt.x), static_cast<int>(ballAt.y));
    EXPECT_GT(ball.r, 120);
    EXPECT_GT(ball.r, ball.g + 60);
    if (c.shadows)
      EXPECT_LT(shade.g + 40, lit.g) << "the ball's shadow, cast from its low-detail copy";
    else
      EXPECT_NEAR(shade.g, lit.g, 6) << "no shadow map, no shadow";
    // Called by hand so that the next case can open a new window and engine. After the last case
    // gtest calls it once more, and the cleared flag keeps the engine from being shut down twice.
    TearDown();
  }
}

}  // namespace
