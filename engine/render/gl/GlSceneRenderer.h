#pragma once
#include <epoxy/gl.h>

#include <string>

#include "engine/math/Math.h"
#include "engine/render/gl/DrawBatcher.h"
#include "engine/render/gl/GlProgram.h"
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

// Draws what one camera sees of the 3D scene: its clear (sky, colour, depth or nothing), then the mesh
// batches, opaque before transparent.
class GlSceneRenderer {
 public:
  GlSceneRenderer() = default;
  ~GlSceneRenderer();
  GlSceneRenderer(const GlSceneRenderer&) = delete;
  GlSceneRenderer& operator=(const GlSceneRenderer&) = delete;

  bool Init(std::string& error);
  void Draw(const Camera& camera, const CameraView& view, const RenderScene& scene, const SkyLook& sky,
            GlMeshCache& meshes, GlTextureCache& textures, GLuint sampler);
  const DrawBatcher& batcher() const { return _batcher; }

 private:
  void Clear(const Camera& camera, const CameraView& view, const RenderScene& scene, const SkyLook& sky);
  void DrawMeshes(const CameraView& view, const RenderScene& scene, const SkyLook& sky, GlMeshCache& meshes,
                  GlTextureCache& textures, GLuint sampler);

  GlProgram _mesh, _sky;
  GLuint _instanceBuffer = 0;
  GLuint _emptyVao = 0;
  DrawBatcher _batcher;
};

}  // namespace engine
