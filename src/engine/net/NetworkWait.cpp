/*
 * Keeps one mutex-guarded table of pending work for the process. Begin adds an entry and puts its
 * id in a Ticket; ending the ticket removes the entry and wakes the waiters.
 */
#include "engine/net/NetworkWait.h"

#include <condition_variable>
#include <map>
#include <mutex>

namespace engine {

namespace {

struct WaitState {
    std::mutex mutex;
    std::condition_variable changed;
    // Starts at 1 because 0 marks an empty ticket.
    std::uint64_t nextId = 1;
    std::map<std::uint64_t, bool> work;  // id -> given up on
    std::size_t waitedFor = 0;           // entries of `work` not given up on
};

WaitState& State() {
    static WaitState* state = new WaitState();  // never destroyed: tickets may outlive statics
    return *state;
}

void Finish(std::uint64_t id) {
    WaitState& s = State();
    {
        std::lock_guard lock(s.mutex);
        auto it = s.work.find(id);
        if (it == s.work.end()) return;
        // An entry given up on has already left the count; subtracting it again would wrap the
        // unsigned number.
        if (!it->second) --s.waitedFor;
        s.work.erase(it);
    }
    s.changed.notify_all();
}

}  // namespace

NetworkWait::Ticket& NetworkWait::Ticket::operator=(Ticket&& other) noexcept {
    if (this != &other) {
        // Ends the work held so far, which would otherwise stay pending with no ticket.
        Done();
        id_.store(other.id_.exchange(0));
    }
    return *this;
}

void NetworkWait::Ticket::Done() {
    // The exchange gives the id to just one of several racing calls.
    const std::uint64_t id = id_.exchange(0);
    if (id != 0) Finish(id);
}

NetworkWait::Ticket NetworkWait::Begin() {
    WaitState& s = State();
    std::lock_guard lock(s.mutex);
    const std::uint64_t id = s.nextId++;
    s.work.emplace(id, false);
    ++s.waitedFor;
    return Ticket(id);
}

std::size_t NetworkWait::Pending() {
    WaitState& s = State();
    std::lock_guard lock(s.mutex);
    return s.waitedFor;
}

bool NetworkWait::WaitForPending(std::chrono::milliseconds maxWait) {
    WaitState& s = State();
    std::unique_lock lock(s.mutex);
    if (s.changed.wait_for(lock, maxWait, [&] { return s.waitedFor == 0; })) return true;
    for (auto& [id, givenUp] : s.work) givenUp = true;
    s.waitedFor = 0;
    return false;
}

}  // namespace engine
