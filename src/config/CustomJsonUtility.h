#pragma once
// The JSON reader settings shared by every document that holds polymorphic action
// lists (gun timelines, behaviour timelines, props parameters), and the converter
// that maps an action's "type" name to its class.
//
// The names are registered when the single instance is created, from three maps read
// in this order: the gun actions, the behaviour actions, the props actions (see
// CustomJsonUtility.cpp). A name is unique across the maps and a class is registered
// once; a repeated one is logged as an error and left out.
//
// The settings write no type names of the JSON library's own and leave out null
// values; the action classes are read and written through their "type" member.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>

#include "base/Singleton.h"
#include "config/CharacterDataConverter.h"
#include "engine/core/Log.h"
#include "engine/json/Reader.h"
#include "engine/json/Settings.h"
#include "engine/json/Writer.h"

namespace ZanGame {

class CustomJsonUtility : public Singleton<CustomJsonUtility> {
public:
    CustomJsonUtility();

    // Registers Derived under `name` for fields declared as Base (one of the action
    // bases). False (logged) for a name or class registered already.
    template <class Base, class Derived>
    bool Register(std::string_view name) {
        return Register(engine::TypeInfoOf<Base>(), engine::TypeInfoOf<Derived>(), name);
    }
    bool Register(const engine::TypeInfo& base, const engine::TypeInfo& cls, std::string_view name);

    // The library's writer and reader with the shared settings.
    template <class T>
    std::string SerializeData(const T& data) const {
        engine::json::WriteOptions options;
        options.omitNulls = true;
        options.settings = jsonSerializerSettings.get();
        return engine::json::Write(data, options);
    }
    // None (and an error in the log) when the text does not read as a T.
    template <class T>
    std::optional<T> DeserializeData(std::string_view json) const {
        T out{};
        engine::json::Status status = engine::json::Read(json, out, jsonSerializerSettings.get());
        if (!status) {
            engine::Log::Error("CustomJsonUtility: the text does not read as the type: {0}", status.ToString());
            return std::nullopt;
        }
        return out;
    }

    // The singleton hook: drops the settings and the converter and empties and drops
    // the three collections.
    void UnInit() override;

    std::shared_ptr<ActionTypeToName> typeToName;
    std::shared_ptr<ActionNameToType> nameToType;
    std::shared_ptr<ActionBaseTypes> baseTypes;
    std::shared_ptr<engine::json::Settings> jsonSerializerSettings;
    std::shared_ptr<CharacterDataConverter> characterDataConverter;
};

}  // namespace ZanGame
