#pragma once
// Image: a sprite on a UI rectangle; RawImage: a whole texture (or a part of it) on one.
//
// Image types: Simple and Filled draw as told below; Sliced and Tiled need sprite
// borders, which sprites here do not have, and draw like Simple. A filled image
// covers `fillAmount` (always within [0, 1]; NaN reads 0) of its rectangle:
//   - Horizontal / Vertical: a quad from the origin edge (origin 0: left / bottom,
//     1: right / top);
//   - Radial90 / Radial180 / Radial360: a fan of triangles from the corner (90), the
//     edge middle (180) or the centre (360) sweeping fillAmount of the angle, from the
//     origin (0: bottom, 1: left or right per method, ...) clockwise or not.
// Texture coordinates follow the sprite's rectangle on its texture; preserveAspect
// fits the drawn quad into the rectangle at the sprite's aspect.
//
// Template fields: sprite, type, fillMethod, fillAmount, fillOrigin, fillClockwise,
// preserveAspect, and the Graphic fields (color, raycastTarget).
// RawImage: texture, uvRect, and the Graphic fields.

#include <string>

#include "engine/assets/Texture.h"
#include "engine/core/Handle.h"
#include "engine/core/Rect.h"
#include "engine/core/Reflection.h"
#include "engine/ui/Graphic.h"

namespace engine {

enum class ImageType { Simple = 0, Sliced = 1, Tiled = 2, Filled = 3 };
ZAN_ENUM(ImageType, Simple, Sliced, Tiled, Filled)

enum class FillMethod { Horizontal = 0, Vertical = 1, Radial90 = 2, Radial180 = 3, Radial360 = 4 };
ZAN_ENUM(FillMethod, Horizontal, Vertical, Radial90, Radial180, Radial360)

class Image : public Graphic {
public:
    Sprite* GetSprite() const { return sprite_.Get(); }
    void SetSprite(Sprite* sprite);
    // The sprite's texture, or null.
    Texture2D* MainTexture() const;
    // The name of the sprite's texture ("" without one).
    std::string MainTextureName() const;

    ImageType Type() const { return type_; }
    void SetType(ImageType type);
    FillMethod GetFillMethod() const { return fillMethod_; }
    void SetFillMethod(FillMethod method);
    float FillAmount() const;
    void SetFillAmount(float amount);
    int FillOrigin() const { return fillOrigin_; }
    void SetFillOrigin(int origin);
    bool FillClockwise() const { return fillClockwise_; }
    void SetFillClockwise(bool clockwise);
    bool PreserveAspect() const { return preserveAspect_; }
    void SetPreserveAspect(bool value);

protected:
    void OnPopulateMesh(VertexHelper& mesh) override;
    bool MeshInputsChanged() const override;
    void MeshInputsBuilt() override;

private:
    friend auto ZanRecordDecl(TypeTag<Image>);

    struct Inputs {
        const Object* sprite = nullptr;
        ImageType type = ImageType::Simple;
        FillMethod fillMethod = FillMethod::Horizontal;
        float fillAmount = 1.0f;
        int fillOrigin = 0;
        bool fillClockwise = true;
        bool preserveAspect = false;
        bool operator==(const Inputs&) const = default;
    };
    Inputs CurrentInputs() const;
    Rect DrawRect(const Rect& rect) const;
    Rect UvRect() const;
    void AddRadialFill(VertexHelper& mesh, const Rect& r, const Rect& uv) const;

    Handle<Sprite> sprite_;
    ImageType type_ = ImageType::Simple;
    FillMethod fillMethod_ = FillMethod::Radial360;
    float fillAmount_ = 1.0f;
    int fillOrigin_ = 0;
    bool fillClockwise_ = true;
    bool preserveAspect_ = false;
    Inputs built_;
};

ZAN_COMPONENT(Image, Graphic, (sprite_, "sprite"), (type_, "type"), (fillMethod_, "fillMethod"),
              (fillAmount_, "fillAmount"), (fillOrigin_, "fillOrigin"), (fillClockwise_, "fillClockwise"),
              (preserveAspect_, "preserveAspect"))

class RawImage : public Graphic {
public:
    Texture* GetTexture() const { return texture_.Get(); }
    void SetTexture(Texture* texture);
    // Texture coordinates shown (0..1 of the texture); default the whole texture.
    Rect UvRect() const { return uvRect_; }
    void SetUvRect(Rect uv);

protected:
    void OnPopulateMesh(VertexHelper& mesh) override;
    bool MeshInputsChanged() const override;
    void MeshInputsBuilt() override;

private:
    friend auto ZanRecordDecl(TypeTag<RawImage>);

    Handle<Texture> texture_;
    Rect uvRect_{0.0f, 0.0f, 1.0f, 1.0f};
    const Object* builtTexture_ = nullptr;
    Rect builtUv_;
};

ZAN_COMPONENT(RawImage, Graphic, (texture_, "texture"), (uvRect_, "uvRect"))

}  // namespace engine
