#pragma once
#include <epoxy/gl.h>

#include <cstdint>
#include <vector>

namespace engine {

// Where a frame is drawn: an offscreen colour + depth framebuffer that is copied to the window and stays
// readable after the window's buffers swap (screenshots, tests). Multisampled, it is resolved into a
// plain one first; with one sample it is copied to the window directly and read where it was drawn.
class GlFrameTarget {
 public:
  // `wantedSamples` per pixel, or fewer if the driver offers fewer; 1 for no multisampling.
  explicit GlFrameTarget(int wantedSamples);
  ~GlFrameTarget();
  GlFrameTarget(const GlFrameTarget&) = delete;
  GlFrameTarget& operator=(const GlFrameTarget&) = delete;

  // (Re)allocates for a size; false if the driver refuses every sample count down to one.
  bool Resize(int width, int height);
  void BindForDrawing() const;
  // Resolves the multisampled picture (if it is) and copies it to the default framebuffer.
  void ResolveAndPresent() const;
  // The last resolved picture, RGBA, bottom row first, alpha forced opaque.
  bool Read(std::vector<uint8_t>& rgba, int& width, int& height) const;

  int width() const { return _width; }
  int height() const { return _height; }
  int samples() const { return _samples; }
  bool hasFrame() const { return _hasFrame; }
  void MarkDrawn() { _hasFrame = true; }

 private:
  bool Allocate(int width, int height, int samples);
  void Release();

  GLuint _drawFbo = 0, _drawColor = 0, _drawDepth = 0;
  GLuint _resolveFbo = 0, _resolveColor = 0;
  int _width = 0, _height = 0, _samples = 0, _maxSamples = 1, _wantedSamples = 1;
  bool _hasFrame = false;
};

}  // namespace engine
