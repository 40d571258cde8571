/*
 * Runs each frame from the gathered scene to the window and owns the renderers and caches that do
 * it. Create checks the context, chooses the quality, builds the parts and initialises them, in
 * that order, since each step needs the one before. DrawFrame gathers the scene once, then
 * prepares and draws it per camera, adds the UI and the overlay, and finally resolves and
 * presents. The caches are shared by all cameras and swept at intervals.
 */
#include "engine/render/gl/GlRenderBackend.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Screen.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/gl/GlEffectsRenderer.h"
#include "engine/render/gl/GlFrameTarget.h"
#include "engine/render/gl/GlMeshCache.h"
#include "engine/render/gl/GlOverlayRenderer.h"
#include "engine/render/gl/GlSceneRenderer.h"
#include "engine/render/gl/GlTextureCache.h"
#include "engine/render/gl/GlUiRenderer.h"
#include "engine/render/gl/RenderQuality.h"
#include "engine/render/gl/RenderScene.h"
#include "engine/render/gl/SkyLook.h"

namespace engine {
namespace {

// Caches of meshes and textures that are gone are emptied this often, and GL errors looked for.
constexpr int64_t kSweepInterval = 300;

// A GL error is a fault of this back end; it is reported once per kind rather than every frame.
void ReportGlErrors(int64_t frame) {
  // Static, so a kind already reported stays quiet for the rest of the process, even for another
  // back end object.
  static std::vector<GLenum> reported;
  // glGetError hands out one recorded error at a time, so it is called until none is left.
  for (GLenum e = glGetError(); e != GL_NO_ERROR; e = glGetError()) {
    if (std::find(reported.begin(), reported.end(), e) != reported.end()) continue;
    reported.push_back(e);
    Log::ErrorF("OpenGL error 0x{:04x} while drawing frame {}", static_cast<unsigned>(e), frame);
  }
}

GLuint MakeSampler(GLint wrap) {
  GLuint s = 0;
  glGenSamplers(1, &s);
  glSamplerParameteri(s, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  glSamplerParameteri(s, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glSamplerParameteri(s, GL_TEXTURE_WRAP_S, wrap);
  glSamplerParameteri(s, GL_TEXTURE_WRAP_T, wrap);
  return s;
}

}  // namespace

// Everything that holds GL objects. The samplers are made during construction, so the context must
// be current then and again at destruction.
struct GlRenderBackend::Parts {
  explicit Parts(const RenderQuality& quality) : target(quality.msaaSamples) {}
  GlFrameTarget target;
  GlMeshCache meshes;
  GlTextureCache textures;
  GlSceneRenderer scene;
  GlEffectsRenderer effects;
  GlUiRenderer ui;
  GlOverlayRenderer overlay;
  RenderScene gathered;
  GLuint repeatSampler = MakeSampler(GL_REPEAT);
  GLuint clampSampler = MakeSampler(GL_CLAMP_TO_EDGE);
  ~Parts() {
    glDeleteSamplers(1, &repeatSampler);
    glDeleteSamplers(1, &clampSampler);
  }
};

GlRenderBackend::GlRenderBackend(GlSurface surface) : _surface(std::move(surface)) {}

// Defined here, where Parts is a complete type, as the unique_ptr needs that to delete it.
GlRenderBackend::~GlRenderBackend() = default;

std::unique_ptr<GlRenderBackend> GlRenderBackend::Create(GlSurface surface, std::string& error) {
  // epoxy gives the version as major * 10 + minor, so 3.2 comes as 32 and is split again for the
  // message.
  if (epoxy_gl_version() < 33) {
    error = "OpenGL 3.3 is needed, the context offers " + std::to_string(epoxy_gl_version() / 10) + "." +
            std::to_string(epoxy_gl_version() % 10);
    return nullptr;
  }
  std::unique_ptr<GlRenderBackend> backend(new GlRenderBackend(std::move(surface)));
  const std::string renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  backend->_quality = RenderQuality::Choose(renderer);
  backend->_parts = std::make_unique<Parts>(backend->_quality);
  Parts& p = *backend->_parts;
  backend->_driver =
      std::string("OpenGL ") + reinterpret_cast<const char*>(glGetString(GL_VERSION)) + " (" + renderer + ")";
  // Each Init fills `error` itself; returning null also destroys the half-built back end and its
  // parts.
  if (!p.scene.Init(backend->_quality.shadowSize, error) || !p.effects.Init(error) || !p.ui.Init(error)) return nullptr;
  int w = 0, h = 0;
  backend->_surface.drawableSize(w, h);
  // A window without area is no failure: the target stays unallocated until DrawFrame sees a real
  // size.
  if (w > 0 && h > 0 && !p.target.Resize(w, h)) {
    error = "the driver refuses an offscreen frame of " + std::to_string(w) + " x " + std::to_string(h);
    return nullptr;
  }
  Log::InfoF("Render: {} on {} renderer {}", backend->_quality.Describe(),
             backend->_quality.software ? "the software" : "the", renderer);
  return backend;
}

int GlRenderBackend::frameSamples() const { return _parts->target.samples(); }

void GlRenderBackend::DrawFrame() {
  ++_frames;
  // Cleared before the early returns, so a skipped frame reports zeros and not the figures of the
  // one before.
  _lastStats = {};
  Parts& p = *_parts;
  int width = 0, height = 0;
  _surface.drawableSize(width, height);
  if (width <= 0 || height <= 0) return;  // minimised
  if (!p.target.Resize(width, height)) {
    Log::ErrorF("Cannot allocate a {} x {} frame; nothing drawn", width, height);
    return;
  }
  p.gathered.Gather();
  const Material* skyMaterial = RenderSettings::skybox().get();
  const SkyLook sky = SkyLook::From(skyMaterial, RenderSettings::ambientLight());

  p.target.BindForDrawing();
  // A scissor rectangle left enabled would also clip the clears below.
  glDisable(GL_SCISSOR_TEST);
  // Clearing is otherwise left to each camera's settings, so without cameras the old picture would
  // remain under the UI.
  if (p.gathered.cameras.empty()) {
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  }
  RenderStats stats;
  for (Camera* camera : p.gathered.cameras) {
    const CameraView view = CameraView::Of(*camera);
    p.scene.Prepare(*camera, view, p.gathered);
    // Bound again because Prepare may have rendered shadows, which go elsewhere than this frame.
    p.target.BindForDrawing();
    p.scene.Draw(*camera, view, p.gathered, sky, p.meshes, p.textures, p.repeatSampler);
    stats.drawCalls += p.scene.drawCalls() + p.effects.Draw(view, p.gathered, p.textures, p.repeatSampler);
    // Summed per camera, as Prepare rebuilds the batches each time: 50 instances seen by two
    // cameras count as 100.
    stats.meshBatches += static_cast<int>(p.scene.batcher().batches().size());
    stats.meshInstances += static_cast<int>(p.scene.batcher().instances().size());
  }
  stats.drawCalls += p.ui.Draw({static_cast<float>(Screen::width()), static_cast<float>(Screen::height())}, p.textures,
                               p.clampSampler);
  // A bound sampler object overrides a texture's own filtering and wrapping, so it must not stay
  // on unit 0 for the overlay.
  glBindSampler(0, 0);
  // The developer overlay over everything, into the frame itself so that screenshots show it; counted
  // apart, so the game's figures stay the game's.
  stats.overlayDrawCalls = p.overlay.Draw();
  _lastStats = stats;
  p.target.ResolveAndPresent();
  // From here Read may hand out the picture; it was resolved just above.
  p.target.MarkDrawn();
  _surface.present();

  // The first frame is included so that setup errors show at once; after that come frames 300, 600
  // and so on.
  if (_frames == 1 || _frames % kSweepInterval == 0) {
    ReportGlErrors(_frames);
    p.meshes.Sweep();
    p.textures.Sweep();
  }
}

bool GlRenderBackend::ReadLastFrame(std::vector<uint8_t>& rgba, int& width, int& height) const {
  return _parts->target.Read(rgba, width, height);
}

}  // namespace engine
