/*
 * Looks strings up by number and puts them on labels. Initialize fills the table from JSON,
 * GetString reads it with the handler as fallback, and LocalizedText::SetStringId writes the
 * result. Nothing notifies labels when the table changes: one that woke before Initialize keeps
 * its old text until SetStringId is called again.
 */
#include "config/LocalizedText.h"

#include <charconv>
#include <system_error>

#include "engine/assets/Asset.h"
#include "engine/assets/TextAsset.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/json/Reader.h"
#include "engine/ui/Text.h"

namespace ZanGame {

namespace {

std::optional<std::int32_t> ParseId(const std::string& text) {
    std::int32_t id = 0;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, id);
    // The whole name must be consumed: "12" gives 12 and "-3" gives -3, while "12a", "+5", " 5"
    // and numbers beyond 32 bits give none.
    if (ec != std::errc() || ptr != end || text.empty()) return std::nullopt;
    return id;
}

}  // namespace

StringTableManager* StringTableManager::Instance() {
    static StringTableManager* instance = new StringTableManager();
    return instance;
}

std::optional<std::string> StringTableManager::GetString(std::int32_t id) const {
    // An entry in the table wins even when its string is empty. The handler returns a plain
    // string, so whatever it answers counts as found.
    if (stringTable) {
        auto it = stringTable->find(id);
        if (it != stringTable->end()) return it->second;
    }
    if (TranslateHandler) return TranslateHandler(id);
    return std::nullopt;
}

bool StringTableManager::Initialize() {
    auto* asset = engine::AssetDatabase::Current().LoadBuiltin<engine::TextAsset>(STRING_TABLE_PATH);
    if (asset == nullptr) {
        engine::Log::Error("StringTableManager: no built-in text asset {0}", STRING_TABLE_PATH);
        return false;
    }
    engine::json::Tree tree;
    const engine::json::Status status = engine::json::Parse(asset->Text(), tree);
    // Both failure checks come before the table is touched, so a failed call leaves earlier
    // entries in place.
    if (!status || !tree.IsObject()) {
        engine::Log::Error("StringTableManager: {0} is not a JSON object{1}", STRING_TABLE_PATH,
                           status ? std::string() : " (" + status.ToString() + ")");
        return false;
    }
    if (!stringTable) stringTable = std::make_unique<std::map<std::int32_t, std::string>>();
    // An id already held is overwritten. "7" and "007" are the same id, and the one read later
    // stays.
    for (const auto& [name, value] : tree.GetMembers()) {
        const std::optional<std::int32_t> id = ParseId(name);
        if (!id || !value.IsString()) {
            engine::Log::Warning("StringTableManager: entry \"{0}\" of {1} skipped (needs a decimal id and a string)",
                                 name, STRING_TABLE_PATH);
            continue;
        }
        (*stringTable)[*id] = value.AsString();
    }
    return true;
}

void StringTableManager::Shutdown() {
    stringTable.reset();
    TranslateHandler = nullptr;
}

void LocalizedText::SetStringId(std::int32_t id) {
    stringId = id;
    const std::optional<std::string> text = StringTableManager::Instance()->GetString(id);
    // With no string for the id the label keeps its text, though stringId has already changed.
    if (!text) return;
    if (auto* label = Owner()->GetComponent<engine::Text>()) label->SetText(*text);
}

bool RegisterLocalizedTextComponent() {
    return engine::ComponentRegistry::Register<LocalizedText>("LocalizedText");
}

}  // namespace ZanGame
