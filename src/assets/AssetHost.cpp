/*
 * Chooses the script component on which asset routines run. Two process-wide handles hold the
 * candidates, the installed host and the self-made fallback; RoutineHost tests them in that order
 * on every call.
 */
#include "assets/AssetHost.h"

#include "engine/core/Handle.h"

namespace ZanGame {

namespace {

// A host component without behaviour of its own.
class AssetRoutineHost final : public engine::ScriptComponent {};

engine::Handle<engine::ScriptComponent>& Installed() {
    static engine::Handle<engine::ScriptComponent> host;
    return host;
}

engine::Handle<engine::ScriptComponent>& Fallback() {
    static engine::Handle<engine::ScriptComponent> host;
    return host;
}

// An inactive object also disqualifies a host, so while the application object is switched off new
// routines go to the fallback.
bool Usable(engine::ScriptComponent* host) {
    return host != nullptr && !host->IsDestroyPending() && host->Owner() != nullptr &&
           !host->Owner()->IsDestroyPending() && host->Owner()->ActiveInHierarchy();
}

}  // namespace

void AssetHost::Install(engine::ScriptComponent* host) { Installed() = host; }

engine::ScriptComponent* AssetHost::RoutineHost() {
    if (engine::ScriptComponent* host = Installed().Get(); Usable(host)) return host;
    if (engine::ScriptComponent* host = Fallback().Get(); Usable(host)) return host;
    engine::SceneObject* object = engine::SceneObject::Create("AssetRoutineHost");
    if (object == nullptr) return nullptr;
    engine::SceneObject::DontDestroyOnLoad(object);
    engine::ScriptComponent* host = object->AddComponent<AssetRoutineHost>();
    // Remembered for later calls; it replaces a fallback that is no longer usable.
    Fallback() = host;
    return host;
}

engine::SceneObject* AssetHost::AppObject() {
    // Not tested with Usable, so an inactive application object is still returned.
    engine::ScriptComponent* host = Installed().Get();
    return host ? host->Owner() : nullptr;
}

}  // namespace ZanGame
