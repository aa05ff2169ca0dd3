#pragma once
// The screen: its size in pixels (the current resolution), the safe area and the
// display settings the game asks for. Nothing is shown; the state is what a real
// display would report.
//
// The starting size comes from the device settings of the installed DeviceServices
// (read when the screen is first asked in an engine), else from the project
// settings' screen section (1280 x 720 by default). SetResolution applies at once: the next Width()/Height() read
// the new size, and so does every camera that renders to the screen.
//
// Settings keys (all optional):
//     screen.width        starting width in pixels                    [project settings]
//     screen.height       starting height in pixels                   [project settings]
//     screen.refreshRate  refresh rate in Hz                          [60]
//     screen.dpi          dots per inch                               [160]
//     screen.safeArea     "x,y,width,height" in pixels                [the whole screen]
//
//     engine::Screen::SetResolution(864, 1536, true);
//     engine::Screen::Width();   // 864

#include <string>

#include "engine/core/Rect.h"

namespace engine {

struct Resolution {
    int width = 0;
    int height = 0;
    int refreshRate = 60;

    bool operator==(const Resolution& o) const {
        return width == o.width && height == o.height && refreshRate == o.refreshRate;
    }
    // "864 x 1536 @ 60Hz"
    std::string ToString() const;
};

enum class FullScreenMode { ExclusiveFullScreen, FullScreenWindow, MaximizedWindow, Windowed };

class Screen {
public:
    // The current resolution's width and height.
    static int Width();
    static int Height();
    static Resolution CurrentResolution();
    // Applies at once. Sizes below 1 are logged and refused. `fullScreen` true picks
    // the full-screen window mode, false windowed.
    static void SetResolution(int width, int height, bool fullScreen, int refreshRate = 0);
    static void SetResolution(int width, int height, FullScreenMode mode, int refreshRate = 0);
    static bool FullScreen();
    static void SetFullScreen(bool fullScreen);
    static FullScreenMode GetFullScreenMode();
    // How many times SetResolution changed the resolution (for tests and summaries).
    static int ResolutionChanges();

    static float Dpi();

    // The safe area in pixels: from settings when set (given for the starting size,
    // clipped to the screen), else the whole screen. After a resolution change it is
    // scaled with the screen.
    static Rect SafeArea();
    // Overrides the safe area with pixels of the current resolution; an empty
    // rectangle goes back to the setting (or the whole screen).
    static void SetSafeArea(Rect area);

    // Forwarded to the application: seconds, or Application::NeverSleep.
    static int SleepTimeout();
    static void SetSleepTimeout(int value);
};

}  // namespace engine
