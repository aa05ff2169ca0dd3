#pragma once
// A scene owns its root objects (in order). The engine keeps the loaded scenes in
// load order, one of them active (new roots go there), and a persistent scene for
// roots marked DontDestroyOnLoad. Loading a scene is the asset area's job: it
// builds the new scene's roots and unloads the old scene with UnloadRoots/Close.

#include <memory>
#include <string>
#include <vector>

namespace engine {

class SceneObject;

class Scene {
public:
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;
    ~Scene();

    const std::string& Name() const { return name_; }
    // The scene of DontDestroyOnLoad roots.
    bool IsPersistent() const { return persistent_; }

    size_t RootCount() const { return roots_.size(); }
    SceneObject* GetRoot(size_t index) const;
    std::vector<SceneObject*> GetRoots() const;

    // Destroys every root at once (DestroyImmediate, roots in order, children before
    // parents). Persistent roots live in their own scene and are not touched.
    void UnloadRoots();

private:
    friend class Engine;
    friend class SceneObject;

    Scene(std::string name, bool persistent);

    std::string name_;
    bool persistent_ = false;
    std::vector<std::unique_ptr<SceneObject>> roots_;
};

}  // namespace engine
