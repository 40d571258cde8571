/*
 * Owns the framebuffers a frame passes through: Resize allocates them, BindForDrawing selects them
 * for drawing, ResolveAndPresent copies the picture out and Read fetches its pixels. _resolveFbo
 * decides the route: when it is non-zero the finished picture lies in the resolve buffer,
 * otherwise in the draw buffer itself. A multisampled picture reaches Read only through
 * ResolveAndPresent, and the caller must have called MarkDrawn since the last allocation.
 */
#include "engine/render/gl/GlFrameTarget.h"

#include <algorithm>

namespace engine {

GlFrameTarget::GlFrameTarget(int wantedSamples) {
  GLint maxSamples = 1;
  glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
  _maxSamples = std::max(1, static_cast<int>(maxSamples));
  _wantedSamples = std::max(1, wantedSamples);
}

GlFrameTarget::~GlFrameTarget() { Release(); }

void GlFrameTarget::Release() {
  if (_drawFbo) glDeleteFramebuffers(1, &_drawFbo);
  if (_resolveFbo) glDeleteFramebuffers(1, &_resolveFbo);
  // GL ignores the name 0 here, so buffers that were never made need no test.
  GLuint renderbuffers[3] = {_drawColor, _drawDepth, _resolveColor};
  glDeleteRenderbuffers(3, renderbuffers);
  _drawFbo = _resolveFbo = _drawColor = _drawDepth = _resolveColor = 0;
}

bool GlFrameTarget::Resize(int width, int height) {
  // _drawFbo is tested too, since matching sizes alone do not prove that there are buffers to draw
  // into.
  if (width == _width && height == _height && _drawFbo) return true;
  // Halves the count until the driver accepts one: 8 wanted with a maximum of 4 tries 4, 2 and 1.
  // At 1 the division gives 0 and ends the loop.
  for (int samples = std::min(_wantedSamples, _maxSamples); samples >= 1; samples /= 2)
    if (Allocate(width, height, samples)) return true;
  return false;
}

bool GlFrameTarget::Allocate(int width, int height, int samples) {
  Release();
  // The new storage holds no picture yet, so Read refuses until MarkDrawn is called again.
  _hasFrame = false;
  // A storage count of 0 asks GL for a plain, single-sampled renderbuffer.
  const GLsizei storedSamples = samples > 1 ? samples : 0;
  glGenRenderbuffers(1, &_drawColor);
  glBindRenderbuffer(GL_RENDERBUFFER, _drawColor);
  glRenderbufferStorageMultisample(GL_RENDERBUFFER, storedSamples, GL_RGBA8, width, height);
  glGenRenderbuffers(1, &_drawDepth);
  glBindRenderbuffer(GL_RENDERBUFFER, _drawDepth);
  // Depth only: nothing uses stencil, and a software renderer clears and tests fewer bytes.
  glRenderbufferStorageMultisample(GL_RENDERBUFFER, storedSamples, GL_DEPTH_COMPONENT24, width, height);
  glGenFramebuffers(1, &_drawFbo);
  glBindFramebuffer(GL_FRAMEBUFFER, _drawFbo);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, _drawColor);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, _drawDepth);
  const bool drawOk = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;

  bool resolveOk = true;
  if (samples > 1) {
    glGenRenderbuffers(1, &_resolveColor);
    glBindRenderbuffer(GL_RENDERBUFFER, _resolveColor);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    glGenFramebuffers(1, &_resolveFbo);
    glBindFramebuffer(GL_FRAMEBUFFER, _resolveFbo);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, _resolveColor);
    resolveOk = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  }
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  if (!drawOk || !resolveOk) {
    Release();
    _width = _height = 0;
    return false;
  }
  _width = width;
  _height = height;
  _samples = samples;
  return true;
}

void GlFrameTarget::BindForDrawing() const {
  glBindFramebuffer(GL_FRAMEBUFFER, _drawFbo);
  glViewport(0, 0, _width, _height);
}

void GlFrameTarget::ResolveAndPresent() const {
  if (_resolveFbo) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, _drawFbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, _resolveFbo);
    glBlitFramebuffer(0, 0, _width, _height, 0, 0, _width, _height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  }
  // Without a resolve buffer the draw buffer is already single-sampled and goes to the window
  // directly.
  glBindFramebuffer(GL_READ_FRAMEBUFFER, _resolveFbo ? _resolveFbo : _drawFbo);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  glBlitFramebuffer(0, 0, _width, _height, 0, 0, _width, _height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

bool GlFrameTarget::Read(std::vector<uint8_t>& rgba, int& width, int& height) const {
  const GLuint picture = _resolveFbo ? _resolveFbo : _drawFbo;
  if (!_hasFrame || !picture) return false;
  width = _width;
  height = _height;
  rgba.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, picture);
  // Rows are packed without padding, matching the size of width * height * 4 bytes: 2 x 2 pixels
  // take 16.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  // Alpha sits at bytes 3, 7, 11 and so on; blending may have left other values there.
  for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
  return true;
}

}  // namespace engine
