/*
 * Checks how the service manager gets a script service from a factory, runs its start-up over
 * several frames, ticks it once it is ready and shuts it down. A host component runs the manager's
 * routine, and Frames moves the engine on. The fake service counts its calls and is owned jointly
 * with the test, so it can still be read after the manager has let it go.
 */
#include "base/ServiceManager.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/ScriptComponent.h"

namespace ZanGame {
namespace {

class FakeScriptService : public IService {
public:
    engine::Routine Initialize() override {
        ++initializeCalls;
        // The two waits keep the start-up unfinished for a while, so a test can look at the
        // manager while its service exists but is not ready.
        co_await engine::NextFrame{};
        co_await engine::NextFrame{};
        ready = true;
    }
    void Shutdown() override {
        // Counted before the throw, so a failing shutdown still counts as a call.
        ++shutdownCalls;
        if (throwOnShutdown) throw std::runtime_error("boom");
    }
    void Update() override { ++updates; }

    int initializeCalls = 0;
    int shutdownCalls = 0;
    int updates = 0;
    bool ready = false;
    bool throwOnShutdown = false;
};

class Host : public engine::ScriptComponent {};

class ServiceManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Engine::Reset();
        Singletons::DestroyAll();
        host = engine::SceneObject::Create("App")->AddComponent<Host>();
    }
    void TearDown() override {
        engine::Engine::Reset();
        Singletons::DestroyAll();
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine::Engine::Current().Frame();
    }
    Host* host = nullptr;
};

TEST_F(ServiceManagerTest, InitializeRunsTheScriptServiceStartUpToTheEnd) {
    auto service = std::make_shared<FakeScriptService>();
    ServiceManager* manager = ServiceManager::Instance();
    manager->SetScriptServiceFactory([service] { return service; });
    // Setting the factory does not call it; the service appears when Initialize runs.
    EXPECT_EQ(manager->ScriptService(), nullptr);

    // The routine runs to its first wait inside this call, so the service is made and its start-up
    // begun before any frame passes.
    host->StartRoutine(manager->Initialize());
    EXPECT_EQ(manager->ScriptService(), service);
    EXPECT_EQ(service->initializeCalls, 1);
    EXPECT_FALSE(manager->Inited());

    manager->Update();  // not ready yet: no tick
    EXPECT_EQ(service->updates, 0);

    // Enough frames for the fake's two waits and for the manager's own routine to finish after
    // them.
    Frames(3);
    EXPECT_TRUE(service->ready);
    EXPECT_TRUE(manager->Inited());
    EXPECT_EQ(manager->GetScriptService<FakeScriptService>(), service);
    manager->Update();
    EXPECT_EQ(service->updates, 1);
}

TEST_F(ServiceManagerTest, WithoutAFactoryNothingStarts) {
    engine::LogCapture log;
    host->StartRoutine(ServiceManager::Instance()->Initialize());
    Frames(2);
    EXPECT_FALSE(ServiceManager::Instance()->Inited());
    EXPECT_EQ(ServiceManager::Instance()->ScriptService(), nullptr);
    EXPECT_TRUE(log.Contains("no script service", engine::LogLevel::Error));
}

TEST_F(ServiceManagerTest, ShutdownSwallowsAndLogsAnErrorAndDropsTheService) {
    auto service = std::make_shared<FakeScriptService>();
    service->throwOnShutdown = true;
    ServiceManager* manager = ServiceManager::Instance();
    manager->SetScriptServiceFactory([service] { return service; });
    host->StartRoutine(manager->Initialize());
    Frames(3);

    engine::LogCapture log;
    manager->Shutdown();
    EXPECT_EQ(service->shutdownCalls, 1);
    EXPECT_TRUE(log.Contains("boom", engine::LogLevel::Error));
    EXPECT_EQ(manager->ScriptService(), nullptr);
    // The flag stays set after a shutdown, so Inited alone does not tell that a service exists.
    EXPECT_TRUE(manager->Inited());
    manager->Shutdown();  // nothing left to shut down
    EXPECT_EQ(service->shutdownCalls, 1);
}

}  // namespace
}  // namespace ZanGame
