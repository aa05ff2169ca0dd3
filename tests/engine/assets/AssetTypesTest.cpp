// The asset type registry and the loader of every engine asset type.

#include <gtest/gtest.h>

#include <cmath>

#include "BundleTestSupport.h"
#include "engine/assets/AnimationClip.h"
#include "engine/assets/AnimatorController.h"
#include "engine/assets/AudioClip.h"
#include "engine/assets/BuiltinResources.h"
#include "engine/assets/Font.h"
#include "engine/assets/Material.h"
#include "engine/assets/Mesh.h"
#include "engine/assets/TextAsset.h"
#include "engine/assets/Texture.h"
#include "engine/core/Log.h"

namespace {

using bundletest::AssetTest;
using engine::AssetTypes;
using engine::LoadedAssets;

// Runs the loader registered for the path's extension.
bool LoadWith(const std::string& path, const std::string& bytes, LoadedAssets& out, std::string& error,
              std::map<std::string, std::string> beside = {}) {
    // The type is chosen from the path alone, the bytes are not consulted. A false result
    // therefore means either an unknown extension, reported as "no type", or a refusal by the
    // loader, which fills in error itself.
    const engine::AssetType* type = AssetTypes::ForPath(path);
    if (!type) {
        error = "no type";
        return false;
    }
    engine::AssetSource source;
    source.path = path;
    source.bytes = bytes;
    // Stands in for reading a companion file, such as a sprite sheet next to a PNG. The map is
    // captured by value so the function stays valid on its own, and an absent entry gives nullopt,
    // which a loader can tell apart from an empty file.
    source.readBeside = [beside](std::string_view p) -> std::optional<std::string> {
        auto it = beside.find(std::string(p));
        if (it == beside.end()) return std::nullopt;
        return it->second;
    };
    return type->load(source, out, error);
}

template <class T>
T* Loaded(LoadedAssets& out) {
    // Gives null both when nothing was loaded and when the main asset has another type. The
    // pointer is borrowed: out keeps ownership and has to outlive it.
    return dynamic_cast<T*>(out.main.get());
}

TEST(AssetTypeRegistry, NamesExtensionsAndIsATests) {
    struct Row {
        const char* name;
        const char* path;  // a file the type loads, or nullptr
    };
    // The mixed-case extensions show that path matching folds case, and the two AudioClip rows
    // show that one type can own several extensions. Rows without a path are types looked up by
    // name only; sprites, for example, come out of the texture loader.
    const Row rows[] = {
        {"TextAsset", "a/b.json.txt"}, {"Texture2D", "a/b.PNG"},         {"Sprite", nullptr},
        {"AudioClip", "a/b.wav"},      {"AudioClip", "a/b.Mp3"},         {"Material", "a/b.mat"},
        {"Font", "a/b.font"},          {"AnimationClip", "a/b.anim"},    {"AnimatorController", "a/b.controller"},
        {"Mesh", "a/b.mesh"},          {"AssetBundleManifest", nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const engine::AssetType* t = AssetTypes::Find(row.name);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(AssetTypes::Find(engine::AssetLower(row.name)), t) << "names fold case";
        if (row.path) {
            EXPECT_EQ(AssetTypes::ForPath(row.path), t);
        }
    }
    // Lookup wants the whole name, so a mere prefix of "Texture2D" finds nothing.
    EXPECT_EQ(AssetTypes::Find("Texture"), nullptr);
    EXPECT_EQ(AssetTypes::ForPath("a/b.foo"), nullptr);
    EXPECT_EQ(AssetTypes::ForPath("a/noextension"), nullptr);
    EXPECT_EQ(AssetTypes::Of<engine::Texture2D>(), AssetTypes::Find("Texture2D"));
    EXPECT_NE(AssetTypes::Find("Template"), nullptr) << "document types are registered too";
    EXPECT_NE(AssetTypes::Find("Scene"), nullptr);

    engine::TextAsset text("Assets/BundleResources/Config/MapInfo.json.txt", "{}");
    // Only the last extension is removed from the file name, which leaves the inner ".json" in
    // place.
    EXPECT_EQ(text.Name(), "MapInfo.json");
    EXPECT_TRUE(AssetTypes::Find("TextAsset")->IsA(&text));
    EXPECT_FALSE(AssetTypes::Find("Texture2D")->IsA(&text));
    // A null object is of no type, so callers may pass a failed lookup straight to IsA.
    EXPECT_FALSE(AssetTypes::Find("TextAsset")->IsA(nullptr));
}

TEST(TextAssetType, BytesRawAndTextWithoutByteOrderMark) {
    LoadedAssets out;
    std::string error;
    // The three leading bytes are the UTF-8 byte order mark. Bytes keeps them while Text skips
    // them, and neither changes the line ending. The last hex escape ends properly because the "h"
    // after it is not a hex digit.
    ASSERT_TRUE(LoadWith("Config/T.txt", "\xEF\xBB\xBFhello\r\n", out, error));
    auto* t = Loaded<engine::TextAsset>(out);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->Bytes(), "\xEF\xBB\xBFhello\r\n");
    EXPECT_EQ(t->Text(), "hello\r\n");
    // The length is passed explicitly because a constructor taking only the literal would stop at
    // its leading zero byte. Text must keep both bytes.
    engine::TextAsset plain("x.bytes", std::string("\0\x01", 2));
    EXPECT_EQ(plain.Text().size(), 2u);
}

TEST(TextureType, SizeFromThePngHeader) {
    struct Row {
        const char* what;
        std::string bytes;
        bool ok;
        int width, height;
    };
    std::string badChunk = bundletest::MakePng(4, 4);
    // A PNG starts with an 8-byte signature and a 4-byte chunk length, so the type of the first
    // chunk sits at offset 12. Everything else in the file stays well formed.
    badChunk.replace(12, 4, "IDAT");
    // The failing rows each break one thing. Cutting at 20 bytes keeps the signature, the chunk
    // header and the width at offsets 16 to 19 but loses the height. The GIF row is padded to 46
    // bytes so that it is refused for its signature and not for being short.
    const Row rows[] = {
        {"wide", bundletest::MakePng(512, 256), true, 512, 256},
        {"one pixel", bundletest::MakePng(1, 1), true, 1, 1},
        {"zero width", bundletest::MakePng(0, 4), false, 0, 0},
        {"no signature", "GIF89a" + std::string(40, '\0'), false, 0, 0},
        {"cut short", bundletest::MakePng(4, 4).substr(0, 20), false, 0, 0},
        {"first chunk is not IHDR", badChunk, false, 0, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        LoadedAssets out;
        std::string error;
        ASSERT_EQ(LoadWith("Images/Tex.png", row.bytes, out, error), row.ok) << error;
        if (!row.ok) {
            EXPECT_FALSE(error.empty());
            continue;
        }
        auto* tex = Loaded<engine::Texture2D>(out);
        ASSERT_NE(tex, nullptr);
        EXPECT_EQ(tex->Width(), row.width);
        EXPECT_EQ(tex->Height(), row.height);
        // With no sheet beside the PNG there is still one sub-asset: a sprite covering the full
        // texture, named after the file, with a centred pivot.
        ASSERT_EQ(out.subAssets.size(), 1u);
        auto* whole = dynamic_cast<engine::Sprite*>(out.subAssets[0].get());
        ASSERT_NE(whole, nullptr);
        EXPECT_EQ(whole->Name(), "Tex");
        EXPECT_EQ(whole->GetTexture(), tex);
        EXPECT_EQ(whole->GetRect().width, static_cast<float>(row.width));
        EXPECT_EQ(whole->Pivot().x, 0.5f);
    }
}

TEST(TextureType, SpriteSheetBesideThePng) {
    LoadedAssets out;
    std::string error;
    engine::LogCapture log;
    // On the 64x32 texture, "outside" ends at x = 40 + 32 = 72 and is refused, while "btn_cancel"
    // ends at exactly 64 and 32 and is accepted, so a rectangle may touch the edge but not cross
    // it.
    const std::string sheet = R"({"sprites": [
        {"name": "btn_ok", "rect": [0, 0, 32, 16], "pivot": [0, 0]},
        {"name": "outside", "rect": [40, 0, 32, 16]},
        {"rect": [0, 0, 1, 1]},
        {"name": "btn_cancel", "rect": [32, 16, 32, 16]}]})";
    ASSERT_TRUE(LoadWith("Images/UISprite.png", bundletest::MakePng(64, 32), out, error,
                         {{"Images/UISprite.png.sprites", sheet}}));
    // The whole-texture sprite comes first, followed by the two valid entries in sheet order. A
    // refused entry costs a warning and does not disturb the others.
    ASSERT_EQ(out.subAssets.size(), 3u);
    EXPECT_EQ(out.subAssets[1]->Name(), "btn_ok");
    EXPECT_EQ(out.subAssets[2]->Name(), "btn_cancel");
    auto* ok = dynamic_cast<engine::Sprite*>(out.subAssets[1].get());
    EXPECT_EQ(ok->Pivot().x, 0.0f);
    EXPECT_EQ(ok->GetTexture()->Name(), "UISprite");
    EXPECT_EQ(log.Count(engine::LogLevel::Warning), 2u) << "the sprite outside the texture and the unnamed one";

    LoadedAssets broken;
    // A second capture keeps this check apart from the warnings the first sheet produced.
    engine::LogCapture log2;
    ASSERT_TRUE(LoadWith("Images/UISprite.png", bundletest::MakePng(64, 32), broken, error,
                         {{"Images/UISprite.png.sprites", "not json"}}));
    EXPECT_EQ(broken.subAssets.size(), 1u) << "a damaged sheet leaves the texture and its whole sprite";
    EXPECT_TRUE(log2.Contains("UISprite.png.sprites", engine::LogLevel::Warning));
}

TEST_F(AssetTest, SpritesMadeAtRunTime) {
    engine::Texture2D* tex = engine::Texture2D::Create("btn_cn", 128, 64);
    engine::Sprite* s = engine::Sprite::Create(tex, engine::Rect(0, 0, 128, 64), {0, 0});
    ASSERT_NE(s, nullptr);
    // A sprite made at run time takes its texture's name, as no name is passed in.
    EXPECT_EQ(s->Name(), "btn_cn");
    EXPECT_EQ(s->GetTexture(), tex);
    EXPECT_EQ(s->Pivot().y, 0.0f);
    engine::Handle<engine::Sprite> h(s);
    E().Frame();
    EXPECT_TRUE(h) << "the database keeps run-time assets";
    engine::LogCapture log;
    EXPECT_EQ(engine::Sprite::Create(nullptr, {}, {}), nullptr);
    EXPECT_TRUE(log.Contains("no texture", engine::LogLevel::Error));
}

TEST(AudioClipType, LengthFromWavHeaders) {
    using bundletest::WavSpec;
    struct Row {
        const char* what;
        WavSpec spec;
        bool ok;
        int rate, channels;
        double length;
    };
    // Length is the fifth number divided by the rate: 11025 / 22050 = 0.5 s. The stereo row gives
    // 44100 / 44100 = 1 s and not 2, so that number counts sample frames, not single samples. The
    // oversized data chunk must be limited to the bytes present, 500 frames at 1000 Hz, or the
    // length would be absurdly large.
    const Row rows[] = {
        {"16-bit mono", {1, 1, 22050, 16, 11025}, true, 22050, 1, 0.5},
        {"16-bit stereo", {1, 2, 44100, 16, 44100}, true, 44100, 2, 1.0},
        {"8-bit", {1, 1, 8000, 8, 2000}, true, 8000, 1, 0.25},
        {"float", {3, 2, 48000, 32, 12000}, true, 48000, 2, 0.25},
        {"chunk before fmt", {1, 1, 22050, 16, 22050, true, true, -1, true}, true, 22050, 1, 1.0},
        {"data size past the end", {1, 1, 1000, 16, 500, true, true, 0x7FFFFFF0}, true, 1000, 1, 0.5},
        {"no fmt", {1, 1, 22050, 16, 100, false}, false, 0, 0, 0},
        {"no data", {1, 1, 22050, 16, 100, true, false}, false, 0, 0, 0},
        {"zero channels", {1, 0, 22050, 16, 100}, false, 0, 0, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        LoadedAssets out;
        std::string error;
        ASSERT_EQ(LoadWith("Sound/Btn01.wav", bundletest::MakeWav(row.spec), out, error), row.ok) << error;
        if (!row.ok) continue;
        auto* clip = Loaded<engine::AudioClip>(out);
        ASSERT_NE(clip, nullptr);
        EXPECT_EQ(clip->Name(), "Btn01");
        EXPECT_EQ(clip->Frequency(), row.rate);
        EXPECT_EQ(clip->Channels(), row.channels);
        EXPECT_NEAR(clip->Length(), row.length, 1e-6);
    }
    LoadedAssets out;
    std::string error;
    // The tag must be exactly "RIFF"; a "WAVE" marker in the right place does not make up for a
    // different one.
    EXPECT_FALSE(LoadWith("Sound/x.wav", "RIFX....WAVE", out, error));
}

TEST(AudioClipType, LengthFromMp3Frames) {
    // MPEG-1 layer III, 128 kbit/s, 44100 Hz, stereo: 417-byte frames of 1152 samples.
    const std::string mpeg1 = bundletest::MakeMp3Frames(100, 0xFB, 0x90, 0x00, 417);
    // MPEG-2 layer III, 64 kbit/s, 22050 Hz, mono: 208-byte frames of 576 samples.
    const std::string mpeg2 = bundletest::MakeMp3Frames(50, 0xF3, 0x80, 0xC0, 208);
    std::string id3 = "ID3";
    // A syncsafe size carries seven bits per byte, so the final bytes 01 00 mean 1 * 128 + 0 =
    // 128. The size does not include the 10-byte tag header, so audio starts at offset 138. The
    // explicit length keeps the embedded zeros.
    id3 += std::string("\x04\x00\x00\x00\x00\x01\x00", 7);  // syncsafe size 128
    id3 += std::string(128, '\x55');
    // A Xing header in the first frame (after 32 bytes of side information) says 1000 frames.
    std::string xing = bundletest::MakeMp3Frames(1, 0xFB, 0x90, 0x00, 417);
    // The header goes behind the 4-byte frame header and the side information, at offset 36. Its
    // flags value 1 says that a frame count follows, and 0x3E8 is 1000.
    xing.replace(4 + 32, 12, std::string("Xing\x00\x00\x00\x01\x00\x00\x03\xE8", 12));
    // Only four real frames are present, so counting them would give about 0.1 s. The expected
    // 1000 * 1152 / 44100, about 26.1 s, can only come from the Xing count.
    xing += mpeg1.substr(0, 417 * 3);
    struct Row {
        const char* what;
        std::string bytes;
        bool ok;
        int rate, channels;
        double length;
    };
    // Length is frames times samples per frame over the rate, so 100 * 1152 / 44100 is about 2.61
    // s. The tag rows expect the same value, which means neither the leading nor the trailing tag
    // may be counted as audio. In the last row the bitrate index is 15, which the format forbids,
    // so no frame is valid.
    const Row rows[] = {
        {"MPEG-1 layer III", mpeg1, true, 44100, 2, 100 * 1152 / 44100.0},
        {"MPEG-2 layer III mono", mpeg2, true, 22050, 1, 50 * 576 / 22050.0},
        {"ID3v2 tag first", id3 + mpeg1, true, 44100, 2, 100 * 1152 / 44100.0},
        {"ID3v1 tag last", mpeg1 + "TAG" + std::string(125, ' '), true, 44100, 2, 100 * 1152 / 44100.0},
        {"Xing frame count", xing, true, 44100, 2, 1000 * 1152 / 44100.0},
        {"no frames", std::string(2000, '\x11'), false, 0, 0, 0},
        {"bad bitrate", bundletest::MakeMp3Frames(10, 0xFB, 0xF0, 0x00, 417), false, 0, 0, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        LoadedAssets out;
        std::string error;
        ASSERT_EQ(LoadWith("Sound/Music.mp3", row.bytes, out, error), row.ok) << error;
        if (!row.ok) continue;
        auto* clip = Loaded<engine::AudioClip>(out);
        ASSERT_NE(clip, nullptr);
        EXPECT_EQ(clip->GetFormat(), engine::AudioClip::Format::Mp3);
        EXPECT_EQ(clip->Frequency(), row.rate);
        EXPECT_EQ(clip->Channels(), row.channels);
        EXPECT_NEAR(clip->Length(), row.length, 1e-5);
    }
}

TEST_F(AssetTest, MaterialShaderKeywordsAndProperties) {
    LoadedAssets out;
    std::string error;
    engine::LogCapture log;
    // The input mixes every property section with two tolerated oddities, a repeated keyword and a
    // texture path that resolves to nothing. Neither may fail the load.
    ASSERT_TRUE(LoadWith("Materials/1005_tex_101.mat", R"({
        "shader": "Custom/Glitter", "keywords": ["_FOG_ON", "_FOG_ON", "_RIM"],
        "colors": {"_ColorGlitter": [1, 0.5, 0, 1], "_MainColor": [0, 0, 1, 0.5]},
        "floats": {"_Speed": 2.5}, "ints": {"_Mode": 3}, "vectors": {"_Tiling": [2, 2, 0, 0]},
        "textures": {"_ShadowTex": null, "_MainTex": "Assets/BundleResources/Images/Missing.png"}})",
                         out, error))
        << error;
    auto* m = Loaded<engine::Material>(out);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->Name(), "1005_tex_101");
    EXPECT_EQ(m->ShaderName(), "Custom/Glitter");
    // The repeated keyword is stored once, at its first position.
    EXPECT_EQ(m->ShaderKeywords(), (std::vector<std::string>{"_FOG_ON", "_RIM"}));
    EXPECT_EQ(m->GetColor("_ColorGlitter").g, 0.5f);
    EXPECT_EQ(m->GetColor("_MainColor").a, 0.5f);
    EXPECT_EQ(m->GetFloat("_Speed"), 2.5f);
    EXPECT_EQ(m->GetInt("_Mode"), 3);
    EXPECT_EQ(m->GetVector("_Tiling").y, 2.0f);
    // A null texture still declares the property, so HasProperty is the way to tell "declared but
    // empty" from "not declared"; GetTexture returns null here.
    EXPECT_TRUE(m->HasProperty("_ShadowTex"));
    EXPECT_EQ(m->GetTexture("_ShadowTex"), nullptr);
    EXPECT_FALSE(m->HasProperty("_maincolor")) << "property names are exact";
    EXPECT_TRUE(log.Contains("Missing.png", engine::LogLevel::Warning)) << "an unresolved texture is logged";

    engine::Material copy("Standard");
    // Copying replaces the shader as well, which is why "Standard" is gone afterwards. The later
    // edits to the copy must leave the source as it was loaded.
    copy.CopyPropertiesFrom(*m);
    copy.SetFloat("_Speed", 1.0f);
    copy.DisableKeyword("_RIM");
    EXPECT_EQ(copy.ShaderName(), "Custom/Glitter");
    EXPECT_EQ(m->GetFloat("_Speed"), 2.5f) << "a copy does not touch the shared material";
    EXPECT_TRUE(m->IsKeywordEnabled("_RIM"));

    struct Bad {
        const char* what;
        const char* json;
    };
    // A value of the wrong shape fails the whole material, unlike a well-formed texture path that
    // cannot be resolved, which only logs a warning. Colours need four components, and an int is
    // not rounded from 1.5.
    const Bad bad[] = {
        {"not json", "{"},
        {"colour of three", R"({"colors": {"_C": [1, 1, 1]}})"},
        {"int with a fraction", R"({"ints": {"_I": 1.5}})"},
        {"keyword not a string", R"({"keywords": [1]})"},
        {"texture not a path", R"({"textures": {"_T": 3}})"},
    };
    for (const Bad& b : bad) {
        SCOPED_TRACE(b.what);
        LoadedAssets o;
        std::string e;
        EXPECT_FALSE(LoadWith("M/x.mat", b.json, o, e));
        EXPECT_FALSE(e.empty());
    }
}

TEST(FontType, MetricsScaleWithSizeAndWideCharacters) {
    LoadedAssets out;
    std::string error;
    ASSERT_TRUE(LoadWith("Fonts/Title.font",
                         R"({"size": 20, "lineHeight": 24, "ascent": 18, "descent": 6,
                             "defaultAdvance": 10, "wideAdvance": 20, "advances": {"i": 4, "é": 9}})",
                         out, error))
        << error;
    auto* f = Loaded<engine::Font>(out);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->FontSize(), 20);
    EXPECT_EQ(f->LineHeight(), 24.0f);
    // Metrics scale by the requested size over the font's own size: 24 * 40 / 20 = 48. Without a
    // size the stored values apply unchanged.
    EXPECT_EQ(f->LineHeight(40), 48.0f);
    EXPECT_EQ(f->Advance(U'i'), 4.0f);
    // "x" has no entry of its own, so it uses the default advance, scaled: 10 * 10 / 20 = 5.
    EXPECT_EQ(f->Advance(U'x', 10), 5.0f);
    EXPECT_EQ(f->Advance(U'中'), 20.0f);
    // The string is decoded as UTF-8 and each character takes its own entry, the wide advance or
    // the default, in total 43. Measuring bytes would count the accented letter twice.
    EXPECT_EQ(f->MeasureWidth("ié中x"), 4.0f + 9.0f + 20.0f + 10.0f);
    // These are the first two of the three bytes of a wide character. They are measured together
    // as one default advance of 10, neither as two characters nor as a wide one.
    EXPECT_EQ(f->MeasureWidth("\xE4\xB8"), 10.0f) << "a cut-off character counts once";

    // A font size must be positive, an advance key must be a single character, and its value must
    // be a number and not a numeric string.
    for (const char* bad : {R"({"size": 0})", R"({"advances": {"ab": 3}})", R"({"advances": {"a": "3"}})"}) {
        SCOPED_TRACE(bad);
        LoadedAssets o;
        std::string e;
        EXPECT_FALSE(LoadWith("Fonts/x.font", bad, o, e));
    }
}

TEST_F(AssetTest, DefaultFontIsBuiltIn) {
    auto* f = dynamic_cast<engine::Font*>(Db().FindBuiltinAsset("Default-Font"));
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->Name(), "Default-Font");
    // Only the relation between the two widths is checked, so the built-in metrics can be tuned as
    // long as "W" stays wider than "i".
    EXPECT_GT(f->MeasureWidth("WWW"), f->MeasureWidth("iii"));
    EXPECT_EQ(f->Advance(U'中'), 16.0f);
    EXPECT_EQ(Db().FindBuiltinAsset("default-font"), f);
}

TEST(AnimationClipType, CurvesAndEventsInTimeOrder) {
    LoadedAssets out;
    std::string error;
    // Keys and events are deliberately listed out of order, since the loader has to sort both for
    // sampling and event order to work.
    ASSERT_TRUE(LoadWith("Anim/Reticle.anim", R"({
        "wrapMode": "pingpong",
        "curves": [{"path": "Ring", "property": "localScale",
                    "keys": [{"time": 1, "value": [2, 2, 2]}, {"time": 0, "value": [1, 1, 1]}]},
                   {"path": "", "property": "localRotation",
                    "keys": [{"time": 0.25, "value": [0, 0, 0, 1]}]}],
        "events": [{"time": 1.5, "function": "OnComplete"},
                   {"time": 0, "function": "OnStart"},
                   {"time": 0.5, "function": "OnFrameComplete", "int": 3, "float": 0.5, "string": "x"}]})",
                         out, error))
        << error;
    auto* clip = Loaded<engine::AnimationClip>(out);
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->GetWrapMode(), engine::WrapMode::PingPong);
    // The last key is at 1 and the last event at 1.5, so the later of the two decides.
    EXPECT_EQ(clip->Length(), 1.5f) << "without a length: the last key or event";
    ASSERT_EQ(clip->Curves().size(), 2u);
    const engine::AnimationCurve& scale = clip->Curves()[0];
    EXPECT_EQ(scale.keys.front().time, 0.0f);
    // Between the keys 1 at time 0 and 2 at time 1 the value is 1 + 0.25 * (2 - 1) = 1.25. Past
    // the last key, Sample holds the final value and does not apply the clip's pingpong mode.
    EXPECT_EQ(scale.Sample(0.25f).x, 1.25f);
    EXPECT_EQ(scale.Sample(5.0f).x, 2.0f);
    EXPECT_EQ(clip->Curves()[1].property, engine::CurveProperty::LocalRotation);
    ASSERT_EQ(clip->Events().size(), 3u);
    EXPECT_EQ(clip->Events()[0].functionName, "OnStart");
    EXPECT_EQ(clip->Events()[1].intParameter, 3);
    EXPECT_EQ(clip->Events()[1].stringParameter, "x");

    // The rotation with three numbers is refused because rotations are quaternions with four
    // components. Unknown wrap modes and properties, and an event without a function, are errors
    // and not skipped.
    const char* bad[] = {
        R"({"wrapMode": "Sometimes"})",
        R"({"curves": [{"property": "localColor", "keys": []}]})",
        R"({"curves": [{"property": "localRotation", "keys": [{"time": 0, "value": [0, 0, 0]}]}]})",
        R"({"events": [{"time": 1}]})",
    };
    for (const char* json : bad) {
        SCOPED_TRACE(json);
        LoadedAssets o;
        std::string e;
        EXPECT_FALSE(LoadWith("Anim/x.anim", json, o, e));
        EXPECT_FALSE(e.empty());
    }
}

TEST_F(AssetTest, AnimatorControllerLayersStatesAndClips) {
    // The controller refers to its clips by asset path, so it is loaded from a real bundle
    // together with them; the bare loader helper has no clips to offer.
    const std::string path =
        bundletest::WriteBundle(dir, "anim.bundle",
                                {{"Assets/BundleResources/Anim/attack_ammo.anim", R"({"length": 0.8})"},
                                 {"Assets/BundleResources/Anim/attack_02.anim", R"({"length": 1.2})"},
                                 {"Assets/BundleResources/Anim/Role.controller", R"({
            "parameters": [{"name": "isGetTime", "type": "Bool", "default": true},
                           {"name": "speed", "default": 1.5}, {"name": "hits", "type": "Int", "default": 2},
                           {"name": "fire", "type": "Trigger"}],
            "layers": [{"name": "Base Layer", "states": [
                          {"clip": "Assets/BundleResources/Anim/attack_ammo.anim"},
                          {"name": "attack_02", "clip": "Assets/BundleResources/Anim/attack_02.anim", "speed": -1}],
                        "defaultState": "attack_02"},
                       {"name": "maskAttack", "weight": 0.5, "blending": "Additive",
                        "states": [{"clip": "Assets/BundleResources/Anim/attack_ammo.anim"}]}],
            "aimRig": [{"parameter": "aimYaw", "node": "Hips/Spine", "min": -60, "max": 60}]})"}});
    engine::AssetBundle* b = Db().OpenBundle(path);
    ASSERT_NE(b, nullptr);
    auto* c = b->Load<engine::AnimatorController>("Assets/BundleResources/Anim/Role.controller");
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->Name(), "Role");
    ASSERT_EQ(c->Parameters().size(), 4u);
    EXPECT_TRUE(c->Parameters()[0].defaultBool);
    // "speed" names no type, so the parameter falls back to Float.
    EXPECT_EQ(c->Parameters()[1].type, engine::AnimatorParameterType::Float);
    EXPECT_EQ(c->Parameters()[1].defaultFloat, 1.5f);
    EXPECT_EQ(c->Parameters()[2].defaultInt, 2);
    EXPECT_EQ(c->FindParameter("fire"), 3);
    ASSERT_EQ(c->Layers().size(), 2u);
    const engine::AnimatorLayer& base = c->Layers()[0];
    EXPECT_EQ(base.states[0].name, "attack_ammo") << "a state is named after its clip";
    // The state gives no length of its own; this one comes from the clip, which shows that the
    // path was resolved.
    EXPECT_EQ(base.states[0].Length(), 0.8f);
    EXPECT_EQ(base.states[1].speed, -1.0f);
    // The file names the default state, while the layer stores its index: "attack_02" is the
    // second state, so 1.
    EXPECT_EQ(base.defaultState, 1);
    EXPECT_EQ(c->FindLayer("maskAttack"), 1);
    EXPECT_EQ(c->Layers()[1].blending, engine::AnimatorLayerBlending::Additive);
    EXPECT_EQ(c->Layers()[1].weight, 0.5f);
    // Three states use two distinct clips, because attack_ammo appears in both layers. The list
    // follows first use, which puts attack_02 at index 1.
    ASSERT_EQ(c->AnimationClips().size(), 2u) << "each clip once";
    EXPECT_EQ(c->AnimationClips()[1]->Length(), 1.2f);
    ASSERT_EQ(c->AimRig().size(), 1u);
    EXPECT_EQ(c->AimRig()[0].maxDegrees, 60.0f);
    // The aim entry gives no axis, so the default, with y = 1, applies.
    EXPECT_EQ(c->AimRig()[0].axis.y, 1.0f);

    // Each document has one fault: an unknown parameter type, a default naming no existing state,
    // a state with neither name nor clip, an unknown blending mode, and an aim entry without its
    // parameter.
    const char* bad[] = {
        R"({"parameters": [{"name": "x", "type": "Vector"}]})",
        R"({"layers": [{"states": [{"name": "a"}], "defaultState": "b"}]})",
        R"({"layers": [{"states": [{"speed": 1}]}]})",
        R"({"layers": [{"blending": "Multiply"}]})",
        R"({"aimRig": [{"node": "Spine"}]})",
    };
    for (const char* json : bad) {
        SCOPED_TRACE(json);
        LoadedAssets o;
        std::string e;
        EXPECT_FALSE(LoadWith("Anim/x.controller", json, o, e));
        EXPECT_FALSE(e.empty());
    }
}

TEST(MeshType, VerticesSubmeshesAndChecks) {
    LoadedAssets out;
    std::string error;
    // The arrays are flat, with three numbers per position and normal, four per tangent and two
    // per uv. Twelve position values therefore make four vertices, and the other arrays have to
    // describe the same four.
    ASSERT_TRUE(LoadWith("Meshes/Ramp.mesh", R"({
        "vertices": [0, 0, 0, 1, 0, 0, 0, 1, 1, 1, 1, 1],
        "normals": [0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0],
        "tangents": [1, 0, 0, 1, 1, 0, 0, 1, 1, 0, 0, 1, 1, 0, 0, 1],
        "uv": [0, 0, 1, 0, 0, 1, 1, 1],
        "submeshes": [[0, 2, 1], [1, 2, 3]]})",
                         out, error))
        << error;
    auto* mesh = Loaded<engine::Mesh>(out);
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->Name(), "Ramp");
    EXPECT_EQ(mesh->VertexCount(), 4);
    EXPECT_EQ(mesh->SubMeshCount(), 2);
    EXPECT_EQ(mesh->GetTriangles(1), (std::vector<int>{1, 2, 3}));
    // All submeshes are joined here: two triangles of three indices each make 6.
    EXPECT_EQ(mesh->Triangles().size(), 6u);
    EXPECT_EQ(mesh->Uv()[3].x, 1.0f);
    EXPECT_EQ(mesh->Tangents()[0].w, 1.0f);
    EXPECT_EQ(mesh->GetBounds().Max().z, 1.0f);
    // Only submeshes 0 and 1 exist. An index past the end yields an empty list instead of failing.
    EXPECT_TRUE(mesh->GetTriangles(2).empty());

    LoadedAssets single;
    // A plain "triangles" list is the short form for a mesh with a single submesh.
    ASSERT_TRUE(
        LoadWith("Meshes/Tri.mesh", R"({"vertices": [0,0,0, 1,0,0, 0,1,0], "triangles": [0, 1, 2]})", single, error));
    EXPECT_EQ(Loaded<engine::Mesh>(single)->SubMeshCount(), 1);

    // Counts and index ranges are both checked. Two numbers do not make a position, two indices do
    // not make a triangle, and normals or uvs for two vertices do not fit a mesh of one. With one
    // vertex the only valid index is 0, so both 1 and -1 are refused.
    const char* bad[] = {
        R"({"vertices": [0, 0]})",
        R"({"vertices": [0,0,0], "triangles": [0, 0, 1]})",
        R"({"vertices": [0,0,0, 1,0,0, 0,1,0], "triangles": [0, 1]})",
        R"({"vertices": [0,0,0], "normals": [0,1,0, 0,1,0]})",
        R"({"vertices": [0,0,0], "uv": [0,0, 1,1]})",
        R"({"vertices": [0,0,0], "triangles": [-1, 0, 0]})",
    };
    for (const char* json : bad) {
        SCOPED_TRACE(json);
        LoadedAssets o;
        std::string e;
        EXPECT_FALSE(LoadWith("Meshes/x.mesh", json, o, e));
        EXPECT_FALSE(e.empty());
    }
}

}  // namespace
