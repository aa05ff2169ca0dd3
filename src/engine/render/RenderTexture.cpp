/*
 * Keeps the settings and bookkeeping of render textures: creation only sets a flag, and rendering,
 * discards and mip generation only raise counters. Descriptors pass through Sanitised before a
 * texture is built or the pool is searched, so stored descriptors hold corrected values. Ownership
 * and pooling belong to RenderState, to which the static methods forward. Settings that are fixed
 * at creation can be changed only while created_ is false.
 */
#include "engine/render/RenderTexture.h"

#include <algorithm>
#include <memory>

#include "engine/core/Log.h"
#include "engine/render/RenderState.h"

namespace engine {

namespace {

// The smallest allowed value not below `value` (the largest when all are below).
int NextAllowed(int value, std::initializer_list<int> allowed) {
    // The list must be in ascending order. For depth bits {0, 16, 24, 32}, a request of 20 gives
    // 24, 40 gives 32 and -5 gives 0.
    for (int a : allowed) {
        if (a >= value) return a;
    }
    return *(allowed.end() - 1);
}

// Corrects what a device would refuse, logging each correction.
RenderTextureDescriptor Sanitised(RenderTextureDescriptor d) {
    if (d.width < 1 || d.height < 1) {
        Log::Error("RenderTexture: size {0} x {1} is invalid; using at least 1 x 1", d.width, d.height);
        // Each side is raised on its own, so 0 x 256 becomes 1 x 256.
        d.width = std::max(d.width, 1);
        d.height = std::max(d.height, 1);
    }
    if (d.depthBufferBits != 0 && d.depthBufferBits != 16 && d.depthBufferBits != 24 && d.depthBufferBits != 32) {
        const int fixed = NextAllowed(d.depthBufferBits, {0, 16, 24, 32});
        Log::Warning("RenderTexture: depth buffer of {0} bits is invalid; using {1}", d.depthBufferBits, fixed);
        d.depthBufferBits = fixed;
    }
    if (d.antiAliasing != 1 && d.antiAliasing != 2 && d.antiAliasing != 4 && d.antiAliasing != 8) {
        const int fixed = NextAllowed(d.antiAliasing, {1, 2, 4, 8});
        Log::Warning("RenderTexture: {0} samples is invalid; using {1}", d.antiAliasing, fixed);
        d.antiAliasing = fixed;
    }
    return d;
}

}  // namespace

const char* RenderTextureFormatName(RenderTextureFormat format) {
    switch (format) {
        case RenderTextureFormat::Default: return "Default";
        case RenderTextureFormat::ARGB32: return "ARGB32";
        case RenderTextureFormat::ARGBHalf: return "ARGBHalf";
        case RenderTextureFormat::Depth: return "Depth";
        case RenderTextureFormat::R8: return "R8";
        case RenderTextureFormat::RHalf: return "RHalf";
    }
    return "Unknown";
}

std::string RenderTextureDescriptor::ToString() const {
    return std::to_string(width) + "x" + std::to_string(height) + " d" + std::to_string(depthBufferBits) + " " +
           RenderTextureFormatName(format) + " aa" + std::to_string(antiAliasing);
}

RenderTexture::RenderTexture(const RenderTextureDescriptor& descriptor)
    : Texture(std::string(), std::string(), descriptor.width, descriptor.height), descriptor_(descriptor) {}

RenderTexture::~RenderTexture() = default;

// The size is corrected before construction because the base class and the descriptor both take it
// from there. RenderState owns the result, so the caller must not delete the returned pointer.
RenderTexture* RenderTexture::New(const RenderTextureDescriptor& descriptor) {
    const RenderTextureDescriptor d = Sanitised(descriptor);
    return RenderState::Get().AdoptTexture(std::unique_ptr<RenderTexture>(new RenderTexture(d)));
}

RenderTexture* RenderTexture::New(int width, int height, int depthBufferBits, RenderTextureFormat format) {
    return New(RenderTextureDescriptor(width, height, format, depthBufferBits));
}

RenderTexture* RenderTexture::GetTemporary(const RenderTextureDescriptor& descriptor) {
    // Pooled textures were built from corrected descriptors, so the request is corrected before
    // the comparison. A request for 3 samples is looked up as 4; left at 3, it could not equal the
    // descriptor of the texture made for it.
    return RenderState::Get().GetTemporary(Sanitised(descriptor));
}

RenderTexture* RenderTexture::GetTemporary(int width, int height, int depthBufferBits, RenderTextureFormat format,
                                           int antiAliasing) {
    RenderTextureDescriptor d(width, height, format, depthBufferBits);
    d.antiAliasing = antiAliasing;
    return GetTemporary(d);
}

void RenderTexture::ReleaseTemporary(RenderTexture* texture) { RenderState::Get().ReleaseTemporary(texture); }

// Uses Find, so merely asking for the active texture does not create the render state or install
// its hooks. Without a state the answer is null, as it is when none is set.
RenderTexture* RenderTexture::Active() {
    RenderState* s = RenderState::Find();
    return s ? s->activeTexture.Get() : nullptr;
}

void RenderTexture::SetActive(RenderTexture* texture) { RenderState::Get().activeTexture = Handle<RenderTexture>(texture); }

// Creation fixes this setting, and rendering into the texture counts as creation. Calling Release
// first makes it changeable again.
void RenderTexture::SetUseMipMap(bool value) {
    if (created_) {
        Log::Warning("RenderTexture '{0}': mip maps cannot change once created; ignored", Name());
        return;
    }
    descriptor_.useMipMap = value;
}

void RenderTexture::SetAutoGenerateMips(bool value) {
    if (created_) {
        Log::Warning("RenderTexture '{0}': automatic mips cannot change once created; ignored", Name());
        return;
    }
    descriptor_.autoGenerateMips = value;
}

void RenderTexture::SetAntiAliasing(int samples) {
    if (created_) {
        Log::Warning("RenderTexture '{0}': anti-aliasing cannot change once created; ignored", Name());
        return;
    }
    // Works on a copy so that an invalid count is corrected, with a warning, before it is stored:
    // 3 becomes 4 and 16 becomes 8.
    RenderTextureDescriptor d = descriptor_;
    d.antiAliasing = samples;
    descriptor_ = Sanitised(d);
}

bool RenderTexture::Create() {
    created_ = true;
    return true;
}

// Resets only the created state. The object stays alive with its descriptor, and the next Create
// or render sets the flag again.
void RenderTexture::Release() { created_ = false; }

void RenderTexture::DiscardContents() { ++discards_; }

void RenderTexture::GenerateMips() {
    if (!descriptor_.useMipMap) {
        Log::Warning("RenderTexture '{0}': GenerateMips without mip maps; ignored", Name());
        return;
    }
    created_ = true;
    ++mipGenerations_;
}

// Called for each camera render into this texture, as colour target or as a separate depth buffer.
// It creates the texture on first use, and mips are counted only when both mip settings are on.
void RenderTexture::NoteRendered() {
    created_ = true;
    ++rendered_;
    if (descriptor_.useMipMap && descriptor_.autoGenerateMips) ++mipGenerations_;
}

// Leaving the pool here keeps a destroyed texture from being handed out again. The object remains
// in RenderState's list until Purge finds it no longer alive and frees it.
void RenderTexture::Remove(bool /*immediate*/) {
    created_ = false;
    inPool_ = false;
    ReleaseLiveness();
}

}  // namespace engine
