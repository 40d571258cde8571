/*
 * Draws the meshes and sky of one camera. Prepare must come first: it picks detail levels, batches
 * the meshes, uploads their instances and renders the shadow map. Draw then clears and issues the
 * batches from that same state, opaque ones before the sky and transparent ones after it. The
 * batcher, the instance buffer, _shadowed and the draw call count belong to the camera last
 * prepared, so a second Prepare before Draw would replace them.
 */
#include "engine/render/gl/GlSceneRenderer.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/gl/GlMeshCache.h"
#include "engine/render/gl/GlShaderSources.h"
#include "engine/render/gl/GlTextureCache.h"
#include "engine/render/gl/LowDetailMesh.h"
#include "engine/render/gl/RenderScene.h"
#include "engine/render/gl/ShadowFrustum.h"

namespace engine {
namespace {

// Distance fog towards the horizon when there is a sky: enough to set the far scenery back.
constexpr float kFogDensity = 0.006f;

// Approximates the step from display to linear colour: 0.5 becomes about 0.22. Negative input is
// cut to 0, since a fractional power of it would be NaN.
float Linear(float c) { return std::pow(std::max(c, 0.0f), 2.2f); }
void SetLinear(GLint location, Color c) { glUniform3f(location, Linear(c.r), Linear(c.g), Linear(c.b)); }

// The mesh shader's variant for a batch: lit or not, textured or plain.
size_t VariantOf(const MeshBatch& b) { return (b.shader == SurfaceShader::Lit ? 2u : 0u) + (b.texture ? 1u : 0u); }

// `source` with `defines` put after its #version line.
std::string WithDefines(const char* source, const char* defines) {
  std::string s = source;
  // GLSL wants #version ahead of other code, so the defines go in after the first newline, or at
  // the end if there is none.
  const size_t line = s.find('\n');
  return s.insert(line == std::string::npos ? s.size() : line + 1, defines);
}

// Pixels on screen per world unit at distance 1 (perspective) or at any distance (orthographic).
float PixelsPerUnit(const Camera& camera) {
  // With 1080 pixels of height, an orthographic size of 5 gives 108 pixels per unit and a 90
  // degree field of view gives 540. The limits below keep the divisor above zero.
  const float pixels = static_cast<float>(camera.pixelHeight());
  if (camera.orthographic) return pixels / (2 * std::max(camera.orthographicSize, 1e-4f));
  return pixels / (2 * std::tan(std::clamp(camera.fieldOfView, 1.0f, 179.0f) * 0.5f * kDeg2Rad));
}

// The detail a draw needs: its bounding sphere's radius on screen picks the slices of its round parts.
int SlicesFor(const MeshDraw& d, const CameraView& view, float pixelsPerUnit) {
  // Returns 0, meaning the full mesh, when the eye is inside or almost touching the bounding
  // sphere.
  const Vector3 lo = d.mesh->boundsMin(), hi = d.mesh->boundsMax();
  const float* m = d.model.m;
  // The length of the longest model matrix column, so a mesh stretched along one axis is judged by
  // its largest scale.
  const float scale =
      std::sqrt(std::max({m[0] * m[0] + m[1] * m[1] + m[2] * m[2], m[4] * m[4] + m[5] * m[5] + m[6] * m[6],
                          m[8] * m[8] + m[9] * m[9] + m[10] * m[10]}));
  // Half the box diagonal: a 1 x 1 x 1 box has a radius of about 0.87 before scaling.
  const float radius = (hi - lo).Magnitude() * 0.5f * scale;
  const Vector3 centre = ProjectPoint(d.model, (lo + hi) * 0.5f);
  // Measured to the near side of the sphere, not its centre. Orthographic size does not shrink
  // with distance, so 1 leaves the division below without effect.
  const float distance = view.orthographic ? 1.0f : (centre - view.eye).Magnitude() - radius;
  if (distance <= 1e-3f) return 0;
  // A radius of 1 centred 11 units away is 10 units off; at 540 pixels per unit it covers 54
  // pixels.
  return LowDetailMesh::SlicesFor(radius / distance * pixelsPerUnit);
}

}  // namespace

CameraView CameraView::Of(const Camera& camera) {
  CameraView v;
  // The rightmost matrix applies first: world to camera, then projection.
  v.viewProjection = camera.projectionMatrix() * camera.worldToCameraMatrix();
  const Transform* t = camera.transform();
  v.eye = t->position();
  const Quaternion drawn = camera.renderedRotation();
  v.right = drawn * Vector3::Right();
  v.up = drawn * Vector3::Up();
  v.orthographic = camera.orthographic;
  return v;
}

GlSceneRenderer::~GlSceneRenderer() {
  if (_instanceBuffer) glDeleteBuffers(1, &_instanceBuffer);
  if (_emptyVao) glDeleteVertexArrays(1, &_emptyVao);
}

bool GlSceneRenderer::Init(int shadowSize, std::string& error) {
  // The order must match VariantOf, where lit adds 2 and textured adds 1: a lit, textured batch
  // uses entry 3.
  static const char* const kDefines[kVariants] = {"", "#define TEXTURED 1\n", "#define LIT 1\n",
                                                  "#define LIT 1\n#define TEXTURED 1\n"};
  for (size_t i = 0; i < kVariants; ++i) {
    const std::string fragment = WithDefines(gl_shaders::kMeshFragment, kDefines[i]);
    if (!_mesh[i].Build("mesh", gl_shaders::kMeshVertex, fragment.c_str(), error)) return false;
  }
  if (!_sky.Build("sky", gl_shaders::kSkyVertex, gl_shaders::kSkyFragment, error)) return false;
  if (!_shadows.Init(shadowSize, error)) return false;
  glGenBuffers(1, &_instanceBuffer);
  // The core profile refuses to draw without a vertex array bound, even when no attributes are
  // read, as for the sky.
  glGenVertexArrays(1, &_emptyVao);
  return true;
}

void GlSceneRenderer::Prepare(const Camera& camera, const CameraView& view, const RenderScene& scene) {
  _batcher.Clear();
  const float pixelsPerUnit = PixelsPerUnit(camera);
  // Each draw is copied, so the slices chosen for this camera do not leak into the shared scene
  // and the next camera.
  for (MeshDraw d : scene.meshes) {
    if (d.mesh && LowDetailMesh::HasRoundParts(d.mesh->parts)) d.slices = SlicesFor(d, view, pixelsPerUnit);
    _batcher.Add(std::move(d));
  }
  _batcher.Build(view.eye);
  // Reset ahead of the early returns, so that a camera without shadows does not inherit the
  // previous one's.
  _shadowed = false;
  _drawCalls = 0;
  if (_batcher.instances().empty()) return;
  glBindBuffer(GL_ARRAY_BUFFER, _instanceBuffer);
  // Replaces the whole buffer for each camera. The batches' firstInstance values index into
  // exactly this data, so upload and Draw must use the same Build result.
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(_batcher.instances().size() * sizeof(MeshInstance)),
               _batcher.instances().data(), GL_STREAM_DRAW);
  // Only the first light can cast shadows, and only if it is directional. A shadow size of 0 turns
  // them off.
  if (_shadows.size() == 0 || scene.lights.empty() || scene.lights[0].type != LightType::Directional) return;
  // Depends on the camera's own view slice, so the shadow map is rendered anew for each camera.
  const Matrix4x4 light = DirectionalShadowMatrix(ShadowSliceCorners(camera, kShadowDistance),
                                                  scene.lights[0].direction, _shadows.size(), kShadowCasterReach);
  _drawCalls += _shadows.Render(light, _batcher);
  _shadowed = true;
}

void GlSceneRenderer::Draw(const Camera& camera, const CameraView& view, const RenderScene& scene, const SkyLook& sky,
                           GlMeshCache& meshes, GlTextureCache& textures, GLuint sampler) {
  // The sky goes in after the opaque meshes, behind them at the far plane, so that only the pixels it
  // shows are shaded; transparent meshes blend over it.
  const bool drawSky = Clear(camera, sky);
  // Without meshes the sky is all there is to draw, and DrawSky turns depth writes back on itself.
  if (_batcher.instances().empty()) {
    if (drawSky) DrawSky(view, scene, sky);
    return;
  }
  SetMeshUniforms(view, scene, sky, sampler);
  DrawBatches(false, meshes, textures);
  if (drawSky) DrawSky(view, scene, sky);
  DrawBatches(true, meshes, textures);
  glBindVertexArray(0);
  // Transparent batches leave depth writes off, and a depth clear has no effect while they are.
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  glFrontFace(GL_CCW);
  glDisable(GL_CULL_FACE);
}

// Returns true only when the sky has to be drawn, which is left to Draw so that it can follow the
// opaque meshes.
bool GlSceneRenderer::Clear(const Camera& camera, const SkyLook& sky) {
  // Write masks apply to clears as well, so they are opened before any clear below.
  glDepthMask(GL_TRUE);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  const Color bg = camera.backgroundColor;
  switch (camera.clearFlags) {
    case CameraClearFlags::Skybox:
      if (sky.hasSky) {
        // Colour is not cleared, as the sky is drawn later wherever no opaque mesh covers it.
        glClear(GL_DEPTH_BUFFER_BIT);
        return true;
      }
      // A skybox camera without a sky falls back to its background colour.
      glClearColor(bg.r, bg.g, bg.b, 1);
      glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
      return false;
    case CameraClearFlags::SolidColor:
      glClearColor(bg.r, bg.g, bg.b, 1);
      glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
      return false;
    // Keeps the colours already in the frame, so this camera's meshes draw over an earlier
    // camera's picture.
    case CameraClearFlags::Depth: glClear(GL_DEPTH_BUFFER_BIT); return false;
    case CameraClearFlags::Nothing: return false;
  }
  return false;
}

void GlSceneRenderer::DrawSky(const CameraView& view, const RenderScene& scene, const SkyLook& sky) {
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);  // the sky sits exactly on the far plane, where the cleared depth is
  // The sky tests depth but does not write it, leaving the values of the opaque meshes for the
  // transparent pass.
  glDepthMask(GL_FALSE);
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);
  _sky.Use();
  glUniformMatrix4fv(_sky.Uniform("uViewProjection"), 1, GL_FALSE, view.viewProjection.m);
  glUniform3f(_sky.Uniform("uTop"), sky.top.r, sky.top.g, sky.top.b);
  glUniform3f(_sky.Uniform("uHorizon"), sky.horizon.r, sky.horizon.g, sky.horizon.b);
  glUniform3f(_sky.Uniform("uGround"), sky.ground.r, sky.ground.g, sky.ground.b);
  glUniform1f(_sky.Uniform("uExposure"), sky.exposure);
  // Without a directional first light the sun colour stays black and the direction is just a valid
  // unit vector.
  Vector3 sunDirection{0, 1, 0};
  Color sunColor{0, 0, 0, 1};
  if (!scene.lights.empty() && scene.lights[0].type == LightType::Directional) {
    // The light's direction is the way it shines, so the sun lies opposite: light going (0, -1, 0)
    // puts it at (0, 1, 0).
    sunDirection = -scene.lights[0].direction;
    sunColor = scene.lights[0].color;
  }
  glUniform3f(_sky.Uniform("uSunDirection"), sunDirection.x, sunDirection.y, sunDirection.z);
  glUniform3f(_sky.Uniform("uSunColor"), sunColor.r, sunColor.g, sunColor.b);
  glUniform1i(_sky.Uniform("uOrthographic"), view.orthographic ? 1 : 0);
  glBindVertexArray(_emptyVao);
  // Three vertices without any attributes: the vertex shader has to make the positions itself.
  glDrawArrays(GL_TRIANGLES, 0, 3);
  ++_drawCalls;
  glDepthMask(GL_TRUE);
}

void GlSceneRenderer::SetMeshUniforms(const CameraView& view, const RenderScene& scene, const SkyLook& sky,
                                      GLuint sampler) {
  // Room for four lights of four floats each, matching the count of 4 passed to glUniform4fv
  // below. RenderScene::kMaxLights must not exceed that; unused slots stay zero.
  float positions[16] = {}, directions[16] = {}, colors[16] = {};
  const size_t count = std::min(scene.lights.size(), RenderScene::kMaxLights);
  for (size_t i = 0; i < count; ++i) {
    const LightSample& l = scene.lights[i];
    // The kind of light travels in the fourth position component: 0 directional, 1 point, 2 for
    // the rest. The spot cosine and the range ride in the other two arrays in the same way.
    const float type = l.type == LightType::Directional ? 0.0f : l.type == LightType::Point ? 1.0f : 2.0f;
    const float p[4] = {l.position.x, l.position.y, l.position.z, type};
    const float d[4] = {l.direction.x, l.direction.y, l.direction.z, l.spotCosine};
    const float c[4] = {Linear(l.color.r), Linear(l.color.g), Linear(l.color.b), l.range};
    // Light 2 fills floats 8 to 11 of each array.
    std::copy(p, p + 4, positions + i * 4);
    std::copy(d, d + 4, directions + i * 4);
    std::copy(c, c + 4, colors + i * 4);
  }
  // Every variant gets the frame's values; a variant that lacks a uniform ignores it (location -1).
  for (const GlProgram& program : _mesh) {
    // glUniform calls act on the program in use, so each variant is selected before its values are
    // set.
    program.Use();
    glUniformMatrix4fv(program.Uniform("uViewProjection"), 1, GL_FALSE, view.viewProjection.m);
    glUniform3f(program.Uniform("uEye"), view.eye.x, view.eye.y, view.eye.z);
    // Sampler uniforms hold texture unit numbers: the surface texture is on unit 0, the shadow map
    // on unit 1.
    glUniform1i(program.Uniform("uTexture"), 0);
    glUniform1i(program.Uniform("uLightCount"), static_cast<GLint>(count));
    glUniform4fv(program.Uniform("uLightPosition"), 4, positions);
    glUniform4fv(program.Uniform("uLightDirection"), 4, directions);
    glUniform4fv(program.Uniform("uLightColor"), 4, colors);
    SetLinear(program.Uniform("uAmbientSky"), sky.ambientSky);
    SetLinear(program.Uniform("uAmbientEquator"), sky.ambientEquator);
    SetLinear(program.Uniform("uAmbientGround"), sky.ambientGround);
    // The fog takes the exposed horizon colour, so distant meshes fade towards the sky behind
    // them.
    SetLinear(program.Uniform("uFogColor"),
              Color(sky.horizon.r * sky.exposure, sky.horizon.g * sky.exposure, sky.horizon.b * sky.exposure));
    // A density of 0 switches fog off when there is no sky or the view is orthographic.
    glUniform1f(program.Uniform("uFogDensity"), sky.hasSky && !view.orthographic ? kFogDensity : 0.0f);
    glUniform1i(program.Uniform("uShadowOn"), _shadowed ? 1 : 0);
    glUniform1i(program.Uniform("uShadowMap"), 1);
    glUniformMatrix4fv(program.Uniform("uShadowMatrix"), 1, GL_FALSE, _shadows.matrix().m);
    // About one and a half shadow texels: how far receivers lift off their own depth.
    glUniform1f(program.Uniform("uShadowNormalBias"),
                1.5f * ShadowTexelSize(_shadows.matrix(), std::max(_shadows.size(), 1)));
    glUniform1f(program.Uniform("uShadowDistance"), kShadowDistance);
  }
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, _shadows.texture());
  // No sampler object on this unit, so the shadow texture keeps its own filtering and comparison
  // settings.
  glBindSampler(1, 0);
  // Unit 0 must be the active one at the end, because DrawBatches binds surface textures to
  // whichever unit is active.
  glActiveTexture(GL_TEXTURE0);
  glBindSampler(0, sampler);
}

void GlSceneRenderer::DrawBatches(bool transparent, GlMeshCache& meshes, GlTextureCache& textures) {
  // The full state is set on each pass, since DrawSky runs between the two and turns culling off.
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  if (transparent) {
    glEnable(GL_BLEND);
    // Colour blends by source alpha, while alpha adds up as coverage: 0.5 drawn over 1 stays 1,
    // where the colour factors would give 0.75.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    // Still tested against opaque depth but not written, so one transparent surface does not hide
    // another drawn after it.
    glDepthMask(GL_FALSE);
  } else {
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
  }
  // No variant has this index, so the first batch drawn selects its program.
  size_t current = kVariants;
  for (const MeshBatch& b : _batcher.batches()) {
    // Both passes walk the same list and keep its order, each taking its own kind.
    if (b.transparent != transparent) continue;
    const GlMeshCache::Entry* entry = b.slices > 0 ? meshes.GetLowDetail(b.mesh, b.slices) : meshes.Get(b.mesh);
    // Skips meshes with nothing uploaded and submesh numbers past the end of the mesh's list.
    if (!entry || b.submesh >= static_cast<int>(entry->submeshes.size())) continue;
    const GlMeshCache::Submesh& sub = entry->submeshes[static_cast<size_t>(b.submesh)];
    if (sub.count == 0) continue;
    // The program is switched only when the variant changes. SetMeshUniforms has already filled
    // each one, so selecting it is enough.
    if (const size_t variant = VariantOf(b); variant != current) {
      _mesh[variant].Use();
      current = variant;
    }
    // The engine's faces wind clockwise seen from outside; a mirroring transform flips that.
    glFrontFace(b.mirrored ? GL_CCW : GL_CW);
    glBindTexture(GL_TEXTURE_2D, textures.Get(b.texture));
    // Binds the mesh's vertex array and aims it at this batch's share of the instance buffer: a
    // batch with firstInstance 20 starts 20 whole instances in.
    GlMeshCache::BindInstances(*entry, _instanceBuffer, b.firstInstance);
    glDrawElementsInstanced(GL_TRIANGLES, sub.count, GL_UNSIGNED_INT,
                            reinterpret_cast<const void*>(static_cast<uintptr_t>(sub.offset)),
                            static_cast<GLsizei>(b.instanceCount));
    ++_drawCalls;
  }
}

}  // namespace engine
