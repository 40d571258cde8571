/*
 * Answers lookups of a material's name, properties and main texture, searching its flat lists by
 * property id and giving neutral values for what is not set. It also registers the type for
 * content loading.
 */
#include "engine/render/Material.h"

namespace engine {

std::string Material::name() const {
  if (!_name.empty()) return _name;
  // A path of "Textures/Face01" gives "Face01"; one without a slash is used whole.
  const std::string& p = path();
  auto slash = p.find_last_of('/');
  return slash == std::string::npos ? p : p.substr(slash + 1);
}

Color Material::GetColor(int id) const {
  const Color* c = colors.Find(id);
  return c ? *c : Color(0, 0, 0, 0);
}

float Material::GetFloat(int id) const {
  const float* f = floats.Find(id);
  return f ? *f : 0.0f;
}

std::shared_ptr<Texture> Material::GetTexture(int id) const {
  const std::shared_ptr<Texture>* t = textures.Find(id);
  return t ? *t : nullptr;
}

std::shared_ptr<Texture> Material::mainTexture() const {
  // A base map set to null falls through just like one that was not set.
  if (auto t = GetTexture(BaseMapId())) return t;
  return GetTexture(MainTexId());
}

// Each of these ids is looked up by name once, on the first call, and kept.
int Material::BaseColorId() {
  static const int id = Shader::PropertyToID("_BaseColor");
  return id;
}
int Material::BaseMapId() {
  static const int id = Shader::PropertyToID("_BaseMap");
  return id;
}
int Material::MainTexId() {
  static const int id = Shader::PropertyToID("_MainTex");
  return id;
}
int Material::EmissionColorId() {
  static const int id = Shader::PropertyToID("_EmissionColor");
  return id;
}

namespace {
Registrar reg([] {
  RegisterAsset<Material>("Material")
      .Field("shader", &Material::shader)
      .Field("colors", &Material::colors)
      .Field("floats", &Material::floats)
      .Field("textures", &Material::textures);
});
}  // namespace

}  // namespace engine
