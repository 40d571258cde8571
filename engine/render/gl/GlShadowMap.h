#pragma once
#include <epoxy/gl.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/math/Math.h"
#include "engine/render/Mesh.h"
#include "engine/render/gl/GlProgram.h"

namespace engine {

class DrawBatcher;

// The main directional light's shadow map: the depth of every opaque batch seen from the light (round
// parts in low detail), sampled with a filtered comparison by the lit shader.
class GlShadowMap {
 public:
  GlShadowMap() = default;
  ~GlShadowMap();
  GlShadowMap(const GlShadowMap&) = delete;
  GlShadowMap& operator=(const GlShadowMap&) = delete;

  // A map of `size` x `size` texels; 0 makes none (Render must not be called then).
  bool Init(int size, std::string& error);
  // Draws the opaque batches into the map. Leaves the map's framebuffer bound. Answers the draw calls
  // it issued: one, since the casters' positions go out in world space in one buffer (a software
  // renderer pays for every instance of an instanced draw as if it were its own draw).
  int Render(const Matrix4x4& lightMatrix, const DrawBatcher& batcher);
  int size() const { return _size; }
  GLuint texture() const { return _texture; }
  const Matrix4x4& matrix() const { return _matrix; }

 private:
  // One submesh of a caster in low detail: its own vertices and the triangles over them.
  struct Caster {
    std::weak_ptr<Mesh> mesh;
    std::vector<MeshPart> parts;  // as built
    std::vector<Vector3> vertices;
    std::vector<uint32_t> triangles;
  };
  const Caster& CasterOf(const std::shared_ptr<Mesh>& mesh, int submesh);

  GlProgram _depth;
  std::map<std::pair<const Mesh*, int>, Caster> _casters;
  std::vector<float> _world;
  std::vector<uint32_t> _indices;
  GLuint _vao = 0, _vertexBuffer = 0, _indexBuffer = 0;
  GLuint _fbo = 0, _texture = 0;
  int _size = 0;
  Matrix4x4 _matrix;
};

}  // namespace engine
