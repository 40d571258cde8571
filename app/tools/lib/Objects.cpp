/*
 * Assembles the JSON nodes for scene objects, their meshes and materials. Json keeps keys in
 * insertion order, so the order of statements here is the key order of the written text, and
 * reordering them changes the output. Visual starts from Object and lets AddMesh append to its
 * components.
 */
#include "app/tools/lib/Objects.h"

namespace tools {

Json Arr(Vector3 v) { return Json::array({v.x, v.y, v.z}); }

Json Ref(const std::string& path) { return Json{{"ref", path}}; }

Json Object(const std::string& name, Vector3 position, const std::string& tag) {
  Json o{{"name", name}};
  if (!tag.empty()) o["tag"] = tag;
  o["position"] = Arr(position);
  o["components"] = Json::array();
  o["children"] = Json::array();
  return o;
}

void AddMesh(Json& object, const std::string& shape, Vector3 size, const std::string& material) {
  object["components"].push_back(Json{{"type", "MeshFilter"}, {"shape", shape}, {"size", Arr(size)}});
  object["components"].push_back(Json{{"type", "MeshRenderer"}, {"materials", Json::array({material})}});
}

Json Visual(const std::string& name, Vector3 position, const std::string& shape, Vector3 size,
            const std::string& material, Vector3 euler) {
  Json o = Object(name, position);
  AddMesh(o, shape, size, material);
  // Added after the components, so the key follows them; a zero rotation is left out altogether.
  if (euler.Magnitude() > 0) o["rotation"] = Arr(euler);
  o.erase("children");
  return o;
}

Json MaterialJson(const MaterialSpec& m) {
  Json j{{"type", "Material"}, {"shader", m.shader}};
  j["colors"] = Json{{"_BaseColor", Json::array({m.color[0], m.color[1], m.color[2], m.color[3]})}};
  if (m.emission[3] > 0)
    j["colors"]["_EmissionColor"] = Json::array({m.emission[0], m.emission[1], m.emission[2], m.emission[3]});
  // A smoothness of exactly 0 is written; only negative values are skipped.
  if (m.smoothness >= 0) j["floats"] = Json{{"_Smoothness", m.smoothness}};
  if (!m.texture.empty()) j["textures"] = Json{{"_BaseMap", m.texture}};
  return j;
}

}  // namespace tools
