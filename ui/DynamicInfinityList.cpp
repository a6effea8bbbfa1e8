/*
 * Shows a long data list through a fixed pool of item objects and, separately, measures and moves
 * a scroll view's content. InitRendererList must run first: it sizes the pool from the viewport,
 * and SetDataProvider refuses data until it has succeeded. SetDataProvider then computes one
 * rectangle per datum, resizes the content and frees the items, and the per-frame UpdateRender
 * hands them out to the cells that overlap the mask. Cells live in content space with y running
 * downwards into negatives, so scrolling moves the mask over the cells and not the cells
 * themselves. The Locate methods only move the content; the next update binds the items.
 */
#include "ui/DynamicInfinityList.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "core/Util.h"
#include "engine/Format.h"
#include "engine/Log.h"
#include "engine/Template.h"
#include "engine/Time.h"
#include "engine/render/Screen.h"

ENGINE_REGISTER_COMPONENT(DynamicInfinityListRendererH);
ENGINE_REGISTER_COMPONENT(DynamicInfinityListRenderer);

using engine::Rect;
using engine::Vector2;
using engine::Vector3;

std::string DynamicRect::ToString() const {
    return engine::Format("index:{0},x:{1},y:{2},w:{3},h:{4}", Index, mRect.x, mRect.y, mRect.width, mRect.height);
}

// ---- items ---------------------------------------------------------------------------

void DynamicInfinityItem::SetDRect(const DynamicRect* rect) {
    // The rectangle is copied, so callers may pass the address of a local. Passing null releases
    // the item: the object is hidden, but its data stays in mData until new data arrives.
    mHasRect = rect != nullptr;
    if (rect) mDRect = *rect;
    sceneObject()->SetActive(mHasRect);
}

void DynamicInfinityItem::SetData(std::any data) {
    if (!data.has_value()) return;
    mData = std::move(data);
    // The handler runs after the data is stored and before the drawing, so it can read GetData()
    // and prepare what OnRenderer will use.
    if (OnUpdateDataHandler) OnUpdateDataHandler(this);
    OnRenderer();
}

// ---- the list ------------------------------------------------------------------------

void DynamicInfinityListBase::VisitFields(engine::FieldVisitor& v) {
    v.Field("CellSize", CellSize);
    v.Field("SpacingSize", SpacingSize);
    v.Field("RenderGO", RenderGO);
}

void DynamicInfinityListRendererH::VisitFields(engine::FieldVisitor& v) {
    // The base fields have to be visited from here, or CellSize, SpacingSize and RenderGO would
    // drop out of the visited set.
    DynamicInfinityListBase::VisitFields(v);
    v.Field("RowsCount", RowsCount);
}

void DynamicInfinityListRenderer::VisitFields(engine::FieldVisitor& v) {
    DynamicInfinityListBase::VisitFields(v);
    v.Field("ColumnsCount", ColumnsCount);
}

// Maps an index to its cell in content space. Example for a vertical list with 3 columns, cells of
// 100x50 and spacing 10x10: index 7 gives along 2 and across 1, so col 1 and row 2, and the
// rectangle is x 110, y -(60*2)-50 = -170. The y is the bottom edge, which is why the cell height
// is subtracted. LineCount() must be positive, as it is the divisor.
DynamicRect DynamicInfinityListBase::CellRect(int index) const {
    int lines = LineCount();
    int along = index / lines;   // column (horizontal) or row (vertical)
    int across = index % lines;  // row (horizontal) or column (vertical)
    int col = horizontal_ ? along : across;
    int row = horizontal_ ? across : along;
    float bx = GetBlockSizeX(), by = GetBlockSizeY();
    return DynamicRect(bx * col, -(by * row) - CellSize.y, CellSize.x, CellSize.y, index);
}

// The sign depends on the axis: x falls below zero as a horizontal list scrolls right, while y
// rises above zero as a vertical list scrolls down.
float DynamicInfinityListBase::ContentScroll() const {
    Vector2 p = mRectTransformContainer ? mRectTransformContainer->anchoredPosition() : Vector2();
    return horizontal_ ? p.x : p.y;
}

// Rebuilds the table from nothing, so its keys are exactly 0 to count-1 and no cell of a longer,
// earlier list survives.
void DynamicInfinityListBase::_UpdateDynmicRects(int count) {
    mDict_dRect.clear();
    for (int i = 0; i < count; ++i) mDict_dRect.emplace(i, CellRect(i));
}

void DynamicInfinityListBase::_SetListRenderSize(int count) {
    int lines = LineCount();
    // Rounds up so that a partly filled last line still gets room: 7 cells at 3 per line make 3
    // blocks. A count of 0 makes the content 0 long on the scroll axis.
    int blocks = (count + lines - 1) / lines;
    Vector2 size = mRectTransformContainer->sizeDelta();
    if (horizontal_)
        size.x = GetBlockSizeX() * blocks;
    else
        size.y = GetBlockSizeY() * blocks;
    mRectTransformContainer->SetSizeDelta(size);
    // The mask as it stands at scroll 0: its top edge is at y 0 and its bottom edge at minus the
    // viewport height. UpdateRender moves it along the scroll axis only.
    mRectMask = Rect(0, -mMaskSize.y, mMaskSize.x, mMaskSize.y);
    if (mScrollRect) {
        if (horizontal_)
            mScrollRect->horizontal = true;
        else
            mScrollRect->vertical = true;
    }
}

void DynamicInfinityListBase::_UpdateChildTransformPos(DynamicInfinityItem* item, int index) {
    auto* rect = dynamic_cast<engine::RectTransform*>(item->transform());
    if (!rect) return;
    DynamicRect cell = CellRect(index);
    rect->SetAnchoredPosition3D(Vector3::zero());
    // The stored y is the cell's bottom edge, so adding the height back gives the top: -170 + 50 =
    // -120 for the cell in the CellRect example. The item prefab therefore has to be anchored and
    // pivoted at its top left to fill its cell.
    rect->SetAnchoredPosition({cell.mRect.x, cell.mRect.y + CellSize.y});
}

void DynamicInfinityListBase::InitRendererList(DynamicInfinityItem::OnSelect OnSelect,
                                               DynamicInfinityItem::OnUpdateData OnUpdate) {
    // A second call changes nothing, not even the handlers. A call that failed leaves the flag
    // unset, so initialisation can be tried again.
    if (mHasInited) return;
    if (LineCount() <= 0) {
        engine::Log::Error("recycling list: the number of cells per line must be positive");
        return;
    }
    mRectTransformContainer = dynamic_cast<engine::RectTransform*>(transform());
    auto* parentRect = transform()->parent() ? dynamic_cast<engine::RectTransform*>(transform()->parent()) : nullptr;
    if (!mRectTransformContainer || !parentRect) {
        engine::Log::Error("recycling list: the content and its viewport need rect transforms");
        return;
    }
    mcanvasGroup = ComponentHostExtendtions::GetOrAddComponent<engine::CanvasGroup>(this);
    // Starting from the present scroll keeps the first UpdateRender from taking the initial offset
    // for movement.
    cachePos = ContentScroll();
    mMaskSize = parentRect->sizeDelta();
    mScrollRect = parentRect->sceneObject()->GetComponent<engine::ScrollRect>();

    float block = horizontal_ ? GetBlockSizeX() : GetBlockSizeY();
    float window = horizontal_ ? mMaskSize.x : mMaskSize.y;
    // One line more than fits is pooled, because a window that starts in the middle of a line
    // touches an extra one. With a window of 500 and blocks of 120, ceil(4.17) = 5 and one more
    // makes 6 lines, or 18 items at 3 per line. A block size of zero or less gives a fit of 0
    // instead of a division by zero.
    int fit = block > 0 ? static_cast<int>(std::ceil(window / block)) : 0;
    mRendererCount = LineCount() * (fit + 1);
    _UpdateDynmicRects(mRendererCount);
    mList_items.clear();

    float factor = 1;
    float aspect = engine::Screen::width() > 0
                       ? static_cast<float>(engine::Screen::height()) / static_cast<float>(engine::Screen::width())
                       : 0;
    // On screens taller than about 16:9 a horizontal list grows in height only. A 1080x2400 screen
    // has aspect 2.22, so the factor is about 1.25 and is applied to the viewport, the content and
    // each item. The pool count above stays right because it depends on the width.
    if (horizontal_ && aspect > 1.78f) {
        factor = aspect / 1.7786666f;
        mMaskSize.y *= factor;
        parentRect->SetSizeDelta(mMaskSize);
        mRectTransformContainer->SetSizeDelta(mMaskSize);
        engine::Log::Info(engine::Format("recycling list: tall screen, factor {0}, viewport {1}x{2}", factor,
                                         mMaskSize.x, mMaskSize.y));
    }

    if (!RenderGO) {
        engine::Log::Error("Render must extend DynamicInfinityItem");
        return;
    }
    for (int k = 0; k < mRendererCount; ++k) {
        engine::SceneObject* go = engine::Instantiate(RenderGO.get(), transform());
        if (!go) continue;
        go->transform()->SetLocalRotation(engine::Quaternion::identity());
        go->transform()->SetLocalScale(Vector3::one());
        if (auto* r = dynamic_cast<engine::RectTransform*>(go->transform()); r && factor != 1) {
            Vector2 s = r->sizeDelta();
            r->SetSizeDelta({s.x, s.y * factor});
        }
        go->SetLayer(sceneObject()->layer());
        auto* item = go->GetComponent<DynamicInfinityItem>();
        if (!item) {
            // The list stays uninitialised: no pool is better than a short one.
            engine::Log::Error("Render must extend DynamicInfinityItem");
            engine::Destroy(go);
            return;
        }
        mList_items.emplace_back(item);
        DynamicRect cell = mDict_dRect[k];
        item->SetDRect(&cell);
        item->OnSelectHandler = OnSelect;
        item->OnUpdateDataHandler = OnUpdate;
        // SetDRect has just activated the object, so it is hidden again here. The item still holds
        // its cell, and UpdateRender skips cells that already have an item, so it does not show
        // this one for that cell before data arrives.
        go->SetActive(false);
        _UpdateChildTransformPos(item, k);
    }
    _SetListRenderSize(mRendererCount);
    mHasInited = true;
}

void DynamicInfinityListBase::SetChildCanClick(bool canClick) {
    // The field remembers the last state sent to the canvas group, so the group is written only
    // when the state changes and not on every frame.
    if (m_isSlide == canClick) return;
    m_isSlide = canClick;
    if (mcanvasGroup) mcanvasGroup->SetBlocksRaycasts(canClick);
}

void DynamicInfinityListBase::ClearAllListRenderDr() {
    for (auto& item : mList_items)
        if (item) item->SetDRect(nullptr);
}

DynamicInfinityItem* DynamicInfinityListBase::GetDynmicItem(const DynamicRect& rect) {
    // Matches by index and not by geometry, so an item counts as serving a cell even if the
    // rectangles were rebuilt since.
    for (auto& item : mList_items)
        if (item && item->DRect() && item->DRect()->Index == rect.Index) return item.get();
    return nullptr;
}

DynamicInfinityItem* DynamicInfinityListBase::GetNullDynmicItem() {
    for (auto& item : mList_items)
        if (item && !item->DRect()) return item.get();
    return nullptr;
}

void DynamicInfinityListBase::UpdateRender() {
    if (!mHasInited || !mRectTransformContainer) return;
    float pos = ContentScroll();
    // Clicks pass only while the content moved by at most 1 unit since the last update, so a drag
    // or a fast scroll does not press the items under it.
    SetChildCanClick(std::fabs(cachePos - pos) <= 1);
    cachePos = pos;
    // Moves the mask opposite to the content. With the content at y 300 and a viewport 500 high,
    // mask y is -800, so it covers -800 up to -300. A horizontal content at x -300 gives mask x
    // 300.
    if (horizontal_)
        mRectMask.x = -pos;
    else
        mRectMask.y = -pos - mMaskSize.y;

    std::set<int> visible;
    for (auto& [index, rect] : mDict_dRect)
        if (rect.Overlaps(mRectMask)) visible.insert(index);
    // Releasing must come before assigning: the pool has little to spare, and the cells scrolled
    // in are served by the items freed here.
    for (auto& item : mList_items)
        if (item && item->DRect() && !visible.count(item->DRect()->Index)) item->SetDRect(nullptr);
    for (int index : visible) {
        const DynamicRect& rect = mDict_dRect[index];
        // A cell that already has its item is left alone, so data is bound and drawn when a cell
        // enters the view and not on each frame.
        if (GetDynmicItem(rect)) continue;
        DynamicInfinityItem* item = GetNullDynmicItem();
        if (!item) {
            engine::Log::Error("Error");
            return;
        }
        item->SetDRect(&rect);
        _UpdateChildTransformPos(item, index);
        if (mHasData && index < static_cast<int>(mDataProviders.size())) item->SetData(mDataProviders[index]);
    }
}

void DynamicInfinityListBase::SetDataProvider(std::vector<std::any> datas) {
    if (!mHasInited) {
        engine::Log::Error("recycling list: InitRendererList must come before SetDataProvider");
        return;
    }
    int count = static_cast<int>(datas.size());
    // Rectangles, content size and data must describe the same count, since UpdateRender uses one
    // index for both the rectangles and the data.
    _UpdateDynmicRects(count);
    _SetListRenderSize(count);
    mDataProviders = std::move(datas);
    mHasData = true;
    // Frees every item so that the next UpdateRender binds all visible cells afresh; otherwise
    // items on cells that stay visible would keep showing the old data.
    ClearAllListRenderDr();
}

void DynamicInfinityListBase::RefreshDataProvider() {
    if (!mHasData) {
        engine::Log::Error("dataProviders 为空！请先使用SetDataProvider ");
        return;
    }
    // The parameter is taken by value, so the list is copied first and the copy is then moved back
    // into the member.
    SetDataProvider(mDataProviders);
}

// Redraws from the data each item already holds, without calling OnUpdateDataHandler. Released
// items that still hold old data are redrawn as well.
void DynamicInfinityListBase::RefreshItemRenderer() {
    for (auto& item : mList_items)
        if (item && item->GetData().has_value()) item->Refresh();
}

// The first match wins. With no match or an empty `equals` the index stays -1, which
// LocateRenderItemAtIndex logs and rejects.
void DynamicInfinityListBase::LocateRenderItemAtTarget(const std::function<bool(const std::any&)>& equals, float delay) {
    int index = -1;
    for (size_t i = 0; i < mDataProviders.size(); ++i) {
        if (equals && equals(mDataProviders[i])) {
            index = static_cast<int>(i);
            break;
        }
    }
    LocateRenderItemAtIndex(index, delay);
}

void DynamicInfinityListBase::LocateRenderItemAtIndex(int index, float delay) {
    int count = static_cast<int>(mDataProviders.size());
    if (index < 0 || index > count - 1) {
        engine::Log::Error("Locate Index Error " + std::to_string(index));
        return;
    }
    if (!mRectTransformContainer) return;
    // Holds the target back near the end of the list. With 100 data and a pool of 18 the limit is
    // 84, so index 95 becomes 84, and at 3 per line the content moves by 84 / 3 = 28 blocks. A
    // list shorter than the pool gives a negative limit, which becomes 0.
    int a = std::max(0, std::min(index, count - mRendererCount + 2));
    Vector2 current = mRectTransformContainer->anchoredPosition();
    Vector2 target = horizontal_ ? Vector2(-GetBlockSizeX() * static_cast<float>(a / LineCount()), current.y)
                                 : Vector2(current.x, GetBlockSizeY() * static_cast<float>(a / LineCount()));
    // Stops the move in progress, or two routines would write the position in the same frame.
    if (m_Routine.id) StopRoutine(m_Routine);
    m_Routine = StartRoutine(MoveTo(target, delay));
}

engine::Routine DynamicInfinityListBase::MoveTo(Vector2 target, float delay) {
    Vector2 start = mRectTransformContainer->anchoredPosition();
    float passed = 0;
    while (true) {
        // Waiting first means that even a delay of 0 takes effect at the end of a frame and not
        // inside the call.
        co_await engine::WaitForEndOfFrame{};
        if (!mRectTransformContainer) break;
        passed += engine::Time::deltaTime();
        // Checked before the interpolation, so the last step lands exactly on the target and the
        // division below never sees a zero delay.
        if (passed >= delay) {
            mRectTransformContainer->SetAnchoredPosition(target);
            break;
        }
        mRectTransformContainer->SetAnchoredPosition(Vector2::LerpUnclamped(start, target, passed / delay));
    }
    m_Routine = {};
}

// ---- ScrollRectUtil ------------------------------------------------------------------

ScrollRectUtil::ScrollRectUtil(engine::ScrollRect* s) : scroll(s) {
    // A scroll view without a viewport uses its own rectangle as one, so the measuring methods
    // have something to compare the content with.
    if (s && !s->viewport()) s->SetViewport(dynamic_cast<engine::RectTransform*>(s->transform()));
    RefreshSize();
}

engine::RectTransform* ScrollRectUtil::Viewport() const {
    return scroll ? scroll->viewport() : nullptr;
}

// Caches how far the content exceeds the viewport on each axis; negative means it fits. Call it
// again after either size changes, because AutoEnableScroll and ShowContentRect rely on the cached
// value.
void ScrollRectUtil::RefreshSize() {
    engine::RectTransform* view = Viewport();
    engine::RectTransform* content = scroll ? scroll->content() : nullptr;
    if (!view || !content) {
        deltaSize = {};
        return;
    }
    deltaSize = content->rect().size() - view->rect().size();
}

void ScrollRectUtil::AutoEnableScroll() {
    if (!scroll || !scroll->content()) return;
    // Returns to the origin first, so an axis that is then switched off is not left stuck at an
    // old offset.
    scroll->content()->SetAnchoredPosition({0, 0});
    scroll->horizontal = deltaSize.x > 0;
    scroll->vertical = deltaSize.y > 0;
}

// Scrolls so that the item sits at the start, middle or end of the viewport. An axis that cannot
// scroll is set to 0.
void ScrollRectUtil::ShowContentRect(engine::RectTransform* itemRect, ShowType showType) {
    if (!itemRect || !scroll || !scroll->content() || !Viewport()) return;
    Vector2 pos(0, 0);
    Vector2 view = Viewport()->rect().size();
    Vector2 item = itemRect->anchoredPosition();
    Vector2 size = itemRect->rect().size();
    if (scroll->horizontal) {
        float a = showType == ShowType::Begin    ? item.x
                  : showType == ShowType::Center ? item.x + size.x / 2 - view.x / 2
                                                 : item.x + size.x - view.x;
        pos.x = -std::clamp(a, 0.0f, std::max(deltaSize.x, 0.0f));
    }
    if (scroll->vertical) {
        // Items hang below the content's top edge (y 0 down to negative): scrolling down by
        // b moves the content up by b.
        float top = -item.y;
        float b = showType == ShowType::Begin    ? top
                  : showType == ShowType::Center ? top + size.y / 2 - view.y / 2
                                                 : top + size.y - view.y;
        // Clamping stops the content from leaving its edges. With a view of 400, content of 1000
        // and an item 100 high at y -700, Begin wants 700 and gets 600, Center gives 700 + 50 -
        // 200 = 550 and End gives 400.
        pos.y = std::clamp(b, 0.0f, std::max(deltaSize.y, 0.0f));
    }
    scroll->content()->SetAnchoredPosition(pos);
}

// True only if the item lies wholly inside the viewport on every scrollable axis; touching an edge
// still counts as inside. Axes that cannot scroll are not checked.
bool ScrollRectUtil::IsShow(engine::RectTransform* itemRect) const {
    if (!itemRect || !scroll || !scroll->content() || !Viewport()) return false;
    Vector2 content = scroll->content()->anchoredPosition();
    Vector2 view = Viewport()->rect().size();
    Vector2 item = itemRect->anchoredPosition();
    Vector2 size = itemRect->rect().size();
    if (scroll->horizontal) {
        float left = -content.x;
        if (item.x < left || item.x + size.x > left + view.x) return false;
    }
    if (scroll->vertical) {
        float top = content.y;
        float itemTop = -item.y;
        if (itemTop < top || itemTop + size.y > top + view.y) return false;
    }
    return true;
}
