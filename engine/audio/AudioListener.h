#pragma once

namespace engine {

// What the player hears as a whole. While muted every source plays silently (still "playing", so a
// clip keeps its place and comes back at once when the mute lifts): a full-screen advertisement
// mutes the game under it.
class AudioListener {
 public:
  AudioListener() = delete;

  static bool isMuted();
  // Applies to the voices sounding now and to every later play.
  static void SetMuted(bool muted);
};

}  // namespace engine
