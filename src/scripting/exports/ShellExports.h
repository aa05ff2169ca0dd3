#pragma once
// The shell's own Lua export areas (see LuaExports.h), one file each:
//   EngineExports.cpp   "engine": Object (Instantiate, Destroy, DestroyImmediate),
//                       SceneObject, Component, Transform, RectTransform, Text, Image,
//                       Button, Time, the asset classes (opaque), RoutineHandle, and
//                       the enumeration tables Ease and ParticleSystemStopAction
//   AppBaseExports.cpp  "app.base": EventManager, EventType, MyUtil
//   ConfigExports.cpp   "config": DataManager, the records, LanguageManager, Language,
//                       DataTable, LanguageTextAdapter, LanguageImgAdapter and the
//                       enumeration tables of the configuration
//   DeviceExports.cpp   "device": PlayerPreferences
//   AssetExports.cpp    "assets": ResourceManager, AssetRef, AsyncAssetRef,
//                       AssetBundleRef, AssetMode, ELoadMode, EJointStringType,
//                       GameLoadingService, GameLoadingInfo, GameplayDataInfo

namespace engine {
class LuaVm;
}

namespace ZanGame::lua_exports {

void ExportEngine(engine::LuaVm& vm);
void ExportAppBase(engine::LuaVm& vm);
// Takes the VM's Lua handlers off the event bus.
void ReleaseAppBase(engine::LuaVm& vm);
void ExportConfig(engine::LuaVm& vm);
void ExportDevice(engine::LuaVm& vm);
void ExportAssets(engine::LuaVm& vm);

}  // namespace ZanGame::lua_exports
