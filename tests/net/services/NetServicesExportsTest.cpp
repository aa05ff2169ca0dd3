// What the scripts see of the account, analytics, HTTP and plug-in services.

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/lua/LuaVm.h"
#include "net/FacebookManager.h"
#include "net/NetServicesSetup.h"
#include "net/SdkManager.h"
#include "net/services/ServicesTestSupport.h"
#include "scripting/LuaExports.h"

namespace {

// Runs a Lua VM with the net services exported and checks both which members the scripts see and
// how those members behave. SetUp registers the exports before InstallAll puts them into a VM made
// for that test. TearDown goes the other way: the exports are released while the VM is still
// alive, then the VM shuts down, and the base environment goes last. One test compares names and
// kinds with a table; the other drives the services from a script and then looks at the same
// instance and static field from C++.
class NetServicesExportsTest : public servicestest::ServicesTest {
protected:
    void SetUp() override {
        ServicesTest::SetUp();
        ZanGame::RegisterNetServicesExports();
        vm_ = std::make_unique<engine::LuaVm>();
        ASSERT_TRUE(ZanGame::LuaExports::InstallAll(*vm_));
    }
    void TearDown() override {
        ZanGame::LuaExports::ReleaseAll(*vm_);
        vm_->Shutdown();
        vm_.reset();
        // The field is static, so a listener left here would still be set when the next test
        // starts.
        SdkManager::listener = nullptr;
        ServicesTest::TearDown();
    }
    std::unique_ptr<engine::LuaVm> vm_;
};

TEST_F(NetServicesExportsTest, MembersByNameAndKind) {
    // Each text is a member's name, a space and its kind code, the same form the loop below builds
    // from the VM's answer.
    const std::map<std::string, std::set<std::string>> expected = {
        {"FacebookManager",
         {"Init I", "UnInit I", "Bind I", "RequestBind I", "FacebookAuthentication I", "RequestLoginAuthData I",
          "SignOut I", "OnBindFacebook I", "IsFacebookBinded F", "Instance S F R"}},
        {"LuaCallHoskManager", {"Init I", "UnInit I", "RequestQuest I", "CheakResponse I", "Instance S F R"}},
        {"HTTPResponse", {"StatusCode F R", "Error F R", "GetResponseText I"}},
        {"SdkManager",
         {"Event S", "GetChannel S", "GetDeviceInfo S", "Guest S", "Facebook S", "IsEmulator S", "LoadAd S", "PollAd S",
          "Callback S", "listener S F"}},
    };
    for (const auto& [cls, members] : expected) {
        SCOPED_TRACE(cls);
        std::set<std::string> got;
        for (const engine::LuaMemberInfo& m : vm_->Members(cls)) {
            got.insert(m.name + " " + std::string(engine::LuaMemberKindCode(m.kind)));
        }
        // Whole sets are compared, so an extra export fails the test just as a missing one does,
        // while the order of members plays no part.
        EXPECT_EQ(got, members);
    }
}

TEST_F(NetServicesExportsTest, ScriptsUseTheServices) {
    // The flag is set to true first so that SignOut has something to clear. The last line sets a
    // listener again after the nil check, so that the C++ checks below have one to watch
    // disappear.
    vm_->DoString(R"(
        heard = nil
        SdkManager.listener = function(m) heard = m end
        SdkManager.Callback("ad-ready")
        assert(heard == "ad-ready")
        assert(SdkManager.listener ~= nil)
        assert(SdkManager.GetChannel() == "")
        assert(SdkManager.IsEmulator() == false)
        local fb = FacebookManager.Instance
        fb.IsFacebookBinded = true
        assert(fb.IsFacebookBinded == true)
        fb:SignOut()
        assert(fb.IsFacebookBinded == false)
        LuaCallHoskManager.Instance:CheakResponse(nil)
        SdkManager.listener = nil
        assert(SdkManager.listener == nil)
        SdkManager.listener = function(m) heard = "second " .. m end
    )");
    EXPECT_FALSE(ZanGame::FacebookManager::Instance()->IsFacebookBinded());
    // The listener belongs to the VM: it goes when the VM closes.
    EXPECT_TRUE(static_cast<bool>(SdkManager::listener));
    // TearDown calls ReleaseAll on the same VM again, so a second release has to be harmless.
    ZanGame::LuaExports::ReleaseAll(*vm_);
    EXPECT_FALSE(static_cast<bool>(SdkManager::listener));
}

}  // namespace
