#pragma once
// What the combat HUD reads of the application object (which lives above this layer):
// the fast-combat flag, the HP text flag and the UI canvas the scripts' screens lie
// under. The application object installs the readers when it is made; without them the
// HUD runs as in the normal case (fast combat off, HP texts on, no UI canvas).
//
//     HudAppLinks::Install({.fastCombat = [] { return app->FastCombat; }, ...});
//
// Main thread only.

#include <functional>

namespace engine {
class Canvas;
}

namespace ZanGame {

class HudAppLinks {
public:
    struct Readers {
        std::function<bool()> fastCombat;
        std::function<bool()> isShowBlood;
        std::function<engine::Canvas*()> uiCanvas;
    };

    static void Install(Readers readers);
    static void Reset();

    // App::FastCombat; false without a reader.
    static bool FastCombat();
    // App::isShowBlood; true without a reader.
    static bool isShowBlood();
    // App::UICanvas; null without a reader.
    static engine::Canvas* UICanvas();
};

}  // namespace ZanGame
