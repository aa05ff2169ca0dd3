/*
 * Finds scene documents by name and turns them into live scenes. A name is looked up among the
 * built-in scenes first, then in the open bundles; the document is read during the request, while
 * building its objects comes later. LoadScene queues the request for a hook in the Cleanup phase,
 * LoadSceneAsync wraps it in an operation stepped over frames, and both end in Activate. The
 * built-in names and folder are shared by the whole process, whereas the queue and the cache of
 * read documents belong to the current engine.
 */
#include "engine/assets/SceneManager.h"

#include <algorithm>
#include <map>

#include "engine/assets/AssetBundle.h"
#include "engine/assets/Instantiate.h"
#include "engine/assets/SceneAsset.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "engine/core/Scene.h"
#include "engine/device/Files.h"

namespace engine {

namespace {

struct BuiltinScenes {
    std::vector<std::string> names;
    std::string folder;
};

BuiltinScenes& Builtin() {
    static BuiltinScenes* scenes = new BuiltinScenes();  // process-wide, never destroyed
    return *scenes;
}

// Per engine: the synchronous loads waiting for the end of the frame and the built-in
// scene documents read so far (owned by the asset database).
struct SceneLoads {
    // A request whose document has already been found. The asset pointer does not own it.
    struct Pending {
        std::string name;
        LoadSceneMode mode;
        SceneAsset* asset;
    };
    // Zero until the first LoadScene of this engine adds the hook; later calls see the value and
    // do not add a second one.
    int hook = 0;
    std::vector<Pending> pending;
    std::map<std::string, SceneAsset*, std::less<>> builtin;  // lower-cased name
};

SceneLoads& Loads() { return Engine::Current().Service<SceneLoads>(); }

// Activates the queued scenes in the order they were requested.
void RunPendingLoads() {
    SceneLoads& loads = Loads();
    // Loads requested while these run wait for the end of the next frame.
    std::vector<SceneLoads::Pending> batch;
    // Emptying the queue first matters because Activate builds objects whose callbacks may call
    // LoadScene, which would otherwise grow the list during the loop.
    batch.swap(loads.pending);
    for (const SceneLoads::Pending& p : batch) SceneManager::Activate(*p.asset, p.name, p.mode);
}

// Gives the name as spelled in the list, whatever case the caller used. The pointer refers to the
// list itself, so it is good only until SetBuiltinScenes replaces it.
const std::string* FindBuiltinName(std::string_view name) {
    for (const std::string& n : Builtin().names) {
        if (EqualsIgnoreCase(n, name)) return &n;
    }
    return nullptr;
}

}  // namespace

// ---- operation ----

SceneLoadOperation::SceneLoadOperation(std::string sceneName, LoadSceneMode mode, SceneAsset* asset)
    : sceneName_(std::move(sceneName)), mode_(mode), asset_(asset) {}

// Progress climbs to 0.9 and waits there until activation is allowed. With 3 frames, elapsed
// counts 0, 1 and 2 report 0, 0.3 and 0.6, and from 3 on it is 0.9. The minimum of one frame
// avoids a division by zero.
void SceneLoadOperation::Step(long long elapsedFrames) {
    const int k = std::max(1, Frames());
    if (elapsedFrames < k) {
        SetProgress(0.9f * static_cast<float>(elapsedFrames) / static_cast<float>(k));
        return;
    }
    SetProgress(0.9f);
    if (allowActivation_) Complete();
}

void SceneLoadOperation::Finish() {
    if (asset_ != nullptr) SceneManager::Activate(*asset_, sceneName_, mode_);
}

// ---- registry ----

void SceneManager::SetBuiltinScenes(std::vector<std::string> names, std::string folder) {
    Builtin().names = std::move(names);
    Builtin().folder = std::move(folder);
}

const std::vector<std::string>& SceneManager::BuiltinSceneNames() { return Builtin().names; }

const std::string& SceneManager::BuiltinSceneFolder() { return Builtin().folder; }

std::string SceneManager::StartSceneName() { return Builtin().names.empty() ? std::string() : Builtin().names.front(); }

// Looks at names only and reads no document, so a listed scene can still fail to load.
bool SceneManager::HasScene(std::string_view name) {
    if (name.empty()) return false;
    if (FindBuiltinName(name) != nullptr) return true;
    for (AssetBundle* b : AssetDatabase::Current().Bundles()) {
        if (!b->ScenePath(name).empty()) return true;
    }
    return false;
}

// The first source that knows the name decides: when its document cannot be read, the result is
// null and later sources are not tried. Each failure is logged here, so callers just pass the null
// on.
SceneAsset* SceneManager::FindSceneAsset(std::string_view name) {
    if (const std::string* builtinName = FindBuiltinName(name)) {
        SceneLoads& loads = Loads();
        // The key is built from the listed name in lower case, so "app" and "APP" share one cached
        // document.
        const std::string key = AssetLower(*builtinName);
        auto it = loads.builtin.find(key);
        if (it != loads.builtin.end()) return it->second;
        const std::string file = Builtin().folder + "/" + *builtinName + ".scene";
        std::string error;
        std::optional<std::string> text = Files::ReadText(file, &error);
        if (!text) {
            Log::Error("Scene '{0}' cannot be read: {1}", *builtinName, error);
            return nullptr;
        }
        std::unique_ptr<SceneAsset> asset = SceneAsset::Read("Scenes/" + *builtinName + ".scene", *text, &error);
        if (!asset) {
            Log::Error("Scene '{0}' is not a scene document: {1}", *builtinName, error);
            return nullptr;
        }
        // The database takes ownership before the bare pointer is cached. Failed reads return
        // earlier and are not cached, so the next request tries the file again.
        SceneAsset* raw = AssetDatabase::Current().Adopt(std::move(asset));
        loads.builtin.emplace(key, raw);
        return raw;
    }
    if (!name.empty()) {
        for (AssetBundle* b : AssetDatabase::Current().Bundles()) {
            std::string path = b->ScenePath(name);
            if (path.empty()) continue;
            // The cast also gives null when the bundle returns an asset of another type, which
            // ends in the same error.
            if (auto* asset = dynamic_cast<SceneAsset*>(b->Load(path, AssetTypes::Of<SceneAsset>()))) return asset;
            Log::Error("Scene '{0}' of bundle {1} cannot be loaded", name, b->BundleName());
            return nullptr;
        }
    }
    Log::Error("Scene '{0}' couldn't be loaded: it is neither a built-in scene nor in an open bundle", name);
    return nullptr;
}

// ---- loads ----

bool SceneManager::LoadScene(std::string_view name, LoadSceneMode mode, LocalPhysicsMode) {
    // Looking the scene up now lets the caller learn of an unknown name at once, although the
    // switch itself happens later.
    SceneAsset* asset = FindSceneAsset(name);
    if (asset == nullptr) return false;
    SceneLoads& loads = Loads();
    if (loads.hook == 0) loads.hook = Engine::Current().AddHook(FramePhase::Cleanup, [] { RunPendingLoads(); });
    const std::string* builtinName = FindBuiltinName(name);
    // Stores the listed spelling for a built-in scene, so asking for "app" creates a scene called
    // "App".
    loads.pending.push_back({builtinName ? *builtinName : std::string(name), mode, asset});
    return true;
}

// Returns null for a scene that cannot be found. The document is found and read within this call;
// the operation spreads only the wait before activation.
std::shared_ptr<SceneLoadOperation> SceneManager::LoadSceneAsync(std::string_view name, LoadSceneMode mode,
                                                                 LocalPhysicsMode) {
    SceneAsset* asset = FindSceneAsset(name);
    if (asset == nullptr) return nullptr;
    const std::string* builtinName = FindBuiltinName(name);
    auto op = std::make_shared<SceneLoadOperation>(builtinName ? *builtinName : std::string(name), mode, asset);
    AssetOperation::Schedule(op);
    return op;
}

Scene& SceneManager::GetActiveScene() { return Engine::Current().ActiveScene(); }

// Creates the scene, makes it active, closes others if asked, and builds the document's objects
// last. Single mode leaves the new scene active; Additive mode hands that role back to the
// previous one.
void SceneManager::Activate(SceneAsset& asset, const std::string& name, LoadSceneMode mode) {
    Engine& engine = Engine::Current();
    CallbackScope scope;
    Scene* previous = &engine.ActiveScene();
    Scene& next = engine.CreateScene(name);
    // New roots, and objects made without a parent by the callbacks below, go to the new scene.
    engine.SetActiveScene(next);
    if (mode == LoadSceneMode::Single) {
        for (Scene* s : engine.Scenes()) {
            // Persistent scenes survive a Single load, and the new scene is skipped because it is
            // already in the engine's list.
            if (s != &next && !s->IsPersistent()) engine.CloseScene(*s);
        }
    }
    DocumentBuildOptions options;
    options.scene = true;
    options.name = name;
    BuildDocument(asset.Document(), options);
    if (mode == LoadSceneMode::Additive) {
        // Callbacks during the build may have closed the previous scene, so its pointer is
        // compared with the open scenes before it is used. If it is gone, the new scene stays
        // active.
        std::vector<Scene*> scenes = engine.Scenes();
        if (std::find(scenes.begin(), scenes.end(), previous) != scenes.end()) engine.SetActiveScene(*previous);
    }
}

}  // namespace engine
