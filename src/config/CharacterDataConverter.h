#pragma once
// The converter of polymorphic actions: an action is a JSON object whose string
// member "type" names its registered class ({"type":"RayBulletAction", ...fields});
// the converter turns such a value into an instance of that class and back.
//
// It works on single JSON values (engine::json::Tree). Whole documents are read by
// the JSON reader with CustomJsonUtility's shared settings, which follow the same
// rules; the converter serves code that handles action values one by one (the
// scripts, tools, tests).
//
// The three collections are shared with CustomJsonUtility, not copied.

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "engine/core/Reflection.h"
#include "engine/json/Tree.h"

namespace ZanGame {

using ActionTypeToName = std::map<std::type_index, std::string>;
using ActionNameToType = std::map<std::string, const engine::TypeInfo*, std::less<>>;
using ActionBaseTypes = std::vector<const engine::TypeInfo*>;

// An action built by ReadJson: a complete instance of `type`, or null.
struct ConvertedAction {
    std::shared_ptr<void> object;
    const engine::TypeInfo* type = nullptr;

    explicit operator bool() const { return object != nullptr; }
    // The action as a T (a base or its own class); null when it is none or not a T.
    template <class T>
    std::shared_ptr<T> As() const {
        if (!object || type == nullptr) return nullptr;
        void* t = type->Upcast(object.get(), engine::TypeInfoOf<T>());
        return t ? std::shared_ptr<T>(object, static_cast<T*>(t)) : nullptr;
    }
};

class CharacterDataConverter {
public:
    CharacterDataConverter(std::shared_ptr<ActionTypeToName> typeToName, std::shared_ptr<ActionNameToType> nameToType,
                           std::shared_ptr<ActionBaseTypes> baseTypes);

    // Operations in slot order.

    // The action as a JSON object with "type" (its registered name) as the first
    // member, then its fields. An object whose class has no registered name is
    // written with its fields only (a warning says so).
    engine::json::Tree WriteJson(const void* action, const engine::TypeInfo& type) const;
    template <class T>
    engine::json::Tree WriteJson(const std::shared_ptr<T>& action) const {
        if (!action) return {};
        const engine::TypeInfo* type = engine::TypeRegistry::Find(typeid(*action));
        if (type == nullptr) type = &engine::TypeInfoOf<T>();
        const void* complete = action.get();
        if constexpr (std::is_polymorphic_v<T>) complete = dynamic_cast<const void*>(action.get());
        return WriteJson(complete, *type);
    }

    // One JSON value to an action: null when it is not an object, has no string
    // member "type", or names no registered class (or one that is not a
    // `declared`, when given). The object's members are bound to the class plainly:
    // actions nested inside an action are not resolved (they stay null).
    ConvertedAction ReadJson(const engine::json::Tree& value, const engine::TypeInfo* declared = nullptr) const;

    // True for the action bases and every registered action class.
    bool CanConvert(const engine::TypeInfo& type) const;

    const ActionTypeToName& TypeToName() const { return *typeToName; }
    const ActionNameToType& NameToType() const { return *nameToType; }
    const ActionBaseTypes& BaseTypes() const { return *baseTypes; }

private:
    std::shared_ptr<ActionTypeToName> typeToName;
    std::shared_ptr<ActionNameToType> nameToType;
    std::shared_ptr<ActionBaseTypes> baseTypes;
};

}  // namespace ZanGame
