#pragma once
// Application-level state of the running engine.
//
// Quit(code) takes effect at the end of the frame: OnApplicationQuit runs on the
// script components (creation order), then every object is destroyed (OnDisable,
// OnDestroy), then the quit hooks run (preferences are saved there) and the run
// loop returns the code. Pause and focus changes are set by the runner or tests
// and delivered at the start of the next frame; frames go on while paused.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class AsyncOperation;

class Application {
public:
    static constexpr int NeverSleep = -1;
    static constexpr int SystemSetting = -2;

    // The first request wins; later ones are ignored.
    static void Quit(int exitCode = 0);
    static bool QuitRequested();
    // True from the start of the quit sequence on.
    static bool IsQuitting();
    static int ExitCode();

    // Set by the runner or tests; OnApplicationPause/OnApplicationFocus are delivered
    // at the start of the next frame, once per change.
    static void SetPaused(bool paused);
    static bool IsPaused();
    static void SetFocused(bool focused);
    static bool IsFocused();

    // Recorded and logged; nothing is launched.
    static void OpenURL(std::string_view url);
    static std::vector<std::string> OpenedURLs();

    static bool IsEditor() { return false; }
    static bool IsPlaying() { return true; }

    // 60 by default; paces real-time runs only (<= 0: unpaced).
    static int TargetFrameRate();
    static void SetTargetFrameRate(int fps);
    // Screen sleep timeout in seconds, or NeverSleep / SystemSetting; recorded only.
    static int SleepTimeout();
    static void SetSleepTimeout(int value);

    // Garbage collection and finaliser waits have nothing to do here; counted.
    static void CollectGarbage();
    static int GarbageCollections();
    static void WaitForPendingFinalizers();
    static int FinalizerWaits();

    // Asset caches hook in here; UnloadUnusedAssets runs the hooks at once and
    // returns an operation that is already done.
    static int AddUnloadUnusedAssetsHook(std::function<void()> hook);
    static void RemoveUnloadUnusedAssetsHook(int id);
    static std::shared_ptr<AsyncOperation> UnloadUnusedAssets();

    // Run after the objects are torn down at quit (the device layer saves
    // preferences). Hooks belong to the current engine.
    static int AddQuitHook(std::function<void()> hook);
    static void RemoveQuitHook(int id);
};

}  // namespace engine
