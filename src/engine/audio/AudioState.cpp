/*
 * Advances every audio source once per animation phase, through a hook that Get installs on its
 * first call for a state.
 */
#include "engine/audio/AudioState.h"

#include <algorithm>

#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/core/Time.h"

namespace engine {

AudioState& AudioState::Get() {
    AudioState& state = Engine::Current().Service<AudioState>();
    state.EnsureHooks();
    return state;
}

AudioState* AudioState::Find() { return Engine::Current().FindService<AudioState>(); }

void AudioState::EnsureHooks() {
    if (hooked_) return;
    hooked_ = true;
    Engine::Current().AddHook(FramePhase::Animation, [] {
        // Looked up each frame, so the hook holds no pointer and does nothing when there is no
        // state.
        if (AudioState* s = AudioState::Find()) s->Advance();
    });
}

void AudioState::Advance() {
    const float dt = Time::UnscaledDeltaTime();
    std::erase_if(sources, [](const Handle<AudioSource>& h) { return !h; });
    for (const Handle<AudioSource>& h : sources) {
        if (AudioSource* s = h.Get()) s->Advance(dt);
    }
}

}  // namespace engine
