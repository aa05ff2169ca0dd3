/*
 * Turns an item total into a row count for the list view and fills rows on its request. ResetCount
 * stores the total and hands over the row count; the view then calls back into ProvideRow, which
 * takes a row object and passes it to FillRow, and each shown cell ends in CallLua. The stored
 * total and the per-row count are read again at every fill, so they must be set before the view is
 * told to lay out.
 */
#include "presentation/widgets/TollvanGridView.h"

#include <exception>

#include "engine/core/Log.h"
#include "scripting/exports/ExportSupport.h"

int TollvanGridView::RowCount(int totalCount, int perRow) {
    if (totalCount <= 0 || perRow <= 0) return 0;
    // 12 items at 5 per row give 2 full rows and a remainder of 2, so 3 rows. Using the remainder
    // avoids the overflow that adding perRow − 1 to a large total could cause.
    return totalCount / perRow + (totalCount % perRow > 0 ? 1 : 0);
}

void TollvanGridView::ResetCount(int totalCount) {
    if (!luaBehaviour) luaBehaviour = GetComponent<ZanGame::LuaBehaviour>();
    if (mItemCountPerRow <= 0) {
        engine::Log::Error("TollvanGridView: {0} cells per row is refused; the grid is left as it is", mItemCountPerRow);
        return;
    }
    if (!mLoopListView) {
        engine::Log::Error("TollvanGridView: no list view is set; the grid is left as it is");
        return;
    }
    const bool changed = totalCount != mItemTotalCount;
    mItemTotalCount = totalCount;
    const int rows = RowCount(totalCount, mItemCountPerRow);
    if (!isInit) {
        // Set before Init, so a ResetCount made by a Lua cell call during Init takes the later
        // path instead of initialising again.
        isInit = true;
        mLoopListView->Init(rows, [this](engine::RecyclingListView& view, int row) { return ProvideRow(view, row); });
        return;
    }
    // Must be read before SetItemCount replaces it. Going from 11 to 12 items at 5 per row keeps 3
    // rows, and only the refill below shows the twelfth cell.
    const int before = mLoopListView->ItemCount();
    mLoopListView->SetItemCount(rows, true);
    // The list view asks again only when the row count changes: rows on screen still show
    // the old total otherwise.
    if (changed && before == rows) {
        for (int row : mLoopListView->ShownIndices()) {
            if (engine::RecyclingListItem* item = mLoopListView->ShownItem(row)) FillRow(*item, row);
        }
    }
}

engine::RecyclingListItem* TollvanGridView::ProvideRow(engine::RecyclingListView& view, int row) {
    if (row < 0) return nullptr;
    engine::RecyclingListItem* item = view.NewItem(RowPrefab);
    if (item == nullptr) return nullptr;
    FillRow(*item, row);
    return item;
}

void TollvanGridView::FillRow(engine::RecyclingListItem& item, int row) {
    auto* holder = item.GetComponent<engine::ListRowHolder>();
    // The flag lives on the item, so a row object that is used again doesn't initialise its holder
    // twice.
    if (!item.IsInitHandlerCalled()) {
        item.SetInitHandlerCalled(true);
        if (holder != nullptr) holder->Init();
    }
    const int cells = holder != nullptr ? holder->CellCount() : 0;
    if (cells < mItemCountPerRow) {
        engine::Log::Error("TollvanGridView: the row template \"{0}\" has {1} cells for {2} per row", RowPrefab, cells,
                           mItemCountPerRow);
    }
    for (int i = 0; i < mItemCountPerRow; ++i) {
        engine::SceneObject* cell = holder != nullptr ? holder->CellObject(i) : nullptr;
        if (cell == nullptr) continue;
        // Computed in 64 bits so that a large row number can't overflow. Row 2, cell 1 at 5 per
        // row is item 11, named "12".
        const long long k = static_cast<long long>(row) * mItemCountPerRow + i;
        if (k >= mItemTotalCount) {
            cell->SetActive(false);
            continue;
        }
        // A reused row may have had this cell hidden as one past the end.
        cell->SetActive(true);
        cell->SetName(std::to_string(k + 1));
        SceneObjectInitByLua(cell);
    }
}

void TollvanGridView::CallLua(const char* method, engine::SceneObject* target) {
    if (!luaBehaviour) return;
    ZanGame::LuaBehaviour* binding = luaBehaviour.Get();
    try {
        binding->CallLuaMethod(method, target);
    } catch (const std::exception& e) {
        // The list view may be laying out: the error goes to the script, never through it.
        ZanGame::ReportScriptError(binding->LuaObject(), e);
    }
}

void TollvanGridView::SceneObjectInitByLua(engine::SceneObject* cell) { CallLua("initScrollItem", cell); }

void TollvanGridView::InitRowGOByLua(engine::SceneObject* row) { CallLua("initRowItem", row); }

void TollvanGridView::OnClickItem(engine::SceneObject* cell) { CallLua("onItemClick", cell); }
