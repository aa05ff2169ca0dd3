#pragma once
// Shared pieces of the engine core tests: a fresh engine per test and a script
// component that records its callbacks as "Object.Label.Callback".

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/core/ScriptComponent.h"

namespace enginetest {

// Every test starts and ends with a fresh engine, so components that write to
// test-local state are gone before that state is.
class EngineTest : public ::testing::Test {
protected:
    void SetUp() override { engine::Engine::Reset(); }
    void TearDown() override { engine::Engine::Reset(); }
    engine::Engine& E() { return engine::Engine::Current(); }
};

struct CallLog {
    std::vector<std::string> entries;
    void Add(std::string s) { entries.push_back(std::move(s)); }
    // The entries so far, then clears.
    std::vector<std::string> Take() {
        std::vector<std::string> out;
        out.swap(entries);
        return out;
    }
};

// Records every lifecycle and per-frame callback. `on[callback]` runs right after
// the callback is recorded, so tests can act from inside a callback.
class Recorder : public engine::ScriptComponent {
public:
    Recorder(CallLog* log, std::string label) : log_(log), label_(std::move(label)) {}

    std::map<std::string, std::function<void(Recorder&)>> on;
    const std::string& Label() const { return label_; }

    void Awake() override { Rec("Awake"); }
    void OnEnable() override { Rec("OnEnable"); }
    void OnDisable() override { Rec("OnDisable"); }
    void OnDestroy() override { Rec("OnDestroy"); }
    void Start() override { Rec("Start"); }
    void Update() override { Rec("Update"); }
    void LateUpdate() override { Rec("LateUpdate"); }
    void FixedUpdate() override { Rec("FixedUpdate"); }
    void OnApplicationPause(bool paused) override { Rec(paused ? "Pause(true)" : "Pause(false)"); }
    void OnApplicationFocus(bool focused) override { Rec(focused ? "Focus(true)" : "Focus(false)"); }
    void OnApplicationQuit() override { Rec("OnApplicationQuit"); }
    void OnTransformParentChanged() override { Rec("ParentChanged"); }
    void OnTransformChildrenChanged() override { Rec("ChildrenChanged"); }
    bool OnMessage(std::string_view name, int arg) override {
        Rec(std::string(name) + "(" + std::to_string(arg) + ")");
        return true;
    }

private:
    void Rec(const std::string& callback) {
        if (log_) log_->Add(Owner()->Name() + "." + label_ + "." + callback);
        auto it = on.find(callback);
        if (it != on.end() && it->second) {
            auto fn = it->second;  // the action may replace itself
            fn(*this);
        }
    }

    CallLog* log_;
    std::string label_;
};

inline engine::SceneObject* MakeObject(const std::string& name, engine::SceneObject* parent = nullptr,
                                       bool active = true) {
    engine::SceneObject* o = engine::SceneObject::Create(name, parent);
    if (!active) o->SetActive(false);
    return o;
}

}  // namespace enginetest
