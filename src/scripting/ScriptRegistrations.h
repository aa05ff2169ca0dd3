#pragma once
// Lua functions that scripts registered with native code, taken back when their VM
// closes. A registration is any record with a `function` member (an
// engine::LuaFunctionRef) that an export area keeps in a list beside what it registered.
//
//     void Release(engine::LuaVm& vm) {
//         ReleaseRegistrations(Registrations(), vm, [](Registration& r) { Unregister(r); });
//     }
//
// Kept are the registrations whose function lives in another VM that is still open;
// every other one (of the closing VM, empty, or of a VM already closed) is handed to
// `unregister` and dropped from the list. The order of the kept ones stays.

#include <utility>
#include <vector>

#include "engine/lua/LuaValue.h"

namespace ZanGame {

template <class Registration, class Unregister>
void ReleaseRegistrations(std::vector<Registration>& list, const engine::LuaVm& vm, Unregister&& unregister) {
    std::vector<Registration> kept;
    for (Registration& r : list) {
        if (r.function.Vm() != &vm && !r.function.IsEmpty() && r.function.IsValid()) {
            kept.push_back(std::move(r));
            continue;
        }
        unregister(r);
    }
    list = std::move(kept);
}

}  // namespace ZanGame
