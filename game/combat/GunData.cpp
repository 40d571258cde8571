/*
 * Validates the gun catalogue and looks guns up by name. Because a gun's list position serves as
 * its id, Check requires each real name exactly once, which leaves IndexOf a single match. The
 * registered content checker loads the catalogue and runs Check, whose errors point to the entry
 * and field at fault.
 */
#include "game/combat/GunData.h"

#include <array>
#include <string_view>

#include "engine/content/ContentCheck.h"
#include "engine/content/Registry.h"
#include "engine/content/Resources.h"
#include "engine/core/ContentError.h"

namespace {

// Counts the names before none, which works only while none is the last enumerator and the values
// run from 0 without gaps.
constexpr int kGunNameCount = static_cast<int>(GunName::none);

// Derives the family from the name's prefix, so SMG3 gives AK and LAUNCHER1 gives GRENADE. A name
// with any other prefix falls through to PISTON.
GunType FamilyOf(GunName name) {
  const std::string text = ToString(name);
  auto starts = [&text](std::string_view prefix) { return text.rfind(prefix, 0) == 0; };
  if (starts("SHOTGUN")) return GunType::SHOTGUN;
  if (starts("SMG")) return GunType::AK;
  if (starts("LAUNCHER")) return GunType::GRENADE;
  return GunType::PISTON;
}

engine::Registrar reg([] {
  engine::RegisterAsset<GunData>("GunData").Field("guns", &GunData::guns);
  engine::RegisterContentChecker("GunData", [] {
    auto data = engine::Resources::Load<GunData>(GunData::kResourcePath);
    if (!data)
      throw engine::ContentError(std::string("resources/") + GunData::kResourcePath + ".json", "",
                                 "expected the gun catalogue (a GunData asset)");
    data->Check();
  });
});

}  // namespace

void GunData::Check() const {
  const std::string file = "resources/" + (path().empty() ? std::string(kResourcePath) : path()) + ".json";
  auto fail = [&file](size_t index, const char* field, const std::string& what) {
    throw engine::ContentError(file, "/guns/" + std::to_string(index) + "/" + field, "expected " + what);
  };
  // Holds the entry index at which each name was seen, or -1. If entries 1 and 4 share a name, the
  // error raised at 4 reports entry 1.
  std::array<int, kGunNameCount> seenAt;
  seenAt.fill(-1);
  for (size_t i = 0; i < guns.size(); ++i) {
    const Gun& gun = guns[i];
    const int n = static_cast<int>(gun.gunName);
    // Must come before the lookups below, because n indexes seenAt.
    if (n < 0 || n >= kGunNameCount) fail(i, "gunName", "a gun's name (\"none\" means no gun)");
    if (seenAt[static_cast<size_t>(n)] >= 0)
      fail(i, "gunName",
           "each gun once (" + ToString(gun.gunName) + " is already entry " +
               std::to_string(seenAt[static_cast<size_t>(n)]) + ")");
    seenAt[static_cast<size_t>(n)] = static_cast<int>(i);
    if (gun.gunType != FamilyOf(gun.gunName)) fail(i, "gunType", "a family that fits " + ToString(gun.gunName));
    if (gun.displayName.empty() || gun.displayName.size() > Gun::kMaxDisplayName)
      fail(i, "displayName",
           "the name the shop shows for " + ToString(gun.gunName) + ", 1 to " + std::to_string(Gun::kMaxDisplayName) +
               " characters (bytes of UTF-8)");
    if (!gun.mesh) fail(i, "mesh", "the gun's model (a Mesh resource)");
    if (!gun.gunColorMaterial) fail(i, "gunColorMaterial", "the gun's material");
  }
  // A name is known to be missing only after all entries are read; the first one in enum order is
  // reported.
  for (int n = 0; n < kGunNameCount; ++n)
    if (seenAt[static_cast<size_t>(n)] < 0)
      throw engine::ContentError(
          file, "/guns", "expected every gun in the catalogue (" + ToString(static_cast<GunName>(n)) + " is missing)");
}

int GunData::IndexOf(GunName name) const {
  for (size_t i = 0; i < guns.size(); ++i)
    if (guns[i].gunName == name) return static_cast<int>(i);
  return -1;
}
