#pragma once
// The 33 utilities of a world, in the order the world builds, initialises and
// uninitialises them. Each slot is named after its utility class; its interface is the
// class name with a leading I (AnimationUtility -> IAnimationUtility). The list drives
// the registry's typed properties (UtilitiesGather.h) and the world's build order
// (WorldParts.h).

#include <cstdint>

// X(Name) for each slot, in order.
#define ZAN_UTILITY_SLOTS(X)       \
    X(AnimationUtility)            \
    X(AttributeUtility)            \
    X(BehaviorUtility)             \
    X(BulletUtility)               \
    X(CameraUtility)               \
    X(CharacterMaterialUtility)    \
    X(CharacterMoveUtility)        \
    X(CharacterUtility)            \
    X(DamageCalculatorUtility)     \
    X(EffectLogiceUtility)         \
    X(EffectUtility)               \
    X(EquipmentUtility)            \
    X(GameUtility)                 \
    X(GunUtility)                  \
    X(HpUtility)                   \
    X(LockTargetUtility)           \
    X(MapRoadUtility)              \
    X(MaterialUtility)             \
    X(MonsterAttackUtility)        \
    X(MonsterMoveUtility)          \
    X(MonsterUtility)              \
    X(ObjectsUtility)              \
    X(ParkourMonsterFollowUtility) \
    X(ParticleUtility)             \
    X(PropsUtility)                \
    X(RoleUtility)                 \
    X(SettlementUtility)           \
    X(ShootMomentUtility)          \
    X(SkillUtility)                \
    X(SoundCombatUtility)          \
    X(StatusUtility)               \
    X(BehaviorHandlerUtility)      \
    X(GunActionHandlerUtility)

namespace ZanGame {

#define ZAN_UTILITY_FORWARD(Name) class I##Name;
ZAN_UTILITY_SLOTS(ZAN_UTILITY_FORWARD)
#undef ZAN_UTILITY_FORWARD

// The slots by position.
enum class UtilitySlot : std::int32_t {
#define ZAN_UTILITY_ENUM(Name) Name,
    ZAN_UTILITY_SLOTS(ZAN_UTILITY_ENUM)
#undef ZAN_UTILITY_ENUM
};

inline constexpr int kUtilitySlotCount = 0
#define ZAN_UTILITY_COUNT(Name) +1
    ZAN_UTILITY_SLOTS(ZAN_UTILITY_COUNT)
#undef ZAN_UTILITY_COUNT
    ;
static_assert(kUtilitySlotCount == 33, "a world has 33 utility slots");

// The class name of a slot ("AnimationUtility").
const char* UtilitySlotName(UtilitySlot slot);

}  // namespace ZanGame
