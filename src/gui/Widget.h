// gui::Widget: one node of a menu screen's widget tree: a rectangle that shows
// an image, a text, a one-line ticker, or lays out its children. Built from
// two tables read through core::tables::Tables (core::RM by default): the
// widget type table (one row per kind of widget, TYPE_COLUMNS columns) and the
// widget tree table (column 1 first child, column 2 next sibling, column 4 the
// type row). initWidget never trusts them: a type or child row outside its
// table, a cycle, or more widgets than the tree table has rows stops the build
// with a log line.
//
// Ownership: a widget owns its children through its child array; the parent
// is a plain back pointer that removeChild and the parent's destructor clear,
// so a detached widget reports a null parent. Coordinates are integer pixels;
// rectangles are core::Rect with right and bottom outside. Action and
// condition words are core::ActionHandler words; the widget stores them and
// runs none. Game loop thread only (the class statics included).
#pragma once

#include <cstdint>

#include "JArray.h"
#include "JavaPtr.h"
#include "core/ActionHandler.h"
#include "core/Point.h"
#include "core/Rect.h"
#include "java/lang/Object.h"

namespace core::graphics {
class IQZGraphics;
}

namespace gui {

class Widget : public java::lang::Object {
  public:
    using WidgetRef = JavaPtr<Widget>;
    using WidgetArray = JavaPtr<JArray<WidgetRef>>;
    using RectRef = JavaPtr<core::Rect>;
    using PointRef = JavaPtr<core::Point>;
    using HandlerRef = JavaPtr<core::ActionHandler>;
    using GraphicsRef = JavaPtr<core::graphics::IQZGraphics>;

    VX_CLASS(Widget, Object, "gui.Widget")

    // Content kinds (column 0 of a type row).
    static constexpr int32_t TYPE_IMAGE = 0;
    static constexpr int32_t TYPE_TEXT = 1;
    static constexpr int32_t TYPE_TICKER = 2;
    static constexpr int32_t TYPE_IMAGE_OR_TEXT = 3;
    static constexpr int32_t TYPE_CONTAINER = 4;

    // Flag bits; each is set and cleared through setFlag.
    static constexpr int32_t FLAG_HIDDEN = 1;
    static constexpr int32_t FLAG_OUTSIDE =
        2;  // tested by isVisible, never set (see updateVisibility)
    static constexpr int32_t FLAG_SELECTABLE = 4;
    static constexpr int32_t FLAG_CLICKABLE = 8;
    static constexpr int32_t FLAG_ENABLED = 16;
    static constexpr int32_t FLAG_SCROLLABLE = 32;
    static constexpr int32_t FLAG_LIST_ITEM = 64;
    static constexpr int32_t FLAG_FILL = 128;
    static constexpr int32_t FLAG_CENTER_SELECTION = 256;
    static constexpr int32_t FLAG_REMEMBERABLE = 512;

    // Content type bits (column 22): which widgets take a recursive text or image.
    static constexpr int32_t CONTENT_TAKES_TEXT = 1;
    static constexpr int32_t CONTENT_TAKES_IMAGE = 2;

    // Layout field (column 4): the mode in the low byte, image-bound bits above.
    static constexpr int32_t LAYOUT_MODE_MASK = 0xff;
    static constexpr int32_t LAYOUT_MINIMIZE = 0;
    static constexpr int32_t LAYOUT_MAXIMIZE = 1;
    static constexpr int32_t LAYOUT_HFLOW = 2;
    static constexpr int32_t LAYOUT_VFLOW = 3;
    static constexpr int32_t LAYOUT_IN_PLACE = 4;
    static constexpr int32_t LAYOUT_INPLACE_MAXIMIZE = 5;
    static constexpr int32_t LAYOUT_INPLACE_MINIMIZE = 6;
    static constexpr int32_t LAYOUT_MIN_IMAGE_HEIGHT = 0x100;
    static constexpr int32_t LAYOUT_MIN_IMAGE_WIDTH = 0x200;
    static constexpr int32_t LAYOUT_START_FROM_IMAGE = 0x400 | 0x800;

    // Columns of the widget type table.
    static constexpr int32_t COL_TYPE = 0;
    static constexpr int32_t COL_FONT = 1;
    static constexpr int32_t COL_TEXT = 2;
    static constexpr int32_t COL_IMAGE = 3;
    static constexpr int32_t COL_LAYOUT = 4;
    static constexpr int32_t COL_ANCHOR = 5;
    static constexpr int32_t COL_ALIGNMENT = 6;
    static constexpr int32_t COL_SELECTABLE = 7;
    static constexpr int32_t COL_REMEMBERABLE = 8;
    static constexpr int32_t COL_ENABLED_CONDITION = 9;
    static constexpr int32_t COL_VISIBLE_CONDITION = 10;
    static constexpr int32_t COL_ACTIVATE_ACTION = 11;
    static constexpr int32_t COL_DEACTIVATE_ACTION = 12;
    static constexpr int32_t COL_CLICK_ACTION = 13;
    static constexpr int32_t COL_SCROLLING = 14;
    static constexpr int32_t COL_SPACING_X = 15;
    static constexpr int32_t COL_SPACING_Y = 16;
    static constexpr int32_t COL_LIST_ITEM = 17;
    static constexpr int32_t COL_FIXED_WIDTH = 18;
    static constexpr int32_t COL_FIXED_HEIGHT = 19;
    static constexpr int32_t COL_COLOR = 20;
    static constexpr int32_t COL_FILL = 21;
    static constexpr int32_t COL_CONTENT_TYPE = 22;
    static constexpr int32_t TYPE_COLUMNS = 23;

    // Columns of the widget tree table that the widget reads.
    static constexpr int32_t TREE_FIRST_CHILD = 1;
    static constexpr int32_t TREE_NEXT_SIBLING = 2;
    static constexpr int32_t TREE_TYPE_ROW = 4;
    static constexpr int32_t TREE_MIN_COLUMNS = 5;

    // Trees are cut at this many levels when built: a minimizing container
    // sizes some children twice, so layout work can double with each level.
    static constexpr int32_t MAX_TREE_DEPTH = 12;

    // Line width that keeps a ticker's text on one line.
    static constexpr int32_t UNBOUNDED_WIDTH = 0x7fffffff;
    static constexpr int32_t NO_VISIBLE_CHILD_HEIGHT = 0x7fffffff;

    Widget() noexcept = default;
    ~Widget() override;
    Widget(const Widget&) = delete;
    Widget& operator=(const Widget&) = delete;
    // Constructor body: creates the bounds.
    Widget* VELMinvokeconstructor();

    // ---- construction
    // Fills this widget from tree row `row` and builds its subtree depth first.
    virtual void initWidget(int32_t typeTable, int32_t treeTable, int32_t row);
    // A new widget with the initial values; the arguments are not used (a
    // factory such as the menu's may use them).
    virtual WidgetRef allocateWidget(int32_t typeTable, int32_t treeTable, int32_t row);
    // Copies type row typeRow into the fields; flags change bit by bit.
    virtual void initFromType(int32_t table, int32_t typeRow);
    virtual int32_t getContentType();
    // Sizes in pixels; 0 or less means measured.
    virtual void setFixedSize(int32_t width, int32_t height);
    // ARGB set on the graphics while the widget draws.
    virtual void setColor(int32_t argb);
    virtual void setFill(bool fill);
    virtual int32_t getWidgetID();
    virtual void setAlignment(int32_t anchor);
    // Pixels between children and around content.
    virtual void setSpacing(int32_t x, int32_t y);
    virtual void setLayout(int32_t layout);
    virtual void setFont(int32_t font);
    virtual int32_t getFont();

    // ---- tree
    virtual void setChild(int32_t i, const WidgetRef& child);
    virtual void addChild(const WidgetRef& child);
    // Does nothing unless child is one of this widget's children.
    virtual void removeChild(const WidgetRef& child);
    // Moves the bounds, the visible area and every descendant by (dx, dy) pixels.
    virtual void move(int32_t dx, int32_t dy);

    // ---- layout
    virtual void calculateBounds(const RectRef& area);
    // Condition pass, then measuring and placing the subtree in area.
    virtual void validate(const RectRef& area, const HandlerRef& handler);
    // Whether the visibility of any widget of the subtree changed.
    virtual bool handleConditions(const HandlerRef& handler);
    virtual void updateVisibility(const RectRef& area);

    // ---- searches (depth-first pre-order, the widget itself first)
    virtual WidgetRef findByMenuItemID(int32_t id);
    virtual WidgetRef findByClickAction(int32_t action);
    virtual WidgetRef findFirst(int32_t mask);
    // widgetType -1 and mask -1 match anything.
    virtual WidgetRef findFirst(int32_t widgetType, int32_t mask);
    virtual WidgetRef findByID(int32_t id);
    virtual WidgetRef findByType(int32_t type);
    virtual WidgetRef findByWidgetType(int32_t widgetType);
    // Stores matches at out[n], out[n + 1], ... while there is room; returns
    // the new n.
    virtual int32_t findWidgetsByWidgetType(int32_t widgetType, const WidgetArray& out, int32_t n);

    virtual void setMaxVisibleArea(const RectRef& r);
    // Null until the first setVisibleArea.
    virtual RectRef getVisibleArea();
    virtual int32_t getAnchor();
    virtual void setAnchor(int32_t anchor);
    virtual int32_t getType();
    virtual int32_t getWidgetType();
    // Text id (negative: none); resets the ticker clock.
    virtual void setText(int32_t text);
    virtual void setTextRecursive(int32_t text);
    virtual int32_t getText();
    // Image resource id (negative: none); resets the ticker clock.
    virtual void setImage(int32_t image);
    virtual void setImageRecursive(int32_t image);
    virtual int32_t getImage();
    virtual RectRef getBounds();
    virtual int32_t getNumChildren();
    // No bounds check: i below getNumChildren().
    virtual WidgetRef getChild(int32_t i);
    // The nearest sibling, with wrap-around, whose flags hold all of mask.
    virtual WidgetRef getPrevSibling(int32_t mask);
    virtual WidgetRef getNextSibling(int32_t mask);
    virtual WidgetRef getParent();
    virtual int32_t getAlignment();
    // Sets the clickable flag exactly when action is not 0.
    virtual void setClickAction(int32_t action);
    virtual int32_t getClickAction();
    // Slot in the parent's child array; -1 once removed.
    virtual int32_t getChildIndex();
    virtual int32_t getActivateAction();
    virtual void setActivateAction(int32_t action);
    virtual int32_t getDeactivateAction();
    virtual void setDeactivateAction(int32_t action);
    virtual bool isVisible();
    virtual void setVisibleCondition(int32_t condition);
    virtual void setVisible(bool visible);
    virtual bool isHidden();
    virtual void setSelectable(bool on);
    virtual bool isSelectable();
    virtual void setRememberable(bool on);
    virtual bool isRememberable();
    virtual void setListItem(bool on);
    virtual bool isListItem();
    virtual void setEnabledCondition(int32_t condition);
    virtual bool isEnabled();
    // Turning it on the first time creates the four scroll points.
    virtual void setScrollable(bool on);
    virtual bool isScrollable();
    virtual void setCenterSelection(bool on);
    virtual bool isCenterSelection();
    virtual void setClickable(bool on);
    virtual bool isClickable();
    virtual int32_t getMenuItemID();
    virtual void setMenuItemID(int32_t id);
    virtual int32_t getSpacingX();
    virtual int32_t getSpacingY();
    virtual void moveChildren(int32_t dx, int32_t dy);
    // Bounds from (0, 0) by content, fixed size and spacing, measured in area.
    virtual void calculateSize(const RectRef& area);
    // Smallest height of a visible child (a text child counts its font's line
    // height); 0 without children, NO_VISIBLE_CHILD_HEIGHT when all are hidden.
    virtual int32_t getMinChildHeight();
    // False when a visible child's height differs from the first visible
    // child's by more than 1 pixel.
    virtual bool hasEvenChildHeights();
    virtual void layout(const RectRef& area);
    // Places every child in the bounds by its anchor.
    virtual void replaceChildren();
    virtual void layoutMaximize(const RectRef& area);
    virtual void layoutInplaceMaximize(const RectRef& area);
    virtual void layoutInplaceMinimize(const RectRef& area);
    virtual void layoutMinimize(const RectRef& area);
    // The last child below index i that is not hidden, or null.
    virtual WidgetRef getPrevVisibleChild(int32_t i);
    virtual void layoutHFlow(const RectRef& area);
    virtual void layoutVFlow(const RectRef& area);
    virtual void layoutInPlace(const RectRef& area);
    // Places children from..to-1 in strips width wide / height high.
    virtual void anchorChildrenHorizontal(int32_t width, int32_t from, int32_t to);
    virtual void anchorChildrenVertical(int32_t height, int32_t from, int32_t to);
    // Moves child inside area by its anchor (its subtree moves with it).
    virtual void placeChild(const WidgetRef& child, const RectRef& area);
    // Cuts the area child docks against (by its anchor) off area.
    virtual void subtractChildArea(const RectRef& area, const WidgetRef& child);
    // The rows of a scrollable list that fit in area, snapped to whole rows.
    virtual void setVisibleArea(const RectRef& area);
    // Sets or clears flag bits.
    virtual void setFlag(int32_t bits, bool on);
    virtual void setEnabled(bool enabled);

    // ---- drawing (once per frame from the root; pixels in g's translation)
    virtual void draw(const GraphicsRef& g);
    // The content by type at content point (x, y); up and down ask for the
    // scroll indicators of a container.
    virtual void drawContent(const GraphicsRef& g, int32_t x, int32_t y, bool up, bool down);
    // Children clipped to the visible area and shifted by the scroll position.
    virtual void drawContainer(const GraphicsRef& g);
    virtual void drawScrollIndicators(const GraphicsRef& g, bool up, bool down);

    // ---- scrolling of a scrollable container (pixels; the position and the
    // target are offsets, 0 at the top, negative when scrolled down)
    virtual void startScrolling(int32_t x, int32_t y);
    // During a drag: the position follows the finger, the target is clamped.
    virtual void setScrollPosition(int32_t x, int32_t y);
    // Release: momentum starts at factor 1024.
    virtual void stopScrolling();
    // One frame of momentum; ends on a whole row.
    virtual void updateScrollPosition();
    virtual void setScrollPositionTarget(int32_t x, int32_t y);
    // 0 for a widget that is not scrollable.
    virtual int32_t getScrollPositionX();
    virtual int32_t getScrollPositionY();
    virtual void pageUp();
    virtual void pageDown();
    // Only at rest and only for a real child of this widget.
    virtual void ensureVisible(const WidgetRef& child);
    // The visible child showing the most of itself; null unless scrollable.
    virtual WidgetRef getMaxVisibleChild();

    // ---- picking: the first widget, enclosing before enclosed, whose flags
    // hold all of mask and whose bounds contain the screen point; or null.
    virtual WidgetRef pick(int32_t x, int32_t y, int32_t mask);

    // Scroll indicator images of every widget (resource ids, negative: none);
    // their heights are taken from the tables for non-negative ids only.
    static void setScrollIndicators(int32_t upImage, int32_t downImage);
    static int32_t getScrollIndicatorUpImage();
    static int32_t getScrollIndicatorDownImage();
    static int32_t getScrollIndicatorUpHeight();
    static int32_t getScrollIndicatorDownHeight();
    // Back to no indicators and heights 0 (tests).
    static void resetScrollIndicators();

    // Raw state for the drawing, scrolling and picking code and for tests.
    int32_t getFlags() const { return flags; }
    int32_t getLayout() const { return layoutMode; }
    int32_t getColor() const { return color; }
    int32_t getEnabledCondition() const { return enabledCondition; }
    int32_t getVisibleCondition() const { return visibleCondition; }
    int32_t getFixedWidth() const { return fixedWidth; }
    int32_t getFixedHeight() const { return fixedHeight; }
    RectRef getMaxVisibleArea() const { return maxVisibleArea; }
    // Null until the widget is first made scrollable.
    PointRef getScrollPosition() const { return scrollPosition; }
    PointRef getScrollTarget() const { return scrollTarget; }
    PointRef getDragAnchor() const { return dragAnchor; }
    PointRef getScrollVelocity() const { return scrollVelocity; }
    // Fixed point (1024 = 1.0): -1 while a finger drags, 0 at rest.
    int32_t getScrollFactor() const { return scrollFactor; }
    // Fixed-point progress of a ticker's text; setText and setImage reset it.
    int32_t getTickerClock() const { return tickerClock; }

  private:
    void buildChildren(int32_t typeTable, int32_t treeTable, int32_t row);
    void sizeAndPlace(const WidgetRef& child, const RectRef& area);
    int32_t rowHeight(const WidgetRef& child);
    int32_t imageWidth();
    int32_t imageHeight();
    void drawImageContent(const GraphicsRef& g, int32_t x, int32_t y, bool fixedAsRegion);
    void drawTextContent(const GraphicsRef& g, int32_t x, int32_t y);
    void drawTicker(const GraphicsRef& g, int32_t x, int32_t y);
    void drawChildFaded(const GraphicsRef& g, const WidgetRef& child);
    void easeTowardsTarget();
    // The vertical offset of the children's drawing: scroll position plus
    // the up indicator's height (scrollable widgets only).
    int32_t childOffsetY();
    // The searches' walk: this widget when matchesHere, else the first hit of
    // `search` called on each child in turn (so an override takes part).
    template <class... Args>
    WidgetRef firstInTree(bool matchesHere, WidgetRef (Widget::*search)(Args...), Args... args);

    int32_t widgetID = 0;
    int32_t menuItemID = 0;
    int32_t widgetType = 0;
    int32_t type = 0;
    int32_t font = 0;
    int32_t image = 0;
    int32_t text = 0;
    int32_t layoutMode = 0;
    int32_t anchor = 0;
    int32_t alignment = 0;
    int32_t spacingX = 0;
    int32_t spacingY = 0;
    int32_t fixedWidth = 0;
    int32_t fixedHeight = 0;
    int32_t color = 0;
    int32_t enabledCondition = core::ActionHandler::CONDITION_TRUE;
    int32_t visibleCondition = core::ActionHandler::CONDITION_TRUE;
    int32_t contentType = 0;
    int32_t flags = 0;
    int32_t clickAction = 0;
    int32_t activateAction = 0;
    int32_t deactivateAction = 0;
    RectRef bounds;
    RectRef visibleArea;
    RectRef maxVisibleArea;
    PointRef scrollPosition;
    PointRef scrollTarget;
    PointRef dragAnchor;
    PointRef scrollVelocity;
    Widget* parent = nullptr;  // back pointer: the parent owns this widget
    int32_t childIndex = 0;
    WidgetArray children;  // exactly getNumChildren() long; null without children
    int32_t scrollFactor = 0;
    int32_t tickerClock = 0;
};

}  // namespace gui
