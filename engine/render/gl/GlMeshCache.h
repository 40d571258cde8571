#pragma once
#include <epoxy/gl.h>

#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/render/Mesh.h"

namespace engine {

// Meshes on the GPU: one vertex array per mesh with its vertices (position, normal, uv) and every
// submesh's indices in one element buffer. The instance attributes (locations 3 to 11) read the
// instance buffer that BindInstances points them at. A mesh whose parts changed since its upload is
// uploaded again; entries of meshes that are gone are freed by Sweep. A mesh with round parts may also
// have a low-detail copy (LowDetailMesh) with the same submeshes.
class GlMeshCache {
 public:
  struct Submesh {
    GLsizei count = 0;
    size_t offset = 0;  // bytes into the element buffer
  };
  struct Entry {
    std::weak_ptr<Mesh> mesh;
    std::vector<MeshPart> parts;  // as uploaded
    int slices = 0;               // of a low-detail copy; 0 for the full mesh
    GLuint vao = 0, vertices = 0, elements = 0;
    std::vector<Submesh> submeshes;
  };

  GlMeshCache() = default;
  ~GlMeshCache();
  GlMeshCache(const GlMeshCache&) = delete;
  GlMeshCache& operator=(const GlMeshCache&) = delete;

  // The uploaded mesh, uploading it first when needed; null for a mesh with no triangles.
  const Entry* Get(const std::shared_ptr<Mesh>& mesh);
  // The mesh with its round parts `slices` around; the full mesh when it has no round parts.
  const Entry* GetLowDetail(const std::shared_ptr<Mesh>& mesh, int slices);
  // Points the instance attributes of `entry`'s vertex array at `buffer`, starting `firstInstance`
  // instances in.
  static void BindInstances(const Entry& entry, GLuint buffer, size_t firstInstance);
  void Sweep();

 private:
  // `e` (new when `added`) made current for `mesh` at `slices` (0: full detail).
  static const Entry* Current(Entry& e, bool added, const std::shared_ptr<Mesh>& mesh, int slices);
  static void Upload(Entry& entry, const std::vector<Vector3>& positions, const std::vector<Vector3>& normals,
                     const std::vector<Vector2>& uvs, const std::vector<const std::vector<uint32_t>*>& submeshes);
  static void Free(Entry& entry);
  std::unordered_map<const Mesh*, Entry> _entries;
  std::map<std::pair<const Mesh*, int>, Entry> _lowDetail;  // by mesh and slices
};

}  // namespace engine
