/*
 * Looks a mesh up among the built-in assets by name and type, then builds a scene object around
 * it.
 */
#include "engine/fx/Primitives.h"

#include "engine/assets/Asset.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/fx/MeshFilter.h"
#include "engine/fx/MeshRenderer.h"

namespace engine {

SceneObject* CreatePrimitive(std::string_view primitive, SceneObject* parent) {
    // The lookup comes before any creation, so an unknown name leaves no half-built object under
    // the parent.
    auto* mesh = dynamic_cast<Mesh*>(AssetDatabase::Current().FindBuiltinAsset(primitive, AssetTypes::Of<Mesh>()));
    if (mesh == nullptr) {
        Log::Error("CreatePrimitive: no built-in primitive named '{0}'", primitive);
        return nullptr;
    }
    SceneObject* object = SceneObject::Create(mesh->Name(), parent);
    if (object == nullptr) return nullptr;
    object->AddComponent<MeshFilter>()->SetSharedMesh(mesh);
    object->AddComponent<MeshRenderer>();
    return object;
}

}  // namespace engine
