/*
 * Turns immediate-mode calls into records for the render state's recorder. Matrices, colour,
 * material and pass are sticky state held per engine; Begin opens a vertex list, Vertex3 fills it,
 * and End trims it to whole primitives and records it with the state as it stands at that moment.
 * Matrices or a pass set between Begin and End therefore apply to the whole batch, while colour is
 * taken per vertex. Clear records at once and needs no Begin.
 */
#include "engine/render/GL.h"

#include <vector>

#include "engine/assets/Material.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/render/RenderState.h"
#include "engine/render/RuntimeMaterial.h"

namespace engine {

namespace {

struct GLState {
    // The unit that PushMatrix saves and PopMatrix restores. The ortho flag travels with the
    // matrices so that a pop also brings back the right flag for the record.
    struct Matrices {
        Matrix4x4 modelView;
        Matrix4x4 projection;
        bool ortho = false;
    };
    Matrices current;
    std::vector<Matrices> stack;
    Handle<Material> material;
    MaterialSnapshot materialSnapshot;
    int pass = 0;
    bool inBegin = false;
    int mode = GL::Quads;
    engine::Color color = engine::Color::White();
    std::vector<Vector3> vertices;
    std::vector<engine::Color> colors;
};

GLState& State() { return Engine::Current().Service<GLState>(); }

ImmediateRecord::Mode ModeOf(int mode) {
    switch (mode) {
        case GL::Lines: return ImmediateRecord::Mode::Lines;
        case GL::LineStrip: return ImmediateRecord::Mode::LineStrip;
        case GL::Triangles: return ImmediateRecord::Mode::Triangles;
        default: return ImmediateRecord::Mode::Quads;
    }
}

// Vertices per primitive (a strip takes any count from 2).
size_t PrimitiveSize(int mode) {
    switch (mode) {
        case GL::Lines: return 2;
        case GL::Triangles: return 3;
        case GL::Quads: return 4;
        // A size of 1 makes any count divisible; End checks a strip's minimum of two separately.
        default: return 1;
    }
}

}  // namespace

void GL::PushMatrix() {
    GLState& s = State();
    s.stack.push_back(s.current);
}

// An unmatched pop is logged and leaves the current matrices as they were.
void GL::PopMatrix() {
    GLState& s = State();
    if (s.stack.empty()) {
        Log::Error("GL.PopMatrix: the matrix stack is empty");
        return;
    }
    s.current = s.stack.back();
    s.stack.pop_back();
}

// Maps the unit square to the whole target, so vertex (0.5, 0.5) lands in the centre. It
// overwrites both matrices, so callers who need the old ones push first.
void GL::LoadOrtho() {
    GLState& s = State();
    s.current.modelView = Matrix4x4::Identity();
    s.current.projection = Matrix4x4::Ortho(0.0f, 1.0f, 0.0f, 1.0f, -1.0f, 100.0f);
    s.current.ortho = true;
}

void GL::LoadIdentity() { State().current.modelView = Matrix4x4::Identity(); }

void GL::MultMatrix(const Matrix4x4& matrix) {
    GLState& s = State();
    // The new matrix goes on the right, so it acts on vertices before the transforms already
    // loaded.
    s.current.modelView = s.current.modelView * matrix;
}

void GL::LoadProjectionMatrix(const Matrix4x4& matrix) {
    GLState& s = State();
    s.current.projection = matrix;
    s.current.ortho = false;
}

bool GL::SetPass(const Material* material, int pass) {
    if (!material || !material->IsAlive()) {
        Log::Error("GL.SetPass: no material");
        return false;
    }
    const int passes = shading::PassCount(*material);
    // Passes count from 0: a material with 2 passes takes 0 and 1. A refused call returns before
    // touching the state, so the previous material and pass stay in force.
    if (pass < 0 || pass >= passes) {
        Log::Error("GL.SetPass: material '{0}' has no pass {1}", material->Name(), pass);
        return false;
    }
    GLState& s = State();
    s.material = Handle<Material>(const_cast<Material*>(material));
    // The snapshot is taken here, not in End, so End records the material as it was at SetPass.
    // Changes made to it afterwards need another SetPass to show up.
    s.materialSnapshot = MaterialSnapshot::Of(material);
    s.pass = pass;
    return true;
}

void GL::Begin(int mode) {
    GLState& s = State();
    if (s.inBegin) {
        // No return here: the call goes on and starts a fresh batch, clearing the vertices
        // collected so far.
        Log::Error("GL.Begin: already inside Begin; the open primitives are dropped");
    }
    if (mode != Lines && mode != LineStrip && mode != Triangles && mode != Quads) {
        Log::Error("GL.Begin: unknown mode {0}; drawing quads", mode);
        mode = Quads;
    }
    s.inBegin = true;
    s.mode = mode;
    s.vertices.clear();
    s.colors.clear();
}

void GL::Color(engine::Color color) { State().color = color; }

void GL::Vertex3(float x, float y, float z) {
    GLState& s = State();
    if (!s.inBegin) {
        Log::Error("GL.Vertex: outside Begin/End; ignored");
        return;
    }
    s.vertices.push_back(Vector3{x, y, z});
    // Pushed together with the vertex so that both lists keep the same length, which End relies on
    // when it cuts them to one count.
    s.colors.push_back(s.color);
}

void GL::End() {
    GLState& s = State();
    if (!s.inBegin) {
        Log::Error("GL.End: without Begin");
        return;
    }
    // Closed before the early return below, so an empty batch still ends properly and the next
    // Begin raises no error.
    s.inBegin = false;
    size_t count = s.vertices.size();
    if (s.mode == LineStrip) {
        if (count < 2) count = 0;
    } else {
        const size_t n = PrimitiveSize(s.mode);
        if (count % n != 0) {
            Log::Warning("GL.End: {0} vertices do not make whole primitives; the rest is dropped", count);
            // Drops the incomplete tail: 10 vertices as quads leave 10 % 4 = 2 over, so 8 are
            // kept.
            count -= count % n;
        }
    }
    if (count == 0) return;
    RenderState& state = RenderState::Get();
    ImmediateRecord rec;
    rec.frame = RenderState::FrameNumber();
    rec.mode = ModeOf(s.mode);
    rec.vertices.assign(s.vertices.begin(), s.vertices.begin() + static_cast<std::ptrdiff_t>(count));
    rec.colors.assign(s.colors.begin(), s.colors.begin() + static_cast<std::ptrdiff_t>(count));
    // An explicitly active texture wins, then the target of the camera rendering now; with
    // neither, the target stays null.
    RenderTexture* target = state.activeTexture.Get();
    if (!target && state.CurrentCamera()) target = state.CurrentCamera()->TargetTexture();
    rec.target = TargetRecord::Of(target);
    // The handle is checked so that a material gone since SetPass gives an empty snapshot instead
    // of the stored one.
    rec.material = s.material ? s.materialSnapshot : MaterialSnapshot{};
    rec.pass = s.pass;
    rec.orthographic = s.current.ortho;
    rec.modelView = s.current.modelView;
    rec.projection = s.current.projection;
    if (target) target->NoteRendered();
    state.recorder.Add(std::move(rec));
}

void GL::Clear(bool clearDepth, bool clearColor, engine::Color color) {
    RenderState& state = RenderState::Get();
    ClearRecord rec;
    rec.frame = RenderState::FrameNumber();
    // Picks the target in the same order as End, so a clear and the drawing after it land in the
    // same place.
    RenderTexture* target = state.activeTexture.Get();
    if (!target && state.CurrentCamera()) target = state.CurrentCamera()->TargetTexture();
    rec.target = TargetRecord::Of(target);
    rec.clearDepth = clearDepth;
    rec.clearColor = clearColor;
    rec.color = color;
    if (target) target->NoteRendered();
    state.recorder.Add(std::move(rec));
}

}  // namespace engine
