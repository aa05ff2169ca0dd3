#pragma once
// Main-thread dispatch: work posted from any thread runs on the main thread when
// the frame loop drains the queue (at the start of each frame). Everything that
// touches scene objects or Lua runs on the main thread.

#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace engine {

class Dispatcher {
public:
    using Work = std::function<void()>;

    // Queues work for the main thread; safe from any thread.
    static void Post(Work work);
    // Runs everything queued so far, in order, on the calling (main) thread.
    // Work posted while draining runs at the next drain. Returns how many ran.
    // A throwing item is logged and the rest still run.
    static size_t Drain();
    // Number of items waiting.
    static size_t Pending();
    // Drops everything queued (teardown between runs and tests).
    static void Clear();

    // The main thread is the thread that first called MarkMainThread (or, when
    // nobody did, the thread that first asked).
    static void MarkMainThread();
    static bool IsMainThread();
};

}  // namespace engine
