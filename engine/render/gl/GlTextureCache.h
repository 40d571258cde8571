#pragma once
#include <epoxy/gl.h>

#include <memory>
#include <string>
#include <unordered_map>

namespace engine {

class Texture;

// Engine textures on the GPU, uploaded with mipmaps on first use (a texture is taken to keep its
// pixels once drawn), plus a white texture that stands in for "none" so every draw samples one. UI
// sprites are found by resource path; a path that does not load is reported once and draws its colour.
class GlTextureCache {
 public:
  GlTextureCache();
  ~GlTextureCache();
  GlTextureCache(const GlTextureCache&) = delete;
  GlTextureCache& operator=(const GlTextureCache&) = delete;

  // The GL texture for `texture`, or the white one for null.
  GLuint Get(const std::shared_ptr<Texture>& texture);
  GLuint white() const { return _white; }
  // The sprite at a resource path ("Sprites/Heart"), or null when it does not load.
  std::shared_ptr<Texture> Sprite(const std::string& path);
  void Sweep();

 private:
  struct Entry {
    std::weak_ptr<Texture> texture;
    GLuint id = 0;
  };
  std::unordered_map<const Texture*, Entry> _entries;
  std::unordered_map<std::string, std::shared_ptr<Texture>> _sprites;  // null: failed, reported
  GLuint _white = 0;
};

}  // namespace engine
