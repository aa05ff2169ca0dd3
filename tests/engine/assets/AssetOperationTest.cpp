// Asynchronous loads: completion k frames after the request at the async point (start of
// frame step 5), the progress series, callbacks before waiting routines, request order,
// and completion whether or not anyone still holds the request.

#include <gtest/gtest.h>

#include "BundleTestSupport.h"
#include "engine/assets/AssetBundle.h"
#include "engine/assets/AssetOperation.h"
#include "engine/assets/TextAsset.h"
#include "engine/core/Routine.h"
#include "engine/core/SceneObject.h"
#include "engine/core/ScriptComponent.h"
#include "engine/core/Time.h"

namespace {

using bundletest::AssetTest;
using engine::AssetOperation;
using engine::AssetTypes;

// Each test gets its own bundle holding one text asset and one 4x4 PNG, already opened
// synchronously, so an asset request measures only the asset load and not the opening of the file.
class AsyncLoadTest : public AssetTest {
protected:
    void SetUp() override {
        AssetTest::SetUp();
        bundlePath = bundletest::WriteBundle(dir, "config.bundle",
                                             {{"Assets/BundleResources/Config/MapInfo.json.txt", "{}"},
                                              {"Assets/BundleResources/Images/Icon.png", bundletest::MakePng(4, 4)}});
        bundle = Db().OpenBundle(bundlePath);
        // A fatal failure in SetUp makes googletest skip the test body, which is why the tests use
        // bundle without checking it for null.
        ASSERT_NE(bundle, nullptr);
    }
    std::string bundlePath;
    engine::AssetBundle* bundle = nullptr;
};

TEST_F(AsyncLoadTest, TimingTable) {
    enum class Kind { Asset, Missing, WrongType, Bundle, MissingBundle };
    struct Row {
        const char* what;
        Kind kind;
        int k;
    };
    const Row rows[] = {
        {"asset, k=1", Kind::Asset, 1},          {"asset, k=3", Kind::Asset, 3},
        {"missing name, k=1", Kind::Missing, 1}, {"missing name, k=3", Kind::Missing, 3},
        {"wrong type, k=3", Kind::WrongType, 3}, {"bundle open, k=1", Kind::Bundle, 1},
        {"bundle open, k=3", Kind::Bundle, 3},
        {"missing bundle file, k=3", Kind::MissingBundle, 3},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        engine::AssetDatabase::SetAsyncFrames(row.k);
        // Every row starts in a fresh frame, and the frame number is read after it, so the
        // expected completion is counted from the frame in which the request is made.
        E().Frame();
        const long long requestFrame = engine::Time::FrameCount();
        // The base pointer drives the timing checks shared by all kinds. The typed pointer
        // assigned in the same chain is kept for reading the result afterwards; just one of the
        // two is set per row, and the second switch must use the same one.
        std::shared_ptr<AssetOperation> op;
        std::shared_ptr<engine::AssetRequest> assetOp;
        std::shared_ptr<engine::BundleRequest> bundleOp;
        switch (row.kind) {
            case Kind::Asset:
                // The path differs in case from the one stored in the bundle. The result check
                // loads it synchronously with the stored spelling and expects the same object, so
                // the lookup folds case and both ways of loading share one instance.
                op = assetOp = bundle->LoadAsync("assets/BundleResources/Config/MAPINFO.json.txt", nullptr);
                break;
            case Kind::Missing:
                op = assetOp = bundle->LoadAsync("Assets/BundleResources/Config/None.txt", nullptr);
                break;
            case Kind::WrongType:
                op = assetOp =
                    bundle->LoadAsync("Assets/BundleResources/Images/Icon.png", AssetTypes::Find("TextAsset"));
                break;
            // SetUp has already opened this path, so the request must hand back the existing
            // bundle pointer, yet it still takes the full k frames.
            case Kind::Bundle: op = bundleOp = Db().OpenBundleAsync(bundlePath); break;
            case Kind::MissingBundle: op = bundleOp = Db().OpenBundleAsync(dir + "/none.bundle"); break;
        }
        long long completedIn = -1;
        op->OnCompleted([&](AssetOperation&) { completedIn = engine::Time::FrameCount(); });
        EXPECT_FALSE(op->IsDone()) << "never done inside the request call";
        EXPECT_EQ(op->Progress(), 0.0f);
        std::vector<float> progress;
        // For k = 3 the progress after each frame is 1/3, 2/3 and 1, and IsDone turns true only at
        // i = 2. For k = 1 the single frame goes straight to 1.
        for (int i = 0; i < row.k; ++i) {
            E().Frame();
            progress.push_back(op->Progress());
            EXPECT_EQ(op->IsDone(), i == row.k - 1);
        }
        std::vector<float> expected;
        // The vectors are compared exactly, so the expected fractions come from a float division
        // instead of rounded literals.
        for (int i = 1; i < row.k; ++i) expected.push_back(static_cast<float>(i) / static_cast<float>(row.k));
        expected.push_back(1.0f);
        EXPECT_EQ(progress, expected);
        EXPECT_EQ(completedIn, requestFrame + row.k);
        switch (row.kind) {
            case Kind::Asset:
                ASSERT_NE(assetOp->GetAsset(), nullptr);
                EXPECT_EQ(assetOp->GetAsset(), bundle->Load("Assets/BundleResources/Config/MapInfo.json.txt", nullptr));
                break;
            case Kind::Missing:
            // A failed load is no shortcut: it completes on the same schedule as a successful one
            // and reports the failure as a null asset.
            case Kind::WrongType: EXPECT_EQ(assetOp->GetAsset(), nullptr); break;
            case Kind::Bundle: EXPECT_EQ(bundleOp->GetBundle(), bundle); break;
            case Kind::MissingBundle: EXPECT_EQ(bundleOp->GetBundle(), nullptr); break;
        }
        EXPECT_EQ(AssetOperation::PendingCount(), 0u);
    }
}

// Records the frame's order of events: Update, completion callbacks, routine resumption.
class Waiter : public engine::ScriptComponent {
public:
    std::vector<std::string>* log = nullptr;
    std::shared_ptr<engine::AssetRequest> request;
    // The log has no null check here, so it must be assigned before the first frame that updates
    // this component.
    void Update() override { log->push_back("update " + std::to_string(engine::Time::FrameCount())); }
    // The request is a by-value parameter, so the coroutine frame owns a share of it while
    // suspended. The log pointer is copied out before the wait, which means self is not touched
    // after resumption.
    static engine::Routine Wait(Waiter* self, std::shared_ptr<engine::AssetRequest> r) {
        std::vector<std::string>* log = self->log;
        co_await r;
        log->push_back("resumed " + std::to_string(engine::Time::FrameCount()) + (r->GetAsset() ? " with asset" : ""));
    }
};

TEST_F(AsyncLoadTest, CallbacksRunBeforeWaitingRoutinesAndRequestsCompleteInOrder) {
    for (int k : {1, 3}) {
        SCOPED_TRACE(k);
        engine::AssetDatabase::SetAsyncFrames(k);
        std::vector<std::string> log;
        auto* host = engine::SceneObject::Create("Host")->AddComponent<Waiter>();
        host->log = &log;
        const long long frame = engine::Time::FrameCount();
        auto first = bundle->LoadAsync("Assets/BundleResources/Config/MapInfo.json.txt", nullptr);
        auto second = bundle->LoadAsync("Assets/BundleResources/Images/Icon.png", nullptr);
        // The callbacks are attached in the reverse of the request order, so the expected log can
        // only come from completing requests in the order they were made.
        second->OnCompleted([&](AssetOperation&) { log.push_back("second done"); });
        first->OnCompleted([&](AssetOperation&) { log.push_back("first done"); });
        host->StartRoutine(Waiter::Wait(host, first));
        for (int i = 0; i < k; ++i) E().Frame();
        const std::string done = std::to_string(frame + k);
        ASSERT_GE(log.size(), 4u);
        // With k = 3 the log also holds updates from earlier frames, so only the last four
        // entries, those of the completing frame, are compared.
        const std::vector<std::string> tail(log.end() - 4, log.end());
        EXPECT_EQ(tail, (std::vector<std::string>{"update " + done, "first done", "second done",
                                                  "resumed " + done + " with asset"}));
        // The component points at this iteration's log. It has to go before the vector does, or
        // the next iteration's frames would write through a dangling pointer.
        engine::Object::DestroyImmediate(host->Owner());
    }
}

TEST_F(AsyncLoadTest, RequestsMadeDuringAFrameOrACallbackCompleteLater) {
    std::vector<std::string> log;
    std::shared_ptr<engine::AssetRequest> chained;
    auto first = bundle->LoadAsync("Assets/BundleResources/Config/MapInfo.json.txt", nullptr);
    first->OnCompleted([&](AssetOperation&) {
        log.push_back("first " + std::to_string(engine::Time::FrameCount()));
        // The new request is made while completions are being processed. With one-frame loads and
        // a request in frame f, first finishes in f + 1 and chained in f + 2, not in the same
        // pass.
        chained = bundle->LoadAsync("Assets/BundleResources/Images/Icon.png", nullptr);
        chained->OnCompleted(
            [&](AssetOperation&) { log.push_back("chained " + std::to_string(engine::Time::FrameCount())); });
    });
    const long long frame = engine::Time::FrameCount();
    E().Frame();
    ASSERT_TRUE(chained);
    EXPECT_FALSE(chained->IsDone()) << "a request made at the async point waits for the next frame";
    E().Frame();
    EXPECT_EQ(log,
              (std::vector<std::string>{"first " + std::to_string(frame + 1), "chained " + std::to_string(frame + 2)}));
    // A callback added after completion runs at once.
    bool late = false;
    chained->OnCompleted([&](AssetOperation&) { late = true; });
    EXPECT_TRUE(late);
}

TEST_F(AsyncLoadTest, ReleasedRequestsStillCompleteAndCallBack) {
    engine::AssetDatabase::SetAsyncFrames(2);
    engine::Asset* got = nullptr;
    {
        auto op = bundle->LoadAsync("Assets/BundleResources/Config/MapInfo.json.txt", nullptr);
        // The callback receives the base type; the downcast holds because LoadAsync returns an
        // AssetRequest.
        op->OnCompleted([&](AssetOperation& done) { got = static_cast<engine::AssetRequest&>(done).GetAsset(); });
    }
    // The local pointer is gone by now, so the count of one shows that the pending request is kept
    // alive elsewhere until its second frame.
    EXPECT_EQ(AssetOperation::PendingCount(), 1u);
    E().Frame();
    EXPECT_EQ(got, nullptr);
    E().Frame();
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(got->Name(), "MapInfo.json");
    EXPECT_EQ(AssetOperation::PendingCount(), 0u);
}

TEST_F(AsyncLoadTest, AFailingCallbackDoesNotStopTheOthers) {
    auto op = bundle->LoadAsync("Assets/BundleResources/Config/MapInfo.json.txt", nullptr);
    bool second = false;
    // The throwing callback is added first so that the second one proves the exception was
    // contained; its text must reach the error log.
    op->OnCompleted([](AssetOperation&) { throw std::runtime_error("boom"); });
    op->OnCompleted([&](AssetOperation&) { second = true; });
    engine::LogCapture log;
    E().Frame();
    EXPECT_TRUE(op->IsDone());
    EXPECT_TRUE(second);
    EXPECT_TRUE(log.Contains("boom", engine::LogLevel::Error));
}

TEST_F(AssetTest, EngineResetRestoresOneFrameAndDropsPendingRequests) {
    engine::AssetDatabase::SetAsyncFrames(3);
    const std::string path = bundletest::WriteBundle(dir, "a.bundle", {{"Assets/BundleResources/A/x.txt", "x"}});
    // The test keeps its own share of the request, so its state can still be read after the reset
    // has emptied the pending list.
    auto pending = Db().OpenBundleAsync(path);
    engine::Engine::Reset();
    EXPECT_EQ(engine::AssetDatabase::AsyncFrames(), 1);
    EXPECT_EQ(AssetOperation::PendingCount(), 0u);
    EXPECT_TRUE(Db().Bundles().empty());
    E().Frame();
    EXPECT_FALSE(pending->IsDone()) << "requests of a dropped engine never complete";
}

}  // namespace
