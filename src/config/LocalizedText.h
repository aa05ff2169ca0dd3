#pragma once
// Texts by number: StringTableManager holds a table from ids to strings (read from the
// built-in text asset "Config/StringTable", a JSON object whose member names are decimal
// ids), or answers through a handler; LocalizedText shows the string of its id in the
// text component of its scene object.
//
//     StringTableManager::Instance()->Initialize();        // reads the table
//     object->AddComponent<LocalizedText>()->SetStringId(12);
//
// Nothing in the game calls Initialize or sets the handler, so a LocalizedText shows
// nothing until someone does. Main thread only.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/Reflection.h"
#include "engine/core/ScriptComponent.h"

namespace ZanGame {

class StringTableManager {
public:
    static constexpr const char* STRING_TABLE_PATH = "Config/StringTable";

    // Created on first use, with no table.
    static StringTableManager* Instance();

    // Absent until Initialize.
    std::unique_ptr<std::map<std::int32_t, std::string>> stringTable;
    std::function<std::string(std::int32_t)> TranslateHandler;

    // The table's string for that id, else the handler's answer, else none.
    std::optional<std::string> GetString(std::int32_t id) const;
    // Reads the table from the built-in resources, adding to the table held (created when
    // absent). Members whose name is not a decimal id in the int range or whose value is
    // not a string are skipped with a warning. False (logged) when the asset is missing
    // or is not a JSON object.
    bool Initialize();
    // Drops the table and the handler.
    void Shutdown();
};

class LocalizedText : public engine::ScriptComponent {
public:
    std::int32_t stringId = 0;

    void Awake() override { SetStringId(stringId); }
    // Stores the id and, when the table manager has a string for it, writes it into the
    // text component of this scene object.
    void SetStringId(std::int32_t id);
};
ZAN_COMPONENT(LocalizedText, engine::ScriptComponent, (stringId, "stringId"))

// Registers LocalizedText with the component registry. Safe to call more than once.
bool RegisterLocalizedTextComponent();

}  // namespace ZanGame
