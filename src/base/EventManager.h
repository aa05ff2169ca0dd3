#pragma once
// The process-wide event bus. Handlers are registered per event kind in three forms
// (taking an EventInfo, taking nothing, taking a string) and run at once, on the
// sender's thread, when the kind is sent; there is no queue.
//
//     auto* bus = EventManager::Instance();
//     bus->Register(EventType::LoginAuth, EventManager::Handler(this, &Login::OnAuth));
//     bus->Send(EventType::LoginAuth);
//
// - Handlers of a kind run in registration order; registering one twice makes it
//   run twice; Remove takes away the most recent equal registration (identity as
//   engine::Delegate defines it: object + member function, function pointer, key).
// - A send works on the handler lists as they were when it began: handlers added or
//   removed meanwhile take effect from the next send.
// - A handler that throws is logged; the others of that send still run.
// Main thread only; no lock.

#include <map>
#include <string>

#include "base/EventInfo.h"
#include "base/EventType.h"
#include "base/Singleton.h"
#include "engine/core/Event.h"

namespace ZanGame {

class EventManager : public Singleton<EventManager> {
public:
    // A handler taking the payload (which may be null).
    using InfoHandler = engine::Delegate<void(const EventInfo*)>;
    using Handler = engine::Delegate<void()>;
    using StringHandler = engine::Delegate<void(const std::string&)>;

    // The singleton hooks add nothing: the bus keeps its registrations for the
    // whole process.
    void Init() override {}
    void UnInit() override {}

    void Register(EventType type, InfoHandler handler);
    void Register(EventType type, Handler handler);
    void Register(EventType type, StringHandler handler);

    // Removes the most recent registration of that handler for the kind; nothing when
    // it is not registered.
    void Remove(EventType type, const InfoHandler& handler);
    void Remove(EventType type, const Handler& handler);
    void Remove(EventType type, const StringHandler& handler);
    // Drops the kind's handlers of all three forms.
    void RemoveAll(EventType type);

    // The kind's handlers taking an EventInfo (with `data`), then those taking
    // nothing. A kind without handlers is ignored.
    void Send(EventType type, const EventInfo* data = nullptr);
    void Send(EventType type, const EventInfo& data) { Send(type, &data); }
    // The kind's handlers taking a string.
    void Send(EventType type, const std::string& data);

    // Empties all three maps.
    void Clear();

    // Registrations of the kind in one form (tests, diagnostics).
    size_t InfoHandlerCount(EventType type) const;
    size_t HandlerCount(EventType type) const;
    size_t StringHandlerCount(EventType type) const;

private:
    std::map<EventType, engine::Event<const EventInfo*>> _events;
    std::map<EventType, engine::Event<>> _events2;
    std::map<EventType, engine::Event<const std::string&>> _events3;
};

}  // namespace ZanGame
