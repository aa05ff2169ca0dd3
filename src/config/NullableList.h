#pragma once
// A list field of a configuration record that may be absent: a JSON member that is
// missing (or null) leaves it absent, an array (even an empty one) makes it present.
// The reflection layer sees it as an ordinary list, so JSON, the scripts and tests read
// and write it like a std::vector; a write of any list makes it present.
//
//     struct MonsterInfo : InfoData { NullableList<std::int32_t> themes; };
//     if (!info.themes.has_value()) ...        // the record names no themes
//     for (int theme : info.themes.values()) ...

#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

#include "engine/core/Reflection.h"

namespace ZanGame {

template <class T>
class NullableList {
public:
    NullableList() = default;
    // A present list.
    NullableList(std::vector<T> values) : present_(true), values_(std::move(values)) {}

    bool has_value() const { return present_; }
    // The elements; empty when absent.
    const std::vector<T>& values() const { return values_; }
    // The elements, or null when the list is absent.
    const std::vector<T>* get() const { return present_ ? &values_ : nullptr; }
    void reset() {
        present_ = false;
        values_.clear();
    }

    bool operator==(const NullableList&) const = default;

private:
    struct Ops {
        static std::size_t Size(const void* a) { return static_cast<const NullableList*>(a)->values_.size(); }
        static void Resize(void* a, std::size_t n) {
            auto* list = static_cast<NullableList*>(a);
            list->present_ = true;
            list->values_.clear();
            list->values_.resize(n);
        }
        static void* At(void* a, std::size_t i) {
            return std::addressof(static_cast<NullableList*>(a)->values_[i]);
        }
    };
    static_assert(!std::is_same_v<T, bool>, "lists of bool are not nullable lists");
    static constexpr engine::ArrayOps kOps{&Ops::Size, &Ops::Resize, &Ops::At, nullptr, nullptr};

    friend constexpr engine::ValueType ZanCustomValueType(engine::TypeTag<NullableList>) {
        engine::ValueType v{};
        v.kind = engine::FieldKind::Array;
        v.cppType = &engine::reflect_detail::CppTypeOf<NullableList>;
        v.element = &engine::reflect_detail::kValueType<T>;
        v.array = &kOps;
        return v;
    }

    bool present_ = false;
    std::vector<T> values_;
};

}  // namespace ZanGame
