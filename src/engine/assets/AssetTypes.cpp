/*
 * Keeps the table that ties an asset type's name to its C++ type, file extensions and loader, and
 * answers lookups by name, by C++ type and by file path. The table fills itself on first use:
 * registration and lookups alike go through Types(), which puts in the engine's own types before
 * it returns. Entries are overwritten in place and never removed, so a pointer from a lookup stays
 * valid, though what it points at may change when the same name is registered again.
 */
#include <algorithm>
#include <memory>

#include "engine/assets/AnimationClip.h"
#include "engine/assets/AnimatorController.h"
#include "engine/assets/Asset.h"
#include "engine/assets/AssetBundleManifest.h"
#include "engine/assets/AudioClip.h"
#include "engine/assets/Font.h"
#include "engine/assets/Material.h"
#include "engine/assets/Mesh.h"
#include "engine/assets/TextAsset.h"
#include "engine/assets/Texture.h"

namespace engine {

namespace {

struct Registry {
    // Held by pointer so that growth of the vector does not move an entry that a lookup has handed
    // out.
    std::vector<std::unique_ptr<AssetType>> types;
    bool initialized = false;
};

Registry& RawRegistry() {
    static Registry* registry = new Registry();  // never freed: lookups may run at teardown
    return *registry;
}

void RegisterEngineTypes() {
    AssetTypes::Register<TextAsset>("TextAsset", {".txt", ".json", ".bytes"}, &TextAsset::LoadFile);
    AssetTypes::Register<Texture2D>("Texture2D", {".png"}, &Texture2D::LoadFile);
    // Listed without an extension, so ForPath does not pick it; it is found by name or C++ type.
    AssetTypes::Register<Sprite>("Sprite");
    AssetTypes::Register<AudioClip>("AudioClip", {".wav", ".mp3"}, &AudioClip::LoadFile);
    AssetTypes::Register<Material>("Material", {".mat"}, &Material::LoadFile);
    AssetTypes::Register<Font>("Font", {".font"}, &Font::LoadFile);
    AssetTypes::Register<AnimationClip>("AnimationClip", {".anim"}, &AnimationClip::LoadFile);
    AssetTypes::Register<AnimatorController>("AnimatorController", {".controller"}, &AnimatorController::LoadFile);
    AssetTypes::Register<Mesh>("Mesh", {".mesh"}, &Mesh::LoadFile);
    AssetTypes::Register<AssetBundleManifest>("AssetBundleManifest", {}, &AssetBundleManifest::LoadFile);
}

// A type that a caller registers lands after the engine's own, even when that call is the first
// use of the table, so it can replace one of them or take its extensions.
Registry& Types() {
    Registry& r = RawRegistry();
    if (!r.initialized) {
        r.initialized = true;  // registrations below call back into Register
        RegisterEngineTypes();
        RegisterDocumentAssetTypes();
    }
    return r;
}

}  // namespace

void AssetTypes::Register(AssetType type) {
    Registry& r = Types();
    // Extensions are compared with plain equality below and in ForPath, so they are stored in one
    // case.
    for (auto& t : type.extensions) t = AssetLower(t);
    // A later type takes over the extensions it names.
    for (auto& existing : r.types) {
        // An entry of the same name is replaced whole further down, so its extensions need no
        // trimming.
        if (existing->name == type.name) continue;
        auto& ext = existing->extensions;
        ext.erase(std::remove_if(ext.begin(), ext.end(),
                                 [&](const std::string& e) {
                                     return std::find(type.extensions.begin(), type.extensions.end(), e) !=
                                            type.extensions.end();
                                 }),
                  ext.end());
    }
    for (auto& existing : r.types) {
        if (existing->name == type.name) {
            *existing = std::move(type);  // pointers handed out stay valid
            return;
        }
    }
    r.types.push_back(std::make_unique<AssetType>(std::move(type)));
}

const AssetType* AssetTypes::Find(std::string_view name) {
    if (name.empty()) return nullptr;
    const Registry& r = Types();
    // The exact pass runs first so that two names differing only in case can both be reached.
    for (const auto& t : r.types) {
        if (t->name == name) return t.get();
    }
    const std::string lower = AssetLower(name);
    for (const auto& t : r.types) {
        if (AssetLower(t->name) == lower) return t.get();
    }
    return nullptr;
}

const AssetType* AssetTypes::Of(const std::type_info& cppType) {
    const Registry& r = Types();
    for (const auto& t : r.types) {
        if (t->cppType == std::type_index(cppType)) return t.get();
    }
    return nullptr;
}

const AssetType* AssetTypes::ForPath(std::string_view path) {
    const std::string ext = AssetExtensionOf(path);
    if (ext.empty()) return nullptr;
    const Registry& r = Types();
    for (const auto& t : r.types) {
        // A type may own an extension and still have no loader; it is passed over because it could
        // not load the file.
        if (!t->load) continue;
        if (std::find(t->extensions.begin(), t->extensions.end(), ext) != t->extensions.end()) return t.get();
    }
    return nullptr;
}

std::vector<const AssetType*> AssetTypes::All() {
    const Registry& r = Types();
    std::vector<const AssetType*> out;
    for (const auto& t : r.types) out.push_back(t.get());
    // Sorted by name, so the result does not depend on the order of registration.
    std::sort(out.begin(), out.end(), [](const AssetType* a, const AssetType* b) { return a->name < b->name; });
    return out;
}

}  // namespace engine
