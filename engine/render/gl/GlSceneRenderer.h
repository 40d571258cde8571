#pragma once
#include <epoxy/gl.h>

#include <string>

#include "engine/math/Math.h"
#include "engine/render/gl/DrawBatcher.h"
#include "engine/render/gl/GlProgram.h"
#include "engine/render/gl/GlShadowMap.h"
#include "engine/render/gl/SkyLook.h"

namespace engine {

class Camera;
class GlMeshCache;
class GlTextureCache;
class RenderScene;

// One camera's view as the shaders need it.
struct CameraView {
  Matrix4x4 viewProjection;
  Vector3 eye, right, up;
  bool orthographic = false;

  static CameraView Of(const Camera& camera);
};

// Draws what one camera sees of the 3D scene: Prepare batches the meshes and draws the main directional
// light's shadow map (in its own framebuffer); Draw then clears the bound frame as the camera asks (sky,
// colour, depth or nothing) and draws the batches: opaque, then the sky behind them, then transparent.
class GlSceneRenderer {
 public:
  GlSceneRenderer() = default;
  ~GlSceneRenderer();
  GlSceneRenderer(const GlSceneRenderer&) = delete;
  GlSceneRenderer& operator=(const GlSceneRenderer&) = delete;

  // `shadowSize` 0: no shadow map.
  bool Init(int shadowSize, std::string& error);
  void Prepare(const Camera& camera, const CameraView& view, const RenderScene& scene);
  void Draw(const Camera& camera, const CameraView& view, const RenderScene& scene, const SkyLook& sky,
            GlMeshCache& meshes, GlTextureCache& textures, GLuint sampler);
  const DrawBatcher& batcher() const { return _batcher; }
  // Draw calls of the last Prepare and Draw: shadow map, sky and mesh batches.
  int drawCalls() const { return _drawCalls; }

 private:
  // Clears as the camera asks; true when the sky is to be drawn behind the opaque meshes.
  bool Clear(const Camera& camera, const SkyLook& sky);
  void DrawSky(const CameraView& view, const RenderScene& scene, const SkyLook& sky);
  void SetMeshUniforms(const CameraView& view, const RenderScene& scene, const SkyLook& sky, GLuint sampler);
  void DrawBatches(bool transparent, GlMeshCache& meshes, GlTextureCache& textures);

  // The mesh shader's variants: plain, textured, lit, lit and textured.
  static constexpr size_t kVariants = 4;
  GlProgram _mesh[kVariants];
  GlProgram _sky;
  GlShadowMap _shadows;
  bool _shadowed = false;  // this camera's view has a shadow map
  int _drawCalls = 0;
  GLuint _instanceBuffer = 0;
  GLuint _emptyVao = 0;
  DrawBatcher _batcher;
};

}  // namespace engine
