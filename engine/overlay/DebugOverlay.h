#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math/Math.h"

struct ImDrawData;
struct ImGuiContext;

namespace engine {

// What a window supplies to the overlay: the platform side (SDL: clipboard, mouse cursors) and the
// renderer (OpenGL: the font texture, drawing). Registered by their owners; called on the main thread
// with the overlay's Dear ImGui context current.
class OverlayBackend {
 public:
  virtual ~OverlayBackend() = default;
  // Before every overlay frame; the first call sets the back end up for the context.
  virtual void NewFrame() = 0;
  // The context is going, or the back end is removed: let go of what was made for the context.
  virtual void Release() = 0;
};

// The developer overlay: Dear ImGui windows over the running game, for development builds. It is a
// registry of sections (a tab each) that game code adds and removes; the engine owns the context,
// feeds it the engine's own input (so touches, scripted taps and a mouse reach it alike) and builds
// its frame once per frame while it is open, after the frame's input; a window's renderer draws it
// after the game and its UI. Headless builds build the same frames and draw nothing, so tests can
// drive the sections.
//
// Input: while the overlay is open, a press that lands on one of its windows (or anywhere while it
// shows a modal question) belongs to the overlay until it is released, and the game never sees it: no
// shot, no button. Every other press is the game's, and so is the autoplay bot's drive
// (InputScript::SetPointer), which plays the game under the panel. Keys and typed text go to the overlay only while
// one of its text fields has the keyboard. The toggle keys (F1, or the backquote key outside a text
// field) open and close it whenever it is available, and are never the game's.
//
// Cost: closed, a frame runs nothing of it (the frame system returns at once, nothing allocates) and
// no context exists until it is first opened.
class DebugOverlay {
 public:
  using DrawFn = std::function<void()>;
  static constexpr const char* kToggleKeys = "F1 or `";
  static constexpr const char* kPanelTitle = "Drumlin debug";
  // Where the panel starts, in screen pixels from the top-left corner, and its first size. Sized to leave
  // the lower half of a 720 x 1280 portrait screen to the game.
  static constexpr float kPanelX = 8, kPanelY = 8, kPanelWidth = 470, kPanelHeight = 560;

  // A section: a tab of the panel, drawn with ImGui calls inside the panel's window. Sections show in
  // the order they were added; the id removes it.
  static int AddSection(std::string name, DrawFn draw);
  static void RemoveSection(int id);
  static std::vector<std::string> SectionNames();

  // Whether this build's scene offers the overlay (a development build's debug object sets it while it
  // lives). While unavailable the overlay never opens and takes no input at all.
  static void SetAvailable(bool available);
  static bool isAvailable() { return _available; }
  // Open or close. Asked while unavailable (the --overlay flag before the scene is up), the wish is
  // kept and takes effect once the overlay becomes available.
  static void SetOpen(bool open);
  static void Toggle();
  static bool isOpen() { return _open; }

  // The last frame's draw lists, for the renderer; nullptr while closed or before its first frame.
  static ImDrawData* drawData();
  // Whether a press at `screenPoint` (engine pixels, origin bottom-left) would be the overlay's.
  static bool IsOverPanel(Vector2 screenPoint);
  // Heap allocations the overlay's own last frame made (its sections included), so that the frame
  // section can show the game's apart from it.
  static uint64_t lastFrameAllocations() { return _ownAllocations; }
  // The main thread's time in the overlay's own last frame, in seconds.
  static double lastFrameSeconds() { return _ownSeconds; }
  // Named controls: a section notes the control it just drew (NoteItem right after it), and scripts and
  // tests find where it was on the last frame, in engine pixels (origin bottom-left), to tap it as a
  // player would. The tabs are noted as "tab:<section>".
  static void NoteItem(std::string_view name);
  static std::optional<Rect> FindItem(std::string_view name);
  // The context, once made (the back ends set themselves up for it).
  static ImGuiContext* context();

  static void AddBackend(OverlayBackend* backend);
  // Releases the back end from the context first, if there is one.
  static void RemoveBackend(OverlayBackend* backend);

  // One overlay frame: input, sections, draw lists. The overlay's frame system calls it every frame
  // while the overlay is open.
  static void BuildFrame();

  static void Reset();

 private:
  static inline bool _available = false;
  static inline bool _open = false;
  static inline bool _wantOpen = false;
  static inline uint64_t _ownAllocations = 0;
  static inline double _ownSeconds = 0;
};

}  // namespace engine
