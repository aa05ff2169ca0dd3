#pragma once
// The process-wide pool of scene-object instances made from templates.
//
// Templates are cached under their resource path (the asset path below the bundle
// resource root, "Prefabs/combat/CombatUIView.prefab"). Released instances wait,
// inactive, under the pool root "SceneObjectPool" and are handed out again most recently
// released first; a reused instance is placed under its new parent exactly as a fresh one
// would be (the template's local pose and active state), so callers never see where an
// instance came from.
//
//     auto* pool = SceneObjectPoolService::Instance();
//     engine::SceneObject* fx = pool->RetrievePrefab("Prefabs/effect/e201003.prefab", parent, true);
//     ...
//     pool->ReleaseObject(fx);
//
// The root goes under the application object's object when one is installed
// (AssetHost), else it is kept across scene loads by itself. Destroying the singleton
// destroys the free instances, the root and the template cache; instances in use live on
// and, released later, go into the next pool.

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/Singleton.h"
#include "engine/assets/Template.h"
#include "engine/core/Handle.h"
#include "engine/core/Quaternion.h"
#include "engine/core/SceneObject.h"
#include "engine/core/ScriptComponent.h"
#include "engine/core/Vector3.h"

namespace ZanGame {

class SceneObjectPoolService;

// On every instance the pool makes, for the instance's whole life.
class SceneObjectPoolData : public engine::ScriptComponent {
public:
    // The pool that made the instance, or null once that pool is gone.
    SceneObjectPoolService* pool() const;
    const std::string& resourcePath() const { return _resourcePath; }
    // True while the instance waits in a free list.
    bool isFree() const { return _isFree; }

    void OnDestroy() override;

private:
    friend class SceneObjectPoolService;

    SceneObjectPoolService* _pool = nullptr;
    std::weak_ptr<void> _poolAlive;
    std::string _resourcePath;
    bool _isFree = false;
    // How the template placed the instance when it was made.
    engine::Vector3 _localPosition;
    engine::Quaternion _localRotation;
    engine::Vector3 _localScale{1.0f, 1.0f, 1.0f};
    bool _activeSelf = true;
};

class SceneObjectPoolService : public Singleton<SceneObjectPoolService> {
public:
    static constexpr std::string_view NAME = "SceneObjectPoolService";
    static constexpr std::string_view ROOT_NAME = "SceneObjectPool";

    SceneObjectPoolService();
    ~SceneObjectPoolService() override;

    std::string_view name() const { return NAME; }

    // An instance of the path's template under `parent` (null: the active scene's top
    // level); with `setPose` its local position and local Euler angles (degrees) are set.
    // Null when the template cannot be had.
    engine::SceneObject* RetrievePrefab(const std::string& resourcePath, engine::Vector3 position,
                                        engine::Vector3 rotation, engine::SceneObject* parent, bool setPose);
    engine::SceneObject* RetrievePrefab(const std::string& resourcePath, engine::SceneObject* parent, bool setPose);
    engine::SceneObject* RetrievePrefab(const std::string& resourcePath, engine::Vector3 position,
                                        engine::SceneObject* parent);
    engine::SceneObject* RetrievePrefab(const std::string& resourcePath, engine::Vector3 position,
                                        engine::Vector3 rotation, engine::SceneObject* parent);

    // Takes an instance back (inactive, under the root, keeping the local pose it had).
    // An object the pool did not make, or any object while there is no root, is
    // destroyed; null, dead and already free instances are ignored.
    void ReleaseObject(engine::SceneObject* object);

    // Caches a template (once per path) and leaves one ready instance in its free list.
    void AddPrefab(const std::string& resourcePath, engine::Template* prefab);
    // The cached template, without loading.
    engine::Template* GetPrefab(const std::string& resourcePath) const;
    // The cached template; on a miss it is loaded and cached, a failure included.
    engine::Template* GetRetrievePrefab(const std::string& resourcePath);
    // Whether the path has a cache entry (a template or a cached failure).
    bool HasPrefabEntry(const std::string& resourcePath) const { return templateDict.count(resourcePath) != 0; }

    // Forgets a destroyed instance.
    void RemoveSceneObject(SceneObjectPoolData* data);
    // Destroys every free instance and forgets every template.
    void Clear();
    // Clear, then destroys the root.
    void Shutdown();

    void Init() override;
    void UnInit() override;

    engine::SceneObject* poolRoot() const { return _poolRoot.Get(); }
    // Free instances of a path (live ones), in release order.
    size_t FreeCount(const std::string& resourcePath) const;

private:
    void TakeOut(SceneObjectPoolData* data);

    std::map<std::string, std::vector<engine::Handle<engine::SceneObject>>, std::less<>> sceneObjectDict;
    std::map<std::string, engine::Handle<engine::Template>, std::less<>> templateDict;
    engine::Handle<engine::SceneObject> _poolRoot;
    std::shared_ptr<int> _alive = std::make_shared<int>(0);
};

}  // namespace ZanGame
