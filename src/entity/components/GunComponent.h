#pragma once
// GunComponent: a gun entity's state: its record, timeline machine, rider, animation, aim
// marker, reload and recoil timers, attribute table and magazine. The gun creator fills
// it; the gun utility and the gun systems change it; the HUD's gun switch panel reads the
// record and the bullets left.

#include <cstdint>
#include <memory>

#include "config/RecordsGun.h"
#include "engine/core/Handle.h"
#include "engine/core/Transform.h"
#include "entity/AnimationComponent.h"
#include "entity/EntityComponent.h"
#include "entity/attribute/AttributeComponent.h"

namespace ZanGame {

class GunMachine;
class RoleComponent;
class GunMoveComponent;

class GunComponent : public EntityComponent {
public:
    std::shared_ptr<GunInfo> gunInfo;
    std::shared_ptr<GunMachine> gunMachine;
    std::shared_ptr<RoleComponent> role;
    std::shared_ptr<AnimationComponent> animation;
    // The aim marker "collimation", under the rider's aim mount.
    engine::Handle<engine::Transform> collimationTransform;
    // Reload time left in seconds; 0 when no reload runs.
    float chargeBulletDuration = 0.0f;
    std::shared_ptr<GunMoveComponent> gunMove;
    std::shared_ptr<AttributeComponent> attribute;
    // Seconds left before the recoil recovery starts.
    float recoverRecoilAngleTime = 0.0f;
    // The aim pitch to return to after a recoil, degrees.
    float recoverRecoilAngle = 0.0f;
    bool isRecoverRecoilAngle = false;
    // Bullets in the magazine.
    std::int32_t currentBullet = 0;

    void ComponentDeInit() override {
        EntityComponent::ComponentDeInit();
        gunInfo.reset();
        collimationTransform.Reset();
        gunMachine.reset();
        role.reset();
        gunMove.reset();
        attribute.reset();
    }
};

}  // namespace ZanGame
