#pragma once
#include <string>
#include <vector>

#include "engine/content/Registry.h"

namespace engine {

class ContentBuilder;
struct ContentScope;

// The read context of one content file: tracks the JSON pointer of the value being read, hands object
// references to the builder of the scene or template, and loads the assets that values name.
class ContentReader final : public ReadContext {
 public:
  // `base` is the pointer the reader starts at (a template's root entry is at "/root"). Without a builder
  // (data assets), object references are an error.
  explicit ContentReader(std::string file, std::vector<std::string> base = {}, ContentBuilder* builder = nullptr,
                         ContentScope* scope = nullptr);

  const std::string& file() const override { return _file; }
  std::string pointer() const override;
  void Push(const std::string& key) override;
  void Push(size_t index) override;
  void Pop() override;
  void DeferObjectRef(const std::string& path, std::function<void(GameObject*)> assign) override;
  std::shared_ptr<Asset> LoadAsset(const std::string& path) override;

  // While a deferred reference resolves, pointer() answers where it was written.
  class Resolving {
   public:
    Resolving(ContentReader& reader, const std::string& pointer) : _reader(reader) { _reader._resolving = &pointer; }
    ~Resolving() { _reader._resolving = nullptr; }
    Resolving(const Resolving&) = delete;
    Resolving& operator=(const Resolving&) = delete;

   private:
    ContentReader& _reader;
  };

 private:
  std::string _file;
  std::vector<std::string> _tokens;  // escaped JSON pointer tokens
  ContentBuilder* _builder;
  ContentScope* _scope;
  const std::string* _resolving = nullptr;
};

// Pushes a key or index for its lifetime.
class ContentKey {
 public:
  template <class K>
  ContentKey(ReadContext& ctx, const K& key) : _ctx(ctx) {
    _ctx.Push(key);
  }
  ~ContentKey() { _ctx.Pop(); }
  ContentKey(const ContentKey&) = delete;
  ContentKey& operator=(const ContentKey&) = delete;

 private:
  ReadContext& _ctx;
};

}  // namespace engine
