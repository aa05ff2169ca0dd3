#pragma once
// The recording backend: every render, blit, immediate-mode draw and projector
// pass is appended here instead of being drawn, so tests and summaries can read
// what was asked for. Records carry the frame they happened in and a sequence
// number that orders records of all kinds.
//
// Only the records of the most recent frames are kept (KeptFrames(), 120 by
// default); the totals count everything since the engine started.
//
//     const auto& rec = engine::RenderRecorder::Current();
//     for (const auto* r : rec.CameraRendersInFrame(engine::Time::FrameCount())) ...

#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "engine/assets/Material.h"
#include "engine/core/Color.h"
#include "engine/core/Handle.h"
#include "engine/core/Layers.h"
#include "engine/core/Matrix4x4.h"
#include "engine/core/Quaternion.h"
#include "engine/core/Rect.h"
#include "engine/core/Vector3.h"
#include "engine/render/Camera.h"
#include "engine/render/PostProcessing.h"
#include "engine/render/RenderBuffer.h"

namespace engine {

class Renderer;
class Projector;

// A material as it was when a record was made.
struct MaterialSnapshot {
    struct Value {
        Material::Property::Kind kind = Material::Property::Kind::Float;
        Vector4 values;
        Handle<Texture> texture;
        std::string textureName;  // "" without a texture
    };
    bool present = false;  // false: no material was used
    std::string materialName;
    std::string shader;
    std::vector<std::string> keywords;
    std::map<std::string, Value, std::less<>> properties;

    static MaterialSnapshot Of(const Material* material);
    bool HasKeyword(std::string_view keyword) const;
    // The value of a property set on the material, or null.
    const Value* Find(std::string_view name) const;
};

// Where something rendered to.
struct TargetRecord {
    Handle<Texture> texture;  // none = the screen
    std::string name;         // "" for the screen
    bool screen = true;
    int width = 0;            // the screen's size for the screen
    int height = 0;

    // Null = the screen.
    static TargetRecord Of(Texture* texture);
    bool Is(const Texture* t) const { return t ? texture == t : screen; }
};

struct CommandBufferRecord {
    CameraEvent event = CameraEvent::BeforeImageEffectsOpaque;
    std::string name;
    int commandCount = 0;
};

struct CameraRenderRecord {
    long long frame = 0;
    uint64_t sequence = 0;
    Handle<Camera> camera;
    std::string cameraName;
    bool explicitRender = false;  // Camera::Render rather than the render phase
    TargetRecord target;
    RenderBuffer colorBuffer;
    RenderBuffer depthBuffer;
    Rect pixelRect;
    LayerMask cullingMask = 0;
    CameraClearFlags clearFlags = CameraClearFlags::Skybox;
    Color backgroundColor;
    float depth = 0.0f;
    bool orthographic = false;
    float fieldOfView = 0.0f;
    float orthographicSize = 0.0f;
    float aspect = 1.0f;
    float nearClip = 0.0f;
    float farClip = 0.0f;
    Vector3 position;
    Quaternion rotation;
    Matrix4x4 worldToCamera;
    Matrix4x4 projection;
    std::string replacementShader;  // "" without one
    std::string replacementTag;
    std::vector<CommandBufferRecord> commandBuffers;  // in event order
    // Renderers drawn: enabled, active, in the culling mask, inside the view and,
    // with a replacement shader, carrying its tag. In draw order.
    std::vector<Handle<Renderer>> drawn;
    std::vector<std::string> drawnNames;
    // Active post-processing effects (an enabled layer on the camera's object).
    std::vector<PostProcessEffect> postEffects;
};

struct BlitRecord {
    long long frame = 0;
    uint64_t sequence = 0;
    TargetRecord source;
    TargetRecord target;
    MaterialSnapshot material;
    int pass = -1;  // -1: every pass
    bool fromCommandBuffer = false;
    std::string commandBufferName;
    Handle<Camera> camera;  // the camera rendering at the time, if any
};

struct ImmediateRecord {
    enum class Mode { Lines, LineStrip, Triangles, Quads };
    long long frame = 0;
    uint64_t sequence = 0;
    Mode mode = Mode::Quads;
    std::vector<Vector3> vertices;
    std::vector<Color> colors;  // one per vertex
    TargetRecord target;
    MaterialSnapshot material;  // the material set with SetPass
    int pass = 0;
    bool orthographic = false;  // LoadOrtho in force
    Matrix4x4 modelView;
    Matrix4x4 projection;
};

struct ProjectorRecord {
    long long frame = 0;
    uint64_t sequence = 0;
    Handle<Projector> projector;
    std::string name;
    Vector3 position;
    Quaternion rotation;
    bool orthographic = false;
    float orthographicSize = 0.0f;
    float fieldOfView = 0.0f;
    float aspect = 1.0f;
    float nearClip = 0.0f;
    float farClip = 0.0f;
    LayerMask ignoreLayers = 0;
    MaterialSnapshot material;
    // Renderers the projection falls on (not ignored, inside its volume).
    std::vector<Handle<Renderer>> receivers;
};

struct ClearRecord {
    long long frame = 0;
    uint64_t sequence = 0;
    TargetRecord target;
    bool clearDepth = false;
    bool clearColor = false;
    Color color;
};

class RenderRecorder {
public:
    // The recorder of the current engine.
    static RenderRecorder& Current();

    const std::deque<CameraRenderRecord>& CameraRenders() const { return cameraRenders_; }
    const std::deque<BlitRecord>& Blits() const { return blits_; }
    const std::deque<ImmediateRecord>& Immediates() const { return immediates_; }
    const std::deque<ProjectorRecord>& Projectors() const { return projectors_; }
    const std::deque<ClearRecord>& Clears() const { return clears_; }

    std::vector<const CameraRenderRecord*> CameraRendersInFrame(long long frame) const;
    std::vector<const BlitRecord*> BlitsInFrame(long long frame) const;
    std::vector<const ImmediateRecord*> ImmediatesInFrame(long long frame) const;
    std::vector<const ProjectorRecord*> ProjectorsInFrame(long long frame) const;
    // The last render of this camera, or null.
    const CameraRenderRecord* LastRenderOf(const Camera* camera) const;

    long long TotalCameraRenders() const { return totalCameraRenders_; }
    long long TotalBlits() const { return totalBlits_; }
    long long TotalImmediates() const { return totalImmediates_; }
    long long TotalProjectorPasses() const { return totalProjectors_; }

    int KeptFrames() const { return keptFrames_; }
    // At least 1.
    void SetKeptFrames(int frames);
    // Drops every record (the totals stay).
    void Clear();

    // Appending (the render area).
    CameraRenderRecord& Add(CameraRenderRecord record);
    BlitRecord& Add(BlitRecord record);
    ImmediateRecord& Add(ImmediateRecord record);
    ProjectorRecord& Add(ProjectorRecord record);
    ClearRecord& Add(ClearRecord record);
    // Drops records older than the kept frames, counted back from `frame`.
    void Trim(long long frame);

private:
    template <class R>
    R& Append(std::deque<R>& list, R record);

    std::deque<CameraRenderRecord> cameraRenders_;
    std::deque<BlitRecord> blits_;
    std::deque<ImmediateRecord> immediates_;
    std::deque<ProjectorRecord> projectors_;
    std::deque<ClearRecord> clears_;
    uint64_t nextSequence_ = 1;
    int keptFrames_ = 120;
    long long totalCameraRenders_ = 0;
    long long totalBlits_ = 0;
    long long totalImmediates_ = 0;
    long long totalProjectors_ = 0;
};

}  // namespace engine
