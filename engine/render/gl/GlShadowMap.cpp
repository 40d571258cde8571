/*
 * Turns the opaque batches into one world-space triangle list and draws its depth from the light.
 * Init creates the depth texture, framebuffer and buffers once; after that each Render asks
 * CasterOf for the geometry of every opaque batch, transforms it on the CPU and uploads the
 * result. Caster geometry is kept between frames and rebuilt only when the mesh behind it changes,
 * while the world-space lists are refilled each time and keep just their capacity. The light
 * matrix is stored for whoever samples the map later.
 */
#include "engine/render/gl/GlShadowMap.h"

#include <algorithm>
#include <cstdint>
#include <map>

#include "engine/render/gl/DrawBatcher.h"
#include "engine/render/gl/LowDetailMesh.h"

namespace engine {
namespace {

const char* const kDepthVertex = R"(#version 330 core
layout(location = 0) in vec3 aWorld;
uniform mat4 uLightMatrix;
void main() { gl_Position = uLightMatrix * vec4(aWorld, 1.0); }
)";

// No colour output is needed: the rasteriser writes the depth by itself.
const char* const kDepthFragment = R"(#version 330 core
void main() {}
)";

}  // namespace

GlShadowMap::~GlShadowMap() {
  if (_vao) glDeleteVertexArrays(1, &_vao);
  // Unlike the names tested around them, these go unchecked: GL ignores a buffer name of 0.
  GLuint buffers[2] = {_vertexBuffer, _indexBuffer};
  glDeleteBuffers(2, buffers);
  if (_fbo) glDeleteFramebuffers(1, &_fbo);
  if (_texture) glDeleteTextures(1, &_texture);
}

bool GlShadowMap::Init(int size, std::string& error) {
  _size = size;
  if (size <= 0) return true;
  if (!_depth.Build("shadow depth", kDepthVertex, kDepthFragment, error)) return false;
  glGenVertexArrays(1, &_vao);
  glBindVertexArray(_vao);
  glGenBuffers(1, &_vertexBuffer);
  glBindBuffer(GL_ARRAY_BUFFER, _vertexBuffer);
  glGenBuffers(1, &_indexBuffer);
  // The vertex array records this binding, so it must be made while the array is bound; Render
  // relies on that and never binds the index buffer itself.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _indexBuffer);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 3 * sizeof(float), nullptr);
  glBindVertexArray(0);
  glGenTextures(1, &_texture);
  glBindTexture(GL_TEXTURE_2D, _texture);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, _size, _size, 0, GL_DEPTH_COMPONENT, GL_FLOAT, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  // Makes a fetch through sampler2DShadow answer a comparison instead of a depth: 1 where the
  // point is no farther from the light than the stored depth, otherwise 0, with linear filtering
  // blending neighbouring results.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
  glGenFramebuffers(1, &_fbo);
  glBindFramebuffer(GL_FRAMEBUFFER, _fbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, _texture, 0);
  // There is no colour attachment, so drawing and reading colour are switched off; a draw buffer
  // naming a missing attachment can make the framebuffer incomplete.
  glDrawBuffer(GL_NONE);
  glReadBuffer(GL_NONE);
  const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  if (!complete) error = "the driver refuses a depth-only shadow framebuffer";
  return complete;
}

// Finds or builds the geometry for one submesh. The mesh must not be null. The returned reference
// survives later insertions, since map nodes do not move.
const GlShadowMap::Caster& GlShadowMap::CasterOf(const std::shared_ptr<Mesh>& mesh, int submesh) {
  auto [it, added] = _casters.try_emplace({mesh.get(), submesh});
  Caster& c = it->second;
  // A dead mesh's address may come back for a new one; a changed mesh is built again.
  if (!added && c.mesh.lock() == mesh && c.parts.size() == mesh->parts.size() &&
      std::equal(c.parts.begin(), c.parts.end(), mesh->parts.begin(), [](const MeshPart& a, const MeshPart& b) {
        return a.shape == b.shape && a.size == b.size && a.position == b.position && a.rotation == b.rotation &&
               a.submesh == b.submesh;
      }))
    return c;
  c.mesh = mesh;
  c.parts = mesh->parts;
  c.vertices.clear();
  c.triangles.clear();
  // A shadow map texel is centimetres wide: coarse round parts cast the same shadow.
  const bool coarse = LowDetailMesh::HasRoundParts(mesh->parts);
  const LowDetailMesh low = coarse ? LowDetailMesh::Build(mesh->parts, LowDetailMesh::kShadowSlices) : LowDetailMesh{};
  const std::vector<Vector3>& vertices = coarse ? low.vertices : mesh->vertices();
  // Stands in when the low-detail mesh has no such submesh; the caster then stays empty and Render
  // skips it.
  static const std::vector<uint32_t> kNone;
  const std::vector<uint32_t>& triangles =
      coarse
          ? (static_cast<size_t>(submesh) < low.submeshes.size() ? low.submeshes[static_cast<size_t>(submesh)] : kNone)
          : mesh->triangles(submesh);
  // Only the submesh's own vertices, renumbered.
  std::map<uint32_t, uint32_t> renumbered;
  for (uint32_t index : triangles) {
    // The new number is the count of vertices so far, taken before the push: indices 7, 9, 7
    // become 0, 1, 0 over two vertices.
    auto [slot, fresh] = renumbered.try_emplace(index, static_cast<uint32_t>(c.vertices.size()));
    if (fresh) c.vertices.push_back(vertices[index]);
    c.triangles.push_back(slot->second);
  }
  return c;
}

int GlShadowMap::Render(const Matrix4x4& lightMatrix, const DrawBatcher& batcher) {
  _matrix = lightMatrix;
  _world.clear();
  _indices.clear();
  for (const MeshBatch& b : batcher.batches()) {
    if (b.transparent) continue;
    const Caster& caster = CasterOf(b.mesh, b.submesh);
    if (caster.triangles.empty()) continue;
    for (uint32_t k = 0; k < b.instanceCount; ++k) {
      const float* m = batcher.instances()[b.firstInstance + k].model;
      // _world holds three floats per vertex, so 24 floats mean the next instance starts at 8 and
      // its index 2 becomes 10.
      const uint32_t base = static_cast<uint32_t>(_world.size() / 3);
      for (const Vector3& p : caster.vertices)
        _world.insert(_world.end(),
                      {m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12], m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
                       m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]});
      for (uint32_t index : caster.triangles) _indices.push_back(base + index);
    }
  }
  glBindFramebuffer(GL_FRAMEBUFFER, _fbo);
  glViewport(0, 0, _size, _size);
  // glClear obeys the depth mask, so with writes off the old depths would survive.
  glDepthMask(GL_TRUE);
  glClear(GL_DEPTH_BUFFER_BIT);
  // Leaving only after the clear keeps a frame without casters from showing the previous frame's
  // shadows.
  if (_indices.empty()) return 0;
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glDisable(GL_BLEND);
  // Single-sided quads cast too, so nothing is culled; the offset keeps lit faces off their own depth.
  glDisable(GL_CULL_FACE);
  glEnable(GL_POLYGON_OFFSET_FILL);
  // Pushes depths away from the light, by twice the triangle's depth slope plus four of the
  // smallest depth steps.
  glPolygonOffset(2.0f, 4.0f);
  _depth.Use();
  glUniformMatrix4fv(_depth.Uniform("uLightMatrix"), 1, GL_FALSE, lightMatrix.m);
  glBindVertexArray(_vao);
  glBindBuffer(GL_ARRAY_BUFFER, _vertexBuffer);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(_world.size() * sizeof(float)), _world.data(), GL_STREAM_DRAW);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(_indices.size() * sizeof(uint32_t)), _indices.data(),
               GL_STREAM_DRAW);
  glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(_indices.size()), GL_UNSIGNED_INT, nullptr);
  glDisable(GL_POLYGON_OFFSET_FILL);
  glBindVertexArray(0);
  return 1;
}

}  // namespace engine
