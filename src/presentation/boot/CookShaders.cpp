/*
 * Keeps a scene's shader list, answers lookups by name and warms the shaders up by drawing with
 * them. Awake resolves the configured names into handles and builds the map that the static Find
 * reads through Instance. InitData stores a callback and starts a routine that puts one shader per
 * frame on a temporary cube, then destroys the cube and calls back. The map is filled only in
 * Awake, while the warm-up reads the list itself, so a list set later affects only the warm-up.
 */
#include "presentation/boot/CookShaders.h"

#include <utility>

#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/fx/MeshRenderer.h"
#include "engine/fx/Primitives.h"
#include "engine/render/RuntimeMaterial.h"

namespace ZanGame {

namespace {

std::vector<engine::Handle<engine::Shader>> ResolveNames(const engine::json::Tree& names) {
    std::vector<engine::Handle<engine::Shader>> out;
    for (const engine::json::Tree& entry : names.GetElements()) {
        engine::Shader* shader = nullptr;
        if (entry.IsString()) {
            shader = engine::Shader::Find(entry.AsString());
            if (shader == nullptr) engine::Log::Warning("CookShaders: no shader named \"{0}\"", entry.AsString());
        } else if (!entry.IsNull()) {
            engine::Log::Warning("CookShaders: a shader entry that is not a name is left empty");
        }
        // Unknown or non-string entries still add an empty handle, so positions match the
        // configured list.
        out.emplace_back(shader);
    }
    return out;
}

// Runs the completion once and forgets it (it may install a new one meanwhile).
void Complete(CookShaders::Callback& slot) {
    // The slot is emptied before the call; clearing it afterwards would wipe a callback that the
    // completion installs through InitData.
    CookShaders::Callback callback = std::move(slot);
    slot = nullptr;
    if (callback) callback();
}

}  // namespace

void CookShaders::Awake() {
    Instance = engine::Handle<CookShaders>(this);
    // A list already set in code wins over the scene's names.
    if (!shaders && shaderNames.IsArray()) shaders = ResolveNames(shaderNames);
    else if (!shaders && !shaderNames.IsNull()) engine::Log::Warning("CookShaders: \"shaders\" is not a list of names");
    if (!shaders) return;
    for (const engine::Handle<engine::Shader>& shader : *shaders) {
        if (!shader) continue;
        // try_emplace keeps the existing entry, so the first of two shaders with the same name
        // stays.
        shaderMap.try_emplace(shader->Name(), shader);
    }
    // Only a root object is kept across scene loads; a child is left to its parent's lifetime.
    if (Owner()->Parent() == nullptr) engine::SceneObject::DontDestroyOnLoad(Owner());
}

engine::Shader* CookShaders::Find(std::string_view shaderName) {
    if (!engine::Application::IsPlaying()) return engine::Shader::Find(shaderName);
    CookShaders* registry = Instance.Get();
    if (registry == nullptr) return nullptr;
    auto it = registry->shaderMap.find(shaderName);
    // A mapped shader that has since been destroyed leaves an empty handle, and the lookup goes on
    // to the engine.
    if (it != registry->shaderMap.end() && it->second) return it->second.Get();
    return engine::Shader::Find(shaderName);
}

void CookShaders::SetShaders(std::vector<engine::Shader*> list) {
    std::vector<engine::Handle<engine::Shader>> handles;
    handles.reserve(list.size());
    for (engine::Shader* shader : list) handles.emplace_back(shader);
    shaders = std::move(handles);
}

void CookShaders::InitData(Callback callback) {
    CookShadersCompleteCallback = std::move(callback);
    StartRoutine(CookShadersRoutine());
}

engine::Routine CookShaders::CookShadersRoutine() {
    // Without a list the routine ends here and the callback stays stored uncalled; an empty list
    // does complete, at once.
    if (!shaders) co_return;
    // The list as it is now; a later SetShaders does not change a warm-up under way.
    const std::vector<engine::Handle<engine::Shader>> list = *shaders;
    if (list.empty()) {
        Complete(CookShadersCompleteCallback);
        co_return;
    }
    // The material starts with the first listed shader; an empty first entry (a faulty
    // list) falls back to the first shader present.
    engine::Shader* first = list.front().Get();
    if (first == nullptr) {
        engine::Log::Warning("CookShaders: the first shader of the list is missing");
        for (const auto& shader : list) {
            if (shader) {
                first = shader.Get();
                break;
            }
        }
    }
    // Handles rather than raw pointers, because the routine is suspended between frames and either
    // object may be destroyed meanwhile; hence the checks on each pass.
    engine::Handle<engine::RuntimeMaterial> material(first != nullptr ? engine::RuntimeMaterial::New(first) : nullptr);
    engine::Handle<engine::SceneObject> cube(engine::CreatePrimitive("Cube", Owner()));
    if (cube) cube->GetTransform()->SetLocalPosition({0.0f, 0.0f, 4.0f});
    for (const engine::Handle<engine::Shader>& shader : list) {
        if (shader && material) {
            material->SetShader(shader.Get());
            if (cube) {
                if (auto* renderer = cube->GetComponent<engine::MeshRenderer>()) renderer->SetSharedMaterial(material.Get());
            }
        }
        // The wait is outside the check, so empty entries take a frame too: three entries with one
        // empty take three frames.
        co_await engine::NextFrame{};
    }
    if (material) engine::Object::Destroy(material.Get());
    if (cube) engine::Object::Destroy(cube.Get());
    Complete(CookShadersCompleteCallback);
}

}  // namespace ZanGame
