/*
 * Builds a road segment from its record and returns it as an entity. Create places a root, hangs
 * the pooled segment model under it, swaps the model's environment dressing for the one the record
 * names and has the props utility colour the rest. The entity is made last and carries the laying
 * index and the record, which other road code can read from its component.
 */
#include "world/road/MapRoadCreator.h"

#include <vector>

#include "assets/GameLoaderUtility.h"
#include "assets/SceneObjectPoolService.h"
#include "config/GameConst.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/SceneObject.h"
#include "entity/EntityWorld.h"
#include "entity/UtilitiesGather.h"
#include "entity/components/MapRoadComponent.h"
#include "entity/interfaces/IPropsUtility.h"

namespace ZanGame {

std::shared_ptr<Entity> MapRoadCreator::Create(EntityWorld& world, std::shared_ptr<GameData> param) {
    auto data = std::dynamic_pointer_cast<MapRoadCreatorData>(param);
    // Both the data type and the record are checked before any object is made, so a refused
    // request leaves nothing in the scene.
    if (!data || !data->roadsData) return nullptr;
    const RoadDataInfo& road = *data->roadsData;

    engine::Transform* parentTransform = data->parentTransform.Get();
    engine::SceneObject* root = engine::SceneObject::Create(road.prefab, parentTransform ? parentTransform->Owner() : nullptr);
    root->GetTransform()->SetPosition(data->position);
    root->GetTransform()->SetEulerAngles(data->euler);

    SceneObjectPoolService* pool = SceneObjectPoolService::Instance();
    const std::string path = GameConst::JointPrefab(road.prefab, EJointStringType::Map);
    engine::SceneObject* model = pool->RetrievePrefab(path, engine::Vector3(), engine::Vector3(), root, true);
    // A missing template costs only the visuals: the root and entity are still made, so the
    // segment keeps its place in the laying order.
    if (model == nullptr) {
        engine::Log::Error("The road template {0} is missing; the segment {1} is laid empty", path, road.id);
    } else {
        engine::SceneObject* environment = model->Find("Environment");
        if (environment == nullptr) environment = model->Find("Environment_Start");
        if (environment != nullptr) {
            // Clears whatever the node holds before the new dressing goes in; without this a model
            // that arrives already dressed would show two environments at once.
            for (engine::SceneObject* child : environment->GetChildren()) engine::Object::DestroyImmediate(child);
            engine::SceneObject* dress = pool->RetrievePrefab(
                GameConst::JointPrefab(road.environment, EJointStringType::Environment), environment, false);
            if (dress != nullptr) dress->GetTransform()->SetLocalPosition(engine::Vector3());
        }
        if (engine::SceneObject* others = model->Find("Others")) {
            if (const auto& props = utilitiesGather_ ? utilitiesGather_->PropsUtility() : nullptr) {
                // Passing the record lets the first segment built settle the road material, if no
                // prop has done so before.
                props->SetAllMat(others, data->roadsData);
            }
        }
    }

    std::shared_ptr<Entity> entity = world.CreateEntity();
    entity->LinkSceneObject(root);
    auto component = entity->AddEntityComponent<MapRoadComponent>();
    component->roadIndex = data->index;
    component->roadsData = data->roadsData;
    return entity;
}

}  // namespace ZanGame
