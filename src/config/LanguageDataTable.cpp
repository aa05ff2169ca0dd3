/*
 * Parses a text table of localised values and answers lookups in it. Analysis splits the text into
 * lines, takes the first as column keys, reads the marker rows for notes, defaults and types, and
 * treats the rest as data rows keyed by their first cell. Malformed input throws DataTableError
 * with the stage, line, column and key reached so far. Each row keeps a plain pointer to its
 * table, because GetString falls back to the table's defaults, so the table has to outlive the use
 * of its rows.
 */
#include "config/LanguageDataTable.h"

#include "engine/core/Log.h"
#include "engine/core/Text.h"

namespace ZanGame {

namespace {

struct Line {
    // A view into the caller's text, so a Line is valid only while that text is.
    std::string_view text;
    int number;  // from 1
};

// Lines end at LF, CR LF or CR; empty lines are left out.
std::vector<Line> SplitLines(std::string_view text) {
    // Drops a UTF-8 byte order mark, which would otherwise become part of the first column key.
    if (text.size() >= 3 && text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    std::vector<Line> lines;
    int number = 1;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= text.size(); ++i) {
        bool end = i == text.size();
        if (!end && text[i] != '\n' && text[i] != '\r') continue;
        if (i > start) lines.push_back(Line{text.substr(start, i - start), number});
        if (end) break;
        // Steps over the LF of a CR LF pair so that it counts as one line end.
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        ++number;
        start = i + 1;
    }
    return lines;
}

bool EqualsIgnoreCase(std::string_view a, std::string_view b) { return engine::EqualsIgnoreCase(a, b); }

// Where parsing stopped, for the message.
struct Position {
    std::string_view stage = "解析Key";
    int line = 0;
    int column = 0;
    std::string key;
};

// Prints the key twice, since the message has two places for it.
[[noreturn]] void Fail(const Position& at, std::string_view error) {
    throw DataTableError(engine::Format("DataTable Analysis Error: 错误位置：{0} 行:{1} 列：{2} key:->{3}<- PropertyName：->{3}<-\n{4}",
                                        at.stage, at.line, at.column, at.key, error));
}

template <class E>
E ParseEnumName(std::string_view text, const Position& at) {
    const engine::EnumInfo& info = engine::EnumInfoOf<E>();
    const engine::EnumEntry* entry = info.FindName(text);
    if (entry == nullptr) Fail(at, engine::Format("\"{0}\" is not a {1}", text, info.name));
    return static_cast<E>(entry->value);
}

void ParseType(DataTable& table, const std::string& key, std::string_view cell, const Position& at) {
    // With none of these characters present the result is npos, and substr then takes the whole
    // cell as the type name.
    std::size_t nameEnd = cell.find_first_of("|&[");
    std::string_view name = cell.substr(0, nameEnd);
    table.m_tableTypes[key] = ParseEnumName<FieldType>(name, at);
    if (std::size_t open = cell.find('['); open != std::string_view::npos) {
        std::size_t close = cell.find(']', open + 1);
        if (close == std::string_view::npos) Fail(at, engine::Format("\"{0}\" has no closing ]", cell));
        table.m_ArraySplitFormat[key] = std::string(cell.substr(open + 1, close - open - 1));
    }
    // The enum name and the asset kind may come in either order: each part runs to the other's
    // separator or, when npos is passed as the length, to the end of the cell.
    if (std::size_t bar = cell.find(DataTable::kEnumSeparator); bar != std::string_view::npos) {
        std::size_t end = cell.find(DataTable::kAssetSeparator, bar + 1);
        table.m_tableEnumTypes[key] = std::string(cell.substr(bar + 1, end == std::string_view::npos ? end : end - bar - 1));
    }
    if (std::size_t amp = cell.find(DataTable::kAssetSeparator); amp != std::string_view::npos) {
        std::size_t end = cell.find(DataTable::kEnumSeparator, amp + 1);
        std::string_view kind = cell.substr(amp + 1, end == std::string_view::npos ? end : end - amp - 1);
        table.m_fieldAssetTypes[key] = ParseEnumName<DataFieldAssetType>(kind, at);
    }
}

}  // namespace

std::vector<std::string> DataTable::SplitCells(std::string_view line) {
    // Starting with one cell means that the result is never empty, so callers may read cells[0]
    // unchecked.
    std::vector<std::string> cells(1);
    bool quoted = false;
    for (char c : line) {
        // Quotes switch splitting off and on but stay in the cell text. Two quotes in a row switch
        // twice and leave the state as it was.
        if (c == '"') quoted = !quoted;
        if (c == kCellSeparator && !quoted) {
            cells.emplace_back();
        } else {
            cells.back() += c;
        }
    }
    return cells;
}

std::shared_ptr<DataTable> DataTable::Analysis(std::string_view text) {
    auto table = std::make_shared<DataTable>();
    std::vector<Line> lines = SplitLines(text);
    // Text without content is not an error; it gives a table without keys or rows.
    if (lines.empty()) return table;

    Position at;
    at.line = lines[0].number;
    for (const std::string& cell : SplitCells(lines[0].text)) {
        if (!cell.empty()) table->TableKeys.push_back(cell);
    }
    const std::vector<std::string>& keys = table->TableKeys;

    std::size_t next = 1;
    // Marker rows count only directly below the header. The first other row ends this loop, and a
    // marker after it would be read as the id of a data row.
    for (; next < lines.size(); ++next) {
        std::vector<std::string> cells = SplitCells(lines[next].text);
        const std::string& marker = cells[0];
        at.line = lines[next].number;
        if (marker == kNoteMarker || marker == kDefaultMarker) {
            at.stage = marker == kNoteMarker ? "解析注释" : "解析默认值";
            auto& target = marker == kNoteMarker ? table->m_noteValue : table->m_defaultValue;
            target.clear();  // a later row of the kind replaces an earlier one
            for (std::size_t i = 0; i < cells.size() && i < keys.size(); ++i) {
                if (!cells[i].empty()) target[keys[i]] = cells[i];
            }
        } else if (marker == kTypeMarker) {
            at.stage = "解析类型";
            // Starts at 1 because cell 0 holds the marker itself; the reported column is therefore
            // i + 1, counted from 1.
            for (std::size_t i = 1; i < cells.size() && i < keys.size(); ++i) {
                if (cells[i].empty()) continue;
                at.column = static_cast<int>(i) + 1;
                at.key = keys[i];
                ParseType(*table, keys[i], cells[i], at);
            }
            // Cleared so that a later error does not report the last type column.
            at.column = 0;
            at.key.clear();
        } else {
            break;
        }
    }

    at.stage = "解析正文";
    for (; next < lines.size(); ++next) {
        std::vector<std::string> cells = SplitCells(lines[next].text);
        at.line = lines[next].number;
        at.column = 0;
        at.key.clear();
        // Too few cells is an error, while extra cells are ignored. With 3 keys and 2 cells, the
        // report names column 3 and keys[2], the first one lacking a value.
        if (cells.size() < keys.size()) {
            at.column = static_cast<int>(cells.size()) + 1;
            at.key = keys[cells.size()];
            Fail(at, engine::Format("the line has {0} cells for {1} columns", cells.size(), keys.size()));
        }
        // keys is empty when the header held just separators; the check above cannot catch that,
        // since no cell count is below 0.
        if (keys.empty() || cells[0].empty()) {
            at.column = 1;
            at.key = keys.empty() ? std::string() : keys[0];
            Fail(at, "Add SingleData fail! The dataTable dont have MainKey!");
        }
        // Copied, because the loop below moves cells[0] into the row.
        const std::string id = cells[0];
        // The first row with an id wins and later ones are logged and dropped, the reverse of the
        // rule described for InfoData tables.
        if (table->rows_.count(id) != 0) {
            engine::Log::Info("多语言有重复的Key:{0}", id);
            continue;
        }
        SingleData row;
        row.data = table.get();
        row.m_SingleDataKey = id;
        for (std::size_t i = 0; i < keys.size(); ++i) {
            // An empty cell is not stored, which is what lets GetString fall back to the column's
            // default.
            if (!cells[i].empty()) row.cells[keys[i]] = std::move(cells[i]);
        }
        table->rows_.emplace(id, std::move(row));
        // Keeps the ids in file order, without duplicates.
        table->TableIDs.push_back(id);
    }
    return table;
}

// The result points into the table and is null for an unknown id.
const SingleData* DataTable::Find(std::string_view id) const {
    auto it = rows_.find(std::string(id));
    return it == rows_.end() ? nullptr : &it->second;
}

std::optional<std::string> SingleData::GetString(std::string_view key) const {
    const std::string tableName = data ? data->m_tableName : std::string();
    const std::string* text = nullptr;
    // The row's own cell takes precedence over the default. When neither exists the call throws,
    // so an absent value differs from an explicit "null".
    if (auto it = cells.find(std::string(key)); it != cells.end()) {
        text = &it->second;
    } else if (data != nullptr) {
        if (auto d = data->m_defaultValue.find(std::string(key)); d != data->m_defaultValue.end()) text = &d->second;
    }
    if (text == nullptr) {
        std::string error = engine::Format("Don't Exist Value or DefaultValue by ->{0}<- TableName is : ->{1}<- singleDataName : ->{2}<-",
                                           key, tableName, m_SingleDataKey);
        throw DataTableError(engine::Format("SingleData GetString Error TableName is :->{0}<- key->{1}<-  singleDataName : ->{2}<- \n{3}",
                                            tableName, key, m_SingleDataKey, error));
    }
    // Applies to defaults as well: the text "null" in any letter case means no value, and a row
    // can use it to override a default.
    if (EqualsIgnoreCase(*text, "null")) return std::nullopt;
    return *text;
}

}  // namespace ZanGame
