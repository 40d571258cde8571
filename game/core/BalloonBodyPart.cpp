/*
 * Registers the name and value of each balloon body part with the engine's content registry.
 * ExtensionClass::GetRandomEnumValue draws from this registration and not from the enum
 * declaration.
 */
#include "game/core/BalloonBodyPart.h"

#include "engine/content/Registry.h"

namespace {
engine::Registrar reg([] {
  using P = BalloonBodyPart;
  // A part added to the enum needs a row here too, or a random pick can never return it. The names
  // are plain strings, so renaming an enumerator does not change them.
  engine::RegisterEnum<P>("BalloonBodyPart", {{"Head", P::Head},
                                              {"Body", P::Body},
                                              {"TopArmL", P::TopArmL},
                                              {"TopArmR", P::TopArmR},
                                              {"MidArmL", P::MidArmL},
                                              {"MidArmR", P::MidArmR},
                                              {"HandL", P::HandL},
                                              {"HandR", P::HandR},
                                              {"Hip", P::Hip},
                                              {"TopLegL", P::TopLegL},
                                              {"TopLegR", P::TopLegR},
                                              {"MidLegL", P::MidLegL},
                                              {"MidLegR", P::MidLegR},
                                              {"FootL", P::FootL},
                                              {"FootR", P::FootR}});
});
}  // namespace
