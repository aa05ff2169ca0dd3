#pragma once
// Components and assets for the template, instantiation and scene tests: a component with
// a field of every kind a document can express, a few small ones that record their
// callbacks, and stand-in assets with a resolver over them.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/TemplateFormat.h"
#include "engine/core/Color.h"
#include "engine/core/Engine.h"
#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/core/Quaternion.h"
#include "engine/core/Rect.h"
#include "engine/core/Reflection.h"
#include "engine/core/SceneObject.h"
#include "engine/core/ScriptComponent.h"
#include "engine/core/Vector2.h"
#include "engine/core/Vector3.h"
#include "engine/core/Vector4.h"
#include "engine/json/Tree.h"

namespace templatetest {

// Every callback of the components below, as "Object.Type.Callback".
inline std::vector<std::string>& Calls() {
    static std::vector<std::string> calls;
    return calls;
}
inline std::vector<std::string> TakeCalls() {
    std::vector<std::string> out;
    out.swap(Calls());
    return out;
}

// A stand-in asset type, and a second one for wrong-type references.
class FakeAsset : public engine::Object {
public:
    explicit FakeAsset(std::string name) : engine::Object(std::move(name)) {}
};
class OtherAsset : public engine::Object {
public:
    explicit OtherAsset(std::string name) : engine::Object(std::move(name)) {}
};

enum class EMode { Off = 0, Slow = 1, Fast = 2 };
ZAN_ENUM(EMode, Off, Slow, Fast)

struct Burst {
    float time = 0;
    int count = 1;
    engine::Vector2 range;
    engine::Handle<engine::SceneObject> origin;
};
ZAN_RECORD(Burst, time, count, range, origin)

class Recorded : public engine::ScriptComponent {
public:
    void Awake() override { Rec("Awake"); }
    void OnEnable() override { Rec("OnEnable"); }
    void OnDisable() override { Rec("OnDisable"); }
    void OnDestroy() override { Rec("OnDestroy"); }
    void Start() override { Rec("Start"); }
    void Update() override { Rec("Update"); }

protected:
    void Rec(const char* callback) { Calls().push_back(Owner()->Name() + "." + TypeName() + "." + callback); }
};

class Marker : public Recorded {
public:
    int id = 0;
};
ZAN_COMPONENT(Marker, Recorded, id)

// A field of every kind a document can express.
class Probe : public Recorded {
public:
    bool flag = false;
    int count = 7;
    std::uint32_t bits = 0;
    std::int64_t big = 0;
    float speed = 1.5f;
    double precise = 0;
    std::string label = "default";
    EMode mode = EMode::Off;
    engine::Vector2 v2;
    engine::Vector3 v3;
    engine::Vector4 v4;
    engine::Quaternion turn;
    engine::Color tint{1, 1, 1, 1};
    engine::Rect area;
    engine::LayerField layer;
    engine::LayerMaskField mask;
    engine::Handle<engine::SceneObject> target;
    engine::Handle<Probe> peer;
    engine::Handle<Marker> marker;
    engine::Handle<engine::Transform> pivot;
    engine::Handle<FakeAsset> asset;
    std::vector<int> ids{1, 2};
    std::vector<bool> switches;
    std::vector<engine::Handle<engine::SceneObject>> targets;
    std::vector<engine::Handle<FakeAsset>> assets;
    std::vector<Burst> bursts;
    std::shared_ptr<Burst> optional;
    engine::json::Tree extra;
    float transient = 0;  // not in the table
};
ZAN_COMPONENT(Probe, Recorded, flag, count, bits, big, speed, precise, label, mode, v2, v3, v4, turn, tint, area, layer,
              mask, target, peer, marker, pivot, asset, ids, switches, targets, assets, bursts, optional, extra)

// Destroys its own object inside Awake (at once or at the end of the frame).
class SelfDestroyer : public Recorded {
public:
    bool immediate = true;
    void Awake() override {
        Rec("Awake");
        if (immediate) {
            engine::Object::DestroyImmediate(Owner());
        } else {
            engine::Object::Destroy(Owner());
        }
    }
};
ZAN_COMPONENT(SelfDestroyer, Recorded, immediate)

// Stand-in assets by path, and a resolver over them for documents.
class FakeAssets {
public:
    FakeAsset* Add(const std::string& path) {
        auto a = std::make_unique<FakeAsset>(path);
        FakeAsset* raw = a.get();
        assets_[path] = std::move(a);
        return raw;
    }
    OtherAsset* AddOther(const std::string& path) {
        auto a = std::make_unique<OtherAsset>(path);
        OtherAsset* raw = a.get();
        others_[path] = std::move(a);
        return raw;
    }
    engine::AssetResolver Resolver() {
        return [this](const engine::AssetReference& ref, const engine::ReferenceOps&) {
            std::string key = ref.builtin.empty() ? ref.path : "builtin:" + ref.builtin;
            if (!ref.subAsset.empty()) key += "#" + ref.subAsset;
            if (auto it = assets_.find(key); it != assets_.end()) return engine::AssetResolution::Found(it->second.get());
            if (auto it = others_.find(key); it != others_.end()) return engine::AssetResolution::Found(it->second.get());
            return engine::AssetResolution::Missing();
        };
    }

private:
    std::map<std::string, std::unique_ptr<FakeAsset>> assets_;
    std::map<std::string, std::unique_ptr<OtherAsset>> others_;
};

// A fresh engine, an empty call list and a known layer table per test.
class DocumentTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Engine::Reset();
        TakeCalls();
        engine::Layers::SetNames({"Default", "TransparentFX", "Ignore Raycast", "", "Water", "UI", "", "", "Player",
                                  "Enemy"});
    }
    void TearDown() override {
        engine::Engine::Reset();
        engine::Layers::Reset();
        TakeCalls();
    }

    engine::Engine& E() { return engine::Engine::Current(); }

    // Reads a template, failing the test on issues unless they are expected.
    engine::TemplateDocument Read(const std::string& text, bool scene = false,
                                  std::vector<engine::TemplateIssue>* issues = nullptr) {
        engine::TemplateReadOptions options;
        options.name = "test";
        options.scene = scene;
        options.log = false;
        options.resolveAsset = assets.Resolver();
        engine::TemplateDocument doc;
        std::vector<engine::TemplateIssue> local;
        EXPECT_TRUE(engine::ReadTemplateDocument(text, options, doc, issues ? issues : &local)) << text;
        if (issues == nullptr) {
            for (const auto& i : local) ADD_FAILURE() << i.ToString();
        }
        return doc;
    }

    FakeAssets assets;
};

}  // namespace templatetest
