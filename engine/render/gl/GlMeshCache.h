#pragma once
#include <epoxy/gl.h>

#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/render/Mesh.h"

namespace engine {

// Meshes on the GPU: one vertex array per mesh with its vertices (position, normal, uv) and every
// submesh's indices in one element buffer. The instance attributes (locations 3 to 11) read the
// instance buffer that BindInstances points them at. A mesh whose parts changed since its upload is
// uploaded again; entries of meshes that are gone are freed by Sweep.
class GlMeshCache {
 public:
  struct Submesh {
    GLsizei count = 0;
    size_t offset = 0;  // bytes into the element buffer
  };
  struct Entry {
    std::weak_ptr<Mesh> mesh;
    std::vector<MeshPart> parts;  // as uploaded
    GLuint vao = 0, vertices = 0, elements = 0;
    std::vector<Submesh> submeshes;
  };

  GlMeshCache() = default;
  ~GlMeshCache();
  GlMeshCache(const GlMeshCache&) = delete;
  GlMeshCache& operator=(const GlMeshCache&) = delete;

  // The uploaded mesh, uploading it first when needed; null for a mesh with no triangles.
  const Entry* Get(const std::shared_ptr<Mesh>& mesh);
  // Points the instance attributes of `entry`'s vertex array at `buffer`, starting `firstInstance`
  // instances in.
  static void BindInstances(const Entry& entry, GLuint buffer, size_t firstInstance);
  void Sweep();

 private:
  void Upload(Entry& entry, const Mesh& mesh);
  static void Free(Entry& entry);
  std::unordered_map<const Mesh*, Entry> _entries;
};

}  // namespace engine
