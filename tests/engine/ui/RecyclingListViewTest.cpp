/*
 * Drives a scrolling list that holds instances only for the rows in view and reuses those that
 * scroll out. Init gives the list a provider, which it calls with the index of a row it needs; the
 * provider takes an instance from NewItem and fills its cells. The fixture's provider logs each
 * index in `asked`, so a test clears that log before an action and then sees just the rows the
 * action asked for. `inits` counts first-time set-ups and so tells new instances from reused ones.
 */
#include "engine/ui/RecyclingListView.h"

#include <string>
#include <vector>

#include "engine/ui/ScrollRect.h"
#include "engine/ui/UiTestSupport.h"

namespace {

using engine::RecyclingListItem;
using engine::RecyclingListView;
using engine::RectTransform;
using engine::Vector2;

class RecyclingListViewTest : public uitest::UiTest {
protected:
    void SetUp() override {
        // The base set-up resets the engine, so it has to run before any object is made.
        UiTest::SetUp();
        engine::Canvas* canvas = MakeOverlay();
        // Viewport 300 x 250; content hanging from its top; one inactive row template 100 tall.
        RectTransform* view = MakeRect("List", canvas->Owner(), {300, 250});
        content = MakeRect("Content", view->Owner(), {0, 0});
        // The content spans the viewport's width and hangs from its top edge. With the pivot also
        // at the top, a positive anchored y is the distance scrolled down, and rows lie at
        // negative y.
        content->SetAnchors({0, 1}, {1, 1});
        content->SetPivot({0.5f, 1});
        content->SetAnchoredPosition({0, 0});
        auto* scroll = view->Owner()->AddComponent<engine::ScrollRect>();
        scroll->SetContent(content);
        RectTransform* row = MakeRect("RowPrefab", view->Owner(), {300, 100});
        auto* holder = row->Owner()->AddComponent<engine::ListRowHolder>();
        std::vector<engine::Handle<engine::Component>> cells;
        for (int i = 0; i < 3; ++i) cells.emplace_back(MakeRect("Cell" + std::to_string(i), row->Owner(), {100, 100}));
        holder->SetCells(cells);
        // The template itself must not show as a row; the instances made from it are switched on.
        row->Owner()->SetActive(false);
        // The row template is then written into the reflected field. NewItem finds it by the
        // object's name, "RowPrefab".
        list = view->Owner()->AddComponent<RecyclingListView>();
        *engine::TypeInfoOf<RecyclingListView>()
             .Find("itemTemplates")
             ->As<std::vector<engine::Handle<engine::SceneObject>>>(list) = {row->Owner()};
    }

    // Fills the row like a grid adapter does: cells named by their item number.
    RecyclingListItem* Provide(RecyclingListView& view, int index) {
        asked.push_back(index);
        if (index < 0) return nullptr;
        RecyclingListItem* item = view.NewItem("RowPrefab");
        if (item == nullptr) return nullptr;
        auto* holder = item->Owner()->GetComponent<engine::ListRowHolder>();
        // A reused instance keeps this flag, so the holder is set up once per instance and not
        // each time the row is filled.
        if (!item->IsInitHandlerCalled()) {
            item->SetInitHandlerCalled(true);
            holder->Init();
            ++inits;
        }
        for (int i = 0; i < 3; ++i) {
            // Row 1 covers the items 3 to 5, whose cells are named "4" to "6".
            const int k = index * 3 + i;
            engine::SceneObject* cell = holder->CellObject(i);
            // Set both ways, since a reused row may still have cells hidden from its last use.
            cell->SetActive(k < total);
            if (k < total) cell->SetName(std::to_string(k + 1));
        }
        return item;
    }

    RecyclingListView::ItemProvider Provider() {
        // The provider points to the fixture. TearDown resets the engine while the fixture still
        // exists.
        return [this](RecyclingListView& view, int index) { return Provide(view, index); };
    }

    RectTransform* content = nullptr;
    RecyclingListView* list = nullptr;
    std::vector<int> asked;
    int inits = 0;
    // Number of items, three to a row, so the default fills ten rows. Provide reads it at each
    // call, so a test has to set it before Init.
    int total = 30;
};

TEST_F(RecyclingListViewTest, AsksForTheRowsInViewAndLaysThemOut) {
    list->Init(10, Provider());
    EXPECT_EQ(asked, (std::vector<int>{0, 1, 2}));  // 250 px show rows 0..2
    EXPECT_EQ(list->ShownIndices(), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(inits, 3);
    RecyclingListItem* second = list->ShownItem(1);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->ItemIndex(), 1);
    EXPECT_EQ(second->Owner()->Parent(), content->Owner());
    EXPECT_TRUE(second->Owner()->ActiveSelf());
    EXPECT_EQ(second->Owner()->GetComponent<RectTransform>()->AnchoredPosition(), Vector2(0, -100));
    // The content has the height of all ten rows and not just of the three instances, so the whole
    // list can be scrolled.
    EXPECT_FLOAT_EQ(content->Height(), 1000);
}

TEST_F(RecyclingListViewTest, ScrollingRecyclesRowsIntoTheRowsThatComeIn) {
    list->Init(10, Provider());
    RecyclingListItem* first = list->ShownItem(0);
    asked.clear();
    // Row 4 starts exactly at 400, the lower edge of the view, and is not asked for. Row 0 has to
    // be given back before row 3 is requested, or a fourth instance would be made.
    list->SetScrollOffset(150);  // view 150..400: rows 1..3
    EXPECT_EQ(asked, std::vector<int>{3});
    EXPECT_EQ(list->ShownIndices(), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(list->ShownItem(3), first);  // the instance of row 0, reused
    EXPECT_EQ(first->ItemIndex(), 3);
    EXPECT_EQ(inits, 3);  // no new instance, no second set-up
    EXPECT_EQ(first->Owner()->GetComponent<RectTransform>()->AnchoredPosition(), Vector2(0, -300));
    EXPECT_EQ(first->Owner()->Find("Cell0"), nullptr);  // renamed by the provider
    EXPECT_NE(first->Owner()->Find("10"), nullptr);

    // Scrolling back asks again for the row that comes back.
    asked.clear();
    list->SetScrollOffset(0);
    EXPECT_EQ(asked, std::vector<int>{0});
    EXPECT_EQ(list->PooledCount("RowPrefab"), 0);  // row 3 went to the pool, row 0 took it
    EXPECT_EQ(inits, 3);

    // A drag of the scroll view moves the list at the next frame's refresh.
    asked.clear();
    // The view now covers 320 to 570, which is rows 3 to 5. None of the rows shown before remains,
    // so all three are asked for.
    content->SetAnchoredPosition({0, 320});
    Step();
    EXPECT_EQ(list->ShownIndices(), (std::vector<int>{3, 4, 5}));
    EXPECT_EQ(asked, (std::vector<int>{3, 4, 5}));
}

TEST_F(RecyclingListViewTest, ItemCountChangesAskAgainFromTheTop) {
    total = 4;
    // Three rows make 300 px of content in a 250 px viewport, so the offset of 40 set next is
    // within the scroll range of 50.
    list->Init(3, Provider());
    list->SetScrollOffset(40);
    asked.clear();
    list->SetItemCount(3);  // equal: nothing
    EXPECT_TRUE(asked.empty());
    EXPECT_FLOAT_EQ(list->ScrollOffset(), 40);
    // A different count asks again even for rows already in view, and returns to the top.
    list->SetItemCount(2);
    EXPECT_EQ(asked, (std::vector<int>{0, 1}));
    EXPECT_FLOAT_EQ(list->ScrollOffset(), 0);
    EXPECT_EQ(list->ItemCount(), 2);
    // The last row shows item 4 in its first cell and hides the rest.
    RecyclingListItem* last = list->ShownItem(1);
    ASSERT_NE(last, nullptr);
    auto* holder = last->Owner()->GetComponent<engine::ListRowHolder>();
    EXPECT_EQ(holder->CellObject(0)->Name(), "4");
    EXPECT_FALSE(holder->CellObject(2)->ActiveSelf());
    list->SetItemCount(0);
    EXPECT_TRUE(list->ShownIndices().empty());
}

TEST_F(RecyclingListViewTest, UnknownTemplateGivesNone) {
    // With no items the provider is not needed, and NewItem can be called directly.
    list->Init(0, Provider());
    EXPECT_EQ(list->NewItem("NoSuchRow"), nullptr);
    RecyclingListItem* item = list->NewItem("RowPrefab");
    ASSERT_NE(item, nullptr);
    // The list leaves the flag unset on a new instance; setting it is up to the provider.
    EXPECT_FALSE(item->IsInitHandlerCalled());
    EXPECT_EQ(item->TemplateName(), "RowPrefab");
    EXPECT_EQ(item->ListView(), list);
}

}  // namespace
