#pragma once
// A sound channel on a scene object. Nothing is heard; the source keeps what a real one
// keeps: its clip, loop flag, volume, mute flag and play state with the playback time.
//
// Playback runs on unscaled time (sounds go on at time scale 0) and is checked in the
// animation phase of each frame: the time advances by the frame's unscaled delta (from
// the next frame on for a source played during a frame); a looping source wraps into
// [0, clip length); a non-looping one stops (time 0) once its clip's length has passed.
//
// - Play restarts the clip at time 0, also while it plays. Without a clip the source
//   stays idle (not playing). On a disabled source or an object not active in the
//   hierarchy it is logged and ignored.
// - Giving a playing source another clip stops it.
// - Volume is kept within [0, 1]; it and the mute flag persist across plays.
// - Enabling the source (and activating its object) plays it when playOnAwake is set;
//   disabling, deactivation and destruction stop it.
//
// Template fields: clip, loop, volume, mute, playOnAwake.
//
//     auto* channel = voice->AddComponent<engine::AudioSource>();
//     channel->SetPlayOnAwake(false);
//     channel->SetClip(clip);
//     channel->Play();
//     if (!channel->IsPlaying()) ...             // idle: free for the next sound

#include "engine/assets/AudioClip.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Reflection.h"

namespace engine {

class AudioSource final : public Component {
public:
    AudioSource();
    ~AudioSource() override;

    AudioClip* Clip() const { return clip_.Get(); }
    void SetClip(AudioClip* clip);
    bool Loop() const { return loop_; }
    void SetLoop(bool loop) { loop_ = loop; }
    float Volume() const { return volume_; }
    // Clamped to [0, 1]; NaN is ignored (logged).
    void SetVolume(float volume);
    bool Mute() const { return mute_; }
    void SetMute(bool mute) { mute_ = mute; }
    bool PlayOnAwake() const { return playOnAwake_; }
    void SetPlayOnAwake(bool play) { playOnAwake_ = play; }

    void Play();
    void Stop();
    bool IsPlaying() const { return playing_; }
    // Seconds into the clip (0 when stopped).
    float PlaybackTime() const { return static_cast<float>(time_); }
    // Clamped to [0, clip length]; 0 without a clip.
    void SetPlaybackTime(float seconds);

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    friend auto ZanRecordDecl(TypeTag<AudioSource>);
    friend class AudioState;

    // The animation-phase check, dt seconds of unscaled time.
    void Advance(float dt);
    void HoldThisFrame();

    Handle<AudioClip> clip_;
    bool loop_ = false;
    float volume_ = 1.0f;
    bool mute_ = false;
    bool playOnAwake_ = true;

    bool playing_ = false;
    double time_ = 0.0;
    long long heldFrame_ = -1;  // the frame whose delta does not count (played inside it)
};

ZAN_COMPONENT(AudioSource, Component, (clip_, "clip"), (loop_, "loop"), (volume_, "volume"), (mute_, "mute"),
              (playOnAwake_, "playOnAwake"))

}  // namespace engine
