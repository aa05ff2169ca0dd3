#pragma once
// The social-login service: a local stand-in with the operations the game uses.
// Its answers are scripted by settings (see DeviceSettings.h) and by tests.
//
// Completions of Init and LogIn never run inside the call: they are posted to the
// main-thread dispatcher and run when the frame loop next drains it (the start of
// the next frame). The service's state (initialised, logged in, the token) changes
// just before the completion runs, as it would when the real answer arrives.
//
// Calls are recorded for tests. Neither the record nor the log ever holds a token.

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {

class DeviceSettings;

class SocialLogin {
public:
    struct LoginResult {
        std::string Error;      // empty on success
        std::string RawResult;  // the service's answer text (never holds the token)
        bool Cancelled = false;
    };
    struct AccessToken {
        std::string UserId;
        std::string TokenString;
    };
    // What the next LogIn will answer.
    struct Outcome {
        enum class Kind { Success, Error, Cancelled };
        Kind kind = Kind::Success;
        std::string error;   // Kind::Error
        std::string userId;  // Kind::Success; empty: social.userId
        std::string token;   // Kind::Success; empty: social.token
        static Outcome Success(std::string userId = {}, std::string token = {});
        static Outcome Failure(std::string error);
        static Outcome Cancel();
    };

    using InitCallback = std::function<void()>;
    using LoginCallback = std::function<void(const LoginResult&)>;

    // Starts from social.initialized, social.loggedIn, social.userId, social.token.
    explicit SocialLogin(const DeviceSettings& settings);
    ~SocialLogin();
    SocialLogin(const SocialLogin&) = delete;
    SocialLogin& operator=(const SocialLogin&) = delete;

    bool IsInitialized() const;
    // Initialises (unless social.initFails) and then runs the callback, next frame.
    void Init(InitCallback callback = {});
    // Recorded; counts app activations.
    void ActivateApp();
    bool IsLoggedIn() const;
    // Answers with the next scripted outcome, else the social.login setting, next frame.
    void LogIn(const std::vector<std::string>& permissions, LoginCallback callback);
    void LogOut();
    // The token of the logged-in user; none when nobody is logged in.
    std::optional<AccessToken> CurrentAccessToken() const;

    // ---- scripting and inspection (tests, runner) ----
    void SetInitialized(bool initialized);
    // Logs a user in (or out) at once, without a completion.
    void SetLoggedIn(bool loggedIn, std::string userId = {}, std::string token = {});
    // Queues the outcome of a coming LogIn (first in, first used).
    void ScriptNextLogin(Outcome outcome);
    // Every call so far, in order, e.g. "Init", "ActivateApp", "LogIn(email,public_profile)", "LogOut".
    std::vector<std::string> Calls() const;
    int ActivateAppCount() const;

private:
    struct State;
    // Runs `fn` on the main thread at the next drain, unless the service is gone by then.
    static void PostCompletion(const std::shared_ptr<State>& state, std::function<void(State&)> fn);
    std::shared_ptr<State> state_;
};

}  // namespace engine
