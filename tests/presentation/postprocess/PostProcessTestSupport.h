#pragma once
// Shared pieces of the post-processing tests: a fresh engine per test with the game's
// shader declarations and a shader registry listing the post-processing shaders, a
// 1000 x 600 screen, device answers from settings, and a camera carrying a manager.

#include <gtest/gtest.h>

#include <fstream>
#include <initializer_list>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "base/Singleton.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/device/DeviceServices.h"
#include "engine/json/Tree.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderRecorder.h"
#include "engine/render/Screen.h"
#include "engine/render/Shader.h"
#include "engine/setup/EngineSetup.h"
#include "presentation/boot/BootSetup.h"
#include "presentation/boot/CookShaders.h"
#include "presentation/postprocess/PPEffects.h"
#include "presentation/postprocess/PPManager.h"
#include "presentation/postprocess/PostProcessSetup.h"

namespace pptest {

inline void InstallSettings(std::initializer_list<std::pair<std::string, std::string>> values) {
    engine::DeviceSettings settings;
    settings.Set("paths.data", std::string(ZAN_BINARY_DIR) + "/tests/presentation/postprocess/device-data");
    for (const auto& [key, value] : values) settings.Set(key, value);
    engine::DeviceServices::Install(std::make_unique<engine::DeviceServices>(std::move(settings)));
}

// The game's shader declarations, as start-up registers them.
inline void RegisterSampleShaders() {
    std::ifstream in(std::string(ZAN_SOURCE_DIR) + "/content/Resources/Shaders/GameShaders.json");
    std::stringstream text;
    text << in.rdbuf();
    std::string error;
    ASSERT_TRUE(engine::Shader::RegisterJson(text.str(), &error)) << error;
}

class PostProcessTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::DeviceServices::Install(nullptr);
        engine::Engine::Reset();
        engine::RegisterAllEngineComponents();
        ZanGame::RegisterBootComponents();
        RegisterPostProcessComponents();
        RegisterSampleShaders();
        engine::Screen::SetResolution(1000, 600, true);
        MakeRegistry();
    }
    void TearDown() override {
        ZanGame::Singletons::DestroyAll();
        engine::Engine::Reset();
        engine::DeviceServices::Install(nullptr);
    }

    engine::Engine& E() { return engine::Engine::Current(); }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) E().Frame();
    }
    long long Frame() const { return engine::Time::FrameCount(); }

    // The shader registry as the application scene lists it.
    static void MakeRegistry() {
        engine::SceneObject* o = engine::SceneObject::Create("Shaders");
        o->SetActive(false);
        auto* registry = o->AddComponent<ZanGame::CookShaders>();
        engine::json::Tree names;
        names.MutableElements();
        for (const char* n : {"PP/Compose", "PP/Bloom", "PP/Bokeh", "PP/SunShafts", "PP/ScreenBlur"}) {
            names.PushBack(engine::json::Tree(std::string(n)));
        }
        registry->shaderNames = names;
        o->SetActive(true);
    }

    // A camera object (inactive while its parts are added) with a manager; `build` adds
    // effects to the object and fills the list before the object wakes.
    template <class Build>
    PPManager* MakeManager(Build build, const std::string& name = "Cam") {
        engine::SceneObject* o = engine::SceneObject::Create(name);
        o->SetActive(false);
        o->AddComponent<engine::Camera>();
        auto* manager = o->AddComponent<PPManager>();
        build(*o, *manager);
        o->SetActive(true);
        return manager;
    }
    PPManager* MakeManager() {
        return MakeManager([](engine::SceneObject&, PPManager&) {});
    }

    template <class T>
    static T* AddEffect(engine::SceneObject& o, PPManager& m) {
        T* effect = o.AddComponent<T>();
        m.PostProcessList.emplace_back(effect);
        return effect;
    }

    // Blits of the current frame.
    std::vector<const engine::BlitRecord*> Blits() const {
        return engine::RenderRecorder::Current().BlitsInFrame(Frame());
    }
    // The last blit of this frame through the compose shader (the final one).
    const engine::BlitRecord* ComposeBlit() const {
        const engine::BlitRecord* last = nullptr;
        for (const auto* b : Blits()) {
            if (b->material.shader == PPManager::kComposeShader) last = b;
        }
        return last;
    }
    // Blits of this frame through a shader, in order.
    std::vector<const engine::BlitRecord*> BlitsThrough(const std::string& shader) const {
        std::vector<const engine::BlitRecord*> out;
        for (const auto* b : Blits()) {
            if (b->material.shader == shader) out.push_back(b);
        }
        return out;
    }
};

}  // namespace pptest
