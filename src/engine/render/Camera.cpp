/*
 * Maps points between world, viewport and screen space, and keeps a camera's target, command
 * buffers and render callbacks for the renderer. World conversions go through viewport space, and
 * screen conversions add or remove the pixel rect, so the two directions undo each other only
 * while target, rect, aspect and transform stay the same. The pixel rect follows the target's
 * size, and the aspect follows the pixel rect unless it was set. The constructor lists the camera
 * in the shared render state, which the static lookups read through handles that may have gone
 * empty.
 */
#include "engine/render/Camera.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Mathf.h"
#include "engine/core/Transform.h"
#include "engine/render/RenderState.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Screen.h"
#include "engine/render/Shader.h"

namespace engine {

namespace {

// A view-space depth of exactly zero (a point in the camera's own plane) has no
// perspective projection; it is taken as lying a hair in front of the camera.
float SafeDepth(float z) { return z == 0.0f ? 1e-7f : z; }

float Clamp01(float v) { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }

}  // namespace

const char* CameraEventName(CameraEvent event) {
    switch (event) {
        case CameraEvent::BeforeDepthTexture: return "BeforeDepthTexture";
        case CameraEvent::AfterDepthTexture: return "AfterDepthTexture";
        case CameraEvent::BeforeForwardOpaque: return "BeforeForwardOpaque";
        case CameraEvent::AfterForwardOpaque: return "AfterForwardOpaque";
        case CameraEvent::BeforeImageEffectsOpaque: return "BeforeImageEffectsOpaque";
        case CameraEvent::AfterImageEffectsOpaque: return "AfterImageEffectsOpaque";
        case CameraEvent::BeforeSkybox: return "BeforeSkybox";
        case CameraEvent::AfterSkybox: return "AfterSkybox";
        case CameraEvent::BeforeForwardAlpha: return "BeforeForwardAlpha";
        case CameraEvent::AfterForwardAlpha: return "AfterForwardAlpha";
        case CameraEvent::BeforeImageEffects: return "BeforeImageEffects";
        case CameraEvent::AfterImageEffects: return "AfterImageEffects";
        case CameraEvent::AfterEverything: return "AfterEverything";
    }
    return "Unknown";
}

Camera::Camera() { RenderState::Get().cameras.emplace_back(this); }

Camera::~Camera() = default;

// NaN has to be caught before the clamp: its comparisons with both limits are false, so std::clamp
// would return it and every projection would become NaN. Other values are pulled into range, so
// 200 becomes 179, short of the 180 degrees at which the half-angle tangent blows up.
void Camera::SetFieldOfView(float degrees) {
    if (std::isnan(degrees)) {
        Log::Warning("Camera '{0}': field of view NaN ignored", Name());
        return;
    }
    fieldOfView_ = std::clamp(degrees, 1e-5f, 179.0f);
}

float Camera::Aspect() const {
    if (aspectSet_) return aspect_;
    Rect r = PixelRect();
    // An empty rect gives 1 rather than a division by zero, so the conversions that multiply by
    // the aspect stay finite. A 960 by 1080 rect gives about 0.889.
    if (r.height <= 0.0f || r.width <= 0.0f) return 1.0f;
    return r.width / r.height;
}

void Camera::SetAspect(float aspect) {
    // Written as a negated comparison so that NaN is refused too; `aspect <= 0` would let it
    // through.
    if (!(aspect > 0.0f) || std::isinf(aspect)) {
        Log::Warning("Camera '{0}': aspect {1} ignored (must be positive)", Name(), aspect);
        return;
    }
    aspect_ = aspect;
    aspectSet_ = true;
}

RenderTexture* Camera::TargetTexture() const { return target_.Get(); }

// Clearing buffersSet_ makes the depth buffer follow target_ again, dropping any pair given to
// SetTargetBuffers.
void Camera::SetTargetTexture(RenderTexture* texture) {
    target_ = Handle<RenderTexture>(texture);
    buffersSet_ = false;
    depthBuffer_ = RenderBuffer{target_, RenderBuffer::Kind::Depth};
}

// Only the colour buffer's texture becomes the target, so sizes, the pixel rect and the aspect
// come from it and not from the depth buffer's texture.
void Camera::SetTargetBuffers(RenderBuffer color, RenderBuffer depth) {
    target_ = color.texture;
    depthBuffer_ = depth;
    buffersSet_ = true;
}

RenderBuffer Camera::TargetColorBuffer() const { return RenderBuffer{target_, RenderBuffer::Kind::Color}; }

RenderBuffer Camera::TargetDepthBuffer() const {
    if (buffersSet_) return depthBuffer_;
    return RenderBuffer{target_, RenderBuffer::Kind::Depth};
}

int Camera::TargetWidth() const {
    if (RenderTexture* t = target_.Get()) return t->Width();
    return Screen::Width();
}

int Camera::TargetHeight() const {
    if (RenderTexture* t = target_.Get()) return t->Height();
    return Screen::Height();
}

Rect Camera::PixelRect() const {
    const float tw = static_cast<float>(TargetWidth());
    const float th = static_cast<float>(TargetHeight());
    const Rect n = rect_.Normalized();
    // The edges are clamped, not the size, so a rect hanging over the target loses just the part
    // outside. With x = -0.25 and width = 1 the edges become 0 and 0.75, which is 600 pixels of an
    // 800 pixel target.
    const float x0 = Clamp01(n.x), x1 = Clamp01(n.x + n.width);
    const float y0 = Clamp01(n.y), y1 = Clamp01(n.y + n.height);
    return Rect{x0 * tw, y0 * th, (x1 - x0) * tw, (y1 - y0) * th};
}

void Camera::SetPixelRect(Rect pixels) {
    const float tw = static_cast<float>(TargetWidth());
    const float th = static_cast<float>(TargetHeight());
    // With an empty target there is nothing to divide by, so the old rect stays. The new rect is
    // stored unclipped; PixelRect clips it on each read.
    if (tw <= 0.0f || th <= 0.0f) return;
    rect_ = Rect{pixels.x / tw, pixels.y / th, pixels.width / tw, pixels.height / th};
}

int Camera::PixelWidth() const { return static_cast<int>(std::lround(PixelRect().width)); }
int Camera::PixelHeight() const { return static_cast<int>(std::lround(PixelRect().height)); }

Matrix4x4 Camera::CameraToWorldMatrix() const {
    const Transform* t = GetTransform();
    return Matrix4x4::TRS(t->Position(), t->Rotation(), Vector3::One());
}

// The inverse of CameraToWorldMatrix, built directly: the translation on the right acts first and
// moves the camera to the origin, then the inverse rotation turns the world. Swapping the factors
// would rotate about the world origin instead.
Matrix4x4 Camera::WorldToCameraMatrix() const {
    const Transform* t = GetTransform();
    return Matrix4x4::Rotate(Quaternion::Inverse(t->Rotation())) * Matrix4x4::Translate(-t->Position());
}

Matrix4x4 Camera::ProjectionMatrix() const {
    const float aspect = Aspect();
    if (orthographic_) {
        // The size is half the height, so size 5 with aspect 2 spans -10..10 by -5..5.
        const float h = orthographicSize_, w = orthographicSize_ * aspect;
        return Matrix4x4::Ortho(-w, w, -h, h, near_, far_);
    }
    return Matrix4x4::Perspective(fieldOfView_, aspect, near_, far_);
}

// Scales -1..1 coordinates by the view's half extents at depth z. With a 90 degree field of view
// and aspect 2, viewport (1, 0.5) at z = 10 has halfH = 10 and gives (20, 0, 10). In perspective,
// z = 0 collapses every point onto the camera's position.
Vector3 Camera::ViewportToView(Vector3 viewport) const {
    const float nx = viewport.x * 2.0f - 1.0f;
    const float ny = viewport.y * 2.0f - 1.0f;
    const float aspect = Aspect();
    float halfH;
    if (orthographic_) {
        halfH = orthographicSize_;
    } else {
        const double tanHalf = std::tan(double(fieldOfView_) * 0.5 * Mathf::Deg2Rad);
        halfH = static_cast<float>(tanHalf * viewport.z);
    }
    return Vector3{nx * halfH * aspect, ny * halfH, viewport.z};
}

// The reverse of ViewportToView: with the same 90 degree camera, view point (20, 0, 10) gives nx =
// 1 and returns (1, 0.5, 10). In perspective a negative depth makes halfH negative, so points
// behind the camera come out mirrored, and only the sign of z tells them apart.
Vector3 Camera::WorldToViewportPoint(Vector3 world) const {
    const Transform* t = GetTransform();
    const Vector3 v = Quaternion::Inverse(t->Rotation()) * (world - t->Position());
    const float aspect = Aspect();
    float halfH;
    if (orthographic_) {
        halfH = orthographicSize_;
    } else {
        const double tanHalf = std::tan(double(fieldOfView_) * 0.5 * Mathf::Deg2Rad);
        halfH = static_cast<float>(tanHalf * SafeDepth(v.z));
    }
    const float halfW = halfH * aspect;
    // A zero extent, such as an orthographic size of 0, maps to the centre (0.5) instead of
    // dividing by zero. The returned z is the true depth, not the one nudged by SafeDepth.
    const float nx = halfW != 0.0f ? v.x / halfW : 0.0f;
    const float ny = halfH != 0.0f ? v.y / halfH : 0.0f;
    return Vector3{(nx + 1.0f) * 0.5f, (ny + 1.0f) * 0.5f, v.z};
}

Vector3 Camera::ViewportToScreenPoint(Vector3 viewport) const {
    const Rect r = PixelRect();
    return Vector3{r.x + viewport.x * r.width, r.y + viewport.y * r.height, viewport.z};
}

Vector3 Camera::ScreenToViewportPoint(Vector3 screen) const {
    const Rect r = PixelRect();
    // An empty pixel rect gives 0 on that axis, the rect's left or bottom edge.
    const float vx = r.width != 0.0f ? (screen.x - r.x) / r.width : 0.0f;
    const float vy = r.height != 0.0f ? (screen.y - r.y) / r.height : 0.0f;
    return Vector3{vx, vy, screen.z};
}

Vector3 Camera::WorldToScreenPoint(Vector3 world) const {
    return ViewportToScreenPoint(WorldToViewportPoint(world));
}

Vector3 Camera::ViewportToWorldPoint(Vector3 viewport) const {
    const Transform* t = GetTransform();
    return t->Position() + t->Rotation() * ViewportToView(viewport);
}

Vector3 Camera::ScreenToWorldPoint(Vector3 screen) const {
    return ViewportToWorldPoint(ScreenToViewportPoint(screen));
}

Ray Camera::ViewportPointToRay(Vector3 viewport) const {
    const Transform* t = GetTransform();
    const Vector3 origin = ViewportToWorldPoint(Vector3{viewport.x, viewport.y, near_});
    if (orthographic_) return Ray(origin, t->Forward());
    // View space starts at the camera's position, so the point at depth 1 is itself the direction.
    // Depth 1 rather than near_ keeps the direction usable when the near distance is 0.
    const Vector3 through = ViewportToView(Vector3{viewport.x, viewport.y, 1.0f});
    return Ray(origin, t->Rotation() * through);
}

Ray Camera::ScreenPointToRay(Vector3 screen) const {
    return ViewportPointToRay(ScreenToViewportPoint(screen));
}

void Camera::SetReplacementShader(Shader* shader, std::string tag) {
    if (!shader) {
        ResetReplacementShader();
        return;
    }
    replacement_ = Handle<Shader>(shader);
    replacementTag_ = std::move(tag);
}

void Camera::ResetReplacementShader() {
    replacement_.Reset();
    replacementTag_.clear();
}

Shader* Camera::ReplacementShader() const { return replacement_.Get(); }

void Camera::AddCommandBuffer(CameraEvent event, CommandBuffer* buffer) {
    if (!buffer || !buffer->IsAlive()) {
        Log::Warning("Camera '{0}': no command buffer to add", Name());
        return;
    }
    // The check covers the pair of event and buffer, so one buffer may still be added at several
    // events.
    for (const BufferEntry& e : commandBuffers_) {
        if (e.event == event && e.buffer == buffer) return;
    }
    commandBuffers_.push_back({event, Handle<CommandBuffer>(buffer)});
}

void Camera::RemoveCommandBuffer(CameraEvent event, CommandBuffer* buffer) {
    std::erase_if(commandBuffers_, [&](const BufferEntry& e) { return e.event == event && e.buffer == buffer; });
}

void Camera::RemoveCommandBuffers(CameraEvent event) {
    std::erase_if(commandBuffers_, [&](const BufferEntry& e) { return e.event == event; });
}

void Camera::RemoveAllCommandBuffers() { commandBuffers_.clear(); }

std::vector<CommandBuffer*> Camera::GetCommandBuffers(CameraEvent event) const {
    std::vector<CommandBuffer*> out;
    for (const BufferEntry& e : commandBuffers_) {
        if (e.event != event) continue;
        if (CommandBuffer* b = e.buffer.Get()) out.push_back(b);
    }
    return out;
}

// Counts entries whose handle still holds a buffer, so a buffer added at two events counts twice.
int Camera::CommandBufferCount() const {
    int n = 0;
    for (const BufferEntry& e : commandBuffers_) n += e.buffer ? 1 : 0;
    return n;
}

int Camera::AddPreRenderCallback(std::function<void(Camera&)> fn) {
    // The counter is shared by all cameras, so an id isn't reused on another camera, and 0 is
    // never handed out at the start.
    static int nextId = 1;
    const int id = nextId++;
    callbacks_.push_back({id, true, std::move(fn)});
    return id;
}

int Camera::AddPostRenderCallback(std::function<void(Camera&)> fn) {
    const int id = AddPreRenderCallback(std::move(fn));
    // Relies on AddPreRenderCallback appending at the back. Both kinds share one list and one id
    // sequence, which lets RemoveRenderCallback take either.
    callbacks_.back().pre = false;
    return id;
}

void Camera::RemoveRenderCallback(int id) {
    std::erase_if(callbacks_, [id](const Callback& c) { return c.id == id; });
}

void Camera::Render() { RenderState::Get().RenderCamera(*this, true); }

Camera* Camera::Main() {
    RenderState* state = RenderState::Find();
    if (!state) return nullptr;
    // The list's order decides between several tagged cameras; Depth() plays no part here, unlike
    // in AllCameras.
    for (const Handle<Camera>& h : state->cameras) {
        Camera* c = h.Get();
        if (c && c->IsActiveAndEnabled() && c->CompareTag(kMainCameraTag)) return c;
    }
    return nullptr;
}

Camera* Camera::Current() {
    RenderState* state = RenderState::Find();
    return state ? state->CurrentCamera() : nullptr;
}

std::vector<Camera*> Camera::AllCameras() {
    std::vector<Camera*> out;
    RenderState* state = RenderState::Find();
    if (!state) return out;
    for (const Handle<Camera>& h : state->cameras) {
        Camera* c = h.Get();
        if (c && c->IsActiveAndEnabled()) out.push_back(c);
    }
    std::stable_sort(out.begin(), out.end(), [](const Camera* a, const Camera* b) {
        // Equal depths fall back to creation order, so the result doesn't depend on how the list
        // happens to be arranged.
        if (a->Depth() != b->Depth()) return a->Depth() < b->Depth();
        return a->CreationOrder() < b->CreationOrder();
    });
    return out;
}

}  // namespace engine
