#pragma once
// WorldParts: which class fills each position of a world: the 33 utilities (UtilitySlots.h),
// the 24 systems and the 11 entity creators, in the orders a world builds them.
//
// Each area of the game puts its classes at their positions once at start-up, before the
// first run (tests may put fakes there):
//
//     WorldParts::SetUtility<UtilitySlot::CameraUtility, CameraUtility>();
//     WorldParts::SetSystem<SystemSlot::CameraSystem, CameraSystem>();
//     WorldParts::SetCreator<CreatorSlot::CameraCreator, CameraCreator>();
//
// A position nobody filled is skipped: the utility's registry slot stays empty, the system
// is not in its list, the factory has no creator under the key. This library fills its own
// positions (AnimationUtility, GameUtility, AnimationMachineSystem, GameSystem); Reset
// returns every position to that state. Main thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <type_traits>

#include "entity/IUtility.h"
#include "entity/UtilitiesGather.h"
#include "entity/UtilitySlots.h"

namespace ZanGame {

// The systems in construction order; each goes to the update (U) or fixed-update (F)
// list, keeping this relative order there.
#define ZAN_SYSTEM_SLOTS(X)                 \
    X(CharacterMoveSystem, FixedUpdate)     \
    X(AnimationMachineSystem, Update)       \
    X(BulletSystem, Update)                 \
    X(RoleSystem, Update)                   \
    X(StatusSystem, Update)                 \
    X(BehaviorSystem, FixedUpdate)          \
    X(CharacterMaterialSystem, Update)      \
    X(ParticlesSystem, Update)              \
    X(CharacterUISystem, Update)            \
    X(MapRoadSystem, Update)                \
    X(MonsterMoveSystem, FixedUpdate)       \
    X(ParkourMonsterFollow, Update)         \
    X(EffectSystem, Update)                 \
    X(MonsterSystem, FixedUpdate)           \
    X(ShootMomentSystem, Update)            \
    X(GunMoveSystem, FixedUpdate)           \
    X(GunSystem, Update)                    \
    X(CharacterSystem, Update)              \
    X(ObjectsSystem, Update)                \
    X(AttributeSystem, Update)              \
    X(GameSystem, Update)                   \
    X(CameraSystem, FixedUpdate)            \
    X(MonsterAttackSystem, Update)          \
    X(EquipmentSystem, FixedUpdate)

// The creators in registration order, with their factory keys.
#define ZAN_CREATOR_SLOTS(X)               \
    X(CharacterCreator, "Character")       \
    X(MonsterCreator, "Monster")           \
    X(BulletCreator, "Bullet")             \
    X(CameraCreator, "CameraCreator")      \
    X(MapRoadCreator, "MapRoadCreator")    \
    X(PropsCreator, "PropsCreator")        \
    X(RoleCreator, "RoleCreator")          \
    X(GunCreator, "GunCreator")            \
    X(EffectCreator, "EffectCreator")      \
    X(CutCreator, "CutCreator")            \
    X(EquipmentCreator, "Equipment")

enum class SystemSlot : std::int32_t {
#define ZAN_SYSTEM_ENUM(Name, List) Name,
    ZAN_SYSTEM_SLOTS(ZAN_SYSTEM_ENUM)
#undef ZAN_SYSTEM_ENUM
};
inline constexpr int kSystemSlotCount = 0
#define ZAN_SYSTEM_COUNT(Name, List) +1
    ZAN_SYSTEM_SLOTS(ZAN_SYSTEM_COUNT)
#undef ZAN_SYSTEM_COUNT
    ;
static_assert(kSystemSlotCount == 24, "a world has 24 system positions");

enum class CreatorSlot : std::int32_t {
#define ZAN_CREATOR_ENUM(Name, Key) Name,
    ZAN_CREATOR_SLOTS(ZAN_CREATOR_ENUM)
#undef ZAN_CREATOR_ENUM
};
inline constexpr int kCreatorSlotCount = 0
#define ZAN_CREATOR_COUNT(Name, Key) +1
    ZAN_CREATOR_SLOTS(ZAN_CREATOR_COUNT)
#undef ZAN_CREATOR_COUNT
    ;
static_assert(kCreatorSlotCount == 11, "a world has 11 creator positions");

// The list a system position belongs to.
constexpr ESystemType SystemListOf(SystemSlot slot) {
    switch (slot) {
#define ZAN_SYSTEM_LIST(Name, List) \
    case SystemSlot::Name:          \
        return ESystemType::List;
        ZAN_SYSTEM_SLOTS(ZAN_SYSTEM_LIST)
#undef ZAN_SYSTEM_LIST
    }
    return ESystemType::Update;
}

// The interface and registry setter of each utility position.
template <UtilitySlot S>
struct UtilitySlotTraits;
#define ZAN_UTILITY_TRAITS(Name)                                                         \
    template <>                                                                          \
    struct UtilitySlotTraits<UtilitySlot::Name> {                                        \
        using Interface = I##Name;                                                       \
        static void Store(IUtilitiesGather& registry, std::shared_ptr<I##Name> utility) { \
            registry.Set##Name(std::move(utility));                                      \
        }                                                                                \
    };
ZAN_UTILITY_SLOTS(ZAN_UTILITY_TRAITS)
#undef ZAN_UTILITY_TRAITS

class WorldParts {
public:
    // Makes the utility, stores it in its registry slot and returns it.
    using UtilityMaker = std::function<std::shared_ptr<IUtility>(IUtilitiesGather& registry)>;
    // Makes a system (an IUpdateSystem or IFixedUpdateSystem as its position says).
    using SystemMaker = std::function<std::shared_ptr<IUtility>()>;
    using CreatorMaker = std::function<std::shared_ptr<IEnity>()>;

    template <UtilitySlot S, class Impl>
    static void SetUtility() {
        using Interface = typename UtilitySlotTraits<S>::Interface;
        static_assert(std::is_base_of_v<Interface, Impl>, "the class does not implement the slot's interface");
        static_assert(std::is_base_of_v<IUtility, Impl>, "a utility implements IUtility");
        SetUtilityMaker(S, [](IUtilitiesGather& registry) -> std::shared_ptr<IUtility> {
            auto utility = std::make_shared<Impl>();
            UtilitySlotTraits<S>::Store(registry, utility);
            return utility;
        });
    }
    template <SystemSlot S, class Impl>
    static void SetSystem() {
        if constexpr (SystemListOf(S) == ESystemType::Update) {
            static_assert(std::is_base_of_v<IUpdateSystem, Impl>, "this position takes an update system");
        } else {
            static_assert(std::is_base_of_v<IFixedUpdateSystem, Impl>, "this position takes a fixed-update system");
        }
        SetSystemMaker(S, []() -> std::shared_ptr<IUtility> { return std::make_shared<Impl>(); });
    }
    template <CreatorSlot S, class Impl>
    static void SetCreator() {
        static_assert(std::is_base_of_v<IEnity, Impl>, "a creator implements IEnity");
        SetCreatorMaker(S, []() -> std::shared_ptr<IEnity> { return std::make_shared<Impl>(); });
    }

    // Raw forms (an empty maker clears the position).
    static void SetUtilityMaker(UtilitySlot slot, UtilityMaker maker);
    static void SetSystemMaker(SystemSlot slot, SystemMaker maker);
    static void SetCreatorMaker(CreatorSlot slot, CreatorMaker maker);
    static void ClearUtility(UtilitySlot slot) { SetUtilityMaker(slot, nullptr); }
    static void ClearSystem(SystemSlot slot) { SetSystemMaker(slot, nullptr); }
    static void ClearCreator(CreatorSlot slot) { SetCreatorMaker(slot, nullptr); }
    // Every position back to this library's own classes.
    static void Reset();

    // ---- for the world and the factory ----
    static bool HasUtility(UtilitySlot slot);
    // Null when the position is empty (or its maker gave none).
    static std::shared_ptr<IUtility> MakeUtility(UtilitySlot slot, IUtilitiesGather& registry);
    static std::shared_ptr<IUtility> MakeSystem(SystemSlot slot);
    static std::shared_ptr<IEnity> MakeCreator(CreatorSlot slot);
    static const char* SystemName(SystemSlot slot);
    static const char* CreatorKey(CreatorSlot slot);
};

}  // namespace ZanGame
