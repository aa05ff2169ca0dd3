/*
 * Fills the in-memory script map from the resource manager and answers lookups in it, lower-casing
 * both the stored path and the requested name so that they meet.
 */
#include "scripting/ScriptLoader.h"

#include <utility>
#include <vector>

#include "assets/AssetRef.h"
#include "assets/ResourceManager.h"
#include "engine/assets/Asset.h"
#include "engine/assets/TextAsset.h"
#include "engine/core/Log.h"

namespace ZanGame {

engine::Routine ScriptLoader::LoadCoroutine() { return RunLoad(alive_, this); }

engine::Routine ScriptLoader::RunLoad(std::weak_ptr<Token> alive, ScriptLoader* self) {
    self->scripts.clear();
    std::vector<std::shared_ptr<AssetRef>> handles;
    if (ResourceManager* resources = ResourceManager::Instance()) handles = resources->LoadAssets("Lua");
    co_await engine::NextFrame{};
    // Tested once after the wait, because self may be touched from here on only while its token
    // still lives.
    const bool store = !alive.expired();
    for (const std::shared_ptr<AssetRef>& handle : handles) {
        if (!handle) continue;
        if (store) {
            if (const auto* text = dynamic_cast<const engine::TextAsset*>(handle->asset())) {
                self->scripts.insert_or_assign(engine::AssetLower(handle->path()), text->Bytes());
            } else {
                engine::Log::Warning("ScriptLoader: {0} is not a text asset; skipped", handle->path());
            }
        }
        // Runs even when the loader is gone or the asset was skipped, since this routine and not
        // the loader holds the handles.
        handle->Release();
    }
}

std::optional<std::string> ScriptLoader::GetScript(std::string_view name) const {
    auto it = scripts.find(engine::AssetLower(name));
    if (it == scripts.end()) return std::nullopt;
    return it->second;
}

}  // namespace ZanGame
