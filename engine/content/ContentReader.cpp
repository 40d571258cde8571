/*
 * Tracks where in a content file reading has got to, and passes references and asset requests on
 * from there. Keys and indexes are pushed and popped around each value, and the tokens form the
 * JSON pointer used in messages. References are deferred to the builder together with that
 * pointer, because their targets may not have been read yet. Assets come from the builder's kept
 * ones first and from Resources otherwise.
 */
#include "engine/content/ContentReader.h"

#include <algorithm>

#include "engine/content/ContentBuilder.h"
#include "engine/content/ContentFiles.h"
#include "engine/content/Resources.h"

namespace engine {

ContentReader::ContentReader(std::string file, std::vector<std::string> base, ContentBuilder* builder,
                             ContentScope* scope)
    : _file(std::move(file)), _tokens(std::move(base)), _builder(builder), _scope(scope) {}

std::string ContentReader::pointer() const {
  // By the time a reference resolves, the tokens no longer describe the place where it was
  // written.
  if (_resolving) return *_resolving;
  std::string p;
  // The tokens "objects", "0" and "name" give "/objects/0/name"; no tokens give "", which is the
  // pointer to the whole document.
  for (auto& t : _tokens) p += "/" + t;
  return p;
}

void ContentReader::Push(const std::string& key) {
  // JSON pointer escapes: "~" as "~0", "/" as "~1".
  std::string token;
  token.reserve(key.size());
  // One pass over the key keeps the '~' of an escape from being escaped again: "a/b~c" becomes
  // "a~1b~0c".
  for (char c : key) {
    if (c == '~')
      token += "~0";
    else if (c == '/')
      token += "~1";
    else
      token += c;
  }
  _tokens.push_back(std::move(token));
}

void ContentReader::Push(size_t index) { _tokens.push_back(std::to_string(index)); }

void ContentReader::Pop() {
  if (!_tokens.empty()) _tokens.pop_back();
}

void ContentReader::DeferObjectRef(const std::string& path, std::function<void(GameObject*)> assign) {
  if (!_builder || !_scope) Fail("no object reference here: references belong in scenes and templates");
  // The pointer is built now and handed over as text, since the tokens change as reading goes on.
  _builder->Defer(*this, *_scope, pointer(), path, std::move(assign));
}

std::shared_ptr<Asset> ContentReader::LoadAsset(const std::string& path) {
  if (!ContentFiles::IsValidPath(path))
    Fail("a resource path inside resources/ without extension (\"" + path + "\" is not one)");
  if (_builder)
    if (auto kept = _builder->FindAsset(path)) return kept;
  auto& loading = ContentFiles::LoadingOnThisThread();
  // A resource that is still loading cannot be handed out yet, and loading it again would recurse
  // without end.
  if (std::find(loading.begin(), loading.end(), path) != loading.end())
    Fail("no cycle of resources (" + ContentFiles::CycleText(path) + ")");
  std::shared_ptr<Asset> asset = Resources::Load(path);
  if (!asset) Fail("an existing resource (\"" + path + "\" is not in resources/)");
  if (_builder) _builder->KeepAsset(path, asset);
  return asset;
}

}  // namespace engine
