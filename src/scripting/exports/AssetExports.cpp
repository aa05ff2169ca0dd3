// The resource manager and the counted asset handles, as the scripts see them.
//
// Asset types are named by the scripts as the registered asset type name or the
// exported class table ("Texture2D", `Sprite`, "TextAsset", `Template`, ...). A nil
// path is refused with a log and answered with nil (or "" and an empty list). Routines
// the scripts start here run on the application's routine host and come back as a
// RoutineHandle. Lua callbacks are held by the manager until they run or their handle
// is released; their errors go to the calling script or the log.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "assets/AssetRef.h"
#include "assets/GameLoaderUtility.h"
#include "assets/GameLoadingService.h"
#include "assets/GameplayDataInfo.h"
#include "assets/ResourceManager.h"
#include "engine/assets/Asset.h"
#include "engine/core/Log.h"
#include "scripting/LuaExports.h"
#include "scripting/exports/ExportSupport.h"
#include "scripting/exports/ShellExports.h"

namespace ZanGame::lua_exports {

namespace {

using engine::LuaFunctionRef;
using engine::LuaTypeArg;
using OptionalPath = std::optional<std::string>;

// Tells only whether the path was given. The caller must then return its own empty value: nullptr,
// "" or an empty vector. An empty string counts as given and goes on to the manager. The log line
// adds the "ResourceManager." prefix itself, so member is the bare method name here, unlike in
// AssetTypeOf.
bool NullPath(const OptionalPath& path, std::string_view member) {
    if (path) return false;
    engine::Log::Error("ResourceManager.{0}: a nil path is refused", member);
    return true;
}

// Turns the script's optional type argument into the registered asset type. Leaving the argument
// out is allowed and gives nullptr, which is passed to the manager as "no type given". The
// parameter n is the argument's position as the script counts it, without the object, so it is 2
// for a call like LoadAsset(path, type).
const engine::AssetType* AssetTypeOf(const std::optional<LuaTypeArg>& type, int n, std::string_view member) {
    if (!type) return nullptr;
    const engine::AssetType* t = engine::AssetTypes::Find(type->name);
    // An unknown name and a list type are both argument errors, because the loaders take a single
    // asset type. For a list the name is stored without its brackets, so a type with name "Sprite"
    // and array set is reported as 'Sprite[]'.
    if (t == nullptr || type->array) {
        BadArgument(n, member, "asset type expected, got '" + type->name + (type->array ? "[]'" : "'"));
    }
    return t;
}

// Registers the members that AssetRef and AsyncAssetRef share, so both look the same to a script.
// It hands back the builder it was given, uncommitted, which lets the caller chain further members
// and then call Commit itself.
template <class H>
engine::LuaClassBuilder<H>& HandleMembers(engine::LuaClassBuilder<H>& b) {
    // The text getters return a std::string, so the script receives its own copy and not a view
    // into the handle. Retain and Release act directly on the handle's count, so a script that
    // retains by hand has to release by hand as well.
    return b.ReadOnly("assetBundleRef", [](const H& h) { return h.assetBundleRef(); })
        .ReadOnly("asset", [](const H& h) { return h.asset(); })
        .ReadOnly("url", [](const H& h) { return std::string(h.url()); })
        .ReadOnly("name", [](const H& h) { return std::string(h.name()); })
        .ReadOnly("version", [](const H& h) { return std::string(h.version()); })
        .ReadOnly("path", [](const H& h) { return std::string(h.path()); })
        .ReadOnly("refCount", [](const H& h) { return h.refCount(); })
        .Method("Retain", [](H& h) { h.Retain(); })
        .Method("Release", [](H& h) { h.Release(); });
}

// Registers the three handle classes the manager's methods return. The result of every Commit goes
// through check together with the class name, so a new class added here should do the same to be
// covered by the Finish call in ExportAssets.
void ExportHandles(engine::LuaVm& vm, LuaExportCheck& check) {
    check(vm.Class<AssetBundleRef>("AssetBundleRef")
              .Method("GetRefCount", &AssetBundleRef::GetRefCount)
              .Method("Retain", &AssetBundleRef::Retain)
              .Method("Release", &AssetBundleRef::Release)
              .Commit(),
          "AssetBundleRef");
    {
        // The builder needs a name because HandleMembers takes it by non-const reference, which
        // cannot bind to a temporary.
        auto b = vm.Class<AssetRef>("AssetRef");
        check(HandleMembers(b).Commit(), "AssetRef");
    }
    {
        auto b = vm.Class<AsyncAssetRef>("AsyncAssetRef");
        // Adds the two progress properties on top of the shared members. Commit has to stay last
        // in the chain, after everything the class should have.
        check(HandleMembers(b)
                  .ReadOnly("isDown", &AsyncAssetRef::isDown)
                  .ReadOnly("keepWaiting", &AsyncAssetRef::keepWaiting)
                  .Commit(),
              "AsyncAssetRef");
    }
}

// Registers the manager's enums and its singleton. The methods follow one of two patterns: those
// where the C++ call gives back a routine wrap it in StartScriptRoutine and answer with its
// handle, while the others return the manager's result directly.
void ExportManager(engine::LuaVm& vm, LuaExportCheck& check) {
    using RM = ResourceManager;
    // Names and numbers are written out by hand for this enum and the next, so a change to the C++
    // enumerators does not reach the scripts until these lists are changed too.
    check(vm.Enum("AssetMode", {{"AssetDatabase", 0}, {"Simulate", 1}, {"AssetBundle", 2}}), "AssetMode");
    check(vm.Enum("ELoadMode", {{"AssetBundle", 0}, {"Config", 1}, {"LuaMain", 2}}), "ELoadMode");
    check(vm.Enum<EJointStringType>("EJointStringType"), "EJointStringType");
    check(vm.Class<RM>("ResourceManager")
              .Singleton([] { return RM::Instance(); })
              .StaticReadOnly("AssetBundleDir", [] { return std::string(RM::AssetBundleDir()); })
              .StaticReadOnly("DefaultAssetPrefix", [] { return std::string(RM::DefaultAssetPrefix()); })
              .StaticReadOnly("AssetBundleExt", [] { return std::string(RM::AssetBundleExt()); })
              .StaticReadOnly("StreamingAssetBundlePath", [] { return RM::StreamingAssetBundlePath(); })
              .StaticReadOnly("PersistentAssetBundlePath", [] { return RM::PersistentAssetBundlePath(); })
              .StaticReadOnly("PlatformSpecialPath", [] { return std::string(RM::PlatformSpecialPath()); })
              .Method("Initialize",
                      [](RM& rm, RM::AssetMode mode, LuaFunctionRef progress) {
                          // The routine does nothing for the script until StartScriptRoutine takes
                          // it over. The progress callback is called with two values, a float and
                          // the ELoadMode it belongs to. The text at the end labels the routine
                          // with the script-side name.
                          return StartScriptRoutine(
                              rm.Initialize(mode, ReportingCallback<float, ELoadMode>(std::move(progress))),
                              "ResourceManager.Initialize");
                      })
              .Method("GetAssetBundleName",
                      [](const RM& rm, const OptionalPath& path) {
                          // A refused path gives "" and not nil, so a script can go on using the
                          // result as a string.
                          return NullPath(path, "GetAssetBundleName") ? std::string() : rm.GetAssetBundleName(*path);
                      })
              .Method("GetAssetBundlePath",
                      [](const RM& rm, const OptionalPath& name) {
                          return NullPath(name, "GetAssetBundlePath") ? std::string() : rm.GetAssetBundlePath(*name);
                      })
              .Method("LoadAssetBundle",
                      [](RM& rm, const OptionalPath& name) -> std::shared_ptr<AssetBundleRef> {
                          return NullPath(name, "LoadAssetBundle") ? nullptr : rm.LoadAssetBundle(*name);
                      })
              .Method("LoadAsset",
                      [](RM& rm, const OptionalPath& path,
                         const std::optional<LuaTypeArg>& type) -> std::shared_ptr<AssetRef> {
                          // The type is checked before the path, so a wrong type raises an
                          // argument error even when the path is nil. With a good type, a nil path
                          // is only logged and answered with nil.
                          const engine::AssetType* t = AssetTypeOf(type, 2, "ResourceManager.LoadAsset");
                          return NullPath(path, "LoadAsset") ? nullptr : rm.LoadAsset(*path, t);
                      })
              .Method("LoadAssets",
                      [](RM& rm, const OptionalPath& path) {
                          // The empty vector is spelled out so that a refused path still gives the
                          // script a list it can loop over.
                          return NullPath(path, "LoadAssets") ? std::vector<std::shared_ptr<AssetRef>>()
                                                              : rm.LoadAssets(*path);
                      })
              .Method("LoadAssetAsync",
                      [](RM& rm, const OptionalPath& path, const std::optional<LuaTypeArg>& type,
                         LuaFunctionRef done) -> std::shared_ptr<AsyncAssetRef> {
                          const engine::AssetType* t = AssetTypeOf(type, 2, "ResourceManager.LoadAssetAsync");
                          // Returning here means the callback is never wrapped, so done does not
                          // run for a nil path; the script has to look at the returned nil. The
                          // lambda names its return type because nullptr and a shared_ptr in
                          // separate return statements would not deduce to one type.
                          if (NullPath(path, "LoadAssetAsync")) return nullptr;
                          // The manager returns the handle itself, so no StartScriptRoutine is
                          // involved. The script gets the handle at once and done receives an
                          // AsyncAssetRef as its argument.
                          return rm.LoadAssetAsync(
                              *path, t, ReportingCallback<std::shared_ptr<AsyncAssetRef>>(std::move(done)));
                      })
              .Method("LoadScene",
                      [](RM& rm, const OptionalPath& path, std::optional<engine::LoadSceneMode> loadMode,
                         std::optional<engine::LocalPhysicsMode> physicsMode) -> std::shared_ptr<AssetRef> {
                          if (NullPath(path, "LoadScene")) return nullptr;
                          // Both modes may be left out: LoadScene(path) loads with Single and
                          // None, and LoadScene(path, mode) changes only the first.
                          return rm.LoadScene(*path, loadMode.value_or(engine::LoadSceneMode::Single),
                                              physicsMode.value_or(engine::LocalPhysicsMode::None));
                      })
              .Method("LoadSceneAsync",
                      [](RM& rm, const OptionalPath& path, LuaFunctionRef done,
                         std::optional<engine::LoadSceneMode> loadMode,
                         std::optional<engine::LocalPhysicsMode> physicsMode) -> std::shared_ptr<AsyncAssetRef> {
                          if (NullPath(path, "LoadSceneAsync")) return nullptr;
                          // The callback comes before the two modes here, so a script that wants a
                          // mode but no callback must pass nil in second place. Missing modes get
                          // the same defaults as in LoadScene.
                          return rm.LoadSceneAsync(*path,
                                                   ReportingCallback<std::shared_ptr<AsyncAssetRef>>(std::move(done)),
                                                   loadMode.value_or(engine::LoadSceneMode::Single),
                                                   physicsMode.value_or(engine::LocalPhysicsMode::None));
                      })
              .Method("LoadAsyncAssetBundle",
                      [](RM& rm, const OptionalPath& name, const std::optional<LuaTypeArg>& type,
                         LuaFunctionRef progress) -> std::shared_ptr<engine::RoutineHandle> {
                          const engine::AssetType* t = AssetTypeOf(type, 2, "ResourceManager.LoadAsyncAssetBundle");
                          if (NullPath(name, "LoadAsyncAssetBundle")) return nullptr;
                          // Unlike LoadAssetAsync, this answers with a RoutineHandle and not an
                          // asset handle, and its callback receives a float of progress rather
                          // than a finished result.
                          return StartScriptRoutine(
                              rm.LoadAsyncAssetBundle(*name, t, ReportingCallback<float>(std::move(progress))),
                              "ResourceManager.LoadAsyncAssetBundle");
                      })
              .Method("DelayedAssetDatabaseComplete",
                      [](RM& rm, std::shared_ptr<AsyncAssetRef> handle, engine::Asset* asset, LuaFunctionRef done) {
                          // The script gets back the handle of the routine; the AsyncAssetRef
                          // comes to it through done.
                          return StartScriptRoutine(
                              rm.DelayedAssetDatabaseComplete(
                                  std::move(handle), asset,
                                  ReportingCallback<std::shared_ptr<AsyncAssetRef>>(std::move(done))),
                              "ResourceManager.DelayedAssetDatabaseComplete");
                      })
              .Method("Shutdown", &RM::Shutdown)
              .Commit(),
          "ResourceManager");
}

// The loading screen's service and its requests. A request's follow-up routine
// (postLoadCallback) is native only.
void ExportLoading(engine::LuaVm& vm, LuaExportCheck& check) {
    check(vm.Class<GameplayDataInfo>("GameplayDataInfo").Fields().Constructor<>().Commit(), "GameplayDataInfo");
    // A script creates one of these, fills in the scene, bundles, resources and sound banks, and
    // passes it to LoadGameplay or LoadState below.
    check(vm.Class<GameLoadingInfo>("GameLoadingInfo")
              .Constructor<>()
              .Field("sceneName", &GameLoadingInfo::sceneName)
              // Copied both ways: assign a whole GameplayDataInfo.
              .Field("gamePlayDataInfo", &GameLoadingInfo::gamePlayDataInfo)
              .Method("AddBundleName", &GameLoadingInfo::AddBundleName)
              .Method("AddResourceName", &GameLoadingInfo::AddResourceName)
              .Method("AddSoundBank", &GameLoadingInfo::AddSoundBank)
              .Commit(),
          "GameLoadingInfo");
    check(vm.Class<GameLoadingService>("GameLoadingService")
              .Singleton([] { return GameLoadingService::Instance(); })
              .Method("LoadGameplay",
                      [](GameLoadingService& s, std::shared_ptr<GameLoadingInfo> info, LuaFunctionRef done) {
                          // A nil request is an argument error raised to the script, not a logged
                          // refusal as with a nil path.
                          if (!info) {
                              BadArgument(1, "GameLoadingService.LoadGameplay", "GameLoadingInfo expected, got nil");
                          }
                          // The service's own result is returned unchanged, with no
                          // StartScriptRoutine around it. The callback takes no arguments.
                          return s.LoadGameplay(std::move(info), ReportingCallback<>(std::move(done)));
                      })
              .Method("LoadState",
                      [](GameLoadingService& s, std::shared_ptr<GameLoadingInfo> info, LuaFunctionRef done) {
                          // The same rule as in LoadGameplay, with its own member name so that the
                          // error points to the right call.
                          if (!info) {
                              BadArgument(1, "GameLoadingService.LoadState", "GameLoadingInfo expected, got nil");
                          }
                          return s.LoadState(std::move(info), ReportingCallback<>(std::move(done)));
                      })
              .Method("Pause", &GameLoadingService::Pause)
              .Method("Resume", &GameLoadingService::Resume)
              .Method("IsLoading", &GameLoadingService::IsLoading)
              .Commit(),
          "GameLoadingService");
}

}  // namespace

// One check object is shared by all three groups, and Finish must stay after the last of them,
// since it can only take account of classes already passed through check.
void ExportAssets(engine::LuaVm& vm) {
    LuaExportCheck check("assets");
    ExportHandles(vm, check);
    ExportManager(vm, check);
    ExportLoading(vm, check);
    check.Finish();
}

}  // namespace ZanGame::lua_exports
