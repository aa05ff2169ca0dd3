#pragma once
// Handle<T>: a generation-checked weak reference to an Object (scene object,
// component or asset). Keep a Handle for anything referenced beyond the current
// call; raw pointers are for the duration of a call only.
//
// - The truth test says whether the target still lives; Get() and -> give the
//   target or nullptr once it has been removed.
// - == compares targets: two handles to the same live object are equal, and a
//   handle whose target is gone equals none (a default handle, nullptr).
// - std::hash and std::equal_to use the handle's identity (slot and generation),
//   which does not change when the target dies, so unordered containers keyed by
//   handles stay consistent: a dead key is still found by the handle it was
//   inserted with, and two different dead keys stay two entries.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <type_traits>

#include "engine/core/Object.h"

namespace engine {

template <class T>
class Handle {
public:
    using element_type = T;

    Handle() noexcept = default;
    Handle(std::nullptr_t) noexcept {}
    // From a raw pointer; a null or dead object gives none.
    Handle(T* object) noexcept { Assign(object); }
    template <class U>
        requires(std::is_convertible_v<U*, T*> && !std::is_same_v<U, T>)
    Handle(const Handle<U>& other) noexcept : index_(other.index_), generation_(other.generation_) {}

    T* Get() const noexcept {
        Object* o = detail::LookupObject(index_, generation_);
        return o ? static_cast<T*>(o) : nullptr;
    }
    T* operator->() const noexcept { return Get(); }
    T& operator*() const noexcept { return *Get(); }
    explicit operator bool() const noexcept { return detail::LookupObject(index_, generation_) != nullptr; }
    bool IsAlive() const noexcept { return static_cast<bool>(*this); }

    void Reset() noexcept { index_ = generation_ = 0; }

    // Stable identity of the handle (0 for a handle created from none).
    uint64_t Key() const noexcept { return (uint64_t(index_) << 32) | generation_; }

    template <class U>
    bool operator==(const Handle<U>& other) const noexcept {
        return detail::LookupObject(index_, generation_) ==
               detail::LookupObject(other.index_, other.generation_);
    }
    bool operator==(std::nullptr_t) const noexcept { return !*this; }
    bool operator==(const Object* object) const noexcept {
        return detail::LookupObject(index_, generation_) == object;
    }

private:
    template <class U>
    friend class Handle;

    void Assign(T* object) noexcept {
        const Object* o = object;
        if (o && o->IsAlive()) {
            index_ = o->slot_;
            generation_ = o->generation_;
        }
    }

    uint32_t index_ = 0;
    uint32_t generation_ = 0;
};

// Handle<Base> to Handle<Derived>; none when the target is not a Derived.
template <class To, class From>
Handle<To> HandleCast(const Handle<From>& from) {
    return Handle<To>(dynamic_cast<To*>(from.Get()));
}

}  // namespace engine

template <class T>
struct std::hash<engine::Handle<T>> {
    size_t operator()(const engine::Handle<T>& h) const noexcept { return std::hash<uint64_t>()(h.Key()); }
};

template <class T>
struct std::equal_to<engine::Handle<T>> {
    bool operator()(const engine::Handle<T>& a, const engine::Handle<T>& b) const noexcept {
        return a.Key() == b.Key();
    }
};
