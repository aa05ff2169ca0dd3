/*
 * Counts the references behind loaded assets on two levels. A handle takes one reference on its
 * bundle record when built and returns it when its own count reaches zero. Retaining a handle
 * leaves the record alone: after one Retain the handle stands at 2 and needs two Releases, while
 * its share of the record stays 1.
 */
#include "assets/AssetRef.h"

#include "engine/core/Log.h"

namespace ZanGame {

// ---- AssetBundleRef ----

AssetBundleRef::AssetBundleRef(engine::AssetBundle* bundle) : assetBundle(bundle) {}

void AssetBundleRef::Retain() { ++_refCount; }

void AssetBundleRef::Release() {
    if (_refCount <= 0) {
        engine::Log::Warning("AssetBundleRef is 0");
        return;
    }
    --_refCount;
}

// ---- AssetRef ----

AssetRef::AssetRef(std::shared_ptr<AssetBundleRef> bundleRef, engine::Asset* asset, std::string path)
    : _path(std::move(path)), _assetBundleRef(std::move(bundleRef)), _asset(asset) {
    if (_assetBundleRef) _assetBundleRef->Retain();
}

AssetRef::AssetRef(const AssetRef& other)
    : IAssetRef(), _assetBundleRef(other._assetBundleRef), _asset(other._asset) {
    if (_assetBundleRef) _assetBundleRef->Retain();
}

void AssetRef::Retain() { ++_refCount; }

void AssetRef::Release() {
    if (_refCount <= 0) return;
    --_refCount;
    if (_refCount > 0) return;
    if (_assetBundleRef) {
        _assetBundleRef->Release();
        _assetBundleRef.reset();
    }
    _asset.Reset();
}

// ---- AsyncAssetRef ----

AsyncAssetRef::AsyncAssetRef(std::shared_ptr<AssetBundleRef> bundleRef, std::shared_ptr<engine::AssetOperation> request,
                             std::string path)
    : _asyncOperation(std::move(request)), _path(std::move(path)), _assetBundleRef(std::move(bundleRef)) {
    if (_assetBundleRef) _assetBundleRef->Retain();
}

void AsyncAssetRef::Retain() { ++_refCount; }

void AsyncAssetRef::Release() {
    if (_refCount <= 0) return;
    --_refCount;
    if (_refCount > 0) return;
    if (_assetBundleRef) {
        _assetBundleRef->Release();
        _assetBundleRef.reset();
    }
    _asset.Reset();
    _asyncOperation.reset();
}

void AsyncAssetRef::OnAssetCompleted() {
    // A scene load's operation is not an asset request, so the cast gives null and the asset stays
    // empty. The handle is still marked done, which lets a waiting routine resume.
    if (auto* request = dynamic_cast<engine::AssetRequest*>(_asyncOperation.get())) _asset = request->GetAsset();
    _isDown = true;
}

void AsyncAssetRef::OnEditorAssetCompleted(engine::Asset* asset) {
    // A handle at zero must not take the asset, because Release returns early there and would not
    // drop it.
    if (_refCount > 0) _asset = asset;
    _isDown = true;
}

}  // namespace ZanGame
