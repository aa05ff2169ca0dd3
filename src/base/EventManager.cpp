/*
 * Keeps one map per handler form, from event kind to handler list, and the overload chosen by the
 * argument type decides which map is used. Registering creates a kind's list on demand, while
 * removing, counting and sending go through find, so an unknown kind gains no entry. Both sends
 * raise a local copy of the list, which leaves handlers free to change the maps, even through
 * Clear().
 */
#include "base/EventManager.h"

namespace ZanGame {

namespace {

template <class Map>
size_t CountOf(const Map& map, EventType type) {
    auto it = map.find(type);
    return it == map.end() ? 0 : it->second.Count();
}

// A list emptied here stays in the map; its count is then 0, the same as for a kind never
// registered.
template <class Map, class H>
void RemoveFrom(Map& map, EventType type, const H& handler) {
    auto it = map.find(type);
    if (it != map.end()) it->second.Remove(handler);
}

}  // namespace

void EventManager::Register(EventType type, InfoHandler handler) { _events[type].Add(std::move(handler)); }
void EventManager::Register(EventType type, Handler handler) { _events2[type].Add(std::move(handler)); }
void EventManager::Register(EventType type, StringHandler handler) { _events3[type].Add(std::move(handler)); }

void EventManager::Remove(EventType type, const InfoHandler& handler) { RemoveFrom(_events, type, handler); }
void EventManager::Remove(EventType type, const Handler& handler) { RemoveFrom(_events2, type, handler); }
void EventManager::Remove(EventType type, const StringHandler& handler) { RemoveFrom(_events3, type, handler); }

void EventManager::RemoveAll(EventType type) {
    _events.erase(type);
    _events2.erase(type);
    _events3.erase(type);
}

void EventManager::Send(EventType type, const EventInfo* data) {
    // Copies share the handler lists (copy on write), so both forms are taken as they
    // are now; what the handlers register or remove counts from the next send.
    engine::Event<const EventInfo*> withInfo;
    engine::Event<> plain;
    // Both lookups come before the first Raise, so an InfoHandler that calls RemoveAll cannot stop
    // the plain handlers of this send.
    if (auto it = _events.find(type); it != _events.end()) withInfo = it->second;
    if (auto it = _events2.find(type); it != _events2.end()) plain = it->second;
    withInfo.Raise(data);
    plain.Raise();
}

void EventManager::Send(EventType type, const std::string& data) {
    auto it = _events3.find(type);
    if (it == _events3.end()) return;
    // Without the copy, a handler that erases this kind would destroy the list while it is being
    // raised.
    engine::Event<const std::string&> handlers = it->second;
    handlers.Raise(data);
}

void EventManager::Clear() {
    _events.clear();
    _events2.clear();
    _events3.clear();
}

size_t EventManager::InfoHandlerCount(EventType type) const { return CountOf(_events, type); }
size_t EventManager::HandlerCount(EventType type) const { return CountOf(_events2, type); }
size_t EventManager::StringHandlerCount(EventType type) const { return CountOf(_events3, type); }

}  // namespace ZanGame
