#include "engine/render/gl/DrawBatcher.h"

#include <algorithm>
#include <cstring>
#include <tuple>

namespace engine {
namespace {

float Determinant3(const Matrix4x4& m) {
  const float* a = m.m;
  return a[0] * (a[5] * a[10] - a[9] * a[6]) - a[4] * (a[1] * a[10] - a[9] * a[2]) + a[8] * (a[1] * a[6] - a[5] * a[2]);
}

bool SameBatch(const MeshDraw& a, bool mirroredA, const MeshDraw& b, bool mirroredB) {
  return a.mesh == b.mesh && a.slices == b.slices && a.submesh == b.submesh && a.look.shader == b.look.shader &&
         a.look.texture == b.look.texture && a.look.transparent == b.look.transparent && mirroredA == mirroredB;
}

auto OpaqueKey(const MeshDraw& d, bool mirrored) {
  return std::make_tuple(static_cast<int>(d.look.shader), d.look.texture.get(), d.mesh.get(), d.slices, d.submesh,
                         mirrored);
}

void CopyColor(float* out, Color c) {
  out[0] = c.r;
  out[1] = c.g;
  out[2] = c.b;
  out[3] = c.a;
}

}  // namespace

std::array<float, 9> NormalMatrix(const Matrix4x4& model) {
  // Columns of the upper 3x3.
  const Vector3 c0{model.m[0], model.m[1], model.m[2]};
  const Vector3 c1{model.m[4], model.m[5], model.m[6]};
  const Vector3 c2{model.m[8], model.m[9], model.m[10]};
  // The cofactor matrix is det * inverse-transpose; its columns are cross products of the columns.
  Vector3 n0 = Vector3::Cross(c1, c2), n1 = Vector3::Cross(c2, c0), n2 = Vector3::Cross(c0, c1);
  if (Determinant3(model) < 0) n0 = -n0, n1 = -n1, n2 = -n2;
  return {n0.x, n0.y, n0.z, n1.x, n1.y, n1.z, n2.x, n2.y, n2.z};
}

void DrawBatcher::Clear() {
  _draws.clear();
  _batches.clear();
  _instances.clear();
}

void DrawBatcher::Add(MeshDraw draw) {
  if (draw.mesh) _draws.push_back(std::move(draw));
}

void DrawBatcher::Build(Vector3 eye) {
  _batches.clear();
  _instances.clear();
  std::vector<bool> mirrored(_draws.size());
  std::vector<float> distance(_draws.size());
  _order.clear();
  for (uint32_t i = 0; i < _draws.size(); ++i) {
    mirrored[i] = Determinant3(_draws[i].model) < 0;
    const Matrix4x4& m = _draws[i].model;
    distance[i] = (Vector3{m.m[12], m.m[13], m.m[14]} - eye).SqrMagnitude();
    _order.push_back(i);
  }
  // Opaque first, grouped by surface then mesh; transparent after, far to near. Stable, so instances of
  // one batch keep the order the scene walk found them in. (Sorting opaque instances near to far was
  // measured on llvmpipe: the scene has too little overdraw for it to pay.)
  std::stable_sort(_order.begin(), _order.end(), [&](uint32_t a, uint32_t b) {
    const bool ta = _draws[a].look.transparent, tb = _draws[b].look.transparent;
    if (ta != tb) return !ta;
    if (ta) return distance[a] > distance[b];
    return OpaqueKey(_draws[a], mirrored[a]) < OpaqueKey(_draws[b], mirrored[b]);
  });

  _instances.reserve(_order.size());
  uint32_t previous = 0;
  for (uint32_t i : _order) {
    const MeshDraw& d = _draws[i];
    if (_batches.empty() || !SameBatch(_draws[previous], mirrored[previous], d, mirrored[i])) {
      MeshBatch b;
      b.mesh = d.mesh;
      b.submesh = d.submesh;
      b.shader = d.look.shader;
      b.texture = d.look.texture;
      b.transparent = d.look.transparent;
      b.mirrored = mirrored[i];
      b.slices = d.slices;
      b.firstInstance = static_cast<uint32_t>(_instances.size());
      _batches.push_back(std::move(b));
    }
    ++_batches.back().instanceCount;
    previous = i;
    MeshInstance inst;
    std::memcpy(inst.model, d.model.m, sizeof inst.model);
    const auto normal = NormalMatrix(d.model);
    std::memcpy(inst.normal, normal.data(), sizeof inst.normal);
    CopyColor(inst.color, d.look.color);
    CopyColor(inst.emission, d.look.emission);
    inst.emission[3] = d.look.smoothness;
    _instances.push_back(inst);
  }
}

}  // namespace engine
