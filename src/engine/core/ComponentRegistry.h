#pragma once
// Component types by name: one registry shared by AddComponent-by-name, template
// loading and the Lua bridge.
//
// Registering a type is one line, either a call at start-up
//     engine::ComponentRegistry::Register<MyComponent>("MyComponent");
// or, at namespace scope in the component's .cpp,
//     ZAN_REGISTER_COMPONENT(MyComponent);
// (a static registration only runs when the linker keeps that object file; code in
// static libraries that nothing else references should use the explicit call).

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <type_traits>
#include <vector>

namespace engine {

class Component;

namespace detail {
// A small number per C++ class asked about in component lookups (the index of the
// lookup caches below), handed out on first use.
std::size_t NextLookupKey();
template <class T>
std::size_t LookupKey() {
    static const std::size_t key = NextLookupKey();
    return key;
}
}  // namespace detail

// Run-time description of one component class.
class ComponentType {
public:
    // The registered name, or the C++ name until the type is registered.
    const std::string& Name() const { return name_; }
    std::type_index TypeIndex() const { return type_; }
    // True when the component is of this class or a subclass of it.
    bool IsInstance(const Component* component) const { return component && isInstance_(component); }
    // True when the class can be created without arguments (by name, by type).
    bool CanCreate() const { return create_ != nullptr; }
    bool IsRegistered() const { return registered_; }

    // Whether a component of this type (its most derived class) is a T, for `c`, a
    // component of this type. Answered by one dynamic_cast per pair of classes, then
    // from a per-type table, so lookups on the hot paths do not cast per component.
    template <class T>
    bool Is(const Component* c) const;
    // The same for another registered type (subclasses match).
    bool Is(const ComponentType& other, const Component* c) const;

    template <class T>
    static const ComponentType& Of() {
        return Mutable<T>();
    }

private:
    friend class ComponentRegistry;
    friend class SceneObject;
    friend class Engine;

    ComponentType(std::type_index type, bool (*isInstance)(const Component*), std::unique_ptr<Component> (*create)(),
                  std::size_t key);

    // -1 not a, 1 is a, 0 not known yet; by lookup key.
    signed char& CachedIs(std::size_t key) const {
        if (key >= isA_.size()) isA_.resize(key + 1, 0);
        return isA_[key];
    }

    template <class T>
    static ComponentType& Mutable() {
        static ComponentType type(
            typeid(T), [](const Component* c) { return dynamic_cast<const T*>(c) != nullptr; },
            CreatorOf<T>(), detail::LookupKey<T>());
        return type;
    }
    template <class T>
    static auto CreatorOf() -> std::unique_ptr<Component> (*)() {
        if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>) {
            return []() -> std::unique_ptr<Component> { return std::make_unique<T>(); };
        } else {
            return nullptr;
        }
    }

    std::string name_;
    std::type_index type_;
    bool (*isInstance_)(const Component*);
    std::unique_ptr<Component> (*create_)();
    bool registered_ = false;
    // Which per-frame callbacks the class overrides (script components), found
    // from the first instance.
    mutable bool overridesKnown_ = false;
    mutable uint32_t overrides_ = 0;
    std::size_t key_ = 0;
    mutable std::vector<signed char> isA_;
};

template <class T>
bool ComponentType::Is(const Component* c) const {
    signed char& known = CachedIs(detail::LookupKey<T>());
    if (known == 0) known = dynamic_cast<const T*>(c) != nullptr ? 1 : -1;
    return known > 0;
}

class ComponentRegistry {
public:
    // Registers T under name. A name taken by another type is refused (logged,
    // false); registering the same type again, also under a second name, is fine.
    template <class T>
    static bool Register(std::string_view name) {
        static_assert(std::is_base_of_v<Component, T>, "only components can be registered");
        return Add(ComponentType::Mutable<T>(), name);
    }

    // The type registered under name (exact, case-sensitive), or null.
    static const ComponentType* Find(std::string_view name);
    // The registered type of a C++ class, or null.
    static const ComponentType* Find(std::type_index type);
    template <class T>
    static const ComponentType* Find() {
        return Find(std::type_index(typeid(T)));
    }
    // Every registered name, sorted.
    static std::vector<std::string> Names();

private:
    static bool Add(ComponentType& type, std::string_view name);
};

}  // namespace engine

#define ZAN_REGISTER_COMPONENT(Type)                                                   \
    [[maybe_unused]] static const bool zanComponentRegistered_##Type = \
        ::engine::ComponentRegistry::Register<Type>(#Type)
