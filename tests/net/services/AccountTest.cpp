// Guest and Facebook authentication and Facebook binding against the loopback game
// server, with the social-login stand-in; and the check that the access token never
// reaches the log, the preferences or the analytics.

#include <algorithm>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/GameConst.h"
#include "engine/core/Log.h"
#include "engine/device/SocialLogin.h"
#include "net/AnalyticsManager.h"
#include "net/FacebookManager.h"
#include "net/LoginPlatform.h"
#include "net/connection/SocketHelper.h"
#include "net/gameserver/LoopbackGameServer.h"
#include "net/protocol/auth.pb.h"
#include "net/services/ServicesTestSupport.h"

namespace {

using namespace std::chrono_literals;
using ZanGame::EventType;
using ZanGame::FacebookManager;
using ZanGame::GameConst;
using ZanGame::LoginPlatform;
using ZanGame::PlatformType;
using Outcome = engine::SocialLogin::Outcome;

// The device id is the account a guest sends when no user id is stored. The token is distinctive
// enough that finding it in a log line or a file can only mean the token itself got there.
constexpr const char* kDeviceId = "device-0000-1111-2222-abcd";
constexpr const char* kToken = "EAAB-secret-token-7Qz9";
constexpr const char* kFacebookUser = "fb-user-31337";

// Runs the real account classes against an in-process server. A test scripts the server through
// Configure and the Facebook login through Social(), starts an authentication or a binding, steps
// the app until the effect shows, then checks the requests the server saw, the events in seen_ and
// the stored values.
class AccountTest : public servicestest::ServicesTest {
protected:
    // The settings are filled in before the base set-up runs, and app_ is used only after it.
    // LoginPlatform keeps its user id, platform type and authenticated state in statics, so they
    // are reset before any component exists.
    void SetUp() override {
        ASSERT_TRUE(server_.IsRunning()) << server_.SetupError();
        settings_["net.server"] = server_.Host() + ":" + std::to_string(server_.Port());
        settings_["device.id"] = kDeviceId;
        settings_["social.userId"] = kFacebookUser;
        settings_["social.token"] = kToken;
        LoginPlatform::ResetForTesting();
        ServicesTest::SetUp();
        AddNetPump();
        socket_ = app_->AddComponent<ZanGame::SocketHelper>();
        // The start-up's service stage.
        ZanGame::NetManager::Instance();
        ZanGame::AnalyticsManager::Instance();
        FacebookManager::Instance();
        login_ = app_->AddComponent<LoginPlatform>();
        // These are the event types the tests count or look up in seen_. A new test that counts
        // another type must add it here, or an expected count of 0 would prove nothing.
        Record({EventType::LoginSuc, EventType::QueueUp, EventType::FBReturn2Login, EventType::Facebook_LoginError,
                EventType::Facebook_Binded, EventType::Analytics_Node, EventType::Analytics_UserSet});
    }
    // The statics are reset last, so whatever the base tear-down still changes in them does not
    // pass to the next test.
    void TearDown() override {
        ServicesTest::TearDown();
        LoginPlatform::ResetForTesting();
    }

    engine::SocialLogin& Social() { return Dev().Social(); }

    // Connects; the connection's LoginAuth starts the authentication.
    void Connect() {
        ZanGame::NetManager::Instance()->Connect();
        // Waits for the server to see the connection, not for an authentication. A failed ASSERT
        // in a helper leaves only the helper, so the calling test carries on after it.
        ASSERT_TRUE(StepUntil([&] { return server_.ConnectionCount() >= 1; }));
    }
    // Starts an authentication: the first connect's LoginAuth, else a new one on the
    // connection there is.
    void StartAuthentication() {
        if (server_.ConnectionCount() == 0) {
            Connect();
        } else {
            login_->RequestLoginAuthData();
        }
    }
    // n is the total since the server started, not the number of new requests, so looping tests
    // take the count beforehand and wait for before + 1. More than n also passes; tests that rule
    // out a further request compare the exact count afterwards.
    bool WaitForRequests(std::uint32_t id, size_t n) {
        return StepUntil([&] { return server_.RequestCount(id) >= n; });
    }
    // The n-th request of an id, parsed.
    template <class T>
    T RequestBody(std::uint32_t id, size_t n = 0) {
        // n counts from 0 and only over requests of this id. With 2 earlier requests, before is 2
        // and RequestBody(id, 2) gives the first new one.
        T message;
        size_t seen = 0;
        for (const auto& r : server_.Requests()) {
            if (r.header.msg_id() != id) continue;
            // Compares first and increments after: for n = 1 the first match compares 0 and is
            // passed over, the second compares 1 and is parsed.
            if (seen++ == n) {
                EXPECT_TRUE(message.ParseFromString(r.body));
                return message;
            }
        }
        // ASSERT macros need a void function, so a missing request is recorded as a non-fatal
        // failure and the caller goes on with a default message.
        ADD_FAILURE() << "no request " << n << " of id " << id;
        return message;
    }
    // Lets the replies the server has queued arrive and be handled: every frame it wrote
    // has been cut from the stream and taken off the queue by the message layer. Bounded,
    // as frames written to a connection the client dropped never arrive.
    void Settle() {
        // The result is ignored: running into the 2000 ms limit is not a failure here, only the
        // end of the wait.
        StepUntil(
            [&] {
                return server_.PendingFrames() == 0 && socket_->FramesReceived() >= server_.FramesSent() &&
                       socket_->ReceivedFrameCount() == 0;
            },
            2000ms);
        // A few more steps, so that what the last handled reply set off can also run before the
        // test looks.
        Steps(10);
    }
    // Authenticated as a guest (the server's uid 10001).
    void LogInAsGuest() {
        // The stored state decides which account is sent. With a stored binding and a logged-in
        // Facebook session the same steps authenticate through Facebook, which
        // BoundAccountFromStoredValuesWhenLoggedIn uses.
        Connect();
        ASSERT_TRUE(StepUntil([] { return LoginPlatform::IsAuthenticated(); }));
        Settle();
    }
    std::string Pref(std::string_view key) { return Dev().Prefs().GetString(key); }
    // The token is kept in Storage(), apart from the bind flag and the user id in Prefs().
    // TheTokenNeverLeaks checks that split on the files themselves.
    std::string StoredToken() { return Dev().Storage().GetString(GameConst::KEY_FACEBOOK_TOKEN); }
    // Writes only the stored half of a bound account. The SDK's own session and the manager's
    // in-memory flag stay as they are, so tests set those separately with SetInitialized,
    // SetLoggedIn or SetIsFacebookBinded.
    void StoreBound() {
        Dev().Prefs().SetString(GameConst::KEY_FACEBOOK_BINDSUC, FacebookManager::kBindSuccess);
        Dev().Prefs().SetString(GameConst::KEY_FACEBOOK_USERID, kFacebookUser);
        Dev().Storage().SetString(GameConst::KEY_FACEBOOK_TOKEN, kToken);
    }
    int LogIns() {
        int n = 0;
        // rfind with position 0 is a prefix test: a recorded call counts only if its text begins
        // with "LogIn", whatever follows.
        for (const std::string& call : Social().Calls()) n += call.rfind("LogIn", 0) == 0 ? 1 : 0;
        return n;
    }

    // Constructed with the fixture, so it has a host and port before SetUp reads them. gtest
    // builds a new fixture for each test, so request counts start from 0 in each.
    gameserver::LoopbackGameServer server_;
    ZanGame::SocketHelper* socket_ = nullptr;
    LoginPlatform* login_ = nullptr;
};

// ---- guest ----------------------------------------------------------------------------------

TEST_F(AccountTest, GuestUsesTheStoredUserIdElseTheDeviceId) {
    struct Case {
        const char* stored;  // null: no value
        const char* account;
    };
    // The order matters: the case without a stored value must come first, because the later ones
    // leave their value in the preferences. The empty string checks that a present but empty id
    // also falls back to the device id.
    for (const Case c : {Case{nullptr, kDeviceId}, Case{"", kDeviceId}, Case{"guest-42", "guest-42"}}) {
        SCOPED_TRACE(c.stored ? c.stored : "(none)");
        if (c.stored) Dev().Prefs().SetString(GameConst::KEY_USERID, c.stored);
        const size_t before = server_.RequestCount(protocol::E_C2S_AUTH_ACCOUNT);
        // On the first pass there is no connection yet and the next line makes one. On later
        // passes this call alone leads to the request.
        login_->RequestLoginAuthData();
        if (server_.ConnectionCount() == 0) Connect();
        ASSERT_TRUE(WaitForRequests(protocol::E_C2S_AUTH_ACCOUNT, before + 1));
        auto req = RequestBody<protocol::req_E_C2S_AUTH_ACCOUNT>(protocol::E_C2S_AUTH_ACCOUNT, before);
        // A guest is kind 0 with an empty password; a Facebook account is kind 1 with the token as
        // its password.
        EXPECT_EQ(req.kind(), 0u);
        EXPECT_EQ(req.account(), c.account);
        EXPECT_TRUE(req.passwd().empty());
        EXPECT_EQ(LoginPlatform::mPlatformType, PlatformType::Local);
        // The replies of this pass must be handled before the next one takes its request count.
        Settle();
    }
}

TEST_F(AccountTest, AcceptedGuestLogsInWithAnalyticsInOrder) {
    // authReg marks the account as newly registered, which the expected firstlogin_success node
    // and register_time below depend on. The uid 777 differs from the usual 10001, so the checks
    // cannot pass on a default.
    server_.Configure([](gameserver::Behaviour& b) {
        b.authReg = true;
        b.authUid = 777;
    });
    engine::LogCapture log(false);
    LogInAsGuest();
    EXPECT_EQ(LoginPlatform::mUserId, 777u);
    // The authentication, then the server's login reply (num 0).
    const std::vector<std::string> expected = {
        "LoginSuc", "Analytics_UserSet", "Analytics_Node:firstlogin_success", "Analytics_UserSet",
        "Analytics_Node:login_success", "LoginSuc"};
    // The closing LoginSuc comes from the login reply that follows the authentication, so this
    // comparison relies on the Settle at the end of LogInAsGuest.
    EXPECT_EQ(Sequence(), expected);
    EXPECT_TRUE(log.Contains("LoginAuthData success."));
    EXPECT_EQ(Dev().ProductAnalytics().LoggedInAccount(), "777");
    const auto tracks = Lines("track");
    ASSERT_EQ(tracks.size(), 2u);
    EXPECT_EQ(tracks[1].name, "login_success");
    EXPECT_EQ(tracks[1].props.at("accountid"), "777");
    EXPECT_EQ(tracks[1].props.at("user_id"), "777");  // the super property set on login
    const auto users = Lines("userSet");
    ASSERT_EQ(users.size(), 2u);
    EXPECT_EQ(users[0].props.count("register_time"), 1u);
    EXPECT_EQ(users[1].props.at("account"), "777");
    // Analytics values are compared as text: "0" is the guest's kind, and the uid 777 appears as
    // "777".
    EXPECT_EQ(users[1].props.at("account_type"), "0");
    EXPECT_EQ(users[1].props.count("final_login_time"), 1u);
    EXPECT_FALSE(FacebookManager::Instance()->IsFacebookBinded());
}

TEST_F(AccountTest, LoginReplyRaisesQueueUpOrLoginSuc) {
    for (std::uint32_t num : {0u, 3u}) {
        SCOPED_TRACE(num);
        seen_.clear();
        server_.Configure([&](gameserver::Behaviour& b) {
            b.loginNum = num;
            b.pushLoginAfterAuth = false;
        });
        protocol::rep_E_C2S_LOGIN login;
        login.set_num(num);
        login.set_uid(5);
        // The handler is called directly, without a connection, so this one reply is the only
        // source of events. A num of 3 must give one QueueUp and no LoginSuc, a num of 0 the
        // reverse.
        login_->ReponseOnLogin(ZanGame::IMessageResponse(protocol::MessageHeader(),
                                                         std::make_shared<protocol::rep_E_C2S_LOGIN>(login)));
        EXPECT_EQ(Count(EventType::QueueUp), num != 0 ? 1 : 0);
        EXPECT_EQ(Count(EventType::LoginSuc), num != 0 ? 0 : 1);
    }
    // Through the server: a queued login.
    seen_.clear();
    server_.Configure([](gameserver::Behaviour& b) {
        b.loginNum = 2;
        b.pushLoginAfterAuth = true;
    });
    LogInAsGuest();
    // LoginSuc is not counted here, because the accepted authentication raises one of its own
    // before the queued login reply.
    EXPECT_EQ(Count(EventType::QueueUp), 1);
}

// A refused guest would otherwise wait for ever: the disconnect dialog offers the way back.
TEST_F(AccountTest, RefusedGuestShowsTheDisconnectDialog) {
    struct Case {
        const char* name;
        std::uint32_t status;
        std::uint32_t errcode;
    };
    // The server can refuse in two ways, by a status in the reply or by an error code in its
    // header, and both must end in the same dialog.
    for (const Case c : {Case{"status code", 7, 0}, Case{"header error", 0, 3}}) {
        SCOPED_TRACE(c.name);
        seen_.clear();
        // The wait below ends when this static flag turns true. Left set by the first case, it
        // would end the second case's wait at once.
        ZanGame::ComfirmTipsUtils::isShowConfirmPanel = false;
        server_.Configure([&](gameserver::Behaviour& b) {
            b.authStatus = c.status;
            b.authErrcode = c.errcode;
        });
        engine::LogCapture log(false);
        const size_t before = server_.RequestCount(protocol::E_C2S_AUTH_ACCOUNT);
        StartAuthentication();
        ASSERT_TRUE(WaitForRequests(protocol::E_C2S_AUTH_ACCOUNT, before + 1));
        ASSERT_TRUE(StepUntil([] { return ZanGame::ComfirmTipsUtils::isShowConfirmPanel; }));
        EXPECT_EQ(Dialogs().size(), 1u);
        EXPECT_EQ(Count(EventType::LoginSuc), 0);
        EXPECT_FALSE(LoginPlatform::IsAuthenticated());
        EXPECT_FALSE(log.Contains("LoginAuthData success."));
        // Closing the dialog and running a frame also clears the way for the next pass, which
        // expects exactly one dialog.
        PressConfirm(Dialogs()[0]);  // back to the login screen
        EXPECT_EQ(Count(EventType::FBReturn2Login), 1);
        Frame();
    }
}

// ---- Facebook authentication ----------------------------------------------------------------

TEST_F(AccountTest, BoundAccountFromStoredValuesWhenLoggedIn) {
    // The stored values and the SDK session both name the same account, so no new Facebook login
    // is needed. The count of 0 log-ins below checks that.
    StoreBound();
    Social().SetInitialized(true);
    Social().SetLoggedIn(true, kFacebookUser, kToken);
    LogInAsGuest();  // the LoginAuth path; here it goes through Facebook
    auto req = RequestBody<protocol::req_E_C2S_AUTH_ACCOUNT>(protocol::E_C2S_AUTH_ACCOUNT);
    EXPECT_EQ(req.kind(), 1u);
    EXPECT_EQ(req.account(), kFacebookUser);
    EXPECT_EQ(req.passwd(), kToken);
    EXPECT_EQ(LogIns(), 0);
    EXPECT_TRUE(FacebookManager::Instance()->IsFacebookBinded());
    EXPECT_EQ(Pref(GameConst::KEY_FACEBOOK_BINDSUC), FacebookManager::kBindSuccess);
}

TEST_F(AccountTest, BoundAccountWithoutLoginRunsTheFacebookLoginFirst) {
    // Only the bind flag is stored, without a user id or token, so the request's account and
    // password have to come from the scripted login.
    Dev().Prefs().SetString(GameConst::KEY_FACEBOOK_BINDSUC, FacebookManager::kBindSuccess);
    Social().SetInitialized(true);
    Social().ScriptNextLogin(Outcome::Success("fb-new", "token-new"));
    Connect();
    ASSERT_TRUE(StepUntil([&] { return LogIns() == 1; }));
    ASSERT_TRUE(WaitForRequests(protocol::E_C2S_AUTH_ACCOUNT, 1));
    // One request, carrying the new login's account and token: it was sent once that
    // login had completed, not before it with the stored one.
    Steps(10);
    EXPECT_EQ(server_.RequestCount(protocol::E_C2S_AUTH_ACCOUNT), 1u);
    auto req = RequestBody<protocol::req_E_C2S_AUTH_ACCOUNT>(protocol::E_C2S_AUTH_ACCOUNT);
    EXPECT_EQ(req.kind(), 1u);
    EXPECT_EQ(req.account(), "fb-new");
    EXPECT_EQ(req.passwd(), "token-new");
    ASSERT_TRUE(StepUntil([] { return LoginPlatform::IsAuthenticated(); }));
    // A completed login also replaces the stored identity: the user id goes to the preferences,
    // the token to storage.
    EXPECT_EQ(Pref(GameConst::KEY_FACEBOOK_USERID), "fb-new");
    EXPECT_EQ(StoredToken(), "token-new");
    EXPECT_TRUE(FacebookManager::Instance()->IsFacebookBinded());
}

// SetInitialized is left out on purpose. Even with a complete stored account, neither a request
// nor a Facebook login may start.
TEST_F(AccountTest, BoundAccountWithoutInitialisedSdkSendsNothing) {
    StoreBound();
    engine::LogCapture log(false);
    Connect();
    // Nothing is sent and no event is expected, so the error line is the only sign to wait for.
    // The 20 steps after it give an unwanted request time to show up.
    ASSERT_TRUE(StepUntil([&] { return log.Contains("RequestLoginAuthData facebook sdk not initialized!",
                                                    engine::LogLevel::Error); }));
    Steps(20);
    EXPECT_EQ(server_.RequestCount(protocol::E_C2S_AUTH_ACCOUNT), 0u);
    EXPECT_EQ(LogIns(), 0);
}

TEST_F(AccountTest, FacebookLoginErrorAndCancelReachTheScripts) {
    struct Case {
        const char* name;
        Outcome outcome;
        std::string error;
        bool cancelled;
    };
    const std::vector<Case> cases = {
        {"error", Outcome::Failure("network down"), "network down", false},
        {"cancel", Outcome::Cancel(), "", true},
    };
    Social().SetInitialized(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        seen_.clear();
        Social().ScriptNextLogin(c.outcome);
        // Called directly and without a connection: the error event comes from the Facebook login
        // alone, before the game server is involved.
        FacebookManager::Instance()->FacebookAuthentication();
        ASSERT_TRUE(StepUntil([&] { return Count(EventType::Facebook_LoginError) == 1; }));
        // The reference points into seen_, so no step may run while it is used, as a newly
        // recorded event could move the elements.
        const servicestest::SeenEvent& e = seen_.back();
        ASSERT_EQ(e.values.size(), 3u);
        EXPECT_EQ(e.Text(0), c.error);
        // The event carries the error text, the service's raw result and the cancelled flag. A
        // cancel has an empty text, so only the flag names it. any_cast throws if the value is not
        // a bool.
        EXPECT_EQ(std::any_cast<bool>(e.values[2]), c.cancelled);
        EXPECT_EQ(server_.RequestCount(protocol::E_C2S_AUTH_ACCOUNT), 0u);
    }
}

// A refused Facebook account is signed out and logged in afresh once; a second refusal
// is reported to the scripts instead of looping.
TEST_F(AccountTest, RefusedFacebookIsRetriedOnceThenReported) {
    struct Case {
        const char* name;
        bool secondAccepted;
    };
    for (const Case c : {Case{"accepted on retry", true}, Case{"refused again", false}}) {
        SCOPED_TRACE(c.name);
        seen_.clear();
        StoreBound();
        Social().SetInitialized(true);
        // The first request uses this session and is refused. The scripted login then supplies
        // "fb-again", so the account in the second request shows that a fresh login took place.
        Social().SetLoggedIn(true, kFacebookUser, kToken);
        Social().ScriptNextLogin(Outcome::Success("fb-again", "token-again"));
        // Refused, then the retry's answer: set before the first request, as the retry
        // follows the refusal without waiting for the test.
        server_.Configure([&](gameserver::Behaviour& b) {
            b.authStatus = 4;
            // One status for each expected request: {4, 0} refuses the first and accepts the
            // retry, {4, 4} refuses both.
            b.authStatusQueue = {4u, c.secondAccepted ? 0u : 4u};
        });
        const size_t before = server_.RequestCount(protocol::E_C2S_AUTH_ACCOUNT);
        StartAuthentication();
        ASSERT_TRUE(WaitForRequests(protocol::E_C2S_AUTH_ACCOUNT, before + 2));
        // Index before is the refused request, before + 1 the retry.
        auto retry = RequestBody<protocol::req_E_C2S_AUTH_ACCOUNT>(protocol::E_C2S_AUTH_ACCOUNT, before + 1);
        EXPECT_EQ(retry.account(), "fb-again");
        EXPECT_EQ(retry.kind(), 1u);
        // The retry's answer reaches the client: authenticated, or the error reported.
        ASSERT_TRUE(StepUntil([&] {
            return c.secondAccepted ? LoginPlatform::IsAuthenticated() : Count(EventType::Facebook_LoginError) == 1;
        }));
        Settle();
        // The extra steps give a third attempt time to appear before the exact count rules it out.
        Steps(30);
        EXPECT_EQ(server_.RequestCount(protocol::E_C2S_AUTH_ACCOUNT), before + 2);  // no third attempt
        // The second pass starts out authenticated by the first, so a false here also shows that
        // the earlier state was dropped.
        EXPECT_EQ(LoginPlatform::IsAuthenticated(), c.secondAccepted);
        EXPECT_EQ(FacebookManager::Instance()->IsFacebookBinded(), c.secondAccepted);
        EXPECT_EQ(Count(EventType::Facebook_LoginError), c.secondAccepted ? 0 : 1);
        if (!c.secondAccepted) {
            EXPECT_EQ(seen_.back().Text(0), "StatusCode:4");
            // The first refusal signed the account out: the next login is a guest's.
            EXPECT_EQ(Pref(GameConst::KEY_FACEBOOK_BINDSUC), "");
        } else {
            EXPECT_EQ(Pref(GameConst::KEY_FACEBOOK_BINDSUC), FacebookManager::kBindSuccess);
        }
    }
}

// Code 28 is a lost connection, not a refusal: the account is kept.
TEST_F(AccountTest, LostConnectionCodeKeepsTheFacebookAccount) {
    StoreBound();
    Social().SetInitialized(true);
    Social().SetLoggedIn(true, kFacebookUser, kToken);
    // Set before connecting, so that the code is in place when the first authentication is
    // answered.
    server_.InjectErrorCode(28);
    Connect();
    ASSERT_TRUE(WaitForRequests(protocol::E_C2S_AUTH_ACCOUNT, 1));
    ASSERT_TRUE(StepUntil([] { return ZanGame::ComfirmTipsUtils::isShowConfirmPanel; }));
    Steps(20);
    EXPECT_EQ(Dialogs().size(), 1u);
    // Unlike a refusal with status 4, this must leave the flag and the token stored and start no
    // new Facebook login, so the same account can be used on the next connection.
    EXPECT_EQ(Pref(GameConst::KEY_FACEBOOK_BINDSUC), FacebookManager::kBindSuccess);
    EXPECT_EQ(StoredToken(), kToken);
    EXPECT_EQ(LogIns(), 0);
    EXPECT_EQ(Count(EventType::Facebook_LoginError), 0);
    EXPECT_FALSE(LoginPlatform::IsAuthenticated());
}

// ---- binding --------------------------------------------------------------------------------

TEST_F(AccountTest, BindIsRefusedBeforeAnAuthenticationIsAccepted) {
    // The SDK is ready, so the missing authentication is the only reason left for the refusal.
    Social().SetInitialized(true);
    engine::LogCapture log(false);
    FacebookManager::Instance()->Bind();
    EXPECT_TRUE(log.Contains("Bind: no authenticated account", engine::LogLevel::Error));
    // A flag left set here would turn the next Facebook login into a binding.
    EXPECT_FALSE(FacebookManager::Instance()->m_isBinding);
    EXPECT_EQ(LogIns(), 0);
}

TEST_F(AccountTest, BindRepliesByCode) {
    struct Case {
        const char* name;
        std::uint32_t errcode;
        std::uint32_t status;
        bool bound;
        int binded;
        int returns;
        const char* analytics;  // "" for none
    };
    // The numbers after bound are the expected counts of Facebook_Binded and FBReturn2Login. Code
    // 5 counts as bound, yet it leads back to the login screen and raises neither Facebook_Binded
    // nor an analytics node.
    const std::vector<Case> cases = {
        {"accepted", 0, 0, true, 1, 0, "facebook_bindSuccess"},
        {"rebind (5)", 5, 0, true, 0, 1, ""},
        {"refused status", 0, 2, false, 0, 0, "facebook_bindFailed"},
        {"other code", 9, 0, false, 0, 0, "facebook_bindFailed"},
    };
    Social().SetInitialized(true);
    LogInAsGuest();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        seen_.clear();
        // Clears the binding an earlier pass made. Without it, the refused cases after "rebind
        // (5)" could find the account still bound.
        FacebookManager::Instance()->SignOut();
        server_.Configure([&](gameserver::Behaviour& b) {
            b.bindErrcode = c.errcode;
            b.bindStatus = c.status;
        });
        const size_t before = server_.RequestCount(protocol::E_C2S_BIND_ACCOUNT);
        FacebookManager::Instance()->Bind();
        EXPECT_TRUE(FacebookManager::Instance()->m_isBinding);
        ASSERT_TRUE(WaitForRequests(protocol::E_C2S_BIND_ACCOUNT, before + 1));
        auto req = RequestBody<protocol::req_E_C2S_BIND_ACCOUNT>(protocol::E_C2S_BIND_ACCOUNT, before);
        EXPECT_EQ(req.user_id(), 10001u);
        EXPECT_EQ(req.account(), kFacebookUser);
        EXPECT_EQ(req.passwd(), kToken);
        EXPECT_EQ(req.kind(), 1u);
        // The flag is already down when the server has the request: it covers the Facebook login,
        // not the wait for the server's reply.
        EXPECT_FALSE(FacebookManager::Instance()->m_isBinding);
        // Each row raises at least one of these three events, so one wait serves them all: code 5
        // gives FBReturn2Login, a failure gives an analytics node.
        ASSERT_TRUE(StepUntil([&] { return Count(EventType::Facebook_Binded) + Count(EventType::FBReturn2Login) +
                                               Count(EventType::Analytics_Node) > 0; }));
        EXPECT_EQ(FacebookManager::Instance()->IsFacebookBinded(), c.bound);
        EXPECT_EQ(Pref(GameConst::KEY_FACEBOOK_BINDSUC), c.bound ? FacebookManager::kBindSuccess : "");
        EXPECT_EQ(Count(EventType::Facebook_Binded), c.binded);
        EXPECT_EQ(Count(EventType::FBReturn2Login), c.returns);
        std::vector<std::string> nodes;
        for (const auto& e : seen_) {
            if (e.type == EventType::Analytics_Node) nodes.push_back(e.Text(0));
        }
        // An empty string stands for no node at all, so it becomes an empty list and not a list
        // holding one empty name.
        EXPECT_EQ(nodes, std::string(c.analytics).empty() ? std::vector<std::string>{}
                                                           : std::vector<std::string>{c.analytics});
        EXPECT_TRUE(Dialogs().empty());
    }
}

// Code 6: the Facebook account has data of its own; the player chooses.
TEST_F(AccountTest, BindConflictAsksThePlayer) {
    Social().SetInitialized(true);
    server_.Configure([](gameserver::Behaviour& b) { b.bindErrcode = 6; });
    LogInAsGuest();
    // Confirm comes first, so the cancel pass starts with a bound account and its checks show that
    // the binding is really gone.
    for (bool confirm : {true, false}) {
        SCOPED_TRACE(confirm ? "confirm" : "cancel");
        seen_.clear();
        FacebookManager::Instance()->Bind();
        ASSERT_TRUE(StepUntil([&] { return Dialogs().size() == 1; }));
        EXPECT_EQ(MessageOf(Dialogs()[0]), "FBGame");  // localisation off: the key without "common/"
        EXPECT_FALSE(ZanGame::ComfirmTipsUtils::isShowConfirmPanel);  // not the disconnect dialog
        confirm ? PressConfirm(Dialogs()[0]) : PressCancel(Dialogs()[0]);
        // Lets the dialog close, as the next pass waits for exactly one to be open.
        Frame();
        if (confirm) {
            EXPECT_TRUE(FacebookManager::Instance()->IsFacebookBinded());
            EXPECT_EQ(Pref(GameConst::KEY_FACEBOOK_BINDSUC), FacebookManager::kBindSuccess);
            EXPECT_EQ(Count(EventType::FBReturn2Login), 1);
        } else {
            EXPECT_FALSE(FacebookManager::Instance()->IsFacebookBinded());
            EXPECT_EQ(Pref(GameConst::KEY_FACEBOOK_BINDSUC), "");
            EXPECT_EQ(Pref(GameConst::KEY_FACEBOOK_USERID), "");
            EXPECT_EQ(StoredToken(), "");
            // Cancelling signs out of Facebook as well as clearing the stored values, and the
            // player is not sent back to the login screen.
            EXPECT_FALSE(Social().IsLoggedIn());
            EXPECT_EQ(Count(EventType::FBReturn2Login), 0);
        }
    }
}

// The same Facebook login serves both authentication and binding, and m_isBinding tells which
// request follows it. A cancelled login must therefore lower the flag, or the next one would send
// a bind request.
TEST_F(AccountTest, ACancelledBindLoginLeavesTheNextLoginAnAuthentication) {
    Social().SetInitialized(true);
    LogInAsGuest();
    Social().ScriptNextLogin(Outcome::Cancel());
    FacebookManager::Instance()->Bind();
    ASSERT_TRUE(StepUntil([&] { return Count(EventType::Facebook_LoginError) == 1; }));
    EXPECT_FALSE(FacebookManager::Instance()->m_isBinding);
    const size_t auths = server_.RequestCount(protocol::E_C2S_AUTH_ACCOUNT);
    FacebookManager::Instance()->FacebookAuthentication();
    ASSERT_TRUE(WaitForRequests(protocol::E_C2S_AUTH_ACCOUNT, auths + 1));
    EXPECT_EQ(server_.RequestCount(protocol::E_C2S_BIND_ACCOUNT), 0u);
}

TEST_F(AccountTest, SignOutForgetsTheFacebookIdentity) {
    StoreBound();
    Social().SetInitialized(true);
    Social().SetLoggedIn(true, kFacebookUser, kToken);
    // Sets the in-memory flag too, so that SignOut has all four places to clear: the manager, the
    // SDK session, the preferences and the token storage.
    FacebookManager::Instance()->SetIsFacebookBinded(true);
    FacebookManager::Instance()->SignOut();
    EXPECT_FALSE(FacebookManager::Instance()->IsFacebookBinded());
    EXPECT_FALSE(Social().IsLoggedIn());
    EXPECT_EQ(Pref(GameConst::KEY_FACEBOOK_BINDSUC), "");
    EXPECT_EQ(Pref(GameConst::KEY_FACEBOOK_USERID), "");
    EXPECT_EQ(StoredToken(), "");
    // SignOut has to save the preferences itself; otherwise an app closed right afterwards could
    // start again with the old binding.
    EXPECT_FALSE(Dev().Prefs().HasUnsavedChanges());
    // The next authentication is a guest's.
    LogInAsGuest();
    EXPECT_EQ(RequestBody<protocol::req_E_C2S_AUTH_ACCOUNT>(protocol::E_C2S_AUTH_ACCOUNT).kind(), 0u);
}

TEST_F(AccountTest, ReplyHandlersAreRegisteredWhileEnabled) {
    ZanGame::NetManager* net = ZanGame::NetManager::Instance();
    EXPECT_EQ(net->DelegateCount(protocol::E_C2S_AUTH_ACCOUNT), 1u);
    EXPECT_EQ(net->DelegateCount(protocol::E_C2S_LOGIN), 1u);
    EXPECT_EQ(net->DelegateCount(protocol::E_C2S_BIND_ACCOUNT), 1u);
    // Instance() has already registered the bind handler. A second registration would handle each
    // bind reply twice.
    FacebookManager::Instance()->Init();  // once per instance
    EXPECT_EQ(net->DelegateCount(protocol::E_C2S_BIND_ACCOUNT), 1u);
    login_->SetEnabled(false);
    EXPECT_EQ(net->DelegateCount(protocol::E_C2S_AUTH_ACCOUNT), 0u);
    EXPECT_EQ(net->DelegateCount(protocol::E_C2S_LOGIN), 0u);
    EXPECT_EQ(bus_->HandlerCount(EventType::LoginAuth), 0u);
    login_->SetEnabled(true);
    // Enabling again must restore exactly one handler; two would start two authentications for one
    // LoginAuth.
    EXPECT_EQ(bus_->HandlerCount(EventType::LoginAuth), 1u);
}

// ---- the token stays secret -----------------------------------------------------------------

TEST_F(AccountTest, TheTokenNeverLeaks) {
    engine::LogCapture log(true);
    Social().SetInitialized(true);
    // A Facebook login and authentication, a refusal and retry, a binding, a failed
    // login whose error text quotes the token, and a sign-out.
    Dev().Prefs().SetString(GameConst::KEY_FACEBOOK_BINDSUC, FacebookManager::kBindSuccess);
    // Two logins are queued: the first for the bound account without a session, the second for the
    // retry after the refusal.
    Social().ScriptNextLogin(Outcome::Success(kFacebookUser, kToken));
    Social().ScriptNextLogin(Outcome::Success(kFacebookUser, kToken));
    // Only the first authentication is refused; once the queue is used up, the retry gets the
    // default answer and is accepted.
    server_.Configure([](gameserver::Behaviour& b) { b.authStatusQueue = {1u}; });
    Connect();
    ASSERT_TRUE(StepUntil([] { return LoginPlatform::IsAuthenticated(); }));
    Settle();
    Social().ScriptNextLogin(Outcome::Success(kFacebookUser, kToken));
    FacebookManager::Instance()->Bind();
    ASSERT_TRUE(WaitForRequests(protocol::E_C2S_BIND_ACCOUNT, 1));
    Settle();
    // The token is put inside an error text, as this text does reach the scripts and must have the
    // token masked on the way.
    Social().ScriptNextLogin(Outcome::Failure(std::string("token ") + kToken + " expired"));
    FacebookManager::Instance()->FacebookAuthentication();
    ASSERT_TRUE(StepUntil([&] { return Count(EventType::Facebook_LoginError) == 1; }));
    // Writes the preferences out, so that the file searched below holds their current values.
    Dev().Prefs().Save();

    // The token went where it belongs: to the server and to protected storage.
    EXPECT_EQ(RequestBody<protocol::req_E_C2S_AUTH_ACCOUNT>(protocol::E_C2S_AUTH_ACCOUNT, 1).passwd(), kToken);
    // Finding the token here also shows that searching a file for it works, which the searches
    // below that must find nothing rely on.
    EXPECT_NE(ReadFile(Dev().Storage().FilePath()).find(kToken), std::string::npos);

    for (const auto& line : log.Lines()) EXPECT_EQ(line.text.find(kToken), std::string::npos) << line.text;
    EXPECT_EQ(ReadFile(Dev().Prefs().FilePath()).find(kToken), std::string::npos);
    const std::string analytics = ReadFile(AnalyticsFile());
    // An empty analytics file would pass the search without proving anything.
    EXPECT_FALSE(analytics.empty());
    EXPECT_EQ(analytics.find(kToken), std::string::npos);
    for (const auto& e : seen_) {
        for (size_t i = 0; i < e.values.size(); ++i) EXPECT_EQ(e.Text(i).find(kToken), std::string::npos);
    }
    // Analytics nodes may still arrive after the error: take the error itself.
    const auto found = std::find_if(seen_.rbegin(), seen_.rend(), [](const servicestest::SeenEvent& e) {
        return e.type == EventType::Facebook_LoginError;
    });
    // Has to be fatal, as the next line dereferences the iterator.
    ASSERT_NE(found, seen_.rend());
    const servicestest::SeenEvent& error = *found;
    // Only the token itself is replaced by "***"; the rest of the message stays readable for the
    // scripts.
    EXPECT_EQ(error.Text(0), "token *** expired");
    EXPECT_EQ(error.Text(1), "") << "the service's raw result never reaches the scripts";
}

}  // namespace
