#pragma once
// Loading scenes by name.
//
//     engine::SceneManager::LoadScene("1005");                              // at the end of this frame
//     auto op = engine::SceneManager::LoadSceneAsync("1005", engine::LoadSceneMode::Single);
//     op->SetAllowSceneActivation(false);   // progress stops at 0.9, IsDone() stays false
//     ...
//     op->SetAllowSceneActivation(true);    // activates at the next async point
//
// The scene registry: the built-in scenes (the project settings' scene list, files
// "<name>.scene" of the built-in scenes folder; the first is the start scene), then the
// scenes of the open bundles by file stem ("1005"). Names match without regard to letter
// case; built-in scenes come first.
//
// Activation in single mode destroys every root object that is not kept across loads
// (DontDestroyOnLoad), scene by scene, each subtree children first with OnDisable then
// OnDestroy, and closes those scenes. The new scene's roots are then built and called back
// as instances are (Instantiate.h), in root order; the new scene becomes the active scene,
// where objects created without a parent go. Their Start comes before their first Update,
// in the next frame. Additive mode destroys nothing and keeps the active scene; its roots
// go into a scene of their own.
//
// A synchronous load is carried out at the end of the frame, after the pending destroys
// (a load requested outside a frame: at the end of the next one), so the caller's own
// objects never die inside the callback that asked. An asynchronous load completes at the
// async point (frame step 5): its progress rises evenly to 0.9 over the k frames of the
// asset layer (AssetDatabase::AsyncFrames) and the scene activates at the async point of
// frame N + k, or, when activation is held, at the first async point after it is allowed;
// then progress reads 1 and IsDone() true.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/assets/AssetOperation.h"

namespace engine {

class Scene;
class SceneAsset;

enum class LoadSceneMode { Single, Additive };
// Accepted for the callers' sake; scenes share the one physics world.
enum class LocalPhysicsMode { None, Physics2D, Physics3D };

class SceneLoadOperation : public AssetOperation {
public:
    SceneLoadOperation(std::string sceneName, LoadSceneMode mode, SceneAsset* asset);

    const std::string& SceneName() const { return sceneName_; }
    LoadSceneMode Mode() const { return mode_; }
    bool AllowSceneActivation() const { return allowActivation_; }
    void SetAllowSceneActivation(bool allow) { allowActivation_ = allow; }

protected:
    void Step(long long elapsedFrames) override;
    void Finish() override;

private:
    std::string sceneName_;
    LoadSceneMode mode_;
    SceneAsset* asset_;
    bool allowActivation_ = true;
};

class SceneManager {
public:
    // The built-in scene list (the first is the start scene) and the folder holding their
    // files. Process-wide, like the project settings that give them.
    static void SetBuiltinScenes(std::vector<std::string> names, std::string folder);
    static const std::vector<std::string>& BuiltinSceneNames();
    static const std::string& BuiltinSceneFolder();
    // The first built-in scene, or "" when there is none.
    static std::string StartSceneName();

    // Whether a scene of that name is registered (built-in or in an open bundle).
    static bool HasScene(std::string_view name);
    // The scene document of that name, loaded once; null (logged) when unknown or unreadable.
    static SceneAsset* FindSceneAsset(std::string_view name);

    // Queues a load for the end of the frame. False (logged) for an unknown name.
    static bool LoadScene(std::string_view name, LoadSceneMode mode = LoadSceneMode::Single,
                          LocalPhysicsMode physics = LocalPhysicsMode::None);
    // Null (logged) for an unknown name.
    static std::shared_ptr<SceneLoadOperation> LoadSceneAsync(std::string_view name,
                                                              LoadSceneMode mode = LoadSceneMode::Single,
                                                              LocalPhysicsMode physics = LocalPhysicsMode::None);

    // The active scene: the last one loaded in single mode.
    static Scene& GetActiveScene();

    // Carries out a load now (what the end-of-frame and async steps call).
    static void Activate(SceneAsset& asset, const std::string& name, LoadSceneMode mode);
};

}  // namespace engine
