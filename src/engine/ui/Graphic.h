#pragma once
// Graphic: the base of everything a canvas draws (texts, images, raw images, and
// the game's own graphics). A graphic has a colour, a raycast-target flag (whether
// pointer events can hit it) and a mesh built from its rectangle.
//
// The mesh is rebuilt when it is dirty: when it is read (GetMesh), and before the
// cameras render in every frame for graphics enabled on active objects. A rebuild
// runs OnPopulateMesh (by default one quad over the rectangle in the graphic's colour;
// subclasses override it, and an override that adds nothing keeps the graphic a
// raycast target), then every MeshModifier component on the object that is enabled on
// an active object, in component order. Changes to the colour, to the rectangle's size
// and pivot and to the set of active modifiers make the mesh dirty by themselves; other
// inputs call SetVerticesDirty.
//
// Graphics need a RectTransform; one is added on first need when the object has none.
// They draw on the nearest enabled canvas on their object or above; a graphic without
// a canvas is neither drawn nor hit.
//
// Template fields: color, raycastTarget.

#include <vector>

#include "engine/core/Color.h"
#include "engine/core/Rect.h"
#include "engine/core/Reflection.h"
#include "engine/core/ScriptComponent.h"
#include "engine/core/Vector2.h"
#include "engine/ui/VertexHelper.h"

namespace engine {

class Canvas;
class Camera;
class RectTransform;

// A component that changes the mesh of the graphic on its object.
class MeshModifier {
public:
    virtual ~MeshModifier() = default;
    virtual void ModifyMesh(VertexHelper& mesh) = 0;
};

class Graphic : public ScriptComponent {
public:
    Graphic();
    ~Graphic() override;

    Color GetColor() const { return color_; }
    void SetColor(Color color);
    float Alpha() const { return color_.a; }
    void SetAlpha(float alpha);

    bool RaycastTarget() const { return raycastTarget_; }
    void SetRaycastTarget(bool value) { raycastTarget_ = value; }

    // The object's RectTransform (added when missing; null only without an owner).
    RectTransform* GetRectTransform() const;
    // The nearest enabled canvas on the object or above it, or null.
    Canvas* GetCanvas() const;

    // The mesh, rebuilt first when dirty.
    const VertexHelper& GetMesh();
    void SetVerticesDirty() { dirty_ = true; }
    bool IsVerticesDirty() const;
    // Rebuilds now, dirty or not.
    void Rebuild();
    // How many times the mesh has been built.
    long long RebuildCount() const { return rebuilds_; }

    // Whether a screen point seen through `eventCamera` (null: a screen overlay) falls
    // inside the rectangle. Raycast targets are tested with this.
    virtual bool ContainsScreenPoint(Vector2 screenPoint, const Camera* eventCamera) const;

protected:
    // Fills the mesh; the default is one quad over the rectangle in the colour.
    virtual void OnPopulateMesh(VertexHelper& mesh);

    // Subclasses whose fields feed the mesh tell whether those changed since the last
    // build (fields may be written without a setter), and remember them after a build.
    virtual bool MeshInputsChanged() const { return false; }
    virtual void MeshInputsBuilt() {}

    // Quad helpers for subclasses: the rectangle's corners with the given uv rectangle.
    void AddQuad(VertexHelper& mesh, Rect rect, Color color, Rect uv = Rect(0.0f, 0.0f, 1.0f, 1.0f)) const;

private:
    friend auto ZanRecordDecl(TypeTag<Graphic>);

    struct BuildKey {
        Color color;
        Rect rect;
        std::vector<const void*> modifiers;
        bool operator==(const BuildKey&) const = default;
    };
    BuildKey CurrentKey() const;

    Color color_ = Color::White();
    bool raycastTarget_ = true;

    VertexHelper mesh_;
    BuildKey builtKey_;
    bool dirty_ = true;
    long long rebuilds_ = 0;
};

ZAN_COMPONENT(Graphic, ScriptComponent, (color_, "color"), (raycastTarget_, "raycastTarget"))

}  // namespace engine
