#pragma once
#include <epoxy/gl.h>

#include <string>

#include "engine/math/Math.h"
#include "engine/render/gl/GlProgram.h"

namespace engine {

class DrawBatcher;
class GlMeshCache;

// The main directional light's shadow map: the depth of every opaque batch seen from the light,
// sampled with a filtered comparison by the lit shader.
class GlShadowMap {
 public:
  static constexpr int kResolution = 2048;

  GlShadowMap() = default;
  ~GlShadowMap();
  GlShadowMap(const GlShadowMap&) = delete;
  GlShadowMap& operator=(const GlShadowMap&) = delete;

  bool Init(std::string& error);
  // Draws the opaque batches (their instances already in `instanceBuffer`) into the map. Leaves the
  // map's framebuffer bound. Answers the draw calls it issued.
  int Render(const Matrix4x4& lightMatrix, const DrawBatcher& batcher, GlMeshCache& meshes, GLuint instanceBuffer);
  GLuint texture() const { return _texture; }
  const Matrix4x4& matrix() const { return _matrix; }

 private:
  GlProgram _depth;
  GLuint _fbo = 0, _texture = 0;
  Matrix4x4 _matrix;
};

}  // namespace engine
