/*
 * Holds the process-wide tables of content types, enums, asset loaders and value checks, and reads
 * or checks JSON objects against them. Registrations go in under one mutex; a refused one is
 * logged and kept as a problem, which the content check reports later. Reading takes an object key
 * by key, finds the field, and pushes the key on the context while the value is handled, so that a
 * failure points at it. Missing required fields are looked for afterwards. The codecs near the end
 * turn arrays and strings into vectors, rotations and colours.
 */
#include "engine/content/Registry.h"

#include <algorithm>
#include <cctype>
#include <deque>
#include <mutex>
#include <unordered_map>

#include "engine/content/Template.h"
#include "engine/core/Log.h"

namespace engine {
namespace {

// Registrations come from static initialisers in any order, so the tables live in a function-local
// static that exists before the first of them runs.
struct RegistryState {
  // Guards all the tables below. It is not recursive, so code that holds it must not call a
  // registry function that locks it again.
  std::mutex mutex;
  // Held by pointer so that a TypeInfo stays at its address while the vector grows; the two maps
  // and the callers keep raw pointers to it.
  std::vector<std::unique_ptr<TypeInfo>> types;
  std::unordered_map<std::string, TypeInfo*> byName;
  std::unordered_map<std::type_index, TypeInfo*> byType;
  std::vector<std::unique_ptr<EnumInfo>> enums;
  std::unordered_map<std::type_index, EnumInfo*> enumsByType;
  std::unordered_map<std::string, EnumInfo*> enumsByName;
  // A refused registration still gets something to fill, so that its registrar runs to the end.
  std::vector<std::unique_ptr<TypeInfo>> refusedTypes;
  std::vector<std::unique_ptr<EnumInfo>> refusedEnums;
  std::deque<std::pair<std::string, AssetLoader>> loaders;  // stable addresses for FindAssetLoader
  std::vector<std::string> problems;
  // Replaced, never changed in place, so a reader runs its copy without holding the lock.
  std::unordered_map<std::type_index, std::shared_ptr<const std::vector<Registry::ValueCheck>>> valueChecks;
};

RegistryState& State() {
  static RegistryState state;
  return state;
}

// The caller must already hold the mutex, because the problem list is changed here without
// locking.
void Refuse(RegistryState& s, std::string problem) {
  Log::ErrorF("Content registry: {}", problem);
  s.problems.push_back(std::move(problem));
}

const char* KindName(TypeKind kind) {
  switch (kind) {
    case TypeKind::Component: return "component";
    case TypeKind::Record: return "record";
    case TypeKind::Asset: return "asset";
  }
  return "type";
}

bool Skipped(const std::string& key, std::initializer_list<const char*> skip) {
  return std::any_of(skip.begin(), skip.end(), [&](const char* s) { return key == s; });
}

// The field a key names, or a failure at that key listing what the type has.
const FieldInfo& FieldFor(const TypeInfo& info, const std::string& key, ReadContext& ctx) {
  if (const FieldInfo* f = info.Find(key)) return *f;
  std::string names;
  for (auto& f : info.fields) names += (names.empty() ? "" : ", ") + f.name;
  // The key is pushed so that the message points at the unknown name itself. No Pop follows,
  // because Fail does not return.
  ctx.Push(key);
  ctx.Fail("a field of " + info.name + " (" + (names.empty() ? std::string("it has none") : names) + ")");
}

void RequireObject(const TypeInfo& info, const Json& object, ReadContext& ctx) {
  if (!object.is_object()) ctx.Fail("an object of type " + info.name);
}

// A required field set to null fails at the field; one left out fails at the object that lacks it,
// naming the field.
void CheckRequiredValue(const TypeInfo& info, const FieldInfo& field, const Json& value, ReadContext& ctx) {
  // Null in a field that is not required passes here, and the field's own reader or check decides
  // about it.
  if (field.required && value.is_null())
    ctx.Fail(std::string(field.shape) + " (" + info.name + " requires one here; null leaves it empty)");
}

// Tests only that the name is there. A required field present as null has already failed in
// CheckRequiredValue, so both are needed.
void CheckRequiredPresent(const TypeInfo& info, const Json& object, ReadContext& ctx) {
  for (const FieldInfo& field : info.fields)
    if (field.required && !object.contains(field.name))
      ctx.Fail("a field \"" + field.name + "\" (" + info.name + " requires " + field.shape + " there)");
}

// "PNG", ".PNG" and ".png" all become ".png"; an empty extension stays empty. The unsigned char
// parameter matters because tolower is undefined for negative values.
std::string NormalisedExtension(std::string ext) {
  if (!ext.empty() && ext[0] != '.') ext.insert(ext.begin(), '.');
  std::transform(ext.begin(), ext.end(), ext.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return ext;
}

}  // namespace

// Answers an entry to fill whether or not the registration was accepted. The first registration of
// a name or a C++ type wins; a refused entry stays out of both maps and the type list, so neither
// Find nor All ever shows it.
TypeInfo& Registry::Add(const std::string& name, TypeKind kind, std::type_index type) {
  auto& s = State();
  std::lock_guard lock(s.mutex);
  std::string problem;
  // These names are the file kinds of content itself.
  if (name == "Template" || name == "Scene")
    problem = "\"" + name + "\" is a reserved content type name; the " + KindName(kind) + " was not registered";
  else if (auto it = s.byName.find(name); it != s.byName.end())
    problem = "\"" + name + "\" is registered twice (as a " + KindName(it->second->kind) + " and as a " +
              KindName(kind) + "); the second registration is ignored";
  else if (auto jt = s.byType.find(type); jt != s.byType.end())
    problem = "one C++ type is registered as both \"" + jt->second->name + "\" and \"" + name +
              "\"; the second registration is ignored";
  auto info = std::make_unique<TypeInfo>();
  info->name = name;
  info->kind = kind;
  info->type = type;
  // Taken before the pointer is moved into a list; the move changes the owner but not the address,
  // so the reference stays good.
  TypeInfo& out = *info;
  if (!problem.empty()) {
    Refuse(s, std::move(problem));
    s.refusedTypes.push_back(std::move(info));
    return out;
  }
  s.byName.emplace(name, &out);
  s.byType.emplace(type, &out);
  s.types.push_back(std::move(info));
  return out;
}

// The pointer stays usable after the lock is released, because entries are added but never
// removed.
const TypeInfo* Registry::Find(const std::string& name) {
  auto& s = State();
  std::lock_guard lock(s.mutex);
  auto it = s.byName.find(name);
  return it == s.byName.end() ? nullptr : it->second;
}

const TypeInfo* Registry::Find(std::type_index type) {
  auto& s = State();
  std::lock_guard lock(s.mutex);
  auto it = s.byType.find(type);
  return it == s.byType.end() ? nullptr : it->second;
}

// Works as Add does, but with tables of its own, so an enum and a type may share a name without a
// clash.
EnumInfo& Registry::AddEnum(const std::string& name, std::type_index type) {
  auto& s = State();
  std::lock_guard lock(s.mutex);
  auto info = std::make_unique<EnumInfo>();
  info->name = name;
  EnumInfo& out = *info;
  std::string problem;
  if (s.enumsByName.count(name))
    problem = "enum \"" + name + "\" is registered twice; the second registration is ignored";
  else if (auto it = s.enumsByType.find(type); it != s.enumsByType.end())
    problem = "one C++ enum is registered as both \"" + it->second->name + "\" and \"" + name +
              "\"; the second registration is ignored";
  if (!problem.empty()) {
    Refuse(s, std::move(problem));
    s.refusedEnums.push_back(std::move(info));
    return out;
  }
  s.enumsByName.emplace(name, &out);
  s.enumsByType.emplace(type, &out);
  s.enums.push_back(std::move(info));
  return out;
}

const EnumInfo* Registry::FindEnum(std::type_index type) {
  auto& s = State();
  std::lock_guard lock(s.mutex);
  auto it = s.enumsByType.find(type);
  return it == s.enumsByType.end() ? nullptr : it->second;
}

// The order is that of registration, which depends on static initialisation across files, so
// callers should not rely on it.
std::vector<const TypeInfo*> Registry::All() {
  auto& s = State();
  std::lock_guard lock(s.mutex);
  std::vector<const TypeInfo*> out;
  out.reserve(s.types.size());
  for (auto& t : s.types) out.push_back(t.get());
  return out;
}

std::vector<std::string> Registry::Problems() {
  auto& s = State();
  std::lock_guard lock(s.mutex);
  return s.problems;
}

std::string Registry::NameOf(std::type_index type) {
  // Add refuses the name "Template", so the table could not supply it. Any other unregistered type
  // gives an empty string.
  if (type == std::type_index(typeid(Template))) return "Template";
  // Find takes the mutex itself, so NameOf must not be called with it held.
  const TypeInfo* info = Find(type);
  return info ? info->name : std::string();
}

// Writes straight into the target, so a failure part way leaves the fields read so far changed.
// Optional fields absent from the JSON keep the value the target already had. Keys in `skip`
// belong to the caller and are neither read nor reported as unknown.
void Registry::ReadFields(const TypeInfo& info, void* target, const Json& object, ReadContext& ctx,
                          std::initializer_list<const char*> skip) {
  RequireObject(info, object, ctx);
  for (auto& [key, value] : object.items()) {
    if (Skipped(key, skip)) continue;
    const FieldInfo& field = FieldFor(info, key, ctx);
    ctx.Push(key);
    CheckRequiredValue(info, field, value, ctx);
    field.read(target, value, ctx);
    ctx.Pop();
  }
  // Runs after the loop, so a bad or unknown key is reported ahead of a missing field.
  CheckRequiredPresent(info, object, ctx);
  // A data asset is checked once it loads, when it knows its path.
  if (info.kind != TypeKind::Asset) RunValueChecks(info.type, target, ctx);
}

void Registry::AddValueCheck(std::type_index type, ValueCheck check) {
  auto& s = State();
  std::lock_guard lock(s.mutex);
  auto& slot = s.valueChecks[type];
  // The extended list is a copy put in place of the old one; a thread still running the old list
  // keeps it alive through its shared pointer.
  auto checks = slot ? std::make_shared<std::vector<ValueCheck>>(*slot) : std::make_shared<std::vector<ValueCheck>>();
  checks->push_back(std::move(check));
  slot = std::move(checks);
}

void Registry::RunValueChecks(std::type_index type, const void* value, ReadContext& ctx) {
  std::shared_ptr<const std::vector<ValueCheck>> checks;
  {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    if (s.valueChecks.empty()) return;
    auto it = s.valueChecks.find(type);
    if (it == s.valueChecks.end()) return;
    checks = it->second;
  }
  // The lock is released by now, so a check may itself use the registry. Checks run in the order
  // they were added, and one that throws stops the rest.
  for (const ValueCheck& check : *checks) check(value, ctx);
}

// The counterpart of ReadFields for when there is no object to fill. Names, nulls and required
// fields are judged by the same helpers, so both refuse the same mistakes there. Value checks are
// not run, because they need a finished value.
void Registry::CheckFields(const TypeInfo& info, const Json& object, ReadContext& ctx,
                           std::initializer_list<const char*> skip) {
  RequireObject(info, object, ctx);
  for (auto& [key, value] : object.items()) {
    if (Skipped(key, skip)) continue;
    const FieldInfo& field = FieldFor(info, key, ctx);
    ctx.Push(key);
    CheckRequiredValue(info, field, value, ctx);
    // A field without a check function is tested only for its name and, if required, for null.
    if (field.check) field.check(value, ctx);
    ctx.Pop();
  }
  CheckRequiredPresent(info, object, ctx);
}

namespace {

// Reads `count` numbers of an array, each checked at its own index.
void ReadNumbers(const Json& j, ReadContext& ctx, size_t count, float* out, const char* shape) {
  // The exact size is required before indexing: for a count of 3, arrays of two or four numbers
  // both fail, and at the array itself.
  if (!j.is_array() || j.size() != count) ctx.Fail(shape);
  for (size_t i = 0; i < count; ++i) {
    ctx.Push(i);
    FieldCodec<float>::Read(out[i], j[i], ctx);
    ctx.Pop();
  }
}

// Answers -1 for anything but a hex digit, which the caller must test before combining digits.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

constexpr const char* kColorShape = "a colour: [r, g, b] or [r, g, b, a] in 0..1, or \"#rrggbb\" / \"#rrggbbaa\"";

}  // namespace

void FieldCodec<Vector2>::Read(Vector2& out, const Json& j, ReadContext& ctx) {
  float v[2];
  ReadNumbers(j, ctx, 2, v, "[x, y]");
  // Assigned only after both numbers have been read, so a failure leaves `out` as it was.
  out = {v[0], v[1]};
}

void FieldCodec<Vector3>::Read(Vector3& out, const Json& j, ReadContext& ctx) {
  float v[3];
  ReadNumbers(j, ctx, 3, v, "[x, y, z]");
  out = {v[0], v[1], v[2]};
}

void FieldCodec<Quaternion>::Read(Quaternion& out, const Json& j, ReadContext& ctx) {
  float v[3];
  ReadNumbers(j, ctx, 3, v, "Euler angles in degrees [x, y, z]");
  // Content gives three angles, not the four parts of a quaternion; an array of four fails in
  // ReadNumbers.
  out = Quaternion::Euler(v[0], v[1], v[2]);
}

void FieldCodec<Color>::Read(Color& out, const Json& j, ReadContext& ctx) {
  if (j.is_string()) {
    const std::string& text = j.get_ref<const std::string&>();
    // The two allowed lengths leave six or eight digits after the '#', so the loop below always
    // finds a second digit at i + 1.
    if ((text.size() != 7 && text.size() != 9) || text[0] != '#') ctx.Fail(kColorShape);
    float c[4] = {1, 1, 1, 1};
    // "#ff8000" gives ff = 255 -> 1.0, 80 = 128 -> about 0.502 and 00 -> 0.0. Alpha is not written
    // and keeps its 1, so a colour without it is opaque.
    for (size_t i = 1, k = 0; i < text.size(); i += 2, ++k) {
      const int hi = HexDigit(text[i]), lo = HexDigit(text[i + 1]);
      if (hi < 0 || lo < 0) ctx.Fail(kColorShape);
      c[k] = static_cast<float>(hi * 16 + lo) / 255.0f;
    }
    out = {c[0], c[1], c[2], c[3]};
    return;
  }
  if (!j.is_array() || (j.size() != 3 && j.size() != 4)) ctx.Fail(kColorShape);
  float c[4] = {1, 1, 1, 1};
  for (size_t i = 0; i < j.size(); ++i) {
    ctx.Push(i);
    FieldCodec<float>::Read(c[i], j[i], ctx);
    // Tested before the Pop so that the message names the component at fault. A value such as 1.2
    // is refused, not clamped.
    if (c[i] < 0.0f || c[i] > 1.0f) ctx.Fail("a colour component in 0..1");
    ctx.Pop();
  }
  out = {c[0], c[1], c[2], c[3]};
}

void RegisterAssetLoader(const std::string& extension, AssetLoader loader) {
  auto& s = State();
  std::lock_guard lock(s.mutex);
  // Normalising first makes "PNG" and ".png" count as the same extension, so the second of them is
  // refused as a duplicate.
  const std::string ext = NormalisedExtension(extension);
  if (ext == ".json") {
    Refuse(s, "a loader for \".json\" was refused: JSON files are read as data assets and templates");
    return;
  }
  for (auto& [e, l] : s.loaders)
    if (e == ext) {
      Refuse(s, "two asset loaders for \"" + ext + "\"; the second is ignored");
      return;
    }
  s.loaders.emplace_back(ext, std::move(loader));
}

// The extension may come in either case and with or without its dot. The pointer is used after the
// lock is gone, which works because the deque only grows at its end and leaves its elements in
// place.
const AssetLoader* FindAssetLoader(const std::string& extension) {
  auto& s = State();
  std::lock_guard lock(s.mutex);
  const std::string ext = NormalisedExtension(extension);
  for (auto& [e, l] : s.loaders)
    if (e == ext) return &l;
  return nullptr;
}

std::vector<std::string> AssetLoaderExtensions() {
  auto& s = State();
  std::lock_guard lock(s.mutex);
  std::vector<std::string> out;
  // The names come out in normalised form, such as ".png", and in the order of registration.
  for (auto& [e, l] : s.loaders) out.push_back(e);
  return out;
}

}  // namespace engine
