// zanserver: the loopback game server for local runs.
//
//     zanserver [--port N] [--ipv6] [--auth-status N] [--auth-errcode N] [--uid N] [--reg]
//               [--login-num N] [--no-login] [--bind-status N] [--bind-errcode N]
//               [--no-ping] [--delay ID:MS] [--withhold ID] [--split N] [--coalesce]
//               [--close-after N] [--errcode-after N:CODE] [--seconds S] [--quiet]
//
// Prints "zanserver listening on HOST:PORT" once it listens (then one line per request
// unless --quiet) and serves until SIGINT or SIGTERM, or for S seconds.

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "net/gameserver/LoopbackGameServer.h"

namespace {

// Turns the command line into listening options and one gameserver::Behaviour, starts a
// LoopbackGameServer with them, then polls it until a signal or the time limit ends the run. The
// order matters: the server is constructed and checked, the behaviour and signal handlers are put
// in place, and only then is the listening line printed. Each pass of the poll takes the request
// list, injects the error code once when enough requests have come in, and prints the requests not
// yet reported. The exit status is 2 for bad arguments, 1 when setup fails and 0 after a normal
// stop.
volatile std::sig_atomic_t g_stop = 0;

void OnSignal(int) { g_stop = 1; }

// The whole text has to be a decimal number: "12" passes, while "12x" stops at the x and an empty
// text leaves end at its start, so both are refused.
bool Number(const char* text, long long& out) {
    char* end = nullptr;
    out = std::strtoll(text, &end, 10);
    return end != text && *end == '\0';
}

int Usage() {
    std::fprintf(stderr,
                 "usage: zanserver [--port N] [--ipv6] [--auth-status N] [--auth-errcode N] [--uid N] [--reg]\n"
                 "                 [--login-num N] [--no-login] [--bind-status N] [--bind-errcode N] [--no-ping]\n"
                 "                 [--delay ID:MS] [--withhold ID] [--split N] [--coalesce] [--close-after N]\n"
                 "                 [--errcode-after N:CODE] [--seconds S] [--quiet]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    gameserver::LoopbackGameServer::Options options;
    gameserver::Behaviour b;
    long long seconds = -1;
    bool quiet = false;
    long long errcodeAfter = -1;
    long long errcodeValue = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        long long v = 0;
        // Moves i on to the value, so the for loop resumes after it. A missing or malformed value
        // makes the condition false; a still holds the flag, no later branch matches it, and the
        // chain ends in Usage().
        auto next = [&](long long& out) { return i + 1 < argc && Number(argv[++i], out); };
        // Splits at the first colon: "2:500" gives x = 2 and y = 500. "2:" fails on its empty
        // half, and "1:2:3" fails because "2:3" is no number.
        auto pair = [&](long long& x, long long& y) {
            if (i + 1 >= argc) return false;
            const std::string t = argv[++i];
            const std::size_t colon = t.find(':');
            return colon != std::string::npos && Number(t.substr(0, colon).c_str(), x) &&
                   Number(t.substr(colon + 1).c_str(), y);
        };
        if (a == "--port" && next(v) && v >= 0 && v <= 65535) {
            options.port = static_cast<std::uint16_t>(v);
        } else if (a == "--ipv6") {
            options.ipv6 = true;
        } else if (a == "--auth-status" && next(v)) {
            b.authStatus = static_cast<std::uint32_t>(v);
        } else if (a == "--auth-errcode" && next(v)) {
            b.authErrcode = static_cast<std::uint32_t>(v);
        } else if (a == "--uid" && next(v)) {
            b.authUid = static_cast<std::uint32_t>(v);
        } else if (a == "--reg") {
            b.authReg = true;
        } else if (a == "--login-num" && next(v)) {
            b.loginNum = static_cast<std::uint32_t>(v);
        } else if (a == "--no-login") {
            b.pushLoginAfterAuth = false;
        } else if (a == "--bind-status" && next(v)) {
            b.bindStatus = static_cast<std::uint32_t>(v);
        } else if (a == "--bind-errcode" && next(v)) {
            b.bindErrcode = static_cast<std::uint32_t>(v);
        } else if (a == "--no-ping") {
            b.answerPing = false;
        } else if (a == "--delay") {
            long long id = 0, ms = 0;
            if (!pair(id, ms)) return Usage();
            // A repeated --delay for the same id replaces the earlier value, whereas different ids
            // add up.
            b.delayMs[static_cast<std::uint32_t>(id)] = static_cast<int>(ms);
        } else if (a == "--withhold" && next(v)) {
            b.withhold.insert(static_cast<std::uint32_t>(v));
        } else if (a == "--split" && next(v) && v >= 0) {
            b.splitBytes = static_cast<std::size_t>(v);
        } else if (a == "--coalesce") {
            b.coalesce = true;
        } else if (a == "--close-after" && next(v)) {
            b.closeAfterRequests = static_cast<int>(v);
        } else if (a == "--errcode-after") {
            if (!pair(errcodeAfter, errcodeValue)) return Usage();
        } else if (a == "--seconds" && next(v)) {
            seconds = v;
        } else if (a == "--quiet") {
            quiet = true;
        } else {
            return Usage();
        }
    }
    gameserver::LoopbackGameServer server(options);
    if (!server.IsRunning()) {
        std::fprintf(stderr, "zanserver: %s\n", server.SetupError().c_str());
        return 1;
    }
    // Replaces the whole Behaviour, so flags that were not given take the defaults of b. Done
    // before the listening line, so a client that waits for that line meets the configured
    // behaviour.
    server.Configure([&](gameserver::Behaviour& current) { current = b; });
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    // Without this, writing to a connection the peer has closed could end the process.
    std::signal(SIGPIPE, SIG_IGN);
    std::printf("zanserver listening on %s:%u\n", server.Host().c_str(), static_cast<unsigned>(server.Port()));
    // Piped stdout is block buffered, so a script waiting for the line would not see it without
    // the flush.
    std::fflush(stdout);

    std::size_t reported = 0;
    bool injected = false;
    const auto start = std::chrono::steady_clock::now();
    while (!g_stop) {
        // A negative limit means no limit, and 0 leaves on the first pass.
        if (seconds >= 0 && std::chrono::steady_clock::now() - start >= std::chrono::seconds(seconds)) break;
        const std::vector<gameserver::Request> requests = server.Requests();
        // Compares with >= because several requests can arrive between two polls. With N = 0 the
        // code is injected on the first pass, before any request is needed.
        if (!injected && errcodeAfter >= 0 && static_cast<long long>(requests.size()) >= errcodeAfter) {
            server.InjectErrorCode(static_cast<std::uint32_t>(errcodeValue));
            injected = true;
        }
        // reported carries over between passes, so each request is printed once; this relies on
        // the list only growing at its end.
        for (; reported < requests.size(); ++reported) {
            if (quiet) continue;
            const gameserver::Request& r = requests[reported];
            std::printf("connection %d: request %u (%zu body bytes)\n", r.connection, r.header.msg_id(), r.body.size());
        }
        std::fflush(stdout);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return 0;
}
