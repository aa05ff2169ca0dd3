#pragma once
// A long-running operation a routine can wait for (`co_await op;`). Loaders and
// requests derive from it and mark it done on the main thread; a waiting routine
// resumes in the first routine phase after that.

#include <algorithm>

namespace engine {

class AsyncOperation {
public:
    AsyncOperation() = default;
    AsyncOperation(const AsyncOperation&) = delete;
    AsyncOperation& operator=(const AsyncOperation&) = delete;
    virtual ~AsyncOperation() = default;

    bool IsDone() const { return done_; }
    // 0..1; 1 once done.
    float Progress() const { return done_ ? 1.0f : progress_; }

    // Clamped to [0, 1]; NaN reads as 0.
    void SetProgress(float progress) { progress_ = progress >= 0.0f ? std::min(progress, 1.0f) : 0.0f; }
    void MarkDone() {
        done_ = true;
        progress_ = 1.0f;
    }

private:
    bool done_ = false;
    float progress_ = 0.0f;
};

}  // namespace engine
