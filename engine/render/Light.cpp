/*
 * Makes lights loadable from content by registering the light kinds and the component's fields
 * under their authored names; the light itself is plain data.
 */
#include "engine/render/Light.h"

#include "engine/content/Registry.h"

namespace engine {
namespace {
Registrar reg([] {
  RegisterEnum<LightType>(
      "LightType", {{"Directional", LightType::Directional}, {"Point", LightType::Point}, {"Spot", LightType::Spot}});
  RegisterComponent<Light>("Light")
      .Field("lightType", &Light::type)  // "type" names the component in content
      .Field("color", &Light::color)
      .Field("intensity", &Light::intensity)
      .Field("range", &Light::range)
      .Field("spotAngle", &Light::spotAngle);
});
}  // namespace
}  // namespace engine
