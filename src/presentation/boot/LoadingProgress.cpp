#include "presentation/boot/LoadingProgress.h"

#include "assets/GameLoadingService.h"
#include "engine/core/Handle.h"

namespace ZanGame {

namespace {

// A handler raising one event of the view while the view lives; nothing once it is
// gone, and nothing while the event has no subscriber.
template <class... A>
auto Raiser(LoadingProgress* view, engine::Event<A...> LoadingProgress::*event) {
    return [self = engine::Handle<LoadingProgress>(view), event](A... args) {
        LoadingProgress* live = self.Get();
        if (live == nullptr) return;
        const engine::Event<A...>& e = live->*event;
        if (e.Empty()) return;
        e.Raise(args...);
    };
}

}  // namespace

void LoadingProgress::Awake() {
    GameLoadingService* service = GameLoadingService::Instance();
    if (service == nullptr) return;
    service->loadingStartCb = Raiser(this, &LoadingProgress::OnLoadingStart);
    service->loadingProgressCb = Raiser(this, &LoadingProgress::OnLoadingProgress);
    service->loadingReadyCb = Raiser(this, &LoadingProgress::OnLoadingReady);
    service->loadingCompleteCb = Raiser(this, &LoadingProgress::OnLoadingComplete);
    service->loadedGameStartCb = Raiser(this, &LoadingProgress::OnLoadedGameStart);
}

void LoadingProgress::OnDestroy() {
    OnLoadingStart.Clear();
    OnLoadingProgress.Clear();
    OnLoadingReady.Clear();
    OnLoadingComplete.Clear();
    OnLoadedGameStart.Clear();
}

}  // namespace ZanGame
