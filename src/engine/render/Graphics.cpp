/*
 * Turns blits, texture copies and command-buffer replays into records on RenderState's recorder,
 * and answers capability questions from the device settings. The Blit overloads funnel into the
 * one that checks the pass, which hands over to RenderState::RecordBlit. ExecuteCommandBuffer
 * calls RecordBlit directly for its blit commands, while CopyTexture builds its own record. A
 * render texture being written to is told through NoteRendered before the record is added.
 */
#include "engine/render/Graphics.h"

#include "engine/assets/Material.h"
#include "engine/core/Log.h"
#include "engine/device/DeviceSettings.h"
#include "engine/render/CommandBuffer.h"
#include "engine/render/RenderState.h"
#include "engine/render/RuntimeMaterial.h"
#include "engine/render/Shader.h"

namespace engine {

namespace {

bool Setting(const char* key, bool fallback) {
    const DeviceSettings* s = RenderState::Settings();
    return s ? s->GetBool(key, fallback) : fallback;
}

// Where a blit without an explicit destination goes.
RenderTexture* DefaultDestination(RenderState& state) {
    // A current camera decides alone: its target is returned even when null, and the active
    // texture counts only when no camera is current.
    if (Camera* c = state.CurrentCamera()) return c->TargetTexture();
    return state.activeTexture.Get();
}

}  // namespace

void RenderState::RecordBlit(Texture* source, RenderTexture* destination, Material* material, int pass,
                             const CommandBuffer* fromBuffer) {
    BlitRecord rec;
    rec.frame = FrameNumber();
    rec.source = TargetRecord::Of(source);
    rec.target = TargetRecord::Of(destination);
    rec.pass = pass;
    rec.camera = current_;
    if (fromBuffer) {
        rec.fromCommandBuffer = true;
        rec.commandBufferName = fromBuffer->Name();
    }
    if (material) {
        // Setting the source before taking the snapshot puts it in the record. The write goes to
        // the caller's own material, which still holds this source as its main texture afterwards.
        material->SetTexture(RuntimeMaterial::kMainTexture, source);
        rec.material = MaterialSnapshot::Of(material);
    } else {
        rec.material.shader = Shader::kBlitCopy;
    }
    if (destination) destination->NoteRendered();
    recorder.Add(std::move(rec));
}

// Replays the commands in order, tracking the target that clears and blits fall back on. It starts
// as cameraTarget, changes only on SetRenderTarget and is local to this call.
void RenderState::ExecuteCommandBuffer(CommandBuffer& buffer, RenderTexture* cameraTarget) {
    Handle<RenderTexture> current(cameraTarget);
    // The loop walks a copy, so a change to the buffer's own list during the replay cannot
    // invalidate the iteration.
    for (const CommandBuffer::Command& c : std::vector<CommandBuffer::Command>(buffer.Commands())) {
        switch (c.kind) {
            case CommandBuffer::Command::Kind::SetRenderTarget:
                current = c.target ? c.target : Handle<RenderTexture>(cameraTarget);
                break;
            case CommandBuffer::Command::Kind::ClearRenderTarget: {
                ClearRecord rec;
                rec.frame = FrameNumber();
                rec.target = TargetRecord::Of(current.Get());
                rec.clearDepth = c.clearDepth;
                rec.clearColor = c.clearColorBuffer;
                rec.color = c.clearColor;
                if (RenderTexture* t = current.Get()) t->NoteRendered();
                recorder.Add(std::move(rec));
                break;
            }
            case CommandBuffer::Command::Kind::Blit: {
                // A non-zero key on an empty handle means a material was given but is gone.
                // Without this test the null pointer would make RecordBlit record a plain copy,
                // which is meant for blits with key 0.
                if (c.material.Key() != 0 && !c.material) {
                    Log::Warning("CommandBuffer '{0}': a blit's material was destroyed; skipped", buffer.Name());
                    break;
                }
                // The key, not the handle's validity, decides here: only a blit that never named a
                // target uses the current one.
                RenderTexture* dest = c.target.Key() != 0 ? c.target.Get() : current.Get();
                RecordBlit(c.source.Get(), dest, c.material.Get(), c.pass, &buffer);
                break;
            }
        }
    }
}

void Graphics::Blit(Texture* source, RenderTexture* destination) { Blit(source, destination, nullptr, -1); }

void Graphics::Blit(Texture* source, RenderTexture* destination, Material* material, int pass) {
    RenderState& state = RenderState::Get();
    // A negative pass, such as the default -1, skips the range check. With two passes, 0 and 1 are
    // accepted and 2 is logged and dropped.
    if (material && pass >= 0 && pass >= shading::PassCount(*material)) {
        Log::Error("Graphics.Blit: material '{0}' has no pass {1}; skipped", material->Name(), pass);
        return;
    }
    state.RecordBlit(source, destination, material, pass, nullptr);
}

void Graphics::Blit(Texture* source, Material* material, int pass) {
    RenderState& state = RenderState::Get();
    Blit(source, DefaultDestination(state), material, pass);
}

void Graphics::CopyTexture(Texture* source, Texture* destination) {
    if (!source || !destination) {
        Log::Error("Graphics.CopyTexture: missing source or destination; skipped");
        return;
    }
    if (source->Width() != destination->Width() || source->Height() != destination->Height()) {
        Log::Error("Graphics.CopyTexture: sizes differ ({0} x {1} to {2} x {3}); skipped", source->Width(),
                   source->Height(), destination->Width(), destination->Height());
        return;
    }
    RenderState& state = RenderState::Get();
    BlitRecord rec;
    rec.frame = RenderState::FrameNumber();
    rec.source = TargetRecord::Of(source);
    rec.target = TargetRecord::Of(destination);
    rec.material.shader = Shader::kBlitCopy;
    rec.camera = Handle<Camera>(state.CurrentCamera());
    // The destination may be any texture, but only a render texture has NoteRendered, hence the
    // cast.
    if (auto* rt = dynamic_cast<RenderTexture*>(destination)) rt->NoteRendered();
    state.recorder.Add(std::move(rec));
}

bool Graphics::SupportsImageEffects() { return Setting("render.supportsImageEffects", true); }
bool Graphics::SupportsComputeShaders() { return Setting("render.supportsComputeShaders", true); }

bool Graphics::SupportsRenderTextureFormat(RenderTextureFormat format) {
    switch (format) {
        case RenderTextureFormat::Default:
        case RenderTextureFormat::ARGB32: return true;
        case RenderTextureFormat::ARGBHalf:
        case RenderTextureFormat::RHalf: return Setting("render.supportsHalfFloat", true);
        case RenderTextureFormat::Depth: return Setting("render.supportsDepthTextures", true);
        case RenderTextureFormat::R8: return Setting("render.supportsR8", true);
    }
    // Reached only by a value outside the listed formats, which counts as unsupported.
    return false;
}

int Graphics::ShaderLevel() {
    const DeviceSettings* s = RenderState::Settings();
    return s ? static_cast<int>(s->GetInt("render.shaderLevel", 50)) : 50;
}

}  // namespace engine
