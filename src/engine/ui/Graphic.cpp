/*
 * Caches one mesh per graphic and works out when it is stale. GetMesh asks IsVerticesDirty, which
 * compares a freshly computed BuildKey with the one stored by the last Rebuild, so a field written
 * without its setter is still noticed. Rebuild clears the mesh, lets OnPopulateMesh fill it,
 * passes it through the active modifiers and only then stores the key and clears the flag.
 */
#include "engine/ui/Graphic.h"

#include "engine/core/SceneObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RectTransformUtility.h"
#include "engine/ui/UiSystem.h"

namespace engine {

Graphic::Graphic() { detail::UiSystem::Current().Register(this); }

Graphic::~Graphic() = default;

// Sets no dirty flag: the colour is part of BuildKey, so the next comparison finds the change.
void Graphic::SetColor(Color color) { color_ = color; }

void Graphic::SetAlpha(float alpha) { color_.a = alpha; }

RectTransform* Graphic::GetRectTransform() const { return RectTransform::GetOrAdd(Owner()); }

Canvas* Graphic::GetCanvas() const {
    for (const SceneObject* o = Owner(); o != nullptr; o = o->Parent()) {
        for (size_t i = 0; i < o->ComponentCount(); ++i) {
            auto* canvas = ComponentAs<Canvas>(o->GetComponentAt(i));
            if (canvas != nullptr && canvas->Enabled()) return canvas;
        }
    }
    return nullptr;
}

Graphic::BuildKey Graphic::CurrentKey() const {
    BuildKey key;
    key.color = color_;
    if (RectTransform* rect = GetRectTransform()) key.rect = rect->GetRect();
    if (const SceneObject* owner = Owner()) {
        for (size_t i = 0; i < owner->ComponentCount(); ++i) {
            Component* c = owner->GetComponentAt(i);
            if (c == nullptr || !c->IsActiveAndEnabled()) continue;
            // Keeps the address of the MeshModifier part of the component, which can differ from
            // the Component address. Rebuild must cast back to exactly MeshModifier. Since the
            // vector is compared in order, swapping two modifiers also makes the mesh stale.
            if (auto* modifier = ComponentAs<MeshModifier>(c)) key.modifiers.push_back(modifier);
        }
    }
    return key;
}

bool Graphic::IsVerticesDirty() const { return dirty_ || MeshInputsChanged() || !(CurrentKey() == builtKey_); }

const VertexHelper& Graphic::GetMesh() {
    if (IsVerticesDirty()) Rebuild();
    return mesh_;
}

void Graphic::Rebuild() {
    // Taken before the callbacks run, so a colour changed inside one differs from the stored key
    // and leads to another rebuild on the next read.
    BuildKey key = CurrentKey();
    mesh_.Clear();
    InvokeCallback(this, "OnPopulateMesh", [&] { OnPopulateMesh(mesh_); });
    for (const void* m : key.modifiers) {
        auto* modifier = static_cast<MeshModifier*>(const_cast<void*>(m));
        auto* component = dynamic_cast<Component*>(modifier);
        InvokeCallback(component, "ModifyMesh", [&] { modifier->ModifyMesh(mesh_); });
    }
    builtKey_ = std::move(key);
    MeshInputsBuilt();
    dirty_ = false;
    ++rebuilds_;
}

void Graphic::OnPopulateMesh(VertexHelper& mesh) {
    RectTransform* rect = GetRectTransform();
    if (rect == nullptr) return;
    AddQuad(mesh, rect->GetRect(), color_);
}

void Graphic::AddQuad(VertexHelper& mesh, Rect r, Color color, Rect uv) const {
    mesh.AddUIVertexQuad({UIVertex{{r.XMin(), r.YMin(), 0.0f}, color, {uv.XMin(), uv.YMin()}},
                          UIVertex{{r.XMin(), r.YMax(), 0.0f}, color, {uv.XMin(), uv.YMax()}},
                          UIVertex{{r.XMax(), r.YMax(), 0.0f}, color, {uv.XMax(), uv.YMax()}},
                          UIVertex{{r.XMax(), r.YMin(), 0.0f}, color, {uv.XMax(), uv.YMin()}}});
}

bool Graphic::ContainsScreenPoint(Vector2 screenPoint, const Camera* eventCamera) const {
    RectTransform* rect = GetRectTransform();
    if (rect == nullptr) return false;
    return RectTransformUtility::RectangleContainsScreenPoint(rect, screenPoint, eventCamera);
}

}  // namespace engine
