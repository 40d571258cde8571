/*
 * Registers the cue names and gives the cue operations empty bodies, so a caller may request or
 * stop a cue at any time without effect.
 */
#include "game/audio/Sound.h"

#include "engine/content/Registry.h"

namespace {
// The list repeats the enumerators of Sound::Se by hand, so a cue added there has to be added here
// too.
engine::Registrar reg([] {
  using Se = Sound::Se;
  engine::RegisterEnum<Se>("Sound.Se", {{"BalloonBurst_1", Se::BalloonBurst_1},
                                        {"BalloonBurst_2", Se::BalloonBurst_2},
                                        {"CarGoal", Se::CarGoal},
                                        {"UISelect", Se::UISelect},
                                        {"HandGunFire", Se::HandGunFire},
                                        {"MachineGunFire", Se::MachineGunFire},
                                        {"ShotGunFire", Se::ShotGunFire},
                                        {"LauncherFire", Se::LauncherFire},
                                        {"Explosion", Se::Explosion},
                                        {"LevelComplete", Se::LevelComplete},
                                        {"BoxBreak", Se::BoxBreak}});
});
}  // namespace

void Sound::Play(Se) {}
void Sound::PlayLoop(Se) {}
void Sound::Stop(Se) {}
// The braces build an empty string, so callers get a valid object to test.
std::string Sound::FilePath(Se) { return {}; }
std::string Sound::FileName(Se) { return {}; }
