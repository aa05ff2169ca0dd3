/*
 * Keeps the creation-ordered registry behind Singleton<T>: Instance() asks MayCreate, then Track
 * appends an entry, and DestroyInstance() takes it out through Untrack. DestroyAll works from the
 * back, so with A created before B, B goes first. No lock guards the registry.
 */
#include "base/Singleton.h"

#include <cxxabi.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/core/Dispatcher.h"
#include "engine/core/Log.h"

namespace ZanGame {

namespace {

// Type-erased entry: key is the address of the class's static instance pointer, which stays valid
// after that pointer is set to null.
struct LiveSingleton {
    const void* key;
    void (*destroy)();
};

// Never freed: singletons may be asked for during static teardown.
std::vector<LiveSingleton>& Live() {
    static auto* live = new std::vector<LiveSingleton>();
    return *live;
}

std::string TypeName(const std::type_info& type) {
    int status = 0;
    // The result is allocated with malloc, hence std::free; on failure it is null, which free
    // accepts, and the mangled name is used.
    char* text = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string name = (status == 0 && text != nullptr) ? std::string(text) : std::string(type.name());
    std::free(text);
    return name;
}

}  // namespace

namespace singleton_detail {

bool MayCreate(const std::type_info& type) {
    if (engine::Dispatcher::IsMainThread()) return true;
    engine::Log::Error("Singleton {0} must be created on the main thread; the creation was refused",
                       TypeName(type));
    return false;
}

void Track(const void* key, void (*destroy)()) { Live().push_back(LiveSingleton{key, destroy}); }

void Untrack(const void* key) {
    auto& live = Live();
    for (auto it = live.begin(); it != live.end(); ++it) {
        if (it->key == key) {
            live.erase(it);
            return;
        }
    }
}

}  // namespace singleton_detail

void Singletons::DestroyAll() {
    auto& live = Live();
    while (!live.empty()) {
        // DestroyInstance untracks the entry; an UnInit may create or destroy others.
        LiveSingleton last = live.back();
        last.destroy();
        // Without this pop, a refused destroy would leave its entry last and the loop would never
        // end.
        if (!live.empty() && live.back().key == last.key) live.pop_back();  // destroy refused (re-entered)
    }
}

int Singletons::LiveCount() { return static_cast<int>(Live().size()); }

}  // namespace ZanGame
