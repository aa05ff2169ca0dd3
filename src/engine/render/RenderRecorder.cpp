/*
 * Turns live render objects into plain records and keeps them in one queue per kind. A caller
 * builds a record, with MaterialSnapshot::Of and TargetRecord::Of copying the state of materials
 * and targets, and hands it to Add, which raises that kind's total if it has one and goes through
 * Append for the sequence number. Readers then query by frame or by camera. Trim relies on records
 * arriving in frame order, since it removes old ones from the front only.
 */
#include "engine/render/RenderRecorder.h"

#include <algorithm>

#include "engine/assets/Texture.h"
#include "engine/render/RenderState.h"
#include "engine/render/Screen.h"

namespace engine {

MaterialSnapshot MaterialSnapshot::Of(const Material* material) {
    MaterialSnapshot s;
    if (!material || !material->IsAlive()) return s;
    s.present = true;
    s.materialName = material->Name();
    s.shader = material->ShaderName();
    s.keywords = material->ShaderKeywords();
    for (const auto& [name, p] : material->Properties()) {
        Value v;
        v.kind = p.kind;
        v.values = p.values;
        v.texture = p.texture;
        // The name is copied beside the handle, so the record can still tell which texture was
        // bound after that texture is destroyed.
        if (const Texture* t = p.texture.Get()) v.textureName = t->Name();
        s.properties.emplace(name, std::move(v));
    }
    return s;
}

bool MaterialSnapshot::HasKeyword(std::string_view keyword) const {
    return std::find(keywords.begin(), keywords.end(), keyword) != keywords.end();
}

const MaterialSnapshot::Value* MaterialSnapshot::Find(std::string_view name) const {
    auto it = properties.find(name);
    return it == properties.end() ? nullptr : &it->second;
}

TargetRecord TargetRecord::Of(Texture* texture) {
    TargetRecord r;
    if (texture && texture->IsAlive()) {
        r.texture = Handle<Texture>(texture);
        r.name = texture->Name();
        r.screen = false;
        r.width = texture->Width();
        r.height = texture->Height();
    } else {
        r.width = Screen::Width();
        r.height = Screen::Height();
    }
    return r;
}

RenderRecorder& RenderRecorder::Current() { return RenderState::Get().recorder; }

namespace {

// The pointers lead into the deque itself. Appending at the back leaves them valid, but they
// dangle once Trim or Clear removes their record.
template <class R>
std::vector<const R*> InFrame(const std::deque<R>& list, long long frame) {
    std::vector<const R*> out;
    for (const R& r : list) {
        if (r.frame == frame) out.push_back(&r);
    }
    return out;
}

// Stops at the first record that is new enough, so an old record queued behind a newer one would
// stay.
template <class R>
void DropBefore(std::deque<R>& list, long long frame) {
    while (!list.empty() && list.front().frame < frame) list.pop_front();
}

}  // namespace

std::vector<const CameraRenderRecord*> RenderRecorder::CameraRendersInFrame(long long frame) const {
    return InFrame(cameraRenders_, frame);
}
std::vector<const BlitRecord*> RenderRecorder::BlitsInFrame(long long frame) const { return InFrame(blits_, frame); }
std::vector<const ImmediateRecord*> RenderRecorder::ImmediatesInFrame(long long frame) const {
    return InFrame(immediates_, frame);
}
std::vector<const ProjectorRecord*> RenderRecorder::ProjectorsInFrame(long long frame) const {
    return InFrame(projectors_, frame);
}

const CameraRenderRecord* RenderRecorder::LastRenderOf(const Camera* camera) const {
    for (auto it = cameraRenders_.rbegin(); it != cameraRenders_.rend(); ++it) {
        // The null test keeps a null camera from matching records whose own camera handle is
        // empty.
        if (camera && it->camera == camera) return &*it;
    }
    return nullptr;
}

void RenderRecorder::SetKeptFrames(int frames) { keptFrames_ = std::max(frames, 1); }

void RenderRecorder::Clear() {
    cameraRenders_.clear();
    blits_.clear();
    immediates_.clear();
    projectors_.clear();
    clears_.clear();
}

// One counter serves all five queues, so sequence numbers can be compared between, say, a blit and
// a clear. Clear does not reset it.
template <class R>
R& RenderRecorder::Append(std::deque<R>& list, R record) {
    record.sequence = nextSequence_++;
    list.push_back(std::move(record));
    return list.back();
}

CameraRenderRecord& RenderRecorder::Add(CameraRenderRecord record) {
    ++totalCameraRenders_;
    return Append(cameraRenders_, std::move(record));
}
BlitRecord& RenderRecorder::Add(BlitRecord record) {
    ++totalBlits_;
    return Append(blits_, std::move(record));
}
ImmediateRecord& RenderRecorder::Add(ImmediateRecord record) {
    ++totalImmediates_;
    return Append(immediates_, std::move(record));
}
ProjectorRecord& RenderRecorder::Add(ProjectorRecord record) {
    ++totalProjectors_;
    return Append(projectors_, std::move(record));
}
ClearRecord& RenderRecorder::Add(ClearRecord record) { return Append(clears_, std::move(record)); }

void RenderRecorder::Trim(long long frame) {
    // The current frame counts as one of the kept ones: at frame 200 with 120 kept, the oldest is
    // 81, and frames 81 to 200 stay.
    const long long oldest = frame - keptFrames_ + 1;
    DropBefore(cameraRenders_, oldest);
    DropBefore(blits_, oldest);
    DropBefore(immediates_, oldest);
    DropBefore(projectors_, oldest);
    DropBefore(clears_, oldest);
}

}  // namespace engine

