/*
 * Answers screen queries from one state record held by the current engine's render state. The
 * first access fills that record from the project settings and then lets device settings override
 * them. Later calls read or change the record in place. Safe areas are stored together with the
 * resolution they were given for and are rescaled on each read, so a resolution change needs no
 * update to them.
 */
#include "engine/render/Screen.h"

#include <algorithm>
#include <charconv>
#include <string_view>

#include "engine/assets/ProjectSettings.h"
#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/device/DeviceSettings.h"
#include "engine/render/RenderState.h"

namespace engine {

namespace {

// "x,y,width,height" -> rect; false when it is not four numbers.
bool ParseRect(std::string_view text, Rect& out) {
    // Spaces around the numbers are accepted, so "0, 40, 1080, 1840" parses. "1,2,3" fails at the
    // missing comma after the third number. On failure out is left as it was.
    float v[4];
    for (int i = 0; i < 4; ++i) {
        while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
        const char* begin = text.data();
        const char* end = text.data() + text.size();
        auto [ptr, ec] = std::from_chars(begin, end, v[i]);
        if (ec != std::errc()) return false;
        text.remove_prefix(static_cast<size_t>(ptr - begin));
        while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
        if (i < 3) {
            if (text.empty() || text.front() != ',') return false;
            text.remove_prefix(1);
        }
    }
    // Text left after the fourth number, such as a fifth value, makes the whole string invalid.
    if (!text.empty()) return false;
    out = Rect{v[0], v[1], v[2], v[3]};
    return true;
}

RenderState::ScreenState& State() { return RenderState::Get().Screen(); }

}  // namespace

std::string Resolution::ToString() const {
    return std::to_string(width) + " x " + std::to_string(height) + " @ " + std::to_string(refreshRate) + "Hz";
}

RenderState::ScreenState& RenderState::Screen() {
    // The settings are read once per state, so later edits to them do not reach a screen that has
    // already been asked.
    if (screen_.initialised) return screen_;
    // Set before the reads below, so a nested call made during them returns the partly filled
    // state instead of starting over.
    screen_.initialised = true;
    const ScreenSettings& project = ProjectSettings::Current().screen;
    int width = project.width > 0 ? project.width : 1280;
    int height = project.height > 0 ? project.height : 720;
    screen_.mode = project.fullScreen ? FullScreenMode::FullScreenWindow : FullScreenMode::Windowed;
    int refresh = 60;
    if (const DeviceSettings* s = Settings()) {
        // The project values are passed as defaults, so a missing key leaves them in force.
        width = static_cast<int>(s->GetInt("screen.width", width));
        height = static_cast<int>(s->GetInt("screen.height", height));
        refresh = static_cast<int>(s->GetInt("screen.refreshRate", refresh));
        screen_.dpi = static_cast<float>(s->GetDouble("screen.dpi", screen_.dpi));
        // One bad dimension discards both, so the size never mixes the two sources. With a 1920 x
        // 1080 project, a settings size of 0 x 900 ends as 1920 x 1080.
        if (width < 1 || height < 1) {
            Log::Warning("Screen: settings size {0} x {1} refused; using {2} x {3}", width, height, project.width,
                         project.height);
            width = project.width > 0 ? project.width : 1280;
            height = project.height > 0 ? project.height : 720;
        }
        if (auto area = s->Find("screen.safeArea")) {
            Rect r;
            // A rectangle that parses but has no width or height is refused like malformed text,
            // and settingArea keeps its initial value.
            if (ParseRect(*area, r) && r.width > 0 && r.height > 0) {
                screen_.settingArea = r;
            } else {
                Log::Warning("Screen: setting screen.safeArea is not \"x,y,width,height\"; using the whole screen");
            }
        }
    }
    screen_.resolution = Resolution{width, height, refresh > 0 ? refresh : 60};
    // The safe area from the settings is in pixels of this starting size. SetResolution leaves the
    // base alone, so ScaledArea can always scale from it.
    screen_.settingBase = screen_.resolution;
    return screen_;
}

int Screen::Width() { return State().resolution.width; }
int Screen::Height() { return State().resolution.height; }
Resolution Screen::CurrentResolution() { return State().resolution; }

void Screen::SetResolution(int width, int height, bool fullScreen, int refreshRate) {
    SetResolution(width, height, fullScreen ? FullScreenMode::FullScreenWindow : FullScreenMode::Windowed,
                  refreshRate);
}

void Screen::SetResolution(int width, int height, FullScreenMode mode, int refreshRate) {
    if (width < 1 || height < 1) {
        Log::Error("Screen.SetResolution: {0} x {1} refused", width, height);
        return;
    }
    auto& s = State();
    // A refresh rate of 0 or less, including the default argument, keeps the current rate.
    Resolution next{width, height, refreshRate > 0 ? refreshRate : s.resolution.refreshRate};
    // Compares size and refresh rate. Repeating the current resolution or changing just the mode
    // does not count as a change.
    if (!(next == s.resolution)) ++s.changes;
    s.resolution = next;
    s.mode = mode;
}

bool Screen::FullScreen() { return State().mode != FullScreenMode::Windowed; }

void Screen::SetFullScreen(bool fullScreen) {
    // Changes the mode alone; the resolution and the change counter stay as they are.
    State().mode = fullScreen ? FullScreenMode::FullScreenWindow : FullScreenMode::Windowed;
}

FullScreenMode Screen::GetFullScreenMode() { return State().mode; }
int Screen::ResolutionChanges() { return State().changes; }
float Screen::Dpi() { return State().dpi; }

namespace {

// `area` given for `base`, scaled to the current resolution and clipped to the
// screen; the whole screen when empty or outside it.
Rect ScaledArea(Rect area, const Resolution& base, const Resolution& now) {
    // Scales first and clips second, so the clipping is done in current pixels. An area of
    // 0,100,1000,1800 given for 1000 x 2000 becomes 0,50,500,900 on a 500 x 1000 screen.
    const float w = static_cast<float>(now.width);
    const float h = static_cast<float>(now.height);
    const Rect whole{0, 0, w, h};
    // Also guards the divisions below against a zero base size.
    if (area.width <= 0 || area.height <= 0 || base.width <= 0 || base.height <= 0) return whole;
    if (base.width != now.width || base.height != now.height) {
        const float sx = w / static_cast<float>(base.width);
        const float sy = h / static_cast<float>(base.height);
        area = Rect{area.x * sx, area.y * sy, area.width * sx, area.height * sy};
    }
    // Clips by edges rather than by size, so cutting the left side also narrows the area: x -10
    // with width 100 becomes x 0 with width 90.
    const float x0 = std::max(0.0f, area.x), y0 = std::max(0.0f, area.y);
    const float x1 = std::min(w, area.x + area.width), y1 = std::min(h, area.y + area.height);
    // An area wholly off the screen would leave a zero or negative size, so the whole screen is
    // answered instead.
    if (x1 <= x0 || y1 <= y0) return whole;
    return Rect{x0, y0, x1 - x0, y1 - y0};
}

}  // namespace

Rect Screen::SafeArea() {
    const auto& s = State();
    // A non-empty override wins over the setting. Each area is scaled from its own base, because
    // they may have been given at different resolutions.
    if (s.overrideArea.width > 0 && s.overrideArea.height > 0) {
        return ScaledArea(s.overrideArea, s.overrideBase, s.resolution);
    }
    return ScaledArea(s.settingArea, s.settingBase, s.resolution);
}

void Screen::SetSafeArea(Rect area) {
    auto& s = State();
    if (area.width <= 0 || area.height <= 0) {
        // An empty override is the mark for "none", which makes SafeArea fall back to the setting.
        s.overrideArea = Rect{};
        return;
    }
    s.overrideArea = area;
    // Remembers the resolution the pixels refer to, so set the resolution first when the area is
    // meant for the new size.
    s.overrideBase = s.resolution;
}

int Screen::SleepTimeout() { return Application::SleepTimeout(); }
void Screen::SetSleepTimeout(int value) { Application::SetSleepTimeout(value); }

}  // namespace engine
