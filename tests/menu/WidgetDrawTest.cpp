// Drawing, scrolling and picking of widget trees, checked as the calls a
// recording graphics sees.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RecordingGraphics.h"
#include "WidgetFixture.h"

namespace vx::test {
namespace {

using W = Widget;
using Lines = std::vector<std::string>;

JavaPtr<RecordingGraphics> newRecordingGraphics() {
    JavaPtr<RecordingGraphics> g = jnew<RecordingGraphics>();
    g->VELMinvokeconstructor();
    return g;
}

// x of every drawString line.
std::vector<int32_t> drawnStringXs(const RecordingGraphics& g) {
    std::vector<int32_t> xs;
    for (const std::string& line : g.only({"drawString"})) {
        size_t a = line.find(", ");
        xs.push_back(std::stoi(line.substr(a + 2)));
    }
    return xs;
}

class WidgetDrawTest : public WidgetTest {
  protected:
    // A container of `heights.size()` selectable, enabled list rows 100 pixels
    // wide stacked from y 0 with spacing 0, its bounds around them and a
    // visible area (0, visibleTop, 100, visibleHeight).
    WidgetRef list(const std::vector<int32_t>& heights, int32_t visibleTop, int32_t visibleHeight,
                   int32_t scrolling = 1) {
        int32_t row = tables.type(
            TypeRow().set(W::COL_LIST_ITEM, 1).set(W::COL_SELECTABLE, 1).set(W::COL_ANCHOR, 20));
        int32_t holder = tables.type(TypeRow().set(W::COL_SCROLLING, scrolling));
        std::vector<int32_t> rows;
        for (size_t i = 0; i < heights.size(); ++i) {
            rows.push_back(tables.node(row));
        }
        int32_t root = tables.node(holder, rows);
        tables.install(store);
        WidgetRef w = tables.build(root);
        int32_t y = 0;
        for (int32_t i = 0; i < w->getNumChildren(); ++i) {
            w->getChild(i)->getBounds()->set(0, y, 100, heights[static_cast<size_t>(i)]);
            w->getChild(i)->setEnabled(true);
            y += heights[static_cast<size_t>(i)];
        }
        w->getBounds()->set(0, 0, 100, y);
        w->setVisibleArea(rect(0, 0, 1, 1));
        w->getVisibleArea()->set(0, visibleTop, 100, visibleHeight);
        return w;
    }
    // Moves position and target to y at once (no easing in between).
    static void scrollTo(const WidgetRef& w, int32_t y) {
        w->getScrollPosition()->set(0, y);
        w->getScrollTarget()->set(0, y);
    }
    JavaPtr<RecordingGraphics> g = newRecordingGraphics();
};

// A ticker over a 90-pixel widget: 30 letters are 180 pixels wide.
TEST_F(WidgetDrawTest, TickerHoldsThenRunsWrapsAndContinues) {
    useTexts({std::string(30, 'A')});
    int32_t t = tables.type(TypeRow()
                                .set(W::COL_TYPE, W::TYPE_TICKER)
                                .set(W::COL_TEXT, WIDGET_TEXT_BASE)
                                .set(W::COL_ALIGNMENT, 20));
    int32_t node = tables.node(t);
    tables.install(store);
    WidgetRef w = tables.build(node);
    w->getBounds()->set(0, 0, 90, 12);

    // Frame k draws with the clock at 4200 k: still while it is at most
    // 180000, then (clock - 180000) >> 10 pixels left.
    int32_t k = 0;
    int32_t wrapFrame = -1;
    for (; k < 200 && wrapFrame < 0; ++k) {
        g->clear();
        w->draw(g);
        std::vector<int32_t> xs = drawnStringXs(*g);
        int32_t clock = 4200 * k;
        int32_t expected = clock > 180000 ? -((clock - 180000) >> 10) : 0;
        ASSERT_EQ(xs.at(0), expected) << "frame " << k;
        if (xs.size() == 2) {
            EXPECT_EQ(xs[1], xs[0] + 180 + 30) << "the copy follows a third of the width later";
            if (xs[1] <= 0) {
                wrapFrame = k;
            }
        }
        EXPECT_EQ(g->only({"setFont"}), (Lines{"setFont 0", "setFont -1"}));
    }
    ASSERT_GT(wrapFrame, 43);
    EXPECT_EQ(w->getTickerClock(), 180000 + 4200);
    g->clear();
    w->draw(g);
    EXPECT_EQ(drawnStringXs(*g).at(0), -4) << "the motion continues after the wrap";
}

TEST_F(WidgetDrawTest, TickerThatFitsNeverMoves) {
    useTexts({std::string(10, 'A')});  // 60 pixels in 90 less 2 x 15
    int32_t t = tables.type(TypeRow()
                                .set(W::COL_TYPE, W::TYPE_TICKER)
                                .set(W::COL_TEXT, WIDGET_TEXT_BASE)
                                .set(W::COL_SPACING_X, 15)
                                .set(W::COL_ALIGNMENT, 20));
    int32_t node = tables.node(t);
    tables.install(store);
    WidgetRef w = tables.build(node);
    w->getBounds()->set(0, 0, 90, 12);
    for (int32_t k = 0; k < 100; ++k) {
        g->clear();
        w->draw(g);
        ASSERT_EQ(drawnStringXs(*g), std::vector<int32_t>{15});
    }
    EXPECT_EQ(w->getTickerClock(), 0);
}

TEST_F(WidgetDrawTest, StripesOnlyOnListItemsAlternating) {
    int32_t item = tables.type(TypeRow().set(W::COL_LIST_ITEM, 1));
    int32_t plain = tables.type(TypeRow());
    int32_t holder = tables.type(TypeRow().set(W::COL_SPACING_Y, 4).set(W::COL_COLOR, 0x11223344));
    int32_t root = tables.node(
        holder, {tables.node(item), tables.node(plain), tables.node(item), tables.node(item)});
    tables.install(store);
    WidgetRef w = tables.build(root);
    for (int32_t i = 0; i < 4; ++i) {
        w->getChild(i)->getBounds()->set(0, 10 * i, 50, 8);
    }
    w->draw(g);
    EXPECT_EQ(g->only({"setColor", "fillRect"}),
              (Lines{"setColor 11223344", "setColor 30C0C0C0", "fillRect 0, -2, 50, 12",
                     "setColor 11223344", "setColor 30101010", "fillRect 0, 18, 50, 12",
                     "setColor 11223344", "setColor 30C0C0C0", "fillRect 0, 28, 50, 12",
                     "setColor 11223344",
                     // each child sets its own colour and restores it
                     "setColor 00000000", "setColor 11223344", "setColor 00000000",
                     "setColor 11223344", "setColor 00000000", "setColor 11223344",
                     "setColor 00000000", "setColor 11223344", "setColor FFFFFFFF"}));
}

// Ten rows of 20 under a visible area 60 high between indicators 5 high:
// the lowest target is 5 + 5 + 60 - 200 = -130.
TEST_F(WidgetDrawTest, IndicatorsOnlyWhereTheTargetAllows) {
    int32_t up = image(10, 5);
    int32_t down = image(10, 5);
    Widget::setScrollIndicators(up, down);
    WidgetRef w = list(std::vector<int32_t>(10, 20), 5, 60);
    std::string upLine = "drawImageAligned " + std::to_string(up) + ", 0, 5, 32";
    std::string downLine = "drawImageAligned " + std::to_string(down) + ", 0, 65, 16";
    struct Case {
        int32_t target;
        Lines expected;
    } cases[] = {{0, {downLine}}, {-60, {upLine, downLine}}, {-130, {upLine}}};
    for (const Case& c : cases) {
        scrollTo(w, c.target);
        g->clear();
        w->draw(g);
        EXPECT_EQ(g->only({"drawImageAligned"}), c.expected) << c.target;
    }
    w->setCenterSelection(true);
    scrollTo(w, -60);
    g->clear();
    w->draw(g);
    EXPECT_TRUE(g->only({"drawImageAligned"}).empty()) << "centre selection shows none";
}

// Visible area 80 high centred on y 40: a row centred there draws with the
// factor 255, one a quarter height (20) away with 127. The graphics' alpha
// is 256 so that the alpha set is the factor itself.
TEST_F(WidgetDrawTest, CentreSelectionFadeFactors) {
    WidgetRef w = list({20, 20}, 0, 80, 2);
    w->getChild(0)->getBounds()->set(0, 30, 100, 20);
    w->getChild(1)->getBounds()->set(0, 10, 100, 20);
    g->setAlpha(256);
    g->clear();
    w->draw(g);
    EXPECT_EQ(g->only({"setAlpha"}),
              (Lines{"setAlpha 255", "setAlpha 256", "setAlpha 127", "setAlpha 256"}));
}

TEST_F(WidgetDrawTest, FadeWithZeroHighVisibleAreaDrawsUnfaded) {
    WidgetRef w = list({20, 20}, 0, 0, 2);
    w->draw(g);
    EXPECT_TRUE(g->only({"setAlpha"}).empty());
    EXPECT_EQ(g->only({"clipRect", "translate"}),
              (Lines{"clipRect 0, 0, 100, 0", "translate 0, 0"}));
    EXPECT_EQ(g->only({"setTranslation"}).size(), 3u) << "both rows drew";
}

TEST_F(WidgetDrawTest, FixedSizeImageIsDrawnAsARegion) {
    int32_t img = image(30, 20);
    struct Case {
        int32_t fixedW, fixedH;
        std::string expected;
    } cases[] = {
        {0, 0, "drawImageAligned " + std::to_string(img) + ", 7, 9, 20"},
        {12, 0, "drawImageRegion " + std::to_string(img) + ", 7, 9, 0, 0, 12, 20"},
        {0, 8, "drawImageRegion " + std::to_string(img) + ", 7, 9, 0, 0, 30, 8"},
    };
    int32_t t = tables.type(
        TypeRow().set(W::COL_TYPE, W::TYPE_IMAGE).set(W::COL_IMAGE, img).set(W::COL_ALIGNMENT, 20));
    int32_t node = tables.node(t);
    tables.install(store);
    for (const Case& c : cases) {
        WidgetRef w = tables.build(node);
        w->setFixedSize(c.fixedW, c.fixedH);
        w->getBounds()->set(7, 9, 30, 20);
        g->clear();
        w->draw(g);
        EXPECT_EQ(g->only({"drawImageAligned", "drawImageRegion"}), Lines{c.expected});
    }
}

// ---------------------------------------------------------------- scrolling

class ScrollTest : public WidgetDrawTest {
  protected:
    // Draws one frame; returns the position's y.
    int32_t frame(const WidgetRef& w) {
        w->draw(g);
        return w->getScrollPositionY();
    }
};

TEST_F(ScrollTest, DragPastTheTopEasesBackByHalves) {
    WidgetRef w = list(std::vector<int32_t>(10, 20), 0, 60);
    w->startScrolling(0, 100);
    w->setScrollPosition(0, 140);
    EXPECT_EQ(w->getScrollPositionY(), 40);
    EXPECT_EQ(w->getScrollTarget()->y, 0);
    w->stopScrolling();
    std::vector<int32_t> ys;
    for (int32_t i = 0; i < 7; ++i) {
        ys.push_back(frame(w));
    }
    // The release frame finds the target pinned at 0 and ends the momentum,
    // so that frame halves twice; 1 pixel short, the target is taken.
    EXPECT_EQ(ys, (std::vector<int32_t>{10, 5, 2, 1, 0, 0, 0}));
}

TEST_F(ScrollTest, ReleaseDecaysThenCreepsToAWholeRow) {
    WidgetRef w = list(std::vector<int32_t>(10, 20), 0, 60);
    w->startScrolling(0, 100);
    w->setScrollPosition(0, 90);  // velocity -10
    w->stopScrolling();
    std::vector<int32_t> factors;
    std::vector<int32_t> targets;
    for (int32_t i = 0; i < 200 && w->getScrollFactor() != 0; ++i) {
        factors.push_back(w->getScrollFactor());
        frame(w);
        targets.push_back(w->getScrollTarget()->y);
    }
    ASSERT_GE(factors.size(), 3u);
    EXPECT_EQ(factors[0], 1024);
    EXPECT_EQ(factors[1], 900);
    EXPECT_EQ(factors[2], 791);
    EXPECT_EQ(targets[0], -20);
    EXPECT_EQ(targets[1], -28);
    EXPECT_EQ(w->getScrollFactor(), 0);
    EXPECT_EQ(w->getScrollTarget()->y % 20, 0);
    // The last steps creep one pixel a frame.
    size_t n = targets.size();
    ASSERT_GE(n, 3u);
    EXPECT_EQ(targets[n - 2] - targets[n - 3], -1);
    for (int32_t i = 0; i < 20; ++i) {
        frame(w);
    }
    EXPECT_EQ(w->getScrollPositionY(), w->getScrollTarget()->y);
}

// Rows of 20 and 25 make 205 pixels: the lowest target, -145, is not a
// whole row, so a fling to the bottom cannot creep there.
TEST_F(ScrollTest, ClampedUnevenListComesToRest) {
    std::vector<int32_t> heights(9, 20);
    heights.push_back(25);
    WidgetRef w = list(heights, 0, 60);
    w->startScrolling(0, 200);
    w->setScrollPosition(0, 150);
    w->stopScrolling();
    for (int32_t i = 0; i < 100 && w->getScrollFactor() != 0; ++i) {
        frame(w);
    }
    EXPECT_EQ(w->getScrollFactor(), 0);
    EXPECT_EQ(w->getScrollTarget()->y, -145);
    for (int32_t i = 0; i < 20; ++i) {
        frame(w);
    }
    EXPECT_EQ(w->getScrollPositionY(), -145);
    w->ensureVisible(w->getChild(0));
    EXPECT_EQ(w->getScrollTarget()->y, 0) << "at rest, ensureVisible works again";
}

// Every pixel row of a drawn item picks that item, scrolled or not, with an
// up indicator 5 high shifting the rows; outside the visible area nothing.
TEST_F(ScrollTest, EveryDrawnPixelRowPicksItsItem) {
    Widget::setScrollIndicators(image(10, 5), image(10, 5));
    WidgetRef w = list(std::vector<int32_t>(10, 20), 5, 60);
    for (int32_t scroll : {0, -20, -37}) {
        scrollTo(w, scroll);
        g->clear();
        w->draw(g);
        std::string shift = "translate 0, " + std::to_string(scroll + 5);
        ASSERT_EQ(g->only({"translate"}), Lines{shift});
        for (int32_t i = 0; i < 10; ++i) {
            W::RectRef b = w->getChild(i)->getBounds();
            for (int32_t y = b->top; y < b->bottom; ++y) {
                int32_t screenY = y + scroll + 5;
                WidgetRef picked = w->pick(50, screenY, 20);
                if (screenY >= 5 && screenY < 65) {
                    ASSERT_EQ(picked, w->getChild(i)) << scroll << " row " << i << " y " << y;
                } else {
                    ASSERT_EQ(picked, nullptr) << "outside the visible area: " << screenY;
                }
            }
        }
    }
}

// A centred list under an up indicator 12 high (rows drawn 12 lower): the
// selected row is drawn with its centre on the visible area's, and the
// point it was drawn at before still picks it. A list one row high that
// already shows its row centred does not move at all.
TEST_F(ScrollTest, CentredSelectionUnderAnUpIndicatorLandsInTheMiddle) {
    Widget::setScrollIndicators(image(10, 12), image(10, 12));
    WidgetRef one = list({19}, 12, 19);
    one->setCenterSelection(true);
    one->ensureVisible(one->getChild(0));
    EXPECT_EQ(one->getScrollTarget()->y, 0);
    EXPECT_EQ(one->pick(50, 12 + 9, 20), one->getChild(0));

    WidgetRef w = list(std::vector<int32_t>(10, 20), 12, 60);
    w->setCenterSelection(true);
    w->ensureVisible(w->getChild(6));
    scrollTo(w, w->getScrollTarget()->y);
    const int32_t drawnCentre = w->getChild(6)->getBounds()->getCenterY() +
                                w->getScrollPositionY() + Widget::getScrollIndicatorUpHeight();
    EXPECT_EQ(drawnCentre, w->getVisibleArea()->getCenterY());
    EXPECT_EQ(w->pick(50, drawnCentre, 20), w->getChild(6));
}

TEST_F(ScrollTest, PagingEnsureVisibleAndMaxVisibleChild) {
    WidgetRef w = list(std::vector<int32_t>(10, 20), 0, 60);
    w->pageDown();
    EXPECT_EQ(w->getScrollTarget()->y, -40);
    scrollTo(w, -120);
    w->pageDown();
    EXPECT_EQ(w->getScrollTarget()->y, -140) << "clamped at the bottom";
    w->pageUp();
    EXPECT_EQ(w->getScrollTarget()->y, -80);
    scrollTo(w, 0);
    w->pageUp();
    EXPECT_EQ(w->getScrollTarget()->y, 0);

    scrollTo(w, -30);  // rows 1 (half), 2, 3 and 4 (half)
    EXPECT_EQ(w->getMaxVisibleChild(), w->getChild(2));

    scrollTo(w, 0);
    w->ensureVisible(w->getChild(1));
    EXPECT_EQ(w->getScrollTarget()->y, 0) << "already visible";
    w->ensureVisible(w->getChild(6));
    EXPECT_EQ(w->getScrollTarget()->y, -120);
    w->setCenterSelection(true);
    scrollTo(w, 0);
    w->ensureVisible(w->getChild(6));
    EXPECT_EQ(w->getScrollTarget()->y, 30 - 130);
    WidgetRef stranger = jnew<Widget>();
    stranger->VELMinvokeconstructor();
    w->ensureVisible(stranger);
    EXPECT_EQ(w->getScrollTarget()->y, -100);
}

}  // namespace
}  // namespace vx::test
