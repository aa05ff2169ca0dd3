/*
 * Supplies the engine-specific half of the localisation adapters: small functions that cast a
 * plain component to Text or Image and act on it, plus a texture search over the open bundles.
 * InstallLanguageUiAccess hands them to the two adapters and the language manager.
 * LanguageTextAdapter::Start logs an error and gives up without an access, so installation has to
 * come before the first adapter starts.
 */
#include "config/LanguageUiAccess.h"

#include <string>

#include "config/LanguageManager.h"
#include "engine/assets/Asset.h"
#include "engine/assets/AssetBundle.h"
#include "engine/assets/Texture.h"
#include "engine/core/Log.h"
#include "engine/core/Rect.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Vector2.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiTweens.h"

namespace ZanGame {

LanguageTextAccess UiTextAccess() {
    return LanguageTextAccess::Of<engine::Text>([](const engine::Text& t) { return t.GetText(); },
                                                [](engine::Text& t, const std::string& s) { t.SetText(s); });
}

LanguageImageAccess UiImageAccess() {
    LanguageImageAccess access;
    access.findImages = [](engine::SceneObject* root) {
        std::vector<engine::Image*> found = root->GetComponentsInChildren<engine::Image>(false);
        return std::vector<engine::Component*>(found.begin(), found.end());
    };
    // The casts in these functions are unchecked, so they must be given only components that
    // findImages returned. An image without a sprite, or a sprite without a texture, yields no
    // name.
    access.spriteTextureName = [](engine::Component* c) -> std::optional<std::string> {
        const engine::Sprite* sprite = static_cast<engine::Image*>(c)->GetSprite();
        const engine::Texture2D* texture = sprite ? sprite->GetTexture() : nullptr;
        if (texture == nullptr) return std::nullopt;
        return texture->Name();
    };
    access.setTextureSprite = [](engine::Component* c, const engine::Handle<engine::Object>& texture) {
        auto* image = static_cast<engine::Image*>(c);
        // An empty handle also ends up null here, which is why the warning has a "(none)" case.
        auto* texture2d = dynamic_cast<engine::Texture2D*>(texture.Get());
        if (texture2d == nullptr) {
            engine::Log::Warning("LanguageImgAdapter: {0} is no 2D texture; the image {1} keeps its sprite",
                                 texture ? texture->Name() : std::string("(none)"), image->Name());
            return;
        }
        // Covers the texture from corner to corner: one of 256 by 128 gives the rectangle (0, 0,
        // 256, 128).
        engine::Rect whole(0.0f, 0.0f, static_cast<float>(texture2d->Width()), static_cast<float>(texture2d->Height()));
        // When no sprite can be created the image keeps the one it has.
        if (engine::Sprite* sprite = engine::Sprite::Create(texture2d, whole, engine::Vector2(0.0f, 0.0f))) {
            image->SetSprite(sprite);
        }
    };
    access.tweenColor = [](engine::Component* c, engine::Color start, engine::Color end, float seconds,
                           engine::Ease ease) {
        auto* image = static_cast<engine::Image*>(c);
        // The tween is given only the end colour, so the start colour has to be on the image
        // before it begins.
        image->SetColor(start);
        engine::TweenColor(image, end, seconds).SetEase(ease);
    };
    return access;
}

engine::Handle<engine::Object> FindBundleTexture(std::string_view name) {
    const engine::AssetType* textureType = engine::AssetTypes::Of<engine::Texture2D>();
    // Both sides are lowered before comparing, so "Title_EN" finds an entry whose path ends in
    // "title_en.png".
    const std::string wanted = engine::AssetLower(name);
    if (wanted.empty()) return {};
    for (engine::AssetBundle* bundle : engine::AssetDatabase::Current().Bundles()) {
        for (const engine::BundleEntry& entry : bundle->Entries()) {
            if (engine::AssetLower(engine::AssetNameOfPath(entry.path)) != wanted) continue;
            // Entries of different types may share a file name; checking the type by path first
            // avoids loading one that is no texture.
            if (engine::AssetTypes::ForPath(entry.path) != textureType) continue;
            // A texture that fails to load does not end the search; later entries and bundles are
            // still tried.
            if (engine::Texture2D* texture = bundle->Load<engine::Texture2D>(entry.name)) {
                return engine::Handle<engine::Object>(texture);
            }
        }
    }
    return {};
}

void InstallLanguageUiAccess() {
    LanguageTextAdapter::SetTextAccess(UiTextAccess());
    LanguageImgAdapter::SetImageAccess(UiImageAccess());
    LanguageManager::SetTextureLoader([](const std::string& name) { return FindBundleTexture(name); });
}

}  // namespace ZanGame
