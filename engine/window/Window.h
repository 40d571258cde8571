#pragma once
#include <memory>
#include <string>

#include "engine/core/Screen.h"

namespace engine {

struct WindowSettings {
  std::string title = "Drumlin";
  int width = Screen::kDefaultWidth;
  int height = Screen::kDefaultHeight;
  bool resizable = true;
  bool visible = true;  // tests draw into a hidden window
  bool vsync = true;
};

// The desktop window: an SDL2 window with an OpenGL 3.3 core context, the OpenGL render back end that
// draws into it, and the device events it turns into engine input (the mouse is the touch). One at a
// time. Open it before Engine::Init (to fall back to headless when it cannot open), then Attach it to
// the running engine after Init; close it after Engine::Shutdown.
class Window {
 public:
  // nullptr with the reason in `error` when there is no display, or SDL or OpenGL refuse.
  static std::unique_ptr<Window> Open(const WindowSettings& settings, std::string& error);
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // Installs this window's OpenGL back end in the engine's render system and sizes Screen to the
  // drawable. Again after every Engine::Init.
  bool Attach(std::string& error);

  // Turns pending device events into input events for this frame, follows the drawable's size into
  // Screen, and asks the application to quit when the window is closed. The engine calls it at the
  // start of every frame while a window is open.
  void PumpEvents();

  // Asks for a new window size in points (the user's drag does the same); Screen follows at the next
  // frame's events.
  void Resize(int width, int height);

  // Off, the window posts no device input (pointer, keys, text, focus) and still follows its size and
  // its close button: a replay plays the recorded input, and a hand on the mouse must not add to it.
  bool takesInput() const { return _takesInput; }
  void SetTakesInput(bool takes) { _takesInput = takes; }

  int drawableWidth() const;
  int drawableHeight() const;

  static Window* Current();

 private:
  struct Impl;
  Window();
  void SyncScreenSize();
  std::unique_ptr<Impl> _impl;
  bool _takesInput = true;
};

}  // namespace engine
