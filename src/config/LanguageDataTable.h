#pragma once
// The tab-separated text tables of localisation.
//
// The first non-empty line holds the column keys (the first is the id column).
// Optional header rows follow, in any order, marked by their first cell: "note"
// (notes per column), "default" (a default text per column) and "type" (a field type
// per column: a FieldType name, optionally "[seps]" array separators, "|Enum" an
// enumeration name, "&Kind" a DataFieldAssetType). Every following line is a row,
// keyed by its first cell; the first row of an id wins.
//
// Lines end with LF, CR LF or CR; empty lines are skipped. Cells are split at tabs
// outside double quotes; the quotes stay in the cell. Error positions count real
// lines and columns from 1.

#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/Reflection.h"

namespace ZanGame {

enum class FieldType : int {
    String = 0,
    Bool = 1,
    Int = 2,
    Float = 3,
    Vector2 = 4,
    Vector3 = 5,
    Color = 6,
    Enum = 7,
    StringArray = 8,
    IntArray = 9,
    FloatArray = 10,
    BoolArray = 11,
    Vector2Array = 12,
    Vector3Array = 13,
};
ZAN_ENUM(FieldType, String, Bool, Int, Float, Vector2, Vector3, Color, Enum, StringArray, IntArray, FloatArray,
         BoolArray, Vector2Array, Vector3Array)

enum class DataFieldAssetType : int { Data = 0, LocalizedLanguage = 1, Prefab = 2, TableKey = 3, Texture = 4 };
ZAN_ENUM(DataFieldAssetType, Data, LocalizedLanguage, Prefab, TableKey, Texture)

// What the table parser and cell reads throw; the localisation lookups catch it.
class DataTableError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class DataTable;

// One row: column key -> cell text (empty cells are not stored).
class SingleData {
public:
    const DataTable* data = nullptr;
    std::string m_SingleDataKey;
    std::unordered_map<std::string, std::string> cells;

    // The row's cell of the column, else the table's default for it; none when that
    // text is "null" in any letter case. Throws DataTableError when there is neither.
    std::optional<std::string> GetString(std::string_view key) const;
};

class DataTable {
public:
    // The table's name, for messages (the parser leaves it empty).
    std::string m_tableName;
    std::unordered_map<std::string, std::string> m_defaultValue;
    std::unordered_map<std::string, std::string> m_noteValue;
    std::unordered_map<std::string, FieldType> m_tableTypes;
    std::unordered_map<std::string, std::string> m_ArraySplitFormat;
    std::unordered_map<std::string, std::string> m_tableEnumTypes;
    std::unordered_map<std::string, DataFieldAssetType> m_fieldAssetTypes;
    // The column keys in order; the first is the id column.
    std::vector<std::string> TableKeys;
    // The row ids in file order.
    std::vector<std::string> TableIDs;

    static constexpr char kCellSeparator = '\t';
    static constexpr std::string_view kNoteMarker = "note";
    static constexpr std::string_view kDefaultMarker = "default";
    static constexpr std::string_view kTypeMarker = "type";
    static constexpr char kEnumSeparator = '|';
    static constexpr char kAssetSeparator = '&';

    DataTable() = default;
    DataTable(const DataTable&) = delete;
    DataTable& operator=(const DataTable&) = delete;

    // Parses a table. Throws DataTableError ("DataTable Analysis Error: ...") naming
    // the stage, the line and the column where it stopped.
    static std::shared_ptr<DataTable> Analysis(std::string_view text);

    // The row of that id, or null.
    const SingleData* Find(std::string_view id) const;
    std::size_t Count() const { return rows_.size(); }

    // The cells of one line.
    static std::vector<std::string> SplitCells(std::string_view line);

private:
    std::unordered_map<std::string, SingleData> rows_;
};

}  // namespace ZanGame
