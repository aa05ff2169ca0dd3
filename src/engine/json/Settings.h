#pragma once
// Reader and writer settings for documents holding polymorphic values.
//
// A field declared as std::shared_ptr<Base> whose Base (or the class itself) is known to
// the settings is read and written through a "type" member naming the class:
//
//     json::Settings settings;
//     settings.Register<GunAction, RayBulletAction>("RayBulletAction");
//
// Names are unique across all bases of one Settings, and a class is registered once.

#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "engine/core/Reflection.h"

namespace engine::json {

class Settings {
public:
    struct Entry {
        std::string name;
        const TypeInfo* cls = nullptr;
        const TypeInfo* base = nullptr;
    };

    // Registers `Derived` under `name` for fields declared as `Base` (or as a registered
    // class). False, with an error in the log, for a name or class already registered.
    template <class Base, class Derived>
    bool Register(std::string_view name) {
        static_assert(std::is_base_of_v<Base, Derived>, "the class must derive from the base");
        static_assert(std::is_polymorphic_v<Base>, "polymorphic bases need a virtual function (destructor)");
        return Register(TypeInfoOf<Base>(), TypeInfoOf<Derived>(), name);
    }
    bool Register(const TypeInfo& base, const TypeInfo& cls, std::string_view name);

    // True for the registered bases and classes.
    bool CanConvert(const TypeInfo& type) const;
    // The class registered under exactly this name, or null.
    const Entry* FindName(std::string_view name) const;
    // The entry of the class whose complete type is `type`, or null.
    const Entry* FindClass(const std::type_info& type) const;

    const std::vector<Entry>& Entries() const { return entries_; }
    const std::vector<const TypeInfo*>& Bases() const { return bases_; }

private:
    std::vector<Entry> entries_;
    std::vector<const TypeInfo*> bases_;
};

}  // namespace engine::json
