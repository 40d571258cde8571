/*
 * Registers Canvas and its two sorting fields, so content can create and configure one.
 */
#include "engine/ui/Canvas.h"

#include "engine/content/Registry.h"

namespace engine {
namespace {

Registrar reg([] {
  RegisterComponent<Canvas>("Canvas")
      .Field("sortingOrder", &Canvas::sortingOrder)
      .Field("overrideSorting", &Canvas::overrideSorting);
});

}  // namespace
}  // namespace engine
