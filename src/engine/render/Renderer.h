#pragma once
// Renderer: the base of every component that draws something (mesh, sprite, trail,
// line and particle renderers derive from it). It holds the material slots, the
// sorting order and the visibility the render phase computes.
//
// Materials: each slot holds a shared material (an asset, or any material) and, once
// asked for, the renderer's own instance of it. GetMaterial() makes the instance on
// first access (a copy of the shared material), and from then on SharedMaterial()
// answers that instance too, so both read what is drawn; the shared asset is never
// written. Setting a shared material drops the slot's instance (it stays alive until
// the renderer goes, so handles kept to it still work). A renderer destroys its own
// instances when it is destroyed.
//
// Visibility: after each render phase a renderer is visible when some camera drew it
// (enabled, on an active object, in the camera's culling mask and inside its view).
// Changes are reported to the script components of its object (OnBecameVisible,
// OnBecameInvisible).

#include <string>
#include <vector>

#include "engine/core/Bounds.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Reflection.h"

namespace engine {

class Material;
class RuntimeMaterial;

class Renderer : public Component {
public:
    ~Renderer() override;

    // Slot 0's material: its own instance when made, else the shared material.
    Material* SharedMaterial() const;
    void SetSharedMaterial(Material* material);
    std::vector<Material*> SharedMaterials() const;
    void SetSharedMaterials(const std::vector<Material*>& materials);
    int MaterialCount() const { return static_cast<int>(slots_.size()); }

    // Slot 0's own instance, made on first access; null when the slot is empty.
    RuntimeMaterial* GetMaterial();
    // Own instances of every slot (made as needed; null for empty slots).
    std::vector<RuntimeMaterial*> GetMaterials();
    // Makes `material` slot 0's material as it is (no copy is made of it).
    void SetMaterial(Material* material);
    bool HasOwnInstance(int slot = 0) const;

    int SortingOrder() const { return sortingOrder_; }
    void SetSortingOrder(int order) { sortingOrder_ = order; }
    const std::string& SortingLayerName() const { return sortingLayer_; }
    void SetSortingLayerName(std::string name) { sortingLayer_ = std::move(name); }

    // Drawn by some camera in the last render phase.
    bool IsVisible() const { return visible_; }

    // The world-space box the renderer covers (used for view tests). The base
    // answers a point at the object's position; renderers with geometry override.
    virtual Bounds WorldBounds() const;

protected:
    Renderer();
    void OnDestroy() override;

private:
    friend class RenderState;
    friend auto ZanRecordDecl(TypeTag<Renderer>);

    struct Slot {
        Handle<Material> shared;
        Handle<RuntimeMaterial> instance;
    };

    // Template field "materials": each slot reads as SharedMaterial() does and writing
    // it sets the slot's shared material (dropping its instance).
    static const ReferenceOps kSlotReference;
    friend constexpr ValueType ZanCustomValueType(TypeTag<Slot>) {
        ValueType v{};
        v.kind = FieldKind::Reference;
        v.cppType = &reflect_detail::CppTypeOf<Slot>;
        v.reference = &kSlotReference;
        return v;
    }

    RuntimeMaterial* InstanceOf(size_t slot);

    std::vector<Slot> slots_;
    std::vector<Handle<RuntimeMaterial>> madeInstances_;
    std::string sortingLayer_ = "Default";
    int sortingOrder_ = 0;
    bool visible_ = false;
};

// Template fields of every renderer: materials (a list of material references, one per
// slot), sortingOrder, sortingLayerName.
ZAN_COMPONENT(Renderer, Component, (slots_, "materials"), (sortingOrder_, "sortingOrder"),
              (sortingLayer_, "sortingLayerName"))

}  // namespace engine
