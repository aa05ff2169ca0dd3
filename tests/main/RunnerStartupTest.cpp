// The runner when the game cannot start (a broken packaged content folder): it says so on
// its output and exits with the start-up failure code. And the stored download of a hot
// update that was damaged after a good update: the next launch drops what fails its
// check, plays, and fetches the dropped file again.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "assets/hotupdate/AssetBundleFileManager.h"
#include "assets/hotupdate/DownloadFileData.h"
#include "engine/assets/Sha1.h"
#include "engine/json/Writer.h"
#include "engine/net/support/LoopbackHttpServer.h"
#include "main/Runner.h"

namespace {

namespace fs = std::filesystem;

// Shared content in the build tree. The stored-download tests play from it and serve its Linux
// subfolder, so nothing may write here; a test that breaks content works on a copy.
std::string Packaged() { return std::string(ZAN_BINARY_DIR) + "/packaged"; }

// Makes one argument safe for the shell that popen starts. Inside single quotes only another
// single quote is special, so it is written as close, escaped quote, reopen: it's becomes
// 'it'\''s'.
std::string Quote(const std::string& arg) {
    std::string out = "'";
    for (char c : arg) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// A file that is missing or empty gives an empty string, not an error, so a run that wrote no log
// shows up as a failed Logged check.
std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void WriteFile(const fs::path& path, const std::string& bytes) {
    // The stream is a temporary, so the file is flushed and closed by the end of this statement,
    // before a launch can read it.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Bytes that are no bundle, no index and no text, the same on every run.
std::string Noise(size_t size) {
    // The C++ standard fixes the sequence mt19937 gives for a seed, so the bytes do not depend on
    // the standard library in use.
    std::mt19937 random(7);
    std::string bytes(size, '\0');
    for (char& c : bytes) c = static_cast<char>(random() & 0xFF);
    return bytes;
}

// Parses with the game's own index parser. A parse failure marks the test as failed but does not
// stop it; the caller still gets the index object.
DownloadFileData ReadIndex(const fs::path& path) {
    DownloadFileData index;
    const std::string text = ReadFile(path);
    const std::vector<std::uint8_t> bytes(text.begin(), text.end());
    EXPECT_TRUE(AssetBundleFileManager::Instance().ParseBytesToDownloadFileData(bytes, index)) << path;
    return index;
}

// Returns a pointer into index.files, or null when the name is not listed. It holds only while
// that index lives and its list is unchanged.
const DownloadFileIndex* Entry(const DownloadFileData& index, const std::string& name) {
    for (const DownloadFileIndex& f : index.files) {
        if (f.fileName == name) return &f;
    }
    return nullptr;
}

// A fresh folder below the system's temporary folder ($TMPDIR), removed with the test.
class Scratch {
public:
    Scratch() {
        std::string pattern = (fs::temp_directory_path() / "zan_runner_XXXXXX").string();
        // mkdtemp replaces the X characters in place, hence the writable buffer. On failure path_
        // stays empty, which SetUp turns into a fatal failure and the destructor takes as nothing
        // to remove.
        if (const char* made = ::mkdtemp(pattern.data())) path_ = made;
    }
    ~Scratch() {
        // The error_code overload reports a failed removal without throwing out of the destructor.
        std::error_code ec;
        if (!path_.empty()) fs::remove_all(path_, ec);
    }
    // A copy would remove the same folder a second time, possibly while the other object still
    // uses it.
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;
    const std::string& Path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

struct Launched {
    int code = 0;
    std::string output;
    std::string log;
    bool Printed(const std::string& text) const { return output.find(text) != std::string::npos; }
    bool Logged(const std::string& text) const { return log.find(text) != std::string::npos; }
};

class RunnerStartupTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_FALSE(scratch.Path().empty()) << "no temporary folder"; }
    Scratch scratch;

    // Runs the zangame executable once, as a process of its own (bounded by `timeout`).
    Launched Launch(const std::string& content, const std::string& contentServer = {}) {
        // Each launch in a test gets its own log (run1.log, run2.log), so Logged sees that run
        // alone. The data folder is the same for all of them, which is how a later launch finds
        // the earlier download.
        const std::string log = scratch / ("run" + std::to_string(++launches_) + ".log");
        std::vector<std::string> args = {ZANGAME_BINARY, "--content", content, "--data", scratch / "data",
                                         "--log", log, "--seed", "7"};
        if (contentServer.empty()) {
            args.insert(args.end(), {"--frames", "300"});
        } else {
            // The transfers run on the wall clock: so does the run.
            args.insert(args.end(), {"--realtime", "--seconds", "4", "--content-server", contentServer});
        }
        std::string command = "timeout 120";
        for (const std::string& a : args) command += " " + Quote(a);
        // Only standard output is captured, so Printed cannot match text the game writes to
        // standard error.
        command += " 2>/dev/null";
        Launched run;
        FILE* pipe = ::popen(command.c_str(), "r");
        if (pipe == nullptr) {
            ADD_FAILURE() << "cannot start " << command;
            return run;
        }
        char buffer[4096];
        // Reads until the child closes its end; only then does pclose collect the exit status.
        for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) run.output.append(buffer, n);
        const int status = ::pclose(pipe);
        // WEXITSTATUS has a meaning only after a normal exit; otherwise -1 stands in, which
        // matches no expected code.
        run.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        run.log = ReadFile(log);
        return run;
    }

    static void ExpectPlays(const Launched& run) {
        EXPECT_EQ(run.code, 0) << run.output;
        EXPECT_FALSE(run.Printed("start-up failed")) << run.output;
        EXPECT_TRUE(run.Logged("Main: started")) << run.log;
        EXPECT_TRUE(run.Logged("App: start-up done")) << run.log;
    }

private:
    int launches_ = 0;
};

// ---- start-up failures ----

struct FailureCase {
    const char* name;
    std::function<void(const fs::path& content)> breakIt;
    const char* reason;  // part of the printed failure
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// FailureCase. Failure messages then show the case name instead of raw bytes.
void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

// The base fixture is already a ::testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class RunnerStartupFailureTest : public RunnerStartupTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(RunnerStartupFailureTest, PrintsTheFailureAndExitsWithItsCode) {
    const fs::path content = scratch / "content";
    fs::copy(Packaged(), content, fs::copy_options::recursive);
    GetParam().breakIt(content);

    const Launched run = Launch(content.string());
    EXPECT_EQ(run.code, zanmain::kStartupFailedExitCode) << run.output;
    const std::string line = std::string("zangame: start-up failed: ") + GetParam().reason;
    EXPECT_TRUE(run.Printed(line)) << line << "\n" << run.output;
    // The code is spelled out as 3 here, while the check above takes it from
    // kStartupFailedExitCode; look at both when that constant changes.
    EXPECT_TRUE(run.Printed("zangame: run ended by quit, exit code 3")) << run.output;
    // Tied to the --frames 300 that Launch passes without a content server. If that number changes
    // alone, this check passes without testing anything.
    EXPECT_FALSE(run.Printed("frames 300,")) << "the run stops at the failure\n" << run.output;
    EXPECT_FALSE(run.Logged("App: start-up done"));
}

INSTANTIATE_TEST_SUITE_P(
    BrokenContent, RunnerStartupFailureTest,
    ::testing::Values(
        FailureCase{"BrokenPackagedVersionIndex",
                    [](const fs::path& c) { WriteFile(c / "download.json.txt", "{\"files\": [ broken"); },
                    "the hot-update check ended with ParseFileError"},
        FailureCase{"EmptyPreloadBundle", [](const fs::path& c) { WriteFile(c / "AssetBundles/lua.bundle", ""); },
                    "the preload file lua.bundle does not open as a bundle"},
        FailureCase{"MissingManifest", [](const fs::path& c) { fs::remove(c / "AssetBundles/AssetBundles"); },
                    "the bundle manifest cannot be opened"},
        FailureCase{"DamagedManifest",
                    [](const fs::path& c) { WriteFile(c / "AssetBundles/AssetBundles", Noise(709)); },
                    "the bundle manifest cannot be opened"}),
    [](const ::testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

// ---- a damaged stored download ----

struct DamageCase {
    const char* name;
    // One string serves three uses: the path below the stored folder, the fileName in the index
    // and the name in the expected log line.
    const char* file;  // the stored file that is damaged or unlisted
    std::function<void(const fs::path& stored)> damage;
    // When false, the second launch runs offline and a third one, with the server, has to fetch
    // the file.
    bool serverOnSecondLaunch;
};

void PrintTo(const DamageCase& c, std::ostream* os) { *os << c.name; }

class StoredDownloadTest : public RunnerStartupTest, public ::testing::WithParamInterface<DamageCase> {
protected:
    void SetUp() override {
        RunnerStartupTest::SetUp();
        ASSERT_TRUE(server.IsRunning()) << server.SetupError();
        server.ServeFolder("/Linux", Packaged() + "/Linux");
    }
    engine::nettest::LoopbackHttpServer server;
};

TEST_P(StoredDownloadTest, TheNextLaunchDropsTheDamagedFilePlaysAndFetchesItAgain) {
    const DamageCase& c = GetParam();
    const fs::path stored = fs::path(scratch.Path()) / "data" / "AssetBundles";
    const Launched first = Launch(Packaged(), server.BaseUrl());
    ExpectPlays(first);
    // Fatal, because without a completed update there is no stored download to damage.
    ASSERT_TRUE(first.Printed("zangame: hot update check ended: UpdateSucess")) << first.output;
    const DownloadFileData remote = ReadIndex(Packaged() + "/Linux/download.json.txt");
    const DownloadFileIndex* wanted = Entry(remote, c.file);
    ASSERT_NE(wanted, nullptr);
    // Shows the stored file was good before the damage, so the later drop can be put down to the
    // damage alone.
    ASSERT_EQ(engine::Sha1Hex(ReadFile(stored / c.file)), wanted->sha1) << "the update stored " << c.file;

    c.damage(stored);

    const Launched second = Launch(Packaged(), c.serverOnSecondLaunch ? server.BaseUrl() : std::string());
    ExpectPlays(second);
    EXPECT_TRUE(second.Logged(std::string("The stored file ") + c.file + " is dropped")) << second.log;
    const DownloadFileData index = ReadIndex(stored / "download.json.txt");
    // Holds with and without the server: dropping a file removes its entry but leaves the stored
    // index at the remote version.
    EXPECT_EQ(index.version, remote.version);
    if (c.serverOnSecondLaunch) {
        EXPECT_TRUE(second.Printed("zangame: hot update check ended: UpdateSucess")) << second.output;
        EXPECT_EQ(engine::Sha1Hex(ReadFile(stored / c.file)), wanted->sha1) << "fetched again";
        // Must be fatal, since the next line dereferences the entry.
        ASSERT_NE(Entry(index, c.file), nullptr);
        EXPECT_EQ(*Entry(index, c.file), *wanted);
    } else {
        EXPECT_FALSE(fs::exists(stored / c.file)) << "played from the packaged copy";
        EXPECT_EQ(Entry(index, c.file), nullptr) << "left for the next check to fetch";
        // The next launch with the content server fetches it.
        const Launched third = Launch(Packaged(), server.BaseUrl());
        ExpectPlays(third);
        EXPECT_TRUE(third.Printed("zangame: hot update check ended: UpdateSucess")) << third.output;
        EXPECT_EQ(engine::Sha1Hex(ReadFile(stored / c.file)), wanted->sha1);
    }
}

// The size is read before WriteFile truncates the file, so the noise is exactly as long as the
// original and a size comparison alone could not notice the damage.
void Overwrite(const fs::path& file) { WriteFile(file, Noise(fs::file_size(file))); }

// Leaves the file itself intact and removes only its entry: lua.bundle still has the right SHA-1
// on disk, but the index no longer vouches for it, and the test expects it to be dropped all the
// same.
void Unlist(const fs::path& stored, const std::string& name) {
    DownloadFileData index = ReadIndex(stored / "download.json.txt");
    std::erase_if(index.files, [&](const DownloadFileIndex& f) { return f.fileName == name; });
    WriteFile(stored / "download.json.txt", engine::json::Write(index));
}

// "AssetBundles" here is the manifest file inside the stored folder of the same name,
// data/AssetBundles/AssetBundles. The final lambda turns each case name into the test name's
// suffix, so names must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Damages, StoredDownloadTest,
    ::testing::Values(
        DamageCase{"DamagedManifest", "AssetBundles", [](const fs::path& s) { Overwrite(s / "AssetBundles"); }, true},
        DamageCase{"DamagedPreloadBundle", "lua.bundle", [](const fs::path& s) { Overwrite(s / "lua.bundle"); },
                   true},
        DamageCase{"StoredFileMissingFromItsIndex", "lua.bundle",
                   [](const fs::path& s) { Unlist(s, "lua.bundle"); }, true},
        DamageCase{"DamagedManifestWithoutContentServer", "AssetBundles",
                   [](const fs::path& s) { Overwrite(s / "AssetBundles"); }, false}),
    [](const ::testing::TestParamInfo<DamageCase>& info) { return std::string(info.param.name); });

}  // namespace
