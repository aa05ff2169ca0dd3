#pragma once
// Render textures: textures that cameras and blits render into. Nothing is
// drawn; a render texture keeps its descriptor, name, filter and wrap settings,
// whether its device memory is allocated, and counters of what was done to it
// (discards, mip generations, renders into it), so tests can assert on them.
//
// Render textures are made at run time and owned by the rendering state of the
// current engine. Unlike loaded assets they can be destroyed: Destroy at the end of
// the frame, DestroyImmediate at once (handles read none from then on; a camera
// whose target was destroyed renders to the screen).
//
// The temporary pool hands out textures by descriptor and takes them back:
//
//     auto* half = engine::RenderTexture::GetTemporary(w / 2, h / 2);
//     engine::Graphics::Blit(source, half, material, 0);
//     engine::RenderTexture::ReleaseTemporary(half);   // back to the pool
//
// A released texture is handed out again to the next request with an equal
// descriptor; one left unused for kPoolIdleFrames frames is destroyed. Releasing a
// texture twice, or one that is not a temporary, is logged and ignored.

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/assets/Texture.h"
#include "engine/render/RenderBuffer.h"

namespace engine {

enum class RenderTextureFormat { Default, ARGB32, ARGBHalf, Depth, R8, RHalf };
const char* RenderTextureFormatName(RenderTextureFormat format);

enum class FilterMode { Point, Bilinear, Trilinear };
enum class TextureWrapMode { Repeat, Clamp, Mirror };

struct RenderTextureDescriptor {
    int width = 0;
    int height = 0;
    int depthBufferBits = 0;  // 0, 16, 24 or 32
    RenderTextureFormat format = RenderTextureFormat::Default;
    int antiAliasing = 1;  // samples: 1, 2, 4 or 8
    bool useMipMap = false;
    bool autoGenerateMips = true;

    RenderTextureDescriptor() = default;
    RenderTextureDescriptor(int w, int h, RenderTextureFormat f = RenderTextureFormat::Default, int depth = 0)
        : width(w), height(h), depthBufferBits(depth), format(f) {}

    bool operator==(const RenderTextureDescriptor&) const = default;
    // "256x128 d0 Default aa1"
    std::string ToString() const;
};

class RenderTexture final : public Texture {
public:
    // Frames a released temporary waits in the pool before it is destroyed.
    static constexpr int kPoolIdleFrames = 15;

    // A new render texture owned by the rendering state. Invalid sizes (below 1),
    // depth bits other than 0/16/24/32 and sample counts other than 1/2/4/8 are
    // logged and corrected (size at least 1; the next valid value up, at most 32
    // bits and 8 samples). Not yet created on
    // the device: the first use (or Create) allocates it.
    static RenderTexture* New(const RenderTextureDescriptor& descriptor);
    static RenderTexture* New(int width, int height, int depthBufferBits = 0,
                              RenderTextureFormat format = RenderTextureFormat::Default);

    // The temporary pool.
    static RenderTexture* GetTemporary(const RenderTextureDescriptor& descriptor);
    static RenderTexture* GetTemporary(int width, int height, int depthBufferBits = 0,
                                       RenderTextureFormat format = RenderTextureFormat::Default,
                                       int antiAliasing = 1);
    static void ReleaseTemporary(RenderTexture* texture);

    // The texture rendered into when nothing else is said (Graphics' active target);
    // null = the screen.
    static RenderTexture* Active();
    static void SetActive(RenderTexture* texture);

    ~RenderTexture() override;

    std::string_view TypeName() const override { return "RenderTexture"; }

    const RenderTextureDescriptor& Descriptor() const { return descriptor_; }
    RenderTextureFormat Format() const { return descriptor_.format; }
    int DepthBufferBits() const { return descriptor_.depthBufferBits; }
    int AntiAliasing() const { return descriptor_.antiAliasing; }
    bool UseMipMap() const { return descriptor_.useMipMap; }
    bool AutoGenerateMips() const { return descriptor_.autoGenerateMips; }
    // Descriptor settings apply only while the texture is not created (logged and
    // ignored otherwise).
    void SetUseMipMap(bool value);
    void SetAutoGenerateMips(bool value);
    void SetAntiAliasing(int samples);

    FilterMode Filter() const { return filter_; }
    void SetFilter(FilterMode mode) { filter_ = mode; }
    TextureWrapMode Wrap() const { return wrap_; }
    void SetWrap(TextureWrapMode mode) { wrap_ = mode; }

    // Allocates the device memory (true; already created is fine).
    bool Create();
    // Frees the device memory; the texture stays usable and is created again on use.
    void Release();
    bool IsCreated() const { return created_; }
    // The contents are no longer needed.
    void DiscardContents();
    int DiscardCount() const { return discards_; }
    void GenerateMips();
    int MipGenerations() const { return mipGenerations_; }
    // Times something rendered into this texture (camera renders, blits, clears).
    int RenderedCount() const { return rendered_; }

    RenderBuffer ColorBuffer() { return {Handle<RenderTexture>(this), RenderBuffer::Kind::Color}; }
    RenderBuffer DepthBuffer() { return {Handle<RenderTexture>(this), RenderBuffer::Kind::Depth}; }

    // True while handed out by the pool or waiting in it.
    bool IsTemporary() const { return temporary_; }
    // True while a temporary sits in the pool, released.
    bool IsInPool() const { return inPool_; }

    // Marks a render into the texture (creates it when needed).
    void NoteRendered();

protected:
    bool CanDestroy() const override { return true; }
    void Remove(bool immediate) override;

private:
    friend class RenderState;

    explicit RenderTexture(const RenderTextureDescriptor& descriptor);

    RenderTextureDescriptor descriptor_;
    FilterMode filter_ = FilterMode::Bilinear;
    TextureWrapMode wrap_ = TextureWrapMode::Clamp;
    bool created_ = false;
    bool temporary_ = false;
    bool inPool_ = false;
    long long releasedFrame_ = 0;
    int discards_ = 0;
    int mipGenerations_ = 0;
    int rendered_ = 0;
};

}  // namespace engine
