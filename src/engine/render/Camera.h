#pragma once
// Camera: a component that projects the world onto a pixel rectangle of the
// screen or of a target texture, and that the render phase renders (records)
// every frame while it is enabled and its object active.
//
// Conventions (left-handed, like the world):
//   - The camera looks along its transform's forward (+Z), up is its +Y. Its scale
//     is ignored: view space is the camera's position and rotation only.
//   - Viewport coordinates run 0..1 over the camera's rect, from its bottom left.
//   - Screen coordinates are pixels from the bottom left of the target (the screen,
//     or the target texture), offset by the pixel rect.
//   - z of a screen or viewport point is the depth along the camera's forward, in
//     world units (negative behind the camera).
//   - Rays start on the near plane; an orthographic camera's rays all run along
//     its forward.
//
// Every conversion is pure maths from the camera's current state and transform;
// it works the same while the camera is disabled or its object is inactive.
//
//     auto* cam = object->AddComponent<engine::Camera>();
//     cam->SetFieldOfView(45.0f);
//     engine::Vector3 s = cam->WorldToScreenPoint(target);   // pixels, z = depth
//     engine::Ray ray = cam->ScreenPointToRay({s.x, s.y, 0});

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Color.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Layers.h"
#include "engine/core/Matrix4x4.h"
#include "engine/core/Ray.h"
#include "engine/core/Rect.h"
#include "engine/core/Reflection.h"
#include "engine/core/Vector2.h"
#include "engine/core/Vector3.h"
#include "engine/render/RenderBuffer.h"
#include "engine/render/RenderTexture.h"

namespace engine {

class RenderTexture;
class Shader;
class CommandBuffer;
class Camera;

enum class CameraClearFlags { Skybox = 1, SolidColor = 2, Depth = 3, Nothing = 4 };
ZAN_ENUM(CameraClearFlags, Skybox, SolidColor, Depth, Nothing)

// Points in a camera's render where command buffers run, in the order they run.
enum class CameraEvent {
    BeforeDepthTexture,
    AfterDepthTexture,
    BeforeForwardOpaque,
    AfterForwardOpaque,
    BeforeImageEffectsOpaque,
    AfterImageEffectsOpaque,
    BeforeSkybox,
    AfterSkybox,
    BeforeForwardAlpha,
    AfterForwardAlpha,
    BeforeImageEffects,
    AfterImageEffects,
    AfterEverything,
};
inline constexpr int kCameraEventCount = 13;
const char* CameraEventName(CameraEvent event);

// Components on a camera's object may implement this to hear the camera's renders
// (enabled components on an active object, in component order). The pre-render
// call may change the camera's target; that change applies to this render.
class CameraRenderListener {
public:
    virtual ~CameraRenderListener() = default;
    virtual void OnPreRender(Camera& camera) { (void)camera; }
    virtual void OnPostRender(Camera& camera) { (void)camera; }
};

class Camera final : public Component {
public:
    static constexpr float kDefaultFieldOfView = 60.0f;
    static constexpr float kDefaultNear = 0.3f;
    static constexpr float kDefaultFar = 1000.0f;
    static constexpr float kDefaultOrthographicSize = 5.0f;
    static constexpr const char* kMainCameraTag = "MainCamera";

    Camera();
    ~Camera() override;

    // --- Projection -----------------------------------------------------------
    bool Orthographic() const { return orthographic_; }
    void SetOrthographic(bool orthographic) { orthographic_ = orthographic; }
    // Vertical field of view in degrees, kept within [1e-5, 179].
    float FieldOfView() const { return fieldOfView_; }
    void SetFieldOfView(float degrees);
    // Half the view's height in world units (orthographic).
    float OrthographicSize() const { return orthographicSize_; }
    void SetOrthographicSize(float size) { orthographicSize_ = size; }
    // Width / height: the set value, else the pixel rect's (1 for an empty rect).
    float Aspect() const;
    void SetAspect(float aspect);
    // Back to following the pixel rect.
    void ResetAspect() { aspectSet_ = false; }
    bool HasAspectOverride() const { return aspectSet_; }
    float NearClipPlane() const { return near_; }
    void SetNearClipPlane(float distance) { near_ = distance; }
    float FarClipPlane() const { return far_; }
    void SetFarClipPlane(float distance) { far_ = distance; }

    // --- Rendering settings -----------------------------------------------------
    // Render order: lower depth renders first.
    float Depth() const { return depth_; }
    void SetDepth(float depth) { depth_ = depth; }
    CameraClearFlags ClearFlags() const { return clearFlags_; }
    void SetClearFlags(CameraClearFlags flags) { clearFlags_ = flags; }
    Color BackgroundColor() const { return background_; }
    void SetBackgroundColor(Color color) { background_ = color; }
    LayerMask CullingMask() const { return cullingMask_.value; }
    void SetCullingMask(LayerMask mask) { cullingMask_ = mask; }

    // --- Target and rectangles -------------------------------------------------
    // The texture rendered into; none (also a destroyed texture) = the screen.
    RenderTexture* TargetTexture() const;
    void SetTargetTexture(RenderTexture* texture);
    // The colour and depth buffers rendered into (from two textures, say). The
    // target texture becomes the colour buffer's texture (a screen buffer: the
    // screen); SetTargetTexture goes back to one texture's own buffers.
    void SetTargetBuffers(RenderBuffer color, RenderBuffer depth);
    RenderBuffer TargetColorBuffer() const;
    RenderBuffer TargetDepthBuffer() const;
    // Size of what the camera renders into: the target texture, else the screen.
    int TargetWidth() const;
    int TargetHeight() const;

    // The normalised viewport rect (0..1 of the target); default the whole target.
    Rect ViewportRect() const { return rect_; }
    void SetViewportRect(Rect rect) { rect_ = rect; }
    // The viewport rect in pixels of the target, clipped to the target.
    Rect PixelRect() const;
    // Sets the viewport rect so that it covers these pixels of the current target.
    void SetPixelRect(Rect pixels);
    int PixelWidth() const;
    int PixelHeight() const;

    // --- Matrices ----------------------------------------------------------------
    // World to the camera's view space (+Z forward), from position and rotation.
    Matrix4x4 WorldToCameraMatrix() const;
    Matrix4x4 CameraToWorldMatrix() const;
    // From fov / size, aspect and clip planes (left-handed, depth -1..1).
    Matrix4x4 ProjectionMatrix() const;

    // --- Conversions ---------------------------------------------------------------
    Vector3 WorldToScreenPoint(Vector3 world) const;
    Vector3 WorldToViewportPoint(Vector3 world) const;
    // z = distance along forward of the plane the point lies on.
    Vector3 ScreenToWorldPoint(Vector3 screen) const;
    Vector3 ViewportToWorldPoint(Vector3 viewport) const;
    Vector3 ScreenToViewportPoint(Vector3 screen) const;
    Vector3 ViewportToScreenPoint(Vector3 viewport) const;
    // The ray from the near plane through the point (z ignored).
    Ray ScreenPointToRay(Vector3 screen) const;
    Ray ScreenPointToRay(Vector2 screen) const { return ScreenPointToRay(Vector3{screen.x, screen.y, 0.0f}); }
    Ray ViewportPointToRay(Vector3 viewport) const;

    // --- Replacement shader and command buffers ---------------------------------
    // Objects whose shaders carry `tag` are drawn with the replacement's matching
    // variant; an empty tag replaces every shader. A null shader resets.
    void SetReplacementShader(Shader* shader, std::string tag);
    void ResetReplacementShader();
    Shader* ReplacementShader() const;
    const std::string& ReplacementTag() const { return replacementTag_; }

    // Adds a buffer at an event (the same buffer twice at one event is ignored).
    void AddCommandBuffer(CameraEvent event, CommandBuffer* buffer);
    void RemoveCommandBuffer(CameraEvent event, CommandBuffer* buffer);
    void RemoveCommandBuffers(CameraEvent event);
    void RemoveAllCommandBuffers();
    // Live buffers at the event, in add order.
    std::vector<CommandBuffer*> GetCommandBuffers(CameraEvent event) const;
    int CommandBufferCount() const;

    // --- Render callbacks ---------------------------------------------------------
    // Functions run before / after each render of this camera, in add order, after
    // the listeners on the camera's object. Returns an id for removal.
    int AddPreRenderCallback(std::function<void(Camera&)> fn);
    int AddPostRenderCallback(std::function<void(Camera&)> fn);
    void RemoveRenderCallback(int id);

    // Renders (records) this camera now, whatever its enabled state, with its
    // callbacks. Refused (logged) while this camera is already rendering.
    void Render();
    // Times this camera has been rendered.
    long long RenderCount() const { return renderCount_; }

    // --- Lookups ----------------------------------------------------------------------
    // The first enabled camera on an active object tagged "MainCamera", in creation
    // order; null when none.
    static Camera* Main();
    // The camera rendering right now (inside its callbacks); null outside renders.
    static Camera* Current();
    // Enabled cameras on active objects, in render order (depth, then creation).
    static std::vector<Camera*> AllCameras();
    static int AllCamerasCount() { return static_cast<int>(AllCameras().size()); }

private:
    friend class RenderState;
    friend auto ZanRecordDecl(TypeTag<Camera>);

    struct BufferEntry {
        CameraEvent event;
        Handle<CommandBuffer> buffer;
    };
    struct Callback {
        int id;
        bool pre;
        std::function<void(Camera&)> fn;
    };

    // Viewport (0..1 of the rect) with depth z to view space.
    Vector3 ViewportToView(Vector3 viewport) const;

    bool orthographic_ = false;
    float fieldOfView_ = kDefaultFieldOfView;
    float orthographicSize_ = kDefaultOrthographicSize;
    float aspect_ = 1.0f;
    bool aspectSet_ = false;
    float near_ = kDefaultNear;
    float far_ = kDefaultFar;
    float depth_ = 0.0f;
    CameraClearFlags clearFlags_ = CameraClearFlags::Skybox;
    Color background_{0.19215687f, 0.3019608f, 0.4745098f, 0.0f};
    LayerMaskField cullingMask_{Layers::AllLayers};
    Rect rect_{0.0f, 0.0f, 1.0f, 1.0f};
    Handle<RenderTexture> target_;
    RenderBuffer depthBuffer_{{}, RenderBuffer::Kind::Depth};
    bool buffersSet_ = false;
    Handle<Shader> replacement_;
    std::string replacementTag_;
    std::vector<BufferEntry> commandBuffers_;
    std::vector<Callback> callbacks_;
    long long renderCount_ = 0;
    bool rendering_ = false;
};

// Template fields (names as the templates spell them).
ZAN_COMPONENT(Camera, Component, (orthographic_, "orthographic"), (fieldOfView_, "fieldOfView"),
              (orthographicSize_, "orthographicSize"), (near_, "nearClipPlane"), (far_, "farClipPlane"),
              (depth_, "depth"), (clearFlags_, "clearFlags"), (background_, "backgroundColor"),
              (cullingMask_, "cullingMask"), (rect_, "rect"), (target_, "targetTexture"))

}  // namespace engine
