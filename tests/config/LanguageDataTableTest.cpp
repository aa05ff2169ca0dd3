/*
 * Checks how DataTable turns tab-separated text into keys, rows and typed columns, and what it
 * reports when the text is broken. One table holding the special cases is parsed with three kinds
 * of line break and must give the same result each time. Broken tables must throw a DataTableError
 * that names the stage, line and column. SplitCells, which decides where a cell ends, is tested on
 * its own.
 */
#include "config/LanguageDataTable.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Log.h"

namespace ZanGame {
namespace {

// Joins lines with the given line break.
std::string Lines(const std::vector<std::string>& lines, const std::string& br) {
    // The break also follows the last line, so the text ends with one.
    std::string out;
    for (const std::string& l : lines) out += l + br;
    return out;
}

// The "note", "type" and "default" lines count as headers only until the first row of data. The
// last line therefore makes an ordinary row with the id "note". Empty lines are skipped in both
// parts.
const std::vector<std::string> kTable = {
    "key\tvalue\tdesc",
    "note\tthe id\tthe text\tbeyond the keys",
    "",
    "type\tString&LocalizedLanguage\tIntArray[,;]|EThing",
    "default\t\tDEF",
    "Hello\tHi there\t",
    "Quoted\t\"a\tb\"\tx",
    "Nul\tNULL\ty",
    "",
    "Hello\tsecond hello\t",
    "Empty\t\t",
    "note\tnot a header any more\t",
};

class LanguageDataTableTest : public ::testing::TestWithParam<const char*> {};

TEST_P(LanguageDataTableTest, ParsesHeadersRowsAndCells) {
    // Has to exist before Analysis runs, or the message about the repeated key would be missed.
    engine::LogCapture log;
    auto table = DataTable::Analysis(Lines(kTable, GetParam()));
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->TableKeys, (std::vector<std::string>{"key", "value", "desc"}));
    EXPECT_EQ(table->TableIDs, (std::vector<std::string>{"Hello", "Quoted", "Nul", "Empty", "note"}));
    EXPECT_TRUE(log.Contains("多语言有重复的Key:Hello", engine::LogLevel::Info));

    EXPECT_EQ(table->m_noteValue.at("value"), "the id");
    EXPECT_EQ(table->m_noteValue.at("desc"), "the text");
    EXPECT_EQ(table->m_noteValue.size(), 3u);  // "note" itself lands under the id column
    EXPECT_EQ(table->m_defaultValue.at("desc"), "DEF");
    // An empty cell in the "default" line stores nothing, rather than an empty default. That is
    // why reading "value" of the row "Empty" throws further down.
    EXPECT_EQ(table->m_defaultValue.count("value"), 0u);
    EXPECT_EQ(table->m_tableTypes.at("value"), FieldType::String);
    // The type cell is taken apart at its signs: in "String&LocalizedLanguage" the part after & is
    // the asset type. In "IntArray[,;]|EThing" the brackets hold the split characters and the
    // enum's name follows the bar.
    EXPECT_EQ(table->m_fieldAssetTypes.at("value"), DataFieldAssetType::LocalizedLanguage);
    EXPECT_EQ(table->m_tableTypes.at("desc"), FieldType::IntArray);
    EXPECT_EQ(table->m_ArraySplitFormat.at("desc"), ",;");
    EXPECT_EQ(table->m_tableEnumTypes.at("desc"), "EThing");

    const SingleData* hello = table->Find("Hello");
    ASSERT_NE(hello, nullptr);
    EXPECT_EQ(hello->m_SingleDataKey, "Hello");
    EXPECT_EQ(hello->data, table.get());
    EXPECT_EQ(hello->GetString("value"), "Hi there");  // the first row of an id wins
    EXPECT_EQ(hello->GetString("desc"), "DEF");        // empty cell: the default
    // The tab between the quotes doesn't end the cell, and the quotes stay part of the value.
    EXPECT_EQ(table->Find("Quoted")->GetString("value"), "\"a\tb\"");
    // A cell reading NULL means no value, which is neither an error nor the text itself.
    EXPECT_EQ(table->Find("Nul")->GetString("value"), std::nullopt);
    EXPECT_EQ(table->Find("note")->GetString("value"), "not a header any more");
    EXPECT_EQ(table->Find("Missing"), nullptr);
    // Neither a cell nor a default.
    try {
        table->Find("Empty")->GetString("value");
        FAIL() << "no error";
    } catch (const DataTableError& e) {
        EXPECT_NE(std::string(e.what()).find("Don't Exist Value or DefaultValue by ->value<-"), std::string::npos);
        EXPECT_NE(std::string(e.what()).find("singleDataName : ->Empty<-"), std::string::npos);
    }
}

INSTANTIATE_TEST_SUITE_P(LineBreaks, LanguageDataTableTest, ::testing::Values("\n", "\r\n", "\r"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             // gtest allows only letters, digits and underscores in these names,
                             // so the line break itself can't serve as one.
                             return std::string(info.param) == "\n" ? "LF" : std::string(info.param) == "\r" ? "CR" : "CRLF";
                         });

struct BrokenCase {
    const char* label;
    std::vector<std::string> lines;
    const char* stage;
    const char* position;
    const char* detail;
};

TEST(LanguageDataTableErrors, NameTheStageAndTheRealLine) {
    const BrokenCase cases[] = {
        {"short row", {"key\tvalue\tdesc", "a\t1\t2", "", "b\t1"}, "解析正文", "行:4 列：3 key:->desc<-",
         "the line has 2 cells for 3 columns"},
        {"row without id", {"key\tvalue", "\tx"}, "解析正文", "行:2 列：1 key:->key<-",
         "Add SingleData fail! The dataTable dont have MainKey!"},
        {"unknown type", {"key\tvalue\tn", "", "", "type\tString\tNumber"}, "解析类型", "行:4 列：3 key:->n<-",
         "\"Number\" is not a FieldType"},
        {"unknown asset kind", {"key\tvalue", "type\tString&Sound"}, "解析类型", "行:2 列：2 key:->value<-",
         "\"Sound\" is not a DataFieldAssetType"},
        {"open bracket", {"key\tvalue", "type\tIntArray[,"}, "解析类型", "行:2", "has no closing ]"},
    };
    for (const char* br : {"\n", "\r\n"}) {
        for (const BrokenCase& c : cases) {
            SCOPED_TRACE(std::string(c.label) + (std::string(br) == "\n" ? " LF" : " CRLF"));
            try {
                DataTable::Analysis(Lines(c.lines, br));
                // Not fatal, so the remaining cases still run.
                ADD_FAILURE() << "no error";
            } catch (const DataTableError& e) {
                std::string what = e.what();
                // rfind with position 0 can only match at the start, so this checks the beginning
                // of the message.
                EXPECT_EQ(what.rfind("DataTable Analysis Error: 错误位置：", 0), 0u) << what;
                EXPECT_NE(what.find(c.stage), std::string::npos) << what;
                EXPECT_NE(what.find(c.position), std::string::npos) << what;
                EXPECT_NE(what.find(c.detail), std::string::npos) << what;
            }
        }
    }
}

TEST(LanguageDataTableCells, SplitAtTabsOutsideQuotes) {
    EXPECT_EQ(DataTable::SplitCells(""), (std::vector<std::string>{""}));
    // Three tabs give four cells; a tab at the end adds an empty one.
    EXPECT_EQ(DataTable::SplitCells("a\t\tb\t"), (std::vector<std::string>{"a", "", "b", ""}));
    EXPECT_EQ(DataTable::SplitCells("\"x\ty\"\tz"), (std::vector<std::string>{"\"x\ty\"", "z"}));
    // The quotes are closed before the tab, so it separates as usual.
    EXPECT_EQ(DataTable::SplitCells("say \"hi\"\tthere"), (std::vector<std::string>{"say \"hi\"", "there"}));
}

TEST(LanguageDataTableCells, AnEmptyTextIsAnEmptyTable) {
    // Without a header line the result is still a table, not an error or a null pointer.
    auto table = DataTable::Analysis("\r\n\n");
    EXPECT_TRUE(table->TableKeys.empty());
    EXPECT_EQ(table->Count(), 0u);
}

}  // namespace
}  // namespace ZanGame
