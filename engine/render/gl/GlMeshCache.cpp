/*
 * Keeps vertex arrays for meshes and uploads one only when its cached entry no longer matches. Get
 * and GetLowDetail find or create an entry in their own map, then Current compares it with the
 * mesh and calls Upload when it is stale. The maps are keyed by raw address and the entries hold
 * weak pointers, so the cache keeps no mesh alive. BindInstances must run before an entry is
 * drawn, because Upload enables the instance attributes without giving them a buffer.
 */
#include "engine/render/gl/GlMeshCache.h"

#include <cstdint>

#include "engine/render/gl/DrawBatcher.h"
#include "engine/render/gl/LowDetailMesh.h"

namespace engine {
namespace {

// Order counts and values are compared exactly, so swapping two parts or nudging one by the
// smallest amount causes a new upload.
bool SameParts(const std::vector<MeshPart>& a, const std::vector<MeshPart>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i].shape != b[i].shape || !(a[i].size == b[i].size) || !(a[i].position == b[i].position) ||
        !(a[i].rotation == b[i].rotation) || a[i].submesh != b[i].submesh || !(a[i].uvOffset == b[i].uvOffset) ||
        !(a[i].uvScale == b[i].uvScale))
      return false;
  return true;
}

// With a buffer bound, GL reads the pointer argument as a byte offset into it, hence the cast.
const void* Offset(size_t bytes) { return reinterpret_cast<const void*>(static_cast<uintptr_t>(bytes)); }

}  // namespace

GlMeshCache::~GlMeshCache() {
  for (auto& [mesh, entry] : _entries) Free(entry);
  for (auto& [mesh, entry] : _lowDetail) Free(entry);
}

// Zeroing the names makes a second call harmless, which Upload relies on when it frees a fresh or
// empty entry.
void GlMeshCache::Free(Entry& e) {
  if (e.vao) glDeleteVertexArrays(1, &e.vao);
  if (e.vertices) glDeleteBuffers(1, &e.vertices);
  if (e.elements) glDeleteBuffers(1, &e.elements);
  e.vao = e.vertices = e.elements = 0;
}

const GlMeshCache::Entry* GlMeshCache::Get(const std::shared_ptr<Mesh>& mesh) {
  if (!mesh) return nullptr;
  // One lookup both finds and creates; `added` tells Current that the entry is still blank.
  auto [it, added] = _entries.try_emplace(mesh.get());
  return Current(it->second, added, mesh, 0);
}

const GlMeshCache::Entry* GlMeshCache::GetLowDetail(const std::shared_ptr<Mesh>& mesh, int slices) {
  // A mesh without round parts shares the full entry instead of storing a copy for each slice
  // count.
  if (!mesh || !LowDetailMesh::HasRoundParts(mesh->parts)) return Get(mesh);
  auto [it, added] = _lowDetail.try_emplace({mesh.get(), slices});
  return Current(it->second, added, mesh, slices);
}

const GlMeshCache::Entry* GlMeshCache::Current(Entry& e, bool added, const std::shared_ptr<Mesh>& mesh, int slices) {
  // A dead mesh's address may come back for a new one.
  const bool stale = added || e.mesh.lock() != mesh || e.slices != slices || !SameParts(e.parts, mesh->parts);
  // An entry without submeshes is kept as well, so an empty mesh is remembered and not uploaded
  // again at each request.
  if (!stale) return e.submeshes.empty() ? nullptr : &e;
  e.mesh = mesh;
  e.parts = mesh->parts;
  e.slices = slices;
  if (slices > 0) {
    const LowDetailMesh low = LowDetailMesh::Build(mesh->parts, slices);
    std::vector<const std::vector<uint32_t>*> submeshes;
    // Only pointers are gathered, so `low` has to outlive the Upload call below.
    for (const auto& tri : low.submeshes) submeshes.push_back(&tri);
    Upload(e, low.vertices, low.normals, low.uv, submeshes);
  } else {
    std::vector<const std::vector<uint32_t>*> submeshes;
    for (int i = 0; i < mesh->subMeshCount(); ++i) submeshes.push_back(&mesh->triangles(i));
    Upload(e, mesh->vertices(), mesh->normals(), mesh->uv(), submeshes);
  }
  return e.submeshes.empty() ? nullptr : &e;
}

void GlMeshCache::Upload(Entry& e, const std::vector<Vector3>& positions, const std::vector<Vector3>& normals,
                         const std::vector<Vector2>& uvs, const std::vector<const std::vector<uint32_t>*>& submeshes) {
  Free(e);
  e.submeshes.clear();
  // Leaves the submesh list empty, which Current reports as null.
  if (positions.empty()) return;
  std::vector<float> interleaved;
  interleaved.reserve(positions.size() * 8);
  for (size_t i = 0; i < positions.size(); ++i) {
    // Short normal or uv arrays are padded, with an up normal and a zero uv, so each vertex still
    // fills 8 floats.
    const Vector3 n = i < normals.size() ? normals[i] : Vector3::Up();
    const Vector2 t = i < uvs.size() ? uvs[i] : Vector2{};
    interleaved.insert(interleaved.end(), {positions[i].x, positions[i].y, positions[i].z, n.x, n.y, n.z, t.x, t.y});
  }
  std::vector<uint32_t> indices;
  for (const std::vector<uint32_t>* tri : submeshes) {
    // The offset is taken before the indices are appended: submeshes of 36 and 12 indices start at
    // bytes 0 and 144.
    e.submeshes.push_back({static_cast<GLsizei>(tri->size()), indices.size() * sizeof(uint32_t)});
    indices.insert(indices.end(), tri->begin(), tri->end());
  }

  glGenVertexArrays(1, &e.vao);
  glBindVertexArray(e.vao);
  glGenBuffers(1, &e.vertices);
  glBindBuffer(GL_ARRAY_BUFFER, e.vertices);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(interleaved.size() * sizeof(float)), interleaved.data(),
               GL_STATIC_DRAW);
  constexpr GLsizei kStride = 8 * sizeof(float);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, kStride, Offset(0));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, kStride, Offset(3 * sizeof(float)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, kStride, Offset(6 * sizeof(float)));
  glGenBuffers(1, &e.elements);
  // The element buffer binding is stored in the vertex array, so that array must be bound at this
  // point.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, e.elements);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(uint32_t)), indices.data(),
               GL_STATIC_DRAW);
  // A divisor of 1 advances these attributes once per instance instead of once per vertex.
  for (GLuint loc = 3; loc <= 11; ++loc) {
    glEnableVertexAttribArray(loc);
    glVertexAttribDivisor(loc, 1);
  }
  // Unbound so that later attribute or element buffer calls do not alter this mesh's array.
  glBindVertexArray(0);
}

void GlMeshCache::BindInstances(const Entry& e, GLuint buffer, size_t firstInstance) {
  constexpr GLsizei kStride = sizeof(MeshInstance);
  // The first instance is chosen by shifting the attribute offsets, as OpenGL 3.3 has no
  // base-instance draw call. Each batch therefore points the attributes anew.
  const size_t base = firstInstance * sizeof(MeshInstance);
  glBindVertexArray(e.vao);
  glBindBuffer(GL_ARRAY_BUFFER, buffer);
  // A matrix attribute takes one location per column: column 2 of the model matrix is location 5,
  // 32 bytes into it.
  for (GLuint c = 0; c < 4; ++c)
    glVertexAttribPointer(3 + c, 4, GL_FLOAT, GL_FALSE, kStride,
                          Offset(base + offsetof(MeshInstance, model) + c * 4 * sizeof(float)));
  for (GLuint c = 0; c < 3; ++c)
    glVertexAttribPointer(7 + c, 3, GL_FLOAT, GL_FALSE, kStride,
                          Offset(base + offsetof(MeshInstance, normal) + c * 3 * sizeof(float)));
  glVertexAttribPointer(10, 4, GL_FLOAT, GL_FALSE, kStride, Offset(base + offsetof(MeshInstance, color)));
  glVertexAttribPointer(11, 4, GL_FLOAT, GL_FALSE, kStride, Offset(base + offsetof(MeshInstance, emission)));
}

void GlMeshCache::Sweep() {
  auto sweep = [](auto& entries) {
    for (auto it = entries.begin(); it != entries.end();) {
      if (it->second.mesh.expired()) {
        Free(it->second);
        // Erasing returns the next entry, so the iterator advances only in the other branch.
        it = entries.erase(it);
      } else {
        ++it;
      }
    }
  };
  sweep(_entries);
  sweep(_lowDetail);
}

}  // namespace engine
