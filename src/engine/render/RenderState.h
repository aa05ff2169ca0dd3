#pragma once
// The rendering state of one engine (internal to the render area): cameras,
// renderers and projectors by handle, the render textures, command buffers,
// run-time materials and shaders it owns, the temporary pool, the screen, the
// quality presets and the recorder. Created on first use through Get(), which also
// installs the render and clean-up hooks of the frame loop.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Handle.h"
#include "engine/core/Rect.h"
#include "engine/render/Camera.h"
#include "engine/render/CommandBuffer.h"
#include "engine/render/Quality.h"
#include "engine/render/RenderRecorder.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Screen.h"
#include "engine/render/Shader.h"

namespace engine {

class Renderer;
class Projector;
class PostProcessVolume;
class RuntimeMaterial;
class DeviceSettings;
class Material;
class Texture;

class RenderState {
public:
    RenderState();
    ~RenderState();
    RenderState(const RenderState&) = delete;
    RenderState& operator=(const RenderState&) = delete;

    // The current engine's state (made and hooked into the frame on first use).
    static RenderState& Get();
    // The current engine's state when it exists, else null (no side effects).
    static RenderState* Find();

    // The installed device settings, or null.
    static const DeviceSettings* Settings();

    // --- Owned objects -------------------------------------------------------------
    RenderTexture* AdoptTexture(std::unique_ptr<RenderTexture> texture);
    CommandBuffer* AdoptCommandBuffer(std::unique_ptr<CommandBuffer> buffer);
    RuntimeMaterial* AdoptMaterial(std::unique_ptr<RuntimeMaterial> material);
    // Frees the memory of owned objects that were destroyed (end of frame).
    void Purge();

    // --- Pool ----------------------------------------------------------------------
    RenderTexture* GetTemporary(const RenderTextureDescriptor& descriptor);
    void ReleaseTemporary(RenderTexture* texture);
    // Destroys pooled textures released more than kPoolIdleFrames frames ago.
    void TrimPool(long long frame);
    int PooledCount() const;

    // --- Shaders -------------------------------------------------------------------
    Shader* FindShader(std::string_view name);
    Shader* RegisterShader(ShaderDefinition definition);
    std::vector<Shader*> AllShaders();

    // --- Screen ----------------------------------------------------------------------
    struct ScreenState {
        bool initialised = false;
        Resolution resolution;
        FullScreenMode mode = FullScreenMode::FullScreenWindow;
        float dpi = 160.0f;
        // The safe area in pixels of the resolution it was given for (empty = the
        // whole screen): from the settings, and an override that replaces it.
        Rect settingArea;
        Resolution settingBase;
        Rect overrideArea;
        Resolution overrideBase;
        int changes = 0;
    };
    ScreenState& Screen();

    // --- Quality -------------------------------------------------------------------
    struct QualityState {
        bool initialised = false;
        std::vector<QualityLevelInfo> levels;
        int current = 0;
        int selections = 0;
    };
    QualityState& QualityLevels();

    // --- Rendering -----------------------------------------------------------------
    void RenderFrame();
    // Renders one camera (phase or explicit), with its callbacks and record.
    void RenderCamera(Camera& camera, bool explicitRender);
    Camera* CurrentCamera() const { return current_.Get(); }
    // The engine's frame count (the frame records belong to).
    static long long FrameNumber();

    std::vector<Handle<Camera>> cameras;
    std::vector<Handle<Renderer>> renderers;
    std::vector<Handle<Projector>> projectors;
    std::vector<Handle<PostProcessVolume>> volumes;
    Handle<RenderTexture> activeTexture;
    RenderRecorder recorder;

    // Records the blits and clears of a command buffer run by a camera whose target
    // is `cameraTarget` (null = the screen).
    void ExecuteCommandBuffer(CommandBuffer& buffer, RenderTexture* cameraTarget);
    // A blit into `destination` (null = the screen) through `material` (none: a plain copy).
    void RecordBlit(Texture* source, RenderTexture* destination, Material* material, int pass,
                    const CommandBuffer* fromBuffer);

private:
    // Visibility after the cameras rendered: became-visible / invisible callbacks.
    void UpdateVisibility();
    void RecordProjectors();
    std::vector<Renderer*> Drawable(const Camera& camera) const;
    void EnsureHooks();
    void EnsureBuiltinShaders();
    template <class T>
    static void Prune(std::vector<Handle<T>>& list);

    std::vector<std::unique_ptr<RenderTexture>> textures_;
    std::vector<std::unique_ptr<CommandBuffer>> commandBuffers_;
    std::vector<std::unique_ptr<RuntimeMaterial>> materials_;
    std::map<std::string, std::unique_ptr<Shader>, std::less<>> shaders_;
    ScreenState screen_;
    QualityState quality_;
    Handle<Camera> current_;
    // Renderers drawn by any camera render since the last render phase ended.
    std::vector<Handle<Renderer>> drawnThisFrame_;
    bool hooked_ = false;
    bool builtinShaders_ = false;
    int renderDepth_ = 0;
};

}  // namespace engine
