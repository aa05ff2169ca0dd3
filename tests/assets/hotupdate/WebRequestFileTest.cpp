// The update check against a loopback content server serving the packed fixture's
// remote tree: packaged 1.2.0, remote 1.3.0 with a changed config bundle and manifest.

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <regex>
#include <string>
#include <vector>

#include "HotUpdateTestSupport.h"
#include "assets/ResourceManager.h"
#include "assets/hotupdate/AssetBundleUtilities.h"
#include "assets/hotupdate/WebRequestFile.h"
#include "engine/assets/Asset.h"
#include "engine/assets/AssetBundle.h"
#include "engine/assets/Sha1.h"
#include "engine/assets/TextAsset.h"
#include "engine/core/Dispatcher.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/device/Files.h"
#include "engine/net/Url.h"
#include "engine/net/support/LoopbackHttpServer.h"

namespace {

using namespace std::chrono_literals;
using engine::nettest::CannedResponse;
using engine::nettest::HttpRequestRecord;
using engine::nettest::LoopbackHttpServer;
using hotupdatetest::FindEntry;
using hotupdatetest::Host;
using hotupdatetest::IndexText;
using hotupdatetest::PackagedFolder;
using hotupdatetest::ReadIndex;
using hotupdatetest::RemoteTree;
using hotupdatetest::StepUntil;

// Keeps its own copy of the index, since the finish callback receives it by reference and the
// tests read it after the check has ended.
struct Outcome {
    EUpgradeResult result;
    DownloadFileData local;
};

// Wires a check to a loopback server, a fresh writable folder and a log capture. A test first
// bends the served routes or the settings, then runs the check through Check or CheckOnce, and
// finally looks at the result, the requests the server saw and the files left on disk.
class WebRequestFileTest : public ::testing::Test {
protected:
    LoopbackHttpServer server;
    engine::nettest::TempFolder data;
    // Captures for the whole test, so a test that looks for a message in several rounds clears it
    // between them.
    engine::LogCapture log;
    Host* host = nullptr;

    void SetUp() override {
        // Has to come before Install, which puts the server's base address into the settings.
        ASSERT_TRUE(server.IsRunning()) << server.SetupError();
        ASSERT_TRUE(engine::Files::FileExists(PackagedFolder() + "/download.json.txt"));
        engine::Engine::Reset();
        Install();
        // Serves the whole remote tree. A Route on a single path below it, as many tests set up,
        // takes precedence over the file in the folder.
        server.ServeFolder("/Linux", RemoteTree());
        host = engine::SceneObject::Create("Launcher")->AddComponent<Host>();
    }
    void TearDown() override {
        // The write fault is global and would otherwise reach into the tests that run next.
        engine::Files::SetWriteFaultForTesting({});
        ZanGame::Singletons::DestroyAll();
        engine::Engine::Reset();
        engine::DeviceServices::Install(nullptr);
        engine::Dispatcher::Drain();
    }

    // No value means the loopback server, while an empty string is a real choice: it installs a
    // device with no content server. Calling this again inside a test replaces the services made
    // in SetUp.
    void Install(const std::string& timeout = "5", std::optional<std::string> contentServer = std::nullopt) {
        hotupdatetest::InstallDevice(PackagedFolder(), data.Path(), contentServer.value_or(server.BaseUrl()), timeout);
    }

    // Runs one check to its end.
    std::optional<Outcome> Check(WebRequestFile& check, std::vector<std::uint64_t>* progress = nullptr,
                                 std::chrono::milliseconds bound = 10000ms) {
        // Stays empty when the check does not finish within the bound, so callers can tell a hang
        // from a reported error.
        std::optional<Outcome> outcome;
        int calls = 0;
        check.CheckFilesDownload(
            [&](EUpgradeResult result, const DownloadFileData& local) {
                ++calls;
                outcome = Outcome{result, local};
            },
            [&](std::uint64_t done, std::uint64_t total, float fraction) {
                // Holds for each report, not just the last one: the bytes done never pass the
                // total and the fraction stays within 0 and 1.
                EXPECT_LE(done, total);
                EXPECT_GE(fraction, 0.0f);
                EXPECT_LE(fraction, 1.0f);
                if (progress) progress->push_back(done);
            });
        EXPECT_TRUE(StepUntil([&] { return outcome.has_value(); }, bound)) << "the check did not finish";
        // A few frames beyond the end give a wrongly repeated finish callback the chance to show
        // up in the count.
        hotupdatetest::StepFrames(3);
        EXPECT_LE(calls, 1) << "the finish callback runs once";
        return outcome;
    }

    // The checker is gone when this returns. A test that wants its versions or a second run
    // creates its own and calls Check.
    std::optional<Outcome> CheckOnce(std::vector<std::uint64_t>* progress = nullptr) {
        WebRequestFile check(host);
        return Check(check, progress);
    }

    // Replaces the index alone; the bundles still come from the remote tree. An entry added to the
    // index therefore needs a route of its own if it is to be fetched.
    void ServeRemoteIndex(const DownloadFileData& index) {
        server.Route("/Linux/download.json.txt", CannedResponse{.status = 200, .body = IndexText(index)});
    }
    static DownloadFileData RemoteIndex() { return ReadIndex(RemoteTree() + "/download.json.txt"); }
    static DownloadFileData PackagedIndex() { return ReadIndex(PackagedFolder() + "/download.json.txt"); }

    // Lists the requests in arrival order without the index itself. The query is kept apart from
    // the path, so the time attached to a file request does not disturb comparisons. The record
    // covers the whole test and is not reset between checks.
    std::vector<std::string> FileRequests() const {
        std::vector<std::string> paths;
        for (const HttpRequestRecord& r : server.Requests()) {
            if (r.path != "/Linux/download.json.txt") paths.push_back(r.path);
        }
        return paths;
    }
    std::string Stored() const { return data / "AssetBundles/download.json.txt"; }
    std::string Downloaded(const std::string& name) const { return data / ("AssetBundles/" + name); }
    // Without a name this is the patch folder itself, where files wait until the whole update has
    // arrived.
    std::string Patch(const std::string& name = "") const { return name.empty() ? data / "Patch" : data / ("Patch/" + name); }
};

// "?" can never equal a hex digest, so a file that cannot be read shows up as a plain mismatch.
std::string Sha1OfFile(const std::string& path) { return engine::Sha1HexOfFile(path).value_or("?"); }

TEST_F(WebRequestFileTest, FirstUpdateFromThePackagedIndexBringsOnlyTheChangedFiles) {
    std::vector<std::uint64_t> progress;
    WebRequestFile check(host);
    const auto outcome = Check(check, &progress);
    ASSERT_TRUE(outcome);
    EXPECT_EQ(outcome->result, EUpgradeResult::UpdateSucess);

    // Only the entries whose sha1 differs, in remote order.
    EXPECT_EQ(FileRequests(), (std::vector<std::string>{"/Linux/AssetBundles", "/Linux/config.bundle"}));
    const DownloadFileData remote = RemoteIndex();
    for (const char* name : {"AssetBundles", "config.bundle"}) {
        // FindEntry returns null for an unknown name, so the fixture's remote index must list both
        // names.
        EXPECT_EQ(Sha1OfFile(Downloaded(name)), FindEntry(remote, name)->sha1) << name;
    }
    // Its hash is the same in both indexes, so it is neither fetched nor copied and goes on being
    // read from the packaged folder.
    EXPECT_FALSE(engine::Files::FileExists(Downloaded("lua.bundle")));
    EXPECT_FALSE(engine::Files::FolderExists(Patch())) << "the patch folder goes after a successful move";

    // The stored index: the local entries with the changed ones taken over, the remote version.
    const DownloadFileData stored = ReadIndex(Stored());
    EXPECT_EQ(stored.version, "1.3.0");
    // Both changed names were already listed, so their entries are replaced in place and the count
    // stays the same.
    ASSERT_EQ(stored.files.size(), PackagedIndex().files.size());
    EXPECT_EQ(*FindEntry(stored, "config.bundle"), *FindEntry(remote, "config.bundle"));
    EXPECT_EQ(*FindEntry(stored, "lua.bundle"), *FindEntry(PackagedIndex(), "lua.bundle"));
    EXPECT_EQ(outcome->local, stored) << "the finish callback gets the updated local index";
    EXPECT_NE(engine::Files::ReadText(Stored()).value_or("").find("\n  \"files\""), std::string::npos)
        << "written indented";

    // Still the version the check started from, although the stored index already says 1.3.0.
    EXPECT_EQ(check.GetLocalVersion(), "1.2.0");
    EXPECT_EQ(check.GetWebVersion(), "1.3.0");
    EXPECT_EQ(check.GetDownloadPath(), "http://127.0.0.1:8000/packages/");
    ASSERT_FALSE(progress.empty());
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    // Progress counts bytes over the whole update and does not restart per file, so it ends at the
    // sum of both sizes.
    EXPECT_EQ(progress.back(), FindEntry(remote, "AssetBundles")->size + FindEntry(remote, "config.bundle")->size);
}

TEST_F(WebRequestFileTest, EachFileRequestCarriesTheLocalTimeOfItsSending) {
    ASSERT_EQ(CheckOnce()->result, EUpgradeResult::UpdateSucess);
    // The fields are zero-padded and of fixed width, so comparing the texts compares the times:
    // 09:05:01.000250 sorts before 09:05:01.000900. Microseconds keep two requests sent within the
    // same second apart.
    const std::regex pattern(R"(time=(\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}\.\d{6}))");
    std::vector<std::string> times;
    for (const HttpRequestRecord& r : server.Requests()) {
        if (r.path == "/Linux/download.json.txt") continue;
        // The time contains a space and colons, which may arrive escaped in the query.
        const std::optional<std::string> query = engine::Url::Unescape(r.query);
        ASSERT_TRUE(query) << r.query;
        std::smatch m;
        ASSERT_TRUE(std::regex_match(*query, m, pattern)) << *query;
        times.push_back(m[1]);
    }
    ASSERT_EQ(times.size(), 2u);
    EXPECT_NE(times[0], times[1]);
    EXPECT_LT(times[0], times[1]);
}

// The first check stores index 1.3.0, so the second compares 1.3.0 with 1.3.0 and must stop after
// reading the remote index.
TEST_F(WebRequestFileTest, ASecondLaunchFindsNothingNewAndWritesNothing) {
    ASSERT_EQ(CheckOnce()->result, EUpgradeResult::UpdateSucess);
    const std::string before = engine::Files::ReadText(Stored()).value_or("?");
    const size_t requests = server.RequestCount();

    // Put in place after the first update, which needs its writes.
    engine::Files::SetWriteFaultForTesting([](const std::string&) { return true; });  // any write would fail
    const auto second = CheckOnce();
    ASSERT_TRUE(second);
    EXPECT_EQ(second->result, EUpgradeResult::Sucess);
    EXPECT_EQ(second->local.version, "1.3.0") << "the stored copy is the local index now";
    EXPECT_EQ(server.RequestCount(), requests + 1) << "only the remote index is fetched";
    EXPECT_EQ(engine::Files::ReadText(Stored()).value_or("?"), before);
}

TEST_F(WebRequestFileTest, NewAndChangedFilesInSubfoldersAreFetched) {
    DownloadFileData remote = RemoteIndex();
    const std::string extra = "extra bundle bytes";
    // The name is in no local index, so the file counts as new. It is last in the remote index and
    // must therefore be requested last.
    remote.files.push_back({"Sub/Dir/extra.bundle", engine::Sha1Hex(extra), extra.size(), false});
    ServeRemoteIndex(remote);
    server.Route("/Linux/Sub/Dir/extra.bundle", CannedResponse{.status = 200, .body = extra});

    ASSERT_EQ(CheckOnce()->result, EUpgradeResult::UpdateSucess);
    EXPECT_EQ(FileRequests(),
              (std::vector<std::string>{"/Linux/AssetBundles", "/Linux/config.bundle", "/Linux/Sub/Dir/extra.bundle"}));
    // The folders Sub/Dir do not exist beforehand, so the move has to create them below the
    // download folder.
    EXPECT_EQ(engine::Files::ReadText(Downloaded("Sub/Dir/extra.bundle")).value_or("?"), extra);
    EXPECT_NE(FindEntry(ReadIndex(Stored()), "Sub/Dir/extra.bundle"), nullptr);
}

// An update is moved as a whole or not at all. AssetBundles arrives intact here, yet it must not
// be used next to an old config.bundle, since the manifest and the bundles belong together.
TEST_F(WebRequestFileTest, ASha1MismatchMovesNothingAndTheOldBundlesStillLoad) {
    auto bytes = engine::Files::ReadBytes(RemoteTree() + "/config.bundle");
    ASSERT_TRUE(bytes);
    std::string tampered(bytes->begin(), bytes->end());
    tampered[tampered.size() / 2] ^= 0x20;  // same size, other bytes
    server.Route("/Linux/config.bundle", CannedResponse{.status = 200, .body = tampered});

    const auto outcome = CheckOnce();
    ASSERT_TRUE(outcome);
    EXPECT_EQ(outcome->result, EUpgradeResult::DownloadFileError);
    EXPECT_TRUE(log.Contains("does not match the version index", engine::LogLevel::Error));
    EXPECT_TRUE(log.Contains("downloadFiles error! ", engine::LogLevel::Error));
    EXPECT_FALSE(engine::Files::FileExists(Patch("config.bundle"))) << "a file that fails its check is not written";
    EXPECT_FALSE(engine::Files::FileExists(Downloaded("AssetBundles"))) << "nothing of that update is moved";
    EXPECT_FALSE(engine::Files::FileExists(Downloaded("config.bundle")));
    EXPECT_FALSE(engine::Files::FileExists(Stored()));
    EXPECT_EQ(outcome->local, PackagedIndex());

    // With nothing in the download folder the path falls back to the packaged bundle, which must
    // still open and load.
    const std::string path = AssetBundleUtilities::GetAssetPath("config.bundle");
    EXPECT_EQ(path, PackagedFolder() + "/AssetBundles/config.bundle");
    engine::AssetBundle* config = engine::AssetDatabase::Current().OpenBundle(path);
    ASSERT_NE(config, nullptr);
    auto* map = config->Load<engine::TextAsset>("Assets/BundleResources/Config/MapInfo.json.txt");
    ASSERT_NE(map, nullptr);
    // "Canal" occurs in the map text of the updated bundle, so its absence proves that the
    // packaged text was loaded.
    EXPECT_EQ(map->Text().find("Canal"), std::string::npos);
}

TEST_F(WebRequestFileTest, AFileMissingOnTheServerFailsTheUpdateButTheOthersAreStillFetched) {
    server.Route("/Linux/AssetBundles", CannedResponse{.status = 404, .body = "gone"});
    const auto outcome = CheckOnce();
    ASSERT_TRUE(outcome);
    EXPECT_EQ(outcome->result, EUpgradeResult::DownloadFileError);
    // The first file fails and the second is requested all the same. The result still reports the
    // failure once both are through.
    EXPECT_EQ(FileRequests(), (std::vector<std::string>{"/Linux/AssetBundles", "/Linux/config.bundle"}));
    EXPECT_TRUE(log.Contains("Error while download files:" + server.BaseUrl() + "/Linux/AssetBundles?time=",
                             engine::LogLevel::Error));
    EXPECT_TRUE(engine::Files::FileExists(Patch("config.bundle"))) << "the patch folder keeps what was written";
    EXPECT_FALSE(engine::Files::FileExists(Downloaded("config.bundle")));
    EXPECT_FALSE(engine::Files::FileExists(Stored()));
}

TEST_F(WebRequestFileTest, AStalledServerTimesOut) {
    // Shortens the time-out to 0.4 seconds. It has to happen before the check starts.
    Install("0.4");
    auto bytes = engine::Files::ReadBytes(RemoteTree() + "/config.bundle");
    ASSERT_TRUE(bytes);
    CannedResponse stalled{.status = 200, .body = std::string(bytes->begin(), bytes->end())};
    // The response begins properly with status 200 and then stalls, so the time-out has to cover
    // the body and not just the connection.
    stalled.pauseAfter = 16;
    server.Route("/Linux/config.bundle", stalled);

    const auto start = std::chrono::steady_clock::now();
    const auto outcome = CheckOnce();
    ASSERT_TRUE(outcome);
    EXPECT_EQ(outcome->result, EUpgradeResult::DownloadFileError);
    const auto elapsed = std::chrono::steady_clock::now() - start;
    EXPECT_GE(elapsed, 400ms) << "ended by the time-out";
    // Stays below the 5 seconds that Install sets by default, which shows that the shorter setting
    // was used.
    EXPECT_LT(elapsed, 5s);
    EXPECT_TRUE(log.Contains("Error while download files:" + server.BaseUrl() + "/Linux/config.bundle?time=",
                             engine::LogLevel::Error));
    EXPECT_FALSE(engine::Files::FileExists(Downloaded("AssetBundles")));
    // Lets the held response go, so the server is not left waiting on it when the fixture is
    // destroyed.
    server.ReleasePaused();
}

TEST_F(WebRequestFileTest, ALongerResponseThanTheIndexSaysIsCutOff) {
    // 1 << 20 is 1048576 bytes, more than the index lists for this bundle. The log text separates
    // this case from a hash mismatch, which would give the same result code.
    server.Route("/Linux/config.bundle", CannedResponse{.status = 200, .body = std::string(1 << 20, 'x')});
    const auto outcome = CheckOnce();
    ASSERT_TRUE(outcome);
    EXPECT_EQ(outcome->result, EUpgradeResult::DownloadFileError);
    EXPECT_TRUE(log.Contains("longer than the version index says", engine::LogLevel::Error));
    EXPECT_FALSE(engine::Files::FileExists(Downloaded("AssetBundles")));
}

TEST_F(WebRequestFileTest, ARemoteIndexNamingAFileOutsideItsFolderIsRefused) {
    // A step up, an absolute path, and a path that looks nested but ends outside: a/../../ enters
    // one folder and leaves two.
    for (const char* name : {"../escape.bundle", "/tmp/escape.bundle", "a/../../escape.bundle"}) {
        SCOPED_TRACE(name);
        DownloadFileData remote = RemoteIndex();
        remote.files.push_back({name, engine::Sha1Hex("x"), 1, false});
        ServeRemoteIndex(remote);
        // The server keeps counting across the rounds, so each round compares with its own
        // starting value.
        const size_t before = server.RequestCount();

        const auto outcome = CheckOnce();
        ASSERT_TRUE(outcome);
        // One bad name refuses the whole index. Even the two valid changed files are not fetched,
        // and no folder is created.
        EXPECT_EQ(outcome->result, EUpgradeResult::ParseFileError);
        EXPECT_EQ(server.RequestCount(), before + 1) << "no file is fetched";
        EXPECT_FALSE(engine::Files::FolderExists(Patch()));
        EXPECT_FALSE(engine::Files::FolderExists(data / "AssetBundles"));
        EXPECT_FALSE(engine::Files::FileExists(data / "escape.bundle"));
        EXPECT_FALSE(engine::Files::FileExists("/tmp/escape.bundle"));
    }
}

TEST_F(WebRequestFileTest, AFailedIndexWriteIsAWriteError) {
    const std::string stored = Stored();
    // Fails the stored index alone, so downloading and moving succeed and the error comes from the
    // last step. The path is captured by value because the fault function outlives this statement.
    engine::Files::SetWriteFaultForTesting([stored](const std::string& path) { return path == stored; });
    const auto outcome = CheckOnce();
    ASSERT_TRUE(outcome);
    EXPECT_EQ(outcome->result, EUpgradeResult::WriteFileError);
    EXPECT_TRUE(log.Contains("No Persistent Files", engine::LogLevel::Error));
    EXPECT_FALSE(engine::Files::FileExists(stored));
    // The caller gets the old index back, not the one that could not be saved.
    EXPECT_EQ(outcome->local, PackagedIndex());
}

struct RemoteVersionCase {
    const char* version;
    EUpgradeResult result;
    bool downloads;
    const char* storedVersion;  // "" when nothing may be written
};

void PrintTo(const RemoteVersionCase& c, std::ostream* os) { *os << "remote \"" << c.version << '"'; }

// The base fixture has no parameter, so the parameter support is added through the interface
// class. TestWithParam would bring in a second Test base.
class RemoteVersionTest : public WebRequestFileTest, public ::testing::WithParamInterface<RemoteVersionCase> {};

TEST_P(RemoteVersionTest, TheRemoteVersionDecides) {
    const RemoteVersionCase& c = GetParam();
    DownloadFileData remote = RemoteIndex();
    remote.version = c.version;
    ServeRemoteIndex(remote);

    const auto outcome = CheckOnce();
    ASSERT_TRUE(outcome);
    EXPECT_EQ(outcome->result, c.result);
    // The bundles served are the same for each row, so the version alone decides whether they are
    // fetched.
    EXPECT_EQ(!FileRequests().empty(), c.downloads);
    // Looks at the first character: an empty text means that no stored index may exist afterwards.
    if (*c.storedVersion) {
        EXPECT_EQ(ReadIndex(Stored()).version, c.storedVersion);
    } else {
        EXPECT_FALSE(engine::Files::FileExists(Stored()));
        EXPECT_EQ(outcome->local, PackagedIndex()) << "the local index is passed on unchanged";
    }
}

// The local version is 1.2.0. "1.2.1" is enough for an update, and "1.3" is stored as written, not
// as "1.3.0". "2" already counts as a higher major, which downloads nothing and is left to the
// caller as LargeVersion. An unreadable version such as "1.x.0" is treated like an older one and
// lets the game start.
INSTANTIATE_TEST_SUITE_P(
    Table, RemoteVersionTest,
    ::testing::Values(RemoteVersionCase{"2.0.0", EUpgradeResult::LargeVersion, false, ""},
                      RemoteVersionCase{"2", EUpgradeResult::LargeVersion, false, ""},
                      RemoteVersionCase{"1.2.1", EUpgradeResult::UpdateSucess, true, "1.2.1"},
                      RemoteVersionCase{"1.3", EUpgradeResult::UpdateSucess, true, "1.3"},
                      RemoteVersionCase{"1.2.0", EUpgradeResult::Sucess, false, ""},
                      RemoteVersionCase{"1.1.9", EUpgradeResult::Sucess, false, ""},
                      RemoteVersionCase{"0.9.9", EUpgradeResult::Sucess, false, ""},
                      RemoteVersionCase{"1.x.0", EUpgradeResult::Sucess, false, ""}));

// The hashes all agree, so there is nothing to fetch and the result is Sucess, not UpdateSucess.
// The index is written nonetheless; otherwise each later launch would find 1.4.0 newer again.
TEST_F(WebRequestFileTest, ANewerVersionWithTheSameFilesOnlyRecordsTheVersion) {
    DownloadFileData remote = PackagedIndex();
    remote.version = "1.4.0";
    remote.downloadpath = "https://dl.example.org/packages/";
    ServeRemoteIndex(remote);

    const auto outcome = CheckOnce();
    ASSERT_TRUE(outcome);
    EXPECT_EQ(outcome->result, EUpgradeResult::Sucess);
    EXPECT_TRUE(FileRequests().empty());
    DownloadFileData expected = PackagedIndex();
    expected.version = "1.4.0";
    expected.downloadpath = "https://dl.example.org/packages/";
    EXPECT_EQ(ReadIndex(Stored()), expected);
    EXPECT_EQ(outcome->local, expected);
}

TEST_F(WebRequestFileTest, WithoutAUsableRemoteIndexTheGameStartsWithItsLocalContent) {
    struct Case {
        const char* name;
        CannedResponse response;
        const char* logged;
    };
    // The logged texts tell the stages apart: a response that cannot be used, a body that is not
    // JSON, and a successful but empty body. The result is the same for each of them.
    const Case cases[] = {
        {"not found", CannedResponse{.status = 404, .body = "no"}, "cannot be fetched"},
        {"server error", CannedResponse{.status = 500}, "cannot be fetched"},
        {"no content", CannedResponse{.status = 204}, "cannot be fetched"},
        {"not json", CannedResponse{.status = 200, .body = "<html>"}, "Can't parse bytes"},
        {"empty body", CannedResponse{.status = 200, .body = ""}, "cannot be read"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.Route("/Linux/download.json.txt", c.response);
        log.Clear();
        // Created here and not through CheckOnce, because the web version is read from it after
        // the run.
        WebRequestFile check(host);
        const auto outcome = Check(check);
        ASSERT_TRUE(outcome);
        EXPECT_EQ(outcome->result, EUpgradeResult::Sucess);
        EXPECT_EQ(outcome->local, PackagedIndex());
        EXPECT_TRUE(log.Contains(c.logged)) << c.logged;
        EXPECT_EQ(check.GetWebVersion(), "no version");
        EXPECT_TRUE(FileRequests().empty());
    }
    EXPECT_FALSE(engine::Files::FolderExists(data / "AssetBundles"));
}

TEST_F(WebRequestFileTest, AnUnreachableServerLetsTheGameStart) {
    // Nothing listens on the chosen port, so the connection itself fails, unlike the cases above
    // where a server answers.
    Install("5", "http://127.0.0.1:" + std::to_string(engine::nettest::ClosedLoopbackPort()));
    const auto outcome = CheckOnce();
    ASSERT_TRUE(outcome);
    EXPECT_EQ(outcome->result, EUpgradeResult::Sucess);
    EXPECT_EQ(outcome->local, PackagedIndex());
    EXPECT_TRUE(log.Contains("cannot be fetched"));
}

TEST_F(WebRequestFileTest, NoContentServerOrARefusedAddressSkipsTheCheck) {
    for (const char* address : {"", "http://192.0.2.10:8000", "ftp://127.0.0.1/"}) {
        SCOPED_TRACE(address);
        Install("5", address);
        log.Clear();
        const auto outcome = CheckOnce();
        ASSERT_TRUE(outcome);
        EXPECT_EQ(outcome->result, EUpgradeResult::Sucess);
        EXPECT_EQ(outcome->local, PackagedIndex());
        // An empty address means that no server is configured, which is normal and needs no error.
        // A configured address that is refused must be logged.
        if (*address) {
            EXPECT_TRUE(log.Contains("is refused", engine::LogLevel::Error));
        }
    }
    // Covers the three rounds together, since the count is never reset.
    EXPECT_EQ(server.RequestCount(), 0u);
}

// Unlike the remote index, the packaged one cannot be done without: there is no local content to
// fall back to. No file gives DownloadFileError, and an unparsable one gives ParseFileError.
TEST_F(WebRequestFileTest, ThePackagedIndexMustBeReadable) {
    engine::nettest::TempFolder packaged;
    hotupdatetest::InstallDevice(packaged.Path(), data.Path(), server.BaseUrl());
    auto missing = CheckOnce();
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->result, EUpgradeResult::DownloadFileError);
    EXPECT_TRUE(log.Contains("Error while download files:" + packaged.Path() + "/download.json.txt Error:"));

    ASSERT_TRUE(engine::Files::Write(packaged / "download.json.txt", "{ broken"));
    auto broken = CheckOnce();
    ASSERT_TRUE(broken);
    EXPECT_EQ(broken->result, EUpgradeResult::ParseFileError);
}

// The check then starts from the packaged 1.2.0, fetches the same two files as a first update and
// overwrites the broken index with a good one.
TEST_F(WebRequestFileTest, AnUnreadableStoredIndexFallsBackToThePackagedOne) {
    ASSERT_TRUE(engine::Files::MakeFolders(data / "AssetBundles"));
    ASSERT_TRUE(engine::Files::Write(Stored(), "{ not an index"));
    const auto outcome = CheckOnce();
    ASSERT_TRUE(outcome);
    EXPECT_EQ(outcome->result, EUpgradeResult::UpdateSucess);
    EXPECT_EQ(FileRequests(), (std::vector<std::string>{"/Linux/AssetBundles", "/Linux/config.bundle"}));
    EXPECT_EQ(ReadIndex(Stored()).version, "1.3.0");
}

TEST_F(WebRequestFileTest, ARetryAfterAFailureCanSucceed) {
    server.Route("/Linux/config.bundle", CannedResponse{.status = 503});
    // The same object runs both checks, so the failed run must leave behind no state that spoils
    // the second one.
    WebRequestFile check(host);
    ASSERT_EQ(Check(check)->result, EUpgradeResult::DownloadFileError);

    auto bytes = engine::Files::ReadBytes(RemoteTree() + "/config.bundle");
    ASSERT_TRUE(bytes);
    // A second Route on the same path replaces the failing response.
    server.Route("/Linux/config.bundle", CannedResponse{.status = 200, .body = std::string(bytes->begin(), bytes->end())});
    const auto retry = Check(check);
    ASSERT_TRUE(retry);
    EXPECT_EQ(retry->result, EUpgradeResult::UpdateSucess);
    EXPECT_EQ(ReadIndex(Stored()).version, "1.3.0");
}

TEST_F(WebRequestFileTest, TheResourceManagerLoadsTheUpdatedBundleFromTheDownloadFolder) {
    ASSERT_EQ(CheckOnce()->result, EUpgradeResult::UpdateSucess);
    ZanGame::ResourceManager* resources = ZanGame::ResourceManager::Instance();
    // The choice is made per bundle: the changed one comes from the download folder, the unchanged
    // one from the packaged folder.
    EXPECT_EQ(resources->GetAssetBundlePath("config.bundle"), Downloaded("config.bundle"));
    EXPECT_EQ(resources->GetAssetBundlePath("lua.bundle"), PackagedFolder() + "/AssetBundles/lua.bundle");
    // Initialize is a routine and advances with the frames, so the text can be loaded only after
    // StepUntil has seen it end.
    engine::RoutineHandle init =
        host->StartRoutine(resources->Initialize(ZanGame::ResourceManager::AssetMode::AssetBundle, nullptr));
    ASSERT_TRUE(StepUntil([&] { return !init.IsRunning(); }));
    ASSERT_FALSE(resources->ManifestFailed());
    const std::optional<std::string> map = resources->LoadText("Config/MapInfo.json.txt");
    ASSERT_TRUE(map);
    // The counterpart of the mismatch test: the word that was absent from the packaged map must
    // now be there.
    EXPECT_NE(map->find("Canal"), std::string::npos) << *map;
}

TEST_F(WebRequestFileTest, AnInactiveHostEndsTheCheckWithAnError) {
    host->Owner()->SetActive(false);
    WebRequestFile check(host);
    std::optional<EUpgradeResult> result;
    // No frame is stepped before the result is read, so the callback has to run inside this call.
    // An inactive host cannot carry the routine, and without the immediate callback the caller
    // would wait forever. A null progress callback is accepted.
    check.CheckFilesDownload([&](EUpgradeResult r, const DownloadFileData&) { result = r; }, nullptr);
    ASSERT_TRUE(result);
    EXPECT_EQ(*result, EUpgradeResult::DownloadFileError);
}

}  // namespace
