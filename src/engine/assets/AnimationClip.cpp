/*
 * Turns a JSON clip document into an AnimationClip and evaluates single curves at a given time.
 * LoadFile reads the plain settings first, then the curves and the events, and hands the finished
 * lists to the constructor, which moves them into place. Keys and events are sorted by time during
 * loading, and Sample depends on that order because it finds its keys by binary search. A load
 * stops at the first bad entry, reports it through error and leaves out untouched.
 */
#include "engine/assets/AnimationClip.h"

#include <algorithm>

#include "engine/assets/AssetTypesJson.h"

namespace engine {

Vector4 AnimationCurve::Sample(float time) const {
    // front() and back() are undefined on an empty vector, so a curve without keys has to leave
    // here with a default Vector4.
    if (keys.empty()) return {};
    if (time <= keys.front().time) return keys.front().value;
    if (time >= keys.back().time) return keys.back().value;
    // For a time between the end keys, upper_bound gives the first key later than it, and that key
    // has one before it. With keys at 0, 1, 1 and 2, time 1 picks the second key at 1 as lo and f
    // is 0, so the later of two equal keys wins.
    auto hi =
        std::upper_bound(keys.begin(), keys.end(), time, [](float t, const AnimationKey& k) { return t < k.time; });
    auto lo = hi - 1;
    const float span = hi->time - lo->time;
    // Keys at 1 and 3 with time 1.5 give a span of 2 and f = 0.25, a quarter of the way from a to
    // b. The span test guards the division.
    const float f = span > 0.0f ? (time - lo->time) / span : 1.0f;
    const Vector4& a = lo->value;
    const Vector4& b = hi->value;
    return {a.x + (b.x - a.x) * f, a.y + (b.y - a.y) * f, a.z + (b.z - a.z) * f, a.w + (b.w - a.w) * f};
}

AnimationClip::AnimationClip(std::string path, float length, float frameRate, WrapMode wrapMode,
                             std::vector<AnimationCurve> curves, std::vector<AnimationEvent> events)
    : Asset(std::move(path)),
      length_(length),
      frameRate_(frameRate),
      wrapMode_(wrapMode),
      curves_(std::move(curves)),
      events_(std::move(events)) {}

namespace {

// Only the text is lowered before comparing, so the names in the table must stay lower case to
// match. On failure out keeps its value.
bool ParseProperty(std::string_view text, CurveProperty& out) {
    static constexpr std::pair<std::string_view, CurveProperty> kNames[] = {
        {"localposition", CurveProperty::LocalPosition},
        {"localrotation", CurveProperty::LocalRotation},
        {"localeulerangles", CurveProperty::LocalEulerAngles},
        {"localscale", CurveProperty::LocalScale},
    };
    const std::string lower = AssetLower(text);
    for (const auto& [name, p] : kNames) {
        if (lower == name) {
            out = p;
            return true;
        }
    }
    return false;
}

// The accepted names come from the enum's reflection entries, so a mode added to ZAN_ENUM is
// understood here without another table. Letter case is ignored on both sides.
bool ParseWrapMode(std::string_view text, WrapMode& out) {
    for (const EnumEntry& e : EnumEntries<WrapMode>()) {
        if (AssetLower(e.name) == AssetLower(text)) {
            out = static_cast<WrapMode>(e.value);
            return true;
        }
    }
    return false;
}

}  // namespace

bool AnimationClip::LoadFile(const AssetSource& source, LoadedAssets& out, std::string& error) {
    json::Tree doc;
    if (!assetjson::ParseObject(source.bytes, doc, error)) return false;
    // A negative length marks "not given" and is replaced by the last key or event time once
    // everything is read.
    float length = -1.0f;
    float frameRate = 60.0f;
    std::string wrapText = "Default";
    if (!assetjson::OptionalNumber(doc, "length", length, error) ||
        !assetjson::OptionalNumber(doc, "frameRate", frameRate, error) ||
        !assetjson::OptionalString(doc, "wrapMode", wrapText, error)) {
        return false;
    }
    WrapMode wrap = WrapMode::Default;
    if (!ParseWrapMode(wrapText, wrap)) {
        error = "unknown wrap mode \"" + wrapText + "\"";
        return false;
    }
    float lastTime = 0.0f;
    std::vector<AnimationCurve> curves;
    const json::Tree* curveList = nullptr;
    if (!assetjson::OptionalArray(doc, "curves", curveList, error)) return false;
    if (curveList) {
        for (size_t i = 0; i < curveList->Size(); ++i) {
            const json::Tree& c = (*curveList)[i];
            const std::string where = "curves[" + std::to_string(i) + "]";
            if (!c.IsObject()) {
                error = where + " is not an object";
                return false;
            }
            AnimationCurve curve;
            std::string property;
            const json::Tree* keys = nullptr;
            if (!assetjson::OptionalString(c, "path", curve.path, error) ||
                !assetjson::OptionalString(c, "property", property, error) ||
                !assetjson::OptionalArray(c, "keys", keys, error)) {
                error = where + ": " + error;
                return false;
            }
            // An absent property leaves the text empty, which matches no name, so each curve has
            // to state its property.
            if (!ParseProperty(property, curve.property)) {
                error = where + ": unknown property \"" + property + "\"";
                return false;
            }
            // A rotation needs four numbers and the other properties three; for those, the fourth
            // slot of v stays 0 and becomes w.
            const int n = curve.property == CurveProperty::LocalRotation ? 4 : 3;
            for (size_t k = 0; keys && k < keys->Size(); ++k) {
                const json::Tree& key = (*keys)[k];
                AnimationKey ak;
                float v[4] = {0, 0, 0, 0};
                // Find is called on objects only, and the null test on value below comes before it
                // is dereferenced, so the order of these conditions matters.
                const json::Tree* value = key.IsObject() ? key.Find("value") : nullptr;
                if (!key.IsObject() || !assetjson::OptionalNumber(key, "time", ak.time, error) || !value ||
                    !assetjson::ReadFloats(*value, n, v, error, "value")) {
                    if (!value && key.IsObject()) error = "no \"value\"";
                    error = where + ".keys[" + std::to_string(k) + "]: " + error;
                    return false;
                }
                ak.value = {v[0], v[1], v[2], v[3]};
                lastTime = std::max(lastTime, ak.time);
                curve.keys.push_back(ak);
            }
            // Files may list keys in any order. The stable sort keeps keys of equal time in file
            // order, which decides the one Sample uses at a jump.
            std::stable_sort(curve.keys.begin(), curve.keys.end(),
                             [](const AnimationKey& a, const AnimationKey& b) { return a.time < b.time; });
            curves.push_back(std::move(curve));
        }
    }
    std::vector<AnimationEvent> events;
    const json::Tree* eventList = nullptr;
    if (!assetjson::OptionalArray(doc, "events", eventList, error)) return false;
    if (eventList) {
        for (size_t i = 0; i < eventList->Size(); ++i) {
            const json::Tree& e = (*eventList)[i];
            AnimationEvent ev;
            if (!e.IsObject() || !assetjson::OptionalNumber(e, "time", ev.time, error) ||
                !assetjson::OptionalString(e, "function", ev.functionName, error) ||
                !assetjson::OptionalInt(e, "int", ev.intParameter, error) ||
                !assetjson::OptionalNumber(e, "float", ev.floatParameter, error) ||
                !assetjson::OptionalString(e, "string", ev.stringParameter, error) || ev.functionName.empty()) {
                // A missing function name is reported only if no reader has left a message, so a
                // wrongly typed field keeps its own error.
                if (e.IsObject() && ev.functionName.empty() && error.empty()) error = "no \"function\"";
                if (!e.IsObject()) error = "not an object";
                error = "events[" + std::to_string(i) + "]: " + error;
                return false;
            }
            lastTime = std::max(lastTime, ev.time);
            events.push_back(std::move(ev));
        }
    }
    std::stable_sort(events.begin(), events.end(),
                     [](const AnimationEvent& a, const AnimationEvent& b) { return a.time < b.time; });
    // Keys up to 1.0 and an event at 1.5 give a length of 1.5. A length given as zero or more is
    // kept, even if keys lie beyond it.
    if (length < 0.0f) length = lastTime;
    out.main =
        std::make_unique<AnimationClip>(source.path, length, frameRate, wrap, std::move(curves), std::move(events));
    return true;
}

}  // namespace engine
