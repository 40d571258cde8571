#include "game/core/EventDispatcher.h"

void EventDispatcher::OnCreated() { _listeners.clear(); }

void EventDispatcher::RegisterListener(EventID eventID, const EventHandler& callback) {
  if (eventID == EventID::None || !callback) return;
  _listeners[eventID].Add(callback);
}

void EventDispatcher::RemoveListener(EventID eventID, const EventHandler& callback) {
  if (eventID == EventID::None || !callback) return;
  auto it = _listeners.find(eventID);
  if (it == _listeners.end()) return;
  it->second.Remove(callback);
}

void EventDispatcher::PostEvent(EventID eventID, const EventParam& param) {
  auto it = _listeners.find(eventID);
  if (it == _listeners.end()) return;
  if (it->second.IsEmpty()) {
    _listeners.erase(it);
    return;
  }
  // A copy of the list: handlers may register, remove or post (even this id) while it runs, which can
  // rehash the map or erase this entry.
  const MulticastDelegate<const EventParam&> handlers = it->second;
  handlers.Invoke(param);
}

void EventDispatcher::ClearAllListener() { _listeners.clear(); }

size_t EventDispatcher::ListenerCount(EventID eventID) const {
  auto it = _listeners.find(eventID);
  return it == _listeners.end() ? 0 : it->second.Count();
}
