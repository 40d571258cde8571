/*
 * Builds scenes and templates from JSON into a tree of nodes, each backed by a game object unless
 * the build is dry. Adding a scene or template creates the objects, with the top-level ones
 * inactive, and collects references to other objects by path. ResolveReferences then looks the
 * paths up once the whole tree exists, and Activate switches the top-level objects on. A dry build
 * walks the same entries to check them and creates no objects. A build destroyed before Activate
 * removes what it made.
 */
#include "engine/content/ContentBuilder.h"

#include <algorithm>
#include <string_view>

#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace engine {
namespace {

constexpr std::string_view kObjectKeys[] = {"name",  "tag",        "active",   "position", "rotation",
                                            "scale", "components", "children", "template"};
// Spells out the keys above for the error message, so a new key must be added in both places.
constexpr const char* kObjectKeyList =
    "a key of an object entry (name, tag, active, position, rotation, scale, components, children, template)";

bool IsObjectKey(const std::string& key) {
  return std::find(std::begin(kObjectKeys), std::end(kObjectKeys), key) != std::end(kObjectKeys);
}

template <class T>
T ReadValue(ContentReader& r, const Json& value, const char* key) {
  // Puts the key on the reader's path while the value is read, so that a failure in the codec
  // points at it.
  ContentKey k(r, std::string(key));
  T out{};
  FieldCodec<T>::Read(out, value, r);
  return out;
}

const char* KindText(TypeKind kind) {
  switch (kind) {
    case TypeKind::Component: return "a component";
    case TypeKind::Record: return "a record";
    case TypeKind::Asset: return "a data asset";
  }
  return "another";
}

// Fail is relied on not to return: the lines after each check use what it has just established. A
// missing \"type\" is reported at the entry, a wrong one at the \"type\" key.
const TypeInfo& ComponentType(const Json& entry, ContentReader& r) {
  if (!entry.is_object()) r.Fail("a component entry {\"type\": \"Name\", <field>: <value>, ...}");
  auto it = entry.find("type");
  if (it == entry.end()) r.Fail("a component entry with a \"type\"");
  ContentKey k(r, std::string("type"));
  if (!it->is_string()) r.Fail("a component type name");
  const std::string& name = it->get_ref<const std::string&>();
  const TypeInfo* info = Registry::Find(name);
  if (!info) r.Fail("a registered component type (\"" + name + "\" is not registered)");
  if (info->kind != TypeKind::Component)
    r.Fail("a component type (\"" + name + "\" is " + KindText(info->kind) + " type)");
  return *info;
}

// Empty parts are kept: \"A//B\" gives \"A\", \"\" and \"B\", and an empty path gives one empty
// part, so the result has at least one element. The parts are views into `path`, which must
// outlive them.
std::vector<std::string_view> Split(std::string_view path) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  while (true) {
    size_t slash = path.find('/', start);
    if (slash == std::string_view::npos) {
      parts.push_back(path.substr(start));
      return parts;
    }
    parts.push_back(path.substr(start, slash - start));
    start = slash + 1;
  }
}

// Among siblings of the same name the first one built wins, so later ones cannot be reached by
// path.
ContentNode* ChildNamed(const std::vector<ContentNode*>& nodes, std::string_view name) {
  for (ContentNode* n : nodes)
    if (n->name == name) return n;
  return nullptr;
}

}  // namespace

// A map passed in is borrowed and must outlive the builder; without one, the builder keeps its
// assets itself.
ContentBuilder::ContentBuilder(Mode mode, AssetMap* assets) : _mode(mode), _assets(assets ? assets : &_ownAssets) {}

ContentBuilder::~ContentBuilder() {
  // Set by Activate and by Discard, so it really means that nothing is left to clear away.
  if (_activated) return;
  // Reached when a build fails part-way, with its error on the way out: nothing may be thrown here.
  try {
    Discard();
  } catch (const std::exception& e) {
    Log::ErrorF("Content: a failed build could not be cleared away: {}", e.what());
  } catch (...) {
    Log::Error("Content: a failed build could not be cleared away");
  }
}

ContentReader& ContentBuilder::NewReader(std::string file, std::vector<std::string> base, ContentScope& scope) {
  // Deferred references keep the addresses of their reader and scope, so neither container may
  // move its elements when it grows.
  return _readers.emplace_back(std::move(file), std::move(base), this, &scope);
}

ContentScope& ContentBuilder::NewScope(bool isTemplate) {
  ContentScope& s = _scopes.emplace_back();
  s.isTemplate = isTemplate;
  return s;
}

void ContentBuilder::AddScene(const Json& doc, const std::string& file, Transform* parent,
                              const std::function<void(float)>& progress) {
  _parent = parent;
  ContentScope& scope = NewScope(false);
  ContentReader& r = NewReader(file, {}, scope);
  constexpr const char* kShape = "a scene {\"type\": \"Scene\", \"objects\": [<object>, ...]}";
  if (!doc.is_object()) r.Fail(kShape);
  // Unknown keys are refused, so a misspelt one fails here instead of being ignored.
  for (auto& [key, value] : doc.items())
    if (key != "type" && key != "objects") {
      r.Push(key);
      r.Fail("a key of a scene (type, objects)");
    }
  auto type = doc.find("type");
  if (type == doc.end()) r.Fail(kShape);
  if (!type->is_string() || type->get_ref<const std::string&>() != "Scene") {
    r.Push("type");
    r.Fail("\"Scene\"");
  }
  auto objects = doc.find("objects");
  if (objects == doc.end()) r.Fail(kShape);
  ContentKey k(r, std::string("objects"));
  if (!objects->is_array()) r.Fail("an array of objects");
  const size_t n = objects->size();
  for (size_t i = 0; i < n; ++i) {
    ContentKey ki(r, i);
    BuildObject((*objects)[i], r, scope, nullptr, 0, true);
    // Counts finished objects: a scene of four reports 0.25, 0.5, 0.75 and 1.
    if (progress) progress(static_cast<float>(i + 1) / static_cast<float>(n));
  }
  // An empty scene has no steps to report, so its completion is told here.
  if (progress && n == 0) progress(1.0f);
}

GameObject* ContentBuilder::AddTemplate(const Json& root, const std::string& file, Transform* parent) {
  _parent = parent;
  ContentScope& scope = NewScope(true);
  // The entry sits under the file's \"root\" key, so the reader starts there to give error
  // positions that match the file.
  ContentReader& r = NewReader(file, {"root"}, scope);
  return BuildObject(root, r, scope, nullptr, 0, true)->object;
}

ContentNode* ContentBuilder::BuildObject(const Json& entry, ContentReader& r, ContentScope& scope, ContentNode* parent,
                                         int depth, bool topLevel) {
  // Both children and template instances add one to the depth, so a template nested in itself ends
  // here rather than recursing without end.
  if (depth > kMaxDepth) r.Fail("objects and templates nested at most " + std::to_string(kMaxDepth) + " deep");
  if (!entry.is_object()) r.Fail("an object entry {\"name\": \"Name\", ...}");
  for (auto& [key, value] : entry.items())
    if (!IsObjectKey(key)) {
      r.Push(key);
      r.Fail(kObjectKeyList);
    }

  ContentNode* node = nullptr;
  if (auto it = entry.find("template"); it != entry.end()) {
    // An instance: the template's root entry builds the object, then this entry overrides and appends.
    std::shared_ptr<Template> tmpl;
    {
      ContentKey k(r, std::string("template"));
      if (!it->is_string()) r.Fail("a template's resource path");
      const std::string& path = it->get_ref<const std::string&>();
      tmpl = std::dynamic_pointer_cast<Template>(r.LoadAsset(path));
      if (!tmpl) r.Fail("a template (\"" + path + "\" is another kind of resource)");
    }
    // Each instance gets a scope of its own: paths written in the template are looked up from that
    // instance's root, not from the surrounding scene, and two instances of one template do not
    // mix.
    ContentScope& inner = NewScope(true);
    ContentReader& tr = NewReader("resources/" + tmpl->path() + ".json", {"root"}, inner);
    // The template's root takes this entry's place under the same parent, so one node stands for
    // both.
    node = BuildObject(tmpl->root(), tr, inner, parent, depth + 1, topLevel);
    if (auto name = entry.find("name"); name != entry.end()) {
      // The node is renamed along with the object because reference paths match node names, in a
      // dry build as well.
      node->name = ReadValue<std::string>(r, *name, "name");
      if (node->object) node->object->SetName(node->name);
    }
  } else {
    auto name = entry.find("name");
    if (name == entry.end()) r.Fail("an object entry with a \"name\" (or a \"template\")");
    node = CreateNode(ReadValue<std::string>(r, *name, "name"), parent, topLevel);
  }
  // The root reaches this point before its children are built, so the first node seen is the
  // scope's root. For an instance at the top of a scene, the inner call skips the second line, as
  // its scope is a template's, and the outer call lists the node once.
  if (scope.isTemplate && !scope.root) scope.root = node;
  if (topLevel && !scope.isTemplate) scope.roots.push_back(node);

  // Runs after the template's own values were applied, so keys given here win and keys left out
  // keep the template's. Components and children are added to those the template made.
  ApplyState(entry, r, node, topLevel);
  if (auto comps = entry.find("components"); comps != entry.end()) {
    ContentKey k(r, std::string("components"));
    AddComponents(*comps, r, node);
  }
  if (auto children = entry.find("children"); children != entry.end()) {
    ContentKey k(r, std::string("children"));
    if (!children->is_array()) r.Fail("an array of objects");
    for (size_t i = 0; i < children->size(); ++i) {
      ContentKey ki(r, i);
      BuildObject((*children)[i], r, scope, node, depth + 1, false);
    }
  }
  return node;
}

ContentNode* ContentBuilder::CreateNode(const std::string& name, ContentNode* parent, bool topLevel) {
  ContentNode& node = _nodes.emplace_back();
  node.name = name;
  if (parent) parent->children.push_back(&node);
  // Listed before the object is created, so Discard must expect a node whose object is still null.
  if (topLevel) _topLevel.push_back(&node);
  if (!dry()) {
    Transform* under = parent ? parent->object->transform() : _parent;
    // A top-level object stays inactive until Activate; below it nothing can run hooks.
    node.object = GameObject::Create(name, under, !topLevel);
  }
  return &node;
}

// Values are read even when there is no object, which is how a dry build checks their types.
void ContentBuilder::ApplyState(const Json& entry, ContentReader& r, ContentNode* node, bool topLevel) {
  GameObject* go = node->object;
  if (auto it = entry.find("tag"); it != entry.end()) {
    auto tag = ReadValue<std::string>(r, *it, "tag");
    if (go) go->SetTag(std::move(tag));
  }
  if (auto it = entry.find("active"); it != entry.end()) {
    const bool active = ReadValue<bool>(r, *it, "active");
    // Switching a top-level object on now could run hooks on a half-built tree, so the wish is
    // stored for Activate. An instance's value replaces the one from its template.
    if (topLevel)
      node->active = active;
    else if (go)
      go->SetActive(active);
  }
  if (auto it = entry.find("position"); it != entry.end()) {
    auto p = ReadValue<Vector3>(r, *it, "position");
    if (go) go->transform()->SetLocalPosition(p);
  }
  if (auto it = entry.find("rotation"); it != entry.end()) {
    auto q = ReadValue<Quaternion>(r, *it, "rotation");
    if (go) go->transform()->SetLocalRotation(q);
  }
  if (auto it = entry.find("scale"); it != entry.end()) {
    auto s = ReadValue<Vector3>(r, *it, "scale");
    if (go) go->transform()->SetLocalScale(s);
  }
}

void ContentBuilder::AddComponents(const Json& list, ContentReader& r, ContentNode* node) {
  if (!list.is_array()) r.Fail("an array of components");
  for (size_t i = 0; i < list.size(); ++i) {
    ContentKey ki(r, i);
    const Json& entry = list[i];
    const TypeInfo& info = ComponentType(entry, r);
    if (dry()) {
      Registry::CheckFields(info, entry, r, {"type"});
      continue;
    }
    if (!info.createComponent) r.Fail("a component type that can be created (\"" + info.name + "\" has no factory)");
    std::unique_ptr<Component> made = info.createComponent();
    // Fields are written through an untyped pointer, so the address must be the one the type's
    // field readers expect. It is taken before the component is moved into the object, which owns
    // it from then on.
    void* target = info.componentTarget ? info.componentTarget(made.get()) : made.get();
    node->object->AddComponentInstance(std::move(made), info.hooks, info.name.c_str());
    Registry::ReadFields(info, target, entry, r, {"type"});
  }
}

void ContentBuilder::Defer(ContentReader& reader, ContentScope& scope, std::string pointer, std::string path,
                           std::function<void(GameObject*)> assign) {
  // A dry read only checks the path: what `assign` would fill is a scratch value by now.
  if (dry()) assign = nullptr;
  // The lookup waits because the path may name an object that comes later in the file. The pointer
  // records where the reference was written, for the error message.
  _deferred.push_back({&reader, &scope, std::move(pointer), std::move(path), std::move(assign)});
}

// In a template, \"\" and \".\" mean the root, and \"Panel/Icon\" or \"./Panel/Icon\" starts among
// the root's children. In a scene the first part names a top-level object, so \"Panel/Icon\" finds
// Panel among the roots and then Icon below it. A part that matches nothing gives nullptr.
ContentNode* ContentBuilder::FindNode(const ContentScope& scope, const std::string& path) const {
  std::string_view p = path;
  ContentNode* cur = nullptr;
  if (scope.isTemplate) {
    if (p.empty() || p == ".") return scope.root;
    if (p.substr(0, 2) == "./") p.remove_prefix(2);
    cur = scope.root;
    for (std::string_view part : Split(p))
      if (!cur || !(cur = ChildNamed(cur->children, part))) return nullptr;
    return cur;
  }
  auto parts = Split(p);
  cur = ChildNamed(scope.roots, parts[0]);
  for (size_t i = 1; i < parts.size() && cur; ++i) cur = ChildNamed(cur->children, parts[i]);
  return cur;
}

void ContentBuilder::ResolveReferences() {
  for (auto& d : _deferred) {
    // Returns the reader to the place where the reference was written, since by now it has moved
    // past it.
    ContentReader::Resolving at(*d.reader, d.pointer);
    ContentNode* target = FindNode(*d.scope, d.path);
    if (!target) {
      if (d.scope->isTemplate)
        d.reader->Fail("a path to an object of this template (\"\" for its root, \"Child/Grandchild\" below it; \"" +
                       d.path + "\" leads nowhere)");
      d.reader->Fail("a path to an object of this scene (\"Root/Child\"; \"" + d.path + "\" leads nowhere)");
    }
    // Empty in a dry build, where finding the target was the whole check.
    if (d.assign) d.assign(target->object);
  }
  _deferred.clear();
}

void ContentBuilder::Activate() {
  // Set before any object goes active, so if a hook throws, the destructor does not discard
  // objects that are already running.
  _activated = true;
  if (dry()) return;
  CreationBatch batch;
  for (ContentNode* top : _topLevel)
    if (top->active) top->object->SetActive(true);
  batch.End();
}

void ContentBuilder::Discard() {
  _activated = true;  // nothing left to discard
  if (dry()) return;
  World& world = World::Get();
  // Destroys the top-level objects, last built first; their descendants go with them.
  for (auto it = _topLevel.rbegin(); it != _topLevel.rend(); ++it) {
    GameObject* go = (*it)->object;
    if (!go) continue;
    // Inside an open creation batch the batch still lists these components, so they must outlive it:
    // they stay inactive (no hook runs) until the next destroy flush.
    if (world.inBatch())
      Object::Destroy(go);
    else
      world.DestroyNow(go);
  }
  _topLevel.clear();
}

std::shared_ptr<Asset> ContentBuilder::FindAsset(const std::string& path) const {
  auto it = _assets->find(path);
  return it == _assets->end() ? nullptr : it->second;
}

void ContentBuilder::KeepAsset(const std::string& path, std::shared_ptr<Asset> asset) {
  // An asset already kept under this path stays, and the new one is ignored.
  _assets->emplace(path, std::move(asset));
}

}  // namespace engine
