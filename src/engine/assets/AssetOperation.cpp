/*
 * Runs asynchronous loads as operations that finish a set number of frames after they were
 * requested. Schedule puts an operation in the engine's queue, and a hook on the async phase steps
 * the queue once per run. Step reports progress until the frame count is reached, then Complete
 * calls the subclass's Finish, marks the operation done and runs the callbacks. The loading itself
 * happens synchronously inside Finish, on whichever frame that falls.
 */
#include "engine/assets/AssetOperation.h"

#include <algorithm>

#include "engine/assets/Asset.h"
#include "engine/assets/AssetBundle.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace engine {

// The pending operations of one engine, stepped at its async point.
struct AsyncPointQueue {
    std::vector<std::shared_ptr<AssetOperation>> pending;  // request order
    int hook = 0;

    static void Run() {
        Engine* engine = &Engine::Current();
        AsyncPointQueue& q = engine->Service<AsyncPointQueue>();
        const long long frame = Time::FrameCount();
        // Operations requested during this step wait for a later frame.
        std::vector<std::shared_ptr<AssetOperation>> batch = q.pending;
        // The batch is a copy of the queue, so a callback that schedules more work cannot disturb
        // this loop, and its shared pointers keep each operation alive while it is stepped.
        for (const auto& op : batch) {
            if (op->IsDone()) continue;
            const long long elapsed = frame - op->requestFrame_;
            // An operation requested earlier in this same frame has an elapsed count of 0 and
            // waits for the next one.
            if (elapsed < 1) continue;
            try {
                op->Step(elapsed);
            } catch (const std::exception& ex) {
                Log::Error("Exception in an asynchronous operation: {0}", ex.what());
                // Completing after an exception keeps a failed operation from staying in the queue
                // and being stepped again each frame.
                op->Complete();
            } catch (...) {
                Log::Error("Exception in an asynchronous operation: unknown exception");
                op->Complete();
            }
        }
        auto& p = engine->Service<AsyncPointQueue>().pending;
        p.erase(std::remove_if(p.begin(), p.end(), [](const auto& op) { return op->IsDone(); }), p.end());
    }
};

// The frame count is fixed at construction, so a later SetAsyncFrames affects new operations and
// not this one.
AssetOperation::AssetOperation() : requestFrame_(Time::FrameCount()), frames_(AssetDatabase::AsyncFrames()) {}

AssetOperation::~AssetOperation() = default;

// The hook is added with the first operation and its id kept, so the queue is stepped by one hook.
// Scheduling an operation that is already pending changes nothing.
void AssetOperation::Schedule(const std::shared_ptr<AssetOperation>& operation) {
    if (!operation || operation->IsDone()) return;
    Engine& engine = Engine::Current();
    AsyncPointQueue& q = engine.Service<AsyncPointQueue>();
    if (q.hook == 0) q.hook = engine.AddHook(FramePhase::Async, [] { AsyncPointQueue::Run(); });
    if (std::find(q.pending.begin(), q.pending.end(), operation) == q.pending.end()) q.pending.push_back(operation);
}

size_t AssetOperation::PendingCount() {
    const AsyncPointQueue* q = Engine::Current().FindService<AsyncPointQueue>();
    if (!q) return 0;
    return static_cast<size_t>(
        std::count_if(q->pending.begin(), q->pending.end(), [](const auto& op) { return !op->IsDone(); }));
}

// On a finished operation the callback runs at once, inside this call; otherwise it waits for
// Complete.
void AssetOperation::OnCompleted(std::function<void(AssetOperation&)> callback) {
    if (!callback) return;
    if (IsDone()) {
        callback(*this);
        return;
    }
    callbacks_.push_back(std::move(callback));
}

// With 3 frames and a request in frame 10, frame 11 sets progress to 1/3, frame 12 to 2/3, and
// frame 13 completes.
void AssetOperation::Step(long long elapsedFrames) {
    if (elapsedFrames >= frames_) {
        Complete();
        return;
    }
    SetProgress(static_cast<float>(elapsedFrames) / static_cast<float>(frames_));
}

void AssetOperation::Complete() {
    // The second flag stops a nested call made from within Finish, when the operation is not yet
    // marked done.
    if (IsDone() || completing_) return;
    completing_ = true;
    auto keep = weak_from_this().lock();  // a callback may drop the last outside reference
    try {
        Finish();
    } catch (const std::exception& ex) {
        Log::Error("Exception while completing an asynchronous operation: {0}", ex.what());
    }
    // Marked done even if Finish threw, and before the callbacks, so they see a finished
    // operation.
    MarkDone();
    std::vector<std::function<void(AssetOperation&)>> callbacks;
    // The list is moved out first. A callback that registers another one finds the operation done
    // and has it run immediately, so the list being walked does not change.
    callbacks.swap(callbacks_);
    for (auto& cb : callbacks) {
        try {
            cb(*this);
        } catch (const std::exception& ex) {
            Log::Error("Exception in a completion callback: {0}", ex.what());
        } catch (...) {
            Log::Error("Exception in a completion callback: unknown exception");
        }
    }
    completing_ = false;
}

// Keeps the bundle's name rather than its pointer; Finish looks the bundle up again, and the asset
// stays null if it is not found.
AssetRequest::AssetRequest(AssetBundle* bundle, std::string name, const AssetType* type)
    : bundleName_(bundle ? bundle->BundleName() : std::string()), name_(std::move(name)), type_(type) {}

Asset* AssetRequest::GetAsset() const { return asset_.Get(); }

void AssetRequest::Finish() {
    AssetBundle* bundle = AssetDatabase::Current().FindBundle(bundleName_);
    if (bundle) asset_ = bundle->Load(name_, type_);
}

BundleRequest::BundleRequest(std::string filePath) : filePath_(std::move(filePath)) {}

AssetBundle* BundleRequest::GetBundle() const { return bundle_.Get(); }

// Opens the file now, or gets the bundle already open for that path; a failed open leaves a null
// bundle and the operation still completes.
void BundleRequest::Finish() { bundle_ = AssetDatabase::Current().OpenBundle(filePath_); }

}  // namespace engine
