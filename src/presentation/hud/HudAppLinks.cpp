/*
 * Keeps one set of reader callbacks in a function-local static: Install replaces the whole set, so
 * a reader left out falls back to its default, and queries call their reader anew each time.
 */
#include "presentation/hud/HudAppLinks.h"

namespace ZanGame {

namespace {

HudAppLinks::Readers& State() {
    static HudAppLinks::Readers readers;
    return readers;
}

}  // namespace

void HudAppLinks::Install(Readers readers) { State() = std::move(readers); }

void HudAppLinks::Reset() { State() = Readers{}; }

bool HudAppLinks::FastCombat() { return State().fastCombat ? State().fastCombat() : false; }

bool HudAppLinks::isShowBlood() { return State().isShowBlood ? State().isShowBlood() : true; }

engine::Canvas* HudAppLinks::UICanvas() { return State().uiCanvas ? State().uiCanvas() : nullptr; }

}  // namespace ZanGame
