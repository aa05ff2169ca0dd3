/*
 * Converts single actions between JSON values and objects through shared lookup tables: class to
 * name for writing, name to class for reading. Each direction uses its own table, so a class has
 * to be in both to make the round trip. Input that cannot be converted gives an empty result.
 */
#include "config/CharacterDataConverter.h"

#include "engine/core/Log.h"
#include "engine/json/Reader.h"
#include "engine/json/Writer.h"

namespace ZanGame {

// Null collections become empty ones, so the methods can dereference them unchecked.
CharacterDataConverter::CharacterDataConverter(std::shared_ptr<ActionTypeToName> typeToName_,
                                               std::shared_ptr<ActionNameToType> nameToType_,
                                               std::shared_ptr<ActionBaseTypes> baseTypes_)
    : typeToName(typeToName_ ? std::move(typeToName_) : std::make_shared<ActionTypeToName>()),
      nameToType(nameToType_ ? std::move(nameToType_) : std::make_shared<ActionNameToType>()),
      baseTypes(baseTypes_ ? std::move(baseTypes_) : std::make_shared<ActionBaseTypes>()) {}

// `action` must point to the complete object of exactly `type`, because its fields are reached
// through an untyped pointer.
engine::json::Tree CharacterDataConverter::WriteJson(const void* action, const engine::TypeInfo& type) const {
    if (action == nullptr) return {};
    // The library's own conversion first, then the name in front.
    engine::json::Tree tree;
    // The record is written as text and parsed back to get a tree that a member can be inserted
    // into.
    engine::json::Status status = engine::json::Parse(engine::json::WriteRecord(type, action), tree);
    if (!status) {
        engine::Log::Error("CharacterDataConverter: {0} could not be written: {1}", type.name, status.ToString());
        return {};
    }
    if (!tree.IsObject()) return tree;
    auto it = typeToName->find(std::type_index(*type.cppType));
    if (it == typeToName->end()) {
        engine::Log::Warning("CharacterDataConverter: {0} has no registered name; written without \"type\"",
                             type.qualifiedName);
        return tree;
    }
    tree.InsertFirst("type", it->second);
    return tree;
}

ConvertedAction CharacterDataConverter::ReadJson(const engine::json::Tree& value,
                                                 const engine::TypeInfo* declared) const {
    if (!value.IsObject()) return {};
    const engine::json::Tree* type = nullptr;
    // Of repeated members the last one counts, as for every other member.
    for (const auto& [name, member] : value.GetMembers()) {
        if (name == "type") type = &member;
    }
    if (type == nullptr || !type->IsString()) return {};
    auto it = nameToType->find(type->AsString());
    if (it == nameToType->end()) return {};
    const engine::TypeInfo& cls = *it->second;
    // Tested before anything is created: with GunAction declared, a registered RayBulletAction
    // passes and a JumpAction gives null.
    if (declared != nullptr && !cls.IsA(*declared)) return {};
    std::shared_ptr<void> object = cls.Create();
    if (!object) return {};
    // No settings: the class is bound plainly, nested actions are not resolved.
    engine::json::Status status = engine::json::BindRecord(value, cls, object.get(), nullptr);
    // A partly filled object is dropped here, so callers get a fully bound action or null.
    if (!status) {
        engine::Log::Warning("CharacterDataConverter: a \"{0}\" could not be read: {1}", cls.name, status.ToString());
        return {};
    }
    return ConvertedAction{std::move(object), &cls};
}

// Bases need no registered name. Other classes match by exact class, so an unregistered class
// derived from a base gives false.
bool CharacterDataConverter::CanConvert(const engine::TypeInfo& type) const {
    for (const engine::TypeInfo* base : *baseTypes) {
        if (base->Same(type)) return true;
    }
    return typeToName->count(std::type_index(*type.cppType)) != 0;
}

}  // namespace ZanGame
