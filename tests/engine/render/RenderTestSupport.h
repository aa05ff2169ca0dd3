#pragma once
// Shared pieces of the render tests: a fresh engine with a known screen size, device
// settings installed for a test, and a renderer with a settable box.

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <utility>

#include "engine/core/EngineTestSupport.h"
#include "engine/core/Bounds.h"
#include "engine/core/Vector3.h"
#include "engine/render/Renderer.h"
#include "engine/render/Screen.h"

namespace rendertest {

// Installs device services whose settings hold these pairs (replacing any installed);
// the writable folder lies in the build tree.
void InstallSettings(std::initializer_list<std::pair<std::string, std::string>> values);
void UninstallSettings();

class RenderTest : public enginetest::EngineTest {
protected:
    void SetUp() override {
        UninstallSettings();
        enginetest::EngineTest::SetUp();
        engine::Screen::SetResolution(800, 600, true);
    }
    void TearDown() override {
        enginetest::EngineTest::TearDown();
        UninstallSettings();
    }
    // Runs one frame.
    void Step() { E().Frame(); }
};

// A renderer covering a box (a point at the object's position by default).
class BoxRenderer : public engine::Renderer {
public:
    engine::Vector3 size{0, 0, 0};
    engine::Bounds WorldBounds() const override { return engine::Bounds(GetTransform()->Position(), size); }
};

inline void ExpectNear(engine::Vector3 actual, engine::Vector3 expected, float tolerance, const std::string& what) {
    EXPECT_NEAR(actual.x, expected.x, tolerance) << what << " x";
    EXPECT_NEAR(actual.y, expected.y, tolerance) << what << " y";
    EXPECT_NEAR(actual.z, expected.z, tolerance) << what << " z";
}

}  // namespace rendertest
