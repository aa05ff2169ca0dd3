#pragma once
// Asynchronous asset, bundle and scene operations and the async point that moves them.
//
// A request never completes inside the call that makes it. Requests are queued; at the
// async point (the start of frame step 5, FramePhase::Async) every pending operation is
// stepped in request order, and an operation requested in frame N completes at the async
// point of frame N + k (k = AssetDatabase::AsyncFrames(), 1 by default, fixed per request
// when it is made). Its progress rises evenly over the k frames (1/k, 2/k, ...) and reads
// 1 once done. Completion callbacks run right there, in the order they were added; the
// routines waiting on the operation resume after them in the same step.
//
// The engine completes every queued operation whether or not anyone still holds it.
//
//     auto req = bundle->LoadAsync("Assets/BundleResources/Images/UISprite.png", engine::AssetTypes::Find("Sprite"));
//     req->OnCompleted([](engine::AssetOperation& op) { use(static_cast<engine::AssetRequest&>(op).GetAsset()); });
//     co_await req;   // inside a routine
//
// Scene operations derive from AssetOperation and override Step (progress held at 0.9
// until activation is allowed, activation at the next async point).

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/AsyncOperation.h"
#include "engine/core/Handle.h"

namespace engine {

class Asset;
class AssetBundle;
struct AssetType;

class AssetOperation : public AsyncOperation, public std::enable_shared_from_this<AssetOperation> {
public:
    ~AssetOperation() override;

    // Runs at completion (main thread); a callback added after completion runs at once.
    void OnCompleted(std::function<void(AssetOperation&)> callback);

    // The frame of the request (Time::FrameCount() then) and its k.
    long long RequestFrame() const { return requestFrame_; }
    int Frames() const { return frames_; }

    // Queues an operation made by the caller; from the next frame on it is stepped at
    // each async point until it completes.
    static void Schedule(const std::shared_ptr<AssetOperation>& operation);
    // Operations queued and not yet complete (current engine).
    static size_t PendingCount();

protected:
    AssetOperation();

    // Called at each async point after the request frame, in request order, with the
    // number of frames since the request (1 at the first), until the operation is done.
    // The default raises the progress to elapsed / k and completes at k.
    virtual void Step(long long elapsedFrames);
    // The work of the request (the load itself); runs once, inside Complete, before done.
    virtual void Finish() {}
    // Finish, done (progress 1), then the completion callbacks. Idempotent.
    void Complete();

private:
    long long requestFrame_ = 0;
    int frames_ = 1;
    bool completing_ = false;
    std::vector<std::function<void(AssetOperation&)>> callbacks_;

    friend struct AsyncPointQueue;
};

// The load of one asset from a bundle (or the built-in folder). Its result is the asset,
// or null for a missing name or a type that does not match.
class AssetRequest : public AssetOperation {
public:
    AssetRequest(AssetBundle* bundle, std::string name, const AssetType* type);
    // The loaded asset once done (null before, and null when nothing matched).
    Asset* GetAsset() const;
    const std::string& AssetName() const { return name_; }

protected:
    void Finish() override;

private:
    std::string bundleName_;
    std::string name_;
    const AssetType* type_;
    Handle<Asset> asset_;
};

// The asynchronous open of a bundle file. Its result is the bundle, or null.
class BundleRequest : public AssetOperation {
public:
    explicit BundleRequest(std::string filePath);
    AssetBundle* GetBundle() const;
    const std::string& FilePath() const { return filePath_; }

protected:
    void Finish() override;

private:
    std::string filePath_;
    Handle<AssetBundle> bundle_;
};

}  // namespace engine
