#pragma once
// A colour or depth buffer of a render texture: what a camera's target buffers
// point at. A buffer of a destroyed texture reads as the screen's buffer.

#include "engine/core/Handle.h"

namespace engine {

class RenderTexture;

struct RenderBuffer {
    enum class Kind { Color, Depth };

    Handle<RenderTexture> texture;  // none = the screen
    Kind kind = Kind::Color;

    // True when the buffer belongs to the screen (no texture, or the texture is gone).
    bool IsScreen() const { return !texture; }
    bool operator==(const RenderBuffer& o) const { return texture == o.texture && kind == o.kind; }
};

}  // namespace engine
