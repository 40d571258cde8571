#pragma once

// A shot that landed (a balloon or a rocket popped by a bullet), told to whoever shows it: the HUD's
// hit marks sit above the level and install their listener here, so what lives in the level never
// reaches up to the HUD. One listener; none installed means nobody is told.
class HitReport {
 public:
  HitReport() = delete;
  using Listener = void (*)();
  static void SetListener(Listener listener);
  static void Landed();
};
