#pragma once
// Graphics: blits and device capabilities.
//
// Blit(source, destination, material, pass) sets the material's main texture
// ("_MainTex") to the source, then records the blit with a snapshot of the
// material's shader, keywords and properties. Without a material it is a plain
// copy (recorded with the engine's copy shader and no material). A null
// destination renders to the camera target of the camera rendering now, else to
// the active render texture, else to the screen.
//
//     engine::Graphics::Blit(colour, half, bloomMaterial, 0);
//
// Capabilities answer from the device settings of the installed DeviceServices,
// read each time they are asked (defaults in brackets):
//     render.supportsImageEffects     true/false                     [true]
//     render.supportsComputeShaders   true/false                     [true]
//     render.supportsDepthTextures    depth render textures          [true]
//     render.supportsHalfFloat        half-float render textures     [true]
//     render.supportsR8               8-bit one-channel render textures [true]
//     render.shaderLevel              graphics shader level          [50]

#include "engine/render/RenderTexture.h"

namespace engine {

class Material;
class Texture;

class Graphics {
public:
    static void Blit(Texture* source, RenderTexture* destination);
    static void Blit(Texture* source, RenderTexture* destination, Material* material, int pass = -1);
    // To the camera target / active texture / screen (see above).
    static void Blit(Texture* source, Material* material, int pass = -1);
    // A plain copy of the whole texture; sizes must match (logged and skipped
    // otherwise).
    static void CopyTexture(Texture* source, Texture* destination);

    // The active render texture (null = the screen) for immediate-mode drawing.
    static void SetRenderTarget(RenderTexture* texture) { RenderTexture::SetActive(texture); }

    static bool SupportsImageEffects();
    static bool SupportsComputeShaders();
    static bool SupportsRenderTextureFormat(RenderTextureFormat format);
    static int ShaderLevel();
};

}  // namespace engine
