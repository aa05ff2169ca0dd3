#pragma once
// A scripted screen's items as a grid: the recycling list view shows rows, each holding
// mItemCountPerRow cells; this adapter tells it the row count and fills each row it asks
// for. Item k (from 0) is cell k % mItemCountPerRow of row k / mItemCountPerRow; a shown
// cell is active and named k + 1, a cell past the last item is inactive. Each shown cell
// goes to the screen's Lua class ("luaFunc" of its LuaBehaviour) as "initScrollItem"
// every time its row is provided; OnClickItem hands a cell over as "onItemClick",
// InitRowGOByLua a row as "initRowItem".
//
//     grid:ResetCount(12)    -- 3 rows of 5: the third shows items 11 and 12
//
// The first ResetCount initialises the list view; later ones change the row count (back
// to the first row). Whenever the total changes, the rows on screen are filled again,
// also when the row count stays the same. A per-row count below 1, a missing list view
// and a row template with too few cells are logged; the call does nothing then (a row
// fills the cells it has). Without a LuaBehaviour (on the adapter's object when not
// set) the cells are still laid out but no Lua call is made; an error of the Lua class
// is reported to the script that caused it, or logged. Main thread only.

#include <string>

#include "engine/core/Handle.h"
#include "engine/core/Reflection.h"
#include "engine/core/SceneObject.h"
#include "engine/core/ScriptComponent.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/RecyclingListView.h"
#include "presentation/lua/LuaBehaviour.h"

class TollvanGridView : public engine::ScriptComponent {
public:
    engine::Handle<engine::RecyclingListView> mLoopListView;
    int mItemCountPerRow = 5;
    int mItemTotalCount = 100;
    std::string RowPrefab = "RowPrefab";
    bool isInit = false;
    engine::Handle<ZanGame::LuaBehaviour> luaBehaviour;

    void ResetCount(int totalCount);
    // The three calls into the screen's Lua class.
    void SceneObjectInitByLua(engine::SceneObject* cell);
    void InitRowGOByLua(engine::SceneObject* row);
    void OnClickItem(engine::SceneObject* cell);

    // Rows for a total: total / perRow, plus one for a remainder; 0 for a total of 0 or
    // less (perRow must be at least 1).
    static int RowCount(int totalCount, int perRow);

private:
    engine::RecyclingListItem* ProvideRow(engine::RecyclingListView& view, int row);
    void FillRow(engine::RecyclingListItem& item, int row);
    void CallLua(const char* method, engine::SceneObject* target);
};
ZAN_COMPONENT(TollvanGridView, engine::ScriptComponent, mLoopListView, mItemCountPerRow, mItemTotalCount, RowPrefab,
              luaBehaviour)
