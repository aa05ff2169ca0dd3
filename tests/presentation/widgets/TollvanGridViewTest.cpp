// The grid adapter over the recycling list view: rows from a total, the cells shown,
// named and handed to the screen's Lua class, later totals, and the refused set-ups.

#include "presentation/widgets/TollvanGridView.h"

#include <string>
#include <vector>

#include "engine/ui/ScrollRect.h"
#include "presentation/lua/LuaTestSupport.h"

namespace {

using engine::RecyclingListView;
using engine::RectTransform;
using engine::SceneObject;

// Drives the grid in a real scene and reads back both what is on screen and what the Lua side was
// told. SetUp builds the screen, the list and one row template. Bind, where a test wants Lua
// calls, has to come before the first ResetCount, because that call already lays out and reports
// the cells. Cells then gives the rows as text and Take the recorded calls. The Lua class keeps
// its record on the class table, so Take needs no instance, and reading empties it: an expectation
// covers only the calls since the previous Take.
constexpr const char* kGridScreen = R"(
GridScreen = { heard = {} }
function GridScreen.new(cls) return setmetatable({}, { __index = cls }) end
function GridScreen:luaFunc(method, cell) GridScreen.heard[#GridScreen.heard + 1] = method .. " " .. cell.name end
function GridScreen.Take()
    local text = table.concat(GridScreen.heard, ",")
    GridScreen.heard = {}
    return text
end
)";

class TollvanGridViewTest : public luatest::LuaComponentTest {
protected:
    void SetUp() override {
        LuaComponentTest::SetUp();
        // Registered with the "Client/" prefix that the _scriptName in Bind leaves out.
        // Registering does not run the source, so the global GridScreen does not exist until a
        // behaviour loads it.
        AddModule("Client/Test/GridScreen", kGridScreen);
        engine::Canvas* canvas = MakeOverlay();
        // A screen with a 500 x 400 viewport and rows of five 100 x 100 cells: four rows fit.
        screen = canvas->Owner();
        RectTransform* view = MakeRect("List", screen, {500, 400});
        RectTransform* content = MakeRect("Content", view->Owner(), {0, 0});
        // The content spans the top edge of the view and has its pivot there, so it grows
        // downwards as rows are added.
        content->SetAnchors({0, 1}, {1, 1});
        content->SetPivot({0.5f, 1});
        view->Owner()->AddComponent<engine::ScrollRect>()->SetContent(content);
        RectTransform* row = MakeRect("RowPrefab", view->Owner(), {500, 100});
        std::vector<engine::Handle<engine::Component>> cells;
        for (int i = 0; i < 5; ++i) cells.emplace_back(MakeRect("Cell", row->Owner(), {100, 100}));
        row->Owner()->AddComponent<engine::ListRowHolder>()->SetCells(cells);
        // The template stays inactive under the view and is not one of the rows. Its copies keep
        // the name RowPrefab, which the initRowItem call reports.
        row->Owner()->SetActive(false);
        list = view->Owner()->AddComponent<RecyclingListView>();
        *engine::TypeInfoOf<RecyclingListView>()
             .Find("itemTemplates")
             ->As<std::vector<engine::Handle<SceneObject>>>(list) = {row->Owner()};
        // The grid sits on the screen object, the same one that Bind gives the LuaBehaviour, and
        // reaches the list through mLoopListView.
        grid = screen->AddComponent<TollvanGridView>();
        grid->mLoopListView = list;
    }
    void Bind() {
        auto* b = screen->AddComponent<ZanGame::LuaBehaviour>();
        b->_scriptName = "Test/GridScreen";
        b->_scriptClassName = "GridScreen";
        b->Init();
    }
    std::string Take() { return LuaString("return GridScreen.Take()"); }
    // "name+" for an active cell, "-" for an inactive one, row by row.
    std::string Cells() const {
        std::string out;
        for (int index : list->ShownIndices()) {
            auto* holder = list->ShownItem(index)->GetComponent<engine::ListRowHolder>();
            if (!out.empty()) out += " | ";
            for (int i = 0; i < holder->CellCount(); ++i) {
                SceneObject* cell = holder->CellObject(i);
                // An active cell adds its own trailing space, so a full row ends in two spaces
                // before the next bar.
                out += cell->ActiveSelf() ? cell->Name() + " " : std::string("- ");
            }
        }
        return out;
    }

    SceneObject* screen = nullptr;
    RecyclingListView* list = nullptr;
    TollvanGridView* grid = nullptr;
};

TEST_F(TollvanGridViewTest, TotalsGiveRowsOfCellsNamedByTheirItems) {
    struct Case {
        int total;
        int perRow;
        int rows;
    };
    // The division rounds up: 12 items at 5 per row need 3 rows, while 10 need exactly 2 with no
    // empty row after them. A negative total counts as none.
    const Case cases[] = {{12, 5, 3}, {10, 5, 2}, {1, 5, 1}, {0, 5, 0}, {-3, 5, 0}, {7, 3, 3}, {7, 1, 7}};
    for (const Case& c : cases) EXPECT_EQ(TollvanGridView::RowCount(c.total, c.perRow), c.rows) << c.total;

    Bind();
    grid->ResetCount(12);
    EXPECT_TRUE(grid->isInit);
    EXPECT_EQ(list->ItemCount(), 3);
    EXPECT_EQ(Cells(), "1 2 3 4 5  | 6 7 8 9 10  | 11 12 - - - ");
    // Three rows hold 15 cells, but the last three have no item: they are inactive and no call is
    // made for them.
    EXPECT_EQ(Take(), "initScrollItem 1,initScrollItem 2,initScrollItem 3,initScrollItem 4,initScrollItem 5,"
                      "initScrollItem 6,initScrollItem 7,initScrollItem 8,initScrollItem 9,initScrollItem 10,"
                      "initScrollItem 11,initScrollItem 12");
    // Cell index 1 of row 0 is item 2. The row call below is given the row object itself, not a
    // cell.
    grid->OnClickItem(list->ShownItem(0)->GetComponent<engine::ListRowHolder>()->CellObject(1));
    grid->InitRowGOByLua(list->ShownItem(1)->Owner());
    EXPECT_EQ(Take(), "onItemClick 2,initRowItem RowPrefab");
}

TEST_F(TollvanGridViewTest, LaterTotalsChangeTheRowsAndRefreshWhatIsShown) {
    Bind();
    // A total of 0 still initialises the grid, so the later total goes through the path for an
    // existing list.
    grid->ResetCount(0);
    EXPECT_TRUE(grid->isInit);
    EXPECT_EQ(list->ItemCount(), 0);
    grid->ResetCount(7);
    EXPECT_EQ(list->ItemCount(), 2);
    EXPECT_EQ(Cells(), "1 2 3 4 5  | 6 7 - - - ");
    Take();

    grid->ResetCount(12);
    grid->ResetCount(13);  // three rows either way: the rows on screen are filled again
    EXPECT_EQ(list->ItemCount(), 3);
    EXPECT_EQ(Cells(), "1 2 3 4 5  | 6 7 8 9 10  | 11 12 13 - - ");
    // The record holds the calls of both totals, so the check looks for item 13, which only the
    // second one has.
    const std::string heard = Take();
    EXPECT_NE(heard.find("initScrollItem 13"), std::string::npos) << heard;

    const long long asked = list->ProvideCount();
    grid->ResetCount(13);  // the same total: nothing is asked again
    EXPECT_EQ(list->ProvideCount(), asked);
    EXPECT_EQ(Take(), "");
}

TEST_F(TollvanGridViewTest, WithoutABindingCellsAreLaidOutAndNoLuaCallIsMade) {
    grid->ResetCount(3);
    EXPECT_EQ(Cells(), "1 2 3 - - ");
    grid->OnClickItem(list->ShownItem(0)->GetComponent<engine::ListRowHolder>()->CellObject(0));
    // The global would exist if the registered module had been run.
    EXPECT_TRUE(Lua("return GridScreen == nil").AsBool()) << "no class was ever asked for";
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 0u);
}

TEST_F(TollvanGridViewTest, BrokenSetUpsAreRefusedWithALog) {
    grid->mItemCountPerRow = 0;
    grid->ResetCount(12);
    EXPECT_FALSE(grid->isInit);
    EXPECT_TRUE(log.Contains("0 cells per row is refused", engine::LogLevel::Error));

    grid->mItemCountPerRow = 6;  // the row template has five cells
    grid->ResetCount(12);
    // Rows follow the 6 asked for, so 12 items give 2 rows and the second starts at 1 x 6 + 1 = 7.
    // Items 6 and 12 find no cell in the five-cell template and are not shown.
    EXPECT_EQ(list->ItemCount(), 2);
    EXPECT_EQ(Cells(), "1 2 3 4 5  | 7 8 9 10 11 ");
    EXPECT_TRUE(log.Contains("has 5 cells for 6 per row", engine::LogLevel::Error));

    grid->mLoopListView = nullptr;
    grid->ResetCount(3);
    EXPECT_TRUE(log.Contains("no list view is set", engine::LogLevel::Error));
}

}  // namespace
