/*
 * Draws the scene's trails and particles with blending, testing against the depth already there.
 * Init compiles both programs and records the vertex layouts in two vertex arrays; it must succeed
 * before the first Draw. Each Draw sets the shared blend state once, rebuilds the geometry on the
 * CPU, uploads it and restores depth writes and blending. The vertex, index, point and particle
 * vectors are members so that their storage is reused from frame to frame.
 */
#include "engine/render/gl/GlEffectsRenderer.h"

#include <cstdint>

#include "engine/core/Transform.h"
#include "engine/render/TrailRenderer.h"
#include "engine/render/gl/GlSceneRenderer.h"
#include "engine/render/gl/GlShaderSources.h"
#include "engine/render/gl/GlTextureCache.h"
#include "engine/render/gl/RenderScene.h"
#include "engine/render/gl/SurfaceLook.h"

namespace engine {
namespace {

// With a buffer bound, GL takes the attribute's byte offset in the form of a pointer.
const void* Offset(size_t bytes) { return reinterpret_cast<const void*>(static_cast<uintptr_t>(bytes)); }

// Culling is off because a ribbon can show either side as it twists. Alpha uses GL_ONE as its
// source factor, so the target's coverage builds up instead of being scaled by alpha twice. Draw
// later restores depth writes and blending, but not culling or the depth function.
void BlendOverScene() {
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glDepthMask(GL_FALSE);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
}

}  // namespace

// GL ignores zero names, so this also works when Init failed before creating the objects. The GL
// context must still be current.
GlEffectsRenderer::~GlEffectsRenderer() {
  GLuint buffers[3] = {_ribbonVertices, _ribbonIndices, _particleBuffer};
  glDeleteBuffers(3, buffers);
  GLuint arrays[2] = {_ribbonVao, _particleVao};
  glDeleteVertexArrays(2, arrays);
}

bool GlEffectsRenderer::Init(std::string& error) {
  if (!_ribbon.Build("ribbon", gl_shaders::kRibbonVertex, gl_shaders::kRibbonFragment, error)) return false;
  if (!_particle.Build("particle", gl_shaders::kParticleVertex, gl_shaders::kParticleFragment, error)) return false;

  glGenVertexArrays(1, &_ribbonVao);
  glBindVertexArray(_ribbonVao);
  glGenBuffers(1, &_ribbonVertices);
  glBindBuffer(GL_ARRAY_BUFFER, _ribbonVertices);
  glGenBuffers(1, &_ribbonIndices);
  // The vertex array remembers this index binding, so it has to be made while _ribbonVao is bound;
  // drawing then needs only the vertex array to find its indices.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _ribbonIndices);
  constexpr GLsizei kRibbonStride = sizeof(RibbonVertex);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, kRibbonStride, Offset(offsetof(RibbonVertex, position)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, kRibbonStride, Offset(offsetof(RibbonVertex, uv)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, kRibbonStride, Offset(offsetof(RibbonVertex, color)));

  glGenVertexArrays(1, &_particleVao);
  glBindVertexArray(_particleVao);
  glGenBuffers(1, &_particleBuffer);
  glBindBuffer(GL_ARRAY_BUFFER, _particleBuffer);
  constexpr GLsizei kParticleStride = sizeof(ParticleQuad);
  glEnableVertexAttribArray(0);
  // Four floats starting at position take in the size as well, which directly follows it in
  // ParticleQuad. Reordering those fields would break this.
  glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, kParticleStride, Offset(offsetof(ParticleQuad, position)));
  // A divisor of 1 advances the attribute once per particle instead of once per vertex.
  glVertexAttribDivisor(0, 1);
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, kParticleStride, Offset(offsetof(ParticleQuad, color)));
  glVertexAttribDivisor(1, 1);
  glBindVertexArray(0);
  return true;
}

int GlEffectsRenderer::Draw(const CameraView& view, const RenderScene& scene, GlTextureCache& textures,
                            GLuint sampler) {
  // With nothing to draw, the GL state is left as it was.
  if (scene.trails.empty() && scene.particleSystems.empty()) return 0;
  BlendOverScene();
  const int draws = DrawRibbons(view, scene, textures, sampler) + DrawParticles(view, scene);
  // Depth writes must come back on, because a masked depth buffer is not cleared by glClear
  // either.
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  glBindVertexArray(0);
  return draws;
}

int GlEffectsRenderer::DrawRibbons(const CameraView& view, const RenderScene& scene, GlTextureCache& textures,
                                   GLuint sampler) {
  if (scene.trails.empty()) return 0;
  _ribbon.Use();
  glUniformMatrix4fv(_ribbon.Uniform("uViewProjection"), 1, GL_FALSE, view.viewProjection.m);
  glUniform1i(_ribbon.Uniform("uTexture"), 0);
  glActiveTexture(GL_TEXTURE0);
  // A sampler bound to the unit overrides the filtering and wrapping stored in the texture itself.
  glBindSampler(0, sampler);
  glBindVertexArray(_ribbonVao);
  // Neighbouring trails with the same texture go out as one draw, so a sky full of bullets costs
  // as many calls as there are trail textures, not trails.
  int draws = 0;
  const size_t count = scene.trails.size();
  for (size_t first = 0; first < count;) {
    // Trails listed in the scene need a shared material by this point.
    const SurfaceLook look = SurfaceLook::Of(*scene.trails[first]->sharedMaterial());
    _vertices.clear();
    _indices.clear();
    size_t next = first;
    for (; next < count; ++next) {
      TrailRenderer* trail = scene.trails[next];
      const SurfaceLook trailLook = next == first ? look : SurfaceLook::Of(*trail->sharedMaterial());
      // Only the texture splits a run, since each trail's colour is baked into its vertices. Order
      // is kept, so textures A, A, B, A make three draws.
      if (trailLook.texture != look.texture) break;
      _points.clear();
      for (int i = 0; i < trail->positionCount(); ++i) _points.push_back(trail->GetPosition(i));
      // The head follows the object between samples.
      if (trail->emitting && !_points.empty()) _points.push_back(trail->transform()->position());
      BuildRibbon(_points, trail->startWidth, trail->endWidth, trail->colorGradient, trailLook.color, view.eye,
                  _vertices, _indices);
    }
    // The first trail always matches its own look, so `next` has moved on by at least one and the
    // loop ends.
    first = next;
    // Trails with fewer than two distinct points add no triangles, so a run of them costs no draw
    // call.
    if (_indices.empty()) continue;
    glBindBuffer(GL_ARRAY_BUFFER, _ribbonVertices);
    // Respecifying the whole buffer lets GL supply new storage while earlier draws still read the
    // old contents.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(_vertices.size() * sizeof(RibbonVertex)), _vertices.data(),
                 GL_STREAM_DRAW);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(_indices.size() * sizeof(uint32_t)), _indices.data(),
                 GL_STREAM_DRAW);
    glBindTexture(GL_TEXTURE_2D, textures.Get(look.texture));
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(_indices.size()), GL_UNSIGNED_INT, nullptr);
    ++draws;
  }
  return draws;
}

int GlEffectsRenderer::DrawParticles(const CameraView& view, const RenderScene& scene) {
  if (scene.particleSystems.empty()) return 0;
  CollectParticles(scene.particleSystems, view.eye, _particles);
  // Systems can be present with every particle dead or fully faded.
  if (_particles.empty()) return 0;
  _particle.Use();
  glUniformMatrix4fv(_particle.Uniform("uViewProjection"), 1, GL_FALSE, view.viewProjection.m);
  glUniform3f(_particle.Uniform("uCameraRight"), view.right.x, view.right.y, view.right.z);
  glUniform3f(_particle.Uniform("uCameraUp"), view.up.x, view.up.y, view.up.z);
  glBindVertexArray(_particleVao);
  glBindBuffer(GL_ARRAY_BUFFER, _particleBuffer);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(_particles.size() * sizeof(ParticleQuad)), _particles.data(),
               GL_STREAM_DRAW);
  // Six vertices make the two triangles of one quad. They all read the same per-particle
  // attributes, so the shader has to place the corners by vertex index.
  glDrawArraysInstanced(GL_TRIANGLES, 0, 6, static_cast<GLsizei>(_particles.size()));
  return 1;
}

}  // namespace engine
