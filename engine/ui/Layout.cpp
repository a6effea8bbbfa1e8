/*
 * Sizes and places rects from what their components ask for. A change marks its layout root in a
 * shared pending list, and RebuildPending later runs each root through four passes: measure
 * widths, set widths, measure heights, set heights. Measuring goes from the children up and
 * setting goes from the parent down, so totals rest on fresh child sizes and children see their
 * parent's final size. The groups collect their children in the horizontal measuring pass and
 * store totals that the setting passes read, so the passes must not be reordered or run alone.
 */
#include "engine/ui/Layout.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <functional>

#include "engine/Reflection.h"
#include "engine/Runtime.h"
#include "engine/ui/RectTransform.h"

namespace engine {
namespace {

// Enabled layout components of one object.
template <typename T>
std::vector<T*> EnabledOf(const SceneObject* o) {
    // The list is built anew at each call, so a component switched on or off counts from the next
    // pass.
    std::vector<T*> out;
    for (auto& c : o->components()) {
        auto* t = dynamic_cast<T*>(c.get());
        if (!t) continue;
        // A component that is not a Behaviour has no enabled flag and always counts.
        if (auto* b = dynamic_cast<Behaviour*>(c.get()); b && !b->enabled()) continue;
        out.push_back(t);
    }
    return out;
}

// Settles one value among several elements on an object. The highest priority that gives a value
// wins, and at equal priority the larger value does: 64 and 80 at priority 0 give 80, but a 20 at
// priority 1 beats both. The fallback is returned when no element has a value.
float LayoutProperty(const RectTransform* rect, const std::function<float(const ILayoutElement&)>& get, float fallback) {
    if (!rect) return 0;
    float best = fallback;
    int priority = INT_MIN;
    for (ILayoutElement* e : EnabledOf<ILayoutElement>(rect->sceneObject())) {
        float v = get(*e);
        // A negative value means "not set", so an element of high priority can leave single
        // properties to those below it.
        if (v < 0) continue;
        int p = e->layoutPriority();
        if (p > priority) {
            priority = p;
            best = v;
        } else if (p == priority && v > best) {
            best = v;
        }
    }
    return best;
}

bool IgnoresLayout(const SceneObject* o) {
    for (LayoutElement* e : EnabledOf<LayoutElement>(o))
        if (e->ignoreLayout()) return true;
    return false;
}

// The roots waiting for a rebuild. The list object is never freed, so the reset hook can clear it
// at any time; references, not raw pointers, are kept because a rect may go away before its
// rebuild.
std::vector<Ref<RectTransform>>& pendingRefs() {
    static std::vector<Ref<RectTransform>>* list = [] {
        Runtime::AddResetHook([] { list->clear(); });
        return new std::vector<Ref<RectTransform>>();
    }();
    return *list;
}

// Measures the subtree, children first, because a group adds up what its children report.
void Calculate(RectTransform* rect, bool horizontal) {
    SceneObject* o = rect->sceneObject();
    // An inactive object is left out with everything below it, here and in Control.
    if (!o->activeInHierarchy()) return;
    for (int i = 0; i < rect->childCount(); ++i)
        if (auto* c = dynamic_cast<RectTransform*>(rect->GetChild(i))) Calculate(c, horizontal);
    for (ILayoutElement* e : EnabledOf<ILayoutElement>(o)) {
        if (horizontal)
            e->CalculateLayoutInputHorizontal();
        else
            e->CalculateLayoutInputVertical();
    }
}

// Sets sizes and positions, parent first. This is the reverse of Calculate, since a nested group
// divides the space its parent has just given it.
void Control(RectTransform* rect, bool horizontal) {
    SceneObject* o = rect->sceneObject();
    if (!o->activeInHierarchy()) return;
    auto controllers = EnabledOf<ILayoutController>(o);
    // Self controllers size the rect before the groups place its children.
    std::stable_partition(controllers.begin(), controllers.end(),
                          [](ILayoutController* c) { return dynamic_cast<ILayoutSelfController*>(c) != nullptr; });
    for (ILayoutController* c : controllers) {
        if (horizontal)
            c->SetLayoutHorizontal();
        else
            c->SetLayoutVertical();
    }
    for (int i = 0; i < rect->childCount(); ++i)
        if (auto* c = dynamic_cast<RectTransform*>(rect->GetChild(i))) Control(c, horizontal);
}

}  // namespace

// ---- utility -----------------------------------------------------------------------

float LayoutUtility::GetMinSize(const RectTransform* rect, int axis) {
    return LayoutProperty(rect, [axis](const ILayoutElement& e) { return axis == 0 ? e.minWidth() : e.minHeight(); }, 0);
}

// Never less than the minimum, even when a component asks for a preferred size below it.
float LayoutUtility::GetPreferredSize(const RectTransform* rect, int axis) {
    return std::max(GetMinSize(rect, axis),
                    LayoutProperty(rect, [axis](const ILayoutElement& e) {
                        return axis == 0 ? e.preferredWidth() : e.preferredHeight();
                    }, 0));
}

float LayoutUtility::GetFlexibleSize(const RectTransform* rect, int axis) {
    return LayoutProperty(rect, [axis](const ILayoutElement& e) { return axis == 0 ? e.flexibleWidth() : e.flexibleHeight(); }, 0);
}

// ---- rebuilds ----------------------------------------------------------------------

void LayoutRebuilder::ForceRebuildLayoutImmediate(RectTransform* root) {
    if (!root) return;
    Calculate(root, true);
    Control(root, true);
    Calculate(root, false);
    Control(root, false);
}

// Climbs while the parent has an enabled layout group and stops at the first one without. For a
// text in a column inside a row inside a plain panel, the root is the row's rect. The rect itself
// is the root when no group encloses it directly.
void LayoutRebuilder::MarkLayoutForRebuild(RectTransform* rect) {
    if (!rect) return;
    // The layout root: the topmost of the enclosing chain of layout groups.
    RectTransform* root = rect;
    for (auto* p = dynamic_cast<RectTransform*>(rect->parent()); p; p = dynamic_cast<RectTransform*>(p->parent())) {
        if (EnabledOf<ILayoutGroup>(p->sceneObject()).empty()) break;
        root = p;
    }
    auto& refs = pendingRefs();
    // Each root is kept once, so many changes under one root cost a single rebuild.
    for (auto& r : refs)
        if (r.get() == root) return;
    refs.emplace_back(root);
}

void LayoutRebuilder::RebuildPending() {
    // The list is taken out before the work starts: a rect marked during a rebuild goes into the
    // emptied list and waits for the next call, and this loop is not disturbed.
    auto list = std::move(pendingRefs());
    pendingRefs().clear();
    for (auto& r : list)
        if (r) ForceRebuildLayoutImmediate(r.get());
}

// ---- layout element ----------------------------------------------------------------

void LayoutElement::Set(int i, float v) {
    values_[i] = v;
    LayoutRebuilder::MarkLayoutForRebuild(dynamic_cast<RectTransform*>(transform()));
}

void LayoutElement::SetIgnoreLayout(bool on) {
    ignoreLayout_ = on;
    LayoutRebuilder::MarkLayoutForRebuild(dynamic_cast<RectTransform*>(transform()));
}

void LayoutElement::OnEnable() { LayoutRebuilder::MarkLayoutForRebuild(dynamic_cast<RectTransform*>(transform())); }
void LayoutElement::OnDisable() { LayoutRebuilder::MarkLayoutForRebuild(dynamic_cast<RectTransform*>(transform())); }

void LayoutElement::VisitFields(FieldVisitor& v) {
    v.Field("ignoreLayout", ignoreLayout_);
    v.Field("minWidth", values_[0]);
    v.Field("minHeight", values_[1]);
    v.Field("preferredWidth", values_[2]);
    v.Field("preferredHeight", values_[3]);
    v.Field("flexibleWidth", values_[4]);
    v.Field("flexibleHeight", values_[5]);
    v.Field("layoutPriority", layoutPriority_);
}

// ---- layout groups -----------------------------------------------------------------

RectTransform* LayoutGroup::rectTransform() const { return dynamic_cast<RectTransform*>(transform()); }

// Collects the active children that do not opt out of layout. The derived groups call this before
// measuring widths, and the later passes use the same list without collecting again.
void LayoutGroup::CalculateLayoutInputHorizontal() {
    children_.clear();
    RectTransform* rt = rectTransform();
    if (!rt) return;
    for (int i = 0; i < rt->childCount(); ++i) {
        auto* c = dynamic_cast<RectTransform*>(rt->GetChild(i));
        if (c && c->sceneObject()->activeInHierarchy() && !IgnoresLayout(c->sceneObject())) children_.push_back(c);
    }
}

void LayoutGroup::SetLayoutInputForAxis(float min, float preferred, float flexible, int axis) {
    totalMin_[axis] = min;
    totalPreferred_[axis] = preferred;
    totalFlexible_[axis] = flexible;
}

// Reads the anchor as a cell in a table of three columns: the remainder is the column and the
// quotient the row, each turned into 0, 0.5 or 1. Value 5 gives 1 across and 0.5 down.
float LayoutGroup::GetAlignmentOnAxis(int axis) const {
    int a = static_cast<int>(childAlignment);
    return axis == 0 ? static_cast<float>(a % 3) * 0.5f : static_cast<float>(a / 3) * 0.5f;
}

// Where a block of the given size starts, measured from the left or top edge. With a width of 300,
// padding of 10 left and 20 right, a block of 150 and centred alignment, the surplus is 120 and
// the start 10 + 60 = 70. A block too large gives a negative surplus, which pushes a centred one
// out at both ends.
float LayoutGroup::GetStartOffset(int axis, float requiredSpaceWithoutPadding) const {
    float required = requiredSpaceWithoutPadding + static_cast<float>(axis == 0 ? padding.horizontal() : padding.vertical());
    float available = AxisOf(rectTransform()->rect().size(), axis);
    float surplus = available - required;
    return static_cast<float>(axis == 0 ? padding.left : padding.top) + surplus * GetAlignmentOnAxis(axis);
}

// Keeps the child's present size and only moves it.
void LayoutGroup::SetChildAlongAxis(RectTransform* child, int axis, float pos) {
    SetChildAlongAxis(child, axis, pos, AxisOf(child->sizeDelta(), axis));
}

// The position counts from the left or the top edge, so larger values on the vertical axis lie
// further down.
void LayoutGroup::SetChildAlongAxis(RectTransform* child, int axis, float pos, float size) {
    child->SetInsetAndSizeFromParentEdge(axis == 0 ? RectTransform::Edge::Left : RectTransform::Edge::Top, pos, size);
}

void LayoutGroup::OnEnable() { LayoutRebuilder::MarkLayoutForRebuild(rectTransform()); }
void LayoutGroup::OnDisable() { LayoutRebuilder::MarkLayoutForRebuild(rectTransform()); }

void LayoutGroup::VisitFields(FieldVisitor& v) {
    Vector4 p(static_cast<float>(padding.left), static_cast<float>(padding.right), static_cast<float>(padding.top),
              static_cast<float>(padding.bottom));
    v.Field("padding", p);  // left, right, top, bottom
    // The padding passes through the visitor as floats; casting back to int cuts off a fraction,
    // so 2.7 becomes 2.
    padding = {static_cast<int>(p.x), static_cast<int>(p.y), static_cast<int>(p.z), static_cast<int>(p.w)};
    v.Field("childAlignment", childAlignment);
}

// A child whose size the group does not control asks for exactly the size it has. Forced expansion
// gives each child a flexible share of at least 1, so that all take part in dividing spare space.
void HorizontalOrVerticalLayoutGroup::ChildSizes(RectTransform* child, int axis, bool control, bool expand, float& min,
                                                 float& preferred, float& flexible) const {
    if (!control) {
        min = AxisOf(child->sizeDelta(), axis);
        preferred = min;
        flexible = 0;
    } else {
        min = LayoutUtility::GetMinSize(child, axis);
        preferred = LayoutUtility::GetPreferredSize(child, axis);
        flexible = LayoutUtility::GetFlexibleSize(child, axis);
    }
    if (expand) flexible = std::max(flexible, 1.0f);
}

void HorizontalOrVerticalLayoutGroup::CalcAlongAxis(int axis, bool isVertical) {
    float pad = static_cast<float>(axis == 0 ? padding.horizontal() : padding.vertical());
    bool control = axis == 0 ? childControlWidth : childControlHeight;
    bool expand = axis == 0 ? childForceExpandWidth : childForceExpandHeight;
    float totalMin = pad, totalPreferred = pad, totalFlexible = 0;
    // True when measuring across the direction of the group: the widths of a column or the heights
    // of a row. There the largest child decides; along the direction the children are summed.
    bool alongOtherAxis = isVertical ^ (axis == 1);
    const auto& kids = rectChildren();
    for (RectTransform* child : kids) {
        float min, preferred, flexible;
        ChildSizes(child, axis, control, expand, min, preferred, flexible);
        if (alongOtherAxis) {
            totalMin = std::max(min + pad, totalMin);
            totalPreferred = std::max(preferred + pad, totalPreferred);
            totalFlexible = std::max(flexible, totalFlexible);
        } else {
            totalMin += min + spacing;
            totalPreferred += preferred + spacing;
            totalFlexible += flexible;
        }
    }
    // The loop adds a spacing after each child, and the last one needs none. Three children of 50
    // with spacing 10 and padding 20 come to 20 + 180 - 10 = 190.
    if (!alongOtherAxis && !kids.empty()) {
        totalMin -= spacing;
        totalPreferred -= spacing;
    }
    totalPreferred = std::max(totalMin, totalPreferred);
    SetLayoutInputForAxis(totalMin, totalPreferred, totalFlexible, axis);
}

// Uses the totals stored by CalcAlongAxis for the same axis, so that must have run since the
// children last changed.
void HorizontalOrVerticalLayoutGroup::SetChildrenAlongAxis(int axis, bool isVertical) {
    float size = AxisOf(rectTransform()->rect().size(), axis);
    bool control = axis == 0 ? childControlWidth : childControlHeight;
    bool expand = axis == 0 ? childForceExpandWidth : childForceExpandHeight;
    float alignment = GetAlignmentOnAxis(axis);
    bool alongOtherAxis = isVertical ^ (axis == 1);
    float pad = static_cast<float>(axis == 0 ? padding.horizontal() : padding.vertical());
    // A copy, because reversing must not change the order of the group's own list.
    std::vector<RectTransform*> kids = rectChildren();
    if (reverseArrangement) std::reverse(kids.begin(), kids.end());
    if (alongOtherAxis) {
        float inner = size - pad;
        for (RectTransform* child : kids) {
            float min, preferred, flexible;
            ChildSizes(child, axis, control, expand, min, preferred, flexible);
            float required = std::clamp(inner, min, flexible > 0 ? size : std::max(min, preferred));
            float start = GetStartOffset(axis, required);
            if (control) {
                SetChildAlongAxis(child, axis, start, required);
            } else {
                // A child that keeps its own size is aligned inside the space reserved for it.
                float offsetInCell = (required - AxisOf(child->sizeDelta(), axis)) * alignment;
                SetChildAlongAxis(child, axis, start + offsetInCell);
            }
        }
        return;
    }
    float pos = static_cast<float>(axis == 0 ? padding.left : padding.top);
    float flexibleMultiplier = 0;
    // Negative when the rect is smaller than the preferred total; the children then shrink towards
    // their minimum below.
    float surplus = size - totalPreferred_[axis];
    if (surplus > 0) {
        // Without flexible children the spare space stays empty and the whole block is aligned in
        // it; the padding is taken off because GetStartOffset adds it again. Otherwise the space
        // is shared by weight: 100 spare over weights 1 and 3 gives 25 per unit, so 25 and 75.
        if (totalFlexible_[axis] == 0)
            pos = GetStartOffset(axis, totalPreferred_[axis] - pad);
        else if (totalFlexible_[axis] > 0)
            flexibleMultiplier = surplus / totalFlexible_[axis];
    }
    float minMaxLerp = 0;
    // How far the children grow from minimum to preferred. A size of 250 between totals of 200 and
    // 300 gives 0.5, so a child with 40 and 80 gets 60. Equal totals are left out to avoid
    // dividing by zero. Below the minimum the result is 0 and the children run past the rect.
    if (totalMin_[axis] != totalPreferred_[axis])
        minMaxLerp = std::clamp((size - totalMin_[axis]) / (totalPreferred_[axis] - totalMin_[axis]), 0.0f, 1.0f);
    for (RectTransform* child : kids) {
        float min, preferred, flexible;
        ChildSizes(child, axis, control, expand, min, preferred, flexible);
        float childSize = min + (preferred - min) * minMaxLerp + flexible * flexibleMultiplier;
        if (control) {
            SetChildAlongAxis(child, axis, pos, childSize);
        } else {
            float offsetInCell = (childSize - AxisOf(child->sizeDelta(), axis)) * alignment;
            SetChildAlongAxis(child, axis, pos + offsetInCell);
        }
        // Moves on by the reserved size and not the child's own, so uncontrolled children still
        // stand in evenly divided places.
        pos += childSize + spacing;
    }
}

void HorizontalOrVerticalLayoutGroup::VisitFields(FieldVisitor& v) {
    LayoutGroup::VisitFields(v);
    v.Field("spacing", spacing);
    v.Field("childForceExpandWidth", childForceExpandWidth);
    v.Field("childForceExpandHeight", childForceExpandHeight);
    v.Field("childControlWidth", childControlWidth);
    v.Field("childControlHeight", childControlHeight);
    v.Field("reverseArrangement", reverseArrangement);
}

void HorizontalLayoutGroup::CalculateLayoutInputHorizontal() {
    // Must come first: it fills the child list that the next call measures.
    LayoutGroup::CalculateLayoutInputHorizontal();
    CalcAlongAxis(0, false);
}
void HorizontalLayoutGroup::CalculateLayoutInputVertical() { CalcAlongAxis(1, false); }
void HorizontalLayoutGroup::SetLayoutHorizontal() { SetChildrenAlongAxis(0, false); }
void HorizontalLayoutGroup::SetLayoutVertical() { SetChildrenAlongAxis(1, false); }

void VerticalLayoutGroup::CalculateLayoutInputHorizontal() {
    LayoutGroup::CalculateLayoutInputHorizontal();
    CalcAlongAxis(0, true);
}
void VerticalLayoutGroup::CalculateLayoutInputVertical() { CalcAlongAxis(1, true); }
void VerticalLayoutGroup::SetLayoutHorizontal() { SetChildrenAlongAxis(0, true); }
void VerticalLayoutGroup::SetLayoutVertical() { SetChildrenAlongAxis(1, true); }

// ---- grid --------------------------------------------------------------------------

void GridLayoutGroup::CalculateLayoutInputHorizontal() {
    LayoutGroup::CalculateLayoutInputHorizontal();
    int count = static_cast<int>(rectChildren().size());
    int minColumns, preferredColumns;
    int n = std::max(1, constraintCount);
    if (constraint == Constraint::FixedColumnCount) {
        minColumns = preferredColumns = n;
    } else if (constraint == Constraint::FixedRowCount) {
        // Rounds up, so 7 cells in 3 rows need 3 columns. The small subtraction keeps a float
        // slightly above a whole number from adding a column.
        minColumns = preferredColumns = static_cast<int>(std::ceil(count / static_cast<float>(n) - 0.001f));
    } else {
        minColumns = 1;
        // With no constraint the grid prefers to be about square: 10 cells ask for 4 columns,
        // though one is enough as a minimum.
        preferredColumns = static_cast<int>(std::ceil(std::sqrt(static_cast<float>(count))));
    }
    float pad = static_cast<float>(padding.horizontal());
    // The -1 is the negative "not set" value that LayoutProperty skips, so the grid itself claims
    // no flexible space.
    SetLayoutInputForAxis(pad + (cellSize.x + spacing.x) * minColumns - spacing.x,
                          pad + (cellSize.x + spacing.x) * preferredColumns - spacing.x, -1, 0);
}

void GridLayoutGroup::CalculateLayoutInputVertical() {
    int count = static_cast<int>(rectChildren().size());
    int n = std::max(1, constraintCount);
    int minRows;
    if (constraint == Constraint::FixedColumnCount) {
        minRows = static_cast<int>(std::ceil(count / static_cast<float>(n) - 0.001f));
    } else if (constraint == Constraint::FixedRowCount) {
        minRows = n;
    } else {
        // This is the width set by the horizontal pass just before, which is why the rows can be
        // counted only now.
        float width = rectTransform()->rect().width;
        // One spacing is added to the space because the last column needs none after it. A width
        // of 340, padding 20, cells of 100 and spacing 10 give 330 / 110 = 3 columns, so 7 cells
        // take 3 rows. The small addition keeps an exact fit from being rounded down.
        int cellCountX = std::max(1, static_cast<int>(std::floor((width - padding.horizontal() + spacing.x + 0.001f) /
                                                                 (cellSize.x + spacing.x))));
        minRows = static_cast<int>(std::ceil(count / static_cast<float>(cellCountX)));
    }
    float minSpace = static_cast<float>(padding.vertical()) + (cellSize.y + spacing.y) * minRows - spacing.y;
    SetLayoutInputForAxis(minSpace, minSpace, -1, 1);
}

void GridLayoutGroup::SetLayoutHorizontal() { SetCellsAlongAxis(0); }
void GridLayoutGroup::SetLayoutVertical() { SetCellsAlongAxis(1); }

// The horizontal pass only sets the cell size; both coordinates are set in the vertical pass,
// because the arrangement can depend on the final height as well as the width.
void GridLayoutGroup::SetCellsAlongAxis(int axis) {
    const auto& kids = rectChildren();
    int count = static_cast<int>(kids.size());
    if (axis == 0) {
        // Widths first: every cell is tied to the upper left corner with the cell size.
        for (RectTransform* c : kids) {
            c->SetAnchorMin({0, 1});
            c->SetAnchorMax({0, 1});
            c->SetSizeDelta(cellSize);
        }
        return;
    }
    Rect r = rectTransform()->rect();
    int n = std::max(1, constraintCount);
    int cellCountX = 1, cellCountY = 1;
    if (constraint == Constraint::FixedColumnCount) {
        cellCountX = n;
        // Integer division rounded up: 7 cells in 3 columns give 2 + 1 = 3 rows.
        if (count > cellCountX) cellCountY = count / cellCountX + (count % cellCountX > 0 ? 1 : 0);
    } else if (constraint == Constraint::FixedRowCount) {
        cellCountY = n;
        if (count > cellCountY) cellCountX = count / cellCountY + (count % cellCountY > 0 ? 1 : 0);
    } else {
        auto fit = [](float space, float cell, float gap) {
            // Cells that take no room would fit without limit, so the count is INT_MAX; it is cut
            // to the number of children below.
            return cell + gap <= 0 ? INT_MAX : std::max(1, static_cast<int>(std::floor((space + gap + 0.001f) / (cell + gap))));
        };
        cellCountX = fit(r.width - padding.horizontal(), cellSize.x, spacing.x);
        cellCountY = fit(r.height - padding.vertical(), cellSize.y, spacing.y);
    }
    // The corner's lowest bit picks the right side and the next one the bottom, so value 3 starts
    // at the lower right.
    int cornerX = static_cast<int>(startCorner) % 2, cornerY = static_cast<int>(startCorner) / 2;
    int perMainAxis, actualX, actualY;
    if (startAxis == Axis::Horizontal) {
        // How many cells are placed before turning to the next row, or to the next column in the
        // other branch. The actual counts cover only cells in use, so 3 children in a grid with
        // room for 4 columns are aligned as a block of 3.
        perMainAxis = cellCountX;
        actualX = std::clamp(cellCountX, 1, std::max(1, count));
        actualY = std::clamp(cellCountY, 1, std::max(1, static_cast<int>(std::ceil(count / static_cast<float>(perMainAxis)))));
    } else {
        perMainAxis = cellCountY;
        actualY = std::clamp(cellCountY, 1, std::max(1, count));
        actualX = std::clamp(cellCountX, 1, std::max(1, static_cast<int>(std::ceil(count / static_cast<float>(perMainAxis)))));
    }
    Vector2 required(actualX * cellSize.x + (actualX - 1) * spacing.x, actualY * cellSize.y + (actualY - 1) * spacing.y);
    Vector2 start(GetStartOffset(0, required.x), GetStartOffset(1, required.y));
    for (int i = 0; i < count; ++i) {
        int px, py;
        if (startAxis == Axis::Horizontal) {
            // With 3 cells per row, child 4 lands in column 1 of row 1, counting from zero.
            px = i % perMainAxis;
            py = i / perMainAxis;
        } else {
            px = i / perMainAxis;
            py = i % perMainAxis;
        }
        // Mirrors the index within the used columns: with 3 of them, column 0 becomes 2. The rows
        // are turned in the same way.
        if (cornerX == 1) px = actualX - 1 - px;
        if (cornerY == 1) py = actualY - 1 - py;
        SetChildAlongAxis(kids[static_cast<size_t>(i)], 0, start.x + (cellSize.x + spacing.x) * px, cellSize.x);
        SetChildAlongAxis(kids[static_cast<size_t>(i)], 1, start.y + (cellSize.y + spacing.y) * py, cellSize.y);
    }
}

void GridLayoutGroup::VisitFields(FieldVisitor& v) {
    LayoutGroup::VisitFields(v);
    v.Field("cellSize", cellSize);
    v.Field("spacing", spacing);
    v.Field("startCorner", startCorner);
    v.Field("startAxis", startAxis);
    v.Field("constraint", constraint);
    v.Field("constraintCount", constraintCount);
}

// ---- content size fitter -----------------------------------------------------------

void ContentSizeFitter::Fit(int axis, FitMode mode) {
    auto* rt = dynamic_cast<RectTransform*>(transform());
    if (!rt || mode == FitMode::Unconstrained) return;
    float size = mode == FitMode::MinSize ? LayoutUtility::GetMinSize(rt, axis) : LayoutUtility::GetPreferredSize(rt, axis);
    rt->SetSizeWithCurrentAnchors(axis == 0 ? RectTransform::Axis::Horizontal : RectTransform::Axis::Vertical, size);
}

void ContentSizeFitter::SetLayoutHorizontal() { Fit(0, horizontalFit); }
void ContentSizeFitter::SetLayoutVertical() { Fit(1, verticalFit); }
void ContentSizeFitter::OnEnable() { LayoutRebuilder::MarkLayoutForRebuild(dynamic_cast<RectTransform*>(transform())); }

void ContentSizeFitter::VisitFields(FieldVisitor& v) {
    v.Field("horizontalFit", horizontalFit);
    v.Field("verticalFit", verticalFit);
}

// The shared group bases have no entry of their own; their fields are reached through the
// VisitFields of the concrete groups.
ENGINE_REGISTER_COMPONENT(LayoutElement);
ENGINE_REGISTER_COMPONENT(HorizontalLayoutGroup);
ENGINE_REGISTER_COMPONENT(VerticalLayoutGroup);
ENGINE_REGISTER_COMPONENT(GridLayoutGroup);
ENGINE_REGISTER_COMPONENT(ContentSizeFitter);

}  // namespace engine
