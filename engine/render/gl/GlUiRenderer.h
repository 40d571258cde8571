#pragma once
#include <epoxy/gl.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/math/Math.h"
#include "engine/render/gl/GlProgram.h"
#include "engine/render/gl/UiDrawList.h"

namespace engine {

class FontAtlas;
class GlTextureCache;

// Draws the canvases over the 3D view: images as tinted quads (their sprite, or plain), texts from the
// font's distance-field atlas. Without the font file, texts are skipped after one warning.
class GlUiRenderer {
 public:
  GlUiRenderer();
  ~GlUiRenderer();
  GlUiRenderer(const GlUiRenderer&) = delete;
  GlUiRenderer& operator=(const GlUiRenderer&) = delete;

  bool Init(std::string& error);
  // `screenSize` is the UI's space (Screen's size), mapped onto the whole frame. Answers the draw calls
  // it issued.
  int Draw(Vector2 screenSize, GlTextureCache& textures, GLuint sampler);
  const UiDrawList& drawList() const { return _list; }

 private:
  GlProgram _program;
  GLuint _vao = 0, _buffer = 0, _atlas = 0, _atlasSampler = 0;
  std::unique_ptr<FontAtlas> _font;
  UiDrawList _list;
};

}  // namespace engine
