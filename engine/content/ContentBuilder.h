#pragma once
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/content/ContentReader.h"
#include "engine/content/Registry.h"
#include "engine/content/Template.h"

namespace engine {

// One object of what is being built, for resolving reference paths. In a dry read there is no game object.
struct ContentNode {
  std::string name;
  GameObject* object = nullptr;
  std::vector<ContentNode*> children;
  bool active = true;  // a top-level object's authored flag, applied when the build activates
};

// Where reference paths start: the roots of a scene, or the root of one template instance.
struct ContentScope {
  bool isTemplate = false;
  ContentNode* root = nullptr;
  std::vector<ContentNode*> roots;
};

// Builds the objects of scene and template JSON, or reads the same JSON dry (every check, no objects,
// safe off the main thread). Top-level objects are created inactive so that no hook runs while the build
// can still fail; Activate then gives them their authored flags inside one creation batch, so every
// creation hook of the build runs before any enable hook. A build that is not activated is destroyed
// without hooks.
class ContentBuilder {
 public:
  enum class Mode { DryRead, Build };
  using AssetMap = std::unordered_map<std::string, std::shared_ptr<Asset>>;

  // `assets` (optional) keeps every asset the content names; a build reuses those a dry read loaded.
  explicit ContentBuilder(Mode mode, AssetMap* assets = nullptr);
  ~ContentBuilder();
  ContentBuilder(const ContentBuilder&) = delete;
  ContentBuilder& operator=(const ContentBuilder&) = delete;

  // {"type": "Scene", "objects": [...]}: the roots go under `parent` (nullptr: the active scene's roots).
  // `progress` gets 0..1 as the roots are read.
  void AddScene(const Json& doc, const std::string& file, Transform* parent,
                const std::function<void(float)>& progress = {});
  // A template's root entry (at "/root" of `file`) and everything below it, under `parent`. Answers the
  // root object (nullptr in a dry read).
  GameObject* AddTemplate(const Json& root, const std::string& file, Transform* parent);
  // Resolves every reference read so far; a path that leads nowhere fails where it was written.
  void ResolveReferences();
  // Runs the hooks of the build (see above). Nothing to do in a dry read.
  void Activate();
  // Destroys what was built, without hooks.
  void Discard();

  // For the readers.
  void Defer(ContentReader& reader, ContentScope& scope, std::string pointer, std::string path,
             std::function<void(GameObject*)> assign);
  std::shared_ptr<Asset> FindAsset(const std::string& path) const;
  void KeepAsset(const std::string& path, std::shared_ptr<Asset> asset);

  // Deepest nesting of objects and template instances; deeper content is an error, not a stack overflow.
  static constexpr int kMaxDepth = 100;

 private:
  struct Deferred {
    ContentReader* reader;
    ContentScope* scope;
    std::string pointer;
    std::string path;
    std::function<void(GameObject*)> assign;
  };

  ContentReader& NewReader(std::string file, std::vector<std::string> base, ContentScope& scope);
  ContentScope& NewScope(bool isTemplate);
  ContentNode* BuildObject(const Json& entry, ContentReader& r, ContentScope& scope, ContentNode* parent, int depth,
                           bool topLevel);
  ContentNode* CreateNode(const std::string& name, ContentNode* parent, bool topLevel);
  void ApplyState(const Json& entry, ContentReader& r, ContentNode* node, bool topLevel);
  void AddComponents(const Json& list, ContentReader& r, ContentNode* node);
  ContentNode* FindNode(const ContentScope& scope, const std::string& path) const;
  bool dry() const { return _mode == Mode::DryRead; }

  Mode _mode;
  AssetMap* _assets;
  AssetMap _ownAssets;
  Transform* _parent = nullptr;
  std::deque<ContentReader> _readers;
  std::deque<ContentScope> _scopes;
  std::deque<ContentNode> _nodes;
  std::vector<ContentNode*> _topLevel;
  std::vector<Deferred> _deferred;
  bool _activated = false;
};

// Reads a template file's JSON into a Template and checks it with a dry read (types, fields, value kinds,
// reference paths, nested templates). Throws ContentError.
std::shared_ptr<Template> ReadTemplateAsset(Json doc, const std::string& file);

}  // namespace engine
