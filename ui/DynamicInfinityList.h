#pragma once
// Recycling lists: a long list of data shown in a scroll view with a fixed pool of item
// objects. Only the cells overlapping the viewport hold an item; items scrolled out are
// reused for cells scrolled in. The horizontal list lays cells in columns of RowsCount
// cells (top down), columns left to right; the vertical one in rows of ColumnsCount cells
// (left to right), rows top down. ScrollRectUtil measures and scrolls any scroll view.
#include <any>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/Object.h"
#include "engine/Ref.h"
#include "engine/Reflection.h"
#include "engine/Routine.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"

class DynamicRect {
public:
    engine::Rect mRect;
    int Index = 0;

    DynamicRect() = default;
    DynamicRect(float x, float y, float width, float height, int index) : mRect(x, y, width, height), Index(index) {}
    // Strict overlap: touching edges do not overlap.
    bool Overlaps(const DynamicRect& other) const { return Overlaps(other.mRect); }
    bool Overlaps(const engine::Rect& other) const { return mRect.Overlaps(other); }
    std::string ToString() const;
};

// Base of the list's item components; the concrete item draws its data in OnRenderer.
class DynamicInfinityItem : public engine::Behaviour {
public:
    using OnSelect = std::function<void(DynamicInfinityItem*)>;
    using OnUpdateData = std::function<void(DynamicInfinityItem*)>;

    OnSelect OnSelectHandler;
    OnUpdateData OnUpdateDataHandler;

    const DynamicRect* DRect() const { return mHasRect ? &mDRect : nullptr; }
    // Stores the rectangle; the item's object is active exactly while it holds one.
    void SetDRect(const DynamicRect* rect);
    // Empty data changes nothing.
    void SetData(std::any data);
    void Refresh() { OnRenderer(); }
    const std::any& GetData() const { return mData; }
    template <typename T>
    const T* GetData() const {
        return std::any_cast<T>(&mData);
    }

protected:
    virtual void OnRenderer() = 0;

private:
    DynamicRect mDRect;
    bool mHasRect = false;
    std::any mData;
};

// Shared by both directions; `Horizontal` picks the axis cells run along.
class DynamicInfinityListBase : public engine::Behaviour {
public:
    engine::Vector2 CellSize;
    engine::Vector2 SpacingSize;
    engine::Ref<engine::SceneObject> RenderGO;

    float GetBlockSizeX() const { return CellSize.x + SpacingSize.x; }
    float GetBlockSizeY() const { return CellSize.y + SpacingSize.y; }

    virtual void InitRendererList(DynamicInfinityItem::OnSelect OnSelect, DynamicInfinityItem::OnUpdateData OnUpdate);
    void SetDataProvider(std::vector<std::any> datas);
    const std::vector<std::any>& GetDataProvider() const { return mDataProviders; }
    void RefreshDataProvider();
    void RefreshItemRenderer();
    // Index of `target` in the data (compared by `equals`), then LocateRenderItemAtIndex.
    virtual void LocateRenderItemAtTarget(const std::function<bool(const std::any&)>& equals, float delay);
    virtual void LocateRenderItemAtIndex(int index, float delay);

    int RendererCount() const { return mRendererCount; }
    const std::vector<engine::Ref<DynamicInfinityItem>>& Items() const { return mList_items; }
    bool HasInited() const { return mHasInited; }

    void Update() override { UpdateRender(); }
    void VisitFields(engine::FieldVisitor& v) override;

protected:
    explicit DynamicInfinityListBase(bool horizontal) : horizontal_(horizontal) {}
    // Cells per column (horizontal) or per row (vertical).
    virtual int LineCount() const = 0;

    void UpdateRender();
    void SetChildCanClick(bool canClick);
    void ClearAllListRenderDr();

private:
    void _UpdateDynmicRects(int count);
    void _SetListRenderSize(int count);
    void _UpdateChildTransformPos(DynamicInfinityItem* item, int index);
    DynamicInfinityItem* GetDynmicItem(const DynamicRect& rect);
    DynamicInfinityItem* GetNullDynmicItem();
    DynamicRect CellRect(int index) const;
    float ContentScroll() const;
    engine::Routine MoveTo(engine::Vector2 target, float delay);

    bool horizontal_;
    int mRendererCount = 0;
    engine::Vector2 mMaskSize;
    engine::Rect mRectMask;
    engine::Ref<engine::ScrollRect> mScrollRect;
    engine::Ref<engine::RectTransform> mRectTransformContainer;
    std::vector<engine::Ref<DynamicInfinityItem>> mList_items;
    std::map<int, DynamicRect> mDict_dRect;
    std::vector<std::any> mDataProviders;
    bool mHasData = false;
    bool mHasInited = false;
    bool m_isSlide = true;
    engine::Ref<engine::CanvasGroup> mcanvasGroup;
    engine::RoutineHandle m_Routine{};
    float cachePos = 0;
};

class DynamicInfinityListRendererH : public DynamicInfinityListBase {
public:
    int RowsCount = 1;
    DynamicInfinityListRendererH() : DynamicInfinityListBase(true) {}
    void VisitFields(engine::FieldVisitor& v) override;

protected:
    int LineCount() const override { return RowsCount; }
};

class DynamicInfinityListRenderer : public DynamicInfinityListBase {
public:
    int ColumnsCount = 1;
    DynamicInfinityListRenderer() : DynamicInfinityListBase(false) {}
    void VisitFields(engine::FieldVisitor& v) override;

protected:
    int LineCount() const override { return ColumnsCount; }
};

class ScrollRectUtil {
public:
    enum class ShowType { Begin = 0, Center = 1, End = 2 };

    explicit ScrollRectUtil(engine::ScrollRect* scroll);
    engine::ScrollRect* Scroll() const { return scroll.get(); }
    void RefreshSize();
    void AutoEnableScroll();
    void ShowContentRect(engine::RectTransform* itemRect, ShowType showType);
    bool IsShow(engine::RectTransform* itemRect) const;

private:
    engine::RectTransform* Viewport() const;
    engine::Ref<engine::ScrollRect> scroll;
    engine::Vector2 deltaSize;
};
