#pragma once
// Animation: the legacy clip player. It holds one named state per clip (the state's
// name is the clip's name) with its own time, speed and wrap mode, plays one of them
// at a time, applies the clip's transform curves to the object and its children, and
// calls the clip's events on the object's scripts.
//
//     auto* flash = object->GetComponent<engine::Animation>();
//     engine::AnimationState* s = flash->GetState(flash->DefaultClip()->Name());
//     s->SetTime(0.0f);
//     s->SetSpeed(-1.0f);       // backwards
//     flash->Play();            // the default clip; samples at once
//
// Behaviour:
// - Play(name) plays that state from the time it holds (a state at its end stays
//   there: playing it forwards again ends at once) and stops the others; a state
//   already playing goes on. The pose is sampled at once. Play() plays the default
//   clip. Stop() stops every state and keeps their times and the last pose. Writing a
//   playing state's time samples the pose at once.
// - In the frame's Animation phase, while enabled on an active object, each playing
//   state's time advances by deltaTime × its speed (negative: backwards), then the
//   pose is sampled. Wrap modes: Once (also Default, unless the component's wrap mode
//   says otherwise): reaching the bound in the direction of play samples the bound,
//   stops the state and leaves its time there. Loop: the time wraps into [0, length).
//   ClampForever: the time clamps to [0, length] and the state keeps playing.
//   PingPong: the time runs on and the pose goes back and forth.
// - Curves act on the object at their child path ("" is the object itself): local
//   position, local rotation (quaternion, normalised), local Euler angles (degrees,
//   linear per component) and local scale, linear between keys.
// - Events: each event whose time the playback passes in its direction, the bound it
//   reaches included, calls SendMessage(function, int argument) on the object, in the
//   order passed. An event exactly at the time where playback starts (Play of a
//   stopped state, a time write) is included too. A looping state passes the end and
//   then the start of the clip. No further event of that advance runs once a handler
//   stopped, replayed or re-timed the state, or disabled, deactivated or destroyed the
//   player or its object.
// - Deactivation stops every state. With autoPlay, activation plays the default clip
//   from time 0.
//
// Template fields: "clips" (animation clips), "defaultClip" (a clip; it gets a state
// even when not listed in clips), "autoPlay" (false), "wrapMode" (Default). The fields
// are read at first use, and again whenever they have been changed since.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/assets/AnimationClip.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Reflection.h"

namespace engine {

class Animation;

// One clip of a clip player. Owned by the player; valid while the player lives.
class AnimationState {
public:
    const std::string& Name() const { return name_; }
    AnimationClip* Clip() const { return clip_.Get(); }
    // The clip's length in seconds.
    float Length() const;

    float Time() const { return time_; }
    // Samples the pose at once when the state is playing. NaN reads as 0.
    void SetTime(float time);
    // time ÷ length (0 for a clip of length 0).
    float NormalizedTime() const;
    void SetNormalizedTime(float normalizedTime) { SetTime(normalizedTime * Length()); }

    // 1 by default; negative plays backwards, 0 holds.
    float Speed() const { return speed_; }
    void SetSpeed(float speed);

    // The clip's wrap mode unless set here; Default defers to the player's wrap mode.
    WrapMode GetWrapMode() const { return wrapMode_; }
    void SetWrapMode(WrapMode mode) { wrapMode_ = mode; }

    bool IsPlaying() const { return playing_; }

private:
    friend class Animation;

    AnimationState(Animation* owner, std::string name, AnimationClip* clip);

    Animation* owner_;
    std::string name_;
    Handle<AnimationClip> clip_;
    float time_ = 0.0f;
    float speed_ = 1.0f;
    WrapMode wrapMode_ = WrapMode::Default;
    bool playing_ = false;
    // Events exactly at the current time fire on the next advance (playback starts here).
    bool fresh_ = false;
    // Changes on every play, stop and time write: an advance stops raising events when
    // a handler changed the state.
    uint32_t serial_ = 0;
    // The object each curve of the clip animates, resolved from its child path once (again
    // when the clip changes or a target is gone or has left the player's object).
    const AnimationClip* boundClip_ = nullptr;
    std::vector<Handle<SceneObject>> targets_;
};

class Animation final : public Component {
public:
    Animation();
    ~Animation() override;

    AnimationClip* DefaultClip() const { return defaultClip_.Get(); }
    void SetDefaultClip(AnimationClip* clip) { defaultClip_ = clip; }
    // Adds a state for the clip (named after it) unless one of that name exists.
    void AddClip(AnimationClip* clip);
    bool AutoPlay() const { return autoPlay_; }
    void SetAutoPlay(bool autoPlay) { autoPlay_ = autoPlay; }
    // The wrap mode of states whose own wrap mode is Default (Default: Once).
    WrapMode GetWrapMode() const { return wrapMode_; }
    void SetWrapMode(WrapMode mode) { wrapMode_ = mode; }

    // False (nothing changes) without a default clip.
    bool Play();
    // False (nothing changes) when there is no state of that name.
    bool Play(std::string_view name);
    void Stop();
    bool IsPlaying() const;
    bool IsPlaying(std::string_view name) const;

    // The state of that name (exact), or null.
    AnimationState* GetState(std::string_view name);
    size_t StateCount();
    AnimationState* GetStateAt(size_t index);

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class AnimationState;
    friend auto ZanRecordDecl(::engine::TypeTag<Animation>);

    struct Segment {
        float from;
        float to;
        bool includeFrom;
    };

    static void AdvanceOf(Component* component, float deltaTime);
    void Advance(float deltaTime);
    // Moves the state's time by delta under its wrap mode, collecting the stretches of
    // clip time passed. False when the state reached its end and stops.
    bool Step(AnimationState& state, float delta, std::vector<Segment>& passed) const;
    // Raises the events of the passed stretches; false once a handler changed things.
    bool RaiseEvents(AnimationState& state, const std::vector<Segment>& passed, uint32_t serial);
    bool StillRunning(const AnimationState& state, uint32_t serial) const;
    void Sample(AnimationState& state);
    // The curves' targets of the state, bound to the current hierarchy.
    void Bind(AnimationState& state, const AnimationClip& clip);
    WrapMode EffectiveWrap(const AnimationState& state) const;
    // Brings the states up to date with the template fields.
    void SyncStates();

    // Template-facing fields.
    std::vector<Handle<AnimationClip>> clips_;
    Handle<AnimationClip> defaultClip_;
    bool autoPlay_ = false;
    WrapMode wrapMode_ = WrapMode::Default;
    std::vector<Segment> passed_;  // scratch of Advance

    std::vector<std::unique_ptr<AnimationState>> states_;
    std::vector<Handle<AnimationClip>> syncedClips_;
    Handle<AnimationClip> syncedDefault_;
};

ZAN_COMPONENT(Animation, ::engine::Component, (clips_, "clips"), (defaultClip_, "defaultClip"),
              (autoPlay_, "autoPlay"), (wrapMode_, "wrapMode"))

}  // namespace engine
