/*
 * Opens an SDL window with an OpenGL context, feeds its events to the engine's input and keeps
 * Screen at the drawable's size. Open builds everything in steps and leaves a render back end in
 * `spare`; Attach hands that to the render system once the engine runs. WindowEventSystem finds
 * the window through gCurrent and calls PumpEvents at the start of a frame, which posts input
 * events and ends in SyncScreenSize. The destructor undoes the steps in reverse, the back ends
 * first and SDL's video last, and copes with a window that opened only halfway.
 */
#include "engine/window/Window.h"

#include <SDL2/SDL.h>
#include <backends/imgui_impl_sdl.h>
#include <imgui.h>

#include <cstdlib>
#include <string_view>

#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/input/InputSystem.h"
#include "engine/overlay/DebugOverlay.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/gl/GlRenderBackend.h"
#include "engine/window/PointerMapping.h"

namespace engine {
namespace {

// The one open window, not owned here: Open sets it once the context exists, and the destructor
// clears it, so it does not dangle.
Window* gCurrent = nullptr;

// Letters, digits and function keys map by their distance from the first of the range, so KeyCode
// must keep each range consecutive: SDLK_c is two past SDLK_a and gives KeyCode::A + 2. Keys not
// listed give None, which PumpEvents drops.
KeyCode MapKey(SDL_Keycode key) {
  if (key >= SDLK_a && key <= SDLK_z) return static_cast<KeyCode>(static_cast<int>(KeyCode::A) + (key - SDLK_a));
  if (key >= SDLK_0 && key <= SDLK_9) return static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha0) + (key - SDLK_0));
  if (key >= SDLK_F1 && key <= SDLK_F12) return static_cast<KeyCode>(static_cast<int>(KeyCode::F1) + (key - SDLK_F1));
  switch (key) {
    case SDLK_SPACE: return KeyCode::Space;
    case SDLK_BACKQUOTE: return KeyCode::BackQuote;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return KeyCode::Return;
    case SDLK_ESCAPE:
    case SDLK_AC_BACK: return KeyCode::Escape;  // the phone's back button
    case SDLK_BACKSPACE: return KeyCode::Backspace;
    case SDLK_TAB: return KeyCode::Tab;
    case SDLK_DELETE: return KeyCode::Delete;
    case SDLK_LEFT: return KeyCode::LeftArrow;
    case SDLK_RIGHT: return KeyCode::RightArrow;
    case SDLK_UP: return KeyCode::UpArrow;
    case SDLK_DOWN: return KeyCode::DownArrow;
    case SDLK_LSHIFT: return KeyCode::LeftShift;
    case SDLK_RSHIFT: return KeyCode::RightShift;
    case SDLK_LCTRL: return KeyCode::LeftControl;
    case SDLK_RCTRL: return KeyCode::RightControl;
    case SDLK_LALT: return KeyCode::LeftAlt;
    case SDLK_RALT: return KeyCode::RightAlt;
    default: return KeyCode::None;
  }
}

// SDL numbers the middle button before the right one, so the numbers cannot just be shifted.
// PumpEvents ignores a button that gives -1.
int MapButton(uint8_t button) {
  switch (button) {
    case SDL_BUTTON_LEFT: return 0;
    case SDL_BUTTON_RIGHT: return 1;
    case SDL_BUTTON_MIDDLE: return 2;
    default: return -1;
  }
}

// Pumps the window's events ahead of the input system, so they are latched in the same frame.
class WindowEventSystem : public FrameSystem {
 public:
  static constexpr int kOrder = InputSystem::kOrder - 100;
  void BeginFrame() override {
    if (gCurrent) gCurrent->PumpEvents();
  }
};

// Both callbacks keep the raw window pointer, so a back end made from this surface has to go
// before SDL_DestroyWindow; ~Window keeps that order.
GlSurface SurfaceOf(SDL_Window* window) {
  return {[window](int& w, int& h) { SDL_GL_GetDrawableSize(window, &w, &h); },
          [window] { SDL_GL_SwapWindow(window); }};
}

// The developer overlay's platform side: Dear ImGui's SDL2 back end gives it the clipboard and the
// display's frame time. Input does not come from it: the overlay reads the engine's input, which the
// window fills, so taps from a script or the bot reach it as a mouse does. Set up on the overlay's
// first open frame only.
class SdlOverlayPlatform : public OverlayBackend {
 public:
  explicit SdlOverlayPlatform(SDL_Window* window) : _window(window) {}
  void NewFrame() override {
    // A failed setup is tried again at the next frame. ImGui's back end must not be given a new
    // frame before its setup has succeeded.
    if (!_ready) _ready = ImGui_ImplSDL2_InitForOpenGL(_window, SDL_GL_GetCurrentContext());
    if (_ready) ImGui_ImplSDL2_NewFrame();
  }
  void Release() override {
    // Shutting down is valid only after a successful setup; clearing the flag lets a later
    // NewFrame set up afresh.
    if (_ready) ImGui_ImplSDL2_Shutdown();
    _ready = false;
  }

 private:
  SDL_Window* _window;
  bool _ready = false;
};

SystemRegistrar reg(WindowEventSystem::kOrder, [] { return std::unique_ptr<FrameSystem>(new WindowEventSystem); });

}  // namespace

struct Window::Impl {
  SDL_Window* window = nullptr;
  SDL_GLContext context = nullptr;
  bool videoStarted = false;
  std::unique_ptr<GlRenderBackend> spare;  // made while opening, installed by the first Attach
  std::unique_ptr<SdlOverlayPlatform> overlay;
  int screenWidth = 0, screenHeight = 0;  // last size given to Screen
};

Window::Window() : _impl(std::make_unique<Impl>()) {}

Window* Window::Current() { return gCurrent; }

// On each failure after `w` is made, returning drops it, and ~Window closes just what the fields
// of Impl say was opened. A new step must therefore record its result there before the next one
// can fail.
std::unique_ptr<Window> Window::Open(const WindowSettings& settings, std::string& error) {
  if (gCurrent) {
    error = "a window is already open";
    return nullptr;
  }
  std::unique_ptr<Window> w(new Window);
  Impl& impl = *w->_impl;
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    error = fmt::format("no display: {}", SDL_GetError());
    return nullptr;
  }
  // Set only after SDL accepted the subsystem, so the destructor's quit matches a start that
  // worked.
  impl.videoStarted = true;
  // With no display SDL may settle for a driver that shows nothing; that is no window, unless asked for
  // by name (SDL_VIDEODRIVER=offscreen draws and takes screenshots without any display).
  const std::string_view driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
  const char* requested = std::getenv("SDL_VIDEODRIVER");
  // The variable must equal the driver's name exactly: with "dummy" chosen and the variable unset,
  // this is an error; with it set to "dummy", opening goes on.
  if ((driver == "offscreen" || driver == "dummy") && !(requested && driver == requested)) {
    error = fmt::format("no display: SDL found only its {} video driver", driver);
    return nullptr;
  }
  // SDL reads these attributes while it creates the window and the context, so they have to come
  // before both.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  // Frames are drawn offscreen and copied in, so the window needs no depth or multisampling of its own.
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);

  Uint32 flags =
      SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI | (settings.visible ? SDL_WINDOW_SHOWN : SDL_WINDOW_HIDDEN);
  if (settings.resizable) flags |= SDL_WINDOW_RESIZABLE;
  impl.window = SDL_CreateWindow(settings.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, settings.width,
                                 settings.height, flags);
  if (!impl.window) {
    error = fmt::format("cannot create a window ({})", SDL_GetError());
    return nullptr;
  }
  impl.context = SDL_GL_CreateContext(impl.window);
  if (!impl.context) {
    error = fmt::format("cannot create an OpenGL 3.3 core context ({})", SDL_GetError());
    return nullptr;
  }
  SDL_GL_MakeCurrent(impl.window, impl.context);
  // The swap interval belongs to the current context, hence after SDL_GL_MakeCurrent. A refusal is
  // only logged, and opening continues.
  if (settings.vsync && SDL_GL_SetSwapInterval(1) != 0)
    Log::InfoF("Window: no vsync on this display ({}); frames are paced by the target frame rate", SDL_GetError());

  gCurrent = w.get();
  impl.overlay = std::make_unique<SdlOverlayPlatform>(impl.window);
  DebugOverlay::AddBackend(impl.overlay.get());
  impl.spare = GlRenderBackend::Create(SurfaceOf(impl.window), error);
  if (!impl.spare) return nullptr;  // the destructor closes what was opened
  Log::InfoF("Window: {} x {} pixels on the {} display, {}", w->drawableWidth(), w->drawableHeight(),
             SDL_GetCurrentVideoDriver(), impl.spare->driver());
  return w;
}

// Runs for half-opened windows too, so each step tests its own field.
Window::~Window() {
  // The back end's GL objects go while the context still exists.
  if (RenderSystem* render = Engine::GetSystem<RenderSystem>())
    if (dynamic_cast<GlRenderBackend*>(&render->backend())) render->SetBackend(nullptr);
  _impl->spare.reset();
  // DebugOverlay holds a plain pointer to this platform object, which Impl frees after this body
  // ends, so it has to be withdrawn here.
  if (_impl->overlay) DebugOverlay::RemoveBackend(_impl->overlay.get());
  if (gCurrent == this) gCurrent = nullptr;
  if (_impl->context) SDL_GL_DeleteContext(_impl->context);
  if (_impl->window) SDL_DestroyWindow(_impl->window);
  if (_impl->videoStarted) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool Window::Attach(std::string& error) {
  RenderSystem* render = Engine::GetSystem<RenderSystem>();
  if (!render) {
    error = "the engine has no render system (call Engine::Init first)";
    return false;
  }
  // The first call uses up the back end made by Open, leaving `spare` null; a later call creates a
  // new one on the same window.
  std::unique_ptr<GlRenderBackend> backend = std::move(_impl->spare);
  if (!backend) backend = GlRenderBackend::Create(SurfaceOf(_impl->window), error);
  if (!backend) return false;
  render->SetBackend(std::move(backend));
  // Forgetting the last size makes SyncScreenSize pass the drawable's size to Screen even when it
  // has not changed since the previous Attach.
  _impl->screenWidth = _impl->screenHeight = 0;
  SyncScreenSize();
  return true;
}

void Window::Resize(int width, int height) {
  if (width > 0 && height > 0) SDL_SetWindowSize(_impl->window, width, height);
}

int Window::drawableWidth() const {
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(_impl->window, &w, &h);
  return w;
}

int Window::drawableHeight() const {
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(_impl->window, &w, &h);
  return h;
}

void Window::SyncScreenSize() {
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(_impl->window, &w, &h);
  // A minimised window has no size; the screen keeps its last one.
  if (w <= 0 || h <= 0 || (w == _impl->screenWidth && h == _impl->screenHeight)) return;
  // The size is remembered only when Screen takes it; after a refusal the next frame tries again.
  if (Screen::SetResolution(w, h)) {
    _impl->screenWidth = w;
    _impl->screenHeight = h;
  }
}

void Window::PumpEvents() {
  SDL_Window* window = _impl->window;
  int ww = 0, wh = 0, dw = 0, dh = 0;
  // Pointer positions arrive in window points and need both sizes to become screen pixels.
  // `toScreen` captures these by reference, so refreshing them inside the loop changes the
  // conversion for the events that follow.
  SDL_GetWindowSize(window, &ww, &wh);
  SDL_GL_GetDrawableSize(window, &dw, &dh);
  const Vector2 windowSize{static_cast<float>(ww), static_cast<float>(wh)};
  const Vector2 drawableSize{static_cast<float>(dw), static_cast<float>(dh)};
  auto toScreen = [&](int x, int y) {
    return WindowToScreenPoint({static_cast<float>(x), static_cast<float>(y)}, windowSize, drawableSize);
  };

  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    // With input off the queue is still drained, so old events do not pile up and arrive when
    // input comes back. Window events pass for the sake of size changes, and the focus cases below
    // test the flag themselves.
    if (!_takesInput && e.type != SDL_QUIT && e.type != SDL_WINDOWEVENT) continue;
    switch (e.type) {
      case SDL_QUIT: Application::Quit(0); break;
      case SDL_WINDOWEVENT:
        if (_takesInput && e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) Input::Post(InputEvent::FocusChange(true));
        if (_takesInput && e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) Input::Post(InputEvent::FocusChange(false));
        if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
          // Events queued after a resize are placed by the new sizes, not those read before the
          // loop.
          SDL_GetWindowSize(window, &ww, &wh);
          SDL_GL_GetDrawableSize(window, &dw, &dh);
        }
        break;
      case SDL_MOUSEMOTION: Input::Post(InputEvent::Move(toScreen(e.motion.x, e.motion.y))); break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP: {
        const int button = MapButton(e.button.button);
        if (button < 0) break;
        const Vector2 p = toScreen(e.button.x, e.button.y);
        Input::Post(e.type == SDL_MOUSEBUTTONDOWN ? InputEvent::Down(p, button) : InputEvent::Up(p, button));
        break;
      }
      case SDL_KEYDOWN:
      case SDL_KEYUP: {
        // The system repeats a held key; only the first press goes on, so one hold gives one down
        // and one up.
        if (e.key.repeat) break;
        const KeyCode key = MapKey(e.key.keysym.sym);
        if (key != KeyCode::None) Input::Post(InputEvent::Key(key, e.type == SDL_KEYDOWN));
        break;
      }
      case SDL_TEXTINPUT: Input::Post(InputEvent::Typed(e.text.text)); break;
      // The game has no use for the wheel; the overlay scrolls with it.
      case SDL_MOUSEWHEEL:
        if (DebugOverlay::isOpen() && DebugOverlay::context()) {
          // ImGui's SDL back end writes to whichever context is current, so the overlay's is
          // selected before the event is passed on.
          ImGui::SetCurrentContext(DebugOverlay::context());
          ImGui_ImplSDL2_ProcessEvent(&e);
        }
        break;
      default: break;
    }
  }
  // Comes after the loop so that Screen gets the size left by all of this frame's resizes, in one
  // step.
  SyncScreenSize();
}

}  // namespace engine
