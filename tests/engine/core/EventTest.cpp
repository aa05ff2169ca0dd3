/*
 * Checks when two delegates count as equal, and how an event stores, removes and calls its
 * handlers. Equality comes first because removing a handler from an event and looking one up both
 * rest on it. Listeners append their name and the value to a shared string log, from which the
 * tests read back which handlers ran, in what order and with which argument. The later tests
 * change, destroy or copy an event around a raise and let handlers throw.
 */
#include "engine/core/Event.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/Log.h"

namespace engine {
namespace {

using Handler = Delegate<void(int)>;

// Borrows the log, which must outlive it. The entries are plain joins: a listener named "b" given
// 2 writes "b2" from OnValue and "bother2" from OnOther.
struct Listener {
    std::vector<std::string>* log;
    std::string name;
    void OnValue(int v) { log->push_back(name + std::to_string(v)); }
    void OnOther(int v) { log->push_back(name + "other" + std::to_string(v)); }
    int Twice(int v) const { return v * 2; }
};

// Global because a plain function cannot capture a local counter. A test that reads it sets it to
// 0 first.
int g_freeCalls = 0;
void FreeHandler(int) { ++g_freeCalls; }
void OtherFreeHandler(int) {}

TEST(DelegateTest, MemberIdentityIsTargetAndMethod) {
    std::vector<std::string> log;
    Listener a{&log, "a"}, b{&log, "b"};
    EXPECT_EQ(Handler(&a, &Listener::OnValue), Handler(&a, &Listener::OnValue));
    EXPECT_FALSE(Handler(&a, &Listener::OnValue) == Handler(&b, &Listener::OnValue));
    EXPECT_FALSE(Handler(&a, &Listener::OnValue) == Handler(&a, &Listener::OnOther));
    Delegate<int(int)> twice(static_cast<const Listener*>(&a), &Listener::Twice);
    EXPECT_EQ(twice(21), 42);
    EXPECT_EQ(twice, Delegate<int(int)>(static_cast<const Listener*>(&a), &Listener::Twice));
}

TEST(DelegateTest, FreeFunctionsCompareByPointer) {
    // Both spellings give the same function pointer, so the two delegates are equal.
    EXPECT_EQ(Handler(&FreeHandler), Handler(FreeHandler));
    EXPECT_FALSE(Handler(&FreeHandler) == Handler(&OtherFreeHandler));
    g_freeCalls = 0;
    Handler h(&FreeHandler);
    h(1);
    EXPECT_EQ(g_freeCalls, 1);
}

TEST(DelegateTest, PlainLambdasEqualOnlyTheirCopies) {
    // Lambdas have no equality operator, so a delegate made from one can match its own copies but
    // not a second delegate built from the same lambda.
    auto body = [](int) {};
    Handler a(body);
    Handler copy = a;
    EXPECT_EQ(a, copy);
    EXPECT_FALSE(a == Handler(body));  // same code, another delegate
    int hits = 0;
    Handler capturing([&hits](int v) { hits += v; });
    capturing(5);
    EXPECT_EQ(hits, 5);
}

TEST(DelegateTest, KeyedDelegatesCompareByKey) {
    int calls = 0;
    // Two different callables standing for the same thing (e.g. one script function
    // seen through two references) share a key.
    const void* scriptFunction = &calls;
    Handler first = Handler::WithKey(scriptFunction, [&calls](int) { ++calls; });
    Handler second = Handler::WithKey(scriptFunction, [](int) {});
    EXPECT_EQ(first, second);
    EXPECT_FALSE(first == Handler::WithKey(static_cast<const void*>(&first), [](int) {}));
    // Keys of different types never match, even with equal values.
    EXPECT_FALSE(Handler::WithKey(1, [](int) {}) == Handler::WithKey(1L, [](int) {}));
    // String keys are compared by content: these are two separate string objects.
    EXPECT_EQ(Handler::WithKey(std::string("k"), [](int) {}), Handler::WithKey(std::string("k"), [](int) {}));
    // Equal keys do not make the callables interchangeable. Calling first runs its own body, which
    // is the one that counts.
    first(0);
    EXPECT_EQ(calls, 1);
}

TEST(DelegateTest, EmptyDelegates) {
    Handler empty;
    EXPECT_FALSE(empty);
    EXPECT_EQ(empty, Handler());
    // The cast gives the null a function pointer type; a delegate built from it is empty.
    EXPECT_FALSE(Handler(static_cast<void (*)(int)>(nullptr)));
    LogCapture cap;
    Delegate<int()> none;
    // Calling an empty delegate logs an error and returns a default value, 0 for int.
    EXPECT_EQ(none(), 0);
    EXPECT_TRUE(cap.Contains("empty delegate", LogLevel::Error));
}

// Members are destroyed in reverse order, so the event with its handlers goes before the listeners
// they point to, and the listeners go before the log.
class EventTest : public ::testing::Test {
protected:
    std::vector<std::string> log;
    Listener a{&log, "a"}, b{&log, "b"};
    Event<int> event;
};

TEST_F(EventTest, AddAppendsAndDuplicatesRunTwice) {
    event.Add(Handler(&a, &Listener::OnValue));
    event += Handler(&b, &Listener::OnValue);
    event.Add(Handler(&a, &Listener::OnValue));
    event.Add(Handler());  // ignored
    EXPECT_EQ(event.Count(), 3u);
    event.Raise(1);
    EXPECT_EQ(log, (std::vector<std::string>{"a1", "b1", "a1"}));
}

TEST_F(EventTest, RemoveTakesTheLastEqualHandler) {
    // The two "a" handlers are told apart by what runs around "b".
    event.Add(Handler(&a, &Listener::OnValue));
    event.Add(Handler(&b, &Listener::OnValue));
    event.Add(Handler(&a, &Listener::OnValue));
    event.Add(Handler(&b, &Listener::OnOther));
    // The handlers stand as a, b, a, b-other. Taking the last a leaves "a2", "b2", "bother2";
    // taking the first would have given "b2", "a2", "bother2".
    EXPECT_TRUE(event.Remove(Handler(&a, &Listener::OnValue)));
    event.Raise(2);
    EXPECT_EQ(log, (std::vector<std::string>{"a2", "b2", "bother2"}));
    log.clear();
    event -= Handler(&a, &Listener::OnValue);
    EXPECT_FALSE(event.Remove(Handler(&a, &Listener::OnValue)));
    EXPECT_FALSE(event.Contains(Handler(&a, &Listener::OnValue)));
    EXPECT_EQ(event.Count(), 2u);
    event.Raise(3);
    EXPECT_EQ(log, (std::vector<std::string>{"b3", "bother3"}));
    event.Clear();
    EXPECT_TRUE(event.Empty());
    event.Raise(4);
    // Still the two entries from raise 3, so the cleared event called nothing.
    EXPECT_EQ(log.size(), 2u);
}

TEST_F(EventTest, RaiseIteratesASnapshot) {
    Handler late(&b, &Listener::OnOther);
    Handler victim(&b, &Listener::OnValue);
    // The first raise starts with this lambda and victim, and leaves this lambda and late behind.
    // The second raise runs those two, finds no victim to remove and adds late again, which makes
    // three handlers.
    event.Add([this, late, victim](int v) {
        log.push_back("first" + std::to_string(v));
        event.Add(late);       // not in this raise
        event.Remove(victim);  // still runs in this raise
    });
    event.Add(victim);
    event.Raise(1);
    EXPECT_EQ(log, (std::vector<std::string>{"first1", "b1"}));
    log.clear();
    event.Raise(2);
    // victim is gone; late was added once during raise 1 and once more now.
    EXPECT_EQ(log, (std::vector<std::string>{"first2", "bother2"}));
    EXPECT_EQ(event.Count(), 3u);
}

TEST_F(EventTest, ThrowingHandlerIsLoggedAndTheRestRun) {
    LogCapture cap;
    event.Add([](int) { throw std::runtime_error("boom"); });
    // An int is no std::exception and carries no message, so it takes the path for unknown
    // exceptions. Each of the two throws logs one error.
    event.Add([](int) { throw 42; });
    event.Add(Handler(&a, &Listener::OnValue));
    event.Raise(7);
    EXPECT_EQ(log, (std::vector<std::string>{"a7"}));
    EXPECT_TRUE(cap.Contains("Event handler threw: boom", LogLevel::Error));
    EXPECT_TRUE(cap.Contains("unknown exception", LogLevel::Error));
    EXPECT_EQ(cap.Count(LogLevel::Error), 2u);
}

TEST(EventLifetimeTest, HandlerMayDestroyTheEvent) {
    auto owner = std::make_unique<Event<>>();
    int ran = 0;
    owner->Add([&] {
        ++ran;
        // The second handler still has to run, so the raise must work on handlers that it keeps
        // alive itself. Both lambdas refer to locals of the test and not to the event, so they
        // stay valid.
        owner.reset();  // the event dies while it is being raised
    });
    owner->Add([&] { ++ran; });
    owner->Raise();
    EXPECT_EQ(ran, 2);
    EXPECT_EQ(owner, nullptr);
}

TEST(EventLifetimeTest, CopiesAreIndependent) {
    Event<> original;
    int hits = 0;
    original.Add([&] { ++hits; });
    Event<> copy = original;
    copy.Add([&] { hits += 10; });
    original.Raise();
    EXPECT_EQ(hits, 1);
    // The copy runs both handlers, adding 1 and 10 to the earlier 1.
    copy.Raise();
    EXPECT_EQ(hits, 12);
}

TEST(EventArgumentsTest, ReferenceAndMultipleArguments) {
    Event<int&, const std::string&> e;
    e.Add([](int& total, const std::string& s) { total += static_cast<int>(s.size()); });
    e.Add([](int& total, const std::string&) { total *= 2; });
    int total = 1;
    // The first handler makes 1 + 3 = 4 and the second doubles it to 8. In the other order the
    // result would be 5, so the total also proves the order.
    e(total, "abc");
    EXPECT_EQ(total, 8);
}

}  // namespace
}  // namespace engine
