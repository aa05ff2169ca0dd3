/*
 * Makes the account, analytics, HTTP and plug-in classes reachable from the Lua scripts and
 * registers one scene component type. RegisterNetServicesExports hands Install and Release to
 * LuaExports under a single area name. Install describes the classes to the VM it is given, while
 * Release clears the one static that can hold on to a script function, SdkManager::listener. The
 * exported members pass straight through to the C++ classes, except that two response handlers
 * first replace a missing response with a default one.
 */
#include <memory>
#include <optional>
#include <string>

#include "engine/core/ComponentRegistry.h"
#include "engine/lua/LuaVm.h"
#include "net/FacebookManager.h"
#include "net/HTTPResponse.h"
#include "net/LoginPlatform.h"
#include "net/LuaCallHoskManager.h"
#include "net/NetServicesSetup.h"
#include "net/SdkManager.h"
#include "net/connection/IMessageResponse.h"
#include "net/connection/NetConnectionSetup.h"
#include "scripting/LuaExports.h"
#include "scripting/exports/ExportSupport.h"

namespace ZanGame {

namespace {

// The quoted names are what the scripts use, so renaming one breaks scripts even though the C++
// still builds. Each singleton getter calls Instance() when it runs and keeps no pointer from the
// time of installation.
void Install(engine::LuaVm& vm) {
    LuaExportCheck check("net.services");
    check(vm.Class<FacebookManager>("FacebookManager")
              .Singleton([] { return FacebookManager::Instance(); })
              .Method("Init", [](FacebookManager& f) { f.Init(); })
              .Method("UnInit", [](FacebookManager& f) { f.UnInit(); })
              .Method("Bind", &FacebookManager::Bind)
              .Method("RequestBind", &FacebookManager::RequestBind)
              .Method("FacebookAuthentication", &FacebookManager::FacebookAuthentication)
              .Method("RequestLoginAuthData", &FacebookManager::RequestLoginAuthData)
              .Method("SignOut", &FacebookManager::SignOut)
              .Method("OnBindFacebook",
                      [](FacebookManager& f, const std::shared_ptr<IMessageResponse>& r) {
                          // A script may pass nil, which arrives as an empty pointer; the handler
                          // takes a reference, so a default response stands in for it.
                          f.OnBindFacebook(r ? *r : IMessageResponse());
                      })
              .Property(
                  "IsFacebookBinded", [](const FacebookManager& f) { return f.IsFacebookBinded(); },
                  [](FacebookManager& f, bool value) { f.SetIsFacebookBinded(value); })
              .Commit(),
          "FacebookManager");
    check(vm.Class<HTTPResponse>("HTTPResponse")
              .ReadOnly("StatusCode", [](const HTTPResponse& r) { return r.StatusCode; })
              .ReadOnly("Error", [](const HTTPResponse& r) { return r.Error; })
              .Method("GetResponseText", [](const HTTPResponse& r) { return r.GetResponseText(); })
              .Commit(),
          "HTTPResponse");
    // ChangeNode is not exported: scripts reach it by sending Analytics_LuaNode.
    check(vm.Class<LuaCallHoskManager>("LuaCallHoskManager")
              .Singleton([] { return LuaCallHoskManager::Instance(); })
              .Method("Init", [](LuaCallHoskManager& m) { m.Init(); })
              .Method("UnInit", [](LuaCallHoskManager& m) { m.UnInit(); })
              .Method("RequestQuest", &LuaCallHoskManager::RequestQuest)
              .Method("CheakResponse",
                      [](LuaCallHoskManager& m, const std::shared_ptr<HTTPResponse>& r) {
                          m.CheakResponse(r ? *r : HTTPResponse());
                      })
              .Commit(),
          "LuaCallHoskManager");
    // The field is exported by its address, so a script's assignment changes the same listener
    // that Callback runs.
    check(vm.Class<SdkManager>("SdkManager")
              .Static("Event", &SdkManager::Event)
              .Static("GetChannel", &SdkManager::GetChannel)
              .Static("GetDeviceInfo", &SdkManager::GetDeviceInfo)
              .Static("Guest", &SdkManager::Guest)
              .Static("Facebook", &SdkManager::Facebook)
              .Static("IsEmulator", &SdkManager::IsEmulator)
              .Static("LoadAd", &SdkManager::LoadAd)
              .Static("PollAd", &SdkManager::PollAd)
              .Static("Callback", &SdkManager::Callback)
              .StaticField("listener", &SdkManager::listener)
              .Commit(),
          "SdkManager");
    check.Finish();
}

// A listener that is a function of the closing VM goes with it.
void Release(engine::LuaVm& vm) {
    using Script = engine::lua_detail::LuaCallback<void(const std::string&)>;
    // target() gives null unless the listener holds exactly this Lua callback type, so a listener
    // set from C++ stays in place.
    if (const auto* script = SdkManager::listener.target<Script>()) {
        // A function of another VM that is still valid is kept; one of this VM must go, or
        // Callback would call into a closed VM.
        if (script->function.Vm() == &vm || !script->function.IsValid()) SdkManager::listener = nullptr;
    }
}

}  // namespace

bool RegisterNetServicesComponents() {
    return engine::ComponentRegistry::Register<LoginPlatform>("LoginPlatform");
}

void RegisterNetServicesExports() {
    RegisterNetConnectionExports();
    LuaExports::Add("net.services", &Install, &Release);
}

}  // namespace ZanGame
