/*
 * Turns a props request into a live entity. Create looks the record up by the data's id, makes a
 * root object at the requested pose, hangs the pooled model under it and links the root to a new
 * entity. The props utility is called twice on the way: for the material before the entity exists,
 * and for the obstacle binding once the component is filled.
 */
#include "world/props/PropsCreator.h"

#include "assets/GameLoaderUtility.h"
#include "assets/SceneObjectPoolService.h"
#include "config/DataManager.h"
#include "config/GameConst.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "entity/EntityWorld.h"
#include "entity/UtilitiesGather.h"
#include "entity/attribute/AttributeComponent.h"
#include "entity/components/ObjectsComponent.h"
#include "entity/interfaces/IPropsUtility.h"
#include "world/props/PropsComponent.h"

namespace ZanGame {

namespace {

// A list shorter than three gives the default vector and extra numbers are ignored: {1, 2} becomes
// (0, 0, 0) and {1, 2, 3, 4} becomes (1, 2, 3).
engine::Vector3 Vector(const std::vector<float>& v) {
    return v.size() >= 3 ? engine::Vector3(v[0], v[1], v[2]) : engine::Vector3();
}

}  // namespace

std::shared_ptr<Entity> PropsCreator::Create(EntityWorld& world, std::shared_ptr<GameData> param) {
    auto data = std::dynamic_pointer_cast<PropsCreatorData>(param);
    if (!data) return nullptr;
    std::shared_ptr<PropsInfo> info = DataManager::Instance()->GetData<PropsInfo>(data->id);
    if (!info) {
        engine::Log::Error("Can not find PropsInfo id : {0}", data->id);
        return nullptr;
    }
    engine::Transform* parentTransform = data->parentTransform.Get();
    engine::SceneObject* root =
        engine::SceneObject::Create(info->prefab, parentTransform ? parentTransform->Owner() : nullptr);
    root->GetTransform()->SetPosition(data->position);
    root->GetTransform()->SetEulerAngles(data->euler);

    const std::string path = GameConst::JointPrefab(info->prefab, EJointStringType::Props);
    engine::SceneObject* model =
        SceneObjectPoolService::Instance()->RetrievePrefab(path, engine::Vector3(), engine::Vector3(), root, true);
    // A missing model is logged but does not stop the build: the entity still gets its record, box
    // and root, and only the material and obstacle steps are skipped.
    if (model == nullptr) engine::Log::Error("The props template {0} is missing", path);
    const auto& props = utilitiesGather_ ? utilitiesGather_->PropsUtility() : nullptr;
    if (props && model != nullptr) props->SetObjMat(info->prefab, model);

    std::shared_ptr<Entity> entity = world.CreateEntity();
    entity->LinkSceneObject(root);
    auto component = entity->AddEntityComponent<PropsComponent>();
    component->propsInfo = info;
    component->boxSize = Vector(info->boxSize);
    component->boxCenter = Vector(info->boxCenter);
    // Must follow the propsInfo assignment, as BindingObstacles returns at once when the component
    // has no record.
    if (props && model != nullptr) props->BindingObstacles(component, model);
    auto objects = entity->AddEntityComponent<ObjectsComponent>();
    objects->roadIndex = data->roadIndex;
    objects->objectsDataInfo = data->objectsDataInfo;
    objects->objectsTransform = root->GetTransform();
    entity->AddEntityComponent<AttributeComponent>();
    return entity;
}

}  // namespace ZanGame
