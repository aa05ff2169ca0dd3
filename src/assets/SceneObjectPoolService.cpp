/*
 * Lends out instances made from cached templates and takes them back into free lists keyed by
 * resource path. A retrieve pops the newest usable entry and restores the pose kept in its
 * SceneObjectPoolData; when none is left it instantiates the template and records that pose for
 * later reuse. A release parks the object under the root and appends it to the list of the path
 * its data names. A dying instance calls back through OnDestroy so that its entry goes too. Init
 * has to create the root first, because a release without a root destroys the object instead of
 * keeping it.
 */
#include "assets/SceneObjectPoolService.h"

#include <algorithm>

#include "assets/AssetHost.h"
#include "assets/ResourceManager.h"
#include "engine/assets/Instantiate.h"
#include "engine/core/Transform.h"

namespace ZanGame {

namespace {

// Puts a root-bound object at the top level of the active scene, where a fresh instance
// without a parent goes (an object keeps its scene when it merely loses its parent).
void MoveToActiveSceneTop(engine::SceneObject* object) {
    // The carrier is created without a parent, so it lands in the active scene. Passing the object
    // through it changes the object's scene, which matters when the pool root is kept across scene
    // loads.
    engine::SceneObject* carrier = engine::SceneObject::Create("SceneObjectPoolCarrier");
    if (carrier == nullptr) {
        object->SetParent(nullptr, false);
        return;
    }
    object->SetParent(carrier, false);
    object->SetParent(nullptr, false);
    // The object has to be detached by now, or it would be destroyed together with the carrier.
    engine::Object::DestroyImmediate(carrier);
}

}  // namespace

// ---- SceneObjectPoolData ----

SceneObjectPoolService* SceneObjectPoolData::pool() const { return _poolAlive.expired() ? nullptr : _pool; }

// An instance can outlive its pool. pool() then gives null because the weak token has expired, so
// the stale pointer is not used.
void SceneObjectPoolData::OnDestroy() {
    if (SceneObjectPoolService* owner = pool()) owner->RemoveSceneObject(this);
}

// ---- SceneObjectPoolService ----

SceneObjectPoolService::SceneObjectPoolService() = default;
// _alive is declared last and therefore destroyed first, so pool() already answers null while the
// maps are being torn down.
SceneObjectPoolService::~SceneObjectPoolService() = default;

void SceneObjectPoolService::Init() {
    Singleton<SceneObjectPoolService>::Init();
    engine::SceneObject* app = AssetHost::AppObject();
    engine::SceneObject* root = engine::SceneObject::Create(std::string(ROOT_NAME), app);
    if (root != nullptr && app == nullptr) engine::SceneObject::DontDestroyOnLoad(root);
    _poolRoot = root;
}

void SceneObjectPoolService::UnInit() {
    Singleton<SceneObjectPoolService>::UnInit();
    Shutdown();
}

engine::SceneObject* SceneObjectPoolService::RetrievePrefab(const std::string& resourcePath, engine::Vector3 position,
                                                            engine::Vector3 rotation, engine::SceneObject* parent,
                                                            bool setPose) {
    auto list = sceneObjectDict.find(resourcePath);
    if (list != sceneObjectDict.end()) {
        auto& free = list->second;
        // Entries are popped before they are tested, so unusable ones leave the list for good.
        // With [A, B, C] where C is pending destruction and B is gone, C and B are dropped, A is
        // returned and the list ends empty.
        while (!free.empty()) {
            engine::SceneObject* object = free.back().Get();
            free.pop_back();
            if (object == nullptr || object->IsDestroyPending()) continue;
            auto* data = object->GetComponent<SceneObjectPoolData>();
            if (data == nullptr) continue;
            // Left set, this flag would make the next ReleaseObject ignore the instance as already
            // free.
            data->_isFree = false;
            if (parent != nullptr) {
                object->SetParent(parent, false);
            } else {
                MoveToActiveSceneTop(object);
            }
            engine::Transform* t = object->GetTransform();
            // A user may have moved or scaled the instance before releasing it, so all three
            // stored values are written back. With setPose the caller's position and rotation then
            // replace two of them; the scale stays the template's.
            t->SetLocalPositionAndRotation(data->_localPosition, data->_localRotation);
            t->SetLocalScale(data->_localScale);
            if (setPose) {
                t->SetLocalPosition(position);
                t->SetLocalEulerAngles(rotation);
            }
            // Activation comes last, once parent and pose are final. An instance whose template
            // was inactive stays inactive.
            object->SetActive(data->_activeSelf);
            return object;
        }
    }

    engine::Template* prefab = GetRetrievePrefab(resourcePath);
    if (prefab == nullptr) return nullptr;
    engine::Handle<engine::SceneObject> instance = engine::Instantiate(*prefab, parent);
    engine::SceneObject* object = instance.Get();
    if (object == nullptr) return nullptr;
    auto* data = object->AddComponent<SceneObjectPoolData>();
    if (data != nullptr) {
        data->_pool = this;
        data->_poolAlive = _alive;
        data->_resourcePath = resourcePath;
        engine::Transform* t = object->GetTransform();
        // The pose is read before setPose is applied. If a caller asks for (5, 0, 0) on a template
        // placed at the origin, the origin is what gets recorded, and a later reuse without
        // setPose starts there.
        data->_localPosition = t->LocalPosition();
        data->_localRotation = t->LocalRotation();
        data->_localScale = t->LocalScale();
        data->_activeSelf = object->ActiveSelf();
    }
    if (setPose) {
        object->GetTransform()->SetLocalPosition(position);
        object->GetTransform()->SetLocalEulerAngles(rotation);
    }
    return object;
}

engine::SceneObject* SceneObjectPoolService::RetrievePrefab(const std::string& resourcePath,
                                                            engine::SceneObject* parent, bool setPose) {
    // With setPose true, these default vectors replace the template's own position and rotation;
    // pass false to keep them.
    return RetrievePrefab(resourcePath, engine::Vector3(), engine::Vector3(), parent, setPose);
}

engine::SceneObject* SceneObjectPoolService::RetrievePrefab(const std::string& resourcePath, engine::Vector3 position,
                                                            engine::SceneObject* parent) {
    return RetrievePrefab(resourcePath, position, engine::Vector3(), parent, true);
}

engine::SceneObject* SceneObjectPoolService::RetrievePrefab(const std::string& resourcePath, engine::Vector3 position,
                                                            engine::Vector3 rotation, engine::SceneObject* parent) {
    return RetrievePrefab(resourcePath, position, rotation, parent, true);
}

void SceneObjectPoolService::ReleaseObject(engine::SceneObject* object) {
    if (object == nullptr || !object->IsAlive() || object->IsDestroyPending()) return;
    auto* data = object->GetComponent<SceneObjectPoolData>();
    engine::SceneObject* root = _poolRoot.Get();
    if (data == nullptr || root == nullptr || data->IsDestroyPending()) {
        engine::Object::Destroy(object);
        return;
    }
    // A second release must stop here, or the object would be listed twice and handed to two
    // callers at once.
    if (data->_isFree) return;
    auto& free = sceneObjectDict[data->_resourcePath];
    // Under the root it keeps the local pose it had under its last parent.
    object->SetParent(root, false);
    object->SetActive(false);
    data->_isFree = true;
    // It now belongs to this pool's free list, whichever pool made it.
    data->_pool = this;
    // The token has to change together with _pool: with the expired token of an earlier pool,
    // pool() would keep answering null.
    data->_poolAlive = _alive;
    free.emplace_back(object);
}

void SceneObjectPoolService::AddPrefab(const std::string& resourcePath, engine::Template* prefab) {
    if (templateDict.count(resourcePath) != 0) return;
    // The entry is stored before the retrieve below, which looks it up through GetRetrievePrefab
    // and so does not load the path. A null template is stored as well and acts like a cached
    // failure.
    templateDict.emplace(resourcePath, engine::Handle<engine::Template>(prefab));
    if (prefab == nullptr) return;
    ReleaseObject(RetrievePrefab(resourcePath, nullptr, false));
}

engine::Template* SceneObjectPoolService::GetPrefab(const std::string& resourcePath) const {
    auto it = templateDict.find(resourcePath);
    return it == templateDict.end() ? nullptr : it->second.Get();
}

engine::Template* SceneObjectPoolService::GetRetrievePrefab(const std::string& resourcePath) {
    auto it = templateDict.find(resourcePath);
    if (it != templateDict.end()) return it->second.Get();
    engine::Template* prefab = nullptr;
    if (ResourceManager* resources = ResourceManager::Instance()) prefab = resources->Load<engine::Template>(resourcePath);
    // A null result stays cached until Clear, so later retrieves of the path return null without
    // another load, and AddPrefab does not replace it.
    templateDict.emplace(resourcePath, engine::Handle<engine::Template>(prefab));
    return prefab;
}

void SceneObjectPoolService::RemoveSceneObject(SceneObjectPoolData* data) {
    if (data == nullptr) return;
    TakeOut(data);
}

void SceneObjectPoolService::TakeOut(SceneObjectPoolData* data) {
    auto list = sceneObjectDict.find(data->_resourcePath);
    if (list == sceneObjectDict.end()) return;
    engine::SceneObject* object = data->Owner();
    auto& free = list->second;
    // An instance in use is in no free list, so nothing matches and the erase removes nothing.
    free.erase(std::remove_if(free.begin(), free.end(),
                              [object](const engine::Handle<engine::SceneObject>& h) { return h == object; }),
               free.end());
    data->_isFree = false;
}

void SceneObjectPoolService::Clear() {
    // Forget the lists first: the destroyed instances then find nothing to remove.
    auto lists = std::move(sceneObjectDict);
    // A moved-from map is valid but its content is unspecified; this makes it surely empty before
    // any destroyed instance calls back.
    sceneObjectDict.clear();
    for (auto& [path, free] : lists) {
        for (const auto& handle : free) {
            if (engine::SceneObject* object = handle.Get()) engine::Object::Destroy(object);
        }
    }
    // Cached failures go too, so the next retrieve of such a path tries to load it again.
    templateDict.clear();
}

void SceneObjectPoolService::Shutdown() {
    engine::SceneObject* root = _poolRoot.Get();
    if (root == nullptr) return;
    Clear();
    engine::Object::Destroy(root);
    // Releases from here on find no root and destroy their object, and a second Shutdown returns
    // early.
    _poolRoot.Reset();
}

size_t SceneObjectPoolService::FreeCount(const std::string& resourcePath) const {
    auto list = sceneObjectDict.find(resourcePath);
    if (list == sceneObjectDict.end()) return 0;
    // Entries of dead or dying objects can linger until a retrieve pops them, so the list's size
    // may be larger than the result.
    return static_cast<size_t>(std::count_if(list->second.begin(), list->second.end(), [](const auto& h) {
        return h && !h->IsDestroyPending();
    }));
}

}  // namespace ZanGame
