#include "engine/ui/Image.h"

#include "engine/content/Registry.h"

namespace engine {
namespace {

// Authored fill amounts are checked rather than clamped: a value outside 0..1 in content is a mistake
// worth reporting where it stands.
float ReadFillAmount(const Json& value, ReadContext& ctx) {
  float amount = 0;
  FieldCodec<float>::Read(amount, value, ctx);
  if (!(amount >= 0.0f && amount <= 1.0f)) ctx.Fail("a fill amount from 0 to 1");
  return amount;
}

Registrar reg([] {
  RegisterComponent<Image>("Image")
      .Field("sprite", &Image::sprite)
      .Field("color", &Image::color)
      .Field("raycastTarget", &Image::raycastTarget);
  // The fill amount goes through its setter, which the member-pointer builder cannot express; the
  // registered type is ours to extend while we register it.
  FieldInfo fill;
  fill.name = "fillAmount";
  fill.read = [](void* target, const Json& value, ReadContext& ctx) {
    static_cast<Image*>(target)->SetFillAmount(ReadFillAmount(value, ctx));
  };
  fill.check = [](const Json& value, ReadContext& ctx) { ReadFillAmount(value, ctx); };
  if (const TypeInfo* info = Registry::Find(std::type_index(typeid(Image))))
    const_cast<TypeInfo*>(info)->fields.push_back(std::move(fill));
});

}  // namespace
}  // namespace engine
