#pragma once
// The shader registry of a scene: the shaders a scene lists, found by name for the
// post-processing chain (Find), and a warm-up that draws each listed shader once, one
// per frame, on a small cube, so the device has them ready before they are needed.
//
// Scene set-up: the list names registered shaders (engine::Shader); a name the engine
// does not know is logged and leaves an empty entry. Without the property the registry
// has no list at all (then it finds only through the engine and does not survive scene
// loads).
//
//     { "type": "CookShaders", "properties": { "shaders": ["PP/Compose", "PP/Bloom"] } }
//
//     engine::Shader* compose = CookShaders::Find("PP/Compose");
//     registry->InitData([] { ... });      // warm-up, one frame per listed shader
//
// The registry created last is the one Find uses; once it is destroyed Find finds
// nothing until another is created. Main thread only.

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Handle.h"
#include "engine/core/Reflection.h"
#include "engine/core/Routine.h"
#include "engine/core/ScriptComponent.h"
#include "engine/json/Tree.h"
#include "engine/render/Shader.h"

namespace ZanGame {

class CookShaders : public engine::ScriptComponent {
public:
    using Callback = std::function<void()>;

    // The registry created last (none once it is destroyed).
    static inline engine::Handle<CookShaders> Instance;

    // Called once when a warm-up ends.
    Callback CookShadersCompleteCallback;
    // The registry's shaders; none when the scene gives no list. An empty handle is an
    // empty entry.
    std::optional<std::vector<engine::Handle<engine::Shader>>> shaders;
    // The scene setting "shaders": a JSON array of shader names, or null for no list.
    // Read at creation when no list was set in code.
    engine::json::Tree shaderNames;
    // Built at creation from `shaders`: the first entry of each name.
    std::map<std::string, engine::Handle<engine::Shader>, std::less<>> shaderMap;

    // Becomes Instance, builds the map and, with a list, keeps its object across scene
    // loads.
    void Awake() override;

    // Outside play mode the engine's shader of that name; with no live registry none;
    // else the registry's shader of that name, or the engine's (not remembered).
    static engine::Shader* Find(std::string_view shaderName);
    // Replaces the list; the map built at creation stays as it is.
    void SetShaders(std::vector<engine::Shader*> list);
    // Stores the callback (replacing an earlier one) and starts the warm-up.
    void InitData(Callback callback);

private:
    engine::Routine CookShadersRoutine();
};
ZAN_COMPONENT(CookShaders, engine::ScriptComponent, (shaderNames, "shaders"))

}  // namespace ZanGame
