/*
 * Plays controller states on per-layer clocks and turns rig nodes by float parameters. Calls that
 * touch parameters, layers or states go through Bound, which returns the Impl of the present
 * controller, building it when needed, and then work on that Impl directly. The frame pass enters
 * at AdvanceOf, moves the layer clocks, calls the scripts and writes the rig last. OnEnable resets
 * the Impl and joins the animation service, and OnDisable leaves it. Failed lookups outside
 * HasState end in Warn, which logs through the same service.
 */
#include "engine/anim/Animator.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/anim/AnimationService.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Mathf.h"
#include "engine/core/Quaternion.h"
#include "engine/core/SceneObject.h"
#include "engine/core/ScriptComponent.h"
#include "engine/core/Transform.h"

namespace engine {

namespace {

// Turns NaN and both infinities into 0, so that a bad time or duration from a caller cannot enter
// a layer clock, where every later addition would keep it.
float Finite(float v) { return std::isfinite(v) ? v : 0.0f; }

std::string_view TypeWord(AnimatorParameterType type) {
    switch (type) {
        case AnimatorParameterType::Float: return "Float";
        case AnimatorParameterType::Int: return "Int";
        case AnimatorParameterType::Bool: return "Bool";
        case AnimatorParameterType::Trigger: return "Trigger";
    }
    return "?";
}

}  // namespace

bool AnimatorStateInfo::IsName(std::string_view name) const {
    // Hash 0 marks an info without a state, so it is ruled out first; otherwise a name that
    // happened to hash to 0 would match an empty layer.
    return nameHash != 0 && nameHash == Animator::StringToHash(name);
}

int Animator::StringToHash(std::string_view name) {
    uint32_t h = 2166136261u;
    // Reading the bytes as unsigned gives 128 to 255 for non-ASCII ones on every platform; a
    // signed char would be sign-extended and change the hash. The multiplication wraps modulo
    // 2^32, as unsigned arithmetic does.
    for (unsigned char c : name) {
        h ^= c;
        h *= 16777619u;
    }
    return static_cast<int>(h);
}

// Run-time data for one controller, matched to the controller's lists by index: params to
// Parameters(), layers and hashes to Layers(), rigBones to AimRig(). Bound sizes these lists once,
// so another controller needs a new Impl. Only rigNodes has its own numbering, reached through
// RigBone::node.
struct Animator::Impl {
    struct Param {
        AnimatorParameterType type = AnimatorParameterType::Float;
        float f = 0.0f;
        int i = 0;
        // Holds the value of a Bool parameter and the set flag of a Trigger.
        bool b = false;
    };
    struct Layer {
        int current = -1;  // state index
        float time = 0.0f;
        int next = -1;  // cross-fade target, -1 when none
        float nextTime = 0.0f;
        float duration = 0.0f;
        float elapsed = 0.0f;
        float weight = 1.0f;
    };
    // One entry per distinct node path, however many rig bones name it, so that their angles add
    // up before a single write. `written` is the last rotation the rig left on the node and has
    // meaning only while hasWritten is true.
    struct RigNode {
        std::string path;
        Handle<SceneObject> node;
        Quaternion rest;
        Quaternion written;
        bool hasWritten = false;
    };
    struct RigBone {
        int node = -1;
        int param = -1;  // -1: the parameter is missing or not a float (logged at bind)
    };

    Handle<AnimatorController> controller;
    std::vector<Param> params;
    std::vector<Layer> layers;
    std::vector<std::vector<int>> hashes;  // per layer, per state
    std::vector<RigNode> rigNodes;
    std::vector<RigBone> rigBones;

    const AnimatorController* C() const { return controller.Get(); }
    const AnimatorState& State(int layer, int state) const { return C()->Layers()[layer].states[state]; }
    // A state index of -1 gives 0 here and in Length, so callers may pass an empty layer's
    // `current`. State itself has no such check and needs a valid index and a live controller.
    float StateSpeed(int layer, int state) const { return state >= 0 ? State(layer, state).speed : 0.0f; }
    float Length(int layer, int state) const { return state >= 0 ? State(layer, state).Length() : 0.0f; }

    void ResetToDefaults() {
        const AnimatorController* c = C();
        for (size_t i = 0; i < params.size(); ++i) {
            const AnimatorParameter& p = c->Parameters()[i];
            params[i] = {p.type, p.defaultFloat, p.defaultInt, p.defaultBool};
        }
        for (size_t l = 0; l < layers.size(); ++l) {
            const AnimatorLayer& src = c->Layers()[l];
            Layer& dst = layers[l];
            dst = Layer{};
            // A layer without states gets -1, which AdvanceLayers skips. With states, a negative
            // default index such as -1 falls back to state 0.
            dst.current = src.states.empty() ? -1 : std::max(0, src.defaultState);
            dst.weight = src.weight;
        }
    }

    AnimatorStateInfo Info(int layer, int state, float time) const {
        AnimatorStateInfo info;
        if (state < 0) return info;
        const AnimatorState& s = State(layer, state);
        info.nameHash = hashes[layer][state];
        info.time = time;
        info.length = s.Length();
        // Not wrapped for looping clips: 3 seconds into a 2 second clip gives 1.5. A length of 0
        // would divide by zero, so it reads 0.
        info.normalizedTime = info.length > 0.0f ? time / info.length : 0.0f;
        info.loop = s.clip && s.clip->GetWrapMode() == WrapMode::Loop;
        return info;
    }

    void SwitchNow(Layer& l, int state, float time) {
        l.current = state;
        l.time = time;
        l.next = -1;
        l.nextTime = l.duration = l.elapsed = 0.0f;
    }

    void StartCrossFade(Layer& l, int state, float duration, float offset, float startFraction) {
        // Written as a negated comparison so that NaN, for which `duration > 0` is false, also
        // takes the immediate switch, together with zero and negative durations.
        if (!(duration > 0.0f) || !std::isfinite(duration)) {
            SwitchNow(l, state, offset);
            return;
        }
        if (l.next >= 0) {  // an interrupted cross-fade: its target is where we fade from
            l.current = l.next;
            l.time = l.nextTime;
        }
        l.next = state;
        l.nextTime = offset;
        l.duration = duration;
        // Starting part-way shortens the fade but leaves the target's clock at `offset`. With a
        // duration of 0.4 and a fraction of 0.25, elapsed starts at 0.1 and 0.3 seconds remain. A
        // fraction of 1 makes elapsed equal the duration, so the switch below happens at once
        // instead of a frame later.
        l.elapsed = Mathf::Clamp01(Finite(startFraction)) * duration;
        if (l.elapsed >= l.duration) SwitchNow(l, l.next, l.nextTime);
    }

    void AdvanceLayers(float scaled) {
        for (size_t i = 0; i < layers.size(); ++i) {
            Layer& l = layers[i];
            const int li = static_cast<int>(i);
            if (l.current < 0) continue;
            l.time += scaled * StateSpeed(li, l.current);
            if (l.next < 0) continue;
            l.nextTime += scaled * StateSpeed(li, l.next);
            // The fade counts the absolute step, so it also finishes at negative speed. With speed
            // -1 and a 0.1 second frame, a state of speed 1 goes back by 0.1 while elapsed grows
            // by 0.1. The state's own speed does not affect how long the fade lasts.
            l.elapsed += std::fabs(scaled);
            // The target's clock was already moved above, so it carries over into `time` including
            // any overshoot past the end of the fade.
            if (l.elapsed >= l.duration) SwitchNow(l, l.next, l.nextTime);
        }
    }

    // Resolves the rig's nodes and takes their rest rotations. A node still showing the
    // rotation the rig wrote keeps its rest; any other rotation is the new rest.
    void CaptureRest(const Animator& self) {
        for (RigNode& n : rigNodes) {
            SceneObject* found = self.Owner()->Find(n.path);
            if (!found) {
                self.Warn("aim rig node", n.path);
                n.node.Reset();
                n.hasWritten = false;
                continue;
            }
            const Quaternion now = found->GetTransform()->LocalRotation();
            // Decides whether the rotation on the node is the rig's own output. Say the rest is 0
            // degrees and the rig wrote 20: if the node still shows 20 at the next activation, the
            // rest stays 0. Taking 20 as the rest would add the aim a second time and give 40. If
            // something else turned the node to 5, then 5 becomes the rest.
            const bool ours = n.node == found && n.hasWritten && now == n.written;
            n.node = found;
            if (!ours) {
                n.rest = now;
                n.hasWritten = false;
            }
        }
    }

    // Sums the clamped angles per node first and then writes each node once from its rest
    // rotation, so repeated frames with the same parameters give the same pose and do not
    // accumulate.
    void ApplyRig(const Animator& self) {
        if (rigBones.empty()) return;
        const auto& bones = C()->AimRig();
        std::vector<Vector3> euler(rigNodes.size());
        for (size_t b = 0; b < rigBones.size(); ++b) {
            const RigBone& rb = rigBones[b];
            if (rb.param < 0) continue;
            const AimRigBone& bone = bones[b];
            // Each bone is clamped on its own before the sum. A value of 0.5 at 60 degrees per
            // unit asks for 30; with limits of -20 and 20 the bone adds 20 times its axis. Two
            // such bones on one node can therefore turn it by 40.
            const float angle =
                Mathf::Clamp(params[rb.param].f * bone.degreesPerUnit, bone.minDegrees, bone.maxDegrees);
            euler[rb.node] += bone.axis * angle;
        }
        for (size_t i = 0; i < rigNodes.size(); ++i) {
            RigNode& n = rigNodes[i];
            SceneObject* node = n.node.Get();
            // The search is repeated each frame until the path resolves, without logging again. A
            // node found this way has its current rotation taken as the rest before the rig first
            // turns it.
            if (!node) {  // destroyed or not found at bind: look again
                node = self.Owner()->Find(n.path);
                if (!node) continue;
                n.node = node;
                n.rest = node->GetTransform()->LocalRotation();
            }
            Transform* t = node->GetTransform();
            t->SetLocalRotation(n.rest * Quaternion::Euler(euler[i]));
            // Read back from the transform instead of keeping the product, so that CaptureRest
            // later compares exactly what the transform reports.
            n.written = t->LocalRotation();
            n.hasWritten = true;
        }
    }
};

Animator::Animator() = default;
Animator::~Animator() = default;

void Animator::Warn(std::string_view what, std::string_view name) const {
    const AnimatorController* c = controller_.Get();
    const std::string controllerName = c ? c->Name() : std::string();
    // The key leaves out the object's name, so many animators sharing a controller name log the
    // same unknown name once between them; the message names the object that hit it first. The
    // newlines keep the parts of the key apart.
    std::string key = controllerName;
    key.append("\n").append(what).append("\n").append(name);
    std::string message = "Animator on '" + Owner()->Name() + "'";
    if (c) message += " (controller '" + controllerName + "')";
    message.append(": unknown ").append(what).append(" '").append(name).append("'");
    detail::AnimationService::Current().WarnOnce(key, message);
}

Animator::Impl* Animator::Bound() const {
    AnimatorController* c = controller_.Get();
    if (!c) {
        impl_.reset();
        return nullptr;
    }
    // Returns early while the controller is unchanged, which keeps layer clocks and parameters.
    // Past this point a fresh Impl replaces the old one, and pointers or references into the old
    // one become invalid.
    if (impl_ && impl_->controller == c) return impl_.get();
    auto impl = std::make_unique<Impl>();
    impl->controller = c;
    impl->params.resize(c->Parameters().size());
    impl->layers.resize(c->Layers().size());
    for (const AnimatorLayer& l : c->Layers()) {
        std::vector<int>& h = impl->hashes.emplace_back();
        for (const AnimatorState& s : l.states) h.push_back(StringToHash(s.name));
    }
    for (const AimRigBone& bone : c->AimRig()) {
        Impl::RigBone rb;
        int node = -1;
        // Looks for a node entry already made for this path, so bones that share a node get the
        // same index. Bones on "spine", "head" and "spine" receive nodes 0, 1 and 0.
        for (size_t i = 0; i < impl->rigNodes.size(); ++i) {
            if (impl->rigNodes[i].path == bone.node) node = static_cast<int>(i);
        }
        if (node < 0) {
            node = static_cast<int>(impl->rigNodes.size());
            impl->rigNodes.push_back({bone.node, {}, {}, {}, false});
        }
        rb.node = node;
        rb.param = c->FindParameter(bone.parameter);
        if (rb.param >= 0 && c->Parameters()[rb.param].type != AnimatorParameterType::Float) {
            Warn("float parameter of the aim rig", bone.parameter);
            // The bone stays in the list with -1 because ApplyRig pairs rigBones[b] with
            // AimRig()[b]; leaving it out would shift every bone after it.
            rb.param = -1;
        } else if (rb.param < 0) {
            Warn("parameter of the aim rig", bone.parameter);
        }
        impl->rigBones.push_back(rb);
    }
    impl->ResetToDefaults();
    impl_ = std::move(impl);
    // Counted once the new Impl is in place, so that Advance can tell that a script callback
    // caused a rebind while it was running.
    ++binds_;
    impl_->CaptureRest(*this);
    return impl_.get();
}

void Animator::SetController(AnimatorController* controller) {
    controller_ = controller;
    Bound();
}

void Animator::SetSpeed(float speed) {
    if (!std::isfinite(speed)) {
        Log::Warning("Animator on '{0}': speed {1} refused", Owner()->Name(), speed);
        return;
    }
    speed_ = speed;
}

// ---- Parameters ----

namespace {
constexpr unsigned Bit(AnimatorParameterType t) { return 1u << static_cast<unsigned>(t); }
}  // namespace

// Binds first, so an index of 0 or more also means that impl_ is set and belongs to the present
// controller. The setters and getters rely on this and use impl_ without another check.
int Animator::ParameterIndex(std::string_view name, unsigned typeMask) const {
    Impl* impl = Bound();
    if (!impl) {
        Warn("parameter (no controller)", name);
        return -1;
    }
    const int i = impl->C()->FindParameter(name);
    if (i < 0) {
        Warn("parameter", name);
        return -1;
    }
    if ((Bit(impl->params[i].type) & typeMask) == 0) {
        Warn("parameter of that type", std::string(name) + " (it is " + std::string(TypeWord(impl->params[i].type)) + ")");
        return -1;
    }
    return i;
}

void Animator::SetFloat(std::string_view name, float value) {
    const int i = ParameterIndex(name, Bit(AnimatorParameterType::Float));
    if (i >= 0) impl_->params[i].f = value;
}

void Animator::SetInteger(std::string_view name, int value) {
    const int i = ParameterIndex(name, Bit(AnimatorParameterType::Int));
    if (i >= 0) impl_->params[i].i = value;
}

void Animator::SetBool(std::string_view name, bool value) {
    const int i = ParameterIndex(name, Bit(AnimatorParameterType::Bool));
    if (i >= 0) impl_->params[i].b = value;
}

void Animator::SetTrigger(std::string_view name) {
    const int i = ParameterIndex(name, Bit(AnimatorParameterType::Trigger));
    if (i >= 0) impl_->params[i].b = true;
}

void Animator::ResetTrigger(std::string_view name) {
    const int i = ParameterIndex(name, Bit(AnimatorParameterType::Trigger));
    if (i >= 0) impl_->params[i].b = false;
}

float Animator::GetFloat(std::string_view name) const {
    const int i = ParameterIndex(name, Bit(AnimatorParameterType::Float));
    return i >= 0 ? impl_->params[i].f : 0.0f;
}

int Animator::GetInteger(std::string_view name) const {
    const int i = ParameterIndex(name, Bit(AnimatorParameterType::Int));
    return i >= 0 ? impl_->params[i].i : 0;
}

bool Animator::GetBool(std::string_view name) const {
    // Both bits are passed because the two types share the field `b`. SetBool passes only the Bool
    // bit, so it cannot set a trigger.
    const int i = ParameterIndex(name, Bit(AnimatorParameterType::Bool) | Bit(AnimatorParameterType::Trigger));
    return i >= 0 && impl_->params[i].b;
}

// ---- Layers ----

int Animator::LayerCount() const {
    Impl* impl = Bound();
    return impl ? static_cast<int>(impl->layers.size()) : 0;
}

// Goes through LayerCount and so through Bound: a true result also means impl_ is ready to index.
// Without a controller the count is 0 and every index is refused.
bool Animator::ValidLayer(int layer) const {
    if (layer >= 0 && layer < LayerCount()) return true;
    Warn("layer index", std::to_string(layer));
    return false;
}

int Animator::GetLayerIndex(std::string_view name) const {
    Impl* impl = Bound();
    const int i = impl ? impl->C()->FindLayer(name) : -1;
    if (i < 0) Warn("layer", name);
    return i;
}

float Animator::GetLayerWeight(int layer) const {
    return ValidLayer(layer) ? impl_->layers[layer].weight : 0.0f;
}

void Animator::SetLayerWeight(int layer, float weight) {
    if (!ValidLayer(layer)) return;
    if (std::isnan(weight)) {
        Log::Warning("Animator on '{0}': layer weight NaN refused", Owner()->Name());
        return;
    }
    impl_->layers[layer].weight = weight;
}

// ---- States ----

bool Animator::HasState(int layer, int stateHash) const {
    // The range is tested here instead of through ValidLayer, so asking about an absent layer or
    // state logs nothing and callers can probe freely.
    Impl* impl = Bound();
    if (!impl || layer < 0 || layer >= static_cast<int>(impl->layers.size())) return false;
    for (int h : impl->hashes[layer]) {
        if (h == stateHash) return true;
    }
    return false;
}

bool Animator::HasState(int layer, std::string_view stateName) const {
    Impl* impl = Bound();
    if (!impl || layer < 0 || layer >= static_cast<int>(impl->layers.size())) return false;
    return impl->C()->Layers()[layer].FindState(stateName) >= 0;
}

// `layer` is both input and output: -1 is replaced by the layer found, and callers index with it
// afterwards. Layers are searched in order, so a name present in layers 1 and 2 resolves to 1. On
// false, neither output may be used.
bool Animator::FindState(std::string_view state, int& layer, int& index) const {
    Impl* impl = Bound();
    if (!impl) {
        Warn("state (no controller)", state);
        return false;
    }
    const auto& layers = impl->C()->Layers();
    if (layer == -1) {
        for (size_t l = 0; l < layers.size(); ++l) {
            index = layers[l].FindState(state);
            if (index >= 0) {
                layer = static_cast<int>(l);
                return true;
            }
        }
        Warn("state", state);
        return false;
    }
    if (!ValidLayer(layer)) return false;
    index = layers[layer].FindState(state);
    if (index < 0) Warn("state", std::string(state) + " (layer " + std::to_string(layer) + ")");
    return index >= 0;
}

void Animator::Play(std::string_view state, int layer, float normalizedTime) {
    int index = -1;
    if (!FindState(state, layer, index)) return;
    Impl::Layer& l = impl_->layers[layer];
    float time = 0.0f;
    // kKeepTime is negative infinity, so it must be tested before Finite, which would turn it into
    // 0. A state that is only the target of a running fade is not current yet and therefore starts
    // at 0. Otherwise 0.5 on a 2 second clip starts at 1 second.
    if (normalizedTime == kKeepTime) {
        if (l.current == index) time = l.time;
    } else {
        time = Finite(normalizedTime) * impl_->Length(layer, index);
    }
    impl_->SwitchNow(l, index, time);
}

void Animator::CrossFade(std::string_view state, float normalizedTransitionDuration, int layer,
                         float normalizedTimeOffset, float normalizedTransitionTime) {
    int index = -1;
    if (!FindState(state, layer, index)) return;
    Impl::Layer& l = impl_->layers[layer];
    // The fraction applies to the state being left: 0.25 of a 2 second clip fades for 0.5 seconds.
    // If that state has no clip, its length and the duration are 0, so StartCrossFade switches at
    // once.
    const float duration = Finite(normalizedTransitionDuration) * impl_->Length(layer, l.current);
    const float offset = Finite(normalizedTimeOffset) * impl_->Length(layer, index);
    impl_->StartCrossFade(l, index, duration, offset, normalizedTransitionTime);
}

void Animator::CrossFadeInFixedTime(std::string_view state, float fixedTransitionDuration, int layer,
                                    float fixedTimeOffset, float normalizedTransitionTime) {
    int index = -1;
    if (!FindState(state, layer, index)) return;
    // No clip length enters here, so a fade from a state without a clip still takes its full time.
    impl_->StartCrossFade(impl_->layers[layer], index, Finite(fixedTransitionDuration), Finite(fixedTimeOffset),
                          normalizedTransitionTime);
}

AnimatorStateInfo Animator::GetCurrentAnimatorStateInfo(int layer) const {
    if (!ValidLayer(layer)) return {};
    const Impl::Layer& l = impl_->layers[layer];
    return impl_->Info(layer, l.current, l.time);
}

AnimatorStateInfo Animator::GetNextAnimatorStateInfo(int layer) const {
    if (!ValidLayer(layer)) return {};
    const Impl::Layer& l = impl_->layers[layer];
    return impl_->Info(layer, l.next, l.nextTime);
}

bool Animator::IsInTransition(int layer) const { return ValidLayer(layer) && impl_->layers[layer].next >= 0; }

float Animator::GetClipLength(std::string_view clipName) const {
    if (Impl* impl = Bound()) {
        for (const Handle<AnimationClip>& clip : impl->C()->AnimationClips()) {
            // The first clip with the name wins; empty handles are passed over.
            if (clip && clip->Name() == clipName) return clip->Length();
        }
    }
    Warn("clip", clipName);
    return 0.0f;
}

// ---- Lifecycle and the frame ----

void Animator::Awake() { Bound(); }

void Animator::OnEnable() {
    if (Impl* impl = Bound()) {
        // Needed even though binding already resets: when the Impl exists from an earlier
        // activation, Bound returns it with its old clocks and values. Anything set while the
        // animator was disabled is lost here as well.
        impl->ResetToDefaults();
        impl->CaptureRest(*this);
    }
    detail::AnimationService::Current().Add(this, &Animator::AdvanceOf);
}

void Animator::OnDisable() {
    // Looked up as a pointer and tested, so disabling without an animation service does nothing.
    if (auto* service = Engine::Current().FindService<detail::AnimationService>()) service->Remove(this);
}

// The cast holds because OnEnable registers this function together with an Animator.
void Animator::AdvanceOf(Component* component, float deltaTime) { static_cast<Animator*>(component)->Advance(deltaTime); }

// The order matters to scripts: clocks move first, so OnAnimatorMove reads this frame's state
// times. The rig comes last, so a float parameter set in either callback turns the model in the
// same frame, and a rotation a script gave a rig node is overwritten.
void Animator::Advance(float deltaTime) {
    Impl* impl = Bound();
    if (!impl) return;
    const uint32_t binds = binds_;
    impl->AdvanceLayers(deltaTime * speed_);
    SceneObject* owner = Owner();
    owner->InvokeScripts("OnAnimatorMove", [](ScriptComponent& s) { s.OnAnimatorMove(); }, false);
    const size_t layerCount = impl->layers.size();
    for (size_t i = 0; i < layerCount; ++i) {
        if (!IsAlive() || !IsActiveAndEnabled() || binds_ != binds) return;
        if (!impl->C()->Layers()[i].ikPass) continue;
        const int layer = static_cast<int>(i);
        owner->InvokeScripts("OnAnimatorIK", [layer](ScriptComponent& s) { s.OnAnimatorIK(layer); }, false);
    }
    if (!IsAlive() || !IsActiveAndEnabled() || binds_ != binds) return;
    impl->ApplyRig(*this);
}

}  // namespace engine
