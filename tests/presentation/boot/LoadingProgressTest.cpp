// The loading screen's link: the loading service's five callbacks raised as events, taken
// over by a later link, and silent once the link is gone.

#include <memory>
#include <string>
#include <vector>

#include "BootTestSupport.h"
#include "assets/AssetHost.h"
#include "assets/GameLoadingService.h"
#include "presentation/boot/LoadingProgress.h"

namespace {

using ZanGame::GameLoadingService;
using ZanGame::LoadingProgress;

class LoadingProgressTest : public boottest::BootTest {
protected:
    void TearDown() override {
        GameLoadingService::DestroyInstance();
        ZanGame::AssetHost::Install(nullptr);
        BootTest::TearDown();
    }

    LoadingProgress* MakeView(const std::string& name) {
        return engine::SceneObject::Create(name)->AddComponent<LoadingProgress>();
    }

    // Subscribes a recorder of every event of `view`, labelled.
    void Record(LoadingProgress* view, const std::string& label) {
        view->OnLoadingStart.Add([this, label] { calls.push_back(label + ".start"); });
        view->OnLoadingProgress.Add([this, label](int p) { calls.push_back(label + ".progress(" + std::to_string(p) + ")"); });
        view->OnLoadingReady.Add([this, label] { calls.push_back(label + ".ready"); });
        view->OnLoadingComplete.Add([this, label] { calls.push_back(label + ".complete"); });
        view->OnLoadedGameStart.Add([this, label] { calls.push_back(label + ".gameStart"); });
    }

    // Fires the service's five notices in their order.
    static void FireAll() {
        GameLoadingService* service = GameLoadingService::Instance();
        service->NotifyLoadingStart();
        service->NotifyProgress(0.427f);
        service->NotifyResourceLoaded();
        service->NotifyComplete();
        service->NotifyLoadedGameStart();
    }

    std::vector<std::string> calls;
};

TEST_F(LoadingProgressTest, RaisesEachServiceCallbackAsItsEvent) {
    LoadingProgress* view = MakeView("Loading");
    GameLoadingService* service = GameLoadingService::Instance();
    EXPECT_TRUE(service->loadingStartCb && service->loadingProgressCb && service->loadingReadyCb &&
                service->loadingCompleteCb && service->loadedGameStartCb);
    Record(view, "a");
    FireAll();
    EXPECT_EQ(calls, (std::vector<std::string>{"a.start", "a.progress(42)", "a.ready", "a.complete", "a.gameStart"}));
}

TEST_F(LoadingProgressTest, EventsWithoutSubscribersDoNothing) {
    LoadingProgress* view = MakeView("Loading");
    FireAll();  // nothing subscribed: nothing happens and nothing breaks
    EXPECT_TRUE(calls.empty());
    // The link still stands: a subscriber added afterwards hears the next notices.
    Record(view, "late");
    FireAll();
    EXPECT_EQ(calls, (std::vector<std::string>{"late.start", "late.progress(42)", "late.ready", "late.complete",
                                               "late.gameStart"}));
}

TEST_F(LoadingProgressTest, ALaterLinkTakesTheCallbacksOver) {
    LoadingProgress* first = MakeView("First");
    Record(first, "first");
    LoadingProgress* second = MakeView("Second");
    Record(second, "second");
    FireAll();
    EXPECT_EQ(calls,
              (std::vector<std::string>{"second.start", "second.progress(42)", "second.ready", "second.complete",
                                        "second.gameStart"}));
}

TEST_F(LoadingProgressTest, ADestroyedLinkClearsItsEventsAndItsCallbacksGoSilent) {
    LoadingProgress* view = MakeView("Loading");
    Record(view, "a");
    engine::Handle<LoadingProgress> handle(view);
    engine::Object::DestroyImmediate(view->Owner());
    ASSERT_FALSE(handle);
    GameLoadingService* service = GameLoadingService::Instance();
    EXPECT_TRUE(service->loadingStartCb) << "the service keeps the callbacks";

    // A whole loading request runs to its end and raises nothing.
    bool done = false;
    ASSERT_TRUE(service->LoadGameplay(std::make_shared<ZanGame::GameLoadingInfo>(), [&done] { done = true; }));
    for (int i = 0; i < 30 && !done; ++i) E().Frame();
    EXPECT_TRUE(done);
    FireAll();
    EXPECT_TRUE(calls.empty());
}

TEST_F(LoadingProgressTest, DestroyingClearsEverySubscriber) {
    LoadingProgress* view = MakeView("Loading");
    Record(view, "a");
    EXPECT_EQ(view->OnLoadingProgress.Count(), 1u);
    view->Owner()->SetActive(false);  // OnDestroy only at removal
    EXPECT_EQ(view->OnLoadingProgress.Count(), 1u);
    engine::Object::DestroyImmediate(view);
    // The component's memory is gone; what matters is that nothing reaches the old
    // subscribers any more.
    FireAll();
    EXPECT_TRUE(calls.empty());
}

}  // namespace
