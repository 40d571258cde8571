#pragma once
#include <cstddef>
#include <memory>
#include <vector>

#include "game/core/Delegate.h"

// An ordered list of handlers; a call runs over the list as it stood when the call began. A handler
// added or removed while the list is being called takes effect from the next call, and a call may
// safely add, remove or call again from inside a handler. Main thread only.
//
// While no call is running the list is changed in place, so adding and removing reuse its storage;
// while one is (the call holds the list), a change builds a new list and the call keeps the old one.
template <class... Args>
class MulticastDelegate {
 public:
  using Handler = Delegate<Args...>;

  // An empty handler is ignored. The same handler may be added more than once and is then called
  // once per addition.
  void Add(const Handler& handler) {
    if (!handler) return;
    Writable().push_back(handler);
  }
  template <class T, class C>
  void Add(T* target, void (C::*method)(Args...)) {
    Add(Handler(target, method));
  }

  // Removes the last occurrence; a handler that is not in the list is ignored. The list reads as
  // empty once its last handler is gone.
  void Remove(const Handler& handler) {
    if (!handler || !_list) return;
    for (size_t i = _list->size(); i-- > 0;) {
      if (!((*_list)[i] == handler)) continue;
      std::vector<Handler>& list = Writable();
      list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
      return;
    }
  }
  template <class T, class C>
  void Remove(T* target, void (C::*method)(Args...)) {
    Remove(Handler(target, method));
  }

  bool IsEmpty() const { return !_list || _list->empty(); }
  size_t Count() const { return _list ? _list->size() : 0; }
  bool Contains(const Handler& handler) const {
    if (_list)
      for (const Handler& h : *_list)
        if (h == handler) return true;
    return false;
  }
  void Clear() {
    if (_list && _list.use_count() == 1)
      _list->clear();
    else
      _list.reset();
  }

  // Calls every handler in the order of adding; nothing when empty. A handler that throws stops the
  // rest, and the exception reaches the caller.
  void Invoke(Args... args) const {
    // Holding the list keeps it alive even if a handler replaces it or destroys this delegate's owner.
    std::shared_ptr<const std::vector<Handler>> snapshot = _list;
    if (!snapshot || snapshot->empty()) return;
    for (const Handler& h : *snapshot) h(args...);
  }
  void operator()(Args... args) const { Invoke(args...); }

 private:
  // The list to change: this one when no call holds it, else a copy that replaces it.
  std::vector<Handler>& Writable() {
    if (!_list)
      _list = std::make_shared<std::vector<Handler>>();
    else if (_list.use_count() > 1)
      _list = std::make_shared<std::vector<Handler>>(*_list);
    return *_list;
  }

  std::shared_ptr<std::vector<Handler>> _list;
};
