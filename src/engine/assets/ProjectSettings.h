#pragma once
// The project settings: a JSON document of the packaged data folder
// ("ProjectSettings.json"), read at engine start.
//
//     { "layers": ["Default", "TransparentFX", "Ignore Raycast", "", "Water", "UI", ...],
//       "tags": ["Untagged", "MainCamera", "Player", ...],
//       "ignoredCollisions": [["Player", "PlayerBullet"], ...],   layer pairs that never collide
//       "gravity": [0, -9.81, 0],
//       "fixedTimestep": 0.02,
//       "maximumDeltaTime": 0.3333333,
//       "quality": { "default": "Low",
//                    "presets": [ { "name": "Low", "pixelLightCount": 0, "shadows": "Disable", ... } ] },
//       "screen": { "width": 1280, "height": 720, "fullScreen": false,
//                   "orientation": "LandscapeLeft", "targetFrameRate": 60 },
//       "scenes": ["App", ...] }                                  built-in scenes, the first starts
//
// Layer i is named by layers[i] (an empty string leaves it unnamed). Every member may be
// left out; the defaults are those below. Loading applies the settings: the layer table
// (engine::Layers), the built-in scene list (SceneManager; their files are in the
// "Scenes" folder beside the settings file) and the time settings of the current engine
// (fixed step, maximum delta, target frame rate). The collision matrix, gravity, quality
// presets and screen defaults are kept here for physics and rendering to read.

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Layers.h"
#include "engine/core/Reflection.h"
#include "engine/core/Vector3.h"

namespace engine {

enum class ShadowQuality { Disable = 0, HardOnly = 1, All = 2 };
ZAN_ENUM(ShadowQuality, Disable, HardOnly, All)

struct QualityPreset {
    std::string name;
    int pixelLightCount = 1;
    ShadowQuality shadows = ShadowQuality::HardOnly;
    float shadowDistance = 40.0f;
    int antiAliasing = 0;        // 0, 2, 4 or 8 samples
    int masterTextureLimit = 0;  // 0 full size, 1 half, 2 quarter, ...
    float lodBias = 1.0f;
    int vSyncCount = 0;
    bool softParticles = false;
    bool operator==(const QualityPreset&) const = default;
};
ZAN_RECORD(QualityPreset, name, pixelLightCount, shadows, shadowDistance, antiAliasing, masterTextureLimit, lodBias,
           vSyncCount, softParticles)

struct QualitySettings {
    std::string defaultPreset;  // by name; the first preset when empty or unknown
    std::vector<QualityPreset> presets;
};
ZAN_RECORD(QualitySettings, (defaultPreset, "default"), presets)

struct ScreenSettings {
    int width = 1280;
    int height = 720;
    bool fullScreen = false;
    std::string orientation = "LandscapeLeft";
    int targetFrameRate = 60;
};
ZAN_RECORD(ScreenSettings, width, height, fullScreen, orientation, targetFrameRate)

struct ProjectSettingsData {
    std::vector<std::string> layers{"Default"};
    std::vector<std::string> tags{"Untagged"};
    // collides[i] has bit j set when layers i and j collide (all on by default).
    std::array<LayerMask, Layers::Count> collides = AllCollide();
    Vector3 gravity{0.0f, -9.81f, 0.0f};
    float fixedTimestep = 0.02f;
    float maximumDeltaTime = 1.0f / 3.0f;
    QualitySettings quality;
    ScreenSettings screen;
    std::vector<std::string> scenes;

    static std::array<LayerMask, Layers::Count> AllCollide() {
        std::array<LayerMask, Layers::Count> all{};
        all.fill(Layers::AllLayers);
        return all;
    }
};

class ProjectSettings {
public:
    // Reads the file and applies it (see above). False, with the reason in `error` and
    // nothing changed, when the file is missing or is not a settings document; problems
    // inside a valid document (an unknown layer in the matrix, a bad fixed step) are
    // logged and the member keeps its default.
    static bool Load(const std::string& path, std::string* error = nullptr);
    // The same from text; built-in scenes are looked for in `sceneFolder`.
    static bool LoadText(std::string_view text, const std::string& sceneFolder, std::string* error = nullptr);
    // Parses without applying.
    static std::optional<ProjectSettingsData> Parse(std::string_view text, std::string* error = nullptr);

    // The settings in force (the defaults before any load).
    static const ProjectSettingsData& Current();
    // Back to the defaults (the layer table and scene list too).
    static void Reset();
    // Applies the time settings to the current engine again (after Engine::Reset).
    static void ApplyToEngine();

    static bool LayersCollide(int a, int b);
    // The layers that `layer` collides with.
    static LayerMask CollisionMask(int layer);
    static Vector3 Gravity() { return Current().gravity; }
    static bool IsTag(std::string_view tag);
    // A quality preset by exact name, or null.
    static const QualityPreset* FindQualityPreset(std::string_view name);
    // The default preset (see QualitySettings), or null when there is none.
    static const QualityPreset* DefaultQualityPreset();
};

}  // namespace engine
