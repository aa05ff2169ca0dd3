/*
 * Hands out the identity numbers of delegates made from plain callables and writes failures inside
 * delegates and event handlers to the error log.
 */
#include "engine/core/Event.h"

#include <atomic>

#include "engine/core/Log.h"

namespace engine::detail {

std::uint64_t NextDelegateId() {
    // Starts at 1, so 0 stays with delegates that have no id.
    static std::atomic<std::uint64_t> next{1};
    return next.fetch_add(1, std::memory_order_relaxed);
}

void ReportHandlerException(const char* what) {
    if (what != nullptr) {
        Log::Error("Event handler threw: {0}", what);
    } else {
        Log::Error("Event handler threw an unknown exception");
    }
}

void ReportEmptyDelegateCall() { Log::Error("Call of an empty delegate"); }

}  // namespace engine::detail
