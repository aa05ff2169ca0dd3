/*
 * Keeps application-wide state in the app_ record of the current Engine, so a call acts on
 * whichever engine is current. Quit, pause and focus calls only record a request: the setters
 * queue changes without touching the fields that IsPaused and IsFocused read. Unload hooks are run
 * from here, while quit hooks are only stored and removed.
 */
#include "engine/core/Application.h"

#include <algorithm>

#include "engine/core/AsyncOperation.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace engine {

namespace {

// Keeps the order of the remaining hooks; an unknown id changes nothing.
void RemoveById(std::vector<std::pair<int, std::function<void()>>>& hooks, int id) {
    hooks.erase(std::remove_if(hooks.begin(), hooks.end(), [id](const auto& h) { return h.first == id; }),
                hooks.end());
}

}  // namespace

void Application::Quit(int exitCode) {
    Engine& e = Engine::Current();
    // Testing both flags keeps the first exit code even during the quit sequence: Quit(1) followed
    // by Quit(2) leaves 1.
    if (e.app_.quitRequested || e.app_.quitting) return;
    e.app_.quitRequested = true;
    e.app_.exitCode = exitCode;
    Log::Info("Application: quit requested (code {0})", exitCode);
}

bool Application::QuitRequested() { return Engine::Current().app_.quitRequested; }
bool Application::IsQuitting() { return Engine::Current().app_.quitting; }
int Application::ExitCode() { return Engine::Current().app_.exitCode; }

void Application::SetPaused(bool paused) {
    Engine& e = Engine::Current();
    // Compares with the last queued value, not the delivered one. Starting unpaused, true then
    // false before delivery queues both changes; a test against paused would drop the false and
    // leave the application paused.
    if (e.app_.lastQueuedPause == paused) return;
    e.app_.lastQueuedPause = paused;
    // The first element tells the kinds apart, true for pause and false for focus, so one list
    // keeps their relative order.
    e.app_.pendingStates.emplace_back(true, paused);
}

bool Application::IsPaused() { return Engine::Current().app_.paused; }

void Application::SetFocused(bool focused) {
    Engine& e = Engine::Current();
    if (e.app_.lastQueuedFocus == focused) return;
    e.app_.lastQueuedFocus = focused;
    e.app_.pendingStates.emplace_back(false, focused);
}

bool Application::IsFocused() { return Engine::Current().app_.focused; }

void Application::OpenURL(std::string_view url) {
    Engine::Current().app_.openedUrls.emplace_back(url);
    Log::Info("Application: OpenURL {0} (not launched)", url);
}

std::vector<std::string> Application::OpenedURLs() { return Engine::Current().app_.openedUrls; }

int Application::TargetFrameRate() { return Engine::Current().app_.targetFrameRate; }
void Application::SetTargetFrameRate(int fps) { Engine::Current().app_.targetFrameRate = fps; }
int Application::SleepTimeout() { return Engine::Current().app_.sleepTimeout; }
void Application::SetSleepTimeout(int value) { Engine::Current().app_.sleepTimeout = value; }

void Application::CollectGarbage() { ++Engine::Current().app_.gcCount; }
int Application::GarbageCollections() { return Engine::Current().app_.gcCount; }
void Application::WaitForPendingFinalizers() { ++Engine::Current().app_.finalizerWaits; }
int Application::FinalizerWaits() { return Engine::Current().app_.finalizerWaits; }

int Application::AddUnloadUnusedAssetsHook(std::function<void()> hook) {
    Engine& e = Engine::Current();
    // Both hook lists draw from this counter, so passing a quit hook's id to the unload remover
    // matches nothing.
    int id = e.app_.nextHookId++;
    e.app_.unloadHooks.emplace_back(id, std::move(hook));
    return id;
}

void Application::RemoveUnloadUnusedAssetsHook(int id) { RemoveById(Engine::Current().app_.unloadHooks, id); }

std::shared_ptr<AsyncOperation> Application::UnloadUnusedAssets() {
    // Because of the copy, a hook removed by an earlier one still runs in this pass, and one added
    // during it waits for the next call.
    auto hooks = Engine::Current().app_.unloadHooks;  // a hook may remove itself
    for (auto& [id, hook] : hooks) {
        try {
            if (hook) hook();
        } catch (const std::exception& ex) {
            Log::Error("Exception in an unload-unused-assets hook: {0}", ex.what());
        } catch (...) {
            Log::Error("Exception in an unload-unused-assets hook: unknown exception");
        }
    }
    auto op = std::make_shared<AsyncOperation>();
    op->MarkDone();
    return op;
}

int Application::AddQuitHook(std::function<void()> hook) {
    Engine& e = Engine::Current();
    int id = e.app_.nextHookId++;
    e.app_.quitHooks.emplace_back(id, std::move(hook));
    return id;
}

void Application::RemoveQuitHook(int id) { RemoveById(Engine::Current().app_.quitHooks, id); }

}  // namespace engine
