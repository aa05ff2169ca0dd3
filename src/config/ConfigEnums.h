/*
 * Gives the integers of the configuration typed names and lists those names again in ZAN_ENUM for
 * reflection. The declaration and the macro have to match, so a new enumerator goes into both.
 * Numbers and names are both data: changing either changes what existing tables and documents
 * mean. Because undeclared values are kept, a switch over one of these types has to cope with a
 * value that has no name.
 */
#pragma once
// Enumerations held by the configuration tables and data documents. The tables store
// them as integers; the JSON reader also accepts a declared name in any letter case.
// Values outside the declared ones are kept (every enumeration has an int base).

#include <cstdint>

#include "engine/core/Reflection.h"

namespace ZanGame {

// Numbered from 1, so a zeroed field holds none of these names. In EMonsterMovePathType, by
// contrast, Straight is 0.
enum class EBulletMoveType : std::int32_t { Straight = 1, Curves = 2, Track = 3, Position = 4 };
ZAN_ENUM(EBulletMoveType, Straight, Curves, Track, Position)

enum class EBulletShapeType : std::int32_t { Box = 1, Circle = 2 };
ZAN_ENUM(EBulletShapeType, Box, Circle)

enum class EBulletWayType : std::int32_t { Left = 1, Right = 2 };
// Left and Right are 1 and 2 here but 3 and 4 in EMonsterMoveWayType, so a raw integer cannot be
// carried from one to the other.
ZAN_ENUM(EBulletWayType, Left, Right)

enum class EBulletType : std::int32_t { Normal = 1, Laser = 2 };
ZAN_ENUM(EBulletType, Normal, Laser)

enum class EBulletDistance : std::int32_t { Show = 0, DontShow = 1 };
// A zeroed field reads as Show, whereas a zeroed EMonsterRepel reads as Disable: zero does not
// mean "off" throughout.
ZAN_ENUM(EBulletDistance, Show, DontShow)

enum class EDefaultEquipmentType : std::int32_t { Parts = 1, Skill = 2, Attribute = 3 };
ZAN_ENUM(EDefaultEquipmentType, Parts, Skill, Attribute)

enum class EItemQuality : std::int32_t { Gray = 1, Green = 2, Blue = 3, Purple = 4, Orange = 5, Yellow = 6 };
ZAN_ENUM(EItemQuality, Gray, Green, Blue, Purple, Orange, Yellow)

enum class EGunType : std::int32_t { Noraml = 0, Submachine = 1, Rifle = 2, Scatter = 3 };
ZAN_ENUM(EGunType, Noraml, Submachine, Rifle, Scatter)

enum class EGunShootType : std::int32_t { Normal = 0, ShootMoment = 1 };
// ShootMoment is 1 here, 5 in EEffectType, 6 in EPropsType and 2 in EMapRoadType. The scoped
// enumerations keep them apart; the bare number means nothing without its type.
ZAN_ENUM(EGunShootType, Normal, ShootMoment)

enum class EEffectType : std::int32_t {
    Damage = 1,
    SpeedUp = 2,
    Invincible = 3,
    IncAttribute = 4,
    ShootMoment = 5,
    IncFixedAttribute = 6,
    ContinueDamage = 7,
    MonsterRepel = 8,
    MonsterHeadArea = 9,
    NeuroVirus = 10,
    MonsterRelativeForce = 11,
};
ZAN_ENUM(EEffectType, Damage, SpeedUp, Invincible, IncAttribute, ShootMoment, IncFixedAttribute, ContinueDamage,
         MonsterRepel, MonsterHeadArea, NeuroVirus, MonsterRelativeForce)

enum class EParticleParent : std::int32_t {
    Noraml = 0,
    Root = 1,
    Target = 2,
    Attacker = 3,
    CharacterMainMountPoint = 4,
};
ZAN_ENUM(EParticleParent, Noraml, Root, Target, Attacker, CharacterMainMountPoint)

enum class EEffectRelationType : std::int32_t {
    Coexist = 1,
    OverlayId = 2,
    OverlayType = 3,
    OverlayGroup = 4,
    ReplaceId = 5,
    ReplaceType = 6,
    ReplaceGroup = 7,
};
// After Coexist come two runs in the same order, Id, Type, Group, so an Overlay value plus 3 is
// its Replace counterpart: OverlayType is 3 and ReplaceType 6.
ZAN_ENUM(EEffectRelationType, Coexist, OverlayId, OverlayType, OverlayGroup, ReplaceId, ReplaceType, ReplaceGroup)

enum class EAttributeTarget : std::int32_t { Noraml = 0, Character = 1, Role = 2, Gun = 3 };
ZAN_ENUM(EAttributeTarget, Noraml, Character, Role, Gun)

enum class EAttributeType : std::int32_t {
    // The numbers run from 1 to 29 without a gap. A new attribute belongs after 29, since reusing
    // or shifting a number would make stored integers name another attribute.
    Hp = 1,
    MaxHp = 2,
    Damage = 3,
    ColliderDamage = 4,
    Defence = 5,
    Bullet = 6,
    Currency = 7,
    Speed = 8,
    SwingSpeed = 9,
    MagazineCapacity = 10,
    ChargeTime = 11,
    ShootTime = 12,
    HeadshotDamage = 13,
    CriticalDamage = 14,
    RecoilAngle = 15,
    TurnAngleTime = 16,
    ShootDistance = 17,
    HitAngle = 18,
    HitCount = 19,
    CriticalRate = 20,
    OpposeRate = 21,
    HitRate = 22,
    DodgeRate = 23,
    DamageSpeed = 24,
    ReductionPropsDamageFactor = 25,
    ItemExplodeRate = 26,
    PickUpDollarRate = 27,
    ReductionMonsterDamageFactor = 28,
    DollarReduceConsume = 29,
};
ZAN_ENUM(EAttributeType, Hp, MaxHp, Damage, ColliderDamage, Defence, Bullet, Currency, Speed, SwingSpeed,
         MagazineCapacity, ChargeTime, ShootTime, HeadshotDamage, CriticalDamage, RecoilAngle, TurnAngleTime,
         ShootDistance, HitAngle, HitCount, CriticalRate, OpposeRate, HitRate, DodgeRate, DamageSpeed,
         ReductionPropsDamageFactor, ItemExplodeRate, PickUpDollarRate, ReductionMonsterDamageFactor,
         DollarReduceConsume)

enum class EQualityLevel : std::int32_t { None = 0, Low = 1, High = 2, Ultra = 3 };
// The levels rise with their numbers, so comparing two values with < ranks Low below High and High
// below Ultra; a new level has to keep that order.
ZAN_ENUM(EQualityLevel, None, Low, High, Ultra)

enum class EHitType : std::int32_t { Repel = 1 };
ZAN_ENUM(EHitType, Repel)

enum class EMapPreloadJsonType : std::int32_t { Animation = 1, Behavior = 2 };
ZAN_ENUM(EMapPreloadJsonType, Animation, Behavior)

enum class EMonsterType : std::int32_t { Boss = 1, Small = 2, Dog = 3, Tufu = 4, OilDrum = 5, Summon = 6 };
ZAN_ENUM(EMonsterType, Boss, Small, Dog, Tufu, OilDrum, Summon)

enum class EMonsterRepel : std::int32_t { Disable = 0, Enable = 1 };
ZAN_ENUM(EMonsterRepel, Disable, Enable)

enum class EPropsType : std::int32_t {
    Currency = 1,
    Magazine = 2,
    Nitrogen = 3,
    Obstacles = 4,
    Medical = 5,
    ShootMoment = 6,
    Springboard = 7,
};
ZAN_ENUM(EPropsType, Currency, Magazine, Nitrogen, Obstacles, Medical, ShootMoment, Springboard)

enum class EMapRoadType : std::int32_t {
    Intro = 1,
    ShootMoment = 2,
    ShootMomentLoop = 3,
    DollarParkour = 4,
    DodgeParkour = 5,
    SprintParkour = 6,
    RewardsParkour = 7,
};
ZAN_ENUM(EMapRoadType, Intro, ShootMoment, ShootMomentLoop, DollarParkour, DodgeParkour, SprintParkour,
         RewardsParkour)

enum class ESkillType : std::int32_t {
    GroundShockWave = 1,
    ShootMomentHitMonsterDead = 2,
    ShootMomentHitMonster = 3,
    AddEffect = 4,
    ShootMomentLastBullet = 5,
    ColliderObstacles = 6,
    ColliderMonster = 7,
    CharacterHp = 8,
    ShootMomentHitSameMonster = 9,
};
ZAN_ENUM(ESkillType, GroundShockWave, ShootMomentHitMonsterDead, ShootMomentHitMonster, AddEffect,
         ShootMomentLastBullet, ColliderObstacles, ColliderMonster, CharacterHp, ShootMomentHitSameMonster)

enum class EShootMomentType : std::int32_t { End = 0, Continue = 1 };
// A zeroed field reads as End, so continuing has to be stated by a 1.
ZAN_ENUM(EShootMomentType, End, Continue)

enum class ECharacterStuntType : std::int32_t { ShockWave = 1, FlyRoll = 2 };
ZAN_ENUM(ECharacterStuntType, ShockWave, FlyRoll)

// ---- data documents ----

// Kind of an animation state (animation state files).
enum class ECharacterStateType : std::int32_t { Idle = 1, Other = 2 };
ZAN_ENUM(ECharacterStateType, Idle, Other)

// Kind of an entry of a road segment's object list.
enum class EObjectsType : std::int32_t { Props = 1, Monster = 2 };
// Zero is neither kind, so an entry whose kind was left at zero is told apart from Props and
// Monster.
ZAN_ENUM(EObjectsType, Props, Monster)

// Parameters of the behaviour actions (behaviour timelines).
enum class EMonsterMoveWayType : std::int32_t { Random = 0, Front = 1, Back = 2, Left = 3, Right = 4, Count = 5 };
// Count is 5 because the ways before it are numbered 0 to 4; a way added there has to push it up.
// It is listed like the others, so its name can arrive from a document too.
ZAN_ENUM(EMonsterMoveWayType, Random, Front, Back, Left, Right, Count)

enum class EMonsterMoveType : std::int32_t { Normal = 0, Target = 1 };
ZAN_ENUM(EMonsterMoveType, Normal, Target)

enum class EMonsterMovePathType : std::int32_t { Straight = 0, Curve = 1 };
ZAN_ENUM(EMonsterMovePathType, Straight, Curve)

enum class EAttackType : std::int32_t { Normal = 0, Jump = 1 };
// An AttackAction starts as Normal, and a zeroed field gives the same value because Normal is 0.
ZAN_ENUM(EAttackType, Normal, Jump)

}  // namespace ZanGame
