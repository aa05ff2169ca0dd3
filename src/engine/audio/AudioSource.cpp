/*
 * Playback here is only a clock: Play and SetPlaybackTime place it, and Advance moves it and
 * chooses between wrapping and stopping. Both setters mark the current frame, and Advance uses the
 * mark to ignore that frame's delta.
 */
#include "engine/audio/AudioSource.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioState.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"

namespace engine {

AudioSource::AudioSource() { AudioState::Get().sources.emplace_back(this); }

AudioSource::~AudioSource() = default;

void AudioSource::SetClip(AudioClip* clip) {
    if (clip_ == clip) return;
    // Stopping also resets the time, so the new clip does not inherit the old position.
    if (playing_) Stop();
    clip_ = Handle<AudioClip>(clip);
}

void AudioSource::SetVolume(float volume) {
    if (std::isnan(volume)) {
        Log::Warning("AudioSource '{0}': volume NaN ignored", Name());
        return;
    }
    volume_ = std::clamp(volume, 0.0f, 1.0f);
}

void AudioSource::Play() {
    if (!IsActiveAndEnabled()) {
        Log::Warning("AudioSource '{0}': cannot play a disabled source", Name());
        return;
    }
    time_ = 0.0;
    HoldThisFrame();
    // Without a clip there is nothing to play: the source stays idle.
    playing_ = clip_.IsAlive();
}

void AudioSource::Stop() {
    playing_ = false;
    time_ = 0.0;
}

void AudioSource::SetPlaybackTime(float seconds) {
    const AudioClip* clip = clip_.Get();
    const double length = clip ? clip->Length() : 0.0;
    if (std::isnan(seconds)) return;
    // Without a clip the upper bound is 0, so the time becomes 0.
    time_ = std::clamp(static_cast<double>(seconds), 0.0, length);
    HoldThisFrame();
}

void AudioSource::HoldThisFrame() {
    // Set inside a frame: the time of this frame passed before the call.
    heldFrame_ = Engine::Current().InFrame() ? Time::FrameCount() : -1;
}

void AudioSource::Advance(float dt) {
    if (heldFrame_ == Time::FrameCount()) {
        dt = 0.0f;
        // Used up even by an idle source, as this comes before the playing check.
        heldFrame_ = -1;
    }
    if (!playing_) return;
    const AudioClip* clip = clip_.Get();
    const double length = clip ? clip->Length() : 0.0;
    time_ += dt;
    if (time_ < length) return;
    // A dead or zero-length clip stops even when looping, as fmod by 0 gives NaN. With length 2, a
    // time of 2.5 wraps to 0.5.
    if (loop_ && length > 0.0) {
        time_ = std::fmod(time_, length);
    } else {
        Stop();
    }
}

void AudioSource::OnEnable() {
    if (playOnAwake_) Play();
}

void AudioSource::OnDisable() { Stop(); }

}  // namespace engine
