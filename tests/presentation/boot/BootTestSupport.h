#pragma once
// Shared pieces of the boot and rendering-service tests: a fresh engine per test with the
// engine's components registered, the sample content's built-in resources, and frame
// stepping.

#include <gtest/gtest.h>

#include <string>

#include "base/Singleton.h"
#include "engine/assets/Asset.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/setup/EngineSetup.h"
#include "presentation/boot/BootSetup.h"

namespace boottest {

// The built-in resources of the sample content (the boot screen template lives there).
inline std::string SampleBuiltins() { return std::string(ZAN_SOURCE_DIR) + "/content/Resources"; }

class BootTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Engine::Reset();
        engine::RegisterAllEngineComponents();
        ZanGame::RegisterBootComponents();
        engine::AssetDatabase::Current().SetBuiltinFolder(SampleBuiltins());
    }
    void TearDown() override {
        ZanGame::Singletons::DestroyAll();
        engine::Engine::Reset();
    }
    engine::Engine& E() { return engine::Engine::Current(); }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) E().Frame();
    }
};

}  // namespace boottest
