/*
 * Swaps the sprites of a scene object's images for textures of the current language. Start
 * collects the images and their base texture names in two parallel lists, applies the language
 * once and subscribes to the language event; each later change runs ApplyLanguage over the same
 * lists. The image functions are shared by all adapters and must be installed before Start runs,
 * or that adapter keeps no images and does not subscribe.
 */
#include "config/LanguageImgAdapter.h"

#include "config/LanguageManager.h"
#include "engine/core/Log.h"

namespace ZanGame {

namespace {

// Created on first use and never deleted, so it stays valid even for code that runs during static
// destruction.
LanguageImageAccess& Access() {
    static auto* access = new LanguageImageAccess();
    return *access;
}

// The sprite's texture name when the image has a sprite of its own texture.
std::optional<std::string> LocalisableTexture(const LanguageImageAccess& access, engine::Component* image) {
    std::optional<std::string> name = access.spriteTextureName(image);
    if (!name || *name == LanguageImgAdapter::kSharedAtlasName) return std::nullopt;
    return name;
}

}  // namespace

void LanguageImgAdapter::SetImageAccess(LanguageImageAccess access) { Access() = std::move(access); }

void LanguageImgAdapter::Start() {
    if (!LanguageManager::LocalisationOn()) return;
    const LanguageImageAccess& access = Access();
    if (!access) {
        engine::Log::Error("LanguageImgAdapter on {0}: no image component access is installed", Name());
        return;
    }
    imgs.clear();
    langKey.clear();
    for (engine::Component* image : access.findImages(Owner())) {
        std::optional<std::string> texture = LocalisableTexture(access, image);
        if (!texture) continue;
        imgs.emplace_back(image);
        // Recorded before ApplyLanguage swaps anything, so "btn" stays the base name. Read after a
        // swap it could be "btn_cn", and the next language would then ask for "btn_cn_en".
        langKey.push_back(*texture);
    }
    ApplyLanguage();
    LanguageManager::OnChangeLanguage.Add(LanguageHandler());
    subscribed_ = true;
}

void LanguageImgAdapter::ApplyLanguage() {
    const LanguageImageAccess& access = Access();
    if (!access) return;
    for (std::size_t i = 0; i < imgs.size() && i < langKey.size(); ++i) {
        engine::Component* image = imgs[i].Get();
        // Since Start the image may have been destroyed, lost its sprite or moved to the shared
        // atlas. Skipping it by index keeps the two lists paired.
        if (image == nullptr || !LocalisableTexture(access, image)) continue;
        engine::Handle<engine::Object> texture = LanguageManager::GetTexture2d(langKey[i]);
        // Without a texture for this language the image keeps the sprite it shows now.
        if (texture) access.setTextureSprite(image, texture);
    }
}

void LanguageImgAdapter::OnLanguageChanged(engine::SystemLanguage) { ApplyLanguage(); }

engine::Routine LanguageImgAdapter::DOAllColor(engine::Ease ease, engine::Color startColor, engine::Color endColor) {
    // The routine gets a handle instead of `this`, because the adapter can be destroyed during the
    // wait.
    return RunAllColor(engine::Handle<LanguageImgAdapter>(this), ease, startColor, endColor);
}

engine::Routine LanguageImgAdapter::RunAllColor(engine::Handle<LanguageImgAdapter> self, engine::Ease ease,
                                                engine::Color startColor, engine::Color endColor) {
    co_await engine::WaitForSeconds(kColorDelaySeconds);
    LanguageImgAdapter* adapter = self.Get();
    if (adapter == nullptr) co_return;
    const LanguageImageAccess& access = Access();
    if (!access.tweenColor) {
        engine::Log::Error("LanguageImgAdapter on {0}: no image colour access is installed", adapter->Name());
        co_return;
    }
    // Copied: a tween callback could change the list.
    std::vector<engine::Handle<engine::Component>> images = adapter->imgs;
    for (const engine::Handle<engine::Component>& handle : images) {
        if (engine::Component* image = handle.Get()) {
            access.tweenColor(image, startColor, endColor, kColorTweenSeconds, ease);
        }
    }
}

// Keyed by the adapter, and safe should the adapter be freed without its OnDestroy.
engine::Delegate<void(engine::SystemLanguage)> LanguageImgAdapter::LanguageHandler() {
    engine::Handle<LanguageImgAdapter> self(this);
    return engine::Delegate<void(engine::SystemLanguage)>::WithKey(
        static_cast<const void*>(this), [self](engine::SystemLanguage language) {
            if (LanguageImgAdapter* adapter = self.Get()) adapter->OnLanguageChanged(language);
        });
}

void LanguageImgAdapter::OnDestroy() {
    // Start may have returned early, and then there is nothing to remove.
    if (!subscribed_) return;
    // This builds a new delegate, which stands for the one added in Start because both carry the
    // adapter's address as key.
    LanguageManager::OnChangeLanguage.Remove(LanguageHandler());
    subscribed_ = false;
}

}  // namespace ZanGame
