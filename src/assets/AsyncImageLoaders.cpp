/*
 * Two components request an image asset by path and put it into the UI image on their own object.
 * LoadAsync asks the ResourceManager for a counted handle, and the completion comes back through a
 * weak engine handle to SpriteLoaded, which stores the handle and sets the picture. The stored
 * handle is released when another load replaces it or in OnDestroy.
 */
#include "assets/AsyncImageLoaders.h"

#include "assets/ResourceManager.h"
#include "engine/assets/Texture.h"
#include "engine/ui/Image.h"

namespace ZanGame {

namespace {

// The completion reaches a loader only while it lives.
template <class Loader>
ResourceManager::AsyncCallback CallbackTo(Loader* loader) {
    engine::Handle<Loader> target(loader);
    return [target](std::shared_ptr<AsyncAssetRef> handle) {
        if (Loader* live = target.Get()) live->SpriteLoaded(std::move(handle));
    };
}

}  // namespace

// ---- AsyncSpriteLoader ----

void AsyncSpriteLoader::LoadAsync(const std::string& path) {
    // A handle of the same path is held until the new request has been made; a different path
    // gives it up first.
    if (_assetRef && _assetRef->path() != path) {
        _assetRef->Release();
        _assetRef.reset();
        _path.clear();
    }
    _path = path;
    ResourceManager* resources = ResourceManager::Instance();
    if (resources == nullptr) return;
    std::shared_ptr<AsyncAssetRef> handle =
        resources->LoadAssetAsync(_path, engine::AssetTypes::Of<engine::Sprite>(), CallbackTo(this));
    // A handle of the same path held before is replaced; its own load still completes it.
    if (_assetRef && _assetRef != handle) _assetRef->Release();
    _assetRef = std::move(handle);
}

void AsyncSpriteLoader::SpriteLoaded(std::shared_ptr<AsyncAssetRef> handle) {
    _assetRef = handle;
    auto* image = Owner() ? Owner()->GetComponent<engine::Image>() : nullptr;
    if (image == nullptr) return;
    engine::Asset* asset = handle ? handle->asset() : nullptr;
    // A null asset and one of another type both cast to null, so either clears the sprite.
    image->SetSprite(dynamic_cast<engine::Sprite*>(asset));
}

void AsyncSpriteLoader::OnDestroy() {
    // The reset makes a second call harmless: it finds no handle to release.
    if (_assetRef) _assetRef->Release();
    _assetRef.reset();
}

// ---- AsyncTextureLoader ----

void AsyncTextureLoader::LoadAsync(const std::string& path) {
    // Unlike the sprite loader, this gives the old handle back before the request even when the
    // path is the same.
    if (_assetRef) {
        _assetRef->Release();
        _assetRef.reset();
    }
    ResourceManager* resources = ResourceManager::Instance();
    if (resources == nullptr) return;
    _assetRef = resources->LoadAssetAsync(path, engine::AssetTypes::Of<engine::Texture2D>(), CallbackTo(this));
}

void AsyncTextureLoader::SpriteLoaded(std::shared_ptr<AsyncAssetRef> handle) {
    _assetRef = handle;
    auto* image = Owner() ? Owner()->GetComponent<engine::RawImage>() : nullptr;
    if (image == nullptr) return;
    engine::Asset* asset = handle ? handle->asset() : nullptr;
    image->SetTexture(dynamic_cast<engine::Texture2D*>(asset));
}

void AsyncTextureLoader::OnDestroy() {
    if (_assetRef) _assetRef->Release();
    _assetRef.reset();
}

}  // namespace ZanGame
