/*
 * Runs the render phase of a frame and owns the render textures, command buffers and run-time
 * materials behind it. The first Get hooks RenderFrame into the Render phase and TrimPool and
 * Purge into Cleanup. RenderFrame renders the cameras, then records projectors, then compares what
 * was drawn with each renderer's visible flag to send visibility callbacks. Scripts run in the
 * middle of this, so the code holds objects by handle, iterates over copies and checks again after
 * callbacks. Destroyed objects keep their memory until Purge.
 */
#include "engine/render/RenderState.h"

#include <algorithm>
#include <unordered_set>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/ScriptComponent.h"
#include "engine/core/Time.h"
#include "engine/device/DeviceServices.h"
#include "engine/render/PostProcessing.h"
#include "engine/render/Projector.h"
#include "engine/render/Renderer.h"
#include "engine/render/RuntimeMaterial.h"
#include "engine/render/ViewVolume.h"

namespace engine {

RenderState::RenderState() = default;
RenderState::~RenderState() = default;

RenderState& RenderState::Get() {
    RenderState& state = Engine::Current().Service<RenderState>();
    state.EnsureHooks();
    return state;
}

RenderState* RenderState::Find() { return Engine::Current().FindService<RenderState>(); }

const DeviceSettings* RenderState::Settings() {
    DeviceServices* services = DeviceServices::Current();
    return services ? &services->Settings() : nullptr;
}

long long RenderState::FrameNumber() { return Time::FrameCount(); }

// The flag is set before the hooks are added, so each state registers them once however often Get
// is called. The hooks look the state up through Find instead of capturing it, and do nothing when
// there is none.
void RenderState::EnsureHooks() {
    if (hooked_) return;
    hooked_ = true;
    Engine& engine = Engine::Current();
    engine.AddHook(FramePhase::Render, [] {
        if (RenderState* s = RenderState::Find()) s->RenderFrame();
    });
    engine.AddHook(FramePhase::Cleanup, [] {
        if (RenderState* s = RenderState::Find()) {
            // Trimming goes first so that the textures it destroys are freed by the Purge right
            // after it, not one frame later.
            s->TrimPool(FrameNumber());
            s->Purge();
        }
    });
}

template <class T>
void RenderState::Prune(std::vector<Handle<T>>& list) {
    std::erase_if(list, [](const Handle<T>& h) { return !h; });
}

// ---- Owned objects ----------------------------------------------------------------

RenderTexture* RenderState::AdoptTexture(std::unique_ptr<RenderTexture> texture) {
    // The vector owns the texture through a pointer, so the returned address stays valid when the
    // vector grows. It ends when Purge erases the destroyed texture.
    textures_.push_back(std::move(texture));
    return textures_.back().get();
}

CommandBuffer* RenderState::AdoptCommandBuffer(std::unique_ptr<CommandBuffer> buffer) {
    commandBuffers_.push_back(std::move(buffer));
    return commandBuffers_.back().get();
}

RuntimeMaterial* RenderState::AdoptMaterial(std::unique_ptr<RuntimeMaterial> material) {
    materials_.push_back(std::move(material));
    return materials_.back().get();
}

// Frees owned objects that are no longer alive and drops empty handles from the public lists.
// Until this runs, a raw pointer to a destroyed texture can still be asked IsAlive, which
// ReleaseTemporary depends on.
void RenderState::Purge() {
    auto dead = [](const auto& p) { return !p->IsAlive(); };
    std::erase_if(textures_, dead);
    std::erase_if(commandBuffers_, dead);
    std::erase_if(materials_, dead);
    Prune(cameras);
    Prune(renderers);
    Prune(projectors);
    Prune(volumes);
}

// ---- Pool ---------------------------------------------------------------------------

RenderTexture* RenderState::GetTemporary(const RenderTextureDescriptor& descriptor) {
    // Reuse needs an equal descriptor, so a larger pooled texture does not serve a smaller
    // request. Filter and wrap mode are reset because the previous user may have changed them.
    for (const auto& t : textures_) {
        if (t->IsAlive() && t->inPool_ && t->descriptor_ == descriptor) {
            t->inPool_ = false;
            t->filter_ = FilterMode::Bilinear;
            t->wrap_ = TextureWrapMode::Clamp;
            return t.get();
        }
    }
    // New already hands the texture to textures_, so it must not be adopted again here. The
    // temporary_ mark is what later lets ReleaseTemporary accept it.
    RenderTexture* t = RenderTexture::New(descriptor);
    if (!t) return nullptr;
    t->temporary_ = true;
    t->SetName("TempBuffer " + std::to_string(t->GetInstanceID()) + " " + std::to_string(t->Width()) + "x" +
               std::to_string(t->Height()));
    t->Create();
    return t;
}

// Only marks the texture as free and notes the frame; the object stays alive for GetTemporary to
// hand out again or for TrimPool to destroy. Liveness is tested first because the other checks
// concern living textures, and the inPool_ test keeps a second release from restarting the idle
// count.
void RenderState::ReleaseTemporary(RenderTexture* texture) {
    if (!texture) return;
    if (!texture->IsAlive()) {
        Log::Error("RenderTexture.ReleaseTemporary: the texture was destroyed; ignored");
        return;
    }
    if (!texture->temporary_) {
        Log::Error("RenderTexture.ReleaseTemporary: '{0}' is not a temporary texture; ignored", texture->Name());
        return;
    }
    if (texture->inPool_) {
        Log::Error("RenderTexture.ReleaseTemporary: '{0}' was already released; ignored", texture->Name());
        return;
    }
    texture->inPool_ = true;
    texture->releasedFrame_ = FrameNumber();
}

// A texture released in frame 10 is destroyed from frame 10 + kPoolIdleFrames on. Candidates are
// gathered first, so nothing is destroyed while textures_ is being walked.
void RenderState::TrimPool(long long frame) {
    std::vector<RenderTexture*> idle;
    for (const auto& t : textures_) {
        if (t->IsAlive() && t->inPool_ && frame - t->releasedFrame_ >= RenderTexture::kPoolIdleFrames) {
            idle.push_back(t.get());
        }
    }
    for (RenderTexture* t : idle) Object::DestroyImmediate(t);
}

int RenderState::PooledCount() const {
    int n = 0;
    for (const auto& t : textures_) n += (t->IsAlive() && t->inPool_) ? 1 : 0;
    return n;
}

// ---- Rendering ----------------------------------------------------------------------

namespace {

// Runs the pre- or post-render listeners and callbacks of a camera. False when the
// camera went away meanwhile.
bool RunRenderCallbacks(Camera& camera, bool pre, const std::vector<std::pair<int, std::function<void(Camera&)>>>&
                                                      callbacks) {
    Handle<Camera> self(&camera);
    const char* name = pre ? "OnPreRender" : "OnPostRender";
    SceneObject* owner = camera.Owner();
    // Listeners are gathered as handles before any of them runs, since a callback may add or
    // remove components on the owner. Each one is checked again just before its turn, so a
    // listener switched off by an earlier one is skipped.
    std::vector<Handle<Component>> listeners;
    for (size_t i = 0; i < owner->ComponentCount(); ++i) {
        Component* c = owner->GetComponentAt(i);
        if (ComponentAs<CameraRenderListener>(c)) listeners.emplace_back(c);
    }
    for (const Handle<Component>& h : listeners) {
        if (!self) return false;
        Component* c = h.Get();
        if (!c || !c->IsActiveAndEnabled()) continue;
        auto* listener = ComponentAs<CameraRenderListener>(c);
        InvokeCallback(c, name, [&] {
            if (pre) {
                listener->OnPreRender(camera);
            } else {
                listener->OnPostRender(camera);
            }
        });
    }
    // The caller passes a copy of the camera's callbacks, so a function may add or remove
    // callbacks here without upsetting the loop. Changes show from the next collection on.
    for (const auto& [id, fn] : callbacks) {
        if (!self) return false;
        InvokeCallback(&camera, name, [&] { fn(camera); });
    }
    return static_cast<bool>(self);
}

}  // namespace

// Picks the renderers this camera draws, running the cheap tests on state, layer, material and tag
// before the bounds test against the view volume.
std::vector<Renderer*> RenderState::Drawable(const Camera& camera) const {
    std::vector<Renderer*> out;
    const ViewVolume volume = ViewVolume::Of(camera);
    const LayerMask mask = camera.CullingMask();
    Shader* replacement = camera.ReplacementShader();
    const std::string& tag = camera.ReplacementTag();
    for (const Handle<Renderer>& h : renderers) {
        Renderer* r = h.Get();
        if (!r || !r->IsActiveAndEnabled()) continue;
        if (!Layers::Includes(mask, r->Owner()->Layer())) continue;
        Material* material = r->SharedMaterial();
        if (!material) continue;
        // With a replacement shader and a tag, both shaders must carry the tag with the same
        // value: an "Opaque" renderer is left out when the replacement says "Transparent". An
        // empty tag skips the test, so the replacement applies to every renderer.
        if (replacement && !tag.empty()) {
            Shader* own = shading::ShaderOf(*material);
            if (!own || !own->HasTag(tag) || !replacement->HasTag(tag)) continue;
            if (own->GetTag(tag) != replacement->GetTag(tag)) continue;
        }
        if (!volume.Intersects(r->WorldBounds())) continue;
        out.push_back(r);
    }
    // The sort is stable, so renderers with equal sorting order keep their order in the renderers
    // list and the draw order is repeatable.
    std::stable_sort(out.begin(), out.end(),
                     [](const Renderer* a, const Renderer* b) { return a->SortingOrder() < b->SortingOrder(); });
    return out;
}

// Renders one camera: pre-render callbacks, record, command buffers, post-render callbacks. A
// callback may render another camera, so the previous current camera is saved and put back at the
// end. The rendering_ flag refuses a camera that asks to render itself again from its own
// callbacks, which would otherwise recurse without end.
void RenderState::RenderCamera(Camera& camera, bool explicitRender) {
    CallbackScope scope;
    if (camera.rendering_) {
        Log::Error("Camera '{0}': render requested while it is rendering; ignored", camera.Name());
        return;
    }
    Handle<Camera> self(&camera);
    Handle<Camera> previous = current_;
    current_ = self;
    camera.rendering_ = true;

    auto callbacksOf = [&camera](bool pre) {
        std::vector<std::pair<int, std::function<void(Camera&)>>> list;
        for (const Camera::Callback& c : camera.callbacks_) {
            if (c.pre == pre && c.fn) list.emplace_back(c.id, c.fn);
        }
        return list;
    };

    // If a pre-render callback destroys the camera, no record is made and the post-render
    // callbacks do not run. The camera's values are read after the callbacks, so changes they make
    // to it count for this render.
    if (RunRenderCallbacks(camera, true, callbacksOf(true))) {
        CameraRenderRecord rec;
        rec.frame = FrameNumber();
        rec.camera = self;
        rec.cameraName = camera.Name();
        rec.explicitRender = explicitRender;
        RenderTexture* target = camera.TargetTexture();
        rec.target = TargetRecord::Of(target);
        rec.colorBuffer = camera.TargetColorBuffer();
        rec.depthBuffer = camera.TargetDepthBuffer();
        rec.pixelRect = camera.PixelRect();
        rec.cullingMask = camera.CullingMask();
        rec.clearFlags = camera.ClearFlags();
        rec.backgroundColor = camera.BackgroundColor();
        rec.depth = camera.Depth();
        rec.orthographic = camera.Orthographic();
        rec.fieldOfView = camera.FieldOfView();
        rec.orthographicSize = camera.OrthographicSize();
        rec.aspect = camera.Aspect();
        rec.nearClip = camera.NearClipPlane();
        rec.farClip = camera.FarClipPlane();
        rec.position = camera.GetTransform()->Position();
        rec.rotation = camera.GetTransform()->Rotation();
        rec.worldToCamera = camera.WorldToCameraMatrix();
        rec.projection = camera.ProjectionMatrix();
        if (Shader* rep = camera.ReplacementShader()) {
            rec.replacementShader = rep->Name();
            rec.replacementTag = camera.ReplacementTag();
        }
        for (Renderer* r : Drawable(camera)) {
            rec.drawn.emplace_back(r);
            rec.drawnNames.push_back(r->Name());
            // Explicit renders add to this list too, so a renderer drawn only by one of them still
            // counts as visible at the next UpdateVisibility.
            drawnThisFrame_.emplace_back(r);
        }
        if (auto* layer = camera.Owner()->GetComponent<PostProcessLayer>(); layer && layer->IsActiveAndEnabled()) {
            rec.postEffects = layer->ActiveEffects();
        }
        if (target) target->NoteRendered();
        // A depth buffer that belongs to the target itself was noted just above; the comparison
        // keeps it from being counted twice.
        if (RenderTexture* depthTex = rec.depthBuffer.texture.Get(); depthTex && depthTex != target) {
            depthTex->NoteRendered();
        }
        ++camera.renderCount_;

        // Command buffers run in event order, each event's buffers in add order.
        std::vector<std::pair<CameraEvent, CommandBuffer*>> buffers;
        for (int e = 0; e < kCameraEventCount; ++e) {
            for (CommandBuffer* b : camera.GetCommandBuffers(static_cast<CameraEvent>(e))) {
                buffers.emplace_back(static_cast<CameraEvent>(e), b);
            }
        }
        for (const auto& [event, b] : buffers) {
            rec.commandBuffers.push_back({event, b->Name(), b->CommandCount()});
        }
        // The record goes in before the command buffers run, so its sequence number is lower than
        // those of the blits and clears they record. After the move, rec must not be read.
        recorder.Add(std::move(rec));
        for (const auto& [event, b] : buffers) ExecuteCommandBuffer(*b, target);

        RunRenderCallbacks(camera, false, callbacksOf(false));
    }
    // The callbacks may have destroyed the camera, so the flag is cleared through the handle and
    // not through the reference.
    if (Camera* c = self.Get()) c->rendering_ = false;
    current_ = previous;
}

// Old records go first, then cameras, projectors and visibility. UpdateVisibility must come after
// the cameras, because it consumes the list of drawn renderers they fill.
void RenderState::RenderFrame() {
    CallbackScope scope;
    const long long frame = FrameNumber();
    recorder.Trim(frame);
    Prune(cameras);
    Prune(renderers);
    for (Camera* camera : Camera::AllCameras()) {
        Handle<Camera> h(camera);
        // An earlier camera's callbacks may have removed or switched off this one.
        if (!h || !camera->IsActiveAndEnabled()) continue;
        RenderCamera(*camera, false);
    }
    RecordProjectors();
    UpdateVisibility();
}

// Records one pass per active projector, with the renderers its volume touches. The layer mask
// works the other way round from a camera's: a layer in ignoreLayers is left out.
void RenderState::RecordProjectors() {
    Prune(projectors);
    for (const Handle<Projector>& h : std::vector<Handle<Projector>>(projectors)) {
        Projector* p = h.Get();
        if (!p || !p->IsActiveAndEnabled()) continue;
        ProjectorRecord rec;
        rec.frame = FrameNumber();
        rec.projector = h;
        rec.name = p->Name();
        rec.position = p->GetTransform()->Position();
        rec.rotation = p->GetTransform()->Rotation();
        rec.orthographic = p->Orthographic();
        rec.orthographicSize = p->OrthographicSize();
        rec.fieldOfView = p->FieldOfView();
        rec.aspect = p->AspectRatio();
        rec.nearClip = p->NearClipPlane();
        rec.farClip = p->FarClipPlane();
        rec.ignoreLayers = p->IgnoreLayers();
        rec.material = MaterialSnapshot::Of(p->GetMaterial());
        const ViewVolume volume = ViewVolume::Of(*p);
        for (const Handle<Renderer>& rh : renderers) {
            Renderer* r = rh.Get();
            if (!r || !r->IsActiveAndEnabled()) continue;
            if (Layers::Includes(rec.ignoreLayers, r->Owner()->Layer())) continue;
            if (!volume.Intersects(r->WorldBounds())) continue;
            rec.receivers.push_back(rh);
        }
        recorder.Add(std::move(rec));
    }
}

void RenderState::UpdateVisibility() {
    std::unordered_set<uint64_t> drawn;
    // Collecting keys in a set merges duplicates, so a renderer drawn by three cameras counts
    // once.
    for (const Handle<Renderer>& h : drawnThisFrame_) drawn.insert(h.Key());
    // Cleared before any callback runs, so a render started from a visibility callback counts
    // towards the next frame's comparison.
    drawnThisFrame_.clear();
    for (const Handle<Renderer>& h : std::vector<Handle<Renderer>>(renderers)) {
        Renderer* r = h.Get();
        if (!r) continue;
        const bool now = drawn.count(h.Key()) != 0;
        // Only a change is reported: a renderer drawn in frames 5 and 6 but not in 7 gets
        // OnBecameVisible in 5, nothing in 6 and OnBecameInvisible in 7. The flag is updated
        // before the scripts run, so they see the new state.
        if (now == r->visible_) continue;
        r->visible_ = now;
        r->Owner()->InvokeScripts(now ? "OnBecameVisible" : "OnBecameInvisible", [now](ScriptComponent& s) {
            if (now) {
                s.OnBecameVisible();
            } else {
                s.OnBecameInvisible();
            }
        });
    }
}

}  // namespace engine
