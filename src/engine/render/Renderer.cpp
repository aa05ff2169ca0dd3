/*
 * Keeps the list of material slots behind a renderer and decides which material each slot answers.
 * A slot pairs a shared material with an optional instance, and a live instance wins in the reads
 * here. Copies are made lazily in InstanceOf and remembered in a separate list, which outlives
 * changes to the slots and tells OnDestroy what to destroy. The setters change slots but leave
 * that list alone.
 */
#include "engine/render/Renderer.h"

#include "engine/assets/Material.h"
#include "engine/core/Transform.h"
#include "engine/render/RenderState.h"
#include "engine/render/RuntimeMaterial.h"

namespace engine {

// Lets reflection treat a whole slot as one material reference. Reading prefers the live instance,
// as SharedMaterial does, and writing goes to the shared side.
const ReferenceOps Renderer::kSlotReference{
    [] { return ReferenceTarget::Asset; },
    []() -> const std::type_info& { return typeid(Material); },
    []() -> std::string_view { return "Material"; },
    [](const void* slot) -> Object* {
        const Slot& s = *static_cast<const Slot*>(slot);
        if (RuntimeMaterial* own = s.instance.Get()) return own;
        return s.shared.Get();
    },
    [](void* slot, Object* object) {
        Slot& s = *static_cast<Slot*>(slot);
        Material* m = dynamic_cast<Material*>(object);
        // A non-null object of another type is refused with the slot untouched. Null passes this
        // test and empties the slot.
        if (object != nullptr && m == nullptr) return false;
        s.shared = Handle<Material>(m);
        s.instance.Reset();
        return true;
    },
    [](const Object* object) { return dynamic_cast<const Material*>(object) != nullptr; },
};

// Construction enters the renderer in the render state's list, so derived classes need no
// registration of their own.
Renderer::Renderer() { RenderState::Get().renderers.emplace_back(this); }

Renderer::~Renderer() = default;

Material* Renderer::SharedMaterial() const {
    if (slots_.empty()) return nullptr;
    if (RuntimeMaterial* own = slots_[0].instance.Get()) return own;
    return slots_[0].shared.Get();
}

void Renderer::SetSharedMaterial(Material* material) {
    // A renderer without slots gains slot 0 here; the remaining slots of a longer list are kept.
    if (slots_.empty()) slots_.resize(1);
    slots_[0].shared = Handle<Material>(material);
    slots_[0].instance.Reset();
}

std::vector<Material*> Renderer::SharedMaterials() const {
    std::vector<Material*> out;
    out.reserve(slots_.size());
    for (const Slot& s : slots_) {
        if (RuntimeMaterial* own = s.instance.Get()) {
            out.push_back(own);
        } else {
            out.push_back(s.shared.Get());
        }
    }
    return out;
}

void Renderer::SetSharedMaterials(const std::vector<Material*>& materials) {
    slots_.clear();
    for (Material* m : materials) slots_.push_back(Slot{Handle<Material>(m), {}});
}

RuntimeMaterial* Renderer::InstanceOf(size_t slot) {
    if (slot >= slots_.size()) return nullptr;
    Slot& s = slots_[slot];
    // If the instance has been destroyed, its handle reads null and a fresh copy is made from the
    // shared material.
    if (RuntimeMaterial* own = s.instance.Get()) return own;
    Material* shared = s.shared.Get();
    if (!shared) return nullptr;
    RuntimeMaterial* copy = RuntimeMaterial::CopyOf(*shared);
    s.instance = Handle<RuntimeMaterial>(copy);
    // Recorded apart from the slot, because a setter may drop the slot's handle while the copy
    // lives on. GetMaterial, SetSharedMaterial, GetMaterial leaves two entries here, and OnDestroy
    // handles both.
    madeInstances_.push_back(s.instance);
    return copy;
}

RuntimeMaterial* Renderer::GetMaterial() { return InstanceOf(0); }

std::vector<RuntimeMaterial*> Renderer::GetMaterials() {
    std::vector<RuntimeMaterial*> out;
    out.reserve(slots_.size());
    for (size_t i = 0; i < slots_.size(); ++i) out.push_back(InstanceOf(i));
    return out;
}

void Renderer::SetMaterial(Material* material) {
    if (slots_.empty()) slots_.resize(1);
    slots_[0].shared = Handle<Material>(material);
    // Filling the instance side as well makes InstanceOf return a runtime material as it is
    // instead of copying it. It is not added to madeInstances_, so OnDestroy leaves it to its
    // owner.
    slots_[0].instance = HandleCast<RuntimeMaterial>(Handle<Material>(material));
}

bool Renderer::HasOwnInstance(int slot) const {
    if (slot < 0 || static_cast<size_t>(slot) >= slots_.size()) return false;
    const Slot& s = slots_[static_cast<size_t>(slot)];
    if (!s.instance) return false;
    // A live instance is not enough: one placed by SetMaterial counts only if this renderer made
    // it earlier.
    for (const Handle<RuntimeMaterial>& made : madeInstances_) {
        if (made == s.instance) return true;
    }
    return false;
}

Bounds Renderer::WorldBounds() const { return Bounds(GetTransform()->Position(), Vector3::Zero()); }

void Renderer::OnDestroy() {
    for (const Handle<RuntimeMaterial>& h : madeInstances_) {
        if (RuntimeMaterial* m = h.Get()) Object::DestroyImmediate(m);
    }
    madeInstances_.clear();
}

}  // namespace engine
