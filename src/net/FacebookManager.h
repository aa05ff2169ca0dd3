#pragma once
// The Facebook identity of the account: the social login, its stored identity
// ("facebook_userid" in the preferences, "facebook_token" in protected storage only),
// sign-out, binding to the current account and the bind reply (id 10).
//
// The account counts as bound while "facebook_bindsuc" holds "facebook_bindSuccess":
// stored whenever the account is marked bound after a Facebook authentication or a
// bind reply (accepted, or codes 5 and 6 confirmed), cleared by SignOut. Bind is
// refused until an authentication has been accepted.
//
// The access token never reaches the log, the preferences or an analytics payload,
// and what the scripts get with Facebook_LoginError carries no token text (the error
// text without known tokens, the raw result always ""). A bind reply is handled only
// while a bind request of the current connection is outstanding.
// Main thread only (the social login delivers its completions there).

#include <string>

#include "base/Singleton.h"
#include "engine/device/SocialLogin.h"
#include "net/connection/IMessageResponse.h"

namespace ZanGame {

class FacebookManager : public Singleton<FacebookManager> {
public:
    static constexpr const char* kBindSuccess = "facebook_bindSuccess";

    void Init() override;
    void UnInit() override;

    bool IsFacebookBinded() const { return isFacebookBinded_; }
    void SetIsFacebookBinded(bool value) { isFacebookBinded_ = value; }
    // A Facebook login was started for binding.
    bool m_isBinding = false;

    void Bind();
    void SignOut();
    void FacebookAuthentication();
    void RequestLoginAuthData();
    void RequestBind();
    void OnBindFacebook(const IMessageResponse& resp);

    void OnFacebookAuthenticationFinished(const engine::SocialLogin::LoginResult& result);

    // A bind request went out on the current connection and its reply has not been
    // handled yet; OnBindFacebook handles a reply only then.
    bool IsBindOutstanding() const;

    // Marks the account bound: IsFacebookBinded, and "facebook_bindsuc" stored (saved),
    // so that the next login uses the same account.
    void MarkBound();

private:
    bool isFacebookBinded_ = false;
    bool inited_ = false;
    bool bindOutstanding_ = false;
    int bindConnection_ = 0;  // SocketHelper::ConnectionCount when the request went out
};

}  // namespace ZanGame
