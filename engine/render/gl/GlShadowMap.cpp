#include "engine/render/gl/GlShadowMap.h"

#include <cstdint>

#include "engine/render/gl/DrawBatcher.h"
#include "engine/render/gl/GlMeshCache.h"

namespace engine {
namespace {

const char* const kDepthVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 3) in vec4 iModel0;
layout(location = 4) in vec4 iModel1;
layout(location = 5) in vec4 iModel2;
layout(location = 6) in vec4 iModel3;
uniform mat4 uLightMatrix;
void main() { gl_Position = uLightMatrix * (mat4(iModel0, iModel1, iModel2, iModel3) * vec4(aPosition, 1.0)); }
)";

const char* const kDepthFragment = R"(#version 330 core
void main() {}
)";

}  // namespace

GlShadowMap::~GlShadowMap() {
  if (_fbo) glDeleteFramebuffers(1, &_fbo);
  if (_texture) glDeleteTextures(1, &_texture);
}

bool GlShadowMap::Init(std::string& error) {
  if (!_depth.Build("shadow depth", kDepthVertex, kDepthFragment, error)) return false;
  glGenTextures(1, &_texture);
  glBindTexture(GL_TEXTURE_2D, _texture);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, kResolution, kResolution, 0, GL_DEPTH_COMPONENT, GL_FLOAT, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
  glGenFramebuffers(1, &_fbo);
  glBindFramebuffer(GL_FRAMEBUFFER, _fbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, _texture, 0);
  glDrawBuffer(GL_NONE);
  glReadBuffer(GL_NONE);
  const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  if (!complete) error = "the driver refuses a depth-only shadow framebuffer";
  return complete;
}

int GlShadowMap::Render(const Matrix4x4& lightMatrix, const DrawBatcher& batcher, GlMeshCache& meshes,
                         GLuint instanceBuffer) {
  _matrix = lightMatrix;
  glBindFramebuffer(GL_FRAMEBUFFER, _fbo);
  glViewport(0, 0, kResolution, kResolution);
  glDepthMask(GL_TRUE);
  glClear(GL_DEPTH_BUFFER_BIT);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glDisable(GL_BLEND);
  // Single-sided quads cast too, so nothing is culled; the offset keeps lit faces off their own depth.
  glDisable(GL_CULL_FACE);
  glEnable(GL_POLYGON_OFFSET_FILL);
  glPolygonOffset(2.0f, 4.0f);
  _depth.Use();
  glUniformMatrix4fv(_depth.Uniform("uLightMatrix"), 1, GL_FALSE, lightMatrix.m);
  int draws = 0;
  for (const MeshBatch& b : batcher.batches()) {
    if (b.transparent) continue;
    const GlMeshCache::Entry* entry = meshes.Get(b.mesh);
    if (!entry || b.submesh >= static_cast<int>(entry->submeshes.size())) continue;
    const GlMeshCache::Submesh& sub = entry->submeshes[static_cast<size_t>(b.submesh)];
    if (sub.count == 0) continue;
    GlMeshCache::BindInstances(*entry, instanceBuffer, b.firstInstance);
    glDrawElementsInstanced(GL_TRIANGLES, sub.count, GL_UNSIGNED_INT,
                            reinterpret_cast<const void*>(static_cast<uintptr_t>(sub.offset)),
                            static_cast<GLsizei>(b.instanceCount));
    ++draws;
  }
  glDisable(GL_POLYGON_OFFSET_FILL);
  glBindVertexArray(0);
  return draws;
}

}  // namespace engine
