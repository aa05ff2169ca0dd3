#pragma once
// Immediate-mode drawing. Nothing is rasterised: each Begin ... End is recorded
// with its vertices (and colours), the active render target, the material and
// pass last set with SetPass, and the matrices in force.
//
//     engine::GL::PushMatrix();
//     engine::GL::LoadOrtho();                 // unit square, x and y 0..1
//     engine::GL::SetPass(material, 0);
//     engine::GL::Begin(engine::GL::Quads);
//     engine::GL::Vertex3(0, 0, 0.1f); ...
//     engine::GL::End();
//     engine::GL::PopMatrix();
//
// Misuse (End without Begin, Begin inside Begin, PopMatrix on an empty stack, an
// incomplete quad or line) is logged; incomplete primitives are dropped.

#include "engine/core/Color.h"
#include "engine/core/Matrix4x4.h"
#include "engine/core/Vector3.h"

namespace engine {

class Material;

class GL {
public:
    static constexpr int Lines = 1;
    static constexpr int LineStrip = 2;
    static constexpr int Triangles = 4;
    static constexpr int Quads = 7;

    static void PushMatrix();
    static void PopMatrix();
    // Projection = the unit-square orthographic projection; model-view = identity.
    static void LoadOrtho();
    // Model-view = identity.
    static void LoadIdentity();
    static void MultMatrix(const Matrix4x4& matrix);
    static void LoadProjectionMatrix(const Matrix4x4& matrix);

    // The material and pass of the next primitives; false (logged) for a missing
    // material or a pass outside its passes.
    static bool SetPass(const Material* material, int pass);

    static void Begin(int mode);
    static void Color(engine::Color color);
    static void Vertex3(float x, float y, float z);
    static void Vertex(Vector3 v) { Vertex3(v.x, v.y, v.z); }
    static void End();

    // Clears the active target (recorded).
    static void Clear(bool clearDepth, bool clearColor, engine::Color color);
};

}  // namespace engine
