#pragma once
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/content/Asset.h"
#include "engine/content/Registry.h"
#include "engine/math/Math.h"
#include "engine/render/Shader.h"
#include "engine/render/Texture.h"

namespace engine {

// Named values of one kind, keyed by Shader::PropertyToID ids. A handful per material, so a flat list.
template <class T>
struct MaterialProperties {
  std::vector<std::pair<int, T>> entries;

  const T* Find(int id) const {
    for (auto& [k, v] : entries)
      if (k == id) return &v;
    return nullptr;
  }
  void Set(int id, T value) {
    for (auto& [k, v] : entries)
      if (k == id) {
        v = std::move(value);
        return;
      }
    entries.emplace_back(id, std::move(value));
  }
};

// How a mesh is drawn: a shader name and its properties by name ("_BaseColor", "_BaseMap", "_MainTex",
// "_EmissionColor"). Content authors it as
//   {"type": "Material", "shader": "Lit", "colors": {"_BaseColor": [1, 0, 0]},
//    "floats": {"_Smoothness": 0.5}, "textures": {"_BaseMap": "Textures/Face01"}}
// A material loaded by path is shared by every renderer that names it; Renderer::material() gives a
// renderer its own copy before it changes anything.
class Material : public Asset {
 public:
  Material() = default;
  explicit Material(std::string shaderName) : shader(std::move(shaderName)) {}

  // The shader the back end draws with: "Lit" (default), "Unlit", "Skybox", "Particle", "Trail".
  std::string shader = "Lit";
  MaterialProperties<Color> colors;
  MaterialProperties<float> floats;
  MaterialProperties<std::shared_ptr<Texture>> textures;

  // The resource path's last segment unless set; copies made for a renderer end in " (Instance)".
  std::string name() const;
  void SetName(std::string name) { _name = std::move(name); }

  bool HasProperty(const std::string& name) const { return HasProperty(Shader::PropertyToID(name)); }
  bool HasProperty(int id) const { return colors.Find(id) || floats.Find(id) || textures.Find(id); }

  // An unset colour reads as transparent black, an unset float as 0, an unset texture as none.
  Color GetColor(const std::string& name) const { return GetColor(Shader::PropertyToID(name)); }
  Color GetColor(int id) const;
  void SetColor(const std::string& name, Color c) { SetColor(Shader::PropertyToID(name), c); }
  void SetColor(int id, Color c) { colors.Set(id, c); }
  float GetFloat(const std::string& name) const { return GetFloat(Shader::PropertyToID(name)); }
  float GetFloat(int id) const;
  void SetFloat(const std::string& name, float v) { SetFloat(Shader::PropertyToID(name), v); }
  void SetFloat(int id, float v) { floats.Set(id, v); }
  std::shared_ptr<Texture> GetTexture(const std::string& name) const { return GetTexture(Shader::PropertyToID(name)); }
  std::shared_ptr<Texture> GetTexture(int id) const;
  void SetTexture(const std::string& name, std::shared_ptr<Texture> t) {
    SetTexture(Shader::PropertyToID(name), std::move(t));
  }
  void SetTexture(int id, std::shared_ptr<Texture> t) { textures.Set(id, std::move(t)); }

  // The main colour is "_BaseColor".
  Color color() const { return GetColor(BaseColorId()); }
  void SetColor(Color c) { SetColor(BaseColorId(), c); }
  // The texture drawn: "_BaseMap", or "_MainTex" when no base map is set.
  std::shared_ptr<Texture> mainTexture() const;

  static int BaseColorId();
  static int BaseMapId();
  static int MainTexId();
  static int EmissionColorId();

 private:
  std::string _name;
};

// Content: {"_BaseColor": [1, 0, 0], ...}, each value read as T.
template <class T>
struct FieldCodec<MaterialProperties<T>> {
  static void Read(MaterialProperties<T>& out, const Json& j, ReadContext& ctx) {
    if (!j.is_object()) ctx.Fail("an object of property names and values");
    out.entries.clear();
    for (auto it = j.begin(); it != j.end(); ++it) {
      ctx.Push(it.key());
      T value{};
      FieldCodec<T>::Read(value, it.value(), ctx);
      out.Set(Shader::PropertyToID(it.key()), std::move(value));
      ctx.Pop();
    }
  }
};

}  // namespace engine
