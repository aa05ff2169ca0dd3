/*
 * Turns a PNG into a texture, a sprite covering it and any sprites its sheet lists, reading only
 * the header for the size. LoadFile fails only when that header is unusable; sheet problems end as
 * warnings in ReadSheet. The order of sub-assets matters: the whole-texture sprite goes in before
 * the sheet's. All these sprites refer to the one texture that the load result owns.
 */
#include "engine/assets/Texture.h"

#include <cstdint>

#include "engine/assets/AssetTypesJson.h"
#include "engine/core/Log.h"

namespace engine {

namespace {

// Each byte is widened before the shift, since a first byte of 0x80 or more would not fit a signed
// int when moved up by 24. Bytes 00 00 01 00 give 256.
uint32_t BigEndian32(const unsigned char* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

// Reads the sheet beside a PNG; sprites that do not fit are skipped with a warning.
void ReadSheet(const AssetSource& source, const std::string& sheetText, Texture2D* texture, LoadedAssets& out) {
    const std::string sheetPath = source.path + ".sprites";
    std::string error;
    json::Tree doc;
    const json::Tree* sprites = nullptr;
    if (!assetjson::ParseObject(sheetText, doc, error) || !assetjson::OptionalArray(doc, "sprites", sprites, error)) {
        Log::Warning("Sprite sheet '{0}': {1}; its sprites are skipped", sheetPath, error);
        return;
    }
    // The key is optional: success with a null pointer means there are no sprites to add.
    if (!sprites) return;
    for (size_t i = 0; i < sprites->Size(); ++i) {
        const json::Tree& s = (*sprites)[i];
        std::string name;
        Rect rect;
        Vector2 pivot{0.5f, 0.5f};
        // Cleared for each sprite, so an earlier sprite's reason is not reported again and an
        // empty error can select the default message below.
        error.clear();
        bool ok = s.IsObject() && assetjson::OptionalString(s, "name", name, error) && !name.empty();
        if (ok && s.Find("rect") == nullptr) {
            error = "no \"rect\"";
            ok = false;
        }
        if (ok) ok = assetjson::ReadRect(*s.Find("rect"), rect, error, "rect");
        // A missing or null pivot keeps the centre set above.
        if (ok && s.Find("pivot") && !s.Find("pivot")->IsNull())
            ok = assetjson::ReadVector2(*s.Find("pivot"), pivot, error, "pivot");
        // Touching the far edge is allowed: in a texture 64 wide, x 56 with width 8 ends at 64 and
        // passes, while x 60 ends at 68 and is skipped.
        if (ok && (rect.x < 0 || rect.y < 0 || rect.width <= 0 || rect.height <= 0 ||
                   rect.x + rect.width > static_cast<float>(texture->Width()) ||
                   rect.y + rect.height > static_cast<float>(texture->Height()))) {
            error = "rect lies outside the texture";
            ok = false;
        }
        if (!ok) {
            if (error.empty()) error = "a sprite needs an object with a \"name\"";
            Log::Warning("Sprite sheet '{0}': sprite {1}: {2}; skipped", sheetPath, i, error);
            continue;
        }
        out.subAssets.push_back(std::make_unique<Sprite>(source.path, name, texture, rect, pivot));
    }
}

}  // namespace

Texture2D* Texture2D::Create(std::string name, int width, int height) {
    auto t = std::make_unique<Texture2D>(std::string(), width, height);
    t->SetName(std::move(name));
    return AssetDatabase::Current().Adopt(std::move(t));
}

bool Texture2D::ReadPngSize(std::string_view bytes, int& width, int& height, std::string& error) {
    static constexpr unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    // The signature, the first chunk's length and type, and its 13 data bytes make 29 bytes.
    // Checking this first keeps the fixed offsets read below within the buffer.
    if (bytes.size() < 8 + 8 + 13 ||
        std::char_traits<char>::compare(bytes.data(), reinterpret_cast<const char*>(kSignature), 8) != 0) {
        error = "not a PNG file";
        return false;
    }
    if (BigEndian32(p + 8) != 13 || std::string_view(bytes.data() + 12, 4) != "IHDR") {
        error = "PNG without an IHDR header";
        return false;
    }
    const uint32_t w = BigEndian32(p + 16);
    const uint32_t h = BigEndian32(p + 20);
    // A value above 0x7FFFFFFF would turn negative as an int. The outputs are written only after
    // this check, so a failure leaves them unchanged.
    if (w == 0 || h == 0 || w > 0x7FFFFFFFu || h > 0x7FFFFFFFu) {
        error = "PNG with an invalid size";
        return false;
    }
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    return true;
}

bool Texture2D::LoadFile(const AssetSource& source, LoadedAssets& out, std::string& error) {
    int width = 0;
    int height = 0;
    if (!ReadPngSize(source.bytes, width, height, error)) return false;
    auto texture = std::make_unique<Texture2D>(source.path, width, height);
    // Taken before the move: ownership passes to out, but the object stays at the same address for
    // the sprites to refer to.
    Texture2D* raw = texture.get();
    out.main = std::move(texture);
    out.subAssets.push_back(std::make_unique<Sprite>(source.path, raw->Name(), raw,
                                                     Rect(0, 0, float(width), float(height)), Vector2(0.5f, 0.5f)));
    if (source.readBeside) {
        if (auto sheet = source.readBeside(source.path + ".sprites")) ReadSheet(source, *sheet, raw, out);
    }
    return true;
}

Sprite::Sprite(std::string path, std::string name, Texture2D* texture, Rect rect, Vector2 pivot)
    : Asset(std::move(path), std::move(name)), texture_(texture), rect_(rect), pivot_(pivot) {}

Sprite* Sprite::Create(Texture2D* texture, Rect rect, Vector2 pivot) {
    if (texture == nullptr) {
        Log::Error("Sprite.Create: no texture");
        return nullptr;
    }
    return AssetDatabase::Current().Adopt(
        std::make_unique<Sprite>(std::string(), texture->Name(), texture, rect, pivot));
}

}  // namespace engine
