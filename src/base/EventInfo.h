#pragma once
// The payload of an event: a read-only copy of the values given to the constructor.
// A value may be empty (null).
//
//     EventInfo info({std::string("device_active")});
//     info.Count();                    // 1
//     info.Param<std::string>(0);      // points at "device_active"
//     info.Param<std::string>(1);      // null: past the end

#include <any>
#include <cstddef>
#include <typeinfo>
#include <vector>

namespace ZanGame {

class EventInfo {
public:
    // No values.
    EventInfo() = default;
    explicit EventInfo(std::vector<std::any> values) : array_(std::move(values)) {}

    int Count() const { return static_cast<int>(array_.size()); }

    // The value at `index` for 0 <= index < Count(), otherwise an empty (null) value.
    const std::any& operator[](int index) const;

    // The value at `index` as a T; null when the index is out of range or the value
    // is null. A value of another type throws std::bad_any_cast (the bus logs it).
    template <class T>
    const T* Param(int index) const {
        const std::any& value = (*this)[index];
        if (!value.has_value()) return nullptr;
        if (value.type() != typeid(T)) throw std::bad_any_cast();
        return std::any_cast<T>(&value);
    }

private:
    std::vector<std::any> array_;
};

}  // namespace ZanGame
