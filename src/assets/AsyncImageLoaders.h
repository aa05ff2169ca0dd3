#pragma once
// Components that fill a UI image or raw image from an asset path asynchronously.
//
//     obj->AddComponent<AsyncSpriteLoader>()->LoadAsync("Images/Item/coin.png");
//
// Each keeps the counted handle of its load and gives it back when it loads something
// else or when its object is destroyed. A path that maps to no bundle leaves the image
// as it was; a loaded asset of the wrong kind clears it.

#include <memory>
#include <string>

#include "assets/AssetRef.h"
#include "engine/core/Reflection.h"
#include "engine/core/ScriptComponent.h"

namespace ZanGame {

// On an object with an engine::Image.
class AsyncSpriteLoader : public engine::ScriptComponent {
public:
    const std::string& Path() const { return _path; }
    const std::shared_ptr<AsyncAssetRef>& assetRef() const { return _assetRef; }

    void LoadAsync(const std::string& path);
    // Keeps the handle and shows its asset when it is a sprite (else none).
    void SpriteLoaded(std::shared_ptr<AsyncAssetRef> handle);

    void OnDestroy() override;

private:
    std::string _path;
    std::shared_ptr<AsyncAssetRef> _assetRef;
};
ZAN_COMPONENT(AsyncSpriteLoader, engine::ScriptComponent)

// On an object with an engine::RawImage.
class AsyncTextureLoader : public engine::ScriptComponent {
public:
    const std::shared_ptr<AsyncAssetRef>& assetRef() const { return _assetRef; }

    void LoadAsync(const std::string& path);
    // Keeps the handle and shows its asset when it is a 2D texture (else none).
    void SpriteLoaded(std::shared_ptr<AsyncAssetRef> handle);

    void OnDestroy() override;

private:
    std::shared_ptr<AsyncAssetRef> _assetRef;
};
ZAN_COMPONENT(AsyncTextureLoader, engine::ScriptComponent)

}  // namespace ZanGame
