/*
 * Answers login requests locally, from a queue of scripted outcomes or, when that is empty, from
 * the settings. Init and LogIn settle their outcome during the call and hand a completion to
 * PostCompletion, which runs it later from the Dispatcher. The completion changes the shared State
 * first and calls the caller back second, so a callback already sees the new login state. LogOut,
 * ActivateApp and the setters change State at once. Completions watch State weakly, so destroying
 * the service drops those still waiting.
 */
#include "engine/device/SocialLogin.h"

#include <exception>

#include "engine/core/Dispatcher.h"
#include "engine/core/Log.h"
#include "engine/device/DeviceSettings.h"

namespace engine {

// Kept apart from SocialLogin and held by shared_ptr, so that a queued completion can test whether
// the service still exists without pointing at the service itself.
struct SocialLogin::State {
    const DeviceSettings* settings = nullptr;
    bool initialized = false;
    bool loggedIn = false;
    // Meaningful only while loggedIn is true; logging out resets it to empty strings.
    AccessToken token;
    std::deque<Outcome> scripted;
    std::vector<std::string> calls;
    int activations = 0;
};

namespace {

std::string JsonQuoted(const std::string& s) {
    std::string out = "\"";
    for (char c : s) {
        // Where char is signed, UTF-8 bytes are negative and would pass the < 0x20 test; the cast
        // lets them through unchanged.
        unsigned char u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (u < 0x20) {
            static constexpr char kHex[] = "0123456789abcdef";
            out += "\\u00";
            out += kHex[u >> 4];
            out += kHex[u & 0xF];
        } else {
            out += c;
        }
    }
    return out + "\"";
}

SocialLogin::Outcome OutcomeFromSettings(const DeviceSettings& settings) {
    std::string text = settings.Get("social.login", "success");
    if (text == "cancel") return SocialLogin::Outcome::Cancel();
    // rfind with position 0 matches only at the start, so this is a prefix test. "error:denied"
    // fails with "denied"; a bare "error:" passes empty text, which Failure replaces.
    if (text.rfind("error:", 0) == 0) return SocialLogin::Outcome::Failure(text.substr(6));
    if (text != "success") Log::Warning("Setting social.login is not success, cancel or error:<text>; using success");
    return SocialLogin::Outcome::Success();
}

}  // namespace

void SocialLogin::PostCompletion(const std::shared_ptr<State>& state, std::function<void(State&)> fn) {
    // Capturing the shared_ptr itself would keep State alive and run callbacks after the service
    // was destroyed.
    std::weak_ptr<State> weak = state;
    Dispatcher::Post([weak, fn = std::move(fn)]() {
        auto alive = weak.lock();
        if (!alive) return;
        // Exceptions from the caller's callback stop here and are logged, so they do not reach the
        // code that drains the dispatcher.
        try {
            fn(*alive);
        } catch (const std::exception& e) {
            Log::Error("SocialLogin: a completion failed: {0}", e.what());
        } catch (...) {
            Log::Error("SocialLogin: a completion failed");
        }
    });
}

SocialLogin::Outcome SocialLogin::Outcome::Success(std::string userId, std::string token) {
    Outcome o;
    o.kind = Kind::Success;
    o.userId = std::move(userId);
    o.token = std::move(token);
    return o;
}

SocialLogin::Outcome SocialLogin::Outcome::Failure(std::string error) {
    Outcome o;
    o.kind = Kind::Error;
    // An empty LoginResult::Error means success, so a failure must carry some text.
    o.error = error.empty() ? std::string("login failed") : std::move(error);
    return o;
}

SocialLogin::Outcome SocialLogin::Outcome::Cancel() {
    Outcome o;
    o.kind = Kind::Cancelled;
    return o;
}

SocialLogin::SocialLogin(const DeviceSettings& settings) : state_(std::make_shared<State>()) {
    // Only the address is kept, so the settings object must outlive this service.
    state_->settings = &settings;
    state_->initialized = settings.GetBool("social.initialized", false);
    if (settings.GetBool("social.loggedIn", false)) {
        state_->loggedIn = true;
        state_->token = {settings.Get("social.userId", "test-user"), settings.Get("social.token", "test-token")};
    }
}

SocialLogin::~SocialLogin() = default;

bool SocialLogin::IsInitialized() const { return state_->initialized; }

void SocialLogin::Init(InitCallback callback) {
    state_->calls.push_back("Init");
    // Read now rather than in the completion, so later changes to the setting do not affect an
    // Init already under way.
    const bool fails = state_->settings->GetBool("social.initFails", false);
    PostCompletion(state_, [fails, callback = std::move(callback)](State& s) {
        if (!fails) s.initialized = true;
        // Runs after a failed Init too; the callback has to ask IsInitialized to learn the result.
        if (callback) callback();
    });
}

void SocialLogin::ActivateApp() {
    state_->calls.push_back("ActivateApp");
    ++state_->activations;
}

bool SocialLogin::IsLoggedIn() const { return state_->loggedIn; }

void SocialLogin::LogIn(const std::vector<std::string>& permissions, LoginCallback callback) {
    std::string record = "LogIn(";
    for (size_t i = 0; i < permissions.size(); ++i) {
        if (i > 0) record += ',';
        record += permissions[i];
    }
    state_->calls.push_back(record + ")");

    Outcome outcome;
    if (!state_->scripted.empty()) {
        // A scripted outcome is used up by one call; the next LogIn takes the following one or
        // returns to the settings.
        outcome = std::move(state_->scripted.front());
        state_->scripted.pop_front();
    } else {
        outcome = OutcomeFromSettings(*state_->settings);
    }
    // Blanks are filled before posting, so the completion carries final values and has no need of
    // the settings.
    if (outcome.kind == Outcome::Kind::Success) {
        if (outcome.userId.empty()) outcome.userId = state_->settings->Get("social.userId", "test-user");
        if (outcome.token.empty()) outcome.token = state_->settings->Get("social.token", "test-token");
    }
    PostCompletion(state_, [outcome = std::move(outcome), permissions, callback = std::move(callback)](State& s) {
        LoginResult result;
        switch (outcome.kind) {
            case Outcome::Kind::Success: {
                s.loggedIn = true;
                s.token = {outcome.userId, outcome.token};
                std::string granted;
                for (size_t i = 0; i < permissions.size(); ++i) {
                    if (i > 0) granted += ',';
                    granted += JsonQuoted(permissions[i]);
                }
                // For user "u1" and permission "email" this gives
                // {"user_id":"u1","granted_permissions":["email"]}. Every requested permission is
                // reported as granted, and the token is left out.
                result.RawResult = "{\"user_id\":" + JsonQuoted(outcome.userId) + ",\"granted_permissions\":[" + granted + "]}";
                break;
            }
            case Outcome::Kind::Error:
                result.Error = outcome.error;
                result.RawResult = "{\"error\":" + JsonQuoted(outcome.error) + "}";
                break;
            case Outcome::Kind::Cancelled:
                result.Cancelled = true;
                result.RawResult = "{\"cancelled\":true}";
                break;
        }
        if (callback) callback(result);
    });
}

// Takes effect before returning and has no completion, unlike LogIn.
void SocialLogin::LogOut() {
    state_->calls.push_back("LogOut");
    state_->loggedIn = false;
    state_->token = {};
}

std::optional<SocialLogin::AccessToken> SocialLogin::CurrentAccessToken() const {
    if (!state_->loggedIn) return std::nullopt;
    return state_->token;
}

void SocialLogin::SetInitialized(bool initialized) { state_->initialized = initialized; }

void SocialLogin::SetLoggedIn(bool loggedIn, std::string userId, std::string token) {
    state_->loggedIn = loggedIn;
    if (!loggedIn) {
        state_->token = {};
        return;
    }
    // Empty arguments fall back to the same settings and defaults that LogIn uses.
    state_->token = {userId.empty() ? state_->settings->Get("social.userId", "test-user") : std::move(userId),
                     token.empty() ? state_->settings->Get("social.token", "test-token") : std::move(token)};
}

void SocialLogin::ScriptNextLogin(Outcome outcome) { state_->scripted.push_back(std::move(outcome)); }

std::vector<std::string> SocialLogin::Calls() const { return state_->calls; }

int SocialLogin::ActivateAppCount() const { return state_->activations; }

}  // namespace engine
