#pragma once
// Animation clips (".anim", JSON): length, wrap mode, linear transform curves on child
// paths and timed events.
//
//     { "length": 1.0,                  seconds; default: the last key or event time
//       "frameRate": 60,
//       "wrapMode": "Loop",             Default | Once | Loop | PingPong | ClampForever
//       "curves": [ { "path": "Body/Arm",          child path from the animated object ("" itself)
//                     "property": "localPosition", localPosition | localRotation |
//                                                  localEulerAngles | localScale
//                     "keys": [ { "time": 0, "value": [0, 0, 0] },
//                               { "time": 1, "value": [0, 1, 0] } ] } ],
//       "events": [ { "time": 0.5, "function": "OnFrameComplete",
//                     "int": 3, "float": 0.0, "string": "" } ] }
//
// Values have 3 numbers, 4 for localRotation (a quaternion x, y, z, w). Keys are kept in
// time order, as are events; between keys a curve is linear.

#include <string>
#include <string_view>
#include <vector>

#include "engine/assets/Asset.h"
#include "engine/core/Reflection.h"
#include "engine/core/Vector4.h"

namespace engine {

enum class WrapMode { Default = 0, Once = 1, Loop = 2, PingPong = 4, ClampForever = 8 };
ZAN_ENUM(WrapMode, Default, Once, Loop, PingPong, ClampForever)

enum class CurveProperty { LocalPosition, LocalRotation, LocalEulerAngles, LocalScale };

struct AnimationKey {
    float time = 0.0f;
    Vector4 value;  // x, y, z (and w for a rotation)
};

struct AnimationCurve {
    std::string path;
    CurveProperty property = CurveProperty::LocalPosition;
    std::vector<AnimationKey> keys;  // by time
    // The value at a time: linear between keys, the end keys' values outside them.
    Vector4 Sample(float time) const;
};

struct AnimationEvent {
    float time = 0.0f;
    std::string functionName;
    int intParameter = 0;
    float floatParameter = 0.0f;
    std::string stringParameter;
};

class AnimationClip final : public Asset {
public:
    AnimationClip(std::string path, float length, float frameRate, WrapMode wrapMode,
                  std::vector<AnimationCurve> curves, std::vector<AnimationEvent> events);

    std::string_view TypeName() const override { return "AnimationClip"; }
    float Length() const { return length_; }
    float FrameRate() const { return frameRate_; }
    WrapMode GetWrapMode() const { return wrapMode_; }
    const std::vector<AnimationCurve>& Curves() const { return curves_; }
    const std::vector<AnimationEvent>& Events() const { return events_; }

    static bool LoadFile(const AssetSource& source, LoadedAssets& out, std::string& error);

private:
    float length_;
    float frameRate_;
    WrapMode wrapMode_;
    std::vector<AnimationCurve> curves_;
    std::vector<AnimationEvent> events_;
};

}  // namespace engine
