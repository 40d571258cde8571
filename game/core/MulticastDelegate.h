#pragma once
#include <cstddef>
#include <memory>
#include <vector>

#include "game/core/Delegate.h"

// An ordered list of handlers that is replaced, never changed in place: adding or removing builds a
// new list, and a call runs over the list as it stood when the call began. A handler added or removed
// while the list is being called takes effect from the next call, and a call may safely add, remove or
// call again from inside a handler. Main thread only.
template <class... Args>
class MulticastDelegate {
 public:
  using Handler = Delegate<Args...>;

  // An empty handler is ignored. The same handler may be added more than once and is then called
  // once per addition.
  void Add(const Handler& handler) {
    if (!handler) return;
    auto next = _list ? std::make_shared<std::vector<Handler>>(*_list) : std::make_shared<std::vector<Handler>>();
    next->push_back(handler);
    _list = std::move(next);
  }
  template <class T, class C>
  void Add(T* target, void (C::*method)(Args...)) { Add(Handler(target, method)); }

  // Removes the last occurrence; a handler that is not in the list is ignored. The list reads as
  // empty once its last handler is gone.
  void Remove(const Handler& handler) {
    if (!handler || !_list) return;
    for (size_t i = _list->size(); i-- > 0;) {
      if (!((*_list)[i] == handler)) continue;
      if (_list->size() == 1) {
        _list.reset();
        return;
      }
      auto next = std::make_shared<std::vector<Handler>>(*_list);
      next->erase(next->begin() + static_cast<std::ptrdiff_t>(i));
      _list = std::move(next);
      return;
    }
  }
  template <class T, class C>
  void Remove(T* target, void (C::*method)(Args...)) { Remove(Handler(target, method)); }

  bool IsEmpty() const { return !_list; }
  size_t Count() const { return _list ? _list->size() : 0; }
  bool Contains(const Handler& handler) const {
    if (_list)
      for (const Handler& h : *_list)
        if (h == handler) return true;
    return false;
  }
  void Clear() { _list.reset(); }

  // Calls every handler in the order of adding; nothing when empty. A handler that throws stops the
  // rest, and the exception reaches the caller.
  void Invoke(Args... args) const {
    // Holding the list keeps it alive even if a handler replaces it or destroys this delegate's owner.
    std::shared_ptr<const std::vector<Handler>> snapshot = _list;
    if (!snapshot) return;
    for (const Handler& h : *snapshot) h(args...);
  }
  void operator()(Args... args) const { Invoke(args...); }

 private:
  std::shared_ptr<const std::vector<Handler>> _list;
};
