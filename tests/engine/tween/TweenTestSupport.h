#pragma once
// Shared pieces of the tween tests: a fresh engine per test, frames of exact binary
// lengths (up to a second, uncapped), and a component holding one float to tween.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/EngineTestSupport.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/tween/Tween.h"

namespace tweentest {

// A value to tween through a getter/setter pair.
class Gauge : public engine::Component {
public:
    float value = 0.0f;
    int writes = 0;
};

inline float GetValue(Gauge& g) { return g.value; }

// Tweens `gauge` to `end` over `duration` with the given ease.
inline engine::Tween TweenGauge(Gauge* gauge, float end, float duration, engine::Ease ease = engine::Ease::Unset) {
    return engine::Tweens::To(
               gauge, [](Gauge& g) { return g.value; },
               [](Gauge& g, float v) {
                   g.value = v;
                   ++g.writes;
               },
               end, duration)
        .SetEase(ease);
}

class TweenTest : public enginetest::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        engine::Time::SetMaximumDeltaTime(1.0f);  // frames of up to a second pass uncut
    }
    // Frames of `dt` seconds (binary fractions keep the sums exact).
    void Step(double dt, int frames = 1) {
        for (int i = 0; i < frames; ++i) E().Frame(dt);
    }
    Gauge* MakeGauge(const std::string& name = "Gauge") {
        return enginetest::MakeObject(name)->AddComponent<Gauge>();
    }
    std::vector<std::string> log;
};

}  // namespace tweentest
