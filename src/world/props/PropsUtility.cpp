/*
 * Runs a prop's life on the road from spawning to pickup or collision. SpawnProps sends a request
 * through the entity factory to the props creator, which calls back for the material and the
 * obstacle binding. CheckProps then collects the props near the character into a shared list and
 * PropsManager sends each to the handler for its type, while obstacles and springboards arrive
 * through TriggerCollider instead. Most handlers reach other utilities through utilitiesGather_
 * and skip a step whose utility is absent.
 */
#include "world/props/PropsUtility.h"

#include <algorithm>

#include "assets/GameLoaderUtility.h"
#include "assets/ResourceManager.h"
#include "config/ActionRecords.h"
#include "config/GameConst.h"
#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/core/Matrix4x4.h"
#include "engine/core/Numeric.h"
#include "engine/fx/MeshRenderer.h"
#include "entity/EntityFactory.h"
#include "entity/EntityWorld.h"
#include "entity/GameplayService.h"
#include "entity/ObjectExtension.h"
#include "entity/StatusComponent.h"
#include "entity/UtilitiesGather.h"
#include "entity/attribute/AttributeComponent.h"
#include "entity/interfaces/IAttributeUtility.h"
#include "entity/interfaces/ICharacterMoveUtility.h"
#include "entity/interfaces/IEffectUtility.h"
#include "entity/interfaces/IParticleUtility.h"
#include "entity/interfaces/ISettlementUtility.h"
#include "entity/interfaces/IShootMomentUtility.h"
#include "entity/interfaces/ISkillUtility.h"
#include "entity/interfaces/ISoundCombatUtility.h"
#include "entity/interfaces/IStatusUtility.h"
#include "world/props/PropsComponent.h"
#include "world/props/PropsCreator.h"
#include "world/props/PropsObstaclesMono.h"

namespace ZanGame {

// The names are compared whole and with case, so a new template needs its own entry here, and the
// array size, also in the header, must grow with it.
const std::array<std::string_view, 23> PropsUtility::propStrNames = {
    "barrier",         "car_1",          "car_2",         "car_3",        "car_4",         "clapboard",
    "container",       "fense",          "gaojia_BreakOff", "gaojia_Broken", "gaojia_Column", "gaojia_Loop",
    "gaojia_Start",    "gold_2",         "medical",       "nitrogen",     "springboard",   "springboard_1",
    "trap_roadpier",   "trap_stop",      "upslope",       "upslope_noCollider", "woodDoor"};

namespace {

constexpr std::string_view kMaterial1005 = "Materials/1005_tex_101.mat";
constexpr std::string_view kMaterial1006 = "Materials/1006_tex_101.mat";
constexpr std::int32_t kPickupLifetime = 500;  // ms
// Lower bound for the particle cap that PickupEffect passes on, used when a record's
// pickupMaxCount is smaller.
constexpr std::int32_t kPickupMinCap = 5;

}  // namespace

void PropsUtility::UnInit() {
    meetMapPropsList_.clear();
    meetMapPropsList_.shrink_to_fit();
    propsCon_.Reset();
    mat_.Reset();
    utilitiesGather_.reset();
}

bool PropsUtility::IsContainProp(std::string_view propName) {
    return !propName.empty() && std::find(propStrNames.begin(), propStrNames.end(), propName) != propStrNames.end();
}

// Takes the part of the environment name before the first underscore: "1005_a" gives "1005" and so
// kMaterial1005. Any prefix other than the two listed leaves mat_ empty, and SetAllMat then keeps
// the materials a model came with.
void PropsUtility::SetMaterial(const std::shared_ptr<RoadDataInfo>& roadData) {
    if (isInit_ || !roadData) return;
    // Set before the name is read, so a first segment without a usable prefix also settles the
    // choice and later segments cannot change it. A null segment does not count as the first.
    isInit_ = true;
    const std::string& environment = roadData->environment;
    const std::size_t cut = environment.find('_');
    if (cut == std::string::npos) return;  // fewer than two parts
    const std::string first = environment.substr(0, cut);
    std::string_view path;
    if (first == "1005") path = kMaterial1005;
    if (first == "1006") path = kMaterial1006;
    if (path.empty()) return;
    ResourceManager* resources = ResourceManager::Instance();
    mat_ = resources != nullptr ? resources->Load<engine::Material>(std::string(path)) : nullptr;
    if (!mat_) engine::Log::Warning("PropsUtility: the road material {0} is missing", path);
}

// Puts the one road material into every slot of every mesh renderer below the object. The slot
// count is kept, so a renderer with three slots gets the material three times; one with none is
// given a single slot.
void PropsUtility::SetAllMat(engine::SceneObject* obj, const std::shared_ptr<RoadDataInfo>& info) {
    SetMaterial(info);
    engine::Material* material = mat_.Get();
    if (material == nullptr || !ObjectExtension::IsValid(obj)) return;
    for (engine::MeshRenderer* renderer : obj->GetComponentsInChildren<engine::MeshRenderer>(true)) {
        const int slots = std::max(renderer->MaterialCount(), 1);
        renderer->SetSharedMaterials(std::vector<engine::Material*>(static_cast<std::size_t>(slots), material));
    }
}

void PropsUtility::SetObjMat(const std::string& propName, engine::SceneObject* propObj) {
    // The null segment means this call cannot decide the material; it only applies one that
    // SpawnProps or a road segment has already settled.
    if (IsContainProp(propName)) SetAllMat(propObj, nullptr);
}

// Makes the shared root on first use, or again when its handle has become empty, then packs the
// pose and record into the creator's data. Without a world the root still exists but no prop is
// built.
void PropsUtility::SpawnProps(const ObjectsDataInfo& props, const engine::Vector3& point, const engine::Vector3& euler,
                              const std::shared_ptr<MapRoadComponent>& mapRoad, bool isStartShow) {
    if (mapRoad) SetMaterial(mapRoad->roadsData);
    if (!propsCon_) {
        engine::SceneObject* root = engine::SceneObject::Create("PropsCon");
        // The root has no children yet, so this call sets the layer of the root alone;
        // BindingObstacles sets it for the models it handles.
        ObjectExtension::SetLayerRecursivelyByName(root, GameConst::LAYER_PROPS);
        propsCon_ = root;
    }
    auto data = std::make_shared<PropsCreatorData>();
    data->position = point;
    data->euler = euler;
    data->id = props.objectId;
    data->parentTransform = propsCon_->GetTransform();
    // The record is copied, so the prop does not depend on how long the caller keeps its own.
    data->objectsDataInfo = std::make_shared<ObjectsDataInfo>(props);
    data->roadIndex = mapRoad ? mapRoad->roadIndex : 0;
    std::shared_ptr<EntityWorld> world = GameplayService::Instance()->world;
    if (world) EntityFactory::Instance()->Create(*world, PropsCreator::KEY, data);
    // Hides the root and with it every prop spawned so far, not just this one. Passing true does
    // not undo that: the props stay hidden until ShowSpawnProps is called.
    if (!isStartShow) propsCon_->SetActive(false);
}

void PropsUtility::ShowSpawnProps() {
    if (engine::SceneObject* root = propsCon_.Get()) root->SetActive(true);
}

void PropsUtility::CheckProps(const Status& status) {
    if (!status || status->EntityPtr() == nullptr) return;
    engine::Transform* model = status->targetTransform.Get();
    if (model == nullptr) return;
    // radiusCenter is local to the target model, so it is brought into world space before the
    // search.
    const engine::Vector3 point = model->TransformPoint(status->radiusCenter);
    FindStatusInRect(point, status->radius);
    // A prop torn down meanwhile (the shoot-moment marker clears the road's objects) is
    // skipped; the list is walked by index as handling a prop never adds to it.
    for (std::size_t i = 0; i < meetMapPropsList_.size(); ++i) {
        // A copy of the shared pointer keeps the prop alive while its handler destroys it or
        // clears other objects.
        const Props props = meetMapPropsList_[i];
        if (!IsValidComponent(props)) continue;
        PropsManager(props, status);
    }
}

// Refills and returns the member list, so the reference shows the new result after the next call
// and is emptied by UnInit. Callers that need the props for longer must copy them.
const IPropsUtility::PropsList& PropsUtility::FindStatusInRect(const engine::Vector3& position, float radius) {
    meetMapPropsList_.clear();
    std::shared_ptr<EntityWorld> world = GameplayService::Instance()->world;
    if (!world) return meetMapPropsList_;
    for (EntityComponent* component : world->AllComponents<PropsComponent>()) {
        if (!IsValidComponent(component)) continue;
        auto* props = static_cast<PropsComponent*>(component);
        const engine::Transform* transform = props->EntityPtr() ? props->EntityPtr()->transform() : nullptr;
        if (transform == nullptr) continue;
        const engine::Vector3 centre = transform->TransformPoint(props->boxCenter);
        // Moving the point into the box's own frame turns a rotated box into an axis-aligned one.
        // The matrix sits on the box centre, so the point can be compared with half sizes
        // directly.
        const engine::Matrix4x4 box = engine::Matrix4x4::TRS(centre, transform->Rotation(), transform->LocalScale());
        const engine::Vector3 p = box.Inverse().MultiplyPoint3x4(position);
        // Each half size is widened by the radius. A box 2 wide with a radius of 0.5 is met while
        // |p.x| is below 1.5; exactly 1.5 is a miss. All three axes must pass, so the test treats
        // the sphere as a cube and also accepts points near the corners.
        if (std::abs(p.x) < props->boxSize.x * 0.5f + radius && std::abs(p.y) < props->boxSize.y * 0.5f + radius &&
            std::abs(p.z) < props->boxSize.z * 0.5f + radius) {
            meetMapPropsList_.push_back(std::static_pointer_cast<PropsComponent>(props->shared_from_this()));
        }
    }
    return meetMapPropsList_;
}

// Chooses the handler by the record's type. The pickup handlers read status without a null check,
// so callers must pass a valid one, as CheckProps does.
void PropsUtility::PropsManager(const Props& props, const Status& status) {
    if (!props || !props->propsInfo) return;
    switch (props->propsInfo->type) {
        case EPropsType::Currency: PropsCurrencyManage(props, status); break;
        case EPropsType::Magazine: PropsMagazineManage(props, status); break;
        case EPropsType::Nitrogen: PropsNitrogenManage(props, status); break;
        case EPropsType::Medical: PropsMedicalManage(props, status); break;
        case EPropsType::ShootMoment: PropsShootMoment(props, status ? status->attribute : nullptr); break;
        case EPropsType::Obstacles:
        case EPropsType::Springboard: break;  // contact handles them
    }
}

// Starts the moment for the current level and uses neither argument. Unlike the pickup handlers it
// does not destroy the marker itself.
void PropsUtility::PropsShootMoment(const Props& props, const std::shared_ptr<AttributeComponent>& attribute) {
    (void)props;
    (void)attribute;
    const auto& shootMoment = utilitiesGather_ ? utilitiesGather_->ShootMomentUtility() : nullptr;
    if (shootMoment) shootMoment->StartShootMoment(GameplayService::Instance()->gameplayDataInfo.levelId);
}

void PropsUtility::PropsCurrencyManage(const Props& props, const Status& status) {
    PickupEffect(props);
    const std::shared_ptr<AttributeComponent>& attribute = status->attribute;
    const auto& sound = utilitiesGather_ ? utilitiesGather_->SoundCombatUtility() : nullptr;
    if (attribute && sound) {
        // The index goes in and the returned one plus 1 is stored for the next pickup: if the call
        // returns 2, the next pickup passes 3.
        attribute->pickUpIndex = sound->PickUpBulletSound(attribute->pickUpIndex) + 1;
        const auto& tuning = GameConst::gameConstInfo;
        attribute->pickUpduration =
            tuning ? static_cast<float>(tuning->pickUpBulletSoundTime) * GameConst::TO_SECOND : 0.0f;
    }
    AddAttribute(props, status);
    const auto& settlement = utilitiesGather_ ? utilitiesGather_->SettlementUtility() : nullptr;
    const auto& attributes = utilitiesGather_ ? utilitiesGather_->AttributeUtility() : nullptr;
    if (settlement && attributes && attribute) {
        // The total is read after AddAttribute, so that any change the effects make at once is in
        // the number shown. SaturatingCast holds a total beyond the 32-bit range at the limit
        // instead of letting it wrap.
        settlement->UpdateCurrency(engine::SaturatingCast<std::int32_t>(attributes->GetCurrency(attribute)));
    }
    PropsDestroy(props);
}

void PropsUtility::PropsMagazineManage(const Props& props, const Status& status) {
    AddAttribute(props, status);
    const auto& settlement = utilitiesGather_ ? utilitiesGather_->SettlementUtility() : nullptr;
    const auto& attributes = utilitiesGather_ ? utilitiesGather_->AttributeUtility() : nullptr;
    if (settlement && attributes && status->attribute) {
        settlement->UpdateBullet(engine::SaturatingCast<std::int32_t>(attributes->GetBullet(status->attribute)));
    }
    PropsDestroy(props);
}

// Spawns the effects directly rather than through AddAttribute and reports no total to the
// settlement utility, as nitrogen has no counter there to refresh here.
void PropsUtility::PropsNitrogenManage(const Props& props, const Status& status) {
    PickupEffect(props);
    const auto& effects = utilitiesGather_ ? utilitiesGather_->EffectUtility() : nullptr;
    if (effects && props->propsInfo) effects->SpawnEffect(status, props->propsInfo->effectIds);
    PropsDestroy(props);
    if (const auto& sound = utilitiesGather_ ? utilitiesGather_->SoundCombatUtility() : nullptr) {
        sound->PickUpSpeedUpSound();
    }
}

void PropsUtility::PropsMedicalManage(const Props& props, const Status& status) {
    if (!props->propsInfo) return;
    AddAttribute(props, status);
    PropsDestroy(props);
    if (const auto& sound = utilitiesGather_ ? utilitiesGather_->SoundCombatUtility() : nullptr) {
        sound->PickUpMedicalSound();
    }
}

// Changes no attribute itself: it spawns the record's effects on the target, and any gain has to
// come from those.
void PropsUtility::AddAttribute(const Props& props, const Status& target) {
    if (!props || !props->propsInfo) return;
    if (const auto& effects = utilitiesGather_ ? utilitiesGather_->EffectUtility() : nullptr) {
        effects->SpawnEffect(target, props->propsInfo->effectIds);
    }
}

void PropsUtility::PropsDestroy(const Props& props) {
    // Only the status is changed here; nothing is freed, so the caller's pointer stays usable for
    // the rest of its handler.
    if (props) props->ChangeStatusType(EEntityStatusType::Destroyed);
}

// Applies to obstacles and springboards only; other types return early and are found by the box
// test instead.
void PropsUtility::BindingObstacles(const Props& mapProps, engine::SceneObject* model) {
    if (!mapProps || !mapProps->propsInfo || !ObjectExtension::IsValid(model)) return;
    const EPropsType type = mapProps->propsInfo->type;
    if (type != EPropsType::Obstacles && type != EPropsType::Springboard) return;
    PropsObstaclesMono* mono = ObjectExtension::AddComponentTarget<PropsObstaclesMono>(model);
    if (mono == nullptr) return;
    // Must come before StartStep, which reads the prop's type from mapProps; otherwise a
    // springboard would keep all its boxes as triggers.
    mono->mapProps = mapProps;
    mono->StartStep();
    // The model changes its colliders for good: it goes with the prop, not back to the pool.
    if (Entity* entity = mapProps->EntityPtr()) entity->isPool = false;
    if (const auto& status = utilitiesGather_ ? utilitiesGather_->StatusUtility() : nullptr) {
        status->SetPrefabLayer(model, std::string(GameConst::LAYER_PROPS), std::string());
    } else {
        ObjectExtension::SetLayerRecursivelyByName(model, GameConst::LAYER_PROPS);
    }
}

// Called by the model's contact component. A springboard pushes the main character; an obstacle
// runs the collision skill check, then takes maxHpDamage, then plays the sound.
void PropsUtility::TriggerCollider(const Props& mapProps) {
    if (!IsValidComponent(mapProps) || !mapProps->propsInfo || !utilitiesGather_) return;
    const PropsInfo& info = *mapProps->propsInfo;
    if (info.type == EPropsType::Springboard) {
        if (const auto& move = utilitiesGather_->CharacterMoveUtility()) {
            // The cast gives null when the record's action is of another type, and that null is
            // passed on to SpringboardAddForce.
            move->SpringboardAddForce(std::dynamic_pointer_cast<PropsSpringboardAction>(info.propsAction),
                                      move->mainCharacterMove());
        }
    } else if (info.type == EPropsType::Obstacles) {
        const auto& status = utilitiesGather_->StatusUtility();
        if (const auto& skills = utilitiesGather_->SkillUtility(); skills && status) {
            // Runs before the health loss, so a skill that answers the collision is checked while
            // the health is still untouched.
            skills->CheckSkill(ESkillType::ColliderObstacles, status->mainStatus());
        }
        if (status) status->MainCharacterDecHp(info.maxHpDamage, EKillType::PropsAttack);
        if (const auto& sound = utilitiesGather_->SoundCombatUtility()) sound->CharacterColliderPropsSound();
    }
}

void PropsUtility::PickupEffect(const Props& props) {
    if (!props || !props->propsInfo || props->propsInfo->pickupPrefab.empty() || !utilitiesGather_) return;
    const auto& particles = utilitiesGather_->ParticleUtility();
    if (!particles) return;
    const auto& move = utilitiesGather_->CharacterMoveUtility();
    const auto& tuning = GameConst::gameConstInfo;
    // Stays null when the move utility or the tuning record is absent; the particle is then
    // requested without a mount point.
    engine::Transform* mount =
        move && tuning ? move->GetMountPointToName(move->mainCharacterMove(), tuning->pickUpMountPoint) : nullptr;
    // A pickupMaxCount of 2 gives a cap of 5, while 12 stays 12.
    const std::int32_t cap = std::max(props->propsInfo->pickupMaxCount, kPickupMinCap);
    particles->AddParticle(GameConst::JointPrefab(props->propsInfo->pickupPrefab, EJointStringType::Effect), mount,
                           cap, false, kPickupLifetime);
}

}  // namespace ZanGame
