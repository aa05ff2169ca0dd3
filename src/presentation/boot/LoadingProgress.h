#pragma once
// The loading screen's link to the loading service: at its creation it takes over the
// five callbacks of GameLoadingService::Instance() and raises each as an event the
// scripts subscribe to:
//
//     loadingStartCb      -> OnLoadingStart
//     loadingProgressCb   -> OnLoadingProgress(whole percent)
//     loadingReadyCb      -> OnLoadingReady
//     loadingCompleteCb   -> OnLoadingComplete
//     loadedGameStartCb   -> OnLoadedGameStart (fired by the combat host)
//
// A later LoadingProgress takes the callbacks over. When this one is destroyed it clears
// its five events; the callbacks it installed stay with the service and do nothing from
// then on. Main thread only.

#include "engine/core/Event.h"
#include "engine/core/Reflection.h"
#include "engine/core/ScriptComponent.h"

namespace ZanGame {

class LoadingProgress : public engine::ScriptComponent {
public:
    engine::Event<> OnLoadingStart;
    engine::Event<int> OnLoadingProgress;
    engine::Event<> OnLoadingReady;
    engine::Event<> OnLoadingComplete;
    engine::Event<> OnLoadedGameStart;

    // Installs the five handlers on the loading service.
    void Awake() override;
    // Clears the five events.
    void OnDestroy() override;
};
ZAN_COMPONENT(LoadingProgress, engine::ScriptComponent)

}  // namespace ZanGame
