#pragma once
// A small family of records in the shape of the game's configuration: a common base,
// scalar fields of every kind, enumerations, nested records and arrays, a tree member,
// and polymorphic action lists.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Reflection.h"
#include "engine/json/Tree.h"

namespace JsonTest {

enum class EGunType { Noraml = 0, Fast = 1, Heavy = 5 };
ZAN_ENUM(EGunType, Noraml, Fast, Heavy)

enum EQuality : std::uint8_t { White = 1, Green = 2, Blue = 3 };
ZAN_ENUM(EQuality, White, Green, Blue)

struct InfoData {
    int id = 0;
    bool operator==(const InfoData&) const = default;
};
ZAN_RECORD(InfoData, id)

struct Vec3 {
    float x = 0;
    float y = 0;
    float z = 0;
    bool operator==(const Vec3&) const = default;
};
ZAN_RECORD(Vec3, x, y, z)

struct GunInfo : InfoData {
    std::string name = "gun";
    float damage = 1;
    double range = 2.5;
    bool automatic = false;
    std::uint32_t ammo = 30;
    std::int64_t big = 0;
    std::uint64_t size = 0;
    std::vector<int> ids{7};
    std::vector<std::string> tags;
    EGunType type = EGunType::Fast;
    EQuality quality = Green;
    Vec3 offset;
    int Level = 1;  // spelled as the data spells it
    int class_ = 0;
    bool operator==(const GunInfo&) const = default;
};
ZAN_RECORD_DERIVED(GunInfo, InfoData, name, damage, range, automatic, ammo, big, size, ids, tags, type, quality,
                   offset, Level, (class_, "class"))

struct PlayerInfo : InfoData {
    std::vector<GunInfo> guns;
    std::vector<bool> flags;
    std::vector<std::vector<int>> grid;
    engine::json::Tree extra;
    std::shared_ptr<Vec3> spawn;  // an optional record
};
ZAN_RECORD_DERIVED(PlayerInfo, InfoData, guns, flags, grid, extra, spawn)

// Two fields equal but for letter case: the exact name wins, else the first declared.
struct Cased {
    int value = 0;
    int Value = 0;
    int other = 0;
};
ZAN_RECORD(Cased, value, Value, other)

// ---- polymorphic actions ----

struct CharacterStateAction {
    virtual ~CharacterStateAction() = default;
    std::string type;
    int time = 0;
};
ZAN_RECORD(CharacterStateAction, type, time)

struct GunAction : CharacterStateAction {};
ZAN_RECORD_DERIVED(GunAction, CharacterStateAction)

struct LaunchBulletAction : GunAction {
    int bulletId = 0;
    float speed = 1;
};
ZAN_RECORD_DERIVED(LaunchBulletAction, GunAction, bulletId, speed)

struct RayBulletAction : GunAction {
    float length = 10;
};
ZAN_RECORD_DERIVED(RayBulletAction, GunAction, length)

// Has a field table but no registered name.
struct SilentAction : GunAction {
    int extra = 9;
};
ZAN_RECORD_DERIVED(SilentAction, GunAction, extra)

struct BehaviorAction : CharacterStateAction {};
ZAN_RECORD_DERIVED(BehaviorAction, CharacterStateAction)

struct AttackAction : BehaviorAction {
    int damage = 0;
    std::shared_ptr<GunAction> shot;  // polymorphism is not resolved inside an action
};
ZAN_RECORD_DERIVED(AttackAction, BehaviorAction, damage, shot)

struct ResetAction : BehaviorAction {};
ZAN_RECORD_DERIVED(ResetAction, BehaviorAction)

struct DefaultGunInfo : InfoData {
    std::vector<std::shared_ptr<GunAction>> actions;
    std::shared_ptr<GunAction> first;
    std::shared_ptr<RayBulletAction> ray;  // declared as a registered class
};
ZAN_RECORD_DERIVED(DefaultGunInfo, InfoData, actions, first, ray)

struct BehaviorData {
    double duration = 1e9;
    std::vector<std::shared_ptr<BehaviorAction>> actions;
};
ZAN_RECORD(BehaviorData, duration, actions)

}  // namespace JsonTest

// Records and enumerations in the global namespace work the same way.
enum GlobalMode { ModeOff = 0, ModeOn = 1 };
ZAN_ENUM(GlobalMode, ModeOff, ModeOn)

struct UpdateLogData {
    std::string app_version;
    std::string to_version;
    std::string source;
    int result = 0;
};
ZAN_RECORD(UpdateLogData, app_version, to_version, source, result)

struct GlobalRecord {
    GlobalMode mode = ModeOn;
    std::vector<GlobalMode> modes;
};
ZAN_RECORD(GlobalRecord, mode, modes)

// The stored hot-update version index.
struct DownloadFileIndex {
    std::string fileName;
    std::string sha1;
    std::uint64_t size = 0;
    bool preload = false;
};
ZAN_RECORD(DownloadFileIndex, fileName, sha1, size, preload)

struct VersionIndex {
    std::vector<DownloadFileIndex> files;
    std::string version;
    std::string downloadpath;
};
ZAN_RECORD(VersionIndex, files, version, downloadpath)
