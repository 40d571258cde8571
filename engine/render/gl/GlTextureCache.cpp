/*
 * Maps engine textures to GL names and sprite paths to engine textures. Get uploads on first use
 * and keeps only a weak reference, so the cache does not keep those textures alive; Sweep later
 * frees the GL side of the dead ones. Sprites are held strongly and so stay until the cache goes.
 * A GL context must be current from construction to destruction.
 */
#include "engine/render/gl/GlTextureCache.h"

#include <exception>

#include "engine/content/Resources.h"
#include "engine/core/Log.h"
#include "engine/render/Texture.h"

namespace engine {
namespace {

GLuint Upload(int width, int height, const void* pixels) {
  GLuint id = 0;
  glGenTextures(1, &id);
  glBindTexture(GL_TEXTURE_2D, id);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  // Rows are bottom first, as GL expects.
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
  glGenerateMipmap(GL_TEXTURE_2D);
  return id;
}

}  // namespace

GlTextureCache::GlTextureCache() {
  const unsigned char white[4] = {255, 255, 255, 255};
  _white = Upload(1, 1, white);
}

GlTextureCache::~GlTextureCache() {
  for (auto& [texture, entry] : _entries) glDeleteTextures(1, &entry.id);
  glDeleteTextures(1, &_white);
}

GLuint GlTextureCache::Get(const std::shared_ptr<Texture>& texture) {
  if (!texture || texture->width() < 1 || texture->height() < 1) return _white;
  auto [it, added] = _entries.try_emplace(texture.get());
  Entry& e = it->second;
  // A reused address finds the entry of a dead texture; the weak reference exposes it, and the old
  // GL texture is deleted before the new upload.
  if (added || e.texture.lock() != texture) {
    if (e.id) glDeleteTextures(1, &e.id);
    e.texture = texture;
    e.id = Upload(texture->width(), texture->height(), texture->pixels().data());
  }
  return e.id;
}

std::shared_ptr<Texture> GlTextureCache::Sprite(const std::string& path) {
  auto it = _sprites.find(path);
  if (it != _sprites.end()) return it->second;
  std::shared_ptr<Texture> texture;
  std::string problem;
  try {
    std::shared_ptr<Asset> asset = Resources::Load(path);
    texture = std::dynamic_pointer_cast<Texture>(asset);
    if (!asset)
      problem = "no such resource";
    else if (!texture)
      problem = "not an image";
  } catch (const std::exception& e) {
    problem = e.what();
  }
  if (!texture) Log::WarningF("UI sprite \"{}\" cannot be drawn ({}); showing its colour", path, problem);
  // Failures are stored as null too, so a bad path is neither loaded nor logged again every frame.
  _sprites.emplace(path, texture);
  return texture;
}

void GlTextureCache::Sweep() {
  for (auto it = _entries.begin(); it != _entries.end();) {
    if (it->second.texture.expired()) {
      glDeleteTextures(1, &it->second.id);
      it = _entries.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace engine
