#pragma once
// Builders for the JSON of templates and materials, in the key order the committed files have.
#include <array>
#include <string>

#include "app/tools/lib/Json.h"
#include "engine/math/Math.h"

namespace tools {

using engine::Vector3;

Json Arr(Vector3 v);
Json Ref(const std::string& path);

// {"name", "tag" (when given), "position", "components": [], "children": []}.
Json Object(const std::string& name, Vector3 position, const std::string& tag = "");
// A MeshFilter of `shape` and `size` and a MeshRenderer with `material` (a resource path).
void AddMesh(Json& object, const std::string& shape, Vector3 size, const std::string& material);
// An object that is only seen: a mesh, turned by `euler` degrees when given, no children.
Json Visual(const std::string& name, Vector3 position, const std::string& shape, Vector3 size,
            const std::string& material, Vector3 euler = {});

struct MaterialSpec {
  std::string path;  // resource path, also where the file goes
  std::string shader;
  std::array<float, 4> color;
  float smoothness = -1;                         // below 0: not written
  std::array<float, 4> emission = {0, 0, 0, 0};  // alpha 0: none
  std::string texture = {};                      // "_BaseMap", when given
};
Json MaterialJson(const MaterialSpec& m);

}  // namespace tools
