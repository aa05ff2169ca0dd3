/*
 * Runs the Facebook login and the binding of a Facebook account to the current game account. Bind
 * starts a login with m_isBinding set; when the login completes, the user id and token are stored
 * and that flag decides between a bind request and a login request to the game server. The bind
 * reply comes back through the delegate registered in Init and is accepted only while a request
 * sent on the same connection is open. The outcome is kept in isFacebookBinded_ and the
 * preferences and announced on the event bus.
 */
#include "net/FacebookManager.h"

#include <vector>

#include "base/EventManager.h"
#include "config/GameConst.h"
#include "config/LanguageManager.h"
#include "engine/core/Log.h"
#include "net/AccountSupport.h"
#include "net/LoginPlatform.h"
#include "net/connection/NetLogText.h"
#include "net/connection/NetManager.h"
#include "net/connection/SocketHelper.h"
#include "net/protocol/auth.pb.h"
#include "presentation/dialogs/ComfirmTipsUtils.h"

namespace ZanGame {

namespace {

// Built in one place so that Init and UnInit hand over a delegate with the same instance and
// method.
NetManager::responseDelegate BindReply(FacebookManager* self) {
    return NetManager::responseDelegate(self, &FacebookManager::OnBindFacebook);
}

// The current access token of the social login, or none (logged).
std::optional<engine::SocialLogin::AccessToken> CurrentToken(engine::DeviceServices& services, const char* what) {
    auto token = services.Social().CurrentAccessToken();
    if (!token) engine::Log::Error("{0}: no Facebook user is logged in", what);
    return token;
}

}  // namespace

void FacebookManager::Init() {
    if (inited_) return;
    inited_ = true;
    Singleton<FacebookManager>::Init();
    NetManager::Instance()->AddRespDelegate(protocol::E_C2S_BIND_ACCOUNT, BindReply(this));
}

void FacebookManager::UnInit() {
    if (!inited_) return;
    inited_ = false;
    if (NetManager::HasInstance()) NetManager::Instance()->DelRespDelegate(protocol::E_C2S_BIND_ACCOUNT, BindReply(this));
    Singleton<FacebookManager>::UnInit();
}

// Sets the flag in memory even without device services; only the saved preference depends on them.
// It is used for a successful bind and also for replies that send the player back to the login.
void FacebookManager::MarkBound() {
    isFacebookBinded_ = true;
    if (engine::DeviceServices* services = account::Services("FacebookManager")) {
        services->Prefs().SetString(GameConst::KEY_FACEBOOK_BINDSUC, kBindSuccess);
        services->Prefs().Save();
    }
}

void FacebookManager::Bind() {
    engine::DeviceServices* services = account::Services("Bind");
    if (services == nullptr) return;
    if (!LoginPlatform::IsAuthenticated()) {
        // The bind request names the current user, which only an accepted
        // authentication gives.
        engine::Log::Error("Bind: no authenticated account to bind to");
        return;
    }
    engine::SocialLogin& social = services->Social();
    if (!social.IsInitialized()) {
        engine::Log::Info("Facebook未初始化");
        return;
    }
    // An existing login is ended first, together with its stored id, token and bind mark, so the
    // bind goes through a new login.
    if (social.IsLoggedIn()) {
        SignOut();
    } else {
        engine::Log::Info("Facebook SDK未登录");
    }
    // Must be set before the login starts, because the completion handler reads it to choose the
    // bind request over the login request.
    m_isBinding = true;
    FacebookAuthentication();
}

// The stored values are cleared even when the social service is not initialized or nobody is
// logged in, so no old id or token stays behind. The token is kept in Storage, the user id and the
// bind mark in the preferences. Without device services only the flag in memory changes.
void FacebookManager::SignOut() {
    engine::Log::Info("FB退出");
    isFacebookBinded_ = false;
    engine::DeviceServices* services = account::Services("SignOut");
    if (services == nullptr) return;
    engine::SocialLogin& social = services->Social();
    if (social.IsInitialized() && social.IsLoggedIn()) social.LogOut();
    services->Storage().SetString(GameConst::KEY_FACEBOOK_TOKEN, "");
    services->Prefs().SetString(GameConst::KEY_FACEBOOK_USERID, "");
    services->Prefs().SetString(GameConst::KEY_FACEBOOK_BINDSUC, "");
    services->Prefs().Save();
}

void FacebookManager::FacebookAuthentication() {
    engine::Log::Info("Facebook Authentication");
    engine::DeviceServices* services = account::Services("FacebookAuthentication");
    if (services == nullptr) return;
    // The callback captures nothing and looks the manager up again when it runs, so it holds no
    // pointer to an instance that may be gone.
    services->Social().LogIn({}, [](const engine::SocialLogin::LoginResult& result) {
        // The completion comes on a later frame; the manager may be gone by then.
        if (HasInstance()) Instance()->OnFacebookAuthenticationFinished(result);
    });
}

// Tells three outcomes apart, in this order: an error text, no logged-in user, which is reported
// as a cancelled login, and success. The error is tested first, so it ends the attempt whatever
// the login state is. The first two send Facebook_LoginError and drop a pending bind.
void FacebookManager::OnFacebookAuthenticationFinished(const engine::SocialLogin::LoginResult& result) {
    engine::DeviceServices* services = account::Services("OnFacebookAuthenticationFinished");
    if (services == nullptr) return;
    engine::SocialLogin& social = services->Social();
    if (!result.Error.empty()) {
        // What the scripts get must not carry a token, whatever the service put there:
        // the error text without the known tokens, and no raw result at all (it is the
        // service's whole answer, which may hold credentials in any form).
        std::string error = result.Error;
        // The token of the current login and the stored one can differ, so both are blanked. If
        // either is missing, its empty string makes Scrub return the text unchanged.
        for (const std::string& secret :
             {social.CurrentAccessToken() ? social.CurrentAccessToken()->TokenString : std::string(),
              services->Storage().GetString(GameConst::KEY_FACEBOOK_TOKEN)}) {
            error = account::Scrub(std::move(error), secret);
        }
        // The slots are the error text, an empty text in place of the raw result, and whether the
        // user cancelled.
        EventManager::Instance()->Send(EventType::Facebook_LoginError,
                                       EventInfo({error, std::string(), result.Cancelled}));
        engine::Log::Info("Facebook Authentication failed.");
        m_isBinding = false;
        return;
    }
    const bool loggedIn = social.IsLoggedIn();
    engine::Log::Info("OnFacebookAuthenticationFinished: {0} {1}", loggedIn ? "True" : "False",
                      netlog::OutsideText(result.Error));
    if (!loggedIn) {
        engine::Log::Info("FacebookAuthentication Finished failed.");
        engine::Log::Info("User cancelled login");
        m_isBinding = false;
        // Same three slots as for an error, but with an empty text and the cancelled mark fixed to
        // true.
        EventManager::Instance()->Send(EventType::Facebook_LoginError,
                                       EventInfo({std::string(), std::string(), true}));
        return;
    }
    auto token = CurrentToken(*services, "OnFacebookAuthenticationFinished");
    if (!token) return;
    engine::Log::Info("FB Logged In.");
    engine::Log::Info("UserId: {0}", netlog::OutsideText(token->UserId));
    // Id and token are stored before any request is sent, so they are kept whatever the server
    // answers.
    services->Prefs().SetString(GameConst::KEY_FACEBOOK_USERID, token->UserId);
    services->Storage().SetString(GameConst::KEY_FACEBOOK_TOKEN, token->TokenString);
    services->Prefs().Save();
    if (m_isBinding) {
        // Cleared before the request goes out, so a later login completion is not taken for a
        // bind.
        m_isBinding = false;
        engine::Log::Info("RequestBind");
        RequestBind();
        return;
    }
    engine::Log::Info("RequestLoginAuthData");
    RequestLoginAuthData();
}

// Takes the token from the social service, not from storage, and sends the Facebook user id as the
// account and the token as the password. It also makes Facebook the current login platform.
void FacebookManager::RequestLoginAuthData() {
    engine::DeviceServices* services = account::Services("RequestLoginAuthData");
    if (services == nullptr) return;
    auto token = CurrentToken(*services, "RequestLoginAuthData");
    if (!token) return;
    LoginPlatform::mPlatformType = PlatformType::Facebook;
    engine::Log::Info("RequestLoginAuthData mUserId:{0} facebookUserId:{1} kind:{2}", LoginPlatform::mUserId,
                      netlog::OutsideText(token->UserId), static_cast<int>(LoginPlatform::mPlatformType));
    protocol::req_E_C2S_AUTH_ACCOUNT req;
    req.set_kind(static_cast<std::uint32_t>(PlatformType::Facebook));
    req.set_account(token->UserId);
    req.set_passwd(token->TokenString);
    account::SendToServer(protocol::E_C2S_AUTH_ACCOUNT, req);
}

// Sends the same id and token as RequestLoginAuthData, plus the game user they are to be bound to.
// LoginPlatform::mPlatformType stays as it is, because the player remains logged in the way they
// were; the Facebook kind travels only in the message.
void FacebookManager::RequestBind() {
    engine::DeviceServices* services = account::Services("RequestBind");
    if (services == nullptr) return;
    auto token = CurrentToken(*services, "RequestBind");
    if (!token) return;
    engine::Log::Info("RequestBind mUserId:{0} facebookUserId:{1} kind:{2}", LoginPlatform::mUserId,
                      netlog::OutsideText(token->UserId),
                      static_cast<int>(PlatformType::Facebook));
    protocol::req_E_C2S_BIND_ACCOUNT req;
    req.set_user_id(LoginPlatform::mUserId);
    req.set_account(token->UserId);
    req.set_passwd(token->TokenString);
    req.set_kind(static_cast<std::uint32_t>(PlatformType::Facebook));
    // Only a queued request may open the wait for a reply. A true result also means that
    // SendToServer found the socket helper, which the next lines rely on. The connection count is
    // recorded to tie the reply to this connection.
    if (account::SendToServer(protocol::E_C2S_BIND_ACCOUNT, req)) {
        bindOutstanding_ = true;
        bindConnection_ = SocketHelper::GetInstance()->ConnectionCount();
    }
}

// A new connection makes an open request void without any reset: if it was recorded at count 3 and
// ConnectionCount() now gives 4, the result is false.
bool FacebookManager::IsBindOutstanding() const {
    const SocketHelper* socket = SocketHelper::GetInstance();
    return bindOutstanding_ && socket != nullptr && socket->ConnectionCount() == bindConnection_;
}

// Sorts the reply by the header's error code: success, 6 with a question to the player, 5 with a
// direct return to the login, and any other result as a failure. A message of another type is
// ignored and leaves the request open.
void FacebookManager::OnBindFacebook(const IMessageResponse& resp) {
    const auto* rep = resp.As<protocol::rep_E_C2S_BIND_ACCOUNT>();
    if (rep == nullptr) return;
    // Only the answer to a bind request of this connection binds anything; a reply that
    // nobody asked for would otherwise switch the next start to the Facebook login.
    if (!IsBindOutstanding()) {
        engine::Log::Error("OnBindFacebook: a bind reply without a bind request; ignored");
        return;
    }
    // Closed before the result is looked at, so a second reply to the same request is refused.
    bindOutstanding_ = false;
    EventManager* bus = EventManager::Instance();
    const std::uint32_t code = resp.header.errcode();
    // Both codes must be 0: an error code of 0 with a status of 1 falls through to the failure at
    // the end.
    if (code == 0 && rep->status() == 0) {
        engine::Log::Info("Bind Facebook success.");
        MarkBound();
        bus->Send(EventType::Facebook_Binded);
        bus->Send(EventType::Analytics_Node, EventInfo({std::string("facebook_bindSuccess")}));
        return;
    }
    engine::Log::Info("Bind Facebook failed.");
    if (code == 6) {
        engine::Log::Info("FB账号已有数据");
        const std::string text = LanguageManager::GetContentByKey("common/FBGame").value_or("common/FBGame");
        // Nothing about the binding changes until one of the two callbacks runs. The first marks
        // the account as bound and returns to the login; the second signs out of Facebook, which
        // also clears the stored id and token. Both may run long after this reply, so they look
        // the manager up again.
        ComfirmTipsUtils::ShowTips(
            text,
            [] {
                if (!HasInstance()) return;
                Instance()->MarkBound();
                EventManager::Instance()->Send(EventType::FBReturn2Login);
            },
            [] {
                if (HasInstance()) Instance()->SignOut();
            });
        return;
    }
    // Takes the same steps as the first callback above, but without asking the player.
    if (code == 5) {
        engine::Log::Info("Rebind Facebook goto Facebook login.");
        MarkBound();
        bus->Send(EventType::FBReturn2Login);
        return;
    }
    // Reached by the remaining codes, such as 7, and by code 0 with a nonzero status. The Facebook
    // login itself is left in place.
    isFacebookBinded_ = false;
    bus->Send(EventType::Analytics_Node, EventInfo({std::string("facebook_bindFailed")}));
}

}  // namespace ZanGame
