/*
 * Renders a sphere and a tilted box under one light in a hidden window and writes the frame to a
 * PNG. The steps run in a fixed order: window, engine, scene, attach, then one frame to save. The
 * assertions cover opening, attaching and saving, not the colours in the picture.
 */
#include <gtest/gtest.h>
#include <cstdlib>
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSettings.h"
#include "engine/window/Screenshot.h"
#include "engine/window/Window.h"
using namespace engine;
TEST(ScratchLight, Sphere) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP();
  WindowSettings s; s.visible = false; s.width = 400; s.height = 400;
  std::string e; auto w = Window::Open(s, e); ASSERT_TRUE(w) << e;
  EngineConfig c; c.mode = RunMode::Window; Engine::Init(c); SceneManager::CreateScene("S"); ASSERT_TRUE(w->Attach(e));
  // Black ambient light adds nothing to the sides turned away from the lamp, so the shading seen
  // there comes from the light itself.
  RenderSettings::SetAmbientLight({0,0,0,1});
  auto* cam = GameObject::Create("Cam"); cam->transform()->SetLocalPosition({0,0,-5}); auto* cc = cam->AddComponent<Camera>(); cc->clearFlags = CameraClearFlags::SolidColor; cc->backgroundColor={0,0,0.3f,1};
  auto* l = GameObject::Create("L"); l->transform()->SetLocalEulerAngles({0,-90,0}); l->AddComponent<Light>();
  auto* b = GameObject::Create("B"); b->AddComponent<MeshFilter>()->shape = MeshShape::Sphere; auto m = std::make_shared<Material>(); m->SetFloat("_Smoothness", 0.0f); b->AddComponent<MeshRenderer>()->SetSharedMaterial(m);
  b->transform()->SetLocalScale({2,2,2});
  auto* box = GameObject::Create("Box"); box->transform()->SetLocalPosition({1.5f,1.2f,0}); box->transform()->SetLocalScale({0.8f,0.8f,0.8f}); box->transform()->SetLocalEulerAngles({20,30,0}); box->AddComponent<MeshFilter>()->shape = MeshShape::Box; box->AddComponent<MeshRenderer>()->SetSharedMaterial(m);
  Engine::RunFrames(1);
  ASSERT_TRUE(Screenshot::SaveLastFrame("/tmp/scratch-light.png", e)) << e;
  // The engine shuts down while w, a local, still holds the window it was attached to.
  Engine::Shutdown();
}
