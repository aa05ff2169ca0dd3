#pragma once
// StatusUtility: owns every change of a fighter's hit points (through the bike's armour
// while it holds), the kill and the revive, the searches for fighters by place, side or
// id, the area hits, and the hand-over of the player's drags to the bike's steering and
// the shoot-moment aiming.
//
//     status->DecHp(monster, 30, EKillType::Shoot, EDamageNumberType::Normal);  // may kill
//     for (auto& s : std::vector(status->FindRadiusRangeEnemyInCircle(p, 3, ETeamType::Blue))) ...
//
// The searches that return a list clear and refill one list of the utility (no
// allocation once it has grown); it is valid until the next search. The area hits walk a
// copy, since a hit can start another search. Main thread only.

#include <memory>
#include <string_view>

#include "entity/IUtility.h"
#include "entity/interfaces/IStatusUtility.h"

namespace ZanGame {

class StatusUtility : public IStatusUtility, public IUtility {
public:
    static constexpr std::string_view NAME = "StatusUtility";
    static constexpr std::size_t MEET_STATUS_CAPACITY = 20;

    StatusUtility();

    std::shared_ptr<StatusComponent> mainStatus() override;
    void MainCharacterDecHp(float damageFactor, EKillType killType) override;
    void MainCharacterIncHp(std::int32_t amount) override;
    bool DecHp(std::shared_ptr<StatusComponent> target, std::int32_t damage, EKillType killType,
               EDamageNumberType numberType) override;
    bool SetHp(std::shared_ptr<StatusComponent> target, std::int32_t damage, EKillType killType,
               EDamageNumberType numberType) override;
    void ShowHpBar(std::shared_ptr<StatusComponent> target, bool isSelf) override;
    void Kill(std::shared_ptr<StatusComponent> target, EKillType killType) override;
    void RemovStatus(std::shared_ptr<StatusComponent> target) override;
    const StatusList& FindStatusInRect(const engine::Matrix4x4& worldMatrix, float width, float height) override;
    const StatusList& FindRadiusRangeEnemyInCircle(const engine::Vector3& position, float radius,
                                                   ETeamType teamId) override;
    std::shared_ptr<StatusComponent> GetStatusByEntityId(std::uint64_t id) override;
    std::shared_ptr<StatusComponent> FindRandomEnemyStatusByEntityId(std::uint64_t id) override;
    std::shared_ptr<StatusComponent> FindTurretEnemyStatusByEntityId(std::uint64_t id,
                                                                     engine::Transform* bullet) override;
    void SetPrefabLayer(engine::SceneObject* obj, const std::string& layerName,
                        const std::string& ignoreLayerName) override;
    void CharacterSwingMove(std::shared_ptr<StatusComponent> status, const engine::Vector2& delta) override;
    void CharacterStopSwingMove(std::shared_ptr<StatusComponent> status) override;
    void CharacterShootCollimation(const engine::Vector2& delta, const engine::Vector3& screenPoint) override;
    void ShockWaveDamage(float radius, std::int32_t effectId, EKillType killType) override;
    void OilDamage(const engine::Vector3& pos, float radius, std::int32_t effectId, EKillType killType,
                   std::shared_ptr<AttributeComponent> attackAttribute) override;
    void ShootExplodeDamage(const engine::Vector3& pos, float radius, std::int32_t effectId, EKillType killType,
                            std::shared_ptr<StatusComponent> attacker,
                            std::shared_ptr<AttributeComponent> attackAttribute) override;
    void HitMonsterDamage(std::shared_ptr<StatusComponent> attacker, const engine::Vector3& pos, float radius,
                          std::int32_t effectId, EKillType killType, EDamageType damageType,
                          std::shared_ptr<AttributeComponent> attackAttribute) override;
    void UpdateCharacterHp(std::shared_ptr<StatusComponent> target) override;
    void CharacterDead(std::shared_ptr<StatusComponent> status) override;
    void CharacterRevive(std::shared_ptr<StatusComponent> status) override;

    std::string_view name() const override { return NAME; }
    void Init(std::shared_ptr<IUtilitiesGather> utilitiesGather) override;
    void UnInit() override;

    // The circle centre of a status in world space (targetTransform applied to
    // radiusCenter); false without a live targetTransform.
    static bool CircleCentre(const StatusComponent& status, engine::Vector3& centre);

private:
    // The world whose statuses the searches walk (the combat host's), or null.
    EntityWorld* World() const;

    std::shared_ptr<IUtilitiesGather> utilitiesGather_;
    std::shared_ptr<StatusComponent> mainStatus_;
    StatusList meetStatusList_;
    // Set while the HP-tier skills run from an HP refresh: a refresh they cause does not
    // try them again.
    bool checkingHpSkills_ = false;
};

}  // namespace ZanGame
