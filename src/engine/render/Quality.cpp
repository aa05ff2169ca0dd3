/*
 * Keeps the quality presets and the selected index in RenderState and answers queries from them.
 * State() goes through RenderState::QualityLevels, which loads the project's presets on first use.
 * Loading and SetPresets both end in Assign, which leaves a non-empty list and an index inside it;
 * SetLevel keeps that rule, and Current() depends on it.
 */
#include "engine/render/Quality.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/device/DeviceSettings.h"
#include "engine/render/RenderState.h"

namespace engine {

namespace {

std::vector<QualityLevelInfo> EngineDefaults() {
    QualityLevelInfo low;
    low.name = "Low";
    low.pixelLightCount = 0;
    low.shadows = ShadowQuality::Disable;
    low.shadowDistance = 15.0f;
    low.masterTextureLimit = 1;
    low.lodBias = 0.4f;
    QualityLevelInfo medium;
    medium.name = "Medium";
    medium.pixelLightCount = 1;
    medium.shadows = ShadowQuality::HardOnly;
    medium.shadowDistance = 20.0f;
    medium.lodBias = 0.7f;
    QualityLevelInfo high;
    high.name = "High";
    high.pixelLightCount = 2;
    high.shadows = ShadowQuality::All;
    high.shadowDistance = 40.0f;
    high.antiAliasing = 2;
    high.softParticles = true;
    return {low, medium, high};
}

// Replaces the list and the selection but leaves the selections counter as it was, since that
// counts SetLevel calls only.
void Assign(RenderState::QualityState& q, std::vector<QualityLevelInfo> presets, int selected) {
    q.initialised = true;
    if (presets.empty()) {
        presets = EngineDefaults();
        // Index 1 is "Medium" in EngineDefaults, so reordering that list would change the
        // fallback.
        selected = 1;
    }
    q.levels = std::move(presets);
    // Needs the non-empty list ensured above, or the upper bound would be -1. With three presets,
    // 7 becomes 2 and -4 becomes 0.
    q.current = std::clamp(selected, 0, static_cast<int>(q.levels.size()) - 1);
}

void LoadFromProject(RenderState::QualityState& q) {
    const QualitySettings& project = ProjectSettings::Current().quality;
    // Stays 0 when no preset bears the default name, which selects the first one; among duplicates
    // the first match wins.
    int selected = 0;
    for (size_t i = 0; i < project.presets.size(); ++i) {
        if (project.presets[i].name == project.defaultPreset) {
            selected = static_cast<int>(i);
            break;
        }
    }
    Assign(q, project.presets, selected);
}

RenderState::QualityState& State() { return RenderState::Get().QualityLevels(); }

}  // namespace

RenderState::QualityState& RenderState::QualityLevels() {
    if (!quality_.initialised) LoadFromProject(quality_);
    return quality_;
}

std::vector<std::string> Quality::Names() {
    std::vector<std::string> out;
    for (const QualityLevelInfo& l : State().levels) out.push_back(l.name);
    return out;
}

int Quality::Count() { return static_cast<int>(State().levels.size()); }
int Quality::Level() { return State().current; }

void Quality::SetLevel(int index, bool /*applyExpensiveChanges*/) {
    auto& q = State();
    if (index < 0 || index >= static_cast<int>(q.levels.size())) {
        Log::Error("Quality.SetLevel: no preset {0} (there are {1}); ignored", index, q.levels.size());
        return;
    }
    q.current = index;
    // Counts accepted calls, including one that selects the level already in use.
    ++q.selections;
}

int Quality::FindLevel(std::string_view name) {
    const auto& levels = State().levels;
    for (size_t i = 0; i < levels.size(); ++i) {
        if (levels[i].name == name) return static_cast<int>(i);
    }
    return -1;
}

// The reference points into the stored list, so do not hold it across SetPresets or
// ReloadFromProjectSettings, which replace that list.
const QualityLevelInfo& Quality::Current() {
    const auto& q = State();
    return q.levels[static_cast<size_t>(q.current)];
}

int Quality::Selections() { return State().selections; }

void Quality::SetPresets(std::vector<QualityLevelInfo> presets, int selected) {
    Assign(RenderState::Get().QualityLevels(), std::move(presets), selected);
}

void Quality::ReloadFromProjectSettings() { LoadFromProject(RenderState::Get().QualityLevels()); }

ColorSpace Quality::ActiveColorSpace() {
    const DeviceSettings* s = RenderState::Settings();
    if (!s) return ColorSpace::Gamma;
    const std::string value = s->Get("render.colorSpace", "gamma");
    // The match is exact, so "Linear" is warned about and read as gamma, on each call.
    if (value == "linear") return ColorSpace::Linear;
    if (value != "gamma") Log::Warning("Setting render.colorSpace is not gamma or linear; using gamma");
    return ColorSpace::Gamma;
}

}  // namespace engine
