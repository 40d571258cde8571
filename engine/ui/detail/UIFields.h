#pragma once
#include <typeindex>
#include <utility>

#include "engine/content/Registry.h"

namespace engine::ui_detail {

// Adds an authored field that goes through a setter (or a check) rather than straight into a member: the
// member-pointer builder cannot express either. Call after RegisterComponent<T>; the registered type is
// ours to extend while we register it. `validate` (optional) fails the read for values out of range, in the
// dry check as in the build.
template <class T, class V>
void AddField(const char* name, void (*assign)(T&, const V&), void (*validate)(const V&, ReadContext&) = nullptr) {
  const TypeInfo* found = Registry::Find(std::type_index(typeid(T)));
  if (!found) return;  // the registration was refused, and the registry has said why
  FieldInfo field;
  field.name = name;
  field.read = [assign, validate](void* target, const Json& j, ReadContext& ctx) {
    V v{};
    FieldCodec<V>::Read(v, j, ctx);
    if (validate) validate(v, ctx);
    assign(*static_cast<T*>(target), v);
  };
  field.check = [validate](const Json& j, ReadContext& ctx) {
    V v{};
    FieldCodec<V>::Read(v, j, ctx);
    if (validate) validate(v, ctx);
  };
  const_cast<TypeInfo*>(found)->fields.push_back(std::move(field));
}

inline void NotNegative(const int& v, ReadContext& ctx) {
  if (v < 0) ctx.Fail("an integer of 0 or more");
}
inline void AtLeastOne(const int& v, ReadContext& ctx) {
  if (v < 1) ctx.Fail("an integer of 1 or more");
}
inline void NotNegativeNumber(const float& v, ReadContext& ctx) {
  if (v < 0) ctx.Fail("a number of 0 or more");
}
inline void NotNegativeSize(const Vector2& v, ReadContext& ctx) {
  if (v.x < 0 || v.y < 0) ctx.Fail("a size [width, height] of 0 or more");
}

}  // namespace engine::ui_detail
