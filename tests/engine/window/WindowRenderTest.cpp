// Draws real frames in a hidden window; runs only where there is a display (DISPLAY set), for example
// under xvfb-run.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Screen.h"
#include "engine/render/TrailRenderer.h"
#include "engine/render/gl/GlRenderBackend.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/window/Screenshot.h"
#include "engine/window/Window.h"

using namespace engine;

namespace {

struct Pixel {
  int r, g, b;
};

class WindowRenderTest : public ::testing::Test {
 protected:
  void Open(int width, int height) {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) GTEST_SKIP() << "no DISPLAY: the window test needs a display (try xvfb-run)";
    WindowSettings settings;
    settings.visible = false;
    settings.width = width;
    settings.height = height;
    std::string error;
    _window = Window::Open(settings, error);
    if (!_window && error.rfind("no display", 0) == 0) GTEST_SKIP() << error;
    ASSERT_TRUE(_window) << error;
    EngineConfig config;
    config.mode = RunMode::Window;
    Engine::Init(config);
    _initialised = true;
    SceneManager::CreateScene("WindowTest");
    ASSERT_TRUE(_window->Attach(error)) << error;
  }
  void TearDown() override {
    if (_initialised) Engine::Shutdown();
    _window.reset();
  }

  bool Read() { return Engine::GetSystem<RenderSystem>()->backend().ReadLastFrame(_pixels, _width, _height); }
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
  for (int i = 0; i < 20; ++i) {
    const float x = -4.5f + static_cast<float>(i % 5) * 2.25f, z = 2 + static_cast<float>(i / 5) * 2.5f;
    Solid("Crate", MeshShape::Box, {x, -0.9f, z}, {0.8f, 0.8f, 0.8f}, wood)
        ->transform()->SetLocalEulerAngles({0, static_cast<float>(i) * 17.0f, 0});
  }
  Solid("Balloon", MeshShape::Sphere, {-1.6f, 1.6f, 0}, {1.6f, 1.9f, 1.6f}, Colour("Lit", {0.9f, 0.15f, 0.2f}, 0.8f));
  Solid("Balloon2", MeshShape::Sphere, {1.8f, 2.2f, 1}, {1.4f, 1.7f, 1.4f}, Colour("Lit", {0.2f, 0.5f, 0.95f}, 0.8f));
  Solid("Pillar", MeshShape::Capsule, {3.2f, 0, 3}, {0.8f, 3, 0.8f}, Colour("Lit", {0.9f, 0.9f, 0.85f}, 0.5f));
  auto glow = Colour("Unlit", {1, 0.85f, 0.2f});
  glow->SetColor("_EmissionColor", {0.3f, 0.2f, 0});
  Solid("Lamp", MeshShape::Cylinder, {0, -0.5f, 1.5f}, {0.5f, 0.8f, 0.5f}, glow);

  auto* sparks = GameObject::Create("Sparks");
  sparks->transform()->SetLocalPosition({0, 0.2f, 1.5f});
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
  trail->minVertexDistance = 0.05f;

  auto* canvas = GameObject::Create("Canvas");
  canvas->AddComponent<Canvas>();
  auto* bar = UiElement("Bar", canvas->transform(), {0.5f, 1}, {0, -60}, {560, 36});
  bar->AddComponent<Image>()->color = {0.37f, 0.34f, 0.31f, 0.9f};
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

  const Pixel skyTop = At(_width / 2, _height - 300);
  EXPECT_GT(skyTop.b, skyTop.r) << "a blue sky overhead";
  EXPECT_GT(skyTop.b, 150);
  // Twenty crates of one mesh and material take one instanced batch, not twenty draws.
  auto* gl = dynamic_cast<GlRenderBackend*>(&Engine::GetSystem<RenderSystem>()->backend());
  ASSERT_NE(gl, nullptr);
  EXPECT_EQ(gl->lastMeshInstances(), 25);
  EXPECT_EQ(gl->lastMeshBatches(), 6);
}

}  // namespace
