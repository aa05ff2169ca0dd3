#pragma once
// Counted asset handles.
//
// The resource manager hands out loaded assets inside these handles. A handle keeps the
// asset and one reference of the bundle record it came from. A handle is born with one
// reference; each Retain needs one more Release, and the last Release drops the asset and
// gives the bundle reference back. Bundle counts are bookkeeping only: no count closes a
// bundle (bundles stay open for the whole process).
//
//     std::shared_ptr<AssetRef> ref = ResourceManager::Instance()->LoadAsset("Config/MapInfo.json.txt");
//     if (ref) { use(ref->asset()); ref->Release(); }
//
// An AsyncAssetRef is also a polled wait: a routine doing `co_await handle;` resumes once
// the load is done or the handle was released.

#include <memory>
#include <string>

#include "engine/assets/Asset.h"
#include "engine/assets/AssetBundle.h"
#include "engine/assets/AssetOperation.h"
#include "engine/core/Handle.h"
#include "engine/core/Routine.h"

namespace ZanGame {

// The record of one open bundle and the number of handles holding it.
class AssetBundleRef {
public:
    explicit AssetBundleRef(engine::AssetBundle* bundle);

    int GetRefCount() const { return _refCount; }
    void Retain();
    // Below one: logs "AssetBundleRef is 0" and changes nothing.
    void Release();

    // The open bundle (none once the engine that opened it is gone).
    engine::Handle<engine::AssetBundle> assetBundle;

private:
    int _refCount = 0;
};

// What every asset handle offers.
class IAssetRef {
public:
    virtual ~IAssetRef() = default;
    virtual std::shared_ptr<AssetBundleRef> assetBundleRef() const = 0;
    virtual engine::Asset* asset() const = 0;
    virtual const std::string& url() const = 0;
    virtual const std::string& name() const = 0;
    virtual const std::string& version() const = 0;
    virtual const std::string& path() const = 0;
    virtual int refCount() const = 0;
    virtual void Retain() = 0;
    virtual void Release() = 0;
};

// A handle of a synchronously loaded asset.
class AssetRef : public IAssetRef {
public:
    // Keeps the three; count 1; the bundle record (when given) gains one reference.
    AssetRef(std::shared_ptr<AssetBundleRef> bundleRef, engine::Asset* asset, std::string path);
    // A new handle over the other's bundle record and asset, with an empty path; count 1;
    // the bundle record gains one reference.
    AssetRef(const AssetRef& other);
    AssetRef& operator=(const AssetRef&) = delete;

    std::shared_ptr<AssetBundleRef> assetBundleRef() const override { return _assetBundleRef; }
    engine::Asset* asset() const override { return _asset.Get(); }
    const std::string& url() const override { return _url; }
    const std::string& name() const override { return _name; }
    const std::string& version() const override { return _version; }
    const std::string& path() const override { return _path; }
    int refCount() const override { return _refCount; }
    void Retain() override;
    // Nothing at count 0 or below; the last reference releases the bundle record and drops
    // the asset.
    void Release() override;

    void SetAssetBundleRef(std::shared_ptr<AssetBundleRef> bundleRef) { _assetBundleRef = std::move(bundleRef); }
    void SetAsset(engine::Asset* asset) { _asset = asset; }
    void SetRefCount(int count) { _refCount = count; }

private:
    std::string _path;
    std::string _url;
    std::string _name;
    std::string _version;
    std::shared_ptr<AssetBundleRef> _assetBundleRef;
    engine::Handle<engine::Asset> _asset;
    int _refCount = 1;
};

// A handle of an asynchronous load (an asset request, or none for a scene load).
class AsyncAssetRef : public engine::CustomYield, public IAssetRef {
public:
    AsyncAssetRef(std::shared_ptr<AssetBundleRef> bundleRef, std::shared_ptr<engine::AssetOperation> request,
                  std::string path);
    AsyncAssetRef(const AsyncAssetRef&) = delete;
    AsyncAssetRef& operator=(const AsyncAssetRef&) = delete;

    // True while the load is not done and the handle is still referenced.
    bool keepWaiting() const { return !isDown() && _refCount > 0; }
    bool KeepWaiting() override { return keepWaiting(); }

    std::shared_ptr<AssetBundleRef> assetBundleRef() const override { return _assetBundleRef; }
    engine::Asset* asset() const override { return _asset.Get(); }
    const std::string& url() const override { return _url; }
    const std::string& name() const override { return _name; }
    const std::string& version() const override { return _version; }
    const std::string& path() const override { return _path; }
    int refCount() const override { return _refCount; }
    void Retain() override;
    // As AssetRef::Release; the last reference also drops the request.
    void Release() override;

    // The engine finished the request: an asset request gives its asset; then done.
    void OnAssetCompleted();
    // The editor's database mode: a still-referenced handle takes the asset; then done.
    void OnEditorAssetCompleted(engine::Asset* asset);

    const std::shared_ptr<engine::AssetOperation>& asyncOperation() const { return _asyncOperation; }
    bool isDown() const { return _isDown; }

    void SetAsyncOperation(std::shared_ptr<engine::AssetOperation> request) { _asyncOperation = std::move(request); }
    void SetAssetBundleRef(std::shared_ptr<AssetBundleRef> bundleRef) { _assetBundleRef = std::move(bundleRef); }
    void SetAsset(engine::Asset* asset) { _asset = asset; }
    void SetIsDown(bool done) { _isDown = done; }
    void SetRefCount(int count) { _refCount = count; }

private:
    std::shared_ptr<engine::AssetOperation> _asyncOperation;
    std::string _path;
    std::string _url;
    std::string _name;
    std::string _version;
    std::shared_ptr<AssetBundleRef> _assetBundleRef;
    engine::Handle<engine::Asset> _asset;
    bool _isDown = false;
    int _refCount = 1;
};

}  // namespace ZanGame
