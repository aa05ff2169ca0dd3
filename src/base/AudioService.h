#pragma once
// The service of a sound-bank middleware the game once used. Its start-up routine waits
// one frame and ends; the bank, switch, state, event and parameter operations do
// nothing, because sound is played by the sound player and its clips. Nothing starts it.
//
//     host->StartRoutine(AudioService::Instance().Initialize());

#include <string>

#include "base/IService.h"
#include "engine/core/Routine.h"

namespace engine {
class SceneObject;
}

namespace ZanGame {

class AudioService : public IService {
public:
    // The one instance, made on first use.
    static AudioService& Instance();

    engine::Routine Initialize() override;
    void Shutdown() override {}

    void LoadInitBank(bool /*doReset*/) {}
    void LoadBank(const std::string& /*name*/, bool /*decodeBank*/, bool /*saveDecodedBank*/) {}
    void UnloaddBank(const std::string& /*name*/) {}
    void SetSwitch(const std::string& /*switchGroup*/, const std::string& /*switchState*/,
                   engine::SceneObject* /*go*/) {}
    void SetState(const std::string& /*stateGroup*/, const std::string& /*state*/) {}
    void TriggerEvent(const std::string& /*eventName*/, engine::SceneObject* /*go*/) {}
    void SetRTPCValue(const std::string& /*name*/, float /*value*/) {}
    void SetRTPCValue(const std::string& /*name*/, float /*value*/, engine::SceneObject* /*go*/) {}
};

}  // namespace ZanGame
