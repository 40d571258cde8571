/*
 * Turns template JSON into live objects and checks such JSON when it is read. Both Instantiate
 * overloads go through Build, which adds the objects, places the root, resolves references and
 * then activates, in that order. ReadTemplateAsset runs the same add and resolve steps in dry-read
 * mode and never activates.
 */
#include "engine/content/Template.h"

#include "engine/content/ContentBuilder.h"

namespace engine {
namespace {

std::string FileOf(const Template& t) {
  return t.path().empty() ? std::string("template") : "resources/" + t.path() + ".json";
}

// position and rotation must be both null or both set: only position is tested before both are
// dereferenced.
GameObject* Build(const Template& original, Transform* parent, const Vector3* position, const Quaternion* rotation) {
  ContentBuilder builder(ContentBuilder::Mode::Build);
  GameObject* go = builder.AddTemplate(original.root(), FileOf(original), parent);
  // Placed before any hook runs, so creation hooks see the final placement.
  if (position) {
    go->transform()->SetPosition(*position);
    go->transform()->SetRotation(*rotation);
  }
  builder.ResolveReferences();
  builder.Activate();
  return go;
}

}  // namespace

GameObject* Instantiate(const Template& original, Transform* parent) {
  return Build(original, parent, nullptr, nullptr);
}

GameObject* Instantiate(const Template& original, const Vector3& position, const Quaternion& rotation,
                        Transform* parent) {
  return Build(original, parent, &position, &rotation);
}

std::shared_ptr<Template> ReadTemplateAsset(Json doc, const std::string& file) {
  ContentReader r(file);
  for (auto& [key, value] : doc.items())
    if (key != "type" && key != "root") {
      r.Push(key);
      // The key is pushed first so that the error points at it.
      r.Fail("a key of a template (type, root)");
    }
  auto root = doc.find("root");
  // Relies on Fail not returning, since root is dereferenced below.
  if (root == doc.end()) r.Fail("a template {\"type\": \"Template\", \"root\": <object>}");
  auto tmpl = std::make_shared<Template>();
  tmpl->SetRoot(std::move(*root));
  // A broken template fails here, when it loads, rather than at its first instantiation.
  ContentBuilder check(ContentBuilder::Mode::DryRead);
  check.AddTemplate(tmpl->root(), file, nullptr);
  check.ResolveReferences();
  return tmpl;
}

}  // namespace engine
