/*
 * Drives SocialLogin through Init, LogIn and LogOut, with results chosen by scripted outcomes or
 * by settings. A completion is queued on the Dispatcher instead of running inside the call, so a
 * test makes the call, checks that nothing has happened yet, and then drains once to play the next
 * frame. Login state, the access token and the recorded calls are examined afterwards. The queue
 * is shared by the process, which is why the fixture clears it before and after each test.
 */
#include <gtest/gtest.h>

#include <optional>

#include "engine/core/Dispatcher.h"
#include "engine/core/Log.h"
#include "engine/device/DeviceSettings.h"
#include "engine/device/SocialLogin.h"

namespace engine {
namespace {

using Outcome = SocialLogin::Outcome;

class SocialLoginTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Makes the test's own thread the main one, as it is the thread that drains the queue.
        Dispatcher::MarkMainThread();
        Dispatcher::Clear();
    }
    void TearDown() override { Dispatcher::Clear(); }

    // Logs in and returns the result once the next frame's drain delivered it.
    std::optional<SocialLogin::LoginResult> LogInAndDrain(SocialLogin& social) {
        // Stays empty if no completion arrives, which callers check before reading it. The
        // callback refers to this local, so the drain has to happen before the function returns.
        std::optional<SocialLogin::LoginResult> got;
        social.LogIn({}, [&](const SocialLogin::LoginResult& r) { got = r; });
        EXPECT_FALSE(got.has_value()) << "delivered inside the call";
        Dispatcher::Drain();
        return got;
    }

    DeviceSettings settings;
};

TEST_F(SocialLoginTest, InitCompletesInALaterFrame) {
    SocialLogin social(settings);
    EXPECT_FALSE(social.IsInitialized());
    int calls = 0;
    social.Init([&] {
        ++calls;
        EXPECT_TRUE(social.IsInitialized());  // already set when the callback runs
    });
    EXPECT_EQ(calls, 0);
    // Calling Init does not set the flag by itself; it changes with the completion, so code that
    // needs it must wait for the callback.
    EXPECT_FALSE(social.IsInitialized());
    Dispatcher::Drain();
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(social.IsInitialized());
    // A second drain shows that the completion was taken off the queue and does not repeat.
    Dispatcher::Drain();
    EXPECT_EQ(calls, 1);
}

TEST_F(SocialLoginTest, InitCanBeScriptedToFail) {
    settings.Set("social.initFails", "true");
    SocialLogin social(settings);
    bool called = false;
    social.Init([&] { called = true; });
    Dispatcher::Drain();
    // The callback runs on failure too and carries no result, so callers have to ask
    // IsInitialized.
    EXPECT_TRUE(called);
    EXPECT_FALSE(social.IsInitialized());
}

TEST_F(SocialLoginTest, ScriptedOutcomesInOrder) {
    SocialLogin social(settings);
    // Sets the state directly, which spares this test an Init and a drain.
    social.SetInitialized(true);
    struct Case {
        Outcome outcome;
        std::string error;
        bool cancelled;
        bool loggedIn;
        std::string userId;
    };
    // An error and a cancel are distinct: a cancel leaves Error empty. Success without arguments
    // falls back to "test-user" and, as checked at the end, "test-token".
    const Case cases[] = {
        {Outcome::Failure("network down"), "network down", false, false, ""},
        {Outcome::Cancel(), "", true, false, ""},
        {Outcome::Success("10001", "tok-A"), "", false, true, "10001"},
        {Outcome::Success(), "", false, true, "test-user"},
    };
    // The outcomes are queued up front and each login takes the next one, so both loops must go
    // through the cases in the same order.
    for (const Case& c : cases) social.ScriptNextLogin(c.outcome);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.userId + "/" + c.error);
        // Clears the previous case's login, so the state checked below comes from this one.
        social.LogOut();
        auto r = LogInAndDrain(social);
        ASSERT_TRUE(r.has_value());
        EXPECT_EQ(r->Error, c.error);
        EXPECT_EQ(r->Cancelled, c.cancelled);
        EXPECT_FALSE(r->RawResult.empty());
        EXPECT_EQ(social.IsLoggedIn(), c.loggedIn);
        auto token = social.CurrentAccessToken();
        EXPECT_EQ(token.has_value(), c.loggedIn);
        if (token) {
            EXPECT_EQ(token->UserId, c.userId);
        }
    }
    // Nobody logs out after the last case, so the token of the Success without arguments is still
    // current.
    EXPECT_EQ(social.CurrentAccessToken()->TokenString, "test-token");
}

TEST_F(SocialLoginTest, UnscriptedLoginsFollowTheSetting) {
    // The second member is the expected error: for "error:boom" it is the part after the colon,
    // and it is empty for the other two.
    const std::pair<const char*, std::string> cases[] = {{"cancel", ""}, {"error:boom", "boom"}, {"success", ""}};
    for (const auto& [setting, error] : cases) {
        settings.Set("social.login", setting);
        settings.Set("social.userId", "777");
        settings.Set("social.token", "tok-777");
        // A new service for each setting starts logged out, so an earlier result can't carry over.
        SocialLogin social(settings);
        auto r = LogInAndDrain(social);
        ASSERT_TRUE(r.has_value()) << setting;
        EXPECT_EQ(r->Error, error) << setting;
        EXPECT_EQ(r->Cancelled, std::string(setting) == "cancel");
        EXPECT_EQ(social.IsLoggedIn(), std::string(setting) == "success");
        if (social.IsLoggedIn()) {
            EXPECT_EQ(social.CurrentAccessToken()->UserId, "777");
            EXPECT_EQ(social.CurrentAccessToken()->TokenString, "tok-777");
        }
    }
}

TEST_F(SocialLoginTest, StartStateFromSettingsAndLogOut) {
    settings.Set("social.initialized", "true");
    settings.Set("social.loggedIn", "true");
    settings.Set("social.userId", "u9");
    settings.Set("social.token", "t9");
    // The start state is taken from the settings with no login and no drain, so they have to be
    // set before this line.
    SocialLogin social(settings);
    EXPECT_TRUE(social.IsInitialized());
    ASSERT_TRUE(social.IsLoggedIn());
    EXPECT_EQ(social.CurrentAccessToken()->UserId, "u9");
    EXPECT_EQ(social.CurrentAccessToken()->TokenString, "t9");
    social.LogOut();
    EXPECT_FALSE(social.IsLoggedIn());
    EXPECT_FALSE(social.CurrentAccessToken().has_value());
}

TEST_F(SocialLoginTest, CallsRecordedWithoutTheToken) {
    LogCapture cap;
    SocialLogin social(settings);
    social.Init();
    social.ActivateApp();
    social.ScriptNextLogin(Outcome::Success("u1", "SECRET-TOKEN-1"));
    auto r = LogInAndDrain(social);
    ASSERT_TRUE(r.has_value());
    // An empty callback is accepted. The permissions are recorded joined by commas, while the
    // earlier login without any is recorded as "LogIn()".
    social.LogIn({"public_profile", "email"}, {});
    Dispatcher::Drain();
    social.ActivateApp();
    social.LogOut();
    // Calls are listed in the order they were made, and repeated ones are kept.
    const std::vector<std::string> expected = {"Init", "ActivateApp", "LogIn()", "LogIn(public_profile,email)",
                                               "ActivateApp", "LogOut"};
    EXPECT_EQ(social.Calls(), expected);
    EXPECT_EQ(social.ActivateAppCount(), 2);
    // The raw result is checked as well as the log, since callers may print it.
    EXPECT_EQ(r->RawResult.find("SECRET-TOKEN-1"), std::string::npos);
    for (const auto& line : cap.Lines()) EXPECT_EQ(line.text.find("SECRET-TOKEN-1"), std::string::npos);
}

TEST_F(SocialLoginTest, ALoginStartedInACompletionAnswersAFrameLater) {
    SocialLogin social(settings);
    social.ScriptNextLogin(Outcome::Cancel());
    social.ScriptNextLogin(Outcome::Success("again"));
    int answers = 0;
    social.LogIn({}, [&](const SocialLogin::LoginResult& r) {
        ++answers;
        // This runs inside Drain, so the nested login is queued while the queue is being worked
        // through. It must wait for the next drain; otherwise answers would already be 2 after the
        // first.
        if (r.Cancelled) social.LogIn({}, [&](const SocialLogin::LoginResult&) { ++answers; });
    });
    Dispatcher::Drain();
    EXPECT_EQ(answers, 1);
    // The first outcome was a cancel and the second is still waiting, so nobody is logged in
    // between the two drains.
    EXPECT_FALSE(social.IsLoggedIn());
    Dispatcher::Drain();
    EXPECT_EQ(answers, 2);
    EXPECT_TRUE(social.IsLoggedIn());
}

TEST_F(SocialLoginTest, CompletionsOfAServiceGoneAreDropped) {
    bool called = false;
    {
        SocialLogin social(settings);
        social.LogIn({}, [&](const SocialLogin::LoginResult&) { called = true; });
    }
    // The queued entry outlives the service and Drain still counts it, but it must not call back
    // or touch the destroyed object.
    EXPECT_EQ(Dispatcher::Drain(), 1u);
    EXPECT_FALSE(called);
}

}  // namespace
}  // namespace engine
