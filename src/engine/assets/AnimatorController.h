#pragma once
// Animator controllers (".controller", JSON): parameters with defaults, layers with their
// states, the clips they play, and an optional aim rig.
//
//     { "parameters": [ { "name": "isGetTime", "type": "Bool", "default": false },
//                       { "name": "speed", "type": "Float", "default": 1.0 } ],   Float|Int|Bool|Trigger
//       "layers": [ { "name": "Base Layer", "weight": 1, "blending": "Override", Override|Additive
//                     "ikPass": false,                                            IK callbacks per advance
//                     "defaultState": "idle",                                     default: the first
//                     "states": [ { "name": "idle",                               default: the clip's name
//                                   "clip": "Assets/BundleResources/Anim/idle.anim",
//                                   "speed": 1 } ] } ],
//       "aimRig": [ { "parameter": "aimYaw", "node": "Hips/Spine",
//                     "axis": [0, 1, 0], "degreesPerUnit": 1, "min": -90, "max": 90 } ] }
//
// Clips are asset paths, resolved when the controller loads (any open bundle); a clip
// that does not resolve leaves its state without a clip (logged once). A state without
// a name and without a clip is an error. The aim rig turns each listed node about its
// axis by parameter × degreesPerUnit, clamped to [min, max].

#include <string>
#include <string_view>
#include <vector>

#include "engine/assets/AnimationClip.h"
#include "engine/assets/Asset.h"
#include "engine/core/Handle.h"
#include "engine/core/Vector3.h"

namespace engine {

enum class AnimatorParameterType { Float, Int, Bool, Trigger };
enum class AnimatorLayerBlending { Override, Additive };

struct AnimatorParameter {
    std::string name;
    AnimatorParameterType type = AnimatorParameterType::Float;
    float defaultFloat = 0.0f;
    int defaultInt = 0;
    bool defaultBool = false;
};

struct AnimatorState {
    std::string name;
    Handle<AnimationClip> clip;
    float speed = 1.0f;
    // The clip's length, 0 without a clip.
    float Length() const { return clip ? clip->Length() : 0.0f; }
};

struct AnimatorLayer {
    std::string name;
    float weight = 1.0f;
    AnimatorLayerBlending blending = AnimatorLayerBlending::Override;
    // The layer asks for the inverse-kinematics pass: scripts on the animator's object
    // get OnAnimatorIK(layer index) once per advance.
    bool ikPass = false;
    std::vector<AnimatorState> states;
    int defaultState = 0;  // index into states (-1 when there are none)
    // Index of the state of that name (exact), or -1.
    int FindState(std::string_view name) const;
};

struct AimRigBone {
    std::string parameter;
    std::string node;  // child path from the animator's object
    Vector3 axis{0.0f, 1.0f, 0.0f};
    float degreesPerUnit = 1.0f;
    float minDegrees = -180.0f;
    float maxDegrees = 180.0f;
};

class AnimatorController final : public Asset {
public:
    AnimatorController(std::string path, std::vector<AnimatorParameter> parameters, std::vector<AnimatorLayer> layers,
                       std::vector<AimRigBone> aimRig);

    std::string_view TypeName() const override { return "AnimatorController"; }
    const std::vector<AnimatorParameter>& Parameters() const { return parameters_; }
    const std::vector<AnimatorLayer>& Layers() const { return layers_; }
    const std::vector<AimRigBone>& AimRig() const { return aimRig_; }
    // Every clip the states play, each once, in order of first use.
    const std::vector<Handle<AnimationClip>>& AnimationClips() const { return clips_; }

    // Index by exact name, or -1.
    int FindLayer(std::string_view name) const;
    int FindParameter(std::string_view name) const;

    static bool LoadFile(const AssetSource& source, LoadedAssets& out, std::string& error);

private:
    std::vector<AnimatorParameter> parameters_;
    std::vector<AnimatorLayer> layers_;
    std::vector<AimRigBone> aimRig_;
    std::vector<Handle<AnimationClip>> clips_;
};

}  // namespace engine
