/*
 * Lets a test build its animation data in code and step time by hand. Parameters, states and
 * layers are made as plain structs and passed to Controller, while Clip and Controller hand the
 * finished asset to the current asset database and return a pointer the test must not delete.
 * Frames then drives the engine, and a Listener appends what it receives to a vector of strings
 * that the test compares as a whole. Assets have to be built after the fixture's SetUp has reset
 * the engine.
 */
#pragma once
// Shared pieces of the animation tests: a fresh engine per test, clips and controllers
// built in code (owned by the engine's asset database), frames of an exact delta, and
// a script that records the messages and animator callbacks it receives.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/assets/AnimationClip.h"
#include "engine/assets/AnimatorController.h"
#include "engine/assets/Asset.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/core/ScriptComponent.h"

namespace animtest {

// Frames of 1/8 s: exact in binary, so times compare exactly.
inline constexpr double kStep = 0.125;

// Resets on both sides, so a test neither inherits engine state nor leaves any behind. A derived
// fixture that overrides SetUp has to call this one before it creates objects.
class AnimTest : public ::testing::Test {
protected:
    void SetUp() override { engine::Engine::Reset(); }
    void TearDown() override { engine::Engine::Reset(); }

    // With the default step, 8 frames make one second and 10 make 1.25 s.
    static void Frames(int count, double delta = kStep) {
        for (int i = 0; i < count; ++i) engine::Engine::Current().Frame(delta);
    }

    // The name becomes the file name in the asset path, and tests look up the clip's state by that
    // same name, so two clips on one player need different names.
    static engine::AnimationClip* Clip(const std::string& name, float length,
                                       engine::WrapMode wrap = engine::WrapMode::Default,
                                       std::vector<engine::AnimationCurve> curves = {},
                                       std::vector<engine::AnimationEvent> events = {}) {
        return engine::AssetDatabase::Current().Adopt(std::make_unique<engine::AnimationClip>(
            "Assets/BundleResources/Anim/" + name + ".anim", length, 60.0f, wrap, std::move(curves),
            std::move(events)));
    }

    static engine::AnimatorController* Controller(const std::string& name,
                                                  std::vector<engine::AnimatorParameter> parameters,
                                                  std::vector<engine::AnimatorLayer> layers,
                                                  std::vector<engine::AimRigBone> rig = {}) {
        return engine::AssetDatabase::Current().Adopt(std::make_unique<engine::AnimatorController>(
            "Assets/BundleResources/Anim/" + name + ".controller", std::move(parameters), std::move(layers),
            std::move(rig)));
    }

    static engine::AnimatorState State(const std::string& name, engine::AnimationClip* clip, float speed = 1.0f) {
        engine::AnimatorState s;
        s.name = name;
        s.clip = clip;
        s.speed = speed;
        return s;
    }

    static engine::AnimatorLayer Layer(const std::string& name, std::vector<engine::AnimatorState> states,
                                       float weight = 1.0f, int defaultState = 0, bool ikPass = false) {
        engine::AnimatorLayer l;
        l.name = name;
        l.weight = weight;
        l.states = std::move(states);
        // An empty layer gets -1 whatever index was passed, since there is no state to point at.
        // The test reads l.states because the parameter has already been moved from.
        l.defaultState = l.states.empty() ? -1 : defaultState;
        l.ikPass = ikPass;
        return l;
    }

    static engine::AnimatorParameter Param(const std::string& name, engine::AnimatorParameterType type) {
        engine::AnimatorParameter p;
        p.name = name;
        p.type = type;
        return p;
    }
};

// Records "name(arg)" for messages and "Move" / "IK(layer)" for animator callbacks.
class Listener : public engine::ScriptComponent {
public:
    // The log is borrowed and has to outlive the component.
    explicit Listener(std::vector<std::string>* log) : log_(log) {}
    std::function<void(std::string_view)> onMessage;

    bool OnMessage(std::string_view name, int arg) override {
        log_->push_back(std::string(name) + "(" + std::to_string(arg) + ")");
        // Runs after the message is recorded, so a handler that stops or destroys the player still
        // leaves its own trigger in the log.
        if (onMessage) onMessage(name);
        return true;
    }
    void OnAnimatorMove() override { log_->push_back("Move"); }
    void OnAnimatorIK(int layer) override { log_->push_back("IK(" + std::to_string(layer) + ")"); }

private:
    std::vector<std::string>* log_;
};

}  // namespace animtest
