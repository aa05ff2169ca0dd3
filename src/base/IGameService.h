#pragma once
// A game service ticked from the application's frame loop (the combat host, the
// time-scale service, the loading screen's service).

#include <string_view>

namespace ZanGame {

class IGameService {
public:
    virtual ~IGameService() = default;

    // The operations in their slot order.
    virtual std::string_view name() const = 0;
    // False: the service cannot start.
    virtual bool Initialize() = 0;
    // Every frame.
    virtual void Update() = 0;
    // Every fixed physics step.
    virtual void FixedUpdate() = 0;
    // Every late update.
    virtual void LateUpdate() = 0;
    virtual void Shutdown() = 0;
    // Part of the interface; the frame loop does not call it.
    virtual void OnAppPause(bool pause) = 0;
};

}  // namespace ZanGame
