/*
 * Builds trees of menu widgets from a type table and a tree table, then lays them out, draws them,
 * scrolls them and finds the one under a point. initWidget fills a widget and recursively its
 * children; validate evaluates the conditions and sets the bounds, which drawing and picking then
 * read. Children's bounds use the same coordinates as their parent's, so a move carries the whole
 * subtree along. Scrolling does not touch the bounds: it is an offset added while drawing and
 * taken off again while picking. The scroll indicators and the counters of a running build are
 * shared by all widgets.
 */
#include "gui/Widget.h"

#include <cstdio>
#include <vector>

#include "StaticHolder.h"
#include "core/graphics/IQZGraphics.h"
#include "core/tables/Tables.h"
#include "localization/Text.h"
#include "platform/Log.h"

namespace gui {

namespace {

using core::Rect;
using core::tables::Tables;
using localization::Text;

// The indicator heights enter the bounds and the scroll limits of scrollable widgets, so changing
// them after a layout calls for a new validate. An image of -1 means that no indicator is drawn.
struct WidgetStatics {
    int32_t sScrollIndicatorUpImage = -1;
    int32_t sScrollIndicatorDownImage = -1;
    int32_t sScrollIndicatorUpHeight = 0;
    int32_t sScrollIndicatorDownHeight = 0;
    // The tree being built: widgets it may still make (the tree table's
    // height at the root) and the depth of the widget being filled.
    int32_t buildBudget = 0;
    // 0 while no initWidget runs, which is how the outermost call recognises itself as the root.
    int32_t buildDepth = 0;
};

// Created on first use, on the loop thread.
StaticHolder<WidgetStatics> statics;

WidgetStatics& S() {
    return statics.create();
}

bool rowInside(int32_t table, int32_t row) {
    return row >= 0 && row < Tables::getHeight(table);
}

int32_t min32(int32_t a, int32_t b) {
    return a < b ? a : b;
}

int32_t max32(int32_t a, int32_t b) {
    return a > b ? a : b;
}

// Restores the build depth however a level of initWidget ends.
class DepthScope {
  public:
    DepthScope() { ++S().buildDepth; }
    ~DepthScope() { --S().buildDepth; }
    DepthScope(const DepthScope&) = delete;
    DepthScope& operator=(const DepthScope&) = delete;
};

}  // namespace

Widget::~Widget() {
    // A child may outlive this widget (a caller still holds it): it must not
    // keep pointing here.
    if (children != nullptr) {
        for (int32_t i = 0; i < children->length; ++i) {
            Widget* child = (*children)[i].get();
            // The parent test spares a child that has since been given to another widget: its back
            // link belongs to that one now.
            if (child != nullptr && child->parent == this) {
                child->parent = nullptr;
                child->childIndex = -1;
            }
        }
    }
}

// Layout and drawing use bounds without a null test, so it has to exist before the first validate.
Widget* Widget::VELMinvokeconstructor() {
    bounds = jnew<Rect>();
    return this;
}

// ------------------------------------------------------------ construction

void Widget::initWidget(int32_t typeTable, int32_t treeTable, int32_t row) {
    WidgetStatics& s = S();
    // Read before DepthScope raises the depth. Only the outermost call refills the budget; the
    // nested calls from buildChildren share what is left of it.
    bool root = s.buildDepth == 0;
    DepthScope depth;
    // Set ahead of the checks, so a widget whose row is missing still carries the row number that
    // was asked for.
    widgetID = row;
    if (Tables::getWidth(treeTable) < TREE_MIN_COLUMNS || !rowInside(treeTable, row)) {
        platform::Log::write("Widget: tree table %d has no row %d", treeTable, row);
        return;
    }
    if (root) {
        s.buildBudget = Tables::getHeight(treeTable);
    }
    // Each widget pays for itself, the root included: a table of 10 rows leaves 9 for the
    // descendants.
    --s.buildBudget;
    int32_t typeRow = Tables::getValue(treeTable, row, TREE_TYPE_ROW);
    if (Tables::getWidth(typeTable) >= TYPE_COLUMNS && rowInside(typeTable, typeRow)) {
        initFromType(typeTable, typeRow);
    } else {
        platform::Log::write("Widget: tree row %d of table %d names type row %d, not in table %d",
                             row, treeTable, typeRow, typeTable);
    }
    // Reached with a bad type row too: that costs this widget its fields but not its children.
    buildChildren(typeTable, treeTable, row);
}

// Collects the child rows first, then builds them depth first, and stores the array last, when the
// number of widgets really made is known.
void Widget::buildChildren(int32_t typeTable, int32_t treeTable, int32_t row) {
    WidgetStatics& s = S();
    int32_t height = Tables::getHeight(treeTable);
    // The sibling chain is walked here rather than trusted: a chain longer
    // than the table (a cycle) or a link outside it ends the children.
    std::vector<int32_t> rows;
    // A negative link ends the chain. If the first child is row 3, its sibling 5 and the sibling
    // of 5 is -1, the rows are 3 and 5, in that order.
    for (int32_t c = Tables::getValue(treeTable, row, TREE_FIRST_CHILD); c >= 0;
         c = Tables::getValue(treeTable, c, TREE_NEXT_SIBLING)) {
        if (c >= height || static_cast<int32_t>(rows.size()) >= height) {
            platform::Log::write("Widget: tree table %d: damaged child links under row %d",
                                 treeTable, row);
            // The rows collected before the bad link are still built. In a cycle the same rows
            // come up repeatedly, and the build budget limits how many of them become widgets.
            break;
        }
        rows.push_back(c);
    }
    if (rows.empty()) {
        return;
    }
    // The depth is 1 while the root's own children are being made, so a tree has at most
    // MAX_TREE_DEPTH levels, counting the root. Deeper rows are left out, the rest of the tree
    // stays.
    if (s.buildDepth >= MAX_TREE_DEPTH) {
        platform::Log::write("Widget: tree table %d: row %d is more than %d levels deep", treeTable,
                             row, MAX_TREE_DEPTH);
        return;
    }
    std::vector<WidgetRef> made;
    made.reserve(rows.size());
    for (int32_t c : rows) {
        if (s.buildBudget <= 0) {
            // Only a cycle through first-child links gets here.
            platform::Log::write(
                "Widget: tree table %d: the tree of row %d would hold more widgets "
                "than the table's %d rows",
                treeTable, row, height);
            break;
        }
        WidgetRef child = allocateWidget(typeTable, treeTable, c);
        if (child == nullptr) {
            // A row without a widget takes no slot, so childIndex counts the widgets made, not the
            // places in the sibling chain.
            continue;
        }
        child->initWidget(typeTable, treeTable, c);
        made.push_back(child);
    }
    if (made.empty()) {
        return;
    }
    children = WidgetArray(new JArray<WidgetRef>(static_cast<int32_t>(made.size())));
    for (size_t i = 0; i < made.size(); ++i) {
        setChild(static_cast<int32_t>(i), made[i]);
    }
}

// The tables and the row are ignored here: any row gets a plain Widget.
Widget::WidgetRef Widget::allocateWidget(int32_t, int32_t, int32_t) {
    WidgetRef w = jnew<Widget>();
    w->VELMinvokeconstructor();
    return w;
}

// Copies one row of the type table into the widget. widgetType keeps the number of that row, while
// type keeps the kind read from its column; layout and drawing branch on type, and the two have
// separate searches.
void Widget::initFromType(int32_t table, int32_t typeRow) {
    auto cell = [&](int32_t column) { return Tables::getValue(table, typeRow, column); };
    widgetType = typeRow;
    type = cell(COL_TYPE);
    font = cell(COL_FONT);
    text = cell(COL_TEXT);
    image = cell(COL_IMAGE);
    layoutMode = cell(COL_LAYOUT);
    anchor = cell(COL_ANCHOR);
    alignment = cell(COL_ALIGNMENT);
    spacingX = cell(COL_SPACING_X);
    spacingY = cell(COL_SPACING_Y);
    clickAction = cell(COL_CLICK_ACTION);
    activateAction = cell(COL_ACTIVATE_ACTION);
    deactivateAction = cell(COL_DEACTIVATE_ACTION);
    visibleCondition = cell(COL_VISIBLE_CONDITION);
    enabledCondition = cell(COL_ENABLED_CONDITION);
    fixedWidth = cell(COL_FIXED_WIDTH);
    fixedHeight = cell(COL_FIXED_HEIGHT);
    color = cell(COL_COLOR);
    contentType = cell(COL_CONTENT_TYPE);
    // Below 1 the widget does not scroll, 1 scrolls, 2 scrolls and keeps the selection centred. A
    // value above 2 scrolls without centring.
    int32_t scrolling = cell(COL_SCROLLING);
    setSelectable(cell(COL_SELECTABLE) == 1);
    setRememberable(cell(COL_REMEMBERABLE) == 1);
    setScrollable(scrolling >= 1);
    setCenterSelection(scrolling == 2);
    setListItem(cell(COL_LIST_ITEM) == 1);
    setFill(cell(COL_FILL) == 1);
    setClickable(clickAction != 0);
}

int32_t Widget::getContentType() {
    return contentType;
}

// A side of 0 or less is left to the content, because calculateSize applies positive values only.
// The bounds change with the next layout.
void Widget::setFixedSize(int32_t width, int32_t height) {
    fixedWidth = width;
    fixedHeight = height;
}

void Widget::setColor(int32_t argb) {
    color = argb;
}

void Widget::setFill(bool fill) {
    setFlag(FLAG_FILL, fill);
}

int32_t Widget::getWidgetID() {
    return widgetID;
}

void Widget::setAlignment(int32_t a) {
    alignment = a;
}

// Spacing is padding around the content of a simple widget, and in a container also the gap
// between children, as in the flow layouts. It takes effect with the next layout.
void Widget::setSpacing(int32_t x, int32_t y) {
    spacingX = x;
    spacingY = y;
}

void Widget::setLayout(int32_t l) {
    layoutMode = l;
}

void Widget::setFont(int32_t f) {
    font = f;
}

int32_t Widget::getFont() {
    return font;
}

// ------------------------------------------------------------ tree

void Widget::setChild(int32_t i, const WidgetRef& child) {
    (*children)[i] = child;
    if (child != nullptr) {
        // The back link holds no count on this widget, which is why the destructor has to clear
        // it. Only the links change here: a widget that listed the child before still lists it.
        child->parent = this;
        child->childIndex = i;
    }
}

// Arrays have a fixed length, so each addition copies the existing references into one that is a
// slot longer. Null is ignored and does not take a slot.
void Widget::addChild(const WidgetRef& child) {
    if (child == nullptr) {
        return;
    }
    int32_t n = getNumChildren();
    WidgetArray grown(new JArray<WidgetRef>(n + 1));
    for (int32_t i = 0; i < n; ++i) {
        (*grown)[i] = (*children)[i];
    }
    children = grown;
    // Only after children points to the longer array, since setChild writes through that member.
    setChild(n, child);
}

void Widget::removeChild(const WidgetRef& child) {
    // A stranger would otherwise be "removed" by copying n others into n - 1
    // slots, or by dropping the real only child.
    if (child == nullptr || child->parent != this || child->childIndex < 0 ||
        child->childIndex >= getNumChildren() || (*children)[child->childIndex] != child) {
        return;
    }
    WidgetRef keep = child;  // the array may hold the last count
    int32_t n = getNumChildren();
    if (n < 2) {
        children = nullptr;
    } else {
        WidgetArray others(new JArray<WidgetRef>(n - 1));
        // setChild writes through the member, so the new array is put in place first and the old
        // one is read from a local.
        WidgetArray old = children;
        children = others;
        int32_t k = 0;
        for (int32_t i = 0; i < n; ++i) {
            if ((*old)[i] != child) {
                // This also renumbers: when B leaves A, B, C, the index of C goes from 2 to 1.
                setChild(k++, (*old)[i]);
            }
        }
    }
    keep->childIndex = -1;
    keep->parent = nullptr;
}

void Widget::move(int32_t dx, int32_t dy) {
    moveChildren(dx, dy);
    bounds->move(dx, dy);
    // The visible area is a rectangle in the same coordinates as the bounds, not relative to them,
    // so it has to be shifted separately.
    if (visibleArea != nullptr) {
        visibleArea->move(dx, dy);
    }
}

void Widget::moveChildren(int32_t dx, int32_t dy) {
    for (int32_t i = 0; i < getNumChildren(); ++i) {
        (*children)[i]->move(dx, dy);
    }
}

int32_t Widget::getNumChildren() {
    return children == nullptr ? 0 : children->length;
}

// The index must lie between 0 and getNumChildren() - 1; a widget without children has no array to
// read.
Widget::WidgetRef Widget::getChild(int32_t i) {
    return (*children)[i];
}

// Walks backwards and wraps round: from index 1 of 4 it tries 0, 3 and 2. Adding n keeps the
// remainder from going negative. The widget itself is not tried, so null means that no other
// sibling has all the bits of the mask.
Widget::WidgetRef Widget::getPrevSibling(int32_t mask) {
    if (parent == nullptr) {
        return nullptr;
    }
    int32_t n = parent->getNumChildren();
    for (int32_t k = 1; k < n; ++k) {
        WidgetRef c = parent->getChild((childIndex - k + n) % n);
        if ((c->flags & mask) == mask) {
            return c;
        }
    }
    return nullptr;
}

// The same walk forwards: from index 1 of 4 it tries 2, 3 and 0.
Widget::WidgetRef Widget::getNextSibling(int32_t mask) {
    if (parent == nullptr) {
        return nullptr;
    }
    int32_t n = parent->getNumChildren();
    for (int32_t k = 1; k < n; ++k) {
        WidgetRef c = parent->getChild((childIndex + k) % n);
        if ((c->flags & mask) == mask) {
            return c;
        }
    }
    return nullptr;
}

// Child i itself is left out, and an i past the end starts at the last child. It asks isHidden and
// not isVisible, because a child flagged FLAG_OUTSIDE still takes up room in the layout.
Widget::WidgetRef Widget::getPrevVisibleChild(int32_t i) {
    for (int32_t k = min32(i, getNumChildren()) - 1; k >= 0; --k) {
        if (!(*children)[k]->isHidden()) {
            return (*children)[k];
        }
    }
    return nullptr;
}

Widget::WidgetRef Widget::getParent() {
    return WidgetRef(parent);
}

int32_t Widget::getChildIndex() {
    return childIndex;
}

// ------------------------------------------------------------ searches

template <class... Args>
Widget::WidgetRef Widget::firstInTree(bool matchesHere, WidgetRef (Widget::*search)(Args...),
                                      Args... args) {
    // Depth first: this widget, then the whole subtree of one child before the next child. The
    // search is called again on each child with the same arguments, so each level computes its own
    // matchesHere.
    if (matchesHere) {
        return WidgetRef(this);
    }
    for (int32_t i = 0; i < getNumChildren(); ++i) {
        if (WidgetRef found = ((*children)[i].get()->*search)(args...); found != nullptr) {
            return found;
        }
    }
    return nullptr;
}

Widget::WidgetRef Widget::findByMenuItemID(int32_t id) {
    return firstInTree(getMenuItemID() == id, &Widget::findByMenuItemID, id);
}

Widget::WidgetRef Widget::findByClickAction(int32_t action) {
    return firstInTree(getClickAction() == action, &Widget::findByClickAction, action);
}

Widget::WidgetRef Widget::findFirst(int32_t mask) {
    return findFirst(-1, mask);
}

Widget::WidgetRef Widget::findFirst(int32_t t, int32_t mask) {
    // -1 switches either test off. Without its own case a mask of -1 would demand that every flag
    // bit be set.
    const bool matches = (t == -1 || widgetType == t) && (mask == -1 || (flags & mask) == mask);
    // The template arguments are spelled out because findFirst is overloaded: its bare address
    // would not tell which of the two is meant.
    return firstInTree<int32_t, int32_t>(matches, &Widget::findFirst, t, mask);
}

Widget::WidgetRef Widget::findByID(int32_t id) {
    return firstInTree(widgetID == id, &Widget::findByID, id);
}

Widget::WidgetRef Widget::findByType(int32_t t) {
    return firstInTree(type == t, &Widget::findByType, t);
}

Widget::WidgetRef Widget::findByWidgetType(int32_t t) {
    return firstInTree(widgetType == t, &Widget::findByWidgetType, t);
}

// n is the next free slot of out and the result is the new one, so start with 0. A full array ends
// the search quietly: a result equal to the array's length may mean that further matches were left
// out.
int32_t Widget::findWidgetsByWidgetType(int32_t t, const WidgetArray& out, int32_t n) {
    if (n >= out->length) {
        return n;
    }
    if (widgetType == t) {
        (*out)[n++] = WidgetRef(this);
    }
    for (int32_t i = 0; i < getNumChildren(); ++i) {
        n = (*children)[i]->findWidgetsByWidgetType(t, out, n);
    }
    return n;
}

// ------------------------------------------------------------ fields

Widget::RectRef Widget::getVisibleArea() {
    return visibleArea;
}

int32_t Widget::getAnchor() {
    return anchor;
}

void Widget::setAnchor(int32_t a) {
    anchor = a;
}

int32_t Widget::getType() {
    return type;
}

int32_t Widget::getWidgetType() {
    return widgetType;
}

// The clock goes back to 0 so that a ticker shows the beginning of the new text standing still
// before it moves.
void Widget::setText(int32_t t) {
    text = t;
    tickerClock = 0;
}

void Widget::setTextRecursive(int32_t t) {
    // The first widget on a branch that takes text gets it, and nothing below that widget is
    // touched. Sibling branches are still visited, so several widgets can change in one call.
    if ((contentType & CONTENT_TAKES_TEXT) != 0) {
        setText(t);
        return;
    }
    for (int32_t i = 0; i < getNumChildren(); ++i) {
        (*children)[i]->setTextRecursive(t);
    }
}

int32_t Widget::getText() {
    return text;
}

void Widget::setImage(int32_t i) {
    image = i;
    tickerClock = 0;
}

void Widget::setImageRecursive(int32_t i) {
    // The same stopping rule as for texts: widgets below a match keep their images.
    if ((contentType & CONTENT_TAKES_IMAGE) != 0) {
        setImage(i);
        return;
    }
    for (int32_t k = 0; k < getNumChildren(); ++k) {
        (*children)[k]->setImageRecursive(i);
    }
}

int32_t Widget::getImage() {
    return image;
}

Widget::RectRef Widget::getBounds() {
    return bounds;
}

int32_t Widget::getAlignment() {
    return alignment;
}

// Action 0 means none, so the clickable flag follows the action, as it does in initFromType.
void Widget::setClickAction(int32_t action) {
    clickAction = action;
    setClickable(action != 0);
}

int32_t Widget::getClickAction() {
    return clickAction;
}

int32_t Widget::getActivateAction() {
    return activateAction;
}

void Widget::setActivateAction(int32_t action) {
    activateAction = action;
}

int32_t Widget::getDeactivateAction() {
    return deactivateAction;
}

void Widget::setDeactivateAction(int32_t action) {
    deactivateAction = action;
}

bool Widget::isVisible() {
    // Two separate reasons keep a widget from being drawn. The layout modes ask only for
    // FLAG_HIDDEN, so FLAG_OUTSIDE does not cost a widget its place.
    return (flags & (FLAG_HIDDEN | FLAG_OUTSIDE)) == 0;
}

void Widget::setVisibleCondition(int32_t condition) {
    visibleCondition = condition;
}

// Lasts until the next handleConditions, which sets the bit again from visibleCondition.
void Widget::setVisible(bool visible) {
    setFlag(FLAG_HIDDEN, !visible);
}

bool Widget::isHidden() {
    return (flags & FLAG_HIDDEN) != 0;
}

void Widget::setSelectable(bool on) {
    setFlag(FLAG_SELECTABLE, on);
}

bool Widget::isSelectable() {
    return (flags & FLAG_SELECTABLE) != 0;
}

void Widget::setRememberable(bool on) {
    setFlag(FLAG_REMEMBERABLE, on);
}

bool Widget::isRememberable() {
    return (flags & FLAG_REMEMBERABLE) != 0;
}

void Widget::setListItem(bool on) {
    setFlag(FLAG_LIST_ITEM, on);
}

bool Widget::isListItem() {
    return (flags & FLAG_LIST_ITEM) != 0;
}

void Widget::setEnabledCondition(int32_t condition) {
    enabledCondition = condition;
}

bool Widget::isEnabled() {
    return (flags & FLAG_ENABLED) != 0;
}

void Widget::setScrollable(bool on) {
    // The points are made before the flag goes up and are kept when it goes down, so switching
    // scrolling off and on again keeps the position. Code that reads them asks isScrollable first.
    if (on && !isScrollable() && scrollPosition == nullptr) {
        scrollPosition = jnew<core::Point>();
        scrollTarget = jnew<core::Point>();
        dragAnchor = jnew<core::Point>();
        scrollVelocity = jnew<core::Point>();
    }
    setFlag(FLAG_SCROLLABLE, on);
}

bool Widget::isScrollable() {
    return (flags & FLAG_SCROLLABLE) != 0;
}

void Widget::setCenterSelection(bool on) {
    setFlag(FLAG_CENTER_SELECTION, on);
}

bool Widget::isCenterSelection() {
    return (flags & FLAG_CENTER_SELECTION) != 0;
}

void Widget::setClickable(bool on) {
    setFlag(FLAG_CLICKABLE, on);
}

bool Widget::isClickable() {
    return (flags & FLAG_CLICKABLE) != 0;
}

int32_t Widget::getMenuItemID() {
    return menuItemID;
}

void Widget::setMenuItemID(int32_t id) {
    menuItemID = id;
}

int32_t Widget::getSpacingX() {
    return spacingX;
}

int32_t Widget::getSpacingY() {
    return spacingY;
}

void Widget::setFlag(int32_t bits, bool on) {
    flags = on ? (flags | bits) : (flags & ~bits);
}

// Like the hidden bit, this is overwritten by the next handleConditions.
void Widget::setEnabled(bool enabled) {
    setFlag(FLAG_ENABLED, enabled);
}

// ------------------------------------------------------------ conditions

bool Widget::handleConditions(const HandlerRef& handler) {
    // The result reports visibility alone: a widget that only became enabled or disabled does not
    // count as a change.
    bool was = isVisible();
    bool v = handler->evaluateCondition(visibleCondition);
    setVisible(v);
    bool e = handler->evaluateCondition(enabledCondition);
    // A hidden widget is never left enabled, whatever its own condition says.
    setEnabled(e && v);
    bool changed = was != isVisible();
    for (int32_t i = 0; i < getNumChildren(); ++i) {
        // The call stands to the left of || on purpose: the other way round, the first change
        // found would keep the remaining children from evaluating their conditions.
        changed = (*children)[i]->handleConditions(handler) || changed;
    }
    return changed;
}

// ------------------------------------------------------------ statics

void Widget::setScrollIndicators(int32_t upImage, int32_t downImage) {
    WidgetStatics& s = S();
    s.sScrollIndicatorUpImage = upImage;
    s.sScrollIndicatorDownImage = downImage;
    if (upImage >= 0) {
        // An image's number is also the number of a table whose height is the image's height.
        s.sScrollIndicatorUpHeight = Tables::getHeight(upImage);
    }
    if (downImage >= 0) {
        s.sScrollIndicatorDownHeight = Tables::getHeight(downImage);
    }
}

int32_t Widget::getScrollIndicatorUpImage() {
    return S().sScrollIndicatorUpImage;
}

int32_t Widget::getScrollIndicatorDownImage() {
    return S().sScrollIndicatorDownImage;
}

int32_t Widget::getScrollIndicatorUpHeight() {
    return S().sScrollIndicatorUpHeight;
}

int32_t Widget::getScrollIndicatorDownHeight() {
    return S().sScrollIndicatorDownHeight;
}

// The heights go back to 0 together with the images, so scrollable widgets laid out afterwards
// reserve no room for indicators.
void Widget::resetScrollIndicators() {
    WidgetStatics& s = S();
    s.sScrollIndicatorUpImage = -1;
    s.sScrollIndicatorDownImage = -1;
    s.sScrollIndicatorUpHeight = 0;
    s.sScrollIndicatorDownHeight = 0;
}

// ------------------------------------------------------------ layout

int32_t Widget::imageWidth() {
    // The size comes from the table that the image number names, so callers check for a negative
    // image first.
    return Tables::getWidth(image);
}

int32_t Widget::imageHeight() {
    return Tables::getHeight(image);
}

void Widget::validate(const RectRef& area, const HandlerRef& handler) {
    // Must come first: the layout modes skip hidden children, and this sets the hidden bits.
    handleConditions(handler);
    Rect::Local inner;
    inner->set(area);
    // Negative amounts shrink the rectangle: an area 100 wide with a spacingX of 8 leaves 84 for
    // the content.
    inner->inflate(-spacingX, -spacingY, -spacingX, -spacingY);
    calculateSize(inner);
    if (type != TYPE_CONTAINER) {
        // Placed in the outer area and not in inner, because calculateSize has already added the
        // spacing to these bounds. A container is left where its own layout put it.
        area->placeRect(bounds, anchor);
        moveChildren(bounds->left, bounds->top);
    }
}

// The order counts: content size, then the fixed sides, then spacing on top. An image 40 wide with
// fixedWidth 60 and spacingX 5 ends up 70 wide. Containers skip the last step because their layout
// modes deal with spacing themselves.
void Widget::calculateSize(const RectRef& area) {
    bounds->set(0, 0, 0, 0);
    calculateBounds(area);
    if (fixedWidth > 0) {
        bounds->right = bounds->left + fixedWidth;
    }
    if (fixedHeight > 0) {
        bounds->bottom = bounds->top + fixedHeight;
    }
    if (type != TYPE_CONTAINER) {
        bounds->right += 2 * spacingX;
        bounds->bottom += 2 * spacingY;
    }
}

void Widget::calculateBounds(const RectRef& area) {
    // A local copy, so type keeps its value and the choice is made anew at each layout: an image
    // set later takes precedence over the text.
    int32_t kind = type;
    if (kind == TYPE_IMAGE_OR_TEXT) {
        kind = image >= 0 ? TYPE_IMAGE : TYPE_TEXT;
    }
    switch (kind) {
        case TYPE_IMAGE:
            if (image >= 0) {
                bounds->right = imageWidth();
                bounds->bottom = imageHeight();
            }
            break;
        case TYPE_TEXT:
            if (text >= 0) {
                // The text is broken to the area's width before it is measured; a line that is
                // still wider does not widen the bounds beyond the area.
                Text::breakLine(text, font, area->getWidth());
                bounds->right = min32(Text::getStringWidth(text, font), area->getWidth());
                bounds->bottom = Text::getStringHeight(text, font);
            }
            break;
        case TYPE_TICKER:
            if (text >= 0) {
                // Unbounded, where plain text passes the area's width: a ticker shows its overflow
                // by moving sideways instead of wrapping.
                Text::breakLine(text, font, UNBOUNDED_WIDTH);
                bounds->left = area->left;
                // The text's right end is the area's left plus its width (a
                // width against the area's right edge made tickers right of
                // x = 0 too narrow).
                bounds->right = min32(area->right, area->left + Text::getStringWidth(text, font));
                bounds->bottom = Text::getStringHeight(text, font);
            }
            break;
        case TYPE_CONTAINER:
            layout(area);
            break;
        default:
            break;
    }
}

void Widget::layout(const RectRef& area) {
    bounds->set(0, 0, 0, 0);
    bool hasImage = image >= 0;
    if (hasImage && (layoutMode & LAYOUT_START_FROM_IMAGE) != 0) {
        // The image with its spacing gives a first size, capped at the area, for those modes that
        // start from the current bounds.
        bounds->set(0, 0, min32(area->getWidth(), imageWidth() + 2 * spacingX),
                    min32(area->getHeight(), imageHeight() + 2 * spacingY));
    }
    int32_t mode = layoutMode & LAYOUT_MODE_MASK;
    switch (mode) {
        case LAYOUT_MINIMIZE:
            layoutMinimize(area);
            break;
        case LAYOUT_MAXIMIZE:
            layoutMaximize(area);
            break;
        case LAYOUT_HFLOW:
            layoutHFlow(area);
            break;
        case LAYOUT_VFLOW:
            layoutVFlow(area);
            break;
        case LAYOUT_IN_PLACE:
            layoutInPlace(area);
            break;
        case LAYOUT_INPLACE_MAXIMIZE:
            layoutInplaceMaximize(area);
            break;
        case LAYOUT_INPLACE_MINIMIZE:
            layoutInplaceMinimize(area);
            break;
        default:
            break;
    }
    if (hasImage) {
        if ((layoutMode & LAYOUT_MIN_IMAGE_HEIGHT) != 0) {
            int32_t h = imageHeight() + 2 * spacingY;
            // An image 50 high with a spacingY of 4 asks for 58: bounds 40 high grow to that, and
            // the children are placed again because their anchors now refer to a taller rectangle.
            if (bounds->getHeight() < h) {
                bounds->bottom = max32(bounds->bottom, bounds->top + h);
                replaceChildren();
            }
        }
        if ((layoutMode & LAYOUT_MIN_IMAGE_WIDTH) != 0) {
            int32_t w = imageWidth() + 2 * spacingX;
            if (bounds->getWidth() < w) {
                bounds->right = max32(bounds->right, bounds->left + w);
                replaceChildren();
            }
        }
    }
    if (isScrollable()) {
        WidgetStatics& s = S();
        // Bounds and rows move up together, then the bounds grow at the bottom. With indicators of
        // 10 and 12 pixels, bounds from 0 to 100 become -10 to 112. childOffsetY adds the 10 back
        // when the rows are drawn or picked.
        move(0, -s.sScrollIndicatorUpHeight);
        bounds->bottom += s.sScrollIndicatorUpHeight + s.sScrollIndicatorDownHeight;
    }
    if (getNumChildren() == 0) {
        return;
    }
    // findFirst tests this widget before its descendants, so a scrollable container starts as the
    // candidate itself. In the loop below a direct child that scrolls takes over, the last one if
    // there are several.
    WidgetRef scrolling = findFirst(FLAG_SCROLLABLE);
    if (scrolling == nullptr) {
        return;
    }
    // In these two modes children may lie over each other, so only those that overlap the
    // scrolling widget take room from its visible area. In the other modes each child that does
    // not scroll does.
    bool inPlace = mode == LAYOUT_INPLACE_MAXIMIZE || mode == LAYOUT_INPLACE_MINIMIZE;
    Rect::Local free;
    free->set(bounds);
    for (int32_t i = 0; i < getNumChildren(); ++i) {
        WidgetRef child = (*children)[i];
        if (child->isScrollable()) {
            scrolling = child;
        } else if (!inPlace || child->bounds->intersects(scrolling->bounds)) {
            subtractChildArea(free, child);
        }
    }
    scrolling->setVisibleArea(free);
}

void Widget::sizeAndPlace(const WidgetRef& child, const RectRef& area) {
    child->calculateSize(area);
    placeChild(child, area);
}

// Shrinks to the union of its visible children. A child that lands on the nearest visible one
// before it has that one's side cut from the free space, and is then sized and placed a second
// time in what is left.
void Widget::layoutMinimize(const RectRef& area) {
    Rect::Local free;
    free->set(area);
    free->inflate(-spacingX, -spacingY, -spacingX, -spacingY);
    Rect::Local acc;
    acc->set(bounds);
    for (int32_t i = 0; i < getNumChildren(); ++i) {
        WidgetRef child = (*children)[i];
        if (child->isHidden()) {
            continue;
        }
        sizeAndPlace(child, free);
        if (i == 0) {
            // A visible first child replaces the starting bounds; later children only extend them.
            acc->set(child->bounds);
            continue;
        }
        WidgetRef previous = getPrevVisibleChild(i);
        if (previous != nullptr && previous->bounds->intersects(child->bounds)) {
            subtractChildArea(free, previous);
            sizeAndPlace(child, free);
        }
        acc->unionRect(child->bounds);
    }
    bounds->set(acc);
}

// Takes the whole area and docks the children one after another. A child 30 high anchored at the
// top, with a spacingY of 2, makes the space for the next one start at 32.
void Widget::layoutMaximize(const RectRef& area) {
    bounds->set(area);
    Rect::Local free;
    free->set(area);
    for (int32_t i = 0; i < getNumChildren(); ++i) {
        WidgetRef child = (*children)[i];
        if (child->isHidden()) {
            continue;
        }
        sizeAndPlace(child, free);
        subtractChildArea(free, child);
    }
}

void Widget::layoutHFlow(const RectRef& area) {
    int32_t width = area->getWidth();
    // A starting size taken from the image also counts towards the height of the first line.
    int32_t lineHeight = bounds->getHeight() + 2 * spacingY;
    int32_t x = 0;
    int32_t y = 0;
    int32_t lineStart = 0;
    Rect::Local acc;
    acc->set(bounds);
    int32_t n = getNumChildren();
    for (int32_t i = 0; i < n; ++i) {
        WidgetRef child = (*children)[i];
        if (child->isHidden()) {
            continue;
        }
        child->calculateSize(area);
        int32_t childWidth = child->bounds->getWidth();
        // With a width of 100 and a spacingX of 10, a first child 50 wide leaves x at 60. A second
        // one 40 wide would reach 110, so it opens a new line.
        if (x + spacingX + childWidth > width) {
            // A line's height is known only once it is complete, so its children are aligned
            // vertically here and not as they are added.
            anchorChildrenVertical(lineHeight, lineStart, i);
            y += lineHeight;
            lineStart = i;
            lineHeight = 0;
            x = 0;
        }
        lineHeight = max32(lineHeight, child->bounds->getHeight() + 2 * spacingY);
        child->move(x, y);
        acc->unionRect(child->bounds);
        x += spacingX + childWidth;
    }
    // The last line is not closed by any wrap, so it is aligned after the loop.
    anchorChildrenVertical(lineHeight, lineStart, n);
    bounds->set(acc);
}

void Widget::layoutVFlow(const RectRef& area) {
    int32_t y = 0;
    Rect::Local acc;
    acc->set(bounds);
    int32_t n = getNumChildren();
    for (int32_t i = 0; i < n; ++i) {
        WidgetRef child = (*children)[i];
        if (child->isHidden()) {
            continue;
        }
        child->calculateSize(area);
        child->move(0, y);
        acc->unionRect(child->bounds);
        // Rows 20 high with a spacingY of 4 start at 0, 24 and 48.
        y += spacingY + child->bounds->getHeight();
    }
    bounds->set(acc);
    // Has to wait until all rows are in, because the width to align within is that of the widest
    // one.
    anchorChildrenHorizontal(acc->getWidth(), 0, n);
}

void Widget::layoutInPlace(const RectRef& area) {
    // Empty bounds mean that no image gave a starting size: the children are then placed in the
    // area by their anchors. Otherwise they are sized against the image and stay where
    // calculateSize put them.
    bool boundsEmpty = bounds->isEmpty();
    Rect::Local free;
    free->set(boundsEmpty ? area : bounds);
    free->inflate(-spacingX, -spacingY, -spacingX, -spacingY);
    Rect::Local acc;
    acc->set(bounds);
    for (int32_t i = 0; i < getNumChildren(); ++i) {
        WidgetRef child = (*children)[i];
        if (child->isHidden()) {
            continue;
        }
        child->calculateSize(free);
        if (boundsEmpty) {
            placeChild(child, free);
        }
        acc->unionRect(child->bounds);
    }
    bounds->set(acc);
}

// Offers each child the whole area, then clears overlaps with the earlier children one at a time:
// first vertically, then sideways, and last by placing it again in the space the earlier ones
// leave.
void Widget::layoutInplaceMaximize(const RectRef& area) {
    bounds->set(area);
    Rect::Local free;
    free->set(area);
    for (int32_t i = 0; i < getNumChildren(); ++i) {
        WidgetRef child = (*children)[i];
        if (child->isHidden()) {
            continue;
        }
        sizeAndPlace(child, free);
        Rect::Local rest;
        rest->set(free);
        // A reference to the live bounds, so each overlap test below sees the moves made just
        // before it.
        const RectRef& c = child->bounds;
        for (int32_t j = 0; j < i; ++j) {
            WidgetRef earlier = (*children)[j];
            if (earlier->isHidden()) {
                continue;
            }
            const RectRef& p = earlier->bounds;
            int32_t a = earlier->alignment;
            // A child that starts above the earlier one moves up, but its top goes no higher than
            // 0. At 5 to 35 against a top of 20 it would need -15 and gets -5, ending at 0 to 30;
            // the steps below handle the overlap that is left. Any other child moves down to the
            // earlier one's bottom.
            if (c->intersects(p)) {
                child->move(
                    0, c->top < p->top ? max32(-c->top, p->top - c->bottom) : p->bottom - c->top);
            }
            // A scrollable child keeps the remaining overlap: layout cuts it out of the visible
            // area instead.
            if (child->isScrollable()) {
                continue;
            }
            if (c->intersects(p)) {
                if ((a & Rect::LEFT) != 0) {
                    child->move(p->right - c->left, 0);
                } else if ((a & Rect::RIGHT) != 0) {
                    child->move(p->left - c->right, 0);
                }
            }
            if (c->intersects(p) && (a & (Rect::HCENTER | Rect::VCENTER)) != 0) {
                // rest keeps its cuts for the remaining passes, so a later placement also avoids
                // this earlier child.
                subtractChildArea(rest, earlier);
                placeChild(child, rest);
            }
        }
    }
}

// Uses the maximizing layout for the positions and then recomputes only its own bounds; the
// children stay where they were put.
void Widget::layoutInplaceMinimize(const RectRef& area) {
    layoutInplaceMaximize(area);
    bounds->set(0, 0, 0, 0);
    for (int32_t i = 0; i < getNumChildren(); ++i) {
        bounds->unionRect((*children)[i]->bounds);
    }
}

void Widget::anchorChildrenHorizontal(int32_t width, int32_t from, int32_t to) {
    Rect::Local strip;
    for (int32_t i = from; i < to; ++i) {
        WidgetRef child = (*children)[i];
        const RectRef& c = child->bounds;
        // The strip has the child's own height, so the anchor can shift it only sideways.
        strip->set(c->left, c->top, width, c->getHeight());
        placeChild(child, strip);
    }
}

void Widget::anchorChildrenVertical(int32_t height, int32_t from, int32_t to) {
    Rect::Local strip;
    for (int32_t i = from; i < to; ++i) {
        WidgetRef child = (*children)[i];
        const RectRef& c = child->bounds;
        // The strip starts spacingY above the child because the line height includes spacing on
        // both sides: a child 40 high in a line of 48 with a spacingY of 4 has 4 pixels above and
        // below.
        strip->set(c->left, c->top - spacingY, c->getWidth(), height);
        placeChild(child, strip);
    }
}

// Works on a copy and moves the real child by the difference, so that its subtree comes along.
// Only the copy's left and top are used; the child's size does not change here.
void Widget::placeChild(const WidgetRef& child, const RectRef& area) {
    Rect::Local placed;
    placed->set(child->bounds);
    placed->setPosition(0, 0);
    area->placeRect(placed, child->anchor);
    placed->restrictRect(area);
    child->move(placed->left - child->bounds->left, placed->top - child->bounds->top);
}

// Cuts the full strip on the side where the child is anchored. Top and bottom are asked first, so
// a child in the top left corner takes a strip across the whole width. A child with none of the
// four anchors takes nothing.
void Widget::subtractChildArea(const RectRef& area, const WidgetRef& child) {
    const RectRef& c = child->bounds;
    if (!c->intersects(area)) {
        return;
    }
    int32_t a = child->anchor;
    if ((a & Rect::TOP) != 0) {
        area->top = c->bottom + spacingY;
    } else if ((a & Rect::BOTTOM) != 0) {
        area->bottom = c->top - spacingY;
    } else if ((a & Rect::LEFT) != 0) {
        area->left = c->right + spacingX;
    } else if ((a & Rect::RIGHT) != 0) {
        area->right = c->left - spacingX;
    }
}

// Hidden children are placed again too, since only the anchor and the new bounds matter here.
void Widget::replaceChildren() {
    for (int32_t i = 0; i < getNumChildren(); ++i) {
        placeChild((*children)[i], bounds);
    }
}

void Widget::setMaxVisibleArea(const RectRef& r) {
    if (maxVisibleArea == nullptr) {
        maxVisibleArea = jnew<Rect>();
    }
    maxVisibleArea->set(r);
}

void Widget::setVisibleArea(const RectRef& area) {
    if (visibleArea == nullptr) {
        visibleArea = jnew<Rect>();
    }
    if (getNumChildren() == 0) {
        return;
    }
    RectRef visible = visibleArea;
    visible->set(area);
    if (maxVisibleArea != nullptr) {
        visible->intersect(maxVisibleArea);
    }
    if (isScrollable()) {
        WidgetStatics& s = S();
        // The indicators sit inside the bounds, so their strips come off after the intersection.
        visible->intersect(bounds);
        visible->top += s.sScrollIndicatorUpHeight;
        visible->bottom -= s.sScrollIndicatorDownHeight;
    }
    if (!hasEvenChildHeights()) {
        return;
    }
    // Whole rows only, and only for a real pitch: a 0 pitch would divide by
    // zero, and with every child hidden the pitch is meaningless.
    int64_t rows = static_cast<int64_t>(visible->getHeight()) + spacingY;
    int32_t minHeight = getMinChildHeight();
    int64_t pitch = static_cast<int64_t>(minHeight) + spacingY;
    if (minHeight == NO_VISIBLE_CHILD_HEIGHT || pitch <= 0 || pitch >= rows) {
        return;
    }
    int32_t h = static_cast<int32_t>(pitch * (rows / pitch) - spacingY);
    // Only a list taller than the trimmed view is trimmed. The move takes the visible area down as
    // well, so its bottom edge stays where it was and the pixels saved are left free at the top.
    if (h < bounds->getHeight()) {
        int32_t old = visible->getHeight();
        visible->bottom = visible->top + h;
        move(0, old - h);
    }
}

void Widget::updateVisibility(const RectRef& area) {
    if (!(type == TYPE_CONTAINER && image < 0) && area->contains(bounds)) {
        setFlag(FLAG_OUTSIDE, false);
    }
    // Children are visited even when the container itself does not fit the area: a list taller
    // than its view can still have whole rows inside it.
    if (type == TYPE_CONTAINER) {
        for (int32_t i = 0; i < getNumChildren(); ++i) {
            (*children)[i]->updateVisibility(area);
        }
    }
}

// A text row counts as one line of its font however many lines it wraps to. Row snapping and
// paging are based on this height, not on the wrapped one.
int32_t Widget::rowHeight(const WidgetRef& child) {
    return child->type == TYPE_TEXT ? Text::getFontHeight(child->font) : child->bounds->getHeight();
}

// Gives 0 without children, but NO_VISIBLE_CHILD_HEIGHT when there are children and none is
// visible. Code that computes a row pitch from it has to test for that value first.
int32_t Widget::getMinChildHeight() {
    int32_t n = getNumChildren();
    if (n == 0) {
        return 0;
    }
    int32_t smallest = NO_VISIBLE_CHILD_HEIGHT;
    for (int32_t i = 0; i < n; ++i) {
        WidgetRef child = (*children)[i];
        if (child->isVisible()) {
            smallest = min32(smallest, rowHeight(child));
        }
    }
    return smallest;
}

// Compares with the first visible child only and tolerates 1 pixel: 20, 21 and 19 count as even
// although the last two differ by 2. With no visible child the answer is true.
bool Widget::hasEvenChildHeights() {
    bool first = true;
    int32_t firstHeight = 0;
    for (int32_t i = 0; i < getNumChildren(); ++i) {
        WidgetRef child = (*children)[i];
        if (!child->isVisible()) {
            continue;
        }
        int32_t h = rowHeight(child);
        if (first) {
            firstHeight = h;
            first = false;
        } else if (h - firstHeight > 1 || firstHeight - h > 1) {
            return false;
        }
    }
    return true;
}

// ------------------------------------------------------------ drawing

namespace {

// Ticker motion: the clock grows by TICKER_STEP a frame and the text moves
// by (clock - TICKER_HOLD) >> 10 pixels, so it stands still for 43 frames.
constexpr int32_t TICKER_HOLD = 180000;
// Once the text moves, 4200 / 1024 makes about 4.1 pixels a frame.
constexpr int32_t TICKER_STEP = 4200;
// The top byte is the alpha, 48 of 255, so the stripes tint the background instead of covering it.
constexpr int32_t STRIPE_EVEN = 0x30C0C0C0;
constexpr int32_t STRIPE_ODD = 0x30101010;
// Momentum factors, 1024 = 1.0.
constexpr int32_t MOMENTUM_START = 1024;
// Keeps about 88 percent a frame: 1024, 900, 791 and so on.
constexpr int32_t MOMENTUM_DECAY = 900;
// Negative on purpose: momentum needs a factor above 0 and the easing in draw needs exactly 0, so
// both rest while the list is being dragged.
constexpr int32_t DRAGGING = -1;

int32_t abs32(int32_t v) {
    return v < 0 ? -v : v;
}

// factor x v / 1024 rounded towards 0.
int32_t momentumStep(int32_t factor, int32_t v) {
    // Shifting the magnitude keeps both directions alike: 900 x -5 gives -4 here, where shifting
    // the negative product would give -5.
    int32_t magnitude = static_cast<int32_t>((static_cast<int64_t>(factor) * abs32(v)) >> 10);
    return v < 0 ? -magnitude : magnitude;
}

// Half way from p to t; a 1-pixel gap closes at once (halving never would).
int32_t easeHalf(int32_t p, int32_t t) {
    // Going from 0 to -7 the steps are -4, -6 and -7. The shift rounds down, so a gap of +1 would
    // give a step of 0 and never close without the special case.
    int32_t d = t - p;
    return abs32(d) == 1 ? t : p + (d >> 1);
}

}  // namespace

void Widget::draw(const GraphicsRef& g) {
    int32_t savedColor = g->setColor(color);
    bool up = false;
    bool down = false;
    if (isScrollable()) {
        updateScrollPosition();
        // 0 means neither dragging nor momentum: the list then glides to its target by half the
        // gap per call. The motion lives in draw, so its speed follows the number of frames drawn.
        if (scrollFactor == 0) {
            easeTowardsTarget();
        }
        WidgetStatics& s = S();
        bool anyIndicator = s.sScrollIndicatorUpImage >= 0 || s.sScrollIndicatorDownImage >= 0;
        if (!isCenterSelection() && anyIndicator && visibleArea != nullptr) {
            // The scroll runs from 0 at the top down to this negative limit. With 100 visible
            // pixels, indicators of 10 and 12 and bounds 322 high it is 122 - 322 = -200. The
            // arrows follow the target, so they change as soon as a scroll is asked for, not when
            // it arrives.
            int32_t lowest = s.sScrollIndicatorDownHeight + s.sScrollIndicatorUpHeight +
                             visibleArea->getHeight() - bounds->getHeight();
            down = lowest < scrollTarget->y && s.sScrollIndicatorDownImage >= 0;
            up = scrollTarget->y < 0 && s.sScrollIndicatorUpImage >= 0;
        }
    }
    if (isVisible()) {
        core::Point::Local p;
        p->set(0, 0);
        bounds->placePoint(p, alignment);
        // Spacing pushes the drawing point inwards from the edge it is aligned to; a centred axis
        // has no such edge and keeps its point.
        if ((alignment & Rect::LEFT) != 0) {
            p->x += spacingX;
        } else if ((alignment & Rect::RIGHT) != 0) {
            p->x -= spacingX;
        }
        if ((alignment & Rect::TOP) != 0) {
            p->y += spacingY;
        } else if ((alignment & Rect::BOTTOM) != 0) {
            p->y -= spacingY;
        }
        if ((flags & FLAG_FILL) != 0) {
            g->fillRect(bounds->left, bounds->top, bounds->getWidth(), bounds->getHeight());
        }
        drawContent(g, p->x, p->y, up, down);
    }
    g->setColor(savedColor);
}

void Widget::drawImageContent(const GraphicsRef& g, int32_t x, int32_t y, bool fixedAsRegion) {
    if (image < 0) {
        return;
    }
    // A fixed side draws a region from the corner of the bounds and ignores the alignment; a side
    // that is not fixed uses the image's own size.
    if (fixedAsRegion && (fixedWidth > 0 || fixedHeight > 0)) {
        int32_t w = fixedWidth > 0 ? fixedWidth : imageWidth();
        int32_t h = fixedHeight > 0 ? fixedHeight : imageHeight();
        g->drawImageRegion(image, bounds->left, bounds->top, 0, 0, w, h);
        return;
    }
    g->drawImageAligned(image, x, y, alignment);
}

void Widget::drawTextContent(const GraphicsRef& g, int32_t x, int32_t y) {
    int32_t savedFont = g->getFont();
    g->setFont(font);
    g->drawString(text, x, y, alignment);
    g->setFont(savedFont);
}

void Widget::drawTicker(const GraphicsRef& g, int32_t x, int32_t y) {
    int32_t savedFont = g->getFont();
    g->setFont(font);
    int32_t w = Text::getStringWidth(text, font);
    // A text that fits stands still, and its clock does not advance.
    if (w <= bounds->getWidth() - 2 * spacingX) {
        g->drawString(text, x, y, alignment);
    } else {
        if (tickerClock > TICKER_HOLD) {
            // At a clock of 200000 the text is (200000 - 180000) >> 10 = 19 pixels to the left of
            // its start.
            x -= (tickerClock - TICKER_HOLD) >> 10;
        }
        g->drawString(text, x, y, alignment);
        int32_t gap = bounds->getWidth() / 3;
        // A second copy follows once the tail has left a third of the width free: in bounds from 0
        // to 90 a text 120 wide gets its follower when x + 120 is 60 or less.
        if (x + w <= bounds->right - gap) {
            int32_t second = x + w + gap;
            g->drawString(text, second, y, alignment);
            if (second <= bounds->left + spacingX) {
                // The second copy has reached the left edge and takes the place of the first.
                // Going back to the hold value and not to 0 lets the motion continue without
                // another pause.
                tickerClock = TICKER_HOLD;
            }
        }
        tickerClock += TICKER_STEP;
    }
    g->setFont(savedFont);
}

void Widget::drawContent(const GraphicsRef& g, int32_t x, int32_t y, bool up, bool down) {
    switch (type) {
        case TYPE_IMAGE:
            drawImageContent(g, x, y, true);
            break;
        case TYPE_TEXT:
            if (text >= 0) {
                drawTextContent(g, x, y);
            }
            break;
        case TYPE_TICKER:
            if (text >= 0) {
                drawTicker(g, x, y);
            }
            break;
        case TYPE_IMAGE_OR_TEXT:
            if (image >= 0) {
                drawImageContent(g, x, y, false);
            } else if (text >= 0) {
                drawTextContent(g, x, y);
            }
            break;
        case TYPE_CONTAINER:
            drawImageContent(g, x, y, true);
            drawContainer(g);
            // Drawn after drawContainer has taken its clip away: the indicators lie outside the
            // visible area and would be cut off by it.
            if (up || down) {
                drawScrollIndicators(g, up, down);
            }
            break;
        default:
            break;
    }
}

// Drawing and picking both use this shift. It has to stay the same for both, or a touch would
// select a different row from the one shown there.
int32_t Widget::childOffsetY() {
    return getScrollPositionY() + S().sScrollIndicatorUpHeight;
}

void Widget::drawChildFaded(const GraphicsRef& g, const WidgetRef& child) {
    // A visible area 0 pixels high (every row hidden) has no centre to fade
    // towards: the children draw unfaded.
    int32_t visibleHeight = visibleArea->getHeight();
    if (visibleHeight <= 0) {
        child->draw(g);
        return;
    }
    RectRef cb = child->bounds;
    // The current translation already contains the scroll, so this is the distance on screen
    // between the row's centre and the middle of the view.
    int32_t d = abs32(g->getTranslation()->y - visibleArea->getCenterY() + cb->getCenterY());
    // In a view 100 high a row in the middle gets 255 and one 25 pixels away gets 127. The result
    // is multiplied by the alpha already in force, so an outer fade is kept.
    int32_t factor = 255 - static_cast<int32_t>((static_cast<int64_t>(d) * 512) / visibleHeight);
    int32_t savedAlpha = g->getAlpha();
    g->setAlpha((factor * savedAlpha) >> 8);
    child->draw(g);
    g->setAlpha(savedAlpha);
}

void Widget::drawContainer(const GraphicsRef& g) {
    JavaPtr<core::Point> translation = g->getTranslation();
    int32_t savedX = translation->x;
    int32_t savedY = translation->y;
    bool clipped = visibleArea != nullptr;
    if (clipped) {
        g->pushClip();
        // Clipped before the translation: the visible area stays put while the rows slide beneath
        // it.
        g->clipRect(visibleArea->left, visibleArea->top, visibleArea->getWidth(),
                    visibleArea->getHeight());
        g->translate(getScrollPositionX(), childOffsetY());
    }
    int32_t n = getNumChildren();
    int32_t k = 0;
    // The stripes get a loop of their own, ahead of the children, so that none covers a
    // neighbouring row. k counts list items only, so other children in between do not upset the
    // alternation.
    for (int32_t i = 0; i < n; ++i) {
        RectRef cb = (*children)[i]->bounds;
        if (!(*children)[i]->isListItem()) {
            continue;
        }
        int32_t saved = g->setColor((k & 1) == 0 ? STRIPE_EVEN : STRIPE_ODD);
        // Each stripe takes half the gap on either side: a row 20 high with a spacingY of 4 gets
        // 24 pixels starting 2 above it, so neighbouring stripes meet.
        g->fillRect(cb->left, cb->top - spacingY / 2, cb->getWidth(), cb->getHeight() + spacingY);
        g->setColor(saved);
        ++k;
    }
    bool faded = isCenterSelection() && visibleArea != nullptr;
    for (int32_t i = 0; i < n; ++i) {
        if (faded) {
            drawChildFaded(g, (*children)[i]);
        } else {
            (*children)[i]->draw(g);
        }
    }
    g->setTranslation(savedX, savedY);
    if (clipped) {
        g->popClip();
    }
}

void Widget::drawScrollIndicators(const GraphicsRef& g, bool up, bool down) {
    if (visibleArea == nullptr) {
        return;
    }
    WidgetStatics& s = S();
    int32_t x = visibleArea->left + spacingX;
    int32_t horizontal = 0;
    if ((anchor & Rect::RIGHT) != 0) {
        x = visibleArea->right - spacingX;
        horizontal = Rect::RIGHT;
    } else if ((anchor & Rect::HCENTER) != 0) {
        x = visibleArea->getCenterX();
        horizontal = Rect::HCENTER;
    }
    // The visible area leaves the indicator strips out, so aligning the image's bottom to the
    // area's top edge puts it in the strip above. The down image hangs below the bottom edge in
    // the same way.
    if (up && s.sScrollIndicatorUpImage >= 0) {
        g->drawImageAligned(s.sScrollIndicatorUpImage, x, visibleArea->top,
                            Rect::BOTTOM | horizontal);
    }
    if (down && s.sScrollIndicatorDownImage >= 0) {
        g->drawImageAligned(s.sScrollIndicatorDownImage, x, visibleArea->bottom,
                            Rect::TOP | horizontal);
    }
}

// ------------------------------------------------------------ scrolling

void Widget::easeTowardsTarget() {
    scrollPosition->x = easeHalf(scrollPosition->x, scrollTarget->x);
    scrollPosition->y = easeHalf(scrollPosition->y, scrollTarget->y);
}

void Widget::startScrolling(int32_t x, int32_t y) {
    if (!isScrollable()) {
        return;
    }
    // Stores the touch point less the current scroll, so that setScrollPosition can subtract it
    // again: a touch at 150 with a scroll of -30 stores 180, and a drag to 140 then gives -40.
    dragAnchor->set(x - scrollPosition->x, y - scrollPosition->y);
    scrollFactor = DRAGGING;
}

void Widget::setScrollPosition(int32_t x, int32_t y) {
    if (!isScrollable()) {
        return;
    }
    int32_t tx = x - dragAnchor->x;
    int32_t ty = y - dragAnchor->y;
    // The target is clamped but the position below is not, so a list dragged past its end follows
    // the finger and glides back afterwards.
    setScrollPositionTarget(tx, ty);
    // Taken before the position is overwritten: it is the distance of this one drag step, which
    // becomes the momentum after stopScrolling.
    scrollVelocity->set(tx - scrollPosition->x, ty - scrollPosition->y);
    scrollPosition->set(tx, ty);
}

void Widget::stopScrolling() {
    if (isScrollable()) {
        scrollFactor = MOMENTUM_START;
    }
}

void Widget::updateScrollPosition() {
    if (!isScrollable() || scrollFactor <= 0) {
        return;
    }
    easeTowardsTarget();
    int32_t stepX = momentumStep(scrollFactor, scrollVelocity->x);
    int32_t stepY = momentumStep(scrollFactor, scrollVelocity->y);
    int32_t minHeight = getMinChildHeight();
    int64_t pitch = static_cast<int64_t>(minHeight) + spacingY;
    if (stepY == 0 && minHeight != NO_VISIBLE_CHILD_HEIGHT && pitch > 0 &&
        scrollTarget->y % pitch != 0) {
        // Momentum spent between two rows: creep to the next whole row.
        stepY = scrollVelocity->y < 0 ? -1 : 1;
        // Offsets the decay: a factor of 1 would fall to 900 >> 10 = 0 and strand the list between
        // rows, while 2 x 900 >> 10 stays at 1 and the creep goes on.
        ++scrollFactor;
    }
    int32_t oldX = scrollTarget->x;
    int32_t oldY = scrollTarget->y;
    setScrollPositionTarget(oldX + stepX, oldY + stepY);
    scrollFactor = (scrollFactor * MOMENTUM_DECAY) >> 10;
    // A clamped end that is not a whole row stops the creep for good, and
    // the creep keeps the factor from decaying: end the momentum there, or
    // the list never comes to rest.
    if (scrollTarget->x == oldX && scrollTarget->y == oldY) {
        scrollFactor = 0;
    }
}

void Widget::setScrollPositionTarget(int32_t x, int32_t y) {
    if (!isScrollable()) {
        return;
    }
    // Centred lists are not clamped, so that their first and last rows can reach the middle of the
    // view.
    if (visibleArea != nullptr && !isCenterSelection()) {
        WidgetStatics& s = S();
        int32_t lowest = s.sScrollIndicatorDownHeight + s.sScrollIndicatorUpHeight +
                         visibleArea->getHeight() - bounds->getHeight();
        if (y < lowest) {
            y = lowest;
        }
        // This limit comes second so that it wins: for a list shorter than its view lowest is
        // positive, and the target ends at 0.
        if (y > 0) {
            y = 0;
        }
    }
    scrollTarget->set(x, y);
}

int32_t Widget::getScrollPositionX() {
    return isScrollable() ? scrollPosition->x : 0;
}

int32_t Widget::getScrollPositionY() {
    return isScrollable() ? scrollPosition->y : 0;
}

// One row of the old page stays in view: a view of 100 with rows of 20 moves by 80. The step
// counts from the current position, not from a target still being approached. Nothing happens when
// the whole list is in view.
void Widget::pageUp() {
    if (!isScrollable() || visibleArea == nullptr || visibleArea->contains(bounds)) {
        return;
    }
    setScrollPositionTarget(scrollPosition->x,
                            scrollPosition->y + visibleArea->getHeight() - getMinChildHeight());
}

void Widget::pageDown() {
    if (!isScrollable() || visibleArea == nullptr || visibleArea->contains(bounds)) {
        return;
    }
    // The end of the list needs no test here, because setScrollPositionTarget clamps the target.
    setScrollPositionTarget(scrollPosition->x,
                            scrollPosition->y - (visibleArea->getHeight() - getMinChildHeight()));
}

void Widget::ensureVisible(const WidgetRef& child) {
    // A factor other than 0 means a drag or momentum is under way, and a selection must not pull
    // the list away from it.
    if (!isScrollable() || scrollFactor != 0 || child == nullptr || visibleArea == nullptr) {
        return;
    }
    int32_t i = child->childIndex;
    // childIndex is meaningful only within this widget's own array, so a child of another
    // container is turned away.
    if (child->parent != this || i < 0 || i >= getNumChildren() || (*children)[i] != child) {
        return;
    }
    if (isCenterSelection()) {
        // Rows draw shifted down by the up indicator (childOffsetY): leave
        // that shift out, or the centred row lands below the middle, and on a
        // list one row high it slides out of view under the finger that
        // selected it, so the release misses it.
        setScrollPositionTarget(0, visibleArea->getCenterY() - child->bounds->getCenterY() -
                                       S().sScrollIndicatorUpHeight);
    } else {
        Rect::Local moved;
        moved->set(child->bounds);
        // Uses the target, so the question is whether the row will be in view once the list has
        // come to rest.
        moved->move(scrollTarget->x, scrollTarget->y);
        if (!visibleArea->contains(moved.get())) {
            // Brings the row to the top of the list: with the bounds at 0 and the row at 120 the
            // target is -120, subject to the clamp.
            setScrollPositionTarget(0, bounds->top - child->bounds->top);
        }
    }
    Rect::Local area;
    area->set(visibleArea);
    // Moving the view against the scroll turns it into the coordinates in which the rows' bounds
    // are kept.
    area->move(0, -scrollPosition->y);
    updateVisibility(area.get());
}

Widget::WidgetRef Widget::getMaxVisibleChild() {
    if (!isScrollable() || visibleArea == nullptr) {
        return nullptr;
    }
    WidgetRef best;
    int64_t bestArea = 0;
    for (int32_t i = 0; i < getNumChildren(); ++i) {
        WidgetRef child = (*children)[i];
        if (!child->isVisible()) {
            continue;
        }
        Rect::Local shown;
        shown->set(child->bounds);
        shown->move(scrollTarget->x, scrollTarget->y);
        shown->intersect(visibleArea);
        int64_t a = static_cast<int64_t>(shown->getWidth()) * shown->getHeight();
        // The first visible child is taken even with no area in view, so null means that none is
        // visible. On a tie the earlier child stays.
        if (best == nullptr || a > bestArea) {
            best = child;
            bestArea = a;
        }
    }
    return best;
}

// ------------------------------------------------------------ picking

Widget::WidgetRef Widget::pick(int32_t x, int32_t y, int32_t mask) {
    // Rows scrolled out of the view still have bounds, but they are clipped away when drawn and
    // must not answer a touch either.
    if (visibleArea != nullptr && !visibleArea->contains(x, y)) {
        return nullptr;
    }
    // The same shift as drawContainer's, so every drawn pixel of a row
    // picks that row.
    if (visibleArea != nullptr) {
        x -= getScrollPositionX();
        y -= childOffsetY();
    }
    // Tested before the children, so a container that has the mask's bits takes the hit from them.
    // A mask with FLAG_ENABLED also leaves out hidden widgets, because handleConditions clears
    // that bit for them.
    if ((flags & mask) == mask && bounds->contains(x, y)) {
        return WidgetRef(this);
    }
    // Where children overlap, the first in order wins.
    for (int32_t i = 0; i < getNumChildren(); ++i) {
        if (WidgetRef found = (*children)[i]->pick(x, y, mask); found != nullptr) {
            return found;
        }
    }
    return nullptr;
}

}  // namespace gui
