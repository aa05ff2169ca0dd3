#pragma once
// Command buffers: named lists of rendering commands that a camera runs at a point
// of its render (Camera::AddCommandBuffer). Nothing is executed; the commands are
// kept in order and the camera's render record lists the buffers it ran.
//
//     auto* cb = engine::CommandBuffer::New("Shadow");
//     camera->AddCommandBuffer(engine::CameraEvent::BeforeImageEffectsOpaque, cb);
//     ...
//     engine::CommandBuffer::Release(cb);     // destroyed at once
//
// Buffers are owned by the rendering state of the current engine.

#include <string>
#include <vector>

#include "engine/core/Color.h"
#include "engine/core/Handle.h"
#include "engine/core/Object.h"

namespace engine {

class Material;
class RenderTexture;
class Texture;

class CommandBuffer final : public Object {
public:
    struct Command {
        enum class Kind { Blit, SetRenderTarget, ClearRenderTarget };
        Kind kind = Kind::Blit;
        Handle<Texture> source;        // blits
        Handle<RenderTexture> target;  // none = the current target (at first the camera's)
        Handle<Material> material;
        int pass = -1;
        Color clearColor;
        bool clearDepth = false;
        bool clearColorBuffer = false;
    };

    static CommandBuffer* New(std::string name = {});
    // Destroys the buffer at once; cameras holding it drop it. Null is ignored.
    static void Release(CommandBuffer* buffer);

    ~CommandBuffer() override;

    // A blit run when the buffer runs: it sets the material's main texture then.
    void Blit(Texture* source, RenderTexture* target, Material* material = nullptr, int pass = -1);
    // Null = the camera's target.
    void SetRenderTarget(RenderTexture* target);
    void ClearRenderTarget(bool clearDepth, bool clearColor, Color color);
    void Clear() { commands_.clear(); }

    const std::vector<Command>& Commands() const { return commands_; }
    int CommandCount() const { return static_cast<int>(commands_.size()); }

protected:
    bool CanDestroy() const override { return true; }
    void Remove(bool immediate) override;

private:
    friend class RenderState;
    explicit CommandBuffer(std::string name);

    std::vector<Command> commands_;
};

}  // namespace engine
