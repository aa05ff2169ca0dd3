/*
 * Builds the meshes of sprite images and raw texture images. For an Image, OnPopulateMesh fits the
 * rectangle with DrawRect, gets texture coordinates from UvRect, then adds one whole quad, one
 * cropped quad or, through AddRadialFill, a triangle fan. Each class also keeps a copy of the
 * inputs of its last build; the base class asks MeshInputsChanged to compare them and calls
 * MeshInputsBuilt after a rebuild to refresh them.
 */
#include "engine/ui/Image.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/Mathf.h"
#include "engine/ui/RectTransform.h"

namespace engine {

namespace {

float ClampUnit(float v) {
    if (!(v > 0.0f)) return 0.0f;  // NaN too
    return v < 1.0f ? v : 1.0f;
}

// Where a ray from `c` (inside the rectangle or on its edge) at angle `degrees` leaves it.
Vector2 BoundaryPoint(const Rect& r, Vector2 c, float degrees) {
    // Finds the distance t to each side the ray heads for and keeps the smallest, since that side
    // is met first. In a 10 by 10 rectangle at the origin, from (5, 5) at 45 degrees, both
    // distances are 5 / 0.707 = 7.07, which gives the corner (10, 10).
    const float rad = degrees * Mathf::Deg2Rad;
    const Vector2 d{std::cos(rad), std::sin(rad)};
    // A direction this close to an axis skips the sides parallel to it, which avoids dividing by
    // almost zero.
    constexpr float kTiny = 1e-6f;
    float t = Mathf::Infinity;
    if (d.x > kTiny) t = std::min(t, (r.XMax() - c.x) / d.x);
    if (d.x < -kTiny) t = std::min(t, (r.XMin() - c.x) / d.x);
    if (d.y > kTiny) t = std::min(t, (r.YMax() - c.y) / d.y);
    if (d.y < -kTiny) t = std::min(t, (r.YMin() - c.y) / d.y);
    if (!std::isfinite(t) || t < 0.0f) t = 0.0f;
    return {c.x + d.x * t, c.y + d.y * t};
}

Vector2 UvAt(const Rect& r, const Rect& uv, Vector2 p) {
    // A rectangle without width or height maps to the low edge of the uv rectangle instead of
    // dividing by zero.
    const float u = r.width != 0.0f ? (p.x - r.x) / r.width : 0.0f;
    const float v = r.height != 0.0f ? (p.y - r.y) / r.height : 0.0f;
    return {uv.x + uv.width * u, uv.y + uv.height * v};
}

}  // namespace

void Image::SetSprite(Sprite* sprite) {
    sprite_ = sprite;
    SetVerticesDirty();
}

Texture2D* Image::MainTexture() const {
    const Sprite* sprite = sprite_.Get();
    return sprite ? sprite->GetTexture() : nullptr;
}

std::string Image::MainTextureName() const {
    const Texture2D* texture = MainTexture();
    return texture ? texture->Name() : std::string();
}

void Image::SetType(ImageType type) {
    type_ = type;
    SetVerticesDirty();
}

void Image::SetFillMethod(FillMethod method) {
    fillMethod_ = method;
    SetVerticesDirty();
}

float Image::FillAmount() const { return ClampUnit(fillAmount_); }

void Image::SetFillAmount(float amount) {
    fillAmount_ = ClampUnit(amount);
    SetVerticesDirty();
}

void Image::SetFillOrigin(int origin) {
    fillOrigin_ = origin;
    SetVerticesDirty();
}

void Image::SetFillClockwise(bool clockwise) {
    fillClockwise_ = clockwise;
    SetVerticesDirty();
}

void Image::SetPreserveAspect(bool value) {
    preserveAspect_ = value;
    SetVerticesDirty();
}

Image::Inputs Image::CurrentInputs() const {
    // The order must match the fields of Inputs. The fill amount goes in clamped: a raw NaN would
    // never equal itself and the mesh would count as changed on every check.
    return {sprite_.Get(), type_, fillMethod_, FillAmount(), fillOrigin_, fillClockwise_, preserveAspect_};
}

bool Image::MeshInputsChanged() const { return !(CurrentInputs() == built_); }

void Image::MeshInputsBuilt() { built_ = CurrentInputs(); }

Rect Image::UvRect() const {
    const Sprite* sprite = sprite_.Get();
    const Texture2D* texture = sprite ? sprite->GetTexture() : nullptr;
    // Without a usable texture size the whole 0..1 range is used, which also keeps the divisions
    // below away from zero.
    if (texture == nullptr || texture->Width() <= 0 || texture->Height() <= 0) return {0.0f, 0.0f, 1.0f, 1.0f};
    const Rect& s = sprite->GetRect();
    const float w = static_cast<float>(texture->Width());
    const float h = static_cast<float>(texture->Height());
    // Turns texels into fractions of the texture: a 64 by 32 sprite at (128, 0) on a 256 by 256
    // texture gives x 0.5, y 0, width 0.25, height 0.125.
    return {s.x / w, s.y / h, s.width / w, s.height / h};
}

Rect Image::DrawRect(const Rect& r) const {
    const Sprite* sprite = sprite_.Get();
    if (!preserveAspect_ || sprite == nullptr) return r;
    const Rect& s = sprite->GetRect();
    // An empty sprite or rectangle has no aspect to keep, and would put a zero into the divisions
    // below.
    if (s.width <= 0.0f || s.height <= 0.0f || r.width == 0.0f || r.height == 0.0f) return r;
    const float spriteAspect = s.width / s.height;
    const float rectAspect = r.width / r.height;
    const RectTransform* rect = GetRectTransform();
    const Vector2 pivot = rect ? rect->Pivot() : Vector2{0.5f, 0.5f};
    Rect out = r;
    // The rectangle is wider than the sprite, so the height stays and the width shrinks; the pivot
    // shares out the spare room. A square sprite in a 200 by 100 rectangle gets width 100, and
    // with pivot x 0.5 it moves right by 50.
    if (rectAspect > spriteAspect) {
        out.width = r.height * spriteAspect;
        out.x += (r.width - out.width) * pivot.x;
    } else {
        out.height = r.width / spriteAspect;
        out.y += (r.height - out.height) * pivot.y;
    }
    return out;
}

void Image::OnPopulateMesh(VertexHelper& mesh) {
    RectTransform* rect = GetRectTransform();
    if (rect == nullptr) return;
    const Rect r = DrawRect(rect->GetRect());
    const Rect uv = UvRect();
    if (type_ != ImageType::Filled) {
        AddQuad(mesh, r, GetColor(), uv);
        return;
    }
    const float amount = FillAmount();
    // Returns with nothing added, so a fill of zero leaves no degenerate quad or fan in the mesh.
    if (amount <= 0.0f) return;
    switch (fillMethod_) {
        case FillMethod::Horizontal: {
            Rect part = r;
            Rect partUv = uv;
            // Position and uv are cut by the same share, so the sprite is cropped and not
            // squeezed. With width 200, amount 0.25 and origin 1, the quad covers the last 50
            // units and shows the last quarter of the sprite.
            part.width = r.width * amount;
            partUv.width = uv.width * amount;
            if (fillOrigin_ == 1) {
                part.x = r.XMax() - part.width;
                partUv.x = uv.XMax() - partUv.width;
            }
            AddQuad(mesh, part, GetColor(), partUv);
            return;
        }
        case FillMethod::Vertical: {
            Rect part = r;
            Rect partUv = uv;
            part.height = r.height * amount;
            partUv.height = uv.height * amount;
            if (fillOrigin_ == 1) {
                part.y = r.YMax() - part.height;
                partUv.y = uv.YMax() - partUv.height;
            }
            AddQuad(mesh, part, GetColor(), partUv);
            return;
        }
        default: AddRadialFill(mesh, r, uv); return;
    }
}

// Places a centre vertex, then boundary vertices in sweep order, and joins them as a fan. The
// origin is wrapped into 0..3 so that it can index the tables below; the extra + 4 is needed
// because % keeps the sign, so -1 becomes 3.
void Image::AddRadialFill(VertexHelper& mesh, const Rect& r, const Rect& uv) const {
    // Centre of the fan, the inward direction from it and the full sweep.
    const int origin = ((fillOrigin_ % 4) + 4) % 4;
    Vector2 centre = r.Center();
    float start = 0.0f;
    float sweep = 360.0f;
    switch (fillMethod_) {
        case FillMethod::Radial90: {
            static constexpr float kInward[4] = {45.0f, -45.0f, -135.0f, 135.0f};  // BL, TL, TR, BR
            const Vector2 corners[4] = {r.Min(), {r.XMin(), r.YMax()}, r.Max(), {r.XMax(), r.YMin()}};
            centre = corners[origin];
            sweep = 90.0f;
            // The inward angle is the middle of the sweep, so the start lies half a sweep to one
            // side. For the bottom left corner, clockwise runs from 90 down to 0 degrees and
            // counterclockwise from 0 up to 90.
            start = fillClockwise_ ? kInward[origin] + 45.0f : kInward[origin] - 45.0f;
            break;
        }
        case FillMethod::Radial180: {
            static constexpr float kInward[4] = {90.0f, 0.0f, -90.0f, 180.0f};  // bottom, left, top, right
            const Vector2 edges[4] = {{r.Center().x, r.YMin()},
                                      {r.XMin(), r.Center().y},
                                      {r.Center().x, r.YMax()},
                                      {r.XMax(), r.Center().y}};
            centre = edges[origin];
            sweep = 180.0f;
            start = fillClockwise_ ? kInward[origin] + 90.0f : kInward[origin] - 90.0f;
            break;
        }
        default: {
            // A full turn has no inward side, so both directions start at the same angle, towards
            // the origin edge. Index 1 means right here but left in the Radial180 table.
            static constexpr float kStart[4] = {-90.0f, 0.0f, 90.0f, 180.0f};  // bottom, right, top, left
            start = kStart[origin];
            break;
        }
    }
    const float direction = fillClockwise_ ? -1.0f : 1.0f;
    const float extent = sweep * FillAmount();

    // Angles along the sweep: its ends and every corner direction in between.
    std::vector<float> steps{0.0f, extent};
    const Vector2 corners[4] = {r.Min(), {r.XMin(), r.YMax()}, r.Max(), {r.XMax(), r.YMin()}};
    // The corners inside the sweep need vertices of their own, or a triangle would cut straight
    // across them. On a square with Radial360, origin 0, clockwise and amount 0.5, the start is
    // -90 and the extent 180; the left corners fall at 45 and 135, so the steps are 0, 45, 135 and
    // 180.
    for (const Vector2& corner : corners) {
        const Vector2 d = corner - centre;
        // With Radial90 the centre is itself a corner, and that one has no direction.
        if (d.x == 0.0f && d.y == 0.0f) continue;
        const float angle = std::atan2(d.y, d.x) * Mathf::Rad2Deg;
        // fmod keeps the sign of its first operand, so negative results are moved up by a full
        // turn to lie in the sweep's range.
        float along = std::fmod((angle - start) * direction, 360.0f);
        if (along < 0.0f) along += 360.0f;
        if (along > 0.0f && along < extent) steps.push_back(along);
    }
    std::sort(steps.begin(), steps.end());
    // Removes only equal neighbours, so it depends on the sort before it.
    steps.erase(std::unique(steps.begin(), steps.end()), steps.end());

    const Color color = GetColor();
    // Indices are relative to what the mesh already holds, so the fan can follow earlier vertices.
    const int first = mesh.CurrentVertCount();
    mesh.AddVert({centre.x, centre.y, 0.0f}, color, UvAt(r, uv, centre));
    for (float along : steps) {
        const Vector2 p = BoundaryPoint(r, centre, start + direction * along);
        mesh.AddVert({p.x, p.y, 0.0f}, color, UvAt(r, uv, p));
    }
    // Makes one triangle fewer than there are steps: four steps give three, the last using vertex
    // first + 4.
    for (int i = 1; i + 1 < static_cast<int>(steps.size()) + 1; ++i) {
        // Keep the triangles front-facing the same way as quads (clockwise on screen).
        if (fillClockwise_) {
            mesh.AddTriangle(first, first + i, first + i + 1);
        } else {
            mesh.AddTriangle(first, first + i + 1, first + i);
        }
    }
}

void RawImage::SetTexture(Texture* texture) {
    texture_ = texture;
    SetVerticesDirty();
}

void RawImage::SetUvRect(Rect uv) {
    uvRect_ = uv;
    SetVerticesDirty();
}

void RawImage::OnPopulateMesh(VertexHelper& mesh) {
    RectTransform* rect = GetRectTransform();
    if (rect == nullptr) return;
    AddQuad(mesh, rect->GetRect(), GetColor(), uvRect_);
}

// Compares the texture by address, so new contents in the same texture object do not count as a
// change.
bool RawImage::MeshInputsChanged() const { return builtTexture_ != texture_.Get() || !(builtUv_ == uvRect_); }

void RawImage::MeshInputsBuilt() {
    builtTexture_ = texture_.Get();
    builtUv_ = uvRect_;
}

}  // namespace engine
