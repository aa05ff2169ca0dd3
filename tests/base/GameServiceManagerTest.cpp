/*
 * Checks the life cycle that the manager gives its list of game services: start, ticks, removal
 * and shutdown. Fake services write their calls to one log in the fixture, so a test can read the
 * order across services from a single list. The manager is handed plain pointers to services on
 * the test's stack, and is itself destroyed with the other singletons around each test.
 */
#include "base/GameServiceManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ZanGame {
namespace {

class FakeService : public IGameService {
public:
    FakeService(std::string n, std::vector<std::string>* log, bool starts = true)
        : name_(std::move(n)), log_(log), starts_(starts) {}
    std::string_view name() const override { return name_; }
    bool Initialize() override {
        // Recorded before the result is returned, so a refused start shows up in the log too.
        Rec("Initialize");
        return starts_;
    }
    void Update() override { Rec("Update"); }
    void FixedUpdate() override { Rec("FixedUpdate"); }
    void LateUpdate() override { Rec("LateUpdate"); }
    void Shutdown() override { Rec("Shutdown"); }
    void OnAppPause(bool) override { Rec("OnAppPause"); }

private:
    void Rec(const std::string& op) { log_->push_back(name_ + "." + op); }
    std::string name_;
    std::vector<std::string>* log_;
    bool starts_;
};

class GameServiceManagerTest : public ::testing::Test {
protected:
    void SetUp() override { Singletons::DestroyAll(); }
    void TearDown() override { Singletons::DestroyAll(); }
    std::vector<std::string> log;
    GameServiceManager* Manager() { return GameServiceManager::Instance(); }
    std::vector<std::string> Take() {
        std::vector<std::string> out;
        out.swap(log);
        return out;
    }
};

TEST_F(GameServiceManagerTest, TicksInOrderAndShutsDownInReverse) {
    FakeService a("A", &log), b("B", &log);
    Manager()->AddGameService(&a);
    Manager()->AddGameService(&b);
    ASSERT_TRUE(Manager()->Initialize());
    EXPECT_TRUE(Manager()->Inited());
    Manager()->Update();
    Manager()->FixedUpdate();
    Manager()->LateUpdate();
    // A call on the manager goes through the whole list, in the order added, before it returns; so
    // A and B alternate within each phase.
    EXPECT_EQ(Take(), (std::vector<std::string>{"A.Initialize", "B.Initialize", "A.Update", "B.Update",
                                                 "A.FixedUpdate", "B.FixedUpdate", "A.LateUpdate", "B.LateUpdate"}));
    Manager()->Shutdown();
    EXPECT_EQ(Take(), (std::vector<std::string>{"B.Shutdown", "A.Shutdown"}));
    EXPECT_FALSE(Manager()->Inited());
    // Shutdown empties the list as well, so services have to be added again before another start.
    EXPECT_TRUE(Manager()->GameServices().empty());
}

TEST_F(GameServiceManagerTest, AFailedStartShutsEverythingDown) {
    FakeService a("A", &log), b("B", &log, /*starts=*/false), c("C", &log);
    Manager()->AddGameService(&a);
    Manager()->AddGameService(&b);
    Manager()->AddGameService(&c);
    EXPECT_FALSE(Manager()->Initialize());
    EXPECT_FALSE(Manager()->Inited());
    // B refuses, so C is not started, yet all three are shut down, last added first. A service's
    // Shutdown must therefore cope with a start that failed or never happened.
    EXPECT_EQ(Take(), (std::vector<std::string>{"A.Initialize", "B.Initialize", "C.Shutdown", "B.Shutdown",
                                                 "A.Shutdown"}));
    EXPECT_TRUE(Manager()->GameServices().empty());
}

TEST_F(GameServiceManagerTest, RemovingOneServiceLeavesTheOthersTicking) {
    FakeService a("A", &log), b("B", &log);
    Manager()->AddGameService(&a);
    Manager()->AddGameService(&b);
    Manager()->Initialize();
    // Drops the two Initialize records, leaving only the removal and the tick to check.
    Take();
    Manager()->RemoveGameService(&a);
    Manager()->RemoveGameService(&a);  // not listed any more: nothing
    Manager()->Update();
    // Two removals give one A.Shutdown: the first also takes A off the list.
    EXPECT_EQ(Take(), (std::vector<std::string>{"A.Shutdown", "B.Update"}));
    EXPECT_TRUE(Manager()->Inited());
}

TEST_F(GameServiceManagerTest, RemoveAllShutsDownInListOrderAndKeepsTheFlag) {
    FakeService a("A", &log), b("B", &log);
    Manager()->AddGameService(&a);
    Manager()->AddGameService(&b);
    Manager()->Initialize();
    Take();
    Manager()->RemoveAll();
    // The opposite order to Shutdown, which gives B before A and also clears the flag. Here Inited
    // stays true with an empty list, so Update reaches nobody.
    EXPECT_EQ(Take(), (std::vector<std::string>{"A.Shutdown", "B.Shutdown"}));
    EXPECT_TRUE(Manager()->Inited());
    Manager()->Update();
    EXPECT_TRUE(Take().empty());
}

}  // namespace
}  // namespace ZanGame
