/*
 * Plays animation clips on an object: it moves each playing state's time, poses the curve targets
 * and then sends the clip events that were passed. OnEnable registers the player with the
 * AnimationService, which drives it through AdvanceOf; Advance then runs Step, Sample and
 * RaiseEvents in that order for each playing state. Step reports the clip time it covered as
 * segments, and RaiseEvents matches events against them. Two state fields link these calls to
 * Play, Stop and SetTime: fresh_ lets an event exactly at the starting time fire, and serial_
 * tells a running advance that a handler changed the state.
 */
#include "engine/anim/Animation.h"

#include <algorithm>
#include <cmath>

#include "engine/anim/AnimationService.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Mathf.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"

namespace engine {

namespace {

// More whole cycles than this in one advance (a huge delta on a short looping clip)
// raise the events of the last cycles only.
constexpr int kMaxEventCycles = 16;

}  // namespace

// ---- AnimationState ----

AnimationState::AnimationState(Animation* owner, std::string name, AnimationClip* clip)
    : owner_(owner), name_(std::move(name)), clip_(clip) {
    // The mode is copied once, so a later change to the clip's own wrap mode does not reach an
    // existing state.
    if (clip) wrapMode_ = clip->GetWrapMode();
}

float AnimationState::Length() const {
    const AnimationClip* clip = clip_.Get();
    return clip ? std::max(0.0f, clip->Length()) : 0.0f;
}

// Raising serial_ cuts off the remaining events if this is called from an event handler, and
// fresh_ makes an event exactly at the new time fire on the next advance. A stopped state only
// stores the time; its pose changes when it is played.
void AnimationState::SetTime(float time) {
    time_ = std::isnan(time) ? 0.0f : time;
    fresh_ = true;
    ++serial_;
    if (playing_) owner_->Sample(*this);
}

float AnimationState::NormalizedTime() const {
    const float length = Length();
    return length > 0.0f ? time_ / length : 0.0f;
}

void AnimationState::SetSpeed(float speed) {
    // A NaN speed would turn time_ into NaN on the next advance, so the old speed is kept.
    if (std::isnan(speed)) {
        Log::Warning("Animation on '{0}': speed NaN refused for state '{1}'", owner_->Owner()->Name(), name_);
        return;
    }
    speed_ = speed;
}

// ---- Animation ----

Animation::Animation() = default;
Animation::~Animation() = default;

// Only adds states and never removes one, so pointers returned by GetState stay valid even when a
// clip leaves the list. Of several clips with the same name, the first gets the state and the
// others get none.
void Animation::SyncStates() {
    // The sizes are compared first because this form of std::equal reads as many elements from
    // syncedClips_ as clips_ has.
    if (syncedClips_.size() == clips_.size() && std::equal(clips_.begin(), clips_.end(), syncedClips_.begin()) &&
        syncedDefault_ == defaultClip_) {
        return;
    }
    auto add = [this](AnimationClip* clip) {
        if (!clip) return;
        for (const auto& s : states_) {
            if (s->name_ == clip->Name()) return;
        }
        // The constructor is private and open to Animation as a friend, which std::make_unique is
        // not, hence the plain new.
        states_.push_back(std::unique_ptr<AnimationState>(new AnimationState(this, clip->Name(), clip)));
    };
    // Listed clips come before the default, so a default clip that shares a listed clip's name is
    // played through the listed clip's state.
    for (const Handle<AnimationClip>& clip : clips_) add(clip.Get());
    add(defaultClip_.Get());
    syncedClips_ = clips_;
    syncedDefault_ = defaultClip_;
}

void Animation::AddClip(AnimationClip* clip) {
    if (!clip) return;
    SyncStates();
    if (GetState(clip->Name())) return;
    clips_.emplace_back(clip);
    SyncStates();
}

AnimationState* Animation::GetState(std::string_view name) {
    SyncStates();
    for (const auto& s : states_) {
        if (s->name_ == name) return s.get();
    }
    return nullptr;
}

size_t Animation::StateCount() {
    SyncStates();
    return states_.size();
}

AnimationState* Animation::GetStateAt(size_t index) {
    SyncStates();
    return index < states_.size() ? states_[index].get() : nullptr;
}

bool Animation::Play() {
    AnimationClip* clip = defaultClip_.Get();
    if (!clip) {
        detail::AnimationService::Current().WarnOnce(
            "Animation\n" + Owner()->Name() + "\n(default)", "Animation on '" + Owner()->Name() + "': no default clip");
        return false;
    }
    return Play(clip->Name());
}

// The name is looked up before the active check, so an unknown name warns even on an inactive
// player, while a known one returns false silently.
bool Animation::Play(std::string_view name) {
    AnimationState* state = GetState(name);
    if (!state) {
        detail::AnimationService::Current().WarnOnce(
            "Animation\n" + Owner()->Name() + "\n" + std::string(name),
            "Animation on '" + Owner()->Name() + "': unknown state '" + std::string(name) + "'");
        return false;
    }
    // An inactive player plays nothing (deactivation stops every state).
    if (!IsActiveAndEnabled()) return false;
    for (const auto& s : states_) {
        if (s.get() != state && s->playing_) {
            s->playing_ = false;
            // If this runs inside an event handler, the new serial drops the events still waiting
            // for the state being stopped.
            ++s->serial_;
        }
    }
    // A state that is already playing keeps its time, fresh_ and serial_, so playing it again from
    // its own handler does not cut off its remaining events.
    if (!state->playing_) {
        state->playing_ = true;
        state->fresh_ = true;
        ++state->serial_;
    }
    Sample(*state);
    return true;
}

void Animation::Stop() {
    for (const auto& s : states_) {
        s->playing_ = false;
        ++s->serial_;  // also a state that ended in this advance: its remaining events are dropped
    }
}

// Reads states_ without syncing, which is enough because a state that has not been created yet
// cannot be playing.
bool Animation::IsPlaying() const {
    return std::any_of(states_.begin(), states_.end(), [](const auto& s) { return s->playing_; });
}

bool Animation::IsPlaying(std::string_view name) const {
    return std::any_of(states_.begin(), states_.end(),
                       [name](const auto& s) { return s->playing_ && s->name_ == name; });
}

void Animation::OnEnable() {
    detail::AnimationService::Current().Add(this, &Animation::AdvanceOf);
    if (!autoPlay_) return;
    if (AnimationClip* clip = defaultClip_.Get()) {
        if (AnimationState* state = GetState(clip->Name())) {
            // Play resumes from the held time, so the rewind has to come first. The fields are
            // written directly, which leaves the sampling to Play.
            state->time_ = 0.0f;
            state->fresh_ = true;
            ++state->serial_;
            Play(clip->Name());
        }
    }
}

void Animation::OnDisable() {
    Stop();
    if (auto* service = Engine::Current().FindService<detail::AnimationService>()) service->Remove(this);
}

// The state's own mode wins, then the player's, then Once; the result is never Default.
WrapMode Animation::EffectiveWrap(const AnimationState& state) const {
    if (state.wrapMode_ != WrapMode::Default) return state.wrapMode_;
    return wrapMode_ == WrapMode::Default ? WrapMode::Once : wrapMode_;
}

void Animation::AdvanceOf(Component* component, float deltaTime) {
    static_cast<Animation*>(component)->Advance(deltaTime);
}

bool Animation::Step(AnimationState& state, float delta, std::vector<Segment>& passed) const {
    const float length = state.Length();
    const bool fresh = state.fresh_;
    const float t = state.time_;
    switch (EffectiveWrap(state)) {
        case WrapMode::Loop: {
            if (length <= 0.0f) {
                state.time_ = 0.0f;
                passed.push_back({0.0f, 0.0f, fresh});
                return true;
            }
            // With length 2, time 1.5 and delta 1, u is 2.5: the segments are 1.5 to 2 and 0 to
            // 0.5, and the new time is 0.5. Each wrapped segment includes its start, so events at
            // both the end and the start of the clip fire.
            const float a = Mathf::Repeat(t, length);
            double u = static_cast<double>(a) + delta;
            const double wraps = std::floor(u / length);
            if (std::fabs(wraps) > kMaxEventCycles) {  // skip the events of the middle cycles
                // Removing whole lengths leaves the final position unchanged. With length 1 and u
                // at 20.5, wraps is 20, so 4 lengths go and u becomes 16.5.
                u -= (wraps - std::copysign(static_cast<double>(kMaxEventCycles), wraps)) * length;
            }
            if (delta >= 0.0f) {
                passed.push_back({a, static_cast<float>(std::min<double>(u, length)), fresh});
                while (u >= length) {
                    u -= length;
                    passed.push_back({0.0f, static_cast<float>(std::min<double>(u, length)), true});
                }
            } else {
                passed.push_back({a, static_cast<float>(std::max(u, 0.0)), fresh});
                while (u < 0.0) {
                    u += length;
                    passed.push_back({length, static_cast<float>(std::max(u, 0.0)), true});
                }
            }
            state.time_ = Mathf::Repeat(static_cast<float>(u), length);
            return true;
        }
        case WrapMode::PingPong: {
            const double end = static_cast<double>(t) + delta;
            // The time is stored unfolded because its pass number gives the direction: even passes
            // run forwards, odd ones backwards. With length 1, time 0.8 and delta 0.5, it becomes
            // 1.3 and the segments are 0.8 to 1 and 1 to 0.7.
            state.time_ = static_cast<float>(end);
            if (length <= 0.0f || delta == 0.0f) {
                const float at = length > 0.0f ? Mathf::PingPong(t, length) : 0.0f;
                // The loop below would not run for a zero delta, so this point segment is what
                // lets an event at a fresh starting time fire.
                passed.push_back({at, at, fresh});
                return true;
            }
            // Clip time of unwrapped time u within pass k (even passes run forwards).
            auto clipTime = [length](double u, long long k) {
                const double local = u - static_cast<double>(k) * length;
                return static_cast<float>((k % 2 == 0) ? local : length - local);
            };
            double u = t;
            const double doublePasses = std::floor(std::fabs(end - u) / (2.0 * length));
            if (doublePasses > kMaxEventCycles) {  // skip whole back-and-forth cycles
                // Skipping goes by pairs of passes so that the parity of k, and with it the
                // direction, is kept.
                u += std::copysign((doublePasses - kMaxEventCycles) * 2.0 * length, static_cast<double>(delta));
            }
            bool first = true;
            while (delta > 0.0f ? u < end : u > end) {
                long long k = static_cast<long long>(std::floor(u / length));
                double stop;
                if (delta > 0.0f) {
                    stop = std::min(end, static_cast<double>(k + 1) * length);
                } else {
                    // Going backwards from an exact multiple of length, the pass to walk is the
                    // one before. Without the decrement, stop would equal u and the loop would
                    // never end.
                    if (u == static_cast<double>(k) * length) --k;
                    stop = std::max(end, static_cast<double>(k) * length);
                }
                // Only the first segment may include its start; the turning point already belongs
                // to the segment that reached it, so its events fire once.
                passed.push_back({clipTime(u, k), clipTime(stop, k), first && fresh});
                first = false;
                u = stop;
            }
            return true;
        }
        case WrapMode::ClampForever: {
            const float a = Mathf::Clamp(t, 0.0f, length);
            const float b = Mathf::Clamp(a + delta, 0.0f, length);
            // Once the time rests at a bound, later segments are a single point without its start,
            // so the event there is not raised again.
            passed.push_back({a, b, fresh});
            state.time_ = b;
            return true;
        }
        case WrapMode::Default:
        case WrapMode::Once:
            break;
    }
    const float a = Mathf::Clamp(t, 0.0f, length);
    float b = a + delta;
    bool ends = false;
    // A state ends only when it moves towards the bound, so a zero delta never ends it. With
    // length 1, time 0.9 and delta 0.3, the segment is 0.9 to 1 and the time stays at 1.
    if (delta > 0.0f && b >= length) {
        b = length;
        ends = true;
    } else if (delta < 0.0f && b <= 0.0f) {
        b = 0.0f;
        ends = true;
    }
    passed.push_back({a, b, fresh});
    state.time_ = b;
    return !ends;
}

bool Animation::StillRunning(const AnimationState& state, uint32_t serial) const {
    if (!IsAlive() || IsDestroyPending() || !IsActiveAndEnabled() || state.serial_ != serial) return false;
    // The ancestors are checked too, since a handler may have marked a parent for destruction
    // while this object is not itself marked.
    for (const SceneObject* o = Owner(); o; o = o->Parent()) {
        if (o->IsDestroyPending()) return false;
    }
    return true;
}

bool Animation::RaiseEvents(AnimationState& state, const std::vector<Segment>& passed, uint32_t serial) {
    const AnimationClip* clip = state.Clip();
    if (!clip || clip->Events().empty()) return true;
    const Handle<AnimationClip> keep(state.clip_);
    for (const Segment& seg : passed) {
        const auto& events = keep->Events();
        auto raise = [&](const AnimationEvent& e) {
            Owner()->SendMessage(e.functionName, e.intParameter);
            return StillRunning(state, serial);
        };
        if (seg.to >= seg.from) {
            for (const AnimationEvent& e : events) {
                const bool after = seg.includeFrom ? e.time >= seg.from : e.time > seg.from;
                if (after && e.time <= seg.to && !raise(e)) return false;
            }
        } else {
            for (auto it = events.rbegin(); it != events.rend(); ++it) {
                const bool before = seg.includeFrom ? it->time <= seg.from : it->time < seg.from;
                if (before && it->time >= seg.to && !raise(*it)) return false;
            }
        }
    }
    return true;
}

// Keeps targets_ parallel to the clip's curves, with an empty slot for a path that was not found.
// Such a slot makes the cache invalid, so the paths are searched again on each sample and a child
// added later is picked up.
void Animation::Bind(AnimationState& state, const AnimationClip& clip) {
    bool valid = state.boundClip_ == &clip && state.targets_.size() == clip.Curves().size();
    for (size_t i = 0; valid && i < state.targets_.size(); ++i) {
        SceneObject* target = state.targets_[i].Get();
        valid = target != nullptr && target->IsChildOf(Owner());
    }
    if (valid) return;
    state.boundClip_ = &clip;
    state.targets_.clear();
    state.targets_.reserve(clip.Curves().size());
    for (const AnimationCurve& curve : clip.Curves()) state.targets_.emplace_back(Owner()->Find(curve.path));
}

// Folds a local copy of the time into the clip's range and leaves time_ alone, which PingPong
// needs because its stored time runs on past the length.
void Animation::Sample(AnimationState& state) {
    const AnimationClip* clip = state.Clip();
    if (!clip) return;
    Bind(state, *clip);
    const float length = state.Length();
    float t = state.time_;
    switch (EffectiveWrap(state)) {
        case WrapMode::Loop: t = length > 0.0f ? Mathf::Repeat(t, length) : 0.0f; break;
        case WrapMode::PingPong: t = length > 0.0f ? Mathf::PingPong(t, length) : 0.0f; break;
        default: t = Mathf::Clamp(t, 0.0f, length); break;
    }
    for (size_t i = 0; i < clip->Curves().size(); ++i) {
        const AnimationCurve& curve = clip->Curves()[i];
        if (curve.keys.empty()) continue;
        SceneObject* target = state.targets_[i].Get();
        if (!target) {
            detail::AnimationService::Current().WarnOnce(
                "Animation\n" + clip->Path() + "\n" + curve.path,
                "Animation on '" + Owner()->Name() + "': clip '" + clip->Name() + "' animates '" + curve.path +
                    "', which is not there");
            continue;
        }
        const Vector4 v = curve.Sample(t);
        Transform* tr = target->GetTransform();
        switch (curve.property) {
            case CurveProperty::LocalPosition: tr->SetLocalPosition({v.x, v.y, v.z}); break;
            case CurveProperty::LocalRotation: tr->SetLocalRotation({v.x, v.y, v.z, v.w}); break;
            case CurveProperty::LocalEulerAngles: tr->SetLocalEulerAngles({v.x, v.y, v.z}); break;
            case CurveProperty::LocalScale: tr->SetLocalScale({v.x, v.y, v.z}); break;
        }
    }
}

void Animation::Advance(float deltaTime) {
    CallbackScope scope;
    SyncStates();
    std::vector<Segment>& passed = passed_;
    // Goes by index because a handler may add a clip and grow states_, which would invalidate
    // iterators; the state objects themselves do not move. A later state that a handler starts is
    // still advanced in this same pass.
    for (size_t i = 0; i < states_.size(); ++i) {
        AnimationState& state = *states_[i];
        if (!state.playing_) continue;
        passed.clear();
        const bool goesOn = Step(state, deltaTime * state.speed_, passed);
        // Cleared before the events are raised, so that a handler's SetTime or Play can set it
        // again for the next advance. In the same way, playing_ is already false for an ended
        // state, which lets its handler restart it.
        state.fresh_ = false;
        if (!goesOn) state.playing_ = false;
        Sample(state);
        // The serial is passed by value, as it stood before the first handler ran. A handler that
        // only changed this state does not stop the loop; a dead or inactive player does.
        if (!RaiseEvents(state, passed, state.serial_) && (!IsAlive() || !IsActiveAndEnabled())) return;
    }
}

}  // namespace engine
