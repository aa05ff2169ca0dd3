#pragma once
// IPropsUtility: the registry's entry to the road's props: pickups (currency, ammunition,
// nitrogen, medical kits), the shoot-moment marker, obstacles and springboards. Pickups
// are taken by a box test against the bike every update step; obstacles and springboards
// react to physical contact. The operations do nothing until the props part is in the
// world.

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Vector3.h"

namespace engine {
class SceneObject;
}

namespace ZanGame {

class StatusComponent;
class AttributeComponent;
class MapRoadComponent;
class PropsComponent;
struct ObjectsDataInfo;
struct RoadDataInfo;

class IPropsUtility {
public:
    using Props = std::shared_ptr<PropsComponent>;
    using Status = std::shared_ptr<StatusComponent>;
    using PropsList = std::vector<Props>;

    virtual ~IPropsUtility() = default;
    // The road environment material on a listed prop template's renderers.
    virtual void SetObjMat(const std::string& propName, engine::SceneObject* propObj) {
        (void)propName;
        (void)propObj;
    }
    // The road environment material (decided by the first segment of the run) on every
    // mesh renderer below obj.
    virtual void SetAllMat(engine::SceneObject* obj, const std::shared_ptr<RoadDataInfo>& info) {
        (void)obj;
        (void)info;
    }
    virtual void SpawnProps(const ObjectsDataInfo& props, const engine::Vector3& point, const engine::Vector3& euler,
                            const std::shared_ptr<MapRoadComponent>& mapRoad, bool isStartShow) {
        (void)props;
        (void)point;
        (void)euler;
        (void)mapRoad;
        (void)isStartShow;
    }
    virtual void ShowSpawnProps() {}
    // Tests the props the status (the bike) touches and picks them up.
    virtual void CheckProps(const Status& status) { (void)status; }
    virtual const PropsList& FindStatusInRect(const engine::Vector3& position, float radius) {
        (void)position;
        (void)radius;
        static const PropsList none;
        return none;
    }
    virtual void PropsManager(const Props& props, const Status& status) {
        (void)props;
        (void)status;
    }
    virtual void PropsShootMoment(const Props& props, const std::shared_ptr<AttributeComponent>& attribute) {
        (void)props;
        (void)attribute;
    }
    virtual void PropsCurrencyManage(const Props& props, const Status& status) {
        (void)props;
        (void)status;
    }
    virtual void PropsMagazineManage(const Props& props, const Status& status) {
        (void)props;
        (void)status;
    }
    virtual void PropsNitrogenManage(const Props& props, const Status& status) {
        (void)props;
        (void)status;
    }
    virtual void PropsMedicalManage(const Props& props, const Status& status) {
        (void)props;
        (void)status;
    }
    virtual void AddAttribute(const Props& props, const Status& target) {
        (void)props;
        (void)target;
    }
    virtual void PropsDestroy(const Props& props) { (void)props; }
    virtual void BindingObstacles(const Props& mapProps, engine::SceneObject* model) {
        (void)mapProps;
        (void)model;
    }
    // The bike touched an obstacle or springboard.
    virtual void TriggerCollider(const Props& mapProps) { (void)mapProps; }
    virtual void TriggerColliderExit(const Props& mapProps) { (void)mapProps; }
    virtual void PickupEffect(const Props& props) { (void)props; }
};

}  // namespace ZanGame
