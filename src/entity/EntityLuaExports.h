#pragma once
// The entity framework as the scripts see it (the Lua export area "entity"):
//   GameplayService   the combat host (Instance); only fixedTime, paused, isSpawnComplete
//                     and isEffectRoad are writable
//   UtilitiesGather   the run's registry (GameplayService.Instance.utilitiesGather):
//                     GameUtility so far; later areas add their members to this class
//   GameUtility       currentGameStatus, currentGameResult, CharacterRevive, GamePause,
//                     GameRecover
//   EntityWorld       AllComponents(name), AnyComponent(name), GetEntityByNetworkId(id)
//   Entity            networkId, statusType, AddEntityComponent(table),
//                     GetEntityComponent(name), HasEntityComponent(name),
//                     RemoveEntityComponent(name)
//   EntityComponent   name, enabled, entity and the status predicates
//   SettlementData    new() and its read-only fields
//   FPExtension       FromFloat_UNSAFE, AsFloat, AsVector2, AsVector3, AsQuaternion
//   ObjectExtension   IsValid, IsNull, SetFP(Local)Position, SetFP(Local)Rotation,
//                     SetScale, SetStopAction, SetLayerRecursively(ByName)
//   EntityView        its pose, pause and animator operations
//   the tables EGameStatus, EGameResult, EEntityStatusType
// Per-run objects (world, registry, utilities, entities, components) reach the scripts as
// weak references: once the run has ended they read as destroyed.

namespace engine {
class LuaVm;
}

namespace ZanGame {

// Installs the area on a VM.
void ExportEntity(engine::LuaVm& vm);
// Adds the area to the export registry (LuaExports), so every VM made from then on has
// it. Idempotent; the combat host calls it when it is created.
void RegisterEntityLuaExports();

}  // namespace ZanGame
