#pragma once
// A sprite in the world: the sprite, a tint colour (its alpha fades the sprite) and the
// renderer's sorting order. Its bounds are the sprite's rectangle at 100 pixels per
// unit around the sprite's pivot, in the object's XY plane.
//
// Template fields (besides the renderer's): sprite, color.

#include "engine/assets/Texture.h"
#include "engine/core/Color.h"
#include "engine/core/Handle.h"
#include "engine/core/Reflection.h"
#include "engine/render/Renderer.h"

namespace engine {

class SpriteRenderer final : public Renderer {
public:
    static constexpr float kPixelsPerUnit = 100.0f;

    SpriteRenderer() = default;

    Sprite* GetSprite() const { return sprite_.Get(); }
    void SetSprite(Sprite* sprite) { sprite_ = Handle<Sprite>(sprite); }
    Color GetColor() const { return color_; }
    void SetColor(Color color) { color_ = color; }

    Bounds WorldBounds() const override;

private:
    friend auto ZanRecordDecl(TypeTag<SpriteRenderer>);

    Handle<Sprite> sprite_;
    Color color_ = Color::White();
};

ZAN_COMPONENT(SpriteRenderer, ::engine::Renderer, (sprite_, "sprite"), (color_, "color"))

}  // namespace engine
