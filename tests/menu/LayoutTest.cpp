// Widget layout: measuring by content kind, the layout modes, docking, the
// visible area of scrollable lists and its snapping to whole rows. Expected
// rectangles are worked out by hand from the layout rules ("l t r b").
#include <gtest/gtest.h>

#include "WidgetFixture.h"

namespace vx::test {
namespace {

using W = Widget;
// Anchors are bit sets of core::Rect, one vertical bit joined with one horizontal bit. Some tests
// below pass a single bit, or 0, when only one direction matters or none does.
constexpr int32_t TOP_LEFT = core::Rect::TOP | core::Rect::LEFT;
constexpr int32_t TOP_CENTER = core::Rect::TOP | core::Rect::HCENTER;
constexpr int32_t BOTTOM_CENTER = core::Rect::BOTTOM | core::Rect::HCENTER;
constexpr int32_t LEFT_VCENTER = core::Rect::LEFT | core::Rect::VCENTER;

// Tests fill the tables first: a type row says how a widget looks, and a node places that type in
// a tree with its children. The tables are then installed into the store, a root is built from a
// node's row, and only after that is it measured or validated.
class Layout : public WidgetTest {
  protected:
    // Returns the number of the new type, which the caller hands to tables.node. One type can
    // serve several nodes, as the five list rows further down do.
    int32_t imageType(int32_t img, int32_t anchor) {
        return tables.type(TypeRow()
                               .set(W::COL_TYPE, W::TYPE_IMAGE)
                               .set(W::COL_IMAGE, img)
                               .set(W::COL_ANCHOR, anchor));
    }
    // Every type and node the tree uses must be in the tables before this call, because the tables
    // are installed here, ahead of the build. Tests that build several roots, or look at a widget
    // before validation, do these steps themselves.
    WidgetRef validated(int32_t row, int32_t x, int32_t y, int32_t w, int32_t h) {
        tables.install(store);
        WidgetRef root = tables.build(row);
        root->validate(rect(x, y, w, h), handler);
        return root;
    }
};

// One widget is validated three times, so each result must come from the area and layout of that
// call and not from the size left by the one before.
TEST_F(Layout, MinimizeWithoutChildrenStartsFromTheImage) {
    int32_t img = image(40, 30);
    int32_t t = tables.type(TypeRow()
                                .set(W::COL_IMAGE, img)
                                .set(W::COL_LAYOUT, W::LAYOUT_MINIMIZE | 0x400)
                                .set(W::COL_SPACING_X, 3)
                                .set(W::COL_SPACING_Y, 2));
    int32_t row = tables.node(t);
    tables.install(store);
    WidgetRef w = tables.build(row);
    // Image plus twice the spacing: 46 x 34; the inner area is the area less
    // the spacing on every side.
    w->validate(rect(0, 0, 200, 200), handler);
    EXPECT_EQ(edges(w->getBounds()), "0 0 46 34");
    // The width stays 46 because it is within 94, while the height of 34 is cut to 16 = 20 - 2 *
    // 2.
    w->validate(rect(0, 0, 100, 20), handler);  // capped by the inner 94 x 16
    EXPECT_EQ(edges(w->getBounds()), "0 0 46 16");
    // Bits 0x100 / 0x200 raise a smaller result to the image's size, uncapped.
    w->setLayout(W::LAYOUT_MINIMIZE | 0x300);
    // The area is again only 20 high, yet the height comes back to 34, the image's 30 plus twice
    // the spacing of 2.
    w->validate(rect(0, 0, 100, 20), handler);
    EXPECT_EQ(edges(w->getBounds()), "0 0 46 34");
}

// Two neighbours never fit the width of 100: 60 + 2 + 55 is 117, and 55 + 2 + 70 is 127. Each
// child therefore opens a new line.
TEST_F(Layout, HorizontalFlowOfWideChildrenPutsOneOnEachLine) {
    int32_t a = imageType(image(60, 10), LEFT_VCENTER);
    int32_t b = imageType(image(55, 20), LEFT_VCENTER);
    int32_t c = imageType(image(70, 5), LEFT_VCENTER);
    int32_t flow = tables.type(TypeRow()
                                   .set(W::COL_LAYOUT, W::LAYOUT_HFLOW)
                                   .set(W::COL_SPACING_X, 2)
                                   .set(W::COL_SPACING_Y, 3));
    int32_t row = tables.node(flow, {tables.node(a), tables.node(b), tables.node(c)});
    WidgetRef w = validated(row, 0, 0, 100, 200);
    // Lines are the tallest child + 6 high: y 0, 16, 42; each child is
    // centred in its line less the spacing.
    EXPECT_EQ(edges(w->getChild(0)->getBounds()), "0 0 60 10");
    // The first line is 10 + 6 = 16 high, so this child starts at 16. Its own line is 20 + 6 = 26
    // high, which puts the third child at 42.
    EXPECT_EQ(edges(w->getChild(1)->getBounds()), "0 16 55 36");
    EXPECT_EQ(edges(w->getChild(2)->getBounds()), "0 42 70 47");
    // The flow is as wide as its widest child, 70, and ends at the bottom of the last child, 42 +
    // 5 = 47, not at the end of that child's line at 53.
    EXPECT_EQ(edges(w->getBounds()), "0 0 70 47");
}

TEST_F(Layout, HorizontalFlowKeepsNarrowChildrenOnOneLine) {
    int32_t a = imageType(image(20, 10), LEFT_VCENTER);
    int32_t b = imageType(image(30, 20), LEFT_VCENTER);
    int32_t flow =
        tables.type(TypeRow().set(W::COL_LAYOUT, W::LAYOUT_HFLOW).set(W::COL_SPACING_X, 4));
    int32_t row = tables.node(flow, {tables.node(a), tables.node(b)});
    WidgetRef w = validated(row, 0, 0, 100, 100);
    EXPECT_EQ(edges(w->getChild(0)->getBounds()), "0 5 20 15");
    // The horizontal spacing lies only between the children: 20 + 4 = 24 is the left edge, and the
    // flow ends at 24 + 30 = 54 with nothing added after the last child.
    EXPECT_EQ(edges(w->getChild(1)->getBounds()), "24 0 54 20");
    EXPECT_EQ(edges(w->getBounds()), "0 0 54 20");
}

TEST_F(Layout, VerticalFlowStacksAndAnchorsAcrossTheWidestChild) {
    int32_t a = imageType(image(20, 10), core::Rect::RIGHT);
    int32_t b = imageType(image(50, 8), core::Rect::LEFT);
    // Placed between two visible children, so that any height or spacing it still took up would
    // show in the position of the last one.
    int32_t hidden = tables.type(TypeRow()
                                     .set(W::COL_TYPE, W::TYPE_IMAGE)
                                     .set(W::COL_IMAGE, image(9, 9))
                                     .set(W::COL_VISIBLE_CONDITION, 0));
    int32_t flow =
        tables.type(TypeRow().set(W::COL_LAYOUT, W::LAYOUT_VFLOW).set(W::COL_SPACING_Y, 5));
    int32_t row = tables.node(flow, {tables.node(a), tables.node(hidden), tables.node(b)});
    WidgetRef w = validated(row, 0, 0, 100, 100);
    // The right anchor works against the widest child, 50, and not against the 100 pixels offered:
    // 50 - 20 = 30.
    EXPECT_EQ(edges(w->getChild(0)->getBounds()), "30 0 50 10");
    // The top is 10 + 5 = 15. The hidden child adds neither its 9 pixels nor a second spacing of
    // 5.
    EXPECT_EQ(edges(w->getChild(2)->getBounds()), "0 15 50 23");
    EXPECT_EQ(edges(w->getBounds()), "0 0 50 23");
    EXPECT_TRUE(w->getChild(1)->isHidden());
}

TEST_F(Layout, MaximizeDocksTopAndBottomAndSnapsTheListBetweenToWholeRows) {
    int32_t up = image(20, 6);
    int32_t down = image(20, 4);
    // The indicators are set on the Widget class and not on one list. They must be in place before
    // the validation, which keeps their heights of 6 and 4 free above and below the visible rows.
    Widget::setScrollIndicators(up, down);
    EXPECT_EQ(Widget::getScrollIndicatorUpHeight(), 6);
    EXPECT_EQ(Widget::getScrollIndicatorDownHeight(), 4);
    int32_t header = imageType(image(50, 10), TOP_CENTER);
    int32_t footer = imageType(image(40, 8), BOTTOM_CENTER);
    int32_t rowType = imageType(image(30, 10), core::Rect::HCENTER);
    int32_t list = tables.type(TypeRow()
                                   .set(W::COL_LAYOUT, W::LAYOUT_VFLOW)
                                   .set(W::COL_ANCHOR, TOP_LEFT)
                                   .set(W::COL_SCROLLING, 1)
                                   .set(W::COL_SPACING_Y, 2));
    int32_t screen = tables.type(TypeRow()
                                     .set(W::COL_LAYOUT, W::LAYOUT_MAXIMIZE)
                                     .set(W::COL_SPACING_X, 2)
                                     .set(W::COL_SPACING_Y, 4));
    std::vector<int32_t> rows;
    for (int i = 0; i < 5; ++i) {
        rows.push_back(tables.node(rowType));
    }
    int32_t listRow = tables.node(list, rows);
    // The list is the third child and gets what the header and the footer leave. The screen's
    // vertical spacing of 4 separates it from both: 14 + 4 = 18 and 88 - 4 = 84.
    int32_t root = tables.node(screen, {tables.node(header), tables.node(footer), listRow});
    WidgetRef w = validated(root, 0, 0, 200, 100);

    EXPECT_EQ(edges(w->getBounds()), "2 4 198 96");
    // The header is centred in the screen's inner area, 2 to 198, whose middle is 100: 100 - 25 =
    // 75 and 100 + 25 = 125.
    EXPECT_EQ(edges(w->getChild(0)->getBounds()), "75 4 125 14");
    EXPECT_EQ(edges(w->getChild(1)->getBounds()), "80 88 120 96");
    // Free between them: 18 to 84; less the indicators 24 to 80 = 56 pixels,
    // whole rows of pitch 12 give 46: the 10 left over move the list down.
    WidgetRef l = w->getChild(2);
    // The top is 18 + 10 = 28. The list's own rectangle reaches beyond the visible area, since all
    // five rows belong to it and not just the four that can be seen.
    EXPECT_EQ(edges(l->getBounds()), "2 28 32 96");
    // Four rows fit, as 56 / 12 is 4, and they need 4 * 12 - 2 = 46 pixels because no spacing
    // follows the last. The bottom stays at 80, so the top moves from 24 to 34.
    EXPECT_EQ(edges(l->getVisibleArea()), "2 34 32 80");
    EXPECT_EQ(edges(l->getChild(0)->getBounds()), "2 28 32 38");
    // The fifth row starts four pitches below the first, 28 + 4 * 12 = 76, and so lies partly
    // below the visible area's end at 80.
    EXPECT_EQ(edges(l->getChild(4)->getBounds()), "2 76 32 86");
    // This is the height of a row alone. The spacing of 2 that makes the pitch 12 is not part of
    // it.
    EXPECT_EQ(l->getMinChildHeight(), 10);
    EXPECT_TRUE(l->hasEvenChildHeights());
}

// Both widgets show the same 14 characters at 6 pixels each, 84 in all, in an area 54 wide. The
// text answers with a second line, the ticker by keeping to the width.
TEST_F(Layout, TextBreaksToTheAreaWhileATickerStaysOneLine) {
    useTexts({"ABCD EFGH IJKL", "AB"});
    int32_t text = tables.type(TypeRow()
                                   .set(W::COL_TYPE, W::TYPE_TEXT)
                                   .set(W::COL_TEXT, WIDGET_TEXT_BASE)
                                   .set(W::COL_ANCHOR, TOP_LEFT));
    int32_t ticker = tables.type(TypeRow()
                                     .set(W::COL_TYPE, W::TYPE_TICKER)
                                     .set(W::COL_TEXT, WIDGET_TEXT_BASE)
                                     .set(W::COL_ANCHOR, TOP_LEFT));
    int32_t textRow = tables.node(text);
    int32_t tickerRow = tables.node(ticker);
    tables.install(store);
    WidgetRef t = tables.build(textRow);
    t->validate(rect(10, 20, 54, 100), handler);
    // "ABCD EFGH" fills the 54 pixels, "IJKL" is the second line.
    EXPECT_EQ(edges(t->getBounds()), "10 20 64 44");
    WidgetRef k = tables.build(tickerRow);
    k->validate(rect(10, 20, 54, 100), handler);
    // The width is cut to the 54 pixels offered and the height remains one line of 12.
    EXPECT_EQ(edges(k->getBounds()), "10 20 64 32");

    // A short ticker right of x = 0 is as wide as its text.
    k->setText(WIDGET_TEXT_BASE + 1);
    k->calculateSize(rect(100, 0, 200, 50));
    EXPECT_EQ(edges(k->getBounds()), "100 0 112 12");
    // Validating after the measurement must leave the ticker at its 12 pixels and not stretch it
    // to the 200 offered.
    k->validate(rect(100, 0, 200, 50), handler);
    EXPECT_EQ(edges(k->getBounds()), "100 0 112 12");
}

TEST_F(Layout, FixedHeightWithMeasuredWidthForEveryContentKind) {
    useTexts({"AB"});
    int32_t img = image(40, 10);
    for (int32_t kind : {W::TYPE_IMAGE, W::TYPE_TEXT, W::TYPE_TICKER, W::TYPE_IMAGE_OR_TEXT}) {
        SCOPED_TRACE(::testing::Message() << "type " << kind);
        // Fresh tables for each kind make the only type and the only node row 0, which is why the
        // build below can ask for row 0.
        WidgetTables t;
        t.node(t.type(TypeRow()
                          .set(W::COL_TYPE, kind)
                          .set(W::COL_IMAGE, kind == W::TYPE_IMAGE ? img : -1)
                          .set(W::COL_TEXT, WIDGET_TEXT_BASE)
                          .set(W::COL_SPACING_X, 3)
                          .set(W::COL_SPACING_Y, 2)
                          .set(W::COL_FIXED_WIDTH, 0)
                          .set(W::COL_FIXED_HEIGHT, 30)));
        t.install(store);
        WidgetRef w = t.build(0);
        // Measuring alone is enough here, so no handler is needed. A fixed width of 0 leaves the
        // width to the content, while the fixed height of 30 replaces the measured one.
        w->calculateSize(rect(0, 0, 100, 100));
        // The image-or-text kind has no image here (-1), so it is measured by its text like the
        // two text kinds.
        int32_t measured = kind == W::TYPE_IMAGE ? 40 : 2 * WIDGET_CHAR_W;
        // Spacing is added on both sides of either size, measured or fixed: 40 + 6 = 46 for the
        // image, and 30 + 4 = 34 for every height.
        EXPECT_EQ(w->getBounds()->getWidth(), measured + 6);
        EXPECT_EQ(w->getBounds()->getHeight(), 30 + 4);
    }
}

TEST_F(Layout, InPlaceModesPlaceByAnchorAndPushOffEarlierChildren) {
    int32_t left = tables.type(TypeRow()
                                   .set(W::COL_TYPE, W::TYPE_IMAGE)
                                   .set(W::COL_IMAGE, image(30, 20))
                                   .set(W::COL_ANCHOR, TOP_LEFT)
                                   .set(W::COL_ALIGNMENT, core::Rect::LEFT));
    // Shares its anchor with the first child, so both want the corner at 0 0. Whether they may
    // overlap there is what tells the modes apart.
    int32_t second = imageType(image(30, 10), TOP_LEFT);
    // Sits at the right edge, 90 to 100, clear of the other two, so it is not pushed in any mode.
    // It also stretches the union of the children to the full width.
    int32_t corner = imageType(image(10, 10), core::Rect::TOP | core::Rect::RIGHT);
    for (int32_t mode :
         {W::LAYOUT_IN_PLACE, W::LAYOUT_INPLACE_MAXIMIZE, W::LAYOUT_INPLACE_MINIMIZE}) {
        SCOPED_TRACE(::testing::Message() << "mode " << mode);
        // A copy for each mode keeps the type numbers made above valid, while the rows added in
        // the loop do not pile up in the fixture's tables.
        WidgetTables t = tables;
        int32_t c = t.type(TypeRow().set(W::COL_LAYOUT, mode));
        int32_t row = t.node(c, {t.node(left), t.node(second), t.node(corner)});
        t.install(store);
        WidgetRef w = t.build(row);
        w->validate(rect(0, 0, 100, 50), handler);
        EXPECT_EQ(edges(w->getChild(0)->getBounds()), "0 0 30 20");
        EXPECT_EQ(edges(w->getChild(2)->getBounds()), "90 0 100 10");
        struct Expected {
            const char* second;
            const char* bounds;
        } expected = mode == W::LAYOUT_IN_PLACE ? Expected{"0 0 30 10", "0 0 100 20"}
                     // overlaps stay; the union
                     : mode == W::LAYOUT_INPLACE_MAXIMIZE
                         ? Expected{"0 20 30 30", "0 0 100 50"}   // pushed below; the area
                         : Expected{"0 20 30 30", "0 0 100 30"};  // pushed below; the union
        // Where children are pushed, the second moves down to the bottom of the first, at 20, and
        // keeps its left edge and size.
        EXPECT_EQ(edges(w->getChild(1)->getBounds()), expected.second);
        EXPECT_EQ(edges(w->getBounds()), expected.bounds);
    }
}

TEST_F(Layout, ListsWithoutARowPitchKeepTheirVisibleArea) {
    // Rows 0 pixels high with spacing 0 (pitch 0), and rows all hidden (the
    // pitch would wrap): the visible area is the one given, nothing moves.
    struct Case {
        const char* name;
        int32_t rowHeight, spacing, visibleCondition;
    } cases[] = {{"zero pitch", 0, 0, 1}, {"all hidden", 10, 4, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WidgetTables t;
        // An image of -1 means no image, which gives the row its height of 0.
        int32_t img = c.rowHeight > 0 ? image(30, c.rowHeight) : -1;
        int32_t rowType = t.type(TypeRow()
                                     .set(W::COL_TYPE, W::TYPE_IMAGE)
                                     .set(W::COL_IMAGE, img)
                                     .set(W::COL_VISIBLE_CONDITION, c.visibleCondition));
        int32_t list =
            t.type(TypeRow().set(W::COL_LAYOUT, W::LAYOUT_VFLOW).set(W::COL_SPACING_Y, c.spacing));
        int32_t row = t.node(list, {t.node(rowType), t.node(rowType), t.node(rowType)});
        t.install(store);
        WidgetRef w = t.build(row);
        // Nothing is validated here, so the conditions are applied by a call of their own. It
        // hides the rows of the second case before the visible area is set.
        w->handleConditions(handler);
        w->getBounds()->set(0, 0, 100, 200);
        w->setVisibleArea(rect(0, 0, 100, 50));
        EXPECT_EQ(edges(w->getVisibleArea()), "0 0 100 50");
        // In the docking test above, the pixels left over by the snapping move the list. Here
        // there is no pitch to divide by, so the list must stay where it was.
        EXPECT_EQ(edges(w->getBounds()), "0 0 100 200");
    }
}

TEST_F(Layout, VisibleAreaHonoursTheMaximumAndIsMadeWithoutChildren) {
    int32_t rowType = imageType(image(30, 10), core::Rect::HCENTER);
    int32_t list = tables.type(TypeRow().set(W::COL_LAYOUT, W::LAYOUT_VFLOW));
    int32_t row = tables.node(list, {tables.node(rowType), tables.node(rowType)});
    int32_t empty = tables.node(list);
    tables.install(store);
    WidgetRef e = tables.build(empty);
    e->setVisibleArea(rect(0, 0, 10, 10));
    // A list without children still gets a visible area object, but an empty one and not the 10 x
    // 10 passed in.
    EXPECT_EQ(edges(e->getVisibleArea()), "0 0 0 0");
    WidgetRef w = tables.build(row);
    w->getBounds()->set(0, 0, 30, 20);
    w->setMaxVisibleArea(rect(5, 5, 100, 100));
    w->setVisibleArea(rect(0, 0, 50, 15));
    // The maximum was set first and limits this call. The result is the overlap of 0 0 50 15 and 5
    // 5 105 105.
    EXPECT_EQ(edges(w->getVisibleArea()), "5 5 50 15");
    EXPECT_EQ(edges(w->getMaxVisibleArea()), "5 5 105 105");
}

TEST_F(Layout, RowHeightsCountTextRowsByTheirFont) {
    useTexts({"A"});
    int32_t textRow =
        tables.type(TypeRow().set(W::COL_TYPE, W::TYPE_TEXT).set(W::COL_TEXT, WIDGET_TEXT_BASE));
    int32_t tall = imageType(image(10, 14), 0);
    int32_t list = tables.type(TypeRow().set(W::COL_LAYOUT, W::LAYOUT_VFLOW));
    // The text row counts as one line of its font, 12 pixels. An image row of 13 still passes as
    // even with it, while the 14 of the other list does not.
    int32_t even =
        tables.node(list, {tables.node(textRow), tables.node(imageType(image(10, 13), 0))});
    int32_t uneven = tables.node(list, {tables.node(textRow), tables.node(tall)});
    int32_t none = tables.node(list);
    tables.install(store);
    WidgetRef e = tables.build(even);
    EXPECT_EQ(e->getMinChildHeight(), 0);  // not measured yet: image rows are 0 high
    e->validate(rect(0, 0, 100, 100), handler);
    EXPECT_EQ(e->getMinChildHeight(), WIDGET_LINE_H);
    EXPECT_TRUE(e->hasEvenChildHeights());
    WidgetRef u = tables.build(uneven);
    u->validate(rect(0, 0, 100, 100), handler);
    EXPECT_FALSE(u->hasEvenChildHeights());
    // A list without rows reports 0 and needs no validation first.
    EXPECT_EQ(tables.build(none)->getMinChildHeight(), 0);
}

TEST_F(Layout, UpdateVisibilityLeavesVisibilityToTheHiddenBit) {
    int32_t leaf = imageType(image(10, 10), TOP_LEFT);
    int32_t box = tables.type(TypeRow().set(W::COL_LAYOUT, W::LAYOUT_MAXIMIZE));
    int32_t row = tables.node(box, {tables.node(leaf)});
    WidgetRef w = validated(row, 0, 0, 50, 50);
    // The leaf covers 0 to 10 and sticks out of this 5 x 5 area, yet it must still report itself
    // visible.
    w->updateVisibility(rect(0, 0, 5, 5));
    EXPECT_TRUE(w->getChild(0)->isVisible());
    w->updateVisibility(rect(0, 0, 50, 50));
    EXPECT_TRUE(w->getChild(0)->isVisible());
    // Checked after the call whose area holds the whole leaf, so the flag must be clear at this
    // point.
    EXPECT_EQ(w->getChild(0)->getFlags() & W::FLAG_OUTSIDE, 0);
}

TEST_F(Layout, MoveCarriesChildrenAndVisibleArea) {
    int32_t leaf = imageType(image(10, 10), TOP_LEFT);
    int32_t list =
        tables.type(TypeRow().set(W::COL_LAYOUT, W::LAYOUT_MAXIMIZE).set(W::COL_SCROLLING, 1));
    int32_t row = tables.node(list, {tables.node(leaf)});
    WidgetRef w = validated(row, 0, 0, 50, 50);
    // An assertion that ends the test, because the next line reads through this pointer.
    ASSERT_NE(w->getVisibleArea(), nullptr);
    // Kept as text, so that the comparison below still sees the values from before the move.
    std::string before = edges(w->getVisibleArea());
    w->move(3, -2);
    EXPECT_EQ(edges(w->getBounds()), "3 -2 53 48");
    EXPECT_EQ(edges(w->getChild(0)->getBounds()), "3 -2 13 8");
    EXPECT_EQ(before, "0 10 50 50");  // below the child docked at the top
    // The visible area shifts by the same 3 and -2 as the bounds: 0 10 50 50 becomes 3 8 53 48,
    // with its size unchanged.
    EXPECT_EQ(edges(w->getVisibleArea()), "3 8 53 48");
}

}  // namespace
}  // namespace vx::test
