#pragma once
#include <cmath>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <limits>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <type_traits>
#include <typeindex>
#include <utility>
#include <vector>

#include "engine/content/Asset.h"
#include "engine/core/Behaviour.h"
#include "engine/core/ContentError.h"
#include "engine/core/GameObject.h"
#include "engine/math/Math.h"

// Content types: components, records and assets register their name and authored fields here, from
// static registrars, so scenes, templates and data files can be read by type name.
//
//   static engine::Registrar reg([] {
//     engine::RegisterComponent<ProgressBar>("ProgressBar").Field("fill", &ProgressBar::fill);
//   });
namespace engine {

using Json = nlohmann::json;

// Where a value is being read: the file, the JSON pointer and the objects of the set being built.
// Implemented by the content loader.
class ReadContext {
 public:
  virtual ~ReadContext() = default;
  virtual const std::string& file() const = 0;
  // JSON pointer of the value being read, e.g. "/objects/0/components/1/speed".
  virtual std::string pointer() const = 0;
  virtual void Push(const std::string& key) = 0;
  virtual void Push(size_t index) = 0;
  virtual void Pop() = 0;
  // Every content error reads "file: /pointer: expected ...".
  [[noreturn]] void Fail(const std::string& expected) const {
    throw ContentError(file(), pointer(), "expected " + expected);
  }
  // A reference by path to an object of the scene or template being built. Resolved once every object
  // exists; `assign` gets the object, or a failure is reported at the current pointer. While `assign` runs,
  // pointer() answers the pointer where the reference was written, so Fail inside it reports there.
  virtual void DeferObjectRef(const std::string& path, std::function<void(GameObject*)> assign) = 0;
  // An asset by resource path; fails at the current pointer when it does not exist or is bad.
  virtual std::shared_ptr<Asset> LoadAsset(const std::string& path) = 0;
};

struct FieldInfo {
  std::string name;
  // A required field (TypeBuilder::Required) must be present and not null: content that leaves it out
  // fails to load, so code uses it without checking. `shape` says what it holds, for the message.
  bool required = false;
  const char* shape = nullptr;
  std::function<void(void* target, const Json& value, ReadContext& ctx)> read;
  // Reads the value into a scratch instance of the field's type: the dry read that checks a template or
  // a scene without creating its objects (and off the main thread). Empty for types that cannot be
  // default-constructed; those are checked when the object is built.
  std::function<void(const Json& value, ReadContext& ctx)> check;
};

enum class TypeKind { Component, Record, Asset };

struct TypeInfo {
  std::string name;
  TypeKind kind = TypeKind::Record;
  std::type_index type = typeid(void);
  std::vector<FieldInfo> fields;
  // Components.
  std::function<std::unique_ptr<Component>()> createComponent;
  // The object that fields are read into, from the component the factory made (the base pointer may not
  // be the address of the registered type).
  void* (*componentTarget)(Component*) = nullptr;
  uint32_t hooks = 0;
  // Assets: a fresh instance to read fields into.
  std::function<std::shared_ptr<Asset>()> createAsset;
  void* (*assetTarget)(Asset*) = nullptr;
  const FieldInfo* Find(const std::string& field) const {
    for (auto& f : fields)
      if (f.name == field) return &f;
    return nullptr;
  }
};

// Enum names, both ways.
struct EnumInfo {
  std::string name;
  std::vector<std::pair<std::string, int64_t>> values;
  const std::string* NameOf(int64_t v) const {
    for (auto& [n, x] : values)
      if (x == v) return &n;
    return nullptr;
  }
};

class Registry {
 public:
  static TypeInfo& Add(const std::string& name, TypeKind kind, std::type_index type);
  static const TypeInfo* Find(const std::string& name);
  static const TypeInfo* Find(std::type_index type);
  static EnumInfo& AddEnum(const std::string& name, std::type_index type);
  static const EnumInfo* FindEnum(std::type_index type);
  // Every registered type, for tools and checks.
  static std::vector<const TypeInfo*> All();
  // Reads the fields of a JSON object into `target` of type `info`; keys in `skip` are ignored and any
  // other unknown key fails.
  static void ReadFields(const TypeInfo& info, void* target, const Json& object, ReadContext& ctx,
                         std::initializer_list<const char*> skip = {});
  // The dry read of ReadFields: the same checks and errors, into scratch values.
  static void CheckFields(const TypeInfo& info, const Json& object, ReadContext& ctx,
                          std::initializer_list<const char*> skip = {});
  // Registrations that were refused (a name or type registered twice), one line each. Each is logged as an
  // error when it happens, at start-up, and the content check reports them.
  static std::vector<std::string> Problems();

  // Checks of a whole value (see RegisterValueCheck). `value` points at the C++ object of `type`; for a
  // data asset it points at the Asset base.
  using ValueCheck = std::function<void(const void* value, ReadContext& ctx)>;
  static void AddValueCheck(std::type_index type, ValueCheck check);
  static void RunValueChecks(std::type_index type, const void* value, ReadContext& ctx);
  // The registered name of a C++ type for messages, or "" when it is not registered.
  static std::string NameOf(std::type_index type);
};

// Runs its function once from a static initialiser.
struct Registrar {
  explicit Registrar(void (*fn)()) { fn(); }
};

// How a field of C++ type T is read from JSON. Specialised below for the engine's value types.
template <class T, class = void>
struct FieldCodec {
  static void Read(T& out, const Json& j, ReadContext& ctx) {
    // Registered record types: a JSON object of fields.
    const TypeInfo* info = Registry::Find(std::type_index(typeid(T)));
    if (!info) ctx.Fail(std::string("a field type registered for content (") + typeid(T).name() + ")");
    if (!j.is_object()) ctx.Fail("an object of type " + info->name);
    Registry::ReadFields(*info, &out, j, ctx);
  }
};

template <>
struct FieldCodec<bool> {
  static void Read(bool& out, const Json& j, ReadContext& ctx) {
    if (!j.is_boolean()) ctx.Fail("true or false");
    out = j.get<bool>();
  }
};

template <class T>
struct FieldCodec<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> {
  static void Read(T& out, const Json& j, ReadContext& ctx) {
    if (!j.is_number_integer()) ctx.Fail("an integer");
    if (j.is_number_unsigned()) {
      auto v = j.get<uint64_t>();
      if (v > static_cast<uint64_t>(std::numeric_limits<T>::max())) FailRange(ctx);
      out = static_cast<T>(v);
    } else {
      auto v = j.get<int64_t>();
      if (v < static_cast<int64_t>(std::numeric_limits<T>::min()) ||
          (v > 0 && static_cast<uint64_t>(v) > static_cast<uint64_t>(std::numeric_limits<T>::max())))
        FailRange(ctx);
      out = static_cast<T>(v);
    }
  }
  [[noreturn]] static void FailRange(ReadContext& ctx) {
    using Wide = std::conditional_t<std::is_signed_v<T>, long long, unsigned long long>;
    ctx.Fail("an integer in " + std::to_string(static_cast<Wide>(std::numeric_limits<T>::min())) + ".." +
             std::to_string(static_cast<Wide>(std::numeric_limits<T>::max())));
  }
};

template <class T>
struct FieldCodec<T, std::enable_if_t<std::is_floating_point_v<T>>> {
  static void Read(T& out, const Json& j, ReadContext& ctx) {
    if (!j.is_number()) ctx.Fail("a number");
    // A literal beyond the type's range would read as infinity.
    const T v = static_cast<T>(j.get<double>());
    if (!std::isfinite(v)) ctx.Fail("a number in range");
    out = v;
  }
};

template <>
struct FieldCodec<std::string> {
  static void Read(std::string& out, const Json& j, ReadContext& ctx) {
    if (!j.is_string()) ctx.Fail("a string");
    out = j.get<std::string>();
  }
};

// Enums: the registered name, or the integer value.
template <class T>
struct FieldCodec<T, std::enable_if_t<std::is_enum_v<T>>> {
  static void Read(T& out, const Json& j, ReadContext& ctx) {
    const EnumInfo* info = Registry::FindEnum(std::type_index(typeid(T)));
    if (!info) ctx.Fail("an enum registered for content");
    if (j.is_number_integer()) {
      int64_t v = j.get<int64_t>();
      if (!info->NameOf(v)) ctx.Fail("a value of " + info->name);
      out = static_cast<T>(v);
      return;
    }
    if (j.is_string()) {
      for (auto& [n, v] : info->values)
        if (n == j.get_ref<const std::string&>()) {
          out = static_cast<T>(v);
          return;
        }
    }
    std::string names;
    for (auto& [n, v] : info->values) names += (names.empty() ? "" : ", ") + n;
    ctx.Fail("one of " + info->name + " (" + names + ")");
  }
};

// Vectors and colours: arrays of numbers. Rotations: Euler degrees [x, y, z].
template <>
struct FieldCodec<Vector2> {
  static void Read(Vector2& out, const Json& j, ReadContext& ctx);
};
template <>
struct FieldCodec<Vector3> {
  static void Read(Vector3& out, const Json& j, ReadContext& ctx);
};
template <>
struct FieldCodec<Quaternion> {
  static void Read(Quaternion& out, const Json& j, ReadContext& ctx);
};
// [r, g, b] or [r, g, b, a] in 0..1, or "#rrggbb" / "#rrggbbaa".
template <>
struct FieldCodec<Color> {
  static void Read(Color& out, const Json& j, ReadContext& ctx);
};

template <class T>
struct FieldCodec<std::vector<T>> {
  static void Read(std::vector<T>& out, const Json& j, ReadContext& ctx) {
    if (!j.is_array()) ctx.Fail("an array");
    out.clear();
    out.resize(j.size());
    for (size_t i = 0; i < j.size(); ++i) {
      ctx.Push(i);
      FieldCodec<T>::Read(out[i], j[i], ctx);
      ctx.Pop();
    }
  }
};

// References to objects of the same scene or template: {"ref": "Path/To/Object"} or null. A reference
// to a component type takes that component of the object.
template <class T>
struct FieldCodec<Ref<T>> {
  static void Read(Ref<T>& out, const Json& j, ReadContext& ctx) {
    if (j.is_null()) {
      out = nullptr;
      return;
    }
    if (!j.is_object() || !j.contains("ref") || !j["ref"].is_string() || j.size() != 1)
      ctx.Fail("a reference {\"ref\": \"path\"} or null");
    Ref<T>* target = &out;
    ctx.DeferObjectRef(j["ref"].get<std::string>(), [target, &ctx](GameObject* go) {
      if constexpr (std::is_same_v<T, GameObject>) {
        *target = go;
      } else if constexpr (std::is_same_v<T, Transform>) {
        *target = go->transform();
      } else {
        T* c = go->GetComponent<T>();
        if (!c) {
          std::string type = Registry::NameOf(std::type_index(typeid(T)));
          ctx.Fail("an object with a " + (type.empty() ? std::string("component of the field's type") : type) +
                   " component (\"" + go->name() + "\" has none)");
        }
        *target = c;
      }
    });
  }
};

// Assets by resource path: "Prefabs/BalloonPop", or null.
template <class T>
struct FieldCodec<std::shared_ptr<T>, std::enable_if_t<std::is_base_of_v<Asset, T>>> {
  static void Read(std::shared_ptr<T>& out, const Json& j, ReadContext& ctx) {
    if (j.is_null()) {
      out = nullptr;
      return;
    }
    if (!j.is_string()) ctx.Fail("a resource path or null");
    auto asset = ctx.LoadAsset(j.get<std::string>());
    out = std::dynamic_pointer_cast<T>(asset);
    if (!out) {
      std::string type = Registry::NameOf(std::type_index(typeid(T)));
      ctx.Fail((type.empty() ? std::string("a resource of the field's type") : "a " + type + " resource") + " (\"" +
               j.get<std::string>() + "\" is another kind)");
    }
  }
};

// What a field that may be required holds: a reference to an object or component, or an asset.
template <class M>
struct RequiredShape {
  static constexpr const char* text = nullptr;
};
template <class T>
struct RequiredShape<Ref<T>> {
  static constexpr const char* text = "a reference {\"ref\": \"path\"}";
};
template <class T>
struct RequiredShape<std::shared_ptr<T>> {
  static constexpr const char* text = "a resource path";
};

template <class T>
class TypeBuilder {
 public:
  explicit TypeBuilder(TypeInfo& info) : _info(&info) {}
  // A field content may set, or leave as the type's default (an empty reference, no asset).
  template <class M, class C>
  TypeBuilder& Field(const char* name, M C::*member) {
    static_assert(std::is_base_of_v<C, T>, "member of another type");
    FieldInfo field;
    field.name = name;
    field.read = [member](void* obj, const Json& j, ReadContext& ctx) {
      FieldCodec<M>::Read(static_cast<T*>(obj)->*member, j, ctx);
    };
    if constexpr (std::is_default_constructible_v<M>) {
      field.check = [](const Json& j, ReadContext& ctx) {
        M scratch{};
        FieldCodec<M>::Read(scratch, j, ctx);
      };
    }
    _info->fields.push_back(std::move(field));
    return *this;
  }
  // A reference or asset the type cannot work without. Every scene, template or file that has the type
  // must set it, to something that exists: absent, null, a path that leads nowhere or an object without
  // the component fail the load (and `--check-content`) with the file and the JSON pointer. Code then
  // uses it directly. Left for fields that a scene may leave empty (a collaborator outside a template,
  // found in the scene when not set) or that empty on purpose.
  template <class M, class C>
  TypeBuilder& Required(const char* name, M C::*member) {
    static_assert(RequiredShape<M>::text != nullptr, "only references and assets can be required");
    Field(name, member);
    _info->fields.back().required = true;
    _info->fields.back().shape = RequiredShape<M>::text;
    return *this;
  }

 private:
  TypeInfo* _info;
};

// A component type that scenes and templates can name.
template <class T>
TypeBuilder<T> RegisterComponent(const char* name) {
  static_assert(std::is_base_of_v<Component, T>);
  TypeInfo& info = Registry::Add(name, TypeKind::Component, typeid(T));
  info.createComponent = [] { return std::unique_ptr<Component>(new T()); };
  info.componentTarget = [](Component* c) -> void* { return static_cast<T*>(c); };
  info.hooks = HookMaskOf<T>();
  return TypeBuilder<T>(info);
}

// A plain record that appears as a value inside other content (an entry of a list, say).
template <class T>
TypeBuilder<T> RegisterRecord(const char* name) {
  return TypeBuilder<T>(Registry::Add(name, TypeKind::Record, typeid(T)));
}

// A data asset: a JSON file in content/resources with "type": name and the fields beside it.
template <class T>
TypeBuilder<T> RegisterAsset(const char* name) {
  static_assert(std::is_base_of_v<Asset, T>);
  TypeInfo& info = Registry::Add(name, TypeKind::Asset, typeid(T));
  info.createAsset = [] { return std::shared_ptr<Asset>(std::make_shared<T>()); };
  info.assetTarget = [](Asset* a) -> void* { return static_cast<T*>(a); };
  return TypeBuilder<T>(info);
}

// A check of a whole value of type T once it is read: a component or a record as soon as its fields
// are read (so an instantiation or a scene build refuses it), a data asset when it loads, before it is
// cached (Resources::Load refuses it, whatever loaded it). The check fails through ctx.Fail, after
// ctx.Push of the field to blame. Game rules register theirs from their checker files, so that the game
// refuses at load exactly what `--check-content` refuses. Register from static initialisers.
template <class T>
void RegisterValueCheck(std::function<void(const T&, ReadContext&)> check) {
  Registry::AddValueCheck(typeid(T), [check = std::move(check)](const void* value, ReadContext& ctx) {
    if constexpr (std::is_base_of_v<Asset, T>)
      check(static_cast<const T&>(*static_cast<const Asset*>(value)), ctx);
    else
      check(*static_cast<const T*>(value), ctx);
  });
}

// A check failing at `field` of the value being checked: "file: /pointer/field: expected ...".
[[noreturn]] inline void FailField(ReadContext& ctx, const std::string& field, const std::string& expected) {
  ctx.Push(field);
  ctx.Fail(expected);
}

template <class E>
void RegisterEnum(const char* name, std::initializer_list<std::pair<const char*, E>> values) {
  EnumInfo& info = Registry::AddEnum(name, typeid(E));
  for (auto& [n, v] : values) info.values.emplace_back(n, static_cast<int64_t>(v));
}

// Non-JSON assets (WAV clips, PNG textures) load through a loader chosen by file extension (".wav").
// The loader gets the file on disk and throws ContentError on a bad file.
using AssetLoader = std::function<std::shared_ptr<Asset>(const std::string& file)>;
void RegisterAssetLoader(const std::string& extension, AssetLoader loader);
// The loader for an extension (".wav"), or nullptr.
const AssetLoader* FindAssetLoader(const std::string& extension);
// Registered extensions, in order of registration.
std::vector<std::string> AssetLoaderExtensions();

}  // namespace engine
