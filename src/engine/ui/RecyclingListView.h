#pragma once
// A recycling list view: a vertical list of rows inside a scroll view where only the
// rows in view exist. Rows come from item templates (objects, usually inactive, that
// the list view names in `itemTemplates`, each known by its object's name); a row
// that leaves the view goes back to its template's pool, and a row that comes into view
// is asked of the item provider, which takes an instance with NewItem and fills it:
//
//     list->Init(rows, [](RecyclingListView& view, int index) -> RecyclingListItem* {
//         if (index < 0) return nullptr;
//         RecyclingListItem* row = view.NewItem("RowPrefab");   // pooled or new
//         if (row && !row->IsInitHandlerCalled()) row->SetInitHandlerCalled(true);
//         ...                                                    // fill the row
//         return row;
//     });
//     list->SetItemCount(12);    // changed: back to the top, every row in view asked again
//
// The provider is asked whenever a row comes into view, recycled instances too, and not
// again while the row stays in view.
//
// Layout: rows are stacked from the top of the scroll view's content downward,
// `itemSpacing` apart; a row's height is its rectangle's height (rows not yet shown
// count as tall as the last row shown, at first the first template). Each row hangs
// from the content's top: its anchors' and pivot's y become 1 and its anchored y minus
// its offset from the top. The content must hang from the top of the viewport too: its
// anchored y is the distance scrolled, and its height (size delta y) is set to the
// rows' total. The view follows the scroll position after every LateUpdate.
//
// Template fields: scrollRect (else the scroll view on the same object), itemTemplates,
// itemSpacing. ListRowHolder: cells.

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Handle.h"
#include "engine/core/Reflection.h"
#include "engine/core/ScriptComponent.h"

namespace engine {

class RecyclingListView;
class RectTransform;
class ScrollRect;

// On the root of every row instance.
class RecyclingListItem : public ScriptComponent {
public:
    // The row it shows (-1 while pooled).
    int ItemIndex() const { return index_; }
    // The template it was made from.
    const std::string& TemplateName() const { return templateName_; }
    RecyclingListView* ListView() const { return list_.Get(); }
    // The provider's one-time set-up flag: false on a new instance, kept through pooling.
    bool IsInitHandlerCalled() const { return initHandlerCalled_; }
    void SetInitHandlerCalled(bool value) { initHandlerCalled_ = value; }

private:
    friend class RecyclingListView;
    int index_ = -1;
    std::string templateName_;
    Handle<RecyclingListView> list_;
    bool initHandlerCalled_ = false;
};

ZAN_COMPONENT(RecyclingListItem, ScriptComponent)

// A row holding an ordered list of cells (components on the cell objects).
class ListRowHolder : public ScriptComponent {
public:
    int CellCount() const { return static_cast<int>(cells_.size()); }
    // The cell at `index` (null when out of range or gone).
    Component* Cell(int index) const;
    // The cell's object (null when out of range or gone).
    SceneObject* CellObject(int index) const;
    void SetCells(std::vector<Handle<Component>> cells) { cells_ = std::move(cells); }

    // The row's one-time set-up: the holder keeps nothing beyond its cells, so this only
    // records that it ran.
    void Init() { initialized_ = true; }
    bool IsInitialized() const { return initialized_; }

private:
    friend auto ZanRecordDecl(TypeTag<ListRowHolder>);
    std::vector<Handle<Component>> cells_;
    bool initialized_ = false;
};

ZAN_COMPONENT(ListRowHolder, ScriptComponent, (cells_, "cells"))

class RecyclingListView : public ScriptComponent {
public:
    using ItemProvider = std::function<RecyclingListItem*(RecyclingListView& view, int index)>;

    // Starts the list with `itemCount` rows and the provider (again: everything shown
    // is recycled first). The rows in view are asked for at once.
    void Init(int itemCount, ItemProvider provider);
    bool IsInitialized() const { return initialized_; }

    int ItemCount() const { return itemCount_; }
    // A count equal to the current one changes nothing. Otherwise the list adopts it,
    // moves back to the top when asked, recycles every shown row and asks again for the
    // rows in view.
    void SetItemCount(int count, bool resetPosition = true);

    // A row instance of the named template: a pooled one, else a new copy under the
    // content; active either way. Null (logged) when no template has that name.
    RecyclingListItem* NewItem(std::string_view templateName);

    // Shown rows: their indices in order, and the row at an index (null when not shown).
    std::vector<int> ShownIndices() const;
    RecyclingListItem* ShownItem(int index) const;
    int PooledCount(std::string_view templateName) const;
    // How many times the provider has been asked.
    long long ProvideCount() const { return provided_; }

    // Distance scrolled from the top (the content's anchored y).
    float ScrollOffset() const;
    void SetScrollOffset(float offset);

    // Brings the shown rows in line with the scroll position now.
    void Refresh();

    ScrollRect* GetScrollRect() const;
    RectTransform* Content() const;
    RectTransform* Viewport() const;

    void LateUpdate() override;

private:
    friend auto ZanRecordDecl(TypeTag<RecyclingListView>);

    SceneObject* FindTemplate(std::string_view name) const;
    void Recycle(int index);
    void RecycleAll();
    float DefaultHeight() const;
    float RowTop(int index) const;

    Handle<ScrollRect> scrollRect_;
    std::vector<Handle<SceneObject>> itemTemplates_;
    float itemSpacing_ = 0.0f;

    bool initialized_ = false;
    int itemCount_ = 0;
    ItemProvider provider_;
    std::vector<float> heights_;
    float lastHeight_ = -1.0f;
    // Rows asked for and in view; a none entry is a row the provider gave nothing for.
    std::map<int, Handle<RecyclingListItem>> shown_;
    std::map<std::string, std::vector<Handle<RecyclingListItem>>, std::less<>> pools_;
    long long provided_ = 0;
    bool refreshing_ = false;
};

ZAN_COMPONENT(RecyclingListView, ScriptComponent, (scrollRect_, "scrollRect"), (itemTemplates_, "itemTemplates"),
              (itemSpacing_, "itemSpacing"))

}  // namespace engine
