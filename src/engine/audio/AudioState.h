#pragma once
// The audio state of one engine (internal to the audio area): the audio sources by
// handle and the animation-phase hook that advances their playback on unscaled time.
// Made on first use through Get(); Engine::Reset drops it with the engine.

#include <vector>

#include "engine/core/Handle.h"

namespace engine {

class AudioSource;

class AudioState {
public:
    static AudioState& Get();
    static AudioState* Find();

    std::vector<Handle<AudioSource>> sources;

private:
    void EnsureHooks();
    void Advance();

    bool hooked_ = false;
};

}  // namespace engine
