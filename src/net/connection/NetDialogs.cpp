/*
 * Routes the disconnect dialog to an installed replacement function, or to ComfirmTipsUtils when
 * none is set.
 */
#include "net/connection/NetDialogs.h"

#include "presentation/dialogs/ComfirmTipsUtils.h"

namespace ZanGame {

namespace {

// An empty function means that the default is in use.
std::function<void()>& Override() {
    static std::function<void()> show;
    return show;
}

void DefaultShow() { ComfirmTipsUtils::ShowDisconnectTips(); }

}  // namespace

void NetDialogs::ShowDisconnectTips() {
    if (Override()) {
        Override()();
        return;
    }
    DefaultShow();
}

void NetDialogs::SetShowDisconnectTips(std::function<void()> show) { Override() = std::move(show); }

}  // namespace ZanGame
