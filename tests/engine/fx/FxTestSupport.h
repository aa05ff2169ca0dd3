#pragma once
// Shared pieces of the effects tests: a fresh engine per test, frames of an exact
// binary length (so play times add up without rounding), and a script component that
// records the particle-stopped callback and can act in Update.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/EngineTestSupport.h"
#include "engine/core/SceneObject.h"
#include "engine/core/ScriptComponent.h"

namespace fxtest {

// Seconds per test frame: a power of two, so sums are exact.
inline constexpr double kStep = 0.25;

class FxTest : public enginetest::EngineTest {
protected:
    // Runs n frames of kStep seconds each.
    void Step(int n = 1) {
        for (int i = 0; i < n; ++i) E().Frame(kStep);
    }
};

// Logs "<object>.Stopped" for OnParticleSystemStopped and the phase callbacks asked for;
// `onUpdate` runs in Update, `onLate` in LateUpdate.
class StopProbe : public engine::ScriptComponent {
public:
    explicit StopProbe(std::vector<std::string>* log) : log_(log) {}
    std::function<void()> onUpdate;
    std::function<void()> onLate;

    void Update() override {
        if (onUpdate) onUpdate();
    }
    void LateUpdate() override {
        if (log_) log_->push_back("LateUpdate");
        if (onLate) onLate();
    }
    void OnParticleSystemStopped() override {
        if (log_) log_->push_back(Owner()->Name() + ".Stopped");
    }

private:
    std::vector<std::string>* log_;
};

}  // namespace fxtest
