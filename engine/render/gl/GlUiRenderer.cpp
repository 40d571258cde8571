/*
 * Draws the UI as textured triangles over the finished frame. Init builds the program, the vertex
 * layout and, if the font loads, the glyph atlas; Draw has the list turn the UI into vertices and
 * runs, uploads all vertices at once and issues one draw call per run. Glyph runs sample the atlas
 * as a distance field, the others a sprite or plain white.
 */
#include "engine/render/gl/GlUiRenderer.h"

#include <cstdint>

#include "engine/core/Log.h"
#include "engine/render/gl/FontAtlas.h"
#include "engine/render/gl/GlShaderSources.h"
#include "engine/render/gl/GlTextureCache.h"

namespace engine {
namespace {
// With a buffer bound, GL reads the pointer argument as a byte offset into it.
const void* Offset(size_t bytes) { return reinterpret_cast<const void*>(static_cast<uintptr_t>(bytes)); }
}  // namespace

GlUiRenderer::GlUiRenderer() = default;

GlUiRenderer::~GlUiRenderer() {
  if (_buffer) glDeleteBuffers(1, &_buffer);
  if (_vao) glDeleteVertexArrays(1, &_vao);
  if (_atlas) glDeleteTextures(1, &_atlas);
  if (_atlasSampler) glDeleteSamplers(1, &_atlasSampler);
}

// Fails only when the program does not build. A missing font is just logged, and the rest of the
// UI still draws.
bool GlUiRenderer::Init(std::string& error) {
  if (!_program.Build("ui", gl_shaders::kUiVertex, gl_shaders::kUiFragment, error)) return false;
  glGenVertexArrays(1, &_vao);
  glBindVertexArray(_vao);
  glGenBuffers(1, &_buffer);
  glBindBuffer(GL_ARRAY_BUFFER, _buffer);
  constexpr GLsizei kStride = sizeof(UiVertex);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, kStride, Offset(offsetof(UiVertex, x)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, kStride, Offset(offsetof(UiVertex, u)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, kStride, Offset(offsetof(UiVertex, r)));
  glBindVertexArray(0);

  std::string fontError;
  _font = FontAtlas::Load(FontAtlas::kDefaultFontFile, fontError);
  if (!_font) {
    Log::WarningF("UI font unavailable ({}; install fonts-dejavu-core); texts will not be drawn", fontError);
    return true;
  }
  glGenTextures(1, &_atlas);
  glBindTexture(GL_TEXTURE_2D, _atlas);
  // Atlas rows have one byte per pixel; the default alignment of 4 would skew any width that is
  // not a multiple of four.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, _font->width(), _font->height(), 0, GL_RED, GL_UNSIGNED_BYTE,
               _font->pixels().data());
  // No mipmaps: averaging a distance field over several texels erodes thin strokes at small sizes.
  glGenSamplers(1, &_atlasSampler);
  // A bound sampler overrides the texture's own settings, whose default minifying filter expects
  // mipmaps that the atlas lacks.
  glSamplerParameteri(_atlasSampler, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glSamplerParameteri(_atlasSampler, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glSamplerParameteri(_atlasSampler, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glSamplerParameteri(_atlasSampler, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  return true;
}

int GlUiRenderer::Draw(Vector2 screen, GlTextureCache& textures, GLuint sampler) {
  _list.Build(screen, _font.get(), [&textures](const std::string& path) { return textures.Sprite(path); });
  if (_list.vertices().empty()) return 0;

  glDisable(GL_DEPTH_TEST);
  glDepthMask(GL_FALSE);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  // Alpha has its own factors so that the frame's alpha stays right: 0.5 over an opaque pixel
  // gives 0.5 + 0.5 = 1, where the colour factors would give 0.75.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  _program.Use();
  glUniform1i(_program.Uniform("uTexture"), 0);
  const GLint distanceField = _program.Uniform("uDistanceField");
  glActiveTexture(GL_TEXTURE0);
  glBindSampler(0, sampler);
  glBindVertexArray(_vao);
  glBindBuffer(GL_ARRAY_BUFFER, _buffer);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(_list.vertices().size() * sizeof(UiVertex)),
               _list.vertices().data(), GL_STREAM_DRAW);
  for (const UiRun& run : _list.runs()) {
    const bool glyphs = run.kind == UiQuadKind::Glyph;
    glUniform1i(distanceField, glyphs ? 1 : 0);
    glBindSampler(0, glyphs ? _atlasSampler : sampler);
    // A sprite that did not load is null, for which Get answers white, leaving the quad's own
    // colour.
    glBindTexture(GL_TEXTURE_2D, glyphs ? _atlas : textures.Get(run.sprite));
    glDrawArrays(GL_TRIANGLES, static_cast<GLint>(run.firstVertex), static_cast<GLsizei>(run.vertexCount));
  }
  glBindVertexArray(0);
  glDisable(GL_BLEND);
  // Depth writes go back on because a later depth clear would otherwise do nothing.
  glDepthMask(GL_TRUE);
  return static_cast<int>(_list.runs().size());
}

}  // namespace engine
