/*
 * Checks the life of an object built on the Singleton template: creation on first use, teardown
 * alone or together with the others, and the rule about threads. Two small classes record their
 * life-cycle calls in a shared list, whose order the tests compare. SetUp marks the running thread
 * as the main one, because an instance can be created only there.
 */
#include "base/Singleton.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "engine/core/Dispatcher.h"
#include "engine/core/Log.h"

namespace ZanGame {
namespace {

std::vector<std::string>& Calls() {
    static std::vector<std::string> calls;
    return calls;
}

class Counter : public Singleton<Counter> {
public:
    Counter() { Calls().push_back("ctor"); }
    ~Counter() override { Calls().push_back("dtor"); }
    void Init() override {
        Calls().push_back("Init");
        // The instance is stored before Init runs.
        seenSelf = Instance() == this;
    }
    void UnInit() override {
        Calls().push_back("UnInit");
        DestroyInstance();  // re-entry does nothing more
    }
    bool seenSelf = false;
    int value = 0;
};

class Other : public Singleton<Other> {
public:
    void UnInit() override { Calls().push_back("Other.UnInit"); }
};

class SingletonTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Dispatcher::MarkMainThread();
        Singletons::DestroyAll();
        // Cleared after DestroyAll, because the teardown can add records itself.
        Calls().clear();
    }
    void TearDown() override { Singletons::DestroyAll(); }
};

TEST_F(SingletonTest, FirstUseCreatesAndInitialisesOnce) {
    EXPECT_FALSE(Counter::HasInstance());
    Counter* first = Counter::Instance();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->seenSelf);
    first->value = 7;
    EXPECT_EQ(Counter::Instance(), first);
    EXPECT_EQ(Counter::Instance()->value, 7);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"ctor", "Init"}));
}

TEST_F(SingletonTest, DestroyRunsUnInitAndTheNextUseStartsAfresh) {
    Counter::DestroyInstance();  // nothing yet: no effect
    EXPECT_TRUE(Calls().empty());

    Counter::Instance()->value = 3;
    Counter::DestroyInstance();
    EXPECT_FALSE(Counter::HasInstance());
    // UnInit comes before the destructor, while the object is still whole. Its nested
    // DestroyInstance adds no second UnInit or dtor.
    EXPECT_EQ(Calls(), (std::vector<std::string>{"ctor", "Init", "UnInit", "dtor"}));

    Calls().clear();
    // The 3 stored earlier is gone: this is a new object with its default value.
    EXPECT_EQ(Counter::Instance()->value, 0);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"ctor", "Init"}));
}

TEST_F(SingletonTest, DestroyAllTearsDownTheNewestFirst) {
    Counter::Instance();
    Other::Instance();
    EXPECT_EQ(Singletons::LiveCount(), 2);
    Calls().clear();
    Singletons::DestroyAll();
    // Other was made last and goes first. It records only its UnInit, so two objects give three
    // entries.
    EXPECT_EQ(Calls(), (std::vector<std::string>{"Other.UnInit", "UnInit", "dtor"}));
    EXPECT_EQ(Singletons::LiveCount(), 0);
    EXPECT_FALSE(Counter::HasInstance());
    EXPECT_FALSE(Other::HasInstance());
}

TEST_F(SingletonTest, CreationFromAnotherThreadIsRefusedAndLogged) {
    engine::LogCapture log;
    // Starts as a non-null value that is never dereferenced, so the null check below passes only
    // if the worker stored its result.
    Counter* fromWorker = reinterpret_cast<Counter*>(1);
    std::thread worker([&] { fromWorker = Counter::Instance(); });
    worker.join();
    EXPECT_EQ(fromWorker, nullptr);
    // The refused attempt leaves nothing behind, so the main thread can still create the instance
    // below.
    EXPECT_FALSE(Counter::HasInstance());
    EXPECT_TRUE(log.Contains("must be created on the main thread", engine::LogLevel::Error));
    EXPECT_TRUE(log.Contains("Counter"));

    // An instance made on the main thread may be read from another one.
    Counter* made = Counter::Instance();
    Counter* seen = nullptr;
    std::thread reader([&] { seen = Counter::Instance(); });
    // Joining before the comparison makes the reader's write to seen visible here.
    reader.join();
    EXPECT_EQ(seen, made);
}

}  // namespace
}  // namespace ZanGame
