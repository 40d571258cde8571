#pragma once
#include <epoxy/gl.h>

#include <string>
#include <vector>

#include "engine/render/gl/EffectGeometry.h"
#include "engine/render/gl/GlProgram.h"

namespace engine {

struct CameraView;
class GlTextureCache;
class RenderScene;

// Draws trails as camera-facing ribbons and live particles as soft billboards, blended over the
// scene's depth without writing it.
class GlEffectsRenderer {
 public:
  GlEffectsRenderer() = default;
  ~GlEffectsRenderer();
  GlEffectsRenderer(const GlEffectsRenderer&) = delete;
  GlEffectsRenderer& operator=(const GlEffectsRenderer&) = delete;

  bool Init(std::string& error);
  // Answers the draw calls it issued.
  int Draw(const CameraView& view, const RenderScene& scene, GlTextureCache& textures, GLuint sampler);

 private:
  int DrawRibbons(const CameraView& view, const RenderScene& scene, GlTextureCache& textures, GLuint sampler);
  int DrawParticles(const CameraView& view, const RenderScene& scene);

  GlProgram _ribbon, _particle;
  GLuint _ribbonVao = 0, _ribbonVertices = 0, _ribbonIndices = 0;
  GLuint _particleVao = 0, _particleBuffer = 0;
  std::vector<RibbonVertex> _vertices;
  std::vector<uint32_t> _indices;
  std::vector<Vector3> _points;
  std::vector<ParticleQuad> _particles;
};

}  // namespace engine
