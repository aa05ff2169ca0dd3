#pragma once
// Account authentication with the game server, on the application object.
//
// When the connection comes up the message layer raises LoginAuth; this component then
// sends the authentication request: as a guest (the stored "KEY_USERID", else the
// device identifier) unless the account is bound to Facebook ("facebook_bindsuc" set),
// through Facebook otherwise (from the stored identity when the social login is logged
// in, after a new Facebook login when it is not). The reply either accepts the account
// (LoginSuc and the login analytics) or refuses it:
// - a refused guest sees the disconnect dialog;
// - a refused Facebook account is signed out and logged in afresh once; a second
//   refusal raises Facebook_LoginError ["StatusCode:<code>", "", false].
// The server's login reply raises QueueUp (queued) or LoginSuc.
//
// Enabling registers the LoginAuth handler and the reply handlers of ids 2 and 1000;
// disabling removes them. Main thread only.

#include <cstdint>

#include "engine/core/Reflection.h"
#include "engine/core/ScriptComponent.h"
#include "net/PlatformType.h"
#include "net/connection/IMessageResponse.h"

namespace ZanGame {

class LoginPlatform : public engine::ScriptComponent {
public:
    // The kind of the latest authentication request.
    static inline PlatformType mPlatformType = PlatformType::Local;
    // The uid of the latest accepted authentication; 0 until then.
    static inline std::uint32_t mUserId = 0;

    // True from an accepted authentication until the next authentication starts.
    static bool IsAuthenticated() { return authAccepted_; }

    void OnEnable() override;
    void OnDisable() override;

    void RequestLoginAuthData();
    void Guestlogin();

    void ResponseLoginAuthData(const IMessageResponse& resp);
    void ReponseOnLogin(const IMessageResponse& resp);

    // Back to the state at start-up (tests).
    static void ResetForTesting();

private:
    friend class FacebookManager;

    // A refused authentication (header error or status code).
    void OnRefused(std::uint32_t code);

    static inline bool authAccepted_ = false;
    // Sign-out and new Facebook login already made for the current authentication.
    static inline bool facebookRetried_ = false;
};

ZAN_COMPONENT(LoginPlatform, engine::ScriptComponent)

}  // namespace ZanGame
