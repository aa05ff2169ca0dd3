#pragma once
// PropsUtility: the road's props. Spawns them under the root "PropsCon" (layer "Props")
// through the "PropsCreator", takes pickups by a box test against the bike every update
// step (currency, magazine, nitrogen, medical kit, the shoot-moment marker), hands the
// bike's contacts with obstacles and springboards on, and dresses listed templates with
// the road environment material decided by the run's first segment.

#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/assets/Material.h"
#include "engine/core/Handle.h"
#include "engine/core/SceneObject.h"
#include "entity/IUtility.h"
#include "entity/interfaces/IPropsUtility.h"

namespace ZanGame {

class PropsUtility final : public IPropsUtility, public IUtility {
public:
    static constexpr std::string_view NAME = "PropsUtility";
    // The templates that take the road environment material.
    static const std::array<std::string_view, 23> propStrNames;

    std::string_view name() const override { return NAME; }
    void Init(std::shared_ptr<IUtilitiesGather> utilitiesGather) override { utilitiesGather_ = std::move(utilitiesGather); }
    // Empties and drops the result list and drops the root.
    void UnInit() override;

    void SetObjMat(const std::string& propName, engine::SceneObject* propObj) override;
    void SetAllMat(engine::SceneObject* obj, const std::shared_ptr<RoadDataInfo>& info) override;
    void SpawnProps(const ObjectsDataInfo& props, const engine::Vector3& point, const engine::Vector3& euler,
                    const std::shared_ptr<MapRoadComponent>& mapRoad, bool isStartShow) override;
    void ShowSpawnProps() override;
    void CheckProps(const Status& status) override;
    const PropsList& FindStatusInRect(const engine::Vector3& position, float radius) override;
    void PropsManager(const Props& props, const Status& status) override;
    void PropsShootMoment(const Props& props, const std::shared_ptr<AttributeComponent>& attribute) override;
    void PropsCurrencyManage(const Props& props, const Status& status) override;
    void PropsMagazineManage(const Props& props, const Status& status) override;
    void PropsNitrogenManage(const Props& props, const Status& status) override;
    void PropsMedicalManage(const Props& props, const Status& status) override;
    void AddAttribute(const Props& props, const Status& target) override;
    void PropsDestroy(const Props& props) override;
    void BindingObstacles(const Props& mapProps, engine::SceneObject* model) override;
    void TriggerCollider(const Props& mapProps) override;
    void TriggerColliderExit(const Props& mapProps) override { (void)mapProps; }
    void PickupEffect(const Props& props) override;

    static bool IsContainProp(std::string_view propName);
    // Decides the run's environment material from the first segment given (once).
    void SetMaterial(const std::shared_ptr<RoadDataInfo>& roadData);

    engine::SceneObject* propsCon() const { return propsCon_.Get(); }
    engine::Material* mat() const { return mat_.Get(); }

private:
    std::shared_ptr<IUtilitiesGather> utilitiesGather_;
    engine::Handle<engine::SceneObject> propsCon_;
    PropsList meetMapPropsList_;
    bool isInit_ = false;
    engine::Handle<engine::Material> mat_;
};

}  // namespace ZanGame
