/*
 * Records blit, target and clear commands in call order without running them. Each command refers
 * to its textures and material through handles and doesn't own them, while the buffer itself
 * belongs to the render state from New until it is destroyed.
 */
#include "engine/render/CommandBuffer.h"

#include <memory>

#include "engine/assets/Material.h"
#include "engine/render/RenderState.h"
#include "engine/render/RenderTexture.h"

namespace engine {

CommandBuffer::CommandBuffer(std::string name) : Object(std::move(name)) {}
CommandBuffer::~CommandBuffer() = default;

CommandBuffer* CommandBuffer::New(std::string name) {
    // The constructor is private, so std::make_unique couldn't call it; the new object goes
    // straight into a unique_ptr and ownership passes on from there.
    return RenderState::Get().AdoptCommandBuffer(std::unique_ptr<CommandBuffer>(new CommandBuffer(std::move(name))));
}

void CommandBuffer::Release(CommandBuffer* buffer) {
    if (buffer) Object::DestroyImmediate(buffer);
}

void CommandBuffer::Blit(Texture* source, RenderTexture* target, Material* material, int pass) {
    Command c;
    c.kind = Command::Kind::Blit;
    c.source = Handle<Texture>(source);
    c.target = Handle<RenderTexture>(target);
    c.material = Handle<Material>(material);
    c.pass = pass;
    commands_.push_back(std::move(c));
}

void CommandBuffer::SetRenderTarget(RenderTexture* target) {
    Command c;
    c.kind = Command::Kind::SetRenderTarget;
    c.target = Handle<RenderTexture>(target);
    commands_.push_back(std::move(c));
}

void CommandBuffer::ClearRenderTarget(bool clearDepth, bool clearColor, Color color) {
    Command c;
    c.kind = Command::Kind::ClearRenderTarget;
    c.clearDepth = clearDepth;
    c.clearColorBuffer = clearColor;
    c.clearColor = color;
    commands_.push_back(std::move(c));
}

// Both immediate and deferred removal take this path.
void CommandBuffer::Remove(bool /*immediate*/) {
    commands_.clear();
    ReleaseLiveness();
}

}  // namespace engine
