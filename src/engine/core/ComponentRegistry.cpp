/*
 * Holds the process-wide registry that finds component types by name or by C++ class. Add fills
 * both maps: the first registration names the type and enters it by class, and later names become
 * aliases in the name map alone. Subclass questions between types are answered here too, from a
 * cache.
 */
#include "engine/core/ComponentRegistry.h"

#include <cxxabi.h>

#include <algorithm>
#include <cstdlib>
#include <map>

#include "engine/core/Log.h"

namespace engine {

namespace {

struct RegistryState {
    // std::less<> lets find take a string_view without building a string.
    std::map<std::string, ComponentType*, std::less<>> byName;
    std::map<std::type_index, ComponentType*> byType;
};

RegistryState& State() {
    // Built on first use, so static registrations can run in any order, and never deleted, so it
    // remains usable during static destruction.
    static RegistryState* state = new RegistryState();
    return *state;
}

std::string Demangle(const char* name) {
    int status = 0;
    // The returned buffer is allocated with malloc, hence the free below; on failure the raw name
    // is used.
    char* text = abi::__cxa_demangle(name, nullptr, nullptr, &status);
    std::string result = (status == 0 && text) ? text : name;
    std::free(text);
    return result;
}

}  // namespace

namespace detail {

std::size_t NextLookupKey() {
    static std::size_t next = 0;
    return next++;
}

}  // namespace detail

ComponentType::ComponentType(std::type_index type, bool (*isInstance)(const Component*),
                             std::unique_ptr<Component> (*create)(), std::size_t key)
    : name_(Demangle(type.name())), type_(type), isInstance_(isInstance), create_(create), key_(key) {}

bool ComponentType::Is(const ComponentType& other, const Component* c) const {
    // This refers into the isA_ vector of this type, so nothing may grow that vector before the
    // write below. The answer is kept for later components, so c must be a real instance of this
    // type.
    signed char& known = CachedIs(other.key_);
    if (known == 0) known = other.IsInstance(c) ? 1 : -1;
    return known > 0;
}

bool ComponentRegistry::Add(ComponentType& type, std::string_view name) {
    if (name.empty()) {
        Log::Error("ComponentRegistry: empty name for {0}", type.Name());
        return false;
    }
    RegistryState& s = State();
    auto it = s.byName.find(name);
    if (it != s.byName.end()) {
        if (it->second == &type) return true;
        Log::Error("ComponentRegistry: the name '{0}' is already taken by {1}", name, it->second->Name());
        return false;
    }
    s.byName.emplace(std::string(name), &type);
    if (!type.registered_) {
        type.registered_ = true;
        type.name_ = std::string(name);
        s.byType.emplace(type.type_, &type);
    }
    return true;
}

const ComponentType* ComponentRegistry::Find(std::string_view name) {
    RegistryState& s = State();
    auto it = s.byName.find(name);
    return it == s.byName.end() ? nullptr : it->second;
}

const ComponentType* ComponentRegistry::Find(std::type_index type) {
    RegistryState& s = State();
    auto it = s.byType.find(type);
    return it == s.byType.end() ? nullptr : it->second;
}

std::vector<std::string> ComponentRegistry::Names() {
    std::vector<std::string> names;
    // The map iterates in key order, which gives the sorted result; aliases are listed too.
    for (const auto& [name, type] : State().byName) names.push_back(name);
    return names;
}

}  // namespace engine
