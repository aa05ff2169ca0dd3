#pragma once
// Shared pieces of the Lua component tests: a fresh engine with a known screen (the UI
// tests' fixture), a Lua VM with every export area installed (the presentation areas
// included) whose scripts come from an in-memory table, and the binding pointed at it.

#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Log.h"
#include "engine/lua/LuaVm.h"
#include "engine/ui/UiComponents.h"
#include "engine/ui/UiTestSupport.h"
#include "presentation/lua/LuaBehaviour.h"
#include "presentation/lua/LuaComponentsSetup.h"
#include "presentation/widgets/WidgetsSetup.h"
#include "scripting/LuaExports.h"

namespace luatest {

class LuaComponentTest : public uitest::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        engine::RegisterUiComponents();
        ZanGame::RegisterLuaComponents();
        ZanGame::RegisterWidgetComponents();
        ZanGame::RegisterLuaComponentExports();
        ZanGame::RegisterWidgetExports();
        OpenVm();
    }
    void TearDown() override {
        ZanGame::LuaBehaviour::SetVmSource(nullptr);
        CloseVm();
        UiTest::TearDown();
    }

    void OpenVm() {
        engine::LuaVm::Options options;
        options.scripts = [this](const std::string& path) -> std::optional<std::string> {
            auto it = scripts.find(path);
            if (it == scripts.end()) return std::nullopt;
            return it->second;
        };
        vm_ = std::make_unique<engine::LuaVm>(std::move(options));
        ASSERT_TRUE(ZanGame::LuaExports::InstallAll(*vm_));
        ZanGame::LuaBehaviour::SetVmSource([this] { return vm_.get(); });
    }
    void CloseVm() {
        if (!vm_) return;
        ZanGame::LuaExports::ReleaseAll(*vm_);
        vm_->Shutdown();
        vm_.reset();
    }

    // A module the VM can require: "Client/Test/Recorder" is the asset
    // "lua/client/test/recorder.lua.txt".
    void AddModule(const std::string& module, std::string text) {
        std::string path = "lua/" + module + ".lua.txt";
        for (char& c : path) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        scripts[path] = std::move(text);
    }

    engine::LuaVm& vm() { return *vm_; }
    engine::LuaValue Lua(std::string_view chunk) {
        std::vector<engine::LuaValue> r = vm_->DoString(chunk);
        return r.empty() ? engine::LuaValue() : r.front();
    }
    std::string LuaString(std::string_view chunk) { return Lua(chunk).ToString(); }
    // The message of the error a chunk raises; "" when it runs through.
    std::string ErrorOf(std::string_view chunk) {
        try {
            vm_->DoString(chunk);
        } catch (const engine::LuaError& e) {
            return e.Message();
        }
        return "";
    }
    // A global object handle for scripts: _G[name] = value.
    template <class T>
    void SetGlobal(const std::string& name, const T& value) {
        vm_->Global().Set(engine::LuaValue(name), value);
    }

    std::map<std::string, std::string> scripts;
    engine::LogCapture log;
    std::unique_ptr<engine::LuaVm> vm_;
};

}  // namespace luatest
