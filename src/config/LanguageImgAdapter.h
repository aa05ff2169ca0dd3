#pragma once
// Localises every active image below its scene object: at its first frame it keeps
// the images whose sprite's texture is not the shared atlas "UISprite", remembers
// their texture names, and gives each the texture of the current language (the name
// + LanguageManager::Suffix(), "btn" -> "btn_cn") when one exists; again on every
// change of language. Nothing happens while localisation is off.
//
// DOAllColor fades the kept images between two colours; start it on a host:
//
//     adapter->StartRoutine(
//         adapter->DOAllColor(engine::Ease::Linear, engine::Color::Clear(), engine::Color::White()));
//
// The adapter reaches images through LanguageImageAccess; start-up installs the one
// for the UI's engine::Image together with a texture loader for
// LanguageManager::GetTexture2d (InstallLanguageUiAccess, LanguageUiAccess.h).

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Color.h"
#include "engine/core/Event.h"
#include "engine/core/Handle.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/core/ScriptComponent.h"
#include "engine/device/SystemLanguage.h"
#include "engine/tween/Ease.h"

namespace ZanGame {

struct LanguageImageAccess {
    // Every image component on and below `root` that is active in the hierarchy.
    std::function<std::vector<engine::Component*>(engine::SceneObject* root)> findImages;
    // The name of the texture of the image's sprite; none when it has no sprite.
    std::function<std::optional<std::string>(engine::Component* image)> spriteTextureName;
    // Gives the image a new sprite covering the whole texture, pivot at (0, 0).
    std::function<void(engine::Component* image, const engine::Handle<engine::Object>& texture)> setTextureSprite;

    // Sets the image's colour to `start` at once, then tweens it to `end` over `seconds`
    // of scaled time with `ease`. Optional: DOAllColor does nothing without it.
    std::function<void(engine::Component* image, engine::Color start, engine::Color end, float seconds,
                       engine::Ease ease)>
        tweenColor;

    explicit operator bool() const { return findImages && spriteTextureName && setTextureSprite; }
};

class LanguageImgAdapter : public engine::ScriptComponent {
public:
    static constexpr std::string_view kSharedAtlasName = "UISprite";

    // DOAllColor: the wait before the tweens start and their length, in seconds of scaled time.
    static constexpr float kColorDelaySeconds = 1.0f;
    static constexpr float kColorTweenSeconds = 5.0f;

    static void SetImageAccess(LanguageImageAccess access);

    // The images kept at the first frame and the base texture name of each.
    std::vector<engine::Handle<engine::Component>> imgs;
    std::vector<std::string> langKey;

    void Start() override;
    void OnDestroy() override;

    // A routine: waits kColorDelaySeconds, then gives every kept image (one still alive)
    // the start colour and tweens it to the end colour over kColorTweenSeconds with
    // `ease`. Ends without effect when the adapter is gone by then.
    engine::Routine DOAllColor(engine::Ease ease, engine::Color startColor, engine::Color endColor);

private:
    static engine::Routine RunAllColor(engine::Handle<LanguageImgAdapter> self, engine::Ease ease,
                                       engine::Color startColor, engine::Color endColor);
    void ApplyLanguage();
    void OnLanguageChanged(engine::SystemLanguage language);
    engine::Delegate<void(engine::SystemLanguage)> LanguageHandler();
    bool subscribed_ = false;
};

}  // namespace ZanGame
