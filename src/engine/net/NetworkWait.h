#pragma once
// Network work whose result the game is waiting for: web requests in transfer and
// requests to a server whose reply has not arrived yet. The headless runner on the
// virtual clock waits at the end of each frame until none is left, bounded by a wall
// time, so that what a promptly answering server sends reaches the game after the same
// number of frames on any machine.
//
//     engine::NetworkWait::Ticket ticket = engine::NetworkWait::Begin();   // any thread
//     ... once the result has been handed towards the main thread ...
//     ticket.Done();                                                      // or let it go
//
//     engine::NetworkWait::WaitForPending(std::chrono::milliseconds(1000)); // the runner
//
// Work still pending when a whole bounded wait has passed is given up on: later waits
// no longer wait for it. So a silent server costs one bound of wall time, not one per
// frame, and the game's own time-outs run on its clock as usual.
//
// Thread-safe. A ticket belongs to one owner at a time; Done may race with another
// Done of the same ticket (the first one counts).

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>

namespace engine {

class NetworkWait {
public:
    class Ticket {
    public:
        Ticket() = default;
        Ticket(Ticket&& other) noexcept : id_(other.id_.exchange(0)) {}
        Ticket& operator=(Ticket&& other) noexcept;
        Ticket(const Ticket&) = delete;
        Ticket& operator=(const Ticket&) = delete;
        ~Ticket() { Done(); }

        // The work is over (its result is on its way to the main thread). Idempotent.
        void Done();
        // True until Done.
        bool IsPending() const { return id_.load() != 0; }

    private:
        friend class NetworkWait;
        explicit Ticket(std::uint64_t id) : id_(id) {}
        std::atomic<std::uint64_t> id_{0};
    };

    // A new piece of pending work.
    [[nodiscard]] static Ticket Begin();
    // Pieces of work pending and not given up on.
    static std::size_t Pending();
    // Blocks until no work is pending (or every piece left has been given up on), at most
    // `maxWait`. True when nothing is left to wait for; false when the bound passed, and
    // what is pending then is given up on.
    static bool WaitForPending(std::chrono::milliseconds maxWait);
};

}  // namespace engine
