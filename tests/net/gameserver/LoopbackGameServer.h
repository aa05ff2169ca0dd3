#pragma once
// A game server on the loopback interface for tests and for local zangame runs (the
// `zanserver` program serves one). It speaks the game-server frame format
// (u32 LE total length, u32 LE header length + 4, MessageHeader, body), written here
// independently of the client's code, and answers:
//   0    ping: an empty reply (carrying the connection's session unless told not to)
//   2    authentication: rep_E_C2S_AUTH_ACCOUNT with the configured status, uid and
//        reg; an accepted one is followed by rep_E_C2S_LOGIN (id 1000) unless told not to
//   1000 login: rep_E_C2S_LOGIN
//   10   binding: rep_E_C2S_BIND_ACCOUNT with the configured status and header code
//   any other id: an empty reply with that id (the client has no parser for it)
// Each connection gets its own gateway session (sessionBase + connection number).
//
//     gameserver::LoopbackGameServer server;
//     server.Configure([](auto& b) { b.authStatus = 0; b.delayMs[2] = 200; });
//     ... connect the client to server.Host(), server.Port() ...
//     ASSERT_TRUE(server.WaitForRequests(protocol::E_C2S_AUTH_ACCOUNT, 1, 5s));
//     server.InjectErrorCode(28);                 // the next reply carries errcode 28
//     server.Push(0, 1000, login);                // an unsolicited frame to connection 0
//     server.Close(0);                            // orderly close of connection 0
//
// Replies can be delayed (real time, per id) or withheld (per id), written in pieces
// of a few bytes (split) or gathered with the frames due at the same time into one
// write (coalesce). A frame from the client that breaks the frame bounds is recorded
// as bad and closes that connection. Connections are numbered 0, 1, ... in accept
// order. Everything may be called from any thread.
//
// Misbehaviour, for the tests of a hostile server: replies with a body that is not
// their message (replyBody) or under another id (replyId); a flood of one frame written
// as fast as the client takes it (Flood); reading paused (pauseReading) so that the
// client's sends back up; input only recorded, not cut into frames (discardInput), for
// clients of other frame formats.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "net/protocol/msg_header.pb.h"

namespace google::protobuf {
class Message;
}

namespace gameserver {

struct Behaviour {
    // Ping.
    bool answerPing = true;
    bool pingCarriesSession = true;
    // Authentication (id 2).
    std::uint32_t authStatus = 0;   // status_code
    // Status codes of the next authentications, one each in order; authStatus after them.
    std::vector<std::uint32_t> authStatusQueue;
    std::uint32_t authErrcode = 0;  // header errcode
    std::uint32_t authUid = 10001;
    bool authReg = false;
    std::string authToken = "server-session-token";  // the reply's `token` bytes
    // The login result pushed after an accepted authentication (and the reply to id 1000).
    bool pushLoginAfterAuth = true;
    std::uint32_t loginNum = 0;  // 0: logged in; else the place in the queue
    std::uint32_t loginZone = 1;
    std::string loginNick = "Rider";
    std::uint32_t loginHead = 3;
    // Binding (id 10).
    std::uint32_t bindStatus = 0;
    std::uint32_t bindErrcode = 0;
    // Ids without an answer above get an empty reply with their id.
    bool answerUnknown = true;
    // The gateway session of connection n is sessionBase + n (0 gives none).
    std::uint64_t sessionBase = 0x5E55100000001234ULL;
    // Real-time delay of the replies to an id; ids whose requests get no reply.
    std::map<std::uint32_t, int> delayMs;
    std::set<std::uint32_t> withhold;
    // Replies written in pieces of this many bytes, a little apart (0: whole).
    std::size_t splitBytes = 0;
    int splitPauseMs = 2;
    // Frames due at the same time go out in one write.
    bool coalesce = false;
    // Closes the connection after answering this many requests (-1: never).
    int closeAfterRequests = -1;
    // Replies to these ids carry these body bytes instead of their message.
    std::map<std::uint32_t, std::string> replyBody;
    // Replies to these ids go out under that id instead.
    std::map<std::uint32_t, std::uint32_t> replyId;
    // No connection reads while set (what the client sends stays in the socket buffers).
    bool pauseReading = false;
    // What a connection reads is only recorded (RawInput), not cut into frames.
    bool discardInput = false;
};

struct Request {
    int connection = 0;
    protocol::MessageHeader header;
    std::string body;  // the body bytes
};

class LoopbackGameServer {
public:
    struct Options {
        bool ipv6 = false;
        std::uint16_t port = 0;  // 0: an ephemeral port
    };

    LoopbackGameServer();
    explicit LoopbackGameServer(Options options);
    ~LoopbackGameServer();
    LoopbackGameServer(const LoopbackGameServer&) = delete;
    LoopbackGameServer& operator=(const LoopbackGameServer&) = delete;

    bool IsRunning() const { return listenFd_ >= 0; }
    const std::string& SetupError() const { return setupError_; }
    std::uint16_t Port() const { return port_; }
    // "127.0.0.1" or "::1".
    std::string Host() const { return options_.ipv6 ? "::1" : "127.0.0.1"; }

    // ---- behaviour ----
    void Configure(const std::function<void(Behaviour&)>& change);
    Behaviour Current() const;
    // The next reply (to any connection) carries this header errcode.
    void InjectErrorCode(std::uint32_t errcode);
    // The session of connection n.
    std::uint64_t SessionOf(int connection) const;

    // ---- what arrived ----
    std::vector<Request> Requests() const;
    std::size_t RequestCount(std::uint32_t msgId) const;
    bool WaitForRequests(std::uint32_t msgId, std::size_t count, std::chrono::milliseconds timeout) const;
    // Frames from the client that broke the frame bounds or did not parse.
    std::size_t BadFrames() const;
    // Replies and pushes written so far.
    std::size_t FramesSent() const;
    // Replies and pushes queued on open connections and not written yet (delayed ones too).
    std::size_t PendingFrames() const;

    // ---- connections ----
    std::size_t ConnectionCount() const;
    bool WaitForConnections(std::size_t count, std::chrono::milliseconds timeout) const;
    // Connections not closed by either side yet.
    std::size_t OpenConnections() const;
    bool WaitForOpenConnections(std::size_t count, std::chrono::milliseconds timeout) const;
    bool PeerClosed(int connection) const;
    bool WaitForPeerClosed(int connection, std::chrono::milliseconds timeout) const;

    // An unsolicited frame to a connection (after the replies already due); false when
    // it is closed.
    bool Push(int connection, std::uint32_t msgId, const google::protobuf::Message& body, std::uint32_t errcode = 0);
    bool Push(int connection, std::uint32_t msgId, std::string_view body, std::uint32_t errcode, std::uint64_t session);
    // Raw bytes to a connection, as they are.
    bool SendRaw(int connection, std::span<const std::uint8_t> bytes);
    // `count` copies of one frame (see Frame) to a connection, written as fast as the
    // socket takes them (one frame in memory); false when it is closed.
    bool Flood(int connection, std::span<const std::uint8_t> frame, std::size_t count);
    // Frames of the flood not written yet.
    std::size_t FloodLeft(int connection) const;
    // Everything a connection read while discardInput was set.
    std::vector<std::uint8_t> RawInput(int connection) const;
    // Ends a connection with an orderly close; CloseAll ends every one.
    void Close(int connection);
    void CloseAll();

    // The frame bytes (also for tests that check what the client must accept).
    static std::vector<std::uint8_t> Frame(std::uint32_t msgId, std::uint32_t errcode, std::uint64_t session,
                                           std::string_view body);

private:
    struct Outgoing {
        std::chrono::steady_clock::time_point due;
        std::vector<std::uint8_t> bytes;
    };
    struct Connection {
        int fd = -1;
        int wakeFd = -1;
        std::vector<std::uint8_t> input;
        std::vector<Outgoing> outgoing;  // mutex_
        bool closeRequested = false;     // mutex_
        bool peerClosed = false;         // mutex_
        bool open = true;                // mutex_
        std::vector<std::uint8_t> floodFrame;  // mutex_
        std::size_t floodLeft = 0;             // mutex_
        std::size_t floodOffset = 0;           // the serving thread: bytes of the current flood frame written
        std::vector<std::uint8_t> rawInput;    // mutex_
        int answered = 0;
        std::thread thread;
    };

    void AcceptLoop();
    void Serve(int id);
    // Cuts the connection's frames and queues the replies; false to close it.
    bool Handle(int id, Connection& c);
    void Answer(int id, const Request& request, std::vector<Outgoing>& out);
    bool WriteAll(int fd, const std::uint8_t* data, std::size_t size, const Behaviour& b);
    void Wake(const Connection& c) const;
    // Writes what the socket takes of the flood without blocking; false on a failure.
    bool WriteFlood(Connection& c);
    template <class Pred>
    bool WaitFor(std::chrono::milliseconds timeout, Pred pred) const;

    Options options_;
    std::string setupError_;
    int listenFd_ = -1;
    int wakeFd_ = -1;
    std::uint16_t port_ = 0;

    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    bool stop_ = false;
    Behaviour behaviour_;
    std::uint32_t injectedErrcode_ = 0;
    std::vector<std::unique_ptr<Connection>> connections_;
    std::vector<Request> requests_;
    std::size_t badFrames_ = 0;
    std::size_t framesSent_ = 0;
    std::thread acceptThread_;
};

}  // namespace gameserver
