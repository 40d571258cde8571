#pragma once
#include <any>
#include <string>
#include <unordered_map>

#include "game/core/EventID.h"
#include "game/core/MulticastDelegate.h"
#include "game/core/SingletonObject.h"

// The one untyped argument of a post. std::any rather than a closed variant: payloads include game
// records (the try-gun offer carries a gun record) that this layer must not know about, and a
// handler that reads the wrong type gets std::bad_any_cast, which reaches the sender.
using EventParam = std::any;
using EventHandler = Delegate<const EventParam&>;

// The process-wide bus for UI and state news (pause, gun selection, toasts, offers), keyed by EventID.
// Handlers are methods taking one `const EventParam&`; they compare equal when they are the same
// method on the same object, so a component removes exactly what it registered:
//   EventDispatcher::Instance()->RegisterListener(EventID::Pause, this, &Manager::OnPause);
//   void Manager::OnPause(const EventParam& p) { pause = std::any_cast<bool>(p); }
// Posting runs over the handlers as they stood when the post began (see MulticastDelegate).
class EventDispatcher : public SingletonObject<EventDispatcher> {
 public:
  // Ignored for None or an empty handler. The same handler may be registered twice and is then
  // called twice per post.
  void RegisterListener(EventID eventID, const EventHandler& callback);
  template <class T, class C>
  void RegisterListener(EventID eventID, T* target, void (C::*method)(const EventParam&)) {
    RegisterListener(eventID, EventHandler(target, method));
  }

  // Removes the last registration of `callback`; ignored for None, an empty handler or an id that
  // was never registered. An id whose last handler goes keeps an empty entry until the next post.
  void RemoveListener(EventID eventID, const EventHandler& callback);
  template <class T, class C>
  void RemoveListener(EventID eventID, T* target, void (C::*method)(const EventParam&)) {
    RemoveListener(eventID, EventHandler(target, method));
  }

  // Calls every handler of `eventID` in registration order, synchronously, with `param`. A handler
  // that throws stops the rest of this post and the exception reaches the caller.
  void PostEvent(EventID eventID, const EventParam& param = {});
  // A text literal travels as std::string, so handlers read every text payload the same way. (Only
  // literals: a const char* overload would also catch a literal 0, such as gun index 0.)
  template <size_t N>
  void PostEvent(EventID eventID, const char (&text)[N]) {
    PostEvent(eventID, EventParam(std::string(text)));
  }

  void ClearAllListener();

  // For checks and tests: whether the map holds an entry for the id, and how many handlers it has.
  bool HasEntry(EventID eventID) const { return _listeners.count(eventID) != 0; }
  size_t ListenerCount(EventID eventID) const;

 protected:
  void OnCreated() override;

 private:
  friend class SingletonObject<EventDispatcher>;
  EventDispatcher() = default;

  std::unordered_map<EventID, MulticastDelegate<const EventParam&>> _listeners;
};
