#pragma once
// Textures and sprites.
//
// A texture keeps its name and size; no pixels are decoded. A PNG file (".png", stored
// raw in bundles) gives a Texture2D whose width and height come from its IHDR header,
// and a Sprite covering the whole texture (pivot at the centre). Typed loads pick one:
// type Sprite gives the sprite, type Texture2D (or no type) the texture.
//
// Sprite sheet. Atlas sprites share one texture through a side file beside the PNG,
// named after it with ".sprites" appended ("UISprite.png.sprites"):
//
//     { "sprites": [ { "name": "btn_ok", "rect": [x, y, width, height], "pivot": [0.5, 0.5] },
//                    ... ] }
//
// Rects are in pixels from the texture's lower-left corner and must lie inside it; the
// pivot is relative to the rect (0..1, default the centre). Sheet sprites follow the
// whole-texture sprite as sub-assets, found by name. A damaged sheet is logged and
// skipped; the texture still loads.

#include <memory>
#include <string>
#include <string_view>

#include "engine/assets/Asset.h"
#include "engine/core/Handle.h"
#include "engine/core/Rect.h"
#include "engine/core/Vector2.h"

namespace engine {

// Any texture: a 2D texture here; render textures derive from it in the render area.
class Texture : public Asset {
public:
    int Width() const { return width_; }
    int Height() const { return height_; }

protected:
    Texture(std::string path, int width, int height) : Asset(std::move(path)), width_(width), height_(height) {}
    Texture(std::string path, std::string name, int width, int height)
        : Asset(std::move(path), std::move(name)), width_(width), height_(height) {}
    void SetSize(int width, int height) {
        width_ = width;
        height_ = height;
    }

private:
    int width_ = 0;
    int height_ = 0;
};

class Texture2D : public Texture {
public:
    Texture2D(std::string path, int width, int height) : Texture(std::move(path), width, height) {}
    // A texture made at run time (no file), with the given name.
    static Texture2D* Create(std::string name, int width, int height);

    std::string_view TypeName() const override { return "Texture2D"; }

    // Width and height from a PNG header; false when the bytes are no PNG.
    static bool ReadPngSize(std::string_view bytes, int& width, int& height, std::string& error);
    // The PNG loader (texture, whole sprite, sheet sprites).
    static bool LoadFile(const AssetSource& source, LoadedAssets& out, std::string& error);
};

class Sprite final : public Asset {
public:
    Sprite(std::string path, std::string name, Texture2D* texture, Rect rect, Vector2 pivot);

    // A sprite made at run time from a texture, a pixel rect and a pivot (0..1 of the
    // rect; (0, 0) the lower-left corner). Named after the texture; owned by the asset
    // database. Null (logged) without a texture.
    static Sprite* Create(Texture2D* texture, Rect rect, Vector2 pivot);

    std::string_view TypeName() const override { return "Sprite"; }
    Texture2D* GetTexture() const { return texture_.Get(); }
    const Rect& GetRect() const { return rect_; }
    // Relative to the rect, 0..1.
    Vector2 Pivot() const { return pivot_; }

private:
    Handle<Texture2D> texture_;
    Rect rect_;
    Vector2 pivot_;
};

}  // namespace engine
