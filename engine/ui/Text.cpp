/*
 * Registers Text with content under the name "Text", exposing its string, colour and font size.
 */
#include "engine/ui/Text.h"

#include "engine/content/Registry.h"

namespace engine {
namespace {

Registrar reg([] {
  RegisterComponent<Text>("Text")
      .Field("text", &Text::text)
      .Field("color", &Text::color)
      .Field("fontSize", &Text::fontSize);
});

}  // namespace
}  // namespace engine
