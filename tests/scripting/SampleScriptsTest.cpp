// The sample content's own scripts (content/Assets/BundleResources/Lua) run on a VM
// with every export, as the game runs them.

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "ScriptingTestSupport.h"
#include "base/EventManager.h"
#include "config/LanguageManager.h"
#include "engine/assets/Asset.h"
#include "net/NetServicesSetup.h"

namespace {

namespace fs = std::filesystem;

// Every script of the sample content by lower-case asset path ("lua/main.lua.txt").
std::map<std::string, std::string> SampleScripts() {
    std::map<std::string, std::string> scripts;
    const fs::path root = fs::path(ZAN_SOURCE_DIR) / "content" / "Assets" / "BundleResources";
    for (const auto& entry : fs::recursive_directory_iterator(root / "Lua")) {
        if (!entry.is_regular_file()) continue;
        std::ifstream in(entry.path(), std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        scripts[engine::AssetLower(fs::relative(entry.path(), root).generic_string())] = bytes.str();
    }
    return scripts;
}

class SampleScriptsTest : public ::testing::Test {
protected:
    void SetUp() override { engine::Engine::Reset(); }
    void TearDown() override {
        scriptingtest::ResetShell();
        engine::Engine::Reset();
    }
    engine::LogCapture log;
};

TEST_F(SampleScriptsTest, MainStartsAndFollowsLoginAndLanguage) {
    const std::map<std::string, std::string> scripts = SampleScripts();
    ASSERT_EQ(scripts.count("lua/main.lua.txt"), 1u);
    engine::LuaVm::Options options;
    options.scripts = [&](const std::string& path) -> std::optional<std::string> {
        auto it = scripts.find(path);
        return it == scripts.end() ? std::nullopt : std::optional<std::string>(it->second);
    };
    engine::LuaVm vm(std::move(options));
    ZanGame::RegisterNetServicesExports();  // the game's exports beyond the shell's
    ASSERT_TRUE(ZanGame::LuaExports::InstallAll(vm));
    vm.Require("Main");
    EXPECT_TRUE(log.Contains("LUA: Main: started"));
    EXPECT_TRUE(log.Contains("playing offline")) << "the placeholder gateway is never asked for";

    ZanGame::EventManager::Instance()->Send(ZanGame::EventType::LoginSuc);
    EXPECT_TRUE(log.Contains("LUA: Main: login succeeded"));
    ZanGame::LanguageManager::OnChangeLanguage.Raise(engine::SystemLanguage::English);
    EXPECT_TRUE(log.Contains("LUA: Main: language changed to 10"));
    // The ping starts on the login; without a connection its first send finds no socket
    // and the disconnect dialog is asked for (no UI here to show it).
    EXPECT_TRUE(log.Contains("socket is null", engine::LogLevel::Error));
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 2u);

    ZanGame::LuaExports::ReleaseAll(vm);
    vm.Shutdown();
}

}  // namespace
