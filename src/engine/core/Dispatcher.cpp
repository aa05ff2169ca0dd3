/*
 * Keeps one process-wide queue of callables, filled by any thread and emptied in batches, and the
 * id of the thread counted as main. The queue and the id each have their own mutex, and no queued
 * callable runs or is destroyed while the queue's mutex is held.
 */
#include "engine/core/Dispatcher.h"

#include <atomic>
#include <exception>

#include "engine/core/Log.h"

namespace engine {

namespace {

struct DispatchState {
    std::mutex mutex;
    std::vector<Dispatcher::Work> queue;
    std::mutex threadMutex;
    bool hasMain = false;
    std::thread::id main;
};

DispatchState& State() {
    // Never freed, so a post during static destruction still finds a live mutex and queue.
    static DispatchState* state = new DispatchState();
    return *state;
}

}  // namespace

void Dispatcher::Post(Work work) {
    if (!work) return;
    DispatchState& s = State();
    std::lock_guard lock(s.mutex);
    s.queue.push_back(std::move(work));
}

size_t Dispatcher::Drain() {
    DispatchState& s = State();
    std::vector<Work> batch;
    {
        std::lock_guard lock(s.mutex);
        // Running outside the lock lets an item call Post without deadlocking on the mutex.
        batch.swap(s.queue);
    }
    for (Work& w : batch) {
        try {
            w();
        } catch (const std::exception& e) {
            Log::Error("Dispatcher: posted work failed: {0}", e.what());
        } catch (...) {
            Log::Error("Dispatcher: posted work failed");
        }
    }
    return batch.size();
}

size_t Dispatcher::Pending() {
    DispatchState& s = State();
    std::lock_guard lock(s.mutex);
    return s.queue.size();
}

void Dispatcher::Clear() {
    DispatchState& s = State();
    // Outlives the locked block, so destructors of captured objects run unlocked and may post
    // again.
    std::vector<Work> dropped;
    {
        std::lock_guard lock(s.mutex);
        dropped.swap(s.queue);
    }
}

void Dispatcher::MarkMainThread() {
    DispatchState& s = State();
    std::lock_guard lock(s.threadMutex);
    s.main = std::this_thread::get_id();
    s.hasMain = true;
}

bool Dispatcher::IsMainThread() {
    DispatchState& s = State();
    std::lock_guard lock(s.threadMutex);
    if (!s.hasMain) {
        s.main = std::this_thread::get_id();
        s.hasMain = true;
    }
    return s.main == std::this_thread::get_id();
}

}  // namespace engine
