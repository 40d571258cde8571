#include "engine/overlay/DebugOverlay.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <utility>

#include "engine/core/AllocationCounter.h"
#include "engine/core/Engine.h"
#include "engine/core/FrameStats.h"
#include "engine/core/Log.h"
#include "engine/core/ProcessState.h"
#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/input/KeyCode.h"

namespace engine {
namespace {

// The UI font the game draws with; without it the overlay keeps Dear ImGui's built-in one.
constexpr const char* kFontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr float kFontPixels = 18.0f;
constexpr int kButtons = Input::kPointerButtons;

struct NotedItem {
  std::string name;
  ImRect rect;  // Dear ImGui's pixels
  int64_t frame = -1;
};

struct Section {
  int id;
  std::string name;
  DebugOverlay::DrawFn draw;
};

// What the overlay holds for one run.
struct State {
  ImGuiContext* context = nullptr;
  std::vector<Section> sections;
  std::vector<NotedItem> items;
  int64_t frames = 0;   // overlay frames built
  std::string tabName;  // scratch
  int nextId = 1;
  bool hasFrame = false;
  // The pointer as the overlay sees it (Dear ImGui's pixels: origin top-left, y down).
  ImVec2 mouse{-FLT_MAX, -FLT_MAX};
  ImVec2 fedMouse{-FLT_MAX, -FLT_MAX};  // where Dear ImGui saw the pointer last frame
  bool owned[kButtons] = {};            // a press the overlay took, held
  bool pressed[kButtons] = {};          // went down since the last overlay frame (a press and release in one frame)
  bool heldBack[kButtons] = {};         // a press kept from Dear ImGui for a frame, to hover first
  bool keys[kKeyCodeCount] = {};
  // A press on the game's view takes the keyboard from the overlay's field, as a click elsewhere would.
  bool blur = false;
  bool keyPressed[kKeyCodeCount] = {};
};
State gState;
// Kept by their owners across runs (a window's back end is made before the engine starts), so not run
// state: each removes itself when it goes.
std::vector<OverlayBackend*> gBackends;

ImVec2 ToImGui(Vector2 p) { return {p.x, static_cast<float>(Screen::height()) - p.y}; }

bool IsToggleKey(KeyCode key) { return key == KeyCode::F1 || key == KeyCode::BackQuote; }

bool Over(ImVec2 p) {
  if (!gState.context || !gState.hasFrame) return false;
  ImGuiContext& g = *gState.context;
  // A modal question greys out everything else: every press answers it.
  for (const ImGuiPopupData& popup : g.OpenPopupStack)
    if (popup.Window && (popup.Window->Flags & ImGuiWindowFlags_Modal)) return true;
  // As Dear ImGui finds the hovered window: the windows shown last frame, with the grab margin of
  // their edges.
  const float pad = std::max(g.Style.TouchExtraPadding.x, 4.0f);
  for (ImGuiWindow* window : g.Windows) {
    if (!window->Active || window->Hidden || (window->Flags & ImGuiWindowFlags_NoMouseInputs)) continue;
    ImRect r = window->OuterRectClipped;
    if (!(window->Flags & (ImGuiWindowFlags_ChildWindow | ImGuiWindowFlags_NoResize))) r.Expand(pad);
    if (r.Contains(p)) return true;
  }
  return false;
}

void ReleaseAll() {
  for (bool& b : gState.owned) b = false;
  for (bool& k : gState.keys) k = false;
}

// Sits in the input latch while the overlay is available.
class OverlayInput : public InputFilter {
 public:
  bool Take(const InputEvent& e) override {
    using T = InputEvent::Type;
    if (e.type == T::KeyDown && IsToggleKey(e.key) && !(e.key == KeyCode::BackQuote && WantsText())) {
      DebugOverlay::Toggle();
      return true;
    }
    if (!DebugOverlay::isOpen()) return false;
    const bool validButton = e.button >= 0 && e.button < kButtons;
    switch (e.type) {
      case T::PointerMove: gState.mouse = ToImGui(e.position); return AnyOwned();
      case T::PointerDown: {
        const ImVec2 at = ToImGui(e.position);
        gState.mouse = at;
        if (!validButton) return false;
        // A press that started on the open view stays the game's, wherever it moves.
        if (!AnyOwned() && (Input::GetMouseButton(e.button) || !Over(at))) {
          gState.blur = true;
          return false;
        }
        gState.owned[e.button] = gState.pressed[e.button] = true;
        return true;
      }
      case T::PointerUp:
        if (!e.keepPosition) gState.mouse = ToImGui(e.position);
        if (!validButton || !gState.owned[e.button]) return false;
        gState.owned[e.button] = false;
        return true;
      // The autoplay bot's drive, set frame by frame: it plays the game under the panel, it does not
      // touch the panel.
      case T::PointerSet: return false;
      case T::KeyDown: {
        const int k = static_cast<int>(e.key);
        if (k <= 0 || k >= kKeyCodeCount || !WantsKeyboard()) return false;
        gState.keys[k] = gState.keyPressed[k] = true;
        return true;
      }
      case T::KeyUp: {
        const int k = static_cast<int>(e.key);
        if (IsToggleKey(e.key)) return true;
        if (k <= 0 || k >= kKeyCodeCount || !gState.keys[k]) return false;
        gState.keys[k] = false;
        return true;
      }
      case T::Text:
        if (!WantsText()) return false;
        gState.context->IO.AddInputCharactersUTF8(e.text.c_str());
        return true;
      case T::Focus:
        if (!e.focused) ReleaseAll();
        return false;
    }
    return false;
  }

 private:
  static bool AnyOwned() {
    return std::any_of(std::begin(gState.owned), std::end(gState.owned), [](bool b) { return b; });
  }
  static bool WantsKeyboard() {
    return gState.context && gState.hasFrame && !gState.blur && gState.context->IO.WantCaptureKeyboard;
  }
  static bool WantsText() {
    return DebugOverlay::isOpen() && gState.context && gState.hasFrame && !gState.blur &&
           gState.context->IO.WantTextInput;
  }
};
OverlayInput gInput;

void MakeContext() {
  if (gState.context) return;
  IMGUI_CHECKVERSION();
  gState.context = ImGui::CreateContext();
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;  // the layout never persists: the panel always starts where the docs say
  io.LogFilename = nullptr;
  io.ConfigFlags |= ImGuiConfigFlags_NoMouseCursorChange;
  ImGui::StyleColorsDark();
  ImGuiStyle& style = ImGui::GetStyle();
  style.WindowRounding = 4;
  style.Colors[ImGuiCol_WindowBg].w = 0.88f;
  std::error_code ec;
  if (std::filesystem::is_regular_file(kFontFile, ec))
    io.Fonts->AddFontFromFileTTF(kFontFile, kFontPixels);
  else
    io.FontGlobalScale = 1.4f;
  // Keys are the engine's own codes.
  const std::pair<ImGuiKey_, KeyCode> keyMap[] = {{ImGuiKey_Tab, KeyCode::Tab},
                                                  {ImGuiKey_LeftArrow, KeyCode::LeftArrow},
                                                  {ImGuiKey_RightArrow, KeyCode::RightArrow},
                                                  {ImGuiKey_UpArrow, KeyCode::UpArrow},
                                                  {ImGuiKey_DownArrow, KeyCode::DownArrow},
                                                  {ImGuiKey_Delete, KeyCode::Delete},
                                                  {ImGuiKey_Backspace, KeyCode::Backspace},
                                                  {ImGuiKey_Space, KeyCode::Space},
                                                  {ImGuiKey_Enter, KeyCode::Return},
                                                  {ImGuiKey_Escape, KeyCode::Escape},
                                                  {ImGuiKey_A, KeyCode::A},
                                                  {ImGuiKey_C, KeyCode::C},
                                                  {ImGuiKey_V, KeyCode::V},
                                                  {ImGuiKey_X, KeyCode::X},
                                                  {ImGuiKey_Y, KeyCode::Y},
                                                  {ImGuiKey_Z, KeyCode::Z}};
  for (const auto& [imguiKey, key] : keyMap) io.KeyMap[imguiKey] = static_cast<int>(key);
}

void DestroyContext() {
  if (!gState.context) return;
  ImGui::SetCurrentContext(gState.context);
  for (OverlayBackend* b : gBackends) b->Release();
  ImGui::DestroyContext(gState.context);
  gState.context = nullptr;
  gState.hasFrame = false;
}

void FeedInput(ImGuiIO& io) {
  io.DisplaySize = ImVec2(static_cast<float>(Screen::width()), static_cast<float>(Screen::height()));
  io.DisplayFramebufferScale = ImVec2(1, 1);
  // Real time, so a paused or slowed game still has a live overlay.
  io.DeltaTime = std::max(Time::unscaledDeltaTime(), 1.0f / 1000.0f);
  io.MousePos = gState.mouse;
  // A touch arrives where the pointer was not: Dear ImGui sees it hover there for a frame before it goes
  // down, as a mouse would have, or the control under it would not take the press. The press is kept
  // for the next frame even if it has been let go meanwhile.
  const bool jumped = gState.mouse.x != gState.fedMouse.x || gState.mouse.y != gState.fedMouse.y;
  gState.fedMouse = gState.mouse;
  for (int b = 0; b < kButtons; ++b) {
    const bool down = gState.owned[b] || gState.pressed[b];
    // Once: a press that keeps moving still goes down on the next frame.
    if (down && !io.MouseDown[b] && jumped && !gState.heldBack[b]) {
      gState.pressed[b] = gState.heldBack[b] = true;
      continue;
    }
    gState.heldBack[b] = false;
    io.MouseDown[b] = down;
    gState.pressed[b] = false;
  }
  for (int k = 1; k < kKeyCodeCount; ++k) {
    io.KeysDown[k] = gState.keys[k] || gState.keyPressed[k];
    gState.keyPressed[k] = false;
  }
  io.KeyCtrl =
      io.KeysDown[static_cast<int>(KeyCode::LeftControl)] || io.KeysDown[static_cast<int>(KeyCode::RightControl)];
  io.KeyShift = io.KeysDown[static_cast<int>(KeyCode::LeftShift)] || io.KeysDown[static_cast<int>(KeyCode::RightShift)];
  io.KeyAlt = io.KeysDown[static_cast<int>(KeyCode::LeftAlt)] || io.KeysDown[static_cast<int>(KeyCode::RightAlt)];
}

void DrawPanel() {
  ImGui::SetNextWindowPos(ImVec2(DebugOverlay::kPanelX, DebugOverlay::kPanelY), ImGuiCond_FirstUseEver);
  // On a screen narrower or shorter than the phone's, the panel starts inside it.
  const float width =
      std::min(DebugOverlay::kPanelWidth, static_cast<float>(Screen::width()) - 2 * DebugOverlay::kPanelX);
  const float height =
      std::min(DebugOverlay::kPanelHeight, static_cast<float>(Screen::height()) - 2 * DebugOverlay::kPanelY);
  ImGui::SetNextWindowSize(ImVec2(std::max(width, 160.0f), std::max(height, 120.0f)), ImGuiCond_FirstUseEver);
  bool open = true;
  if (ImGui::Begin(DebugOverlay::kPanelTitle, &open)) {
    if (gState.sections.empty()) ImGui::TextUnformatted("No sections.");
    if (ImGui::BeginTabBar("sections")) {
      // A section may add or remove sections while it draws: walk by index over what is there.
      for (size_t i = 0; i < gState.sections.size(); ++i) {
        const Section& s = gState.sections[i];
        const bool shown = ImGui::BeginTabItem(s.name.c_str());
        gState.tabName.assign("tab:").append(s.name);
        DebugOverlay::NoteItem(gState.tabName);
        if (shown) {
          const DebugOverlay::DrawFn draw = s.draw;
          if (draw) draw();
          ImGui::EndTabItem();
        }
      }
      ImGui::EndTabBar();
    }
  }
  ImGui::End();
  if (!open) DebugOverlay::SetOpen(false);
}

// Builds the overlay's frame after the frame's input and the UI's touch handling, before anything
// of the game's frame runs, as a button of the game's UI acts.
class OverlaySystem : public FrameSystem {
 public:
  static constexpr int kOrder = 60;
  void BeginFrame() override {
    if (DebugOverlay::isOpen()) DebugOverlay::BuildFrame();
  }
};
SystemRegistrar reg(OverlaySystem::kOrder, [] { return std::unique_ptr<FrameSystem>(new OverlaySystem); });

StateRegistrar reset(StateScope::Run, "DebugOverlay", &DebugOverlay::Reset);

}  // namespace

using DrawFn = DebugOverlay::DrawFn;

int DebugOverlay::AddSection(std::string name, DrawFn draw) {
  const int id = gState.nextId++;
  gState.sections.push_back({id, std::move(name), std::move(draw)});
  return id;
}

void DebugOverlay::RemoveSection(int id) {
  std::erase_if(gState.sections, [id](const Section& s) { return s.id == id; });
}

std::vector<std::string> DebugOverlay::SectionNames() {
  std::vector<std::string> names;
  for (const Section& s : gState.sections) names.push_back(s.name);
  return names;
}

void DebugOverlay::SetAvailable(bool available) {
  if (_available == available) return;
  _available = available;
  if (available) {
    Input::SetFilter(&gInput);
    if (_wantOpen) SetOpen(true);
  } else {
    if (Input::filter() == &gInput) Input::SetFilter(nullptr);
    const bool wish = _wantOpen;
    SetOpen(false);
    _wantOpen = wish;
  }
}

void DebugOverlay::SetOpen(bool open) {
  _wantOpen = open;
  const bool now = open && _available;
  if (now == _open) return;
  _open = now;
  // The frame section's figures are measured only while someone looks.
  FrameStats::SetTiming(_open);
  if (_open) {
    MakeContext();
  } else {
    gState.hasFrame = false;
    ReleaseAll();
  }
  Log::InfoF("Debug overlay {}", _open ? "opened" : "closed");
}

void DebugOverlay::Toggle() { SetOpen(!_open); }

ImDrawData* DebugOverlay::drawData() {
  if (!_open || !gState.hasFrame) return nullptr;
  ImGui::SetCurrentContext(gState.context);
  return ImGui::GetDrawData();
}

bool DebugOverlay::IsOverPanel(Vector2 screenPoint) { return _open && Over(ToImGui(screenPoint)); }

ImGuiContext* DebugOverlay::context() { return gState.context; }

void DebugOverlay::NoteItem(std::string_view name) {
  if (!gState.context) return;
  const ImRect rect(ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
  for (NotedItem& item : gState.items)
    if (item.name == name) {
      item.rect = rect;
      item.frame = gState.frames;
      return;
    }
  gState.items.push_back({std::string(name), rect, gState.frames});
}

std::optional<Rect> DebugOverlay::FindItem(std::string_view name) {
  if (!gState.hasFrame) return std::nullopt;
  const float h = static_cast<float>(Screen::height());
  for (const NotedItem& item : gState.items)
    if (item.name == name && item.frame == gState.frames)
      return Rect{item.rect.Min.x, h - item.rect.Max.y, item.rect.GetWidth(), item.rect.GetHeight()};
  return std::nullopt;
}

void DebugOverlay::AddBackend(OverlayBackend* backend) {
  if (std::find(gBackends.begin(), gBackends.end(), backend) == gBackends.end()) gBackends.push_back(backend);
}

void DebugOverlay::RemoveBackend(OverlayBackend* backend) {
  auto it = std::find(gBackends.begin(), gBackends.end(), backend);
  if (it == gBackends.end()) return;
  gBackends.erase(it);
  if (gState.context) {
    ImGui::SetCurrentContext(gState.context);
    backend->Release();
  }
}

void DebugOverlay::BuildFrame() {
  if (!_open) return;
  const auto started = std::chrono::steady_clock::now();
  const uint64_t allocationsBefore = AllocationCounter::total();
  ImGui::SetCurrentContext(gState.context);
  for (OverlayBackend* b : gBackends) b->NewFrame();
  ImGuiIO& io = ImGui::GetIO();
  FeedInput(io);
  if (!io.Fonts->IsBuilt()) {
    // Headless there is no renderer to build the atlas; Dear ImGui needs it built all the same.
    unsigned char* pixels = nullptr;
    int w = 0, h = 0;
    io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
  }
  ImGui::NewFrame();
  if (gState.blur) {
    ImGui::ClearActiveID();
    ImGui::FocusWindow(nullptr);
    for (bool& k : gState.keys) k = false;
    gState.blur = false;
  }
  ++gState.frames;
  DrawPanel();
  ImGui::Render();
  // A section may have closed the overlay.
  gState.hasFrame = _open;
  _ownAllocations = AllocationCounter::total() - allocationsBefore;
  _ownSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
}

void DebugOverlay::Reset() {
  if (Input::filter() == &gInput) Input::SetFilter(nullptr);
  DestroyContext();
  gState = State();
  _available = _open = _wantOpen = false;
  _ownAllocations = 0;
  _ownSeconds = 0;
}

}  // namespace engine
