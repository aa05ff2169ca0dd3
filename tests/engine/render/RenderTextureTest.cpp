/*
 * Exercises the temporary pool of render textures, the lifetime of single textures, and the
 * correction of bad descriptors. A temporary goes from GetTemporary to ReleaseTemporary, waits in
 * the pool for an equal request, and is destroyed after enough idle frames, which the tests pass
 * with Step. Handles show whether a texture still lives without touching the object itself.
 * Expected complaints are read through a LogCapture, which has to exist before the call that logs.
 */
#include <gtest/gtest.h>

#include <vector>

#include "RenderTestSupport.h"
#include "engine/core/Handle.h"
#include "engine/render/RenderTexture.h"

namespace {

using engine::Handle;
using engine::RenderTexture;
using engine::RenderTextureDescriptor;
using engine::RenderTextureFormat;

class RenderTextureTest : public rendertest::RenderTest {};

TEST_F(RenderTextureTest, TheTemporaryPoolReusesOnlyAnEqualReleasedDescriptor) {
    RenderTexture* a = RenderTexture::GetTemporary(256, 128);
    ASSERT_NE(a, nullptr);
    // A temporary arrives already created, while a texture from New stays uncreated until Create
    // is called.
    EXPECT_TRUE(a->IsTemporary());
    EXPECT_TRUE(a->IsCreated());
    RenderTexture* b = RenderTexture::GetTemporary(256, 128);
    EXPECT_NE(a, b);  // a is still handed out
    // Only a goes back to the pool; b stays handed out, so a is the single texture the cases below
    // could get back.
    RenderTexture::ReleaseTemporary(a);
    EXPECT_TRUE(a->IsInPool());

    struct Case {
        const char* what;
        RenderTextureDescriptor descriptor;
        bool reusesA;
    };
    RenderTextureDescriptor msaa(256, 128);
    msaa.antiAliasing = 2;
    RenderTextureDescriptor mips(256, 128);
    mips.useMipMap = true;
    // Each descriptor but the last differs from a's in one field. The equal one has to stay last
    // because it takes a out of the pool, and a width of 255 shows that a slightly larger texture
    // is not accepted as a substitute.
    const std::vector<Case> cases = {
        {"other width", RenderTextureDescriptor(255, 128), false},
        {"other height", RenderTextureDescriptor(256, 64), false},
        {"depth buffer", RenderTextureDescriptor(256, 128, RenderTextureFormat::Default, 32), false},
        {"format", RenderTextureDescriptor(256, 128, RenderTextureFormat::R8), false},
        {"samples", msaa, false},
        {"mip maps", mips, false},
        {"equal", RenderTextureDescriptor(256, 128), true},
    };
    for (const Case& c : cases) {
        RenderTexture* t = RenderTexture::GetTemporary(c.descriptor);
        // Textures from earlier cases are not released, so they can't turn up here and a remains
        // the only candidate.
        EXPECT_EQ(t == a, c.reusesA) << c.what;
        EXPECT_EQ(t->Descriptor(), c.descriptor) << c.what;
        EXPECT_FALSE(t->IsInPool()) << c.what;
    }
}

TEST_F(RenderTextureTest, AReusedTemporaryComesBackWithDefaultSampling) {
    RenderTexture* a = RenderTexture::GetTemporary(64, 64);
    // Moves both sampling settings away from the values expected after reuse, so that leftover
    // state from the previous user would show.
    a->SetFilter(engine::FilterMode::Point);
    a->SetWrap(engine::TextureWrapMode::Repeat);
    RenderTexture::ReleaseTemporary(a);
    RenderTexture* again = RenderTexture::GetTemporary(64, 64);
    // The checks below mean something only for the same object; a brand-new texture would have
    // default sampling anyway.
    ASSERT_EQ(again, a);
    EXPECT_EQ(again->Filter(), engine::FilterMode::Bilinear);
    EXPECT_EQ(again->Wrap(), engine::TextureWrapMode::Clamp);
}

TEST_F(RenderTextureTest, DoubleAndForeignReleasesAreLoggedAndIgnored) {
    RenderTexture* t = RenderTexture::GetTemporary(32, 32);
    RenderTexture::ReleaseTemporary(t);
    RenderTexture* own = RenderTexture::New(32, 32);
    {
        engine::LogCapture log;
        RenderTexture::ReleaseTemporary(t);
        EXPECT_TRUE(log.Contains("already released", engine::LogLevel::Error));
        RenderTexture::ReleaseTemporary(own);
        EXPECT_TRUE(log.Contains("not a temporary", engine::LogLevel::Error));
        RenderTexture::ReleaseTemporary(nullptr);
        // Null is ignored without a message: the two errors come from the double release and the
        // foreign one.
        EXPECT_EQ(log.Count(engine::LogLevel::Error), 2u);
    }
    EXPECT_FALSE(own->IsInPool());
    // Released once: handed out once, then a new one.
    EXPECT_EQ(RenderTexture::GetTemporary(32, 32), t);
    // If the second release had put t in the pool twice, this call would hand it to a second user.
    EXPECT_NE(RenderTexture::GetTemporary(32, 32), t);
}

TEST_F(RenderTextureTest, IdleTemporariesAreDestroyedHandedOutOnesAreKept) {
    Handle<RenderTexture> idle(RenderTexture::GetTemporary(16, 16));
    Handle<RenderTexture> kept(RenderTexture::GetTemporary(16, 16));
    RenderTexture::ReleaseTemporary(idle.Get());
    // Stops one frame short of the idle limit, where the released texture must still exist.
    for (int i = 0; i < RenderTexture::kPoolIdleFrames - 1; ++i) Step();
    EXPECT_TRUE(idle);
    // Two more frames carry the total to one past the limit.
    for (int i = 0; i < 2; ++i) Step();
    EXPECT_FALSE(idle);
    EXPECT_TRUE(kept);
    // The kept texture was never released, so an equal request must not return it, however many
    // frames have passed.
    EXPECT_NE(RenderTexture::GetTemporary(16, 16), kept.Get());
}

TEST_F(RenderTextureTest, DestroyImmediateEndsATextureAtOnce) {
    RenderTexture* t = RenderTexture::New(8, 8);
    Handle<RenderTexture> h(t);
    t->Create();
    engine::Object::DestroyImmediate(t);
    EXPECT_FALSE(h);
    Step();  // the memory goes at the end of the frame, without trouble
    EXPECT_FALSE(h);
    // A temporary destroyed while pooled is never handed out again.
    RenderTexture* pooled = RenderTexture::GetTemporary(8, 8);
    RenderTexture::ReleaseTemporary(pooled);
    Handle<RenderTexture> ph(pooled);
    engine::Object::DestroyImmediate(pooled);
    // Asks whether the texture is alive instead of comparing pointers, because a new object may
    // occupy the address of the destroyed one.
    RenderTexture* fresh = RenderTexture::GetTemporary(8, 8);
    EXPECT_TRUE(fresh->IsAlive());
    EXPECT_FALSE(ph);
}

TEST_F(RenderTextureTest, InvalidDescriptorsAreCorrectedAndLogged) {
    engine::LogCapture log;
    // A width of 0 and a height of -4 both become 1 under a single error, while 20 depth bits
    // become 24 and 3 samples become 4 with a warning each.
    RenderTextureDescriptor d(0, -4, RenderTextureFormat::Default, 20);
    d.antiAliasing = 3;
    RenderTexture* t = RenderTexture::New(d);
    EXPECT_EQ(t->Width(), 1);
    EXPECT_EQ(t->Height(), 1);
    EXPECT_EQ(t->DepthBufferBits(), 24);
    EXPECT_EQ(t->AntiAliasing(), 4);
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 1u);    // the size
    EXPECT_EQ(log.Count(engine::LogLevel::Warning), 2u);  // depth bits and samples
    // Values above the range are capped: 64 depth bits give 32, and 16 samples give 8.
    RenderTextureDescriptor big(4, 4, RenderTextureFormat::Default, 64);
    big.antiAliasing = 16;
    RenderTexture* capped = RenderTexture::New(big);
    EXPECT_EQ(capped->DepthBufferBits(), 32);
    EXPECT_EQ(capped->AntiAliasing(), 8);
}

TEST_F(RenderTextureTest, StateOfATextureFollowsWhatWasDoneToIt) {
    RenderTexture* t = RenderTexture::New(2048, 2048, 0, RenderTextureFormat::R8);
    t->SetName("ShadowRT");
    EXPECT_EQ(t->Name(), "ShadowRT");
    EXPECT_FALSE(t->IsCreated());
    // The sample count can change only while the texture is not created; the same call after
    // Create leaves it at 4 and warns.
    t->SetAntiAliasing(4);
    EXPECT_EQ(t->AntiAliasing(), 4);
    t->Create();
    {
        engine::LogCapture log;
        t->SetAntiAliasing(1);
        t->GenerateMips();  // no mip maps
        EXPECT_EQ(log.Count(engine::LogLevel::Warning), 2u);
    }
    EXPECT_EQ(t->AntiAliasing(), 4);
    // Every call is counted, also when nothing was drawn between the two.
    t->DiscardContents();
    t->DiscardContents();
    EXPECT_EQ(t->DiscardCount(), 2);
    t->Release();
    EXPECT_FALSE(t->IsCreated());
    // Both buffers can still be asked for after Release, and the depth buffer reports its kind
    // although the texture was made with 0 depth bits.
    EXPECT_EQ(t->ColorBuffer().texture.Get(), t);
    EXPECT_EQ(t->DepthBuffer().kind, engine::RenderBuffer::Kind::Depth);
}

}  // namespace
