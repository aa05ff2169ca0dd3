/*
 * Keeps row instances for the part of the list in view and reuses them through one pool per
 * template. Refresh does the central work: it finds the rows in view from the heights, recycles
 * those that left, asks the provider for those that came in, then places them and sizes the
 * content. Nothing is shown until Init has run. Heights are estimates until a row has been shown
 * and measured, so positions and the content's height can shift while scrolling.
 */
#include "engine/ui/RecyclingListView.h"

#include <algorithm>

#include "engine/assets/Instantiate.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"

namespace engine {

namespace {

// Row height used while no row has been measured and no live template has a RectTransform.
constexpr float kFallbackHeight = 100.0f;

}  // namespace

Component* ListRowHolder::Cell(int index) const {
    // The range check comes before the cast, which would turn -1 into a huge index.
    if (index < 0 || index >= CellCount()) return nullptr;
    return cells_[static_cast<size_t>(index)].Get();
}

SceneObject* ListRowHolder::CellObject(int index) const {
    Component* c = Cell(index);
    return c ? c->Owner() : nullptr;
}

ScrollRect* RecyclingListView::GetScrollRect() const {
    if (ScrollRect* s = scrollRect_.Get()) return s;
    return Owner() ? Owner()->GetComponent<ScrollRect>() : nullptr;
}

RectTransform* RecyclingListView::Content() const {
    ScrollRect* s = GetScrollRect();
    return s ? s->Content() : nullptr;
}

RectTransform* RecyclingListView::Viewport() const {
    ScrollRect* s = GetScrollRect();
    return s ? s->Viewport() : nullptr;
}

float RecyclingListView::ScrollOffset() const {
    RectTransform* content = Content();
    return content ? content->AnchoredPosition().y : 0.0f;
}

void RecyclingListView::SetScrollOffset(float offset) {
    RectTransform* content = Content();
    if (content == nullptr) return;
    Vector2 p = content->AnchoredPosition();
    p.y = offset;
    content->SetAnchoredPosition(p);
    // Refreshing here lets ShownIndices and ShownItem match the new offset without waiting for
    // LateUpdate. The offset is written as given, with no clamping to the content.
    Refresh();
}

SceneObject* RecyclingListView::FindTemplate(std::string_view name) const {
    for (const auto& h : itemTemplates_) {
        if (SceneObject* o = h.Get(); o != nullptr && o->Name() == name) return o;
    }
    return nullptr;
}

float RecyclingListView::DefaultHeight() const {
    // A negative value means that no row has been measured yet; zero is a real measurement and is
    // used.
    if (lastHeight_ >= 0.0f) return lastHeight_;
    for (const auto& h : itemTemplates_) {
        if (SceneObject* o = h.Get()) {
            if (auto* rect = o->GetComponent<RectTransform>()) return rect->Height();
        }
    }
    return kFallbackHeight;
}

float RecyclingListView::RowTop(int index) const {
    float top = 0.0f;
    // Spacing is added after each row, so with heights 100 and 50 and spacing 10, row 2 starts at
    // 170. Passing itemCount_ gives the total including one trailing spacing.
    for (int i = 0; i < index; ++i) top += heights_[static_cast<size_t>(i)] + itemSpacing_;
    return top;
}

void RecyclingListView::Init(int itemCount, ItemProvider provider) {
    if (Content() == nullptr) Log::Warning("RecyclingListView '{0}': no scroll view content; nothing is shown", Name());
    RecycleAll();
    provider_ = std::move(provider);
    itemCount_ = std::max(itemCount, 0);
    // Drops all measured heights. On a repeated Init the estimate is the last height measured
    // earlier, as lastHeight_ is kept.
    heights_.assign(static_cast<size_t>(itemCount_), DefaultHeight());
    initialized_ = true;
    Refresh();
}

void RecyclingListView::SetItemCount(int count, bool resetPosition) {
    count = std::max(count, 0);
    if (count == itemCount_) return;
    itemCount_ = count;
    // Rows that remain keep their measured heights; only added rows get the estimate.
    heights_.resize(static_cast<size_t>(count), DefaultHeight());
    RecycleAll();
    // The content moves before Refresh, which would otherwise ask the provider for rows at the old
    // offset.
    if (resetPosition) {
        if (RectTransform* content = Content()) {
            Vector2 p = content->AnchoredPosition();
            p.y = 0.0f;
            content->SetAnchoredPosition(p);
        }
    }
    Refresh();
}

RecyclingListItem* RecyclingListView::NewItem(std::string_view templateName) {
    SceneObject* source = FindTemplate(templateName);
    if (source == nullptr) {
        Log::Warning("RecyclingListView '{0}': no item template named '{1}'", Name(), templateName);
        return nullptr;
    }
    auto pool = pools_.find(templateName);
    if (pool != pools_.end()) {
        while (!pool->second.empty()) {
            RecyclingListItem* item = pool->second.back().Get();
            pool->second.pop_back();
            // A pooled instance may have been destroyed meanwhile; its handle is already popped,
            // so the search simply goes on to the next.
            if (item == nullptr) continue;
            item->Owner()->SetActive(true);
            return item;
        }
    }
    RectTransform* content = Content();
    SceneObject* parent = content ? content->Owner() : Owner();
    SceneObject* copy = Instantiate(*source, parent).Get();
    if (copy == nullptr) return nullptr;
    auto* item = copy->GetComponent<RecyclingListItem>();
    if (item == nullptr) item = copy->AddComponent<RecyclingListItem>();
    if (item == nullptr) return nullptr;
    // Recycle uses this name to choose the pool, so it must equal the name that NewItem looks up.
    item->templateName_ = std::string(templateName);
    item->list_ = this;
    item->initHandlerCalled_ = false;
    copy->SetActive(true);
    return item;
}

void RecyclingListView::Recycle(int index) {
    auto it = shown_.find(index);
    if (it == shown_.end()) return;
    RecyclingListItem* item = it->second.Get();
    // Erased even when the instance is gone or the provider gave none, so no stale entry stays
    // behind and RecycleAll's loop ends. The item is read first because erasing invalidates the
    // iterator.
    shown_.erase(it);
    if (item == nullptr) return;
    item->index_ = -1;
    item->Owner()->SetActive(false);
    pools_[item->templateName_].emplace_back(item);
}

void RecyclingListView::RecycleAll() {
    while (!shown_.empty()) Recycle(shown_.begin()->first);
}

std::vector<int> RecyclingListView::ShownIndices() const {
    std::vector<int> out;
    for (const auto& [index, item] : shown_) {
        if (item) out.push_back(index);
    }
    return out;
}

RecyclingListItem* RecyclingListView::ShownItem(int index) const {
    auto it = shown_.find(index);
    return it == shown_.end() ? nullptr : it->second.Get();
}

int RecyclingListView::PooledCount(std::string_view templateName) const {
    auto it = pools_.find(templateName);
    if (it == pools_.end()) return 0;
    const auto& pool = it->second;
    // Dead handles stay in a pool until NewItem pops them, so the vector's size could be too high.
    return static_cast<int>(std::count_if(pool.begin(), pool.end(), [](const auto& h) { return h.IsAlive(); }));
}

void RecyclingListView::LateUpdate() { Refresh(); }

void RecyclingListView::Refresh() {
    // A provider may call SetScrollOffset or another method that refreshes; the flag turns that
    // nested call into a no-op while the loops below are using shown_.
    if (!initialized_ || refreshing_) return;
    RectTransform* content = Content();
    RectTransform* viewport = Viewport();
    if (content == nullptr || viewport == nullptr) return;
    refreshing_ = true;
    const float offset = ScrollOffset();
    const float bottom = offset + viewport->Height();

    // The rows in view, by the heights known so far.
    std::vector<int> wanted;
    float top = 0.0f;
    // With offset 150, a viewport 200 high and rows of 100 without spacing, bottom is 350: row 0
    // ends at 100 and is skipped, rows 1 to 3 are wanted, and row 4 at 400 is never reached.
    for (int i = 0; i < itemCount_ && top < bottom; ++i) {
        const float h = heights_[static_cast<size_t>(i)];
        if (top + h > offset) wanted.push_back(i);
        top += h + itemSpacing_;
    }
    // Rows that left go back to their pools (also rows whose instance died).
    std::vector<int> leaving;
    for (const auto& [index, item] : shown_) {
        // The binary search relies on wanted being built in ascending order. A nonzero key with no
        // object marks a destroyed instance, which is asked for again; an entry with key zero is
        // kept, so a provider that returned null isn't asked every frame.
        if (!std::binary_search(wanted.begin(), wanted.end(), index) || (item.Key() != 0 && !item)) {
            leaving.push_back(index);
        }
    }
    // Done in a separate pass because Recycle erases from shown_, which the loop above is
    // iterating.
    for (int index : leaving) Recycle(index);
    // Rows that came in are asked for.
    for (int index : wanted) {
        if (shown_.count(index) != 0 || !provider_) continue;
        ++provided_;
        RecyclingListItem* item = nullptr;
        InvokeCallback(this, "ItemProvider", [&] { item = provider_(*this, index); });
        // The provider may have destroyed this list, so no member may be touched before this
        // check.
        if (!IsAlive()) return;
        shown_[index] = item;
        if (item == nullptr) continue;
        item->index_ = index;
        item->list_ = this;
        if (auto* rect = item->Owner()->GetComponent<RectTransform>()) {
            lastHeight_ = rect->Height();
            // The measured height replaces the estimate, but wanted isn't recomputed. If rows
            // prove shorter than assumed, the space left at the bottom is filled by the next
            // Refresh.
            heights_[static_cast<size_t>(index)] = lastHeight_;
        }
    }
    // Placement of every shown row, and the content's height.
    for (const auto& [index, handle] : shown_) {
        RecyclingListItem* item = handle.Get();
        if (item == nullptr) continue;
        RectTransform* rect = RectTransform::GetOrAdd(item->Owner());
        if (rect == nullptr) continue;
        Vector2 min = rect->AnchorMin(), max = rect->AnchorMax(), pivot = rect->Pivot();
        // Setters run only on a difference, as they carry layout changes down the row's hierarchy.
        // The x values are kept, so a row's horizontal layout stays as its template defines it.
        if (min.y != 1.0f || max.y != 1.0f || pivot.y != 1.0f) {
            min.y = max.y = pivot.y = 1.0f;
            rect->SetAnchors(min, max);
            rect->SetPivot(pivot);
        }
        Vector2 p = rect->AnchoredPosition();
        // Every shown row is placed again each time, since a newly measured height moves all rows
        // below it. The value is negative because y points up and rows hang downward.
        p.y = -RowTop(index);
        rect->SetAnchoredPosition(p);
    }
    float total = RowTop(itemCount_);
    // Removes the spacing after the last row: three rows of 100 with spacing 10 give 330 - 10 =
    // 320. An empty list stays at 0.
    if (itemCount_ > 0) total -= itemSpacing_;
    Vector2 size = content->SizeDelta();
    // Size delta equals the height only when both y anchors coincide; with spread anchors it would
    // be added to a share of the parent's height, so it is left alone.
    if (content->AnchorMin().y == content->AnchorMax().y && size.y != total) {
        size.y = total;
        content->SetSizeDelta(size);
    }
    refreshing_ = false;
}

}  // namespace engine
