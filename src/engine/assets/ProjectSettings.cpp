/*
 * Turns a JSON settings text into one process-wide data object and passes parts of it on to the
 * layer table, the scene list and the engine's timing. Load reads the file and calls LoadText,
 * which parses into a separate object and replaces the shared state only on success. The query
 * methods read that shared state directly, so they follow the latest load or reset. Pointers to
 * quality presets point into it and must not be kept across either.
 */
#include "engine/assets/ProjectSettings.h"

#include <cmath>

#include "engine/assets/SceneManager.h"
#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/device/Files.h"
#include "engine/json/Reader.h"

namespace engine {

namespace {

ProjectSettingsData& State() {
    static ProjectSettingsData* data = new ProjectSettingsData();  // process-wide, never destroyed
    return *data;
}

void Warn(std::string_view member, std::string_view message) {
    Log::Warning("ProjectSettings: \"{0}\": {1}; the default is kept", member, message);
}

// Binds into a separate value and moves it to the target only on success, so a value that fails
// halfway cannot leave the target half changed. The result tells the caller whether further checks
// on the target make sense.
template <class T>
bool BindMember(const json::Tree& tree, std::string_view member, T& out) {
    T value{};
    if constexpr (requires { T{} == T{}; }) value = out;
    json::Status status = json::Bind(tree, value);
    if (!status) {
        Warn(member, status.ToString());
        return false;
    }
    out = std::move(value);
    return true;
}

// "data/ProjectSettings.json" gives "data", and a bare file name gives ".", so Load can append
// "/Scenes" in both cases. Only forward slashes separate folders here.
std::string FolderOf(const std::string& path) {
    std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

}  // namespace

// Fails only when the text is not JSON or its root is not an object. Members are handled in
// document order, each on its own, so one bad member does not stop the rest.
std::optional<ProjectSettingsData> ProjectSettings::Parse(std::string_view text, std::string* error) {
    json::Tree root;
    json::Status status = json::Parse(text, root);
    if (!status) {
        if (error) *error = status.ToString();
        return std::nullopt;
    }
    if (!root.IsObject()) {
        if (error) *error = "the settings are a JSON object";
        return std::nullopt;
    }
    ProjectSettingsData data;
    std::vector<std::vector<std::string>> ignored;
    for (const json::Tree::Member& m : root.GetMembers()) {
        const std::string& key = m.first;
        const json::Tree& v = m.second;
        if (key == "layers") {
            // The size is looked at only after a successful bind. Cutting the list here also keeps
            // every index found by layerOf below Layers::Count, which the collision table relies
            // on.
            if (BindMember(v, key, data.layers) && data.layers.size() > static_cast<std::size_t>(Layers::Count)) {
                Warn(key, Format("{0} names for {1} layers; the rest are ignored", data.layers.size(), Layers::Count));
                data.layers.resize(Layers::Count);
            }
        } else if (key == "tags") {
            BindMember(v, key, data.tags);
        } else if (key == "ignoredCollisions") {
            BindMember(v, key, ignored);
        } else if (key == "gravity") {
            // Read as a plain list first so that the length can be checked; two or four numbers
            // leave the default gravity in place.
            std::vector<float> g;
            if (BindMember(v, key, g)) {
                if (g.size() == 3) {
                    data.gravity = Vector3(g[0], g[1], g[2]);
                } else {
                    Warn(key, "gravity is three numbers");
                }
            }
        } else if (key == "fixedTimestep" || key == "maximumDeltaTime") {
            float seconds = 0;
            if (BindMember(v, key, seconds)) {
                // Zero, negative and non-finite steps are refused. Both members share this branch,
                // and the key picks the field to set.
                if (std::isfinite(seconds) && seconds > 0.0f) {
                    (key == "fixedTimestep" ? data.fixedTimestep : data.maximumDeltaTime) = seconds;
                } else {
                    Warn(key, "a time step is a positive number of seconds");
                }
            }
        } else if (key == "quality") {
            BindMember(v, key, data.quality);
        } else if (key == "screen") {
            BindMember(v, key, data.screen);
        } else if (key == "scenes") {
            BindMember(v, key, data.scenes);
        } else {
            Log::Warning("ProjectSettings: unknown member \"{0}\" ignored", key);
        }
    }
    // Layer names are known only now: resolve the collision pairs against them.
    auto layerOf = [&data](const std::string& name) {
        // The first layer with the name wins if it occurs twice. Unnamed layers cannot be matched,
        // and "Default" falls back to layer 0 when the list does not hold it.
        for (std::size_t i = 0; i < data.layers.size(); ++i) {
            if (!name.empty() && data.layers[i] == name) return static_cast<int>(i);
        }
        return name.empty() && !data.layers.empty() && data.layers[0].empty() ? -1 : (name == "Default" ? 0 : -1);
    };
    for (const std::vector<std::string>& pair : ignored) {
        if (pair.size() != 2) {
            Warn("ignoredCollisions", "each entry is a pair of layer names");
            continue;
        }
        int a = layerOf(pair[0]);
        int b = layerOf(pair[1]);
        if (a < 0 || b < 0) {
            Warn("ignoredCollisions", Format("no layer is named \"{0}\"", a < 0 ? pair[0] : pair[1]));
            continue;
        }
        // Both directions are cleared to keep the table symmetric, so LayersCollide gives the same
        // answer in either order. For layers 8 and 9, row 8 loses bit 9 and row 9 loses bit 8. A
        // pair naming one layer twice stops that layer from colliding with itself.
        data.collides[static_cast<std::size_t>(a)] &= ~Layers::MaskOf(b);
        data.collides[static_cast<std::size_t>(b)] &= ~Layers::MaskOf(a);
    }
    for (std::size_t i = 0; i < data.quality.presets.size(); ++i) {
        // Compares each preset with the earlier ones only, so a pair is reported once. Both stay
        // in the list; FindQualityPreset searches from the front and returns the earlier one.
        for (std::size_t j = 0; j < i; ++j) {
            if (data.quality.presets[i].name == data.quality.presets[j].name) {
                Log::Warning("ProjectSettings: two quality presets are named \"{0}\"; the first is used",
                             data.quality.presets[i].name);
            }
        }
    }
    return data;
}

bool ProjectSettings::LoadText(std::string_view text, const std::string& sceneFolder, std::string* error) {
    std::optional<ProjectSettingsData> data = Parse(text, error);
    if (!data) return false;
    // The state is replaced before anything is applied, because the calls below read their values
    // from it.
    State() = std::move(*data);
    Layers::SetNames(std::span<const std::string>(State().layers));
    SceneManager::SetBuiltinScenes(State().scenes, sceneFolder);
    ApplyToEngine();
    return true;
}

bool ProjectSettings::Load(const std::string& path, std::string* error) {
    std::optional<std::string> text = Files::ReadText(path, error);
    if (!text) return false;
    if (!LoadText(*text, FolderOf(path) + "/Scenes", error)) {
        // Puts the path in front of parse errors; a failed read has already returned with the
        // message from ReadText.
        if (error) *error = path + ": " + *error;
        return false;
    }
    return true;
}

const ProjectSettingsData& ProjectSettings::Current() { return State(); }

// Does not touch the engine's time values or frame rate; those change only when ApplyToEngine
// runs.
void ProjectSettings::Reset() {
    State() = ProjectSettingsData();
    Layers::Reset();
    SceneManager::SetBuiltinScenes({}, {});
}

void ProjectSettings::ApplyToEngine() {
    const ProjectSettingsData& s = State();
    Time::SetFixedDeltaTime(s.fixedTimestep);
    Time::SetMaximumDeltaTime(s.maximumDeltaTime);
    Application::SetTargetFrameRate(s.screen.targetFrameRate);
}

// Layers out of range collide with nothing. The check also guards the array access, since a
// negative layer would become a huge index.
bool ProjectSettings::LayersCollide(int a, int b) {
    if (a < 0 || a >= Layers::Count || b < 0 || b >= Layers::Count) return false;
    return Layers::Includes(State().collides[static_cast<std::size_t>(a)], b);
}

LayerMask ProjectSettings::CollisionMask(int layer) {
    if (layer < 0 || layer >= Layers::Count) return Layers::NoLayers;
    return State().collides[static_cast<std::size_t>(layer)];
}

// Exact, case-sensitive comparison.
bool ProjectSettings::IsTag(std::string_view tag) {
    for (const std::string& t : State().tags) {
        if (t == tag) return true;
    }
    return false;
}

const QualityPreset* ProjectSettings::FindQualityPreset(std::string_view name) {
    for (const QualityPreset& p : State().quality.presets) {
        if (p.name == name) return &p;
    }
    return nullptr;
}

// A default name that matches no preset falls back to the first in the list, so null means that
// there are no presets at all.
const QualityPreset* ProjectSettings::DefaultQualityPreset() {
    const QualitySettings& q = State().quality;
    if (const QualityPreset* p = FindQualityPreset(q.defaultPreset)) return p;
    return q.presets.empty() ? nullptr : &q.presets.front();
}

}  // namespace engine
