#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/Object.h"
#include "engine/ui/UIAction.h"

namespace engine {

class ReadContext;
template <class T, class>
struct FieldCodec;

// Names one listener added in code, for RemoveListener. 0 never names a listener.
using ListenerHandle = uint64_t;

namespace ui_detail {
ListenerHandle NextListenerHandle();

template <class... Args>
constexpr UIValueKind EventKind() {
  if constexpr (sizeof...(Args) == 0)
    return UIValueKind::None;
  else
    return KindOf<std::tuple_element_t<0, std::tuple<Args...>>>();
}

template <class... Args>
UIValue EventValue(const Args&... args) {
  if constexpr (sizeof...(Args) == 0)
    return UIValue{};
  else
    return UIValue{args...};
}
}  // namespace ui_detail

// The event of a control (a button's click, a toggle's new state, a slider's value, an input field's text).
// Calls bound in content run first, in their authored order, then the listeners added in code, in the order
// they were added. A listener added while the event runs is first called the next time; one removed while it
// runs is not called any more.
template <class... Args>
class UIEvent {
  static_assert(sizeof...(Args) <= 1, "a UI event carries at most one value");

 public:
  using Listener = std::function<void(Args...)>;

  ListenerHandle AddListener(Listener listener) { return Add(nullptr, std::move(listener)); }
  // A listener that belongs to `owner` (the component whose method it calls): it runs only while the owner
  // lives and is dropped once the owner is destroyed, so a handler can never outlive its component.
  ListenerHandle AddListener(const Object* owner, Listener listener) { return Add(owner, std::move(listener)); }
  // Answers whether the handle named a listener of this event.
  bool RemoveListener(ListenerHandle handle) {
    for (auto it = _listeners.begin(); it != _listeners.end(); ++it)
      if ((*it)->handle == handle) {
        (*it)->removed = true;
        _listeners.erase(it);
        return true;
      }
    return false;
  }
  // Removes every listener added in code. Calls bound in content stay: they are part of the scene.
  void RemoveAllListeners() {
    for (auto& e : _listeners) e->removed = true;
    _listeners.clear();
  }

  void Invoke(Args... args) {
    // The lists are copied before anything runs, so a call may add or remove; the outermost call copies
    // into storage kept for it (no allocation once warm), a call from inside a handler into its own.
    const bool outermost = !_invoking;
    _invoking = true;
    struct Done {
      bool& invoking;
      bool reset;
      ~Done() {
        if (reset) invoking = false;
      }
    } done{_invoking, outermost};
    if (!_persistent.empty()) {
      const UIValue value = ui_detail::EventValue(args...);
      std::vector<UIPersistentCall> nestedCalls;
      std::vector<UIPersistentCall>& calls = outermost ? _persistentScratch : nestedCalls;
      calls = _persistent;
      for (const UIPersistentCall& call : calls) UIActions::Invoke(call, value);
      if (outermost) calls.clear();
    }
    if (_listeners.empty()) return;
    std::vector<std::shared_ptr<Entry>> nestedSnapshot;
    std::vector<std::shared_ptr<Entry>>& snapshot = outermost ? _listenerScratch : nestedSnapshot;
    snapshot = _listeners;
    bool ownerGone = false;
    for (const auto& e : snapshot) {
      if (e->removed) continue;
      if (e->owned && !e->owner) {
        e->removed = ownerGone = true;
        continue;
      }
      e->fn(args...);
    }
    // Let go of the entries now: a removed listener's captures die with the call as before.
    if (outermost) snapshot.clear();
    if (ownerGone) std::erase_if(_listeners, [](const std::shared_ptr<Entry>& e) { return e->removed; });
  }

  // Listeners added in code and still present (an owned listener counts until it is next skipped).
  int listenerCount() const { return static_cast<int>(_listeners.size()); }
  const std::vector<UIPersistentCall>& persistentCalls() const { return _persistent; }
  void AddPersistentCall(UIPersistentCall call) { _persistent.push_back(std::move(call)); }

 private:
  template <class, class>
  friend struct FieldCodec;

  struct Entry {
    ListenerHandle handle = 0;
    Listener fn;
    bool owned = false;
    Ref<Object> owner;
    bool removed = false;
  };

  ListenerHandle Add(const Object* owner, Listener listener) {
    auto e = std::make_shared<Entry>();
    e->handle = ui_detail::NextListenerHandle();
    e->fn = std::move(listener);
    e->owned = owner != nullptr;
    e->owner = const_cast<Object*>(owner);
    _listeners.push_back(e);
    return e->handle;
  }

  std::vector<std::shared_ptr<Entry>> _listeners;
  std::vector<UIPersistentCall> _persistent;
  // Invoke's copies of the two lists, kept between calls for their storage.
  std::vector<std::shared_ptr<Entry>> _listenerScratch;
  std::vector<UIPersistentCall> _persistentScratch;
  bool _invoking = false;
};

// Content: a UI event field is a list of bound calls,
//   [{"target": {"ref": "Path"}, "method": "Type.Method", "argument": <value>}, ...]
// (see UIAction). Read by the content loader; declared here so every component with an event field reads it.
void ReadUIEventCalls(std::vector<UIPersistentCall>& out, UIValueKind eventKind, const nlohmann::json& j,
                      ReadContext& ctx);

template <class... Args>
struct FieldCodec<UIEvent<Args...>, void> {
  static void Read(UIEvent<Args...>& out, const nlohmann::json& j, ReadContext& ctx) {
    out._persistent.clear();
    ReadUIEventCalls(out._persistent, ui_detail::EventKind<Args...>(), j, ctx);
  }
};

}  // namespace engine
