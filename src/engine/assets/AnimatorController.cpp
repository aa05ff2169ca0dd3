/*
 * Builds an AnimatorController from JSON and answers lookups by name in it. LoadFile passes each
 * of the three top-level lists through ReadList, which calls a reader per element and prefixes
 * errors with the element's position. Reading a layer also resolves the clips of its states
 * through the current AssetDatabase, so loading a controller can load other assets. The
 * constructor then gathers the distinct clips from the finished layers. Unknown names and missing
 * required fields fail the whole load, while an unresolved clip only logs a warning.
 */
#include "engine/assets/AnimatorController.h"

#include <algorithm>

#include "engine/assets/AssetTypesJson.h"
#include "engine/core/Log.h"

namespace engine {

// The comparison is exact, and with duplicate names the first state wins.
int AnimatorLayer::FindState(std::string_view name) const {
    for (size_t i = 0; i < states.size(); ++i) {
        if (states[i].name == name) return static_cast<int>(i);
    }
    return -1;
}

AnimatorController::AnimatorController(std::string path, std::vector<AnimatorParameter> parameters,
                                       std::vector<AnimatorLayer> layers, std::vector<AimRigBone> aimRig)
    : Asset(std::move(path)),
      parameters_(std::move(parameters)),
      layers_(std::move(layers)),
      aimRig_(std::move(aimRig)) {
    // The loop must read layers_, since the layers parameter has already been moved from. States
    // playing idle, run and idle again give the list idle, run; states without a clip add nothing.
    for (const AnimatorLayer& l : layers_) {
        for (const AnimatorState& s : l.states) {
            if (s.clip && std::find(clips_.begin(), clips_.end(), s.clip) == clips_.end()) clips_.push_back(s.clip);
        }
    }
}

int AnimatorController::FindLayer(std::string_view name) const {
    for (size_t i = 0; i < layers_.size(); ++i) {
        if (layers_[i].name == name) return static_cast<int>(i);
    }
    return -1;
}

int AnimatorController::FindParameter(std::string_view name) const {
    for (size_t i = 0; i < parameters_.size(); ++i) {
        if (parameters_[i].name == name) return static_cast<int>(i);
    }
    return -1;
}

namespace {

// The array is taken by reference so that N is deduced from the table, and a new name needs only a
// new row. Letter case is ignored, and out is unchanged when nothing matches.
template <class E, size_t N>
bool ParseName(std::string_view text, const std::pair<std::string_view, E> (&names)[N], E& out) {
    for (const auto& [name, value] : names) {
        if (AssetLower(text) == AssetLower(name)) {
            out = value;
            return true;
        }
    }
    return false;
}

bool ReadParameter(const json::Tree& p, AnimatorParameter& out, std::string& error) {
    static constexpr std::pair<std::string_view, AnimatorParameterType> kTypes[] = {
        {"Float", AnimatorParameterType::Float},
        {"Int", AnimatorParameterType::Int},
        {"Bool", AnimatorParameterType::Bool},
        {"Trigger", AnimatorParameterType::Trigger},
    };
    std::string type = "Float";
    if (!p.IsObject()) {
        error = "not an object";
        return false;
    }
    if (!assetjson::OptionalString(p, "name", out.name, error) || !assetjson::OptionalString(p, "type", type, error)) {
        return false;
    }
    if (out.name.empty()) {
        error = "no \"name\"";
        return false;
    }
    if (!ParseName(type, kTypes, out.type)) {
        error = "unknown type \"" + type + "\"";
        return false;
    }
    // The type has to be known before "default" is read, because it decides both the expected JSON
    // kind and the field that is filled. The other default fields keep their initial values. A
    // trigger shares the bool field.
    switch (out.type) {
        case AnimatorParameterType::Float: return assetjson::OptionalNumber(p, "default", out.defaultFloat, error);
        case AnimatorParameterType::Int: return assetjson::OptionalInt(p, "default", out.defaultInt, error);
        case AnimatorParameterType::Bool:
        case AnimatorParameterType::Trigger: return assetjson::OptionalBool(p, "default", out.defaultBool, error);
    }
    return true;
}

// Reads the layer's own fields, then its states in file order, and picks the default state last,
// since that is an index into the finished list.
bool ReadLayer(const json::Tree& l, AnimatorLayer& out, std::string& error) {
    static constexpr std::pair<std::string_view, AnimatorLayerBlending> kBlending[] = {
        {"Override", AnimatorLayerBlending::Override},
        {"Additive", AnimatorLayerBlending::Additive},
    };
    if (!l.IsObject()) {
        error = "not an object";
        return false;
    }
    std::string blending = "Override";
    std::string defaultState;
    const json::Tree* states = nullptr;
    if (!assetjson::OptionalString(l, "name", out.name, error) ||
        !assetjson::OptionalNumber(l, "weight", out.weight, error) ||
        !assetjson::OptionalString(l, "blending", blending, error) ||
        !assetjson::OptionalBool(l, "ikPass", out.ikPass, error) ||
        !assetjson::OptionalString(l, "defaultState", defaultState, error) ||
        !assetjson::OptionalArray(l, "states", states, error)) {
        return false;
    }
    if (!ParseName(blending, kBlending, out.blending)) {
        error = "unknown blending \"" + blending + "\"";
        return false;
    }
    for (size_t i = 0; states && i < states->Size(); ++i) {
        const json::Tree& s = (*states)[i];
        AnimatorState state;
        std::string clipPath;
        if (!s.IsObject() || !assetjson::OptionalString(s, "name", state.name, error) ||
            !assetjson::OptionalString(s, "clip", clipPath, error) ||
            !assetjson::OptionalNumber(s, "speed", state.speed, error)) {
            if (!s.IsObject()) error = "not an object";
            error = "states[" + std::to_string(i) + "]: " + error;
            return false;
        }
        if (!clipPath.empty()) {
            // The type filter keeps an asset of another kind from being taken as the clip. When
            // nothing resolves, the cast of null gives null and the state stays in the layer with
            // a length of 0.
            Asset* a = AssetDatabase::Current().ResolveReference(clipPath, {}, AssetTypes::Of<AnimationClip>());
            if (!a) Log::Warning("Animator controller: clip '{0}' does not resolve", clipPath);
            state.clip = dynamic_cast<AnimationClip*>(a);
        }
        // The name comes from the path and not from the loaded clip, so "Anim/idle.anim" names the
        // state "idle" even if the clip did not resolve. It has to be set before the default state
        // is looked up by name.
        if (state.name.empty()) state.name = clipPath.empty() ? std::string() : AssetNameOfPath(clipPath);
        // This also catches a clip path that yields no file name, such as one ending in a slash.
        if (state.name.empty()) {
            error = "states[" + std::to_string(i) + "]: a state needs a name or a clip";
            return false;
        }
        out.states.push_back(std::move(state));
    }
    // Without a named default the first state is used, and a layer with no states gets -1, so
    // check the index before using it on states.
    out.defaultState = out.states.empty() ? -1 : 0;
    if (!defaultState.empty()) {
        // Unlike the blending name, this match is case-sensitive. A name that is not found is an
        // error and does not fall back to the first state.
        out.defaultState = out.FindState(defaultState);
        if (out.defaultState < 0) {
            error = "default state \"" + defaultState + "\" is not a state of the layer";
            return false;
        }
    }
    return true;
}

// Only "parameter" is required; the other fields keep the defaults of AimRigBone when absent.
bool ReadBone(const json::Tree& b, AimRigBone& out, std::string& error) {
    if (!b.IsObject()) {
        error = "not an object";
        return false;
    }
    if (!assetjson::OptionalString(b, "parameter", out.parameter, error) ||
        !assetjson::OptionalString(b, "node", out.node, error) ||
        !assetjson::OptionalNumber(b, "degreesPerUnit", out.degreesPerUnit, error) ||
        !assetjson::OptionalNumber(b, "min", out.minDegrees, error) ||
        !assetjson::OptionalNumber(b, "max", out.maxDegrees, error)) {
        return false;
    }
    // An absent or null axis keeps the default (0, 1, 0); any other value must read as a vector or
    // the bone is rejected.
    if (const json::Tree* axis = b.Find("axis"); axis && !axis->IsNull()) {
        if (!assetjson::ReadVector3(*axis, out.axis, error, "axis")) return false;
    }
    if (out.parameter.empty()) {
        error = "no \"parameter\"";
        return false;
    }
    return true;
}

// An absent list is valid and leaves out empty. Each element starts as a fresh T, so fields
// missing from one entry take their defaults and not the values of the entry before.
template <class T, class F>
bool ReadList(const json::Tree& doc, std::string_view name, std::vector<T>& out, std::string& error, F&& read) {
    const json::Tree* list = nullptr;
    if (!assetjson::OptionalArray(doc, name, list, error)) return false;
    for (size_t i = 0; list && i < list->Size(); ++i) {
        T item;
        if (!read((*list)[i], item, error)) {
            // Prefixes nest as the error travels outwards, giving for example "layers[0]:
            // states[2]: a state needs a name or a clip".
            error = std::string(name) + "[" + std::to_string(i) + "]: " + error;
            return false;
        }
        out.push_back(std::move(item));
    }
    return true;
}

}  // namespace

bool AnimatorController::LoadFile(const AssetSource& source, LoadedAssets& out, std::string& error) {
    json::Tree doc;
    if (!assetjson::ParseObject(source.bytes, doc, error)) return false;
    std::vector<AnimatorParameter> parameters;
    std::vector<AnimatorLayer> layers;
    std::vector<AimRigBone> rig;
    // The lists are read in this order and the first failure skips the rest, so bad parameters are
    // reported before any clip is resolved.
    if (!ReadList(doc, "parameters", parameters, error, ReadParameter) ||
        !ReadList(doc, "layers", layers, error, ReadLayer) || !ReadList(doc, "aimRig", rig, error, ReadBone)) {
        return false;
    }
    out.main =
        std::make_unique<AnimatorController>(source.path, std::move(parameters), std::move(layers), std::move(rig));
    return true;
}

}  // namespace engine
