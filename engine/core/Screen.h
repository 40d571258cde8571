#pragma once

namespace engine {

// The size of the drawing surface in pixels: the window's in a window, a setting headless. Portrait
// 720 x 1280 by default. Every Engine::Init restores the default, so a run sets its own size after Init
// (the window back end sets the window's).
class Screen {
 public:
  static constexpr int kDefaultWidth = 720;
  static constexpr int kDefaultHeight = 1280;

  static int width() { return _width; }
  static int height() { return _height; }
  // Both must be positive; otherwise the size stays, the error is logged and the answer is false.
  static bool SetResolution(int width, int height);
  static void ResetToDefault() { _width = kDefaultWidth, _height = kDefaultHeight; }

 private:
  static inline int _width = kDefaultWidth;
  static inline int _height = kDefaultHeight;
};

}  // namespace engine
