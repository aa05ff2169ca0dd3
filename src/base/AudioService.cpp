/*
 * Supplies the shared function-local static instance and a start-up coroutine that suspends once.
 */
#include "base/AudioService.h"

namespace ZanGame {

AudioService& AudioService::Instance() {
    static AudioService instance;
    return instance;
}

engine::Routine AudioService::Initialize() { co_await engine::NextFrame{}; }

}  // namespace ZanGame
