#pragma once
// Localises every active image below its scene object: at its first frame it keeps
// the images whose sprite's texture is not the shared atlas "UISprite", remembers
// their texture names, and gives each the texture of the current language (the name
// + LanguageManager::Suffix(), "btn" -> "btn_cn") when one exists; again on every
// change of language. Nothing happens while localisation is off.
//
// The adapter reaches images through LanguageImageAccess, which the UI layer installs
// for its image component type; textures are loaded by LanguageManager::GetTexture2d.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Handle.h"
#include "engine/core/Object.h"
#include "engine/core/ScriptComponent.h"
#include "engine/device/SystemLanguage.h"

namespace ZanGame {

struct LanguageImageAccess {
    // Every image component on and below `root` that is active in the hierarchy.
    std::function<std::vector<engine::Component*>(engine::SceneObject* root)> findImages;
    // The name of the texture of the image's sprite; none when it has no sprite.
    std::function<std::optional<std::string>(engine::Component* image)> spriteTextureName;
    // Gives the image a new sprite covering the whole texture, pivot at (0, 0).
    std::function<void(engine::Component* image, const engine::Handle<engine::Object>& texture)> setTextureSprite;

    explicit operator bool() const { return findImages && spriteTextureName && setTextureSprite; }
};

class LanguageImgAdapter : public engine::ScriptComponent {
public:
    static constexpr std::string_view kSharedAtlasName = "UISprite";

    static void SetImageAccess(LanguageImageAccess access);

    // The images kept at the first frame and the base texture name of each.
    std::vector<engine::Handle<engine::Component>> imgs;
    std::vector<std::string> langKey;

    void Start() override;
    void OnDestroy() override;

private:
    void ApplyLanguage();
    void OnLanguageChanged(engine::SystemLanguage language);
    engine::Delegate<void(engine::SystemLanguage)> LanguageHandler();
    bool subscribed_ = false;
};

}  // namespace ZanGame
