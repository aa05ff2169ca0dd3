// The zangame executable on the sample content against loopback servers: the game server
// (connect from the scripts, guest authentication, keep-alive ping, the summary's login
// line) and the content server (hot update with its progress on the runner's output).
// Each run is a child process with a wall-clock limit, so a run that hangs fails the
// test instead of stalling it.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "Packer.h"
#include "app/GameSetup.h"
#include "engine/core/Log.h"
#include "engine/net/support/LoopbackHttpServer.h"
#include "engine/setup/EngineSetup.h"
#include "net/gameserver/LoopbackGameServer.h"
#include "net/protocol/auth.pb.h"
#include "net/protocol/enum.pb.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using ::testing::HasSubstr;

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void WriteFile(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

std::string Packaged() { return std::string(ZAN_BINARY_DIR) + "/packaged"; }

std::string Quote(const std::string& arg) {
    std::string out = "'";
    for (char c : arg) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

struct RunResult {
    int exitCode = -1;
    std::string output;
    // The first printed line that starts with `prefix`, or "".
    std::string Line(const std::string& prefix) const {
        std::istringstream lines(output);
        for (std::string line; std::getline(lines, line);) {
            if (line.rfind(prefix, 0) == 0) return line;
        }
        return "";
    }
    std::vector<std::string> Lines(const std::string& prefix) const {
        std::vector<std::string> found;
        std::istringstream lines(output);
        for (std::string line; std::getline(lines, line);) {
            if (line.rfind(prefix, 0) == 0) found.push_back(line);
        }
        return found;
    }
};

// Runs zangame with `args`, at most `limitSeconds` of wall time; `onLine` sees every
// printed line as it comes.
RunResult RunZangame(const std::vector<std::string>& args, int limitSeconds,
               const std::function<void(const std::string&)>& onLine = {}) {
    std::string command = "timeout -k 5 " + std::to_string(limitSeconds) + " " + Quote(ZANGAME_BINARY);
    for (const std::string& a : args) command += " " + Quote(a);
    command += " 2>&1";
    RunResult run;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) return run;
    std::string pending;
    char buffer[4096];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) {
        pending += buffer;
        if (pending.empty() || pending.back() != '\n') continue;
        run.output += pending;
        if (onLine) onLine(pending.substr(0, pending.size() - 1));
        pending.clear();
    }
    run.output += pending;
    const int status = ::pclose(pipe);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

// A loopback port that nothing listens on (bound, then released).
std::uint16_t ClosedPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof a;
    std::uint16_t port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &length) == 0) {
        port = ntohs(a.sin_port);
    }
    ::close(fd);
    return port;
}

// The zanserver program as a child process on a port of its choosing; stopped (SIGTERM)
// by Stop or at the latest by the destructor, and after `limitSeconds` by itself.
class ZanserverProcess {
public:
    explicit ZanserverProcess(int limitSeconds, const std::vector<std::string>& options = {}) {
        int fds[2];
        if (::pipe(fds) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        posix_spawn_file_actions_addclose(&actions, fds[1]);
        const std::string seconds = std::to_string(limitSeconds);
        std::vector<std::string> args = {ZANSERVER_BINARY, "--port", "0", "--seconds", seconds};
        args.insert(args.end(), options.begin(), options.end());
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        if (::posix_spawn(&pid_, ZANSERVER_BINARY, &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(fds[1]);
        out_ = ::fdopen(fds[0], "r");
        if (pid_ <= 0 || out_ == nullptr) return;
        // The first line names the address: "zanserver listening on HOST:PORT".
        char line[256];
        if (std::fgets(line, sizeof line, out_) == nullptr) return;
        output_ = line;
        std::smatch m;
        static const std::regex listening(R"(^zanserver listening on ([^:]+):([0-9]+)\s*$)");
        if (std::regex_match(output_, m, listening)) address_ = m[1].str() + ":" + m[2].str();
    }
    ~ZanserverProcess() { Stop(); }
    ZanserverProcess(const ZanserverProcess&) = delete;
    ZanserverProcess& operator=(const ZanserverProcess&) = delete;

    const std::string& Address() const { return address_; }
    // Stops the server and returns everything it printed, and its exit status.
    std::string Stop() {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            char buffer[4096];
            while (out_ != nullptr && std::fgets(buffer, sizeof buffer, out_) != nullptr) output_ += buffer;
            int status = 0;
            ::waitpid(pid_, &status, 0);
            exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            pid_ = -1;
        }
        if (out_ != nullptr) {
            std::fclose(out_);
            out_ = nullptr;
        }
        return output_;
    }
    int ExitCode() const { return exitCode_; }

private:
    pid_t pid_ = -1;
    FILE* out_ = nullptr;
    std::string output_;
    std::string address_;
    int exitCode_ = -1;
};

class RunnerNetwork : public ::testing::Test {
protected:
    fs::path scratch;

    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        scratch = fs::path(ZAN_BINARY_DIR) / "test-scratch" / "main" /
                  (std::to_string(::getpid()) + "-" + info->name());
        fs::remove_all(scratch);
        fs::create_directories(scratch);
    }
    void TearDown() override {
        std::error_code ec;
        if (!HasFailure()) fs::remove_all(scratch, ec);
    }

    std::vector<std::string> BaseArgs() const {
        return {"--content", Packaged(), "--data", (scratch / "data").string(), "--log", (scratch / "run.log").string(),
                "--seed", "7"};
    }
    std::string Log() const { return ReadFile(scratch / "run.log"); }
};

TEST_F(RunnerNetwork, TheScriptsConnectLogInAsAGuestAndPingAndTheSummaryShowsTheLogin) {
    gameserver::LoopbackGameServer server;
    ASSERT_TRUE(server.IsRunning()) << server.SetupError();
    server.Configure([](gameserver::Behaviour& b) {
        b.authUid = 42424;
        b.sessionBase = 9000005678ULL;
    });
    const std::string address = "127.0.0.1:" + std::to_string(server.Port());
    std::vector<std::string> args = BaseArgs();
    for (const char* a : {"--realtime", "--seconds", "3", "--server"}) args.emplace_back(a);
    args.push_back(address);
    const RunResult run = RunZangame(args, 60);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_THAT(run.output, HasSubstr("zangame: run ended by budget"));

    const std::string login = run.Line("zangame: login ");
    EXPECT_THAT(login, HasSubstr("zangame: login succeeded, account guest, user id 42424, server " + address +
                                 ", session ****5678, ping lag "))
        << run.output;
    EXPECT_TRUE(std::regex_search(login, std::regex(", ping lag [0-9]+ ms$"))) << login;

    // One guest authentication with the device's identifier and no password.
    ASSERT_EQ(server.ConnectionCount(), 1u);
    ASSERT_EQ(server.RequestCount(protocol::E_C2S_AUTH_ACCOUNT), 1u);
    std::vector<gameserver::Request> pings;
    for (const gameserver::Request& r : server.Requests()) {
        if (r.header.msg_id() == protocol::E_C2S_LOGIC_PING) pings.push_back(r);
        if (r.header.msg_id() != protocol::E_C2S_AUTH_ACCOUNT) continue;
        protocol::req_E_C2S_AUTH_ACCOUNT auth;
        ASSERT_TRUE(auth.ParseFromString(r.body));
        EXPECT_EQ(auth.kind(), 0u);
        std::string deviceId = ReadFile(scratch / "data" / "device_id");
        while (!deviceId.empty() && (deviceId.back() == '\n' || deviceId.back() == '\r')) deviceId.pop_back();
        EXPECT_FALSE(deviceId.empty());
        EXPECT_EQ(auth.account(), deviceId);
        EXPECT_TRUE(auth.passwd().empty());
        EXPECT_EQ(r.header.gateway_session(), 0u) << "no session is held before the first reply";
    }
    // The ping starts after the login and carries the session the replies gave.
    ASSERT_GE(pings.size(), 1u);
    EXPECT_EQ(pings.front().header.gateway_session(), server.SessionOf(0));

    const std::string log = Log();
    for (const char* line : {"Main: connecting to " , "server connected", "Guest login", "LoginAuthData success.",
                             "Main: login succeeded", "recieve ping lag:"}) {
        EXPECT_THAT(log, HasSubstr(line));
    }
    EXPECT_THAT(log, ::testing::Not(HasSubstr(std::to_string(server.SessionOf(0)))))
        << "the session is logged masked";
}

// The local play of the server run: zanserver in its own process, zangame against it.
TEST_F(RunnerNetwork, AGameAgainstTheZanserverProgramLogsInAndPings) {
    ZanserverProcess server(30);
    ASSERT_FALSE(server.Address().empty()) << server.Stop();
    std::vector<std::string> args = BaseArgs();
    for (const char* a : {"--realtime", "--seconds", "2", "--server"}) args.emplace_back(a);
    args.push_back(server.Address());
    const RunResult run = RunZangame(args, 60);
    const std::string served = server.Stop();
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(server.ExitCode(), 0) << served;
    EXPECT_TRUE(std::regex_search(run.Line("zangame: login "),
                                  std::regex("^zangame: login succeeded, account guest, user id 10001, server " +
                                             server.Address() + R"(, session \*\*\*\*[0-9]{4}, ping lag [0-9]+ ms$)")))
        << run.output;
    // One connection: the authentication (id 2), then at least one ping (id 0).
    EXPECT_THAT(served, HasSubstr("connection 0: request 2 ("));
    EXPECT_THAT(served, HasSubstr("connection 0: request 0 (0 body bytes)"));
    EXPECT_THAT(served, ::testing::Not(HasSubstr("connection 1:")));
}

TEST_F(RunnerNetwork, ARefusedConnectionShowsTheDialogAndTheRunStillEnds) {
    const std::string address = "127.0.0.1:" + std::to_string(ClosedPort());
    std::vector<std::string> args = BaseArgs();
    for (const char* a : {"--frames", "200", "--server"}) args.emplace_back(a);
    args.push_back(address);
    const RunResult run = RunZangame(args, 60);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_THAT(run.output, HasSubstr("zangame: frames 200, simulated 3.333 s"));
    EXPECT_EQ(run.Line("zangame: login "), "zangame: login failed, account guest, user id 0, server " + address +
                                                ", session 0, ping off")
        << run.output;
    EXPECT_THAT(Log(), HasSubstr("server connectfailed"));
}

TEST_F(RunnerNetwork, WithoutAServerTheRunPlaysOfflineAndSaysSo) {
    std::vector<std::string> args = BaseArgs();
    for (const char* a : {"--frames", "120"}) args.emplace_back(a);
    const RunResult run = RunZangame(args, 60);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_THAT(run.output, HasSubstr("zangame: frames 120, simulated 2.000 s"));
    EXPECT_EQ(run.Line("zangame: login "), "zangame: login not attempted, server gateway.zangame.invalid:30000")
        << run.output;
    EXPECT_TRUE(run.Lines("zangame: hot update").empty()) << "no content server, no check printed";
    EXPECT_THAT(Log(), HasSubstr("Main: no game server set (gateway.zangame.invalid); playing offline"));
}

// The packer writes a newer remote tree of the sample content whose overlay changes the
// scripts bundle; the content server pauses half-way through that bundle until the runner
// has printed the partial progress.
TEST_F(RunnerNetwork, AContentServerUpdateIsDownloadedWithItsProgressPrintedAndThenPlayed) {
    const fs::path content = fs::path(ZAN_SOURCE_DIR) / "content";
    const std::string localIndex = ReadFile(Packaged() + "/download.json.txt");
    ASSERT_THAT(localIndex, HasSubstr("\"1.0.0\"")) << "the packaged sample is version 1.0.0";
    WriteFile(scratch / "pack" / "pack.json",
              R"({ "version": "1.0.0", "downloadpath": "http://127.0.0.1:8000/packages/",
                   "preload": ["lua.bundle"], "bundles": {}, "remote": "pack.remote.json" })");
    WriteFile(scratch / "pack" / "pack.remote.json",
              R"({ "version": "1.0.7", "downloadpath": "http://127.0.0.1:8000/packages/",
                   "preload": ["lua.bundle"], "bundles": {}, "overlay": "overlay" })");
    // Text that does not compress away, so the bundle is big enough to be cut in two.
    std::string filler;
    std::uint32_t state = 12345;
    for (int i = 0; i < 64 * 1024; ++i) {
        state = state * 1664525u + 1013904223u;
        filler += "0123456789abcdef"[state >> 28];
    }
    WriteFile(scratch / "pack" / "overlay" / "Assets/BundleResources/Lua/ContentNote.lua.txt",
              "-- " + filler + "\nreturn { version = \"1.0.7\", text = \"from the test server\" }\n");
    // The packer's lint loads the templates and scenes, which name the game's components.
    engine::RegisterAllEngineComponents();
    ASSERT_TRUE(ZanGame::RegisterGameComponents());
    engine::Log::SetStderr(false);
    const zanpack::PackReport report = zanpack::Pack(
        {content.string(), (scratch / "out").string(), (scratch / "pack" / "pack.json").string()});
    std::string messages;
    for (const zanpack::Message& m : report.messages) messages += m.ToString() + "\n";
    ASSERT_FALSE(report.HasErrors()) << messages;
    const fs::path remote = scratch / "out" / "Linux";
    const std::string bundle = ReadFile(remote / "lua.bundle");
    ASSERT_GT(bundle.size(), 4096u);
    ASSERT_NE(bundle, ReadFile(Packaged() + "/AssetBundles/lua.bundle"));

    engine::nettest::LoopbackHttpServer http;
    ASSERT_TRUE(http.IsRunning()) << http.SetupError();
    http.ServeFolder("/Linux", remote.string());
    http.Route("/Linux/lua.bundle",
               engine::nettest::CannedResponse{.status = 200, .body = bundle, .pauseAfter = bundle.size() / 2});
    // Releases the rest once a partial progress line is out, or after a while at the latest.
    std::atomic<bool> released{false};
    std::atomic<bool> sawPartial{false};
    std::thread releaser([&] {
        for (int i = 0; i < 400 && !released.load(); ++i) std::this_thread::sleep_for(10ms);
        http.ReleasePaused();
    });
    const std::regex progress(R"(^zangame: hot update ([0-9]+)/([0-9]+) bytes \(([0-9.]+)\)$)");
    std::vector<std::string> args = BaseArgs();
    for (const char* a : {"--realtime", "--seconds", "3", "--content-server"}) args.emplace_back(a);
    args.push_back(http.BaseUrl());
    const RunResult run = RunZangame(args, 60, [&](const std::string& line) {
        std::smatch m;
        if (!std::regex_match(line, m, progress)) return;
        const double fraction = std::stod(m[3]);
        if (fraction > 0.0 && fraction < 1.0) {
            sawPartial = true;
            released = true;
            http.ReleasePaused();
        }
    });
    released = true;
    releaser.join();
    ASSERT_EQ(run.exitCode, 0) << run.output;

    // The progress lines: bytes against the total, the fraction rising to 1.
    const std::vector<std::string> lines = run.Lines("zangame: hot update ");
    std::vector<double> fractions;
    std::uint64_t total = 0;
    for (const std::string& line : lines) {
        std::smatch m;
        if (!std::regex_match(line, m, progress)) continue;
        const std::uint64_t done = std::stoull(m[1]);
        total = std::stoull(m[2]);
        EXPECT_LE(done, total) << line;
        EXPECT_NEAR(std::stod(m[3]), total == 0 ? 0.0 : static_cast<double>(done) / static_cast<double>(total), 1e-4)
            << line;
        fractions.push_back(std::stod(m[3]));
    }
    ASSERT_GE(fractions.size(), 2u) << run.output;
    EXPECT_TRUE(sawPartial.load()) << run.output;
    for (size_t i = 1; i < fractions.size(); ++i) EXPECT_GT(fractions[i], fractions[i - 1]) << run.output;
    EXPECT_DOUBLE_EQ(fractions.back(), 1.0);
    EXPECT_GE(total, bundle.size());
    EXPECT_THAT(run.Line("zangame: hot update check ended"),
                ::testing::StartsWith("zangame: hot update check ended: UpdateSucess at frame "))
        << run.output;

    // The new bundle and index are stored, and the scripts that ran came from them.
    EXPECT_EQ(ReadFile(scratch / "data" / "AssetBundles" / "lua.bundle"), bundle);
    EXPECT_THAT(ReadFile(scratch / "data" / "AssetBundles" / "download.json.txt"), HasSubstr("\"1.0.7\""));
    EXPECT_THAT(Log(), HasSubstr("Main: content 1.0.7: from the test server"));
    EXPECT_THAT(run.output, HasSubstr("zangame: start-up 100% (1.0000, scripts)"));
}

// ---- the README's walk-throughs, run as written (virtual clock), twice each -----------------

// The game server walk-through: zanserver on a port of its own, zangame on the virtual
// clock for 600 frames. Both runs log in at the same frame and measure the same ping lag.
TEST_F(RunnerNetwork, TheGameServerWalkThroughRepeatsFrameForFrame) {
    std::vector<std::string> loggedIn;
    std::vector<std::string> lags;
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE("run " + std::to_string(i));
        ZanserverProcess server(120);
        ASSERT_FALSE(server.Address().empty()) << server.Stop();
        const std::string data = (scratch / ("data" + std::to_string(i))).string();
        const RunResult run = RunZangame({"--content", Packaged(), "--frames", "600", "--server", server.Address(),
                                          "--data", data, "--log", (scratch / "run.log").string()},
                                         120);
        server.Stop();
        ASSERT_EQ(run.exitCode, 0) << run.output;
        EXPECT_THAT(run.output, HasSubstr("zangame: frames 600, simulated 10.000 s"));
        std::smatch m;
        const std::string login = run.Line("zangame: login ");
        ASSERT_TRUE(std::regex_match(login, m,
                                     std::regex("^zangame: login succeeded, account guest, user id 10001, server " +
                                                server.Address() + R"(, session \*\*\*\*[0-9]{4}, ping lag ([0-9]+) ms$)")))
            << run.output;
        lags.push_back(m[1]);
        loggedIn.push_back(run.Line("zangame: logged in at frame "));
        ASSERT_FALSE(loggedIn.back().empty()) << run.output;
    }
    EXPECT_EQ(loggedIn[0], loggedIn[1]);
    EXPECT_EQ(lags[0], lags[1]);
}

// The hot-update walk-through: the packaged folder's remote tree over loopback http, a
// fresh data folder, 300 frames. Both runs print the same download lines and end the
// check with the update at the same frame.
TEST_F(RunnerNetwork, TheHotUpdateWalkThroughRepeatsFrameForFrame) {
    engine::nettest::LoopbackHttpServer http;
    ASSERT_TRUE(http.IsRunning()) << http.SetupError();
    http.ServeFolder("/Linux", Packaged() + "/Linux");
    std::vector<std::vector<std::string>> printed;
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE("run " + std::to_string(i));
        const std::string data = (scratch / ("data" + std::to_string(i))).string();
        const RunResult run = RunZangame({"--content", Packaged(), "--data", data, "--frames", "300",
                                          "--content-server", http.BaseUrl(), "--log", (scratch / "run.log").string()},
                                         120);
        ASSERT_EQ(run.exitCode, 0) << run.output;
        EXPECT_THAT(run.Line("zangame: hot update check ended"),
                    ::testing::MatchesRegex("zangame: hot update check ended: UpdateSucess at frame [0-9]+"))
            << run.output;
        const std::vector<std::string> lines = run.Lines("zangame: hot update ");
        ASSERT_GE(lines.size(), 2u) << run.output;
        EXPECT_THAT(lines.front(), ::testing::MatchesRegex(R"(zangame: hot update [0-9]+/[0-9]+ bytes \([0-9.]+\))"));
        printed.push_back(lines);
    }
    EXPECT_EQ(printed[0], printed[1]);
}

// A server that never answers the authentication: the frame pacing waits for the reply
// once, then the game runs on its own clock and the watchdog gives up after 20 s of game
// time (frame 1200 and a few), well within the run's wall-time limit.
TEST_F(RunnerNetwork, ASilentServerStillTimesOutOnTheGameClock) {
    ZanserverProcess server(120, {"--withhold", "2"});
    ASSERT_FALSE(server.Address().empty()) << server.Stop();
    std::vector<std::string> args = BaseArgs();
    for (const char* a : {"--frames", "1500", "--server"}) args.emplace_back(a);
    args.push_back(server.Address());
    const RunResult run = RunZangame(args, 120);
    const std::string served = server.Stop();
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_THAT(run.output, HasSubstr("zangame: frames 1500, simulated 25.000 s"));
    EXPECT_THAT(served, HasSubstr("connection 0: request 2 ("));
    EXPECT_THAT(Log(), HasSubstr("no reply from the server within 20 s"));
    EXPECT_THAT(run.Line("zangame: login "), ::testing::StartsWith("zangame: login failed, account guest, user id 0"))
        << run.output;
}

}  // namespace
