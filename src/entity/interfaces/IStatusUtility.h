#pragma once
// IStatusUtility: the registry's entry to the fighters: every change of hit points, the
// kill and the revive, the searches for fighters by place, side or id, the area hits,
// and the hand-over of the player's drags to the bike's steering and the shoot-moment
// aiming. Operations in slot order.
//
// The searches that return a list fill one list that the utility owns: it stays valid
// only until the next search of the utility. A caller that acts on the statuses it found
// (and so may cause another search) walks its own copy.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Matrix4x4.h"
#include "engine/core/Vector2.h"
#include "engine/core/Vector3.h"
#include "entity/StatusComponent.h"

namespace engine {
class SceneObject;
class Transform;
}  // namespace engine

namespace ZanGame {

class AttributeComponent;
enum class EDamageType : std::int32_t;
enum class EDamageNumberType : std::int32_t;

class IStatusUtility {
public:
    using StatusList = std::vector<std::shared_ptr<StatusComponent>>;

    virtual ~IStatusUtility() = default;

    // The main bike's status (null before the bike exists).
    virtual std::shared_ptr<StatusComponent> mainStatus() = 0;
    // A prop hit on the bike: the prop damage formula, then DecHp when above 0.
    virtual void MainCharacterDecHp(float damageFactor, EKillType killType) = 0;
    // Heals the bike by amount (nothing for 0 or less).
    virtual void MainCharacterIncHp(std::int32_t amount) = 0;
    // An HP loss that can kill: SetHp, then the kill at HP 0 or the bike's hit reaction.
    virtual bool DecHp(std::shared_ptr<StatusComponent> target, std::int32_t damage, EKillType killType,
                       EDamageNumberType numberType) = 0;
    // Changes HP by -damage (a negative damage heals), through the bike's armour while it
    // holds; refreshes the displays and shows the number. False (no change) for a null,
    // dead or invincible target or one without attributes.
    virtual bool SetHp(std::shared_ptr<StatusComponent> target, std::int32_t damage, EKillType killType,
                       EDamageNumberType numberType) = 0;
    // The rider's displays (isSelf) or the enemy HP bar.
    virtual void ShowHpBar(std::shared_ptr<StatusComponent> target, bool isSelf) = 0;
    // The entity becomes Dead; the bike's death sequence or the monster's death handling.
    virtual void Kill(std::shared_ptr<StatusComponent> target, EKillType killType) = 0;
    // The entity becomes Destroyed (torn down).
    virtual void RemovStatus(std::shared_ptr<StatusComponent> target) = 0;
    // Valid statuses whose circle lies in the rectangle width x height (x, z) of worldMatrix.
    virtual const StatusList& FindStatusInRect(const engine::Matrix4x4& worldMatrix, float width, float height) = 0;
    // Valid statuses not of side teamId whose circle meets the circle (position, radius).
    virtual const StatusList& FindRadiusRangeEnemyInCircle(const engine::Vector3& position, float radius,
                                                           ETeamType teamId) = 0;
    virtual std::shared_ptr<StatusComponent> GetStatusByEntityId(std::uint64_t id) = 0;
    // A valid status of another side than the status of id, drawn uniformly.
    virtual std::shared_ptr<StatusComponent> FindRandomEnemyStatusByEntityId(std::uint64_t id) = 0;
    // The first valid enemy of the status of id lying ahead of the bullet within the
    // tuning record's turret distances.
    virtual std::shared_ptr<StatusComponent> FindTurretEnemyStatusByEntityId(std::uint64_t id,
                                                                             engine::Transform* bullet) = 0;
    // The layer named layerName on obj and all its descendants, except those on ignoreLayerName.
    virtual void SetPrefabLayer(engine::SceneObject* obj, const std::string& layerName,
                                const std::string& ignoreLayerName) = 0;
    virtual void CharacterSwingMove(std::shared_ptr<StatusComponent> status, const engine::Vector2& delta) = 0;
    virtual void CharacterStopSwingMove(std::shared_ptr<StatusComponent> status) = 0;
    virtual void CharacterShootCollimation(const engine::Vector2& delta, const engine::Vector3& screenPoint) = 0;
    // Area hits on the enemies of the attacker around a point.
    virtual void ShockWaveDamage(float radius, std::int32_t effectId, EKillType killType) = 0;
    virtual void OilDamage(const engine::Vector3& pos, float radius, std::int32_t effectId, EKillType killType,
                           std::shared_ptr<AttributeComponent> attackAttribute) = 0;
    virtual void ShootExplodeDamage(const engine::Vector3& pos, float radius, std::int32_t effectId,
                                    EKillType killType, std::shared_ptr<StatusComponent> attacker,
                                    std::shared_ptr<AttributeComponent> attackAttribute) = 0;
    virtual void HitMonsterDamage(std::shared_ptr<StatusComponent> attacker, const engine::Vector3& pos, float radius,
                                  std::int32_t effectId, EKillType killType, EDamageType damageType,
                                  std::shared_ptr<AttributeComponent> attackAttribute) = 0;
    // Refreshes the rider's HP displays and counters from a Blue status and tries the
    // bike's HP-tier skills.
    virtual void UpdateCharacterHp(std::shared_ptr<StatusComponent> target) = 0;
    // The bike's death animation has ended: the game utility checks for game over.
    virtual void CharacterDead(std::shared_ptr<StatusComponent> status) = 0;
    // Revives the main bike.
    virtual void CharacterRevive(std::shared_ptr<StatusComponent> status) = 0;
};

}  // namespace ZanGame
