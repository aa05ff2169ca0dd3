#include "engine/core/Log.h"

int main() {
    engine::Log::Info("zangame: nothing to run yet");
    return 0;
}
