/*
 * Turns a touch drag into cuts through the objects under it. Update keeps the two ends of the drag
 * in screen coordinates, and the end of a touch runs Cut on them. Cut measures the drag against
 * the screen size that OnPostRender stored, so the render callback feeds the cutting as well as
 * drawing the line.
 */
#include "presentation/meshsplit/SplitInput.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/render/GL.h"
#include "engine/render/Screen.h"
#include "engine/render/Shader.h"
#include "engine/ui/Input.h"

namespace SplitMesh {

void SplitInput::Start() {
    if (!cam) cam = GetComponent<engine::Camera>();
}

void SplitInput::Update() {
    for (const engine::Touch& touch : engine::Input::Touches()) {
        switch (touch.phase) {
            case engine::TouchPhase::Began: from = touch.position; break;
            case engine::TouchPhase::Moved: to = touch.position; break;
            case engine::TouchPhase::Ended: Cut(); break;
            default: break;
        }
    }
}

void SplitInput::Cut() {
    splits.clear();
    engine::Camera* camera = cam.Get();
    if (camera == nullptr) return;
    if (!(raySpace > 0.0f)) {
        engine::Log::Error("SplitInput '{0}': the sampling step must be positive, not {1}", Name(), raySpace);
        return;
    }
    const engine::Vector2 drag = to - from;
    // Each axis is measured against its own screen side: at 1000 by 500, a drag of (300, 200)
    // gives (0.3, 0.4) and a length of 0.5. A side of zero counts as no movement, which avoids
    // dividing by it.
    const engine::Vector2 fraction{size.x != 0.0f ? drag.x / size.x : 0.0f, size.y != 0.0f ? drag.y / size.y : 0.0f};
    const float length = fraction.Magnitude();
    // The negated test also stops a NaN length. A drag shorter than one sampling step cuts
    // nothing.
    if (!(length > 0.0f) || raySpace > length) return;

    const float nearClip = camera->NearClipPlane();
    const engine::Vector3 a = camera->ScreenToWorldPoint(engine::Vector3{to.x, to.y, nearClip});
    const engine::Vector3 b = camera->ScreenToWorldPoint(engine::Vector3{from.x, from.y, nearClip});
    const engine::Vector3 direction = a - b;
    for (float s = 0.0f; s <= length; s += raySpace) {
        const engine::Vector2 point = from + drag * (s / length);
        const engine::Ray ray = camera->ScreenPointToRay(point);
        engine::RaycastHit hit;
        if (!engine::Physics::Raycast(ray, &hit) || hit.GetCollider() == nullptr) continue;
        SplitObject* target = hit.GetCollider()->GetComponent<SplitObject>();
        if (target == nullptr) continue;
        // Split destroys its object only at the end of the frame, so later rays of the same drag
        // can still hit it.
        if (std::find(splits.begin(), splits.end(), engine::Handle<SplitObject>(target)) != splits.end()) continue;
        // The cross product is perpendicular to both the drag and the ray, so the plane contains
        // both.
        plane = Plane::Through(engine::Vector3::Cross(direction, ray.Direction()), hit.point);
        splits.emplace_back(target);
        target->Split(plane);
    }
}

void SplitInput::OnPostRender(engine::Camera& camera) {
    (void)camera;
    size = engine::Vector2{static_cast<float>(engine::Screen::Width()), static_cast<float>(engine::Screen::Height())};
    if (!lineMaterial_) lineMaterial_ = engine::RuntimeMaterial::New(engine::Shader::Find(engine::Shader::kStandard));
    if (size.x <= 0.0f || size.y <= 0.0f) return;
    engine::GL::PushMatrix();
    engine::GL::LoadOrtho();
    engine::GL::SetPass(lineMaterial_.Get(), 0);
    engine::GL::Begin(engine::GL::Lines);
    engine::GL::Color(engine::Color{0.0f, 1.0f, 0.0f, 1.0f});
    engine::GL::Vertex3(from.x / size.x, from.y / size.y, 0.0f);
    engine::GL::Vertex3(to.x / size.x, to.y / size.y, 0.0f);
    engine::GL::End();
    engine::GL::PopMatrix();
}

void SplitInput::OnDestroy() {
    // This component created the material, so it also destroys it.
    if (engine::RuntimeMaterial* m = lineMaterial_.Get()) engine::Object::DestroyImmediate(m);
}

}  // namespace SplitMesh
