#pragma once
// A fresh engine and Lua VM per test, a script map behind the VM's script source, and
// helpers to run chunks.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/lua/LuaVm.h"

namespace luatest {

class VmTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Engine::Reset();
        vm_ = std::make_unique<engine::LuaVm>(MakeOptions(seed));
    }
    void TearDown() override {
        if (vm_) vm_->Shutdown();
        vm_.reset();
        engine::Engine::Reset();
    }

    engine::LuaVm::Options MakeOptions(std::uint64_t s) {
        engine::LuaVm::Options o;
        o.seed = s;
        o.scripts = [this](const std::string& path) -> std::optional<std::string> {
            requested.push_back(path);
            auto it = scripts.find(path);
            if (it == scripts.end()) return std::nullopt;
            return it->second;
        };
        return o;
    }

    engine::LuaVm& vm() { return *vm_; }

    // The first result of a chunk (nil when none).
    engine::LuaValue Run(std::string_view chunk) {
        std::vector<engine::LuaValue> r = vm_->DoString(chunk);
        return r.empty() ? engine::LuaValue() : r.front();
    }
    // The message of the LuaError a chunk raises; "" when it runs through.
    std::string ErrorOf(std::string_view chunk) {
        try {
            vm_->DoString(chunk);
        } catch (const engine::LuaError& e) {
            return e.Message();
        }
        return "";
    }

    std::uint64_t seed = 1;
    std::map<std::string, std::string> scripts;  // lower-cased path -> text
    std::vector<std::string> requested;
    engine::LogCapture log;
    std::unique_ptr<engine::LuaVm> vm_;
};

}  // namespace luatest
