// The widget record built from its tables, the tree operations, searches and
// the condition pass; damaged tables stop the build with a log line.
#include <gtest/gtest.h>

#include "WidgetFixture.h"

namespace vx::test {
namespace {

using W = Widget;

// Exercises the widget record by writing small type and tree tables, building widgets from them
// and checking the result. Most tests follow one path: type() adds a type row and returns its
// number, node() adds a tree row naming that type and its children, install() hands the tables
// over and build() makes the widget for a tree row. Children's rows therefore come before their
// parent's, and install() before build(). Later tests change the built tree, run conditions over
// it, count destructions, or bypass node() to write broken links.
TEST_F(WidgetTest, ConstructionGivesTheInitialValues) {
    WidgetRef w = jnew<Widget>();
    w->VELMinvokeconstructor();
    EXPECT_EQ(w->getWidgetID(), 0);
    EXPECT_EQ(w->getFlags(), 0);
    EXPECT_EQ(w->getEnabledCondition(), 1);
    EXPECT_EQ(w->getVisibleCondition(), 1);
    EXPECT_EQ(edges(w->getBounds()), "0 0 0 0");
    EXPECT_EQ(w->getVisibleArea(), nullptr);
    EXPECT_EQ(w->getScrollPosition(), nullptr);
    EXPECT_EQ(w->getParent(), nullptr);
    EXPECT_EQ(w->getNumChildren(), 0);
}

// Gives most columns values of their own, so that a getter reading the wrong column tends to show
// up. The anchor 16 | 4 must come back as 20 and the alignment 2 | 8 as 10, while the on/off
// columns are only seen through getFlags().
TEST_F(WidgetTest, TypeRowFillsEveryField) {
    TypeRow row;
    int32_t values[W::TYPE_COLUMNS] = {
        1, 7, 21, 33, 0x203, 16 | 4, 2 | 8,
        1, 1, 5,  6,  1001,  1002,   1003,
        0, 3, 4,  1,  40,    50,     static_cast<int32_t>(0x80FF0000u),
        1, 3};
    for (int32_t c = 0; c < W::TYPE_COLUMNS; ++c) {
        row.set(c, values[c]);
    }
    // A blank row takes number 0, so the row under test gets number 1. The widget ID (0) and the
    // widget type (1) then differ and cannot be mistaken for each other.
    tables.type(TypeRow());
    int32_t t = tables.type(row);
    tables.node(t);
    tables.install(store);
    WidgetRef w = tables.build(0);
    EXPECT_EQ(w->getWidgetID(), 0);
    EXPECT_EQ(w->getWidgetType(), 1);
    EXPECT_EQ(w->getType(), 1);
    EXPECT_EQ(w->getFont(), 7);
    EXPECT_EQ(w->getText(), 21);
    EXPECT_EQ(w->getImage(), 33);
    EXPECT_EQ(w->getLayout(), 0x203);
    EXPECT_EQ(w->getAnchor(), 20);
    EXPECT_EQ(w->getAlignment(), 10);
    EXPECT_EQ(w->getEnabledCondition(), 5);
    EXPECT_EQ(w->getVisibleCondition(), 6);
    EXPECT_EQ(w->getActivateAction(), 1001);
    EXPECT_EQ(w->getDeactivateAction(), 1002);
    EXPECT_EQ(w->getClickAction(), 1003);
    EXPECT_EQ(w->getSpacingX(), 3);
    EXPECT_EQ(w->getSpacingY(), 4);
    EXPECT_EQ(w->getFixedWidth(), 40);
    EXPECT_EQ(w->getFixedHeight(), 50);
    EXPECT_EQ(w->getColor(), static_cast<int32_t>(0x80FF0000u));
    EXPECT_EQ(w->getContentType(), 3);
    EXPECT_EQ(w->getFlags(), W::FLAG_SELECTABLE | W::FLAG_REMEMBERABLE | W::FLAG_LIST_ITEM |
                                 W::FLAG_FILL | W::FLAG_CLICKABLE);
    EXPECT_EQ(w->getNumChildren(), 0);
}

// A scrolling value of 1 or more gives FLAG_SCROLLABLE, and of the values tried only 2 adds
// FLAG_CENTER_SELECTION, so the column is a mode and not a bit mask: 3 does not centre. A click
// action other than 0 gives FLAG_CLICKABLE by itself.
TEST_F(WidgetTest, ScrollingColumnAndClickActionSetTheirFlags) {
    struct Case {
        int32_t scrolling, click, flags;
    } cases[] = {
        {0, 0, 0},
        {1, 0, W::FLAG_SCROLLABLE},
        {2, 0, W::FLAG_SCROLLABLE | W::FLAG_CENTER_SELECTION},
        {3, 0, W::FLAG_SCROLLABLE},
        {0, 9, W::FLAG_CLICKABLE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "scrolling " << c.scrolling << " click " << c.click);
        // Each case has its own store and tables, so its node is row 0 and nothing from the case
        // before remains.
        TableStore local;
        WidgetTables t;
        t.node(
            t.type(TypeRow().set(W::COL_SCROLLING, c.scrolling).set(W::COL_CLICK_ACTION, c.click)));
        t.install(local);
        WidgetRef w = t.build(0);
        EXPECT_EQ(w->getFlags(), c.flags);
        EXPECT_EQ(w->getScrollPosition() != nullptr, c.scrolling >= 1);
    }
}

// Initialising a widget again must rewrite only the flags that come from the type row. Hidden and
// enabled are run-time state and have to survive both the rich and the plain row, which a plain
// assignment to the flags would break.
TEST_F(WidgetTest, ReusedWidgetChangesFlagsBitByBit) {
    int32_t plain = tables.type(TypeRow());
    int32_t rich = tables.type(
        TypeRow().set(W::COL_SELECTABLE, 1).set(W::COL_SCROLLING, 2).set(W::COL_CLICK_ACTION, 4));
    tables.install(store);
    WidgetRef w = jnew<Widget>();
    w->VELMinvokeconstructor();
    // Sets the run-time bits before the first row is applied, so both calls of initFromType() have
    // something to preserve.
    w->setVisible(false);
    w->setEnabled(true);
    w->initFromType(tables.typeTable, rich);
    EXPECT_EQ(w->getFlags(), W::FLAG_HIDDEN | W::FLAG_ENABLED | W::FLAG_SELECTABLE |
                                 W::FLAG_SCROLLABLE | W::FLAG_CENTER_SELECTION | W::FLAG_CLICKABLE);
    w->initFromType(tables.typeTable, plain);
    EXPECT_EQ(w->getFlags(), W::FLAG_HIDDEN | W::FLAG_ENABLED);
    // Scroll points made once stay.
    EXPECT_NE(w->getScrollPosition(), nullptr);
    // The setter keeps the clickable flag in step with the action: 7 sets it and 0 clears it, with
    // no type row involved.
    w->setClickAction(7);
    EXPECT_TRUE(w->isClickable());
    w->setClickAction(0);
    EXPECT_FALSE(w->isClickable());
}

// The tree is root(mid(leafA, leafB), leafC). Pre-order therefore visits root, mid, leafA, leafB,
// leafC, and the search results below follow from that order.
TEST_F(WidgetTest, TreeIsBuiltDepthFirstWithParentsAndIndices) {
    int32_t t = tables.type(TypeRow());
    int32_t u = tables.type(TypeRow().set(W::COL_SELECTABLE, 1));
    int32_t leafA = tables.node(u);
    int32_t leafB = tables.node(t);
    int32_t mid = tables.node(t, {leafA, leafB});
    int32_t leafC = tables.node(u);
    int32_t root = tables.node(t, {mid, leafC});
    tables.install(store);
    WidgetRef w = tables.build(root);
    ASSERT_EQ(w->getNumChildren(), 2);
    EXPECT_EQ(w->getChild(0)->getWidgetID(), mid);
    EXPECT_EQ(w->getChild(1)->getWidgetID(), leafC);
    EXPECT_EQ(w->getChild(1)->getChildIndex(), 1);
    EXPECT_EQ(w->getChild(0)->getParent(), w);
    ASSERT_EQ(w->getChild(0)->getNumChildren(), 2);
    EXPECT_EQ(w->getChild(0)->getChild(1)->getWidgetID(), leafB);
    EXPECT_EQ(w->getParent(), nullptr);
    WidgetRef leaf = w->findByID(leafA);
    ASSERT_NE(leaf, nullptr);
    EXPECT_EQ(leaf->getNumChildren(), 0);
    EXPECT_EQ(leaf->getWidgetType(), u);

    // Searches: the widget itself first, then pre-order.
    EXPECT_EQ(w->findFirst(-1, -1), w);
    // Called with one argument, findFirst() takes a flag mask. Both leafA and leafC are
    // selectable; leafA wins because the whole subtree of mid is visited before leafC.
    EXPECT_EQ(w->findFirst(W::FLAG_SELECTABLE)->getWidgetID(), leafA);
    EXPECT_EQ(w->findFirst(t, -1), w);
    // A search starts at the widget it is called on, so mid finds itself and not the root.
    EXPECT_EQ(w->getChild(0)->findFirst(t, -1), w->getChild(0));
    EXPECT_EQ(w->findByWidgetType(u)->getWidgetID(), leafA);
    EXPECT_EQ(w->findFirst(W::FLAG_SCROLLABLE), nullptr);
    EXPECT_EQ(w->findByID(99), nullptr);
    JavaPtr<JArray<WidgetRef>> out(new JArray<WidgetRef>(4));
    // The last argument is the index of the first free slot and the result is the next free one.
    // Two matches from slot 0 fill slots 0 and 1 and return 2, so calls can be chained to gather
    // several types in one array.
    EXPECT_EQ(w->findWidgetsByWidgetType(u, out, 0), 2);
    EXPECT_EQ((*out)[1]->getWidgetID(), leafC);
    // Root, mid and leafB all match, but only slots 2 and 3 are free. Root and mid are stored,
    // leafB is dropped and the result stays at the array's length, 4.
    EXPECT_EQ(w->findWidgetsByWidgetType(t, out, 2), 4);  // room for two more only
    EXPECT_EQ((*out)[2], w);
    // Starting at the array's length must write nothing and return the same index.
    EXPECT_EQ(w->findWidgetsByWidgetType(t, out, 4), 4);
}

TEST_F(WidgetTest, MenuFieldSearchesAndRecursiveContent) {
    int32_t holder = tables.type(TypeRow());
    int32_t label = tables.type(TypeRow().set(W::COL_CONTENT_TYPE, W::CONTENT_TAKES_TEXT));
    int32_t icon = tables.type(TypeRow().set(W::COL_CONTENT_TYPE, W::CONTENT_TAKES_IMAGE));
    int32_t a = tables.node(label);
    int32_t b = tables.node(icon);
    int32_t item = tables.node(holder, {a, b});
    tables.install(store);
    WidgetRef w = tables.build(item);
    // The values go on the second child, so each search has to pass over the root and the first
    // child to reach it.
    w->getChild(1)->setMenuItemID(12);
    w->getChild(1)->setClickAction(77);
    EXPECT_EQ(w->findByMenuItemID(12), w->getChild(1));
    EXPECT_EQ(w->findByClickAction(77), w->getChild(1));
    EXPECT_EQ(w->findByType(W::TYPE_CONTAINER), w);
    // The recursive setters reach each widget but store the value only where the content type
    // takes it. The label gets text 40 and keeps image -1, the icon gets image 41 and keeps text
    // -1, and the holder, which takes neither, keeps text -1.
    w->setTextRecursive(40);
    w->setImageRecursive(41);
    EXPECT_EQ(w->getChild(0)->getText(), 40);
    EXPECT_EQ(w->getChild(0)->getImage(), -1);
    EXPECT_EQ(w->getChild(1)->getImage(), 41);
    EXPECT_EQ(w->getChild(1)->getText(), -1);
    EXPECT_EQ(w->getText(), -1);
}

TEST_F(WidgetTest, SiblingWalksWrapAndSkipWhatLacksTheMask) {
    int32_t t = tables.type(TypeRow());
    int32_t sel = tables.type(TypeRow().set(W::COL_SELECTABLE, 1));
    int32_t a = tables.node(sel);
    int32_t b = tables.node(t);
    int32_t c = tables.node(sel);
    int32_t root = tables.node(t, {a, b, c});
    tables.install(store);
    WidgetRef w = tables.build(root);
    WidgetRef last = w->getChild(2);
    // The walk wraps: from index 2 the next sibling is index 0. A mask of 0 asks for no flag, so
    // any sibling matches it.
    EXPECT_EQ(last->getNextSibling(W::FLAG_SELECTABLE), w->getChild(0));
    EXPECT_EQ(last->getNextSibling(0), w->getChild(0));
    EXPECT_EQ(w->getChild(0)->getPrevSibling(W::FLAG_SELECTABLE), last);
    EXPECT_EQ(w->getChild(0)->getPrevSibling(0), last);
    EXPECT_EQ(w->getChild(1)->getNextSibling(0), last);
    // When no sibling has the flag, the walk must end after one round with null instead of
    // circling forever.
    EXPECT_EQ(w->getChild(1)->getNextSibling(W::FLAG_CLICKABLE), nullptr);
    EXPECT_EQ(w->getNextSibling(0), nullptr);  // no parent
    w->getChild(1)->setVisible(false);
    // Index 1 is hidden, so the search backwards from 2 lands on 0. Unlike the sibling walks it
    // does not wrap: from 0 the result is null although child 2 is visible.
    EXPECT_EQ(w->getPrevVisibleChild(2), w->getChild(0));
    EXPECT_EQ(w->getPrevVisibleChild(0), nullptr);
}

TEST_F(WidgetTest, RemovingChildrenRenumbersAndDetaches) {
    int32_t t = tables.type(TypeRow());
    // A braced list is evaluated left to right, so the three child rows are added in order, and
    // before the root's own row.
    int32_t root = tables.node(t, {tables.node(t), tables.node(t), tables.node(t)});
    tables.install(store);
    WidgetRef w = tables.build(root);
    // These references keep the widgets alive once the parent lets go of them, so their state can
    // be checked and they can be added again.
    WidgetRef first = w->getChild(0);
    WidgetRef middle = w->getChild(1);
    WidgetRef last = w->getChild(2);
    // Removal closes the gap: last moves from index 2 to 1 and its stored index must follow. The
    // removed widget loses its parent and gets index -1.
    w->removeChild(middle);
    ASSERT_EQ(w->getNumChildren(), 2);
    EXPECT_EQ(w->getChild(0), first);
    EXPECT_EQ(w->getChild(1), last);
    EXPECT_EQ(last->getChildIndex(), 1);
    EXPECT_EQ(middle->getChildIndex(), -1);
    EXPECT_EQ(middle->getParent(), nullptr);

    w->removeChild(first);
    w->removeChild(last);
    EXPECT_EQ(w->getNumChildren(), 0);
    EXPECT_EQ(last->getParent(), nullptr);
    // Null is ignored by both calls, and the child count stays as it was.
    w->removeChild(nullptr);
    w->addChild(nullptr);
    EXPECT_EQ(w->getNumChildren(), 0);

    // Removed widgets can be added again. Indices follow the order of the calls, so middle becomes
    // 0 and first becomes 1, whatever they were before.
    w->addChild(middle);
    w->addChild(first);
    EXPECT_EQ(first->getChildIndex(), 1);
    EXPECT_EQ(first->getParent(), w);
}

TEST_F(WidgetTest, RemovingAStrangerChangesNeitherTree) {
    int32_t t = tables.type(TypeRow());
    int32_t one = tables.node(t, {tables.node(t)});
    int32_t two = tables.node(t, {tables.node(t), tables.node(t)});
    tables.install(store);
    WidgetRef a = tables.build(one);
    WidgetRef b = tables.build(two);
    WidgetRef onlyChild = a->getChild(0);
    // The stranger has index 1 in its own tree, a slot that the other tree does not have. Removal
    // must check that the widget really is a child before it touches the list or the widget's
    // parent and index.
    WidgetRef stranger = b->getChild(1);
    a->removeChild(stranger);
    ASSERT_EQ(a->getNumChildren(), 1);
    EXPECT_EQ(a->getChild(0), onlyChild);
    EXPECT_EQ(onlyChild->getParent(), a);
    ASSERT_EQ(b->getNumChildren(), 2);
    EXPECT_EQ(stranger->getParent(), b);
    EXPECT_EQ(stranger->getChildIndex(), 1);
    b->removeChild(b);  // itself
    EXPECT_EQ(b->getNumChildren(), 2);
}

// Counts the widgets it makes and their destructions.
class CountingWidget : public Widget {
  public:
    // The counters are shared by all instances, so a test has to zero them before it builds
    // anything.
    static inline int made = 0;
    static inline int destroyed = 0;
    CountingWidget() { ++made; }
    ~CountingWidget() override { ++destroyed; }
    // The build makes child widgets through this hook. Without the override the children would be
    // plain widgets and only the root would be counted.
    WidgetRef allocateWidget(int32_t, int32_t, int32_t) override {
        WidgetRef w(new CountingWidget());
        w->VELMinvokeconstructor();
        return w;
    }
};

TEST_F(WidgetTest, ReleasingTheRootDestroysEveryWidgetOnce) {
    int32_t t = tables.type(TypeRow());
    // Six widgets in all: the root with two children, of which the first has two children, and the
    // second of those has one more.
    int32_t deep = tables.node(t, {tables.node(t), tables.node(t, {tables.node(t)})});
    int32_t root = tables.node(t, {deep, tables.node(t)});
    tables.install(store);
    CountingWidget::made = 0;
    CountingWidget::destroyed = 0;
    WidgetRef held;
    {
        WidgetRef w(new CountingWidget());
        w->VELMinvokeconstructor();
        w->initWidget(tables.typeTable, tables.treeTable, root);
        EXPECT_EQ(CountingWidget::made, 6);
        // Holds a widget from the middle of the tree. When the block ends the root goes, and the
        // four widgets outside the held branch go with it.
        held = w->getChild(0)->getChild(1);
    }
    // The held child and its own child outlive the rest, parentless.
    EXPECT_EQ(CountingWidget::destroyed, 4);
    // A child's link to its parent does not keep the parent alive, so it has to be cleared when
    // the parent is destroyed, or it would dangle here.
    EXPECT_EQ(held->getParent(), nullptr);
    EXPECT_EQ(held->getChild(0)->getParent(), held);
    held = nullptr;
    EXPECT_EQ(CountingWidget::destroyed, 6);
}

TEST_F(WidgetTest, ConditionsReportDeepVisibilityChanges) {
    constexpr int32_t SHOW_DEEP = 5;
    constexpr int32_t ENABLE = 6;
    int32_t t = tables.type(TypeRow());
    int32_t deepType = tables.type(TypeRow().set(W::COL_VISIBLE_CONDITION, SHOW_DEEP));
    int32_t gated = tables.type(
        TypeRow().set(W::COL_VISIBLE_CONDITION, SHOW_DEEP).set(W::COL_ENABLED_CONDITION, ENABLE));
    int32_t deep = tables.node(deepType);
    // The deep widget sits three levels below the root, so its change has to be passed up through
    // two widgets in between.
    int32_t root = tables.node(t, {tables.node(t, {tables.node(t, {deep})}), tables.node(gated)});
    tables.install(store);
    WidgetRef w = tables.build(root);
    handler->trueConditions = {SHOW_DEEP};
    // This pass only sets the starting state, with the deep widget shown. Its result is not
    // checked.
    w->handleConditions(handler);
    handler->trueConditions = {};
    EXPECT_TRUE(w->handleConditions(handler));
    EXPECT_TRUE(w->findByID(deep)->isHidden());
    // The same conditions again change nothing, so the pass reports false. The result tells of
    // changes, not of the current state.
    EXPECT_FALSE(w->handleConditions(handler));

    // A true enabled condition does not enable a hidden widget; both are asked.
    handler->trueConditions = {ENABLE};
    handler->evaluations = 0;
    w->handleConditions(handler);
    // Five widgets with two conditions each give 10 evaluations. A hidden widget is neither
    // skipped nor asked only about its visibility.
    EXPECT_EQ(handler->evaluations, 2 * 5);
    WidgetRef g = w->getChild(1);
    EXPECT_FALSE(g->isVisible());
    EXPECT_FALSE(g->isEnabled());
    handler->trueConditions = {ENABLE, SHOW_DEEP};
    EXPECT_TRUE(w->handleConditions(handler));
    EXPECT_TRUE(g->isVisible());
    EXPECT_TRUE(g->isEnabled());
}

// Rows 0 to n - 1, each the only child of the one before.
std::vector<std::vector<int32_t>> chain(int32_t n) {
    std::vector<std::vector<int32_t>> rows;
    for (int32_t r = 0; r < n; ++r) {
        // For n = 3 the first-child links are 1, 2 and -1; the last row ends the chain.
        rows.push_back({r, r + 1 < n ? r + 1 : -1, -1, 0, 0});
    }
    return rows;
}

// The build must stop at the damage and keep the widgets made so far. With the rows linking 0 to 1
// and back to 0, two widgets are built and a third would exceed the number of rows, which is how
// the cycle is noticed.
TEST_F(WidgetTest, DamagedTablesStopTheBuildWithALogLine) {
    struct Case {
        const char* name;
        std::vector<std::vector<int32_t>> tree;  // id, first child, next sibling, -, type
        int32_t widgets;                         // built under row 0
        const char* log;
    } cases[] = {
        {"first-child cycle", {{0, 1, -1, 0, 0}, {1, 0, -1, 0, 0}}, 2, "more widgets"},
        {"self as child", {{0, 0, -1, 0, 0}}, 1, "more widgets"},
        {"sibling cycle",
         {{0, 1, -1, 0, 0}, {1, -1, 2, 0, 0}, {2, -1, 1, 0, 0}},
         3,
         "damaged child links"},
        {"child out of range", {{0, 7, -1, 0, 0}}, 1, "damaged child links"},
        {"sibling out of range",
         {{0, 1, -1, 0, 0}, {1, -1, 70000, 0, 0}},
         2,
         "damaged child links"},
        {"type row out of range", {{0, 1, -1, 0, 0}, {1, -1, -1, 0, 5}}, 2, "names type row 5"},
        {"negative type row", {{0, -1, -1, 0, -2}}, 1, "names type row -2"},
        {"too deep", chain(W::MAX_TREE_DEPTH + 2), W::MAX_TREE_DEPTH, "levels deep"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TableStore local;
        WidgetTables t;
        t.type(TypeRow());
        // The rows are written directly, because node() is meant to link rows that exist. Only
        // type row 0 is present, so the types 5 and -2 name no row.
        t.tree = c.tree;
        t.install(local);
        ::testing::internal::CaptureStderr();
        WidgetRef w = t.build(0);
        std::string log = ::testing::internal::GetCapturedStderr();
        EXPECT_NE(log.find(c.log), std::string::npos) << log;
        // The searches stop at 16 entries, so the too-deep case can only match while
        // MAX_TREE_DEPTH is at most 16. Raising the limit beyond that needs a larger array.
        JavaPtr<JArray<WidgetRef>> all(new JArray<WidgetRef>(16));
        int32_t count = 0;
        // A widget whose type row is missing still keeps the number it was given, so those numbers
        // must be searched too for a full count.
        for (int32_t type : {0, 5, -2}) {
            count = w->findWidgetsByWidgetType(type, all, count);
        }
        EXPECT_EQ(count, c.widgets);
    }
}

TEST_F(WidgetTest, MissingTablesAndRowsLeaveAnEmptyWidget) {
    ::testing::internal::CaptureStderr();
    WidgetRef w = tables.build(3);  // no tables installed at all
    EXPECT_NE(::testing::internal::GetCapturedStderr().find("has no row 3"), std::string::npos);
    // The requested row number is kept as the ID even though no such row could be read.
    EXPECT_EQ(w->getWidgetID(), 3);
    EXPECT_EQ(w->getNumChildren(), 0);
}

}  // namespace
}  // namespace vx::test
