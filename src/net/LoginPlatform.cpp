/*
 * Chooses between guest and Facebook authentication, sends the request and acts on the server's
 * replies. RequestLoginAuthData runs on the LoginAuth event and either sends a request or starts a
 * Facebook login. ResponseLoginAuthData then records the account and raises the login events, or
 * passes the code to OnRefused. The static platform type links the two halves: it is set when a
 * request goes out and decides how its reply is treated.
 */
#include "net/LoginPlatform.h"

#include <chrono>
#include <string>

#include "base/EventManager.h"
#include "config/GameConst.h"
#include "engine/core/Log.h"
#include "net/AccountSupport.h"
#include "net/AnalyticsPayload.h"
#include "net/FacebookManager.h"
#include "net/connection/NetLogText.h"
#include "net/connection/NetManager.h"
#include "net/protocol/auth.pb.h"
#include "presentation/dialogs/ComfirmTipsUtils.h"

namespace ZanGame {

namespace {

// A header code that stands for a lost connection, in any reply.
constexpr std::uint32_t kLostConnectionCode = 28;

// This helper and the two below build the same delegate for adding and for removing, so that
// OnDisable names exactly what OnEnable registered.
EventManager::Handler AuthHandler(LoginPlatform* self) {
    return EventManager::Handler(self, &LoginPlatform::RequestLoginAuthData);
}
NetManager::responseDelegate AuthReply(LoginPlatform* self) {
    return NetManager::responseDelegate(self, &LoginPlatform::ResponseLoginAuthData);
}
NetManager::responseDelegate LoginReply(LoginPlatform* self) {
    return NetManager::responseDelegate(self, &LoginPlatform::ReponseOnLogin);
}

}  // namespace

void LoginPlatform::OnEnable() {
    engine::Log::Info("注册登录事件");
    EventManager::Instance()->Register(EventType::LoginAuth, AuthHandler(this));
    NetManager* net = NetManager::Instance();
    net->AddRespDelegate(protocol::E_C2S_AUTH_ACCOUNT, AuthReply(this));
    net->AddRespDelegate(protocol::E_C2S_LOGIN, LoginReply(this));
}

void LoginPlatform::OnDisable() {
    // The managers may be gone already when the component is disabled, so each is asked for only
    // if it still exists.
    if (EventManager::HasInstance()) EventManager::Instance()->Remove(EventType::LoginAuth, AuthHandler(this));
    if (NetManager::HasInstance()) {
        NetManager* net = NetManager::Instance();
        net->DelRespDelegate(protocol::E_C2S_AUTH_ACCOUNT, AuthReply(this));
        net->DelRespDelegate(protocol::E_C2S_LOGIN, LoginReply(this));
    }
}

void LoginPlatform::ResetForTesting() {
    mPlatformType = PlatformType::Local;
    mUserId = 0;
    authAccepted_ = false;
    facebookRetried_ = false;
}

void LoginPlatform::RequestLoginAuthData() {
    engine::Log::Info("发送验证信息！");
    // A new authentication: the earlier acceptance belongs to the connection that went.
    authAccepted_ = false;
    facebookRetried_ = false;
    engine::DeviceServices* services = account::Services("RequestLoginAuthData");
    if (services == nullptr) return;
    // Any stored value counts as bound here; only an empty one leads to the guest login.
    if (services->Prefs().GetString(GameConst::KEY_FACEBOOK_BINDSUC).empty()) {
        Guestlogin();
        return;
    }
    engine::Log::Info("Facebook login");
    engine::SocialLogin& social = services->Social();
    if (!social.IsInitialized()) {
        engine::Log::Error("RequestLoginAuthData facebook sdk not initialized!");
        return;
    }
    if (!social.IsLoggedIn()) {
        // No request is sent on this path yet; it waits for the outcome of the Facebook login.
        FacebookManager::Instance()->FacebookAuthentication();
        return;
    }
    engine::Log::Info("RequestLoginAuthData facebook already logged in!");
    // Set before sending, because the reply handler reads it to tell a guest from a Facebook
    // account.
    mPlatformType = PlatformType::Facebook;
    protocol::req_E_C2S_AUTH_ACCOUNT req;
    req.set_kind(static_cast<std::uint32_t>(PlatformType::Facebook));
    req.set_account(services->Prefs().GetString(GameConst::KEY_FACEBOOK_USERID));
    req.set_passwd(services->Storage().GetString(GameConst::KEY_FACEBOOK_TOKEN));
    account::SendToServer(protocol::E_C2S_AUTH_ACCOUNT, req);
}

void LoginPlatform::Guestlogin() {
    engine::Log::Info("Guest login");
    engine::DeviceServices* services = account::Services("Guestlogin");
    if (services == nullptr) return;
    // A stored user id takes precedence over the device identifier, which serves only while none
    // is stored.
    std::string id = services->Prefs().GetString(GameConst::KEY_USERID);
    if (id.empty()) id = services->System().DeviceUniqueIdentifier();
    mPlatformType = PlatformType::Local;
    protocol::req_E_C2S_AUTH_ACCOUNT req;
    req.set_kind(static_cast<std::uint32_t>(PlatformType::Local));
    req.set_account(id);
    account::SendToServer(protocol::E_C2S_AUTH_ACCOUNT, req);
}

// Takes a nonzero code from either the reply's header or its body. A guest gets the dialog at
// once; a Facebook account gets one fresh login, then the error event.
void LoginPlatform::OnRefused(std::uint32_t code) {
    engine::Log::Error("StatusCode:{0}", code);
    if (mPlatformType != PlatformType::Facebook) {
        // Nothing else would move a refused guest on.
        ComfirmTipsUtils::ShowDisconnectTips();
        return;
    }
    FacebookManager* facebook = FacebookManager::Instance();
    if (!facebookRetried_) {
        // Set before the new login starts, so that a second refusal takes the error path below
        // instead of signing out again.
        facebookRetried_ = true;
        facebook->SignOut();
        facebook->FacebookAuthentication();
        return;
    }
    // Cleared so that a later refusal may again try one fresh login.
    facebookRetried_ = false;
    EventManager::Instance()->Send(EventType::Facebook_LoginError,
                                   EventInfo({"StatusCode:" + std::to_string(code), std::string(), false}));
}

void LoginPlatform::ResponseLoginAuthData(const IMessageResponse& resp) {
    engine::Log::Info("LoginAuthData");
    const auto* rep = resp.As<protocol::rep_E_C2S_AUTH_ACCOUNT>();
    if (rep == nullptr) return;
    if (resp.header.errcode() == kLostConnectionCode) {
        // The message layer has closed the connection and shown the disconnect dialog;
        // this is no verdict on the account.
        return;
    }
    // The header is checked before the body: with a nonzero header code the body's status is not
    // looked at.
    if (resp.header.errcode() != 0) {
        OnRefused(resp.header.errcode());
        return;
    }
    if (rep->status_code() != 0) {
        OnRefused(rep->status_code());
        return;
    }
    engine::Log::Info("LoginAuthData success.");
    // The uid and the accepted flag are stored before LoginSuc goes out, so its listeners can
    // already read them.
    mUserId = rep->uid();
    authAccepted_ = true;
    facebookRetried_ = false;
    EventManager* bus = EventManager::Instance();
    bus->Send(EventType::LoginSuc);
    const engine::WallTime now{std::chrono::system_clock::now()};
    engine::DeviceServices* services = account::Services("ResponseLoginAuthData");
    // Set before the analytics events below are raised. Without device services, this and the
    // Login call are skipped, but the events still go out.
    if (services != nullptr) services->ProductAnalytics().SetSuperProperties({{"user_id", mUserId}});
    // First-time accounts report their registration in addition to the ordinary login events that
    // follow.
    if (rep->reg()) {
        bus->Send(EventType::Analytics_UserSet, EventInfo({AnalyticsParams{{"register_time", now}}}));
        bus->Send(EventType::Analytics_Node,
                  EventInfo({std::string("firstlogin_success"), AnalyticsParams{{"accountid", mUserId}}}));
    }
    bus->Send(EventType::Analytics_UserSet,
              EventInfo({AnalyticsParams{{"final_login_time", now},
                                         {"account", mUserId},
                                         {"account_type", static_cast<int>(mPlatformType)}}}));
    if (services != nullptr) services->ProductAnalytics().Login(std::to_string(mUserId));
    bus->Send(EventType::Analytics_Node,
              EventInfo({std::string("login_success"), AnalyticsParams{{"accountid", mUserId}}}));
    // Binding is recorded only after the server has accepted the account, so a refused Facebook
    // login does not mark it bound here.
    if (mPlatformType == PlatformType::Facebook) FacebookManager::Instance()->MarkBound();
}

void LoginPlatform::ReponseOnLogin(const IMessageResponse& resp) {
    engine::Log::Info("login Suc");
    const auto* rep = resp.As<protocol::rep_E_C2S_LOGIN>();
    if (rep == nullptr) return;
    engine::Log::Info("uid:{0} zone_id:{1} head_id:{2} nick:{3}", rep->uid(), rep->zone_id(), rep->head_id(),
                      netlog::OutsideText(rep->nick()));
    // A num of 3 raises QueueUp and 0 raises LoginSuc. LoginSuc is also raised by an accepted
    // authentication, so listeners must cope with receiving it from both replies.
    EventManager::Instance()->Send(rep->num() != 0 ? EventType::QueueUp : EventType::LoginSuc);
}

}  // namespace ZanGame
