// Rectangles: half-open containment, emptiness, anchored placement,
// intersection, union and restriction.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>

#include "MathStatics.h"
#include "core/IRect.h"
#include "core/Point.h"
#include "core/Rect.h"

namespace {

using core::Point;
using core::Rect;

// A rectangle from its edges.
JavaPtr<Rect> edges(int32_t l, int32_t t, int32_t r, int32_t b) {
    // Writes the four fields directly because set(x, y, ...) takes a width and height; this way a
    // test can also build inverted rectangles such as (5, 0, 4, 9).
    JavaPtr<Rect> rect = jnew<Rect>();
    rect->left = l;
    rect->top = t;
    rect->right = r;
    rect->bottom = b;
    return rect;
}
::testing::AssertionResult hasEdges(const JavaPtr<Rect>& r, int32_t l, int32_t t, int32_t rt,
                                    int32_t b) {
    // Compares the raw edges, so two empty rectangles with different edges count as different; a
    // mismatch prints the actual edges.
    if (r->left == l && r->top == t && r->right == rt && r->bottom == b) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure()
           << "(" << r->left << ", " << r->top << ", " << r->right << ", " << r->bottom << ")";
}

class RectTest : public ::testing::Test {
  protected:
    void SetUp() override { vx::test::setUpMathStatics(); }
};

TEST_F(RectTest, EdgesContainmentAndEmptiness) {
    JavaPtr<Rect> r = jnew<Rect>();
    // The last two arguments are sizes, not edges: right is 10 + 30 = 40 and bottom is 20 + 40 =
    // 60.
    r->set(10, 20, 30, 40);
    EXPECT_TRUE(hasEdges(r, 10, 20, 40, 60));
    // x = 40 lies on the right edge and is outside, while the corner (10, 20) is inside. (39, 60)
    // fails on the bottom edge alone.
    EXPECT_FALSE(r->contains(40, 30));
    EXPECT_TRUE(r->contains(10, 20));
    EXPECT_FALSE(r->contains(39, 60));
    // Indices run left, top, right, bottom, so 2 reads the right edge; 4 is past the last edge and
    // answers 0.
    EXPECT_EQ(r->get(2), 40);
    EXPECT_EQ(r->get(4), 0);
    // Zero width alone does not make a rectangle empty. A single point (3, 3, 3, 3) is empty, and
    // so is one whose right edge 4 lies before its left edge 5.
    EXPECT_FALSE(edges(0, 0, 0, 5)->isEmpty());
    EXPECT_TRUE(edges(3, 3, 3, 3)->isEmpty());
    EXPECT_TRUE(edges(5, 0, 4, 9)->isEmpty());
    r->setEmpty();
    EXPECT_TRUE(r->isEmpty());
    EXPECT_EQ(r->left, INT_MIN);
    JavaPtr<JArray<int32_t>> a(new JArray<int32_t>(6));
    for (int i = 0; i < 6; ++i) {
        (*a)[i] = 100 + i;
    }
    // Takes four edges, not a position and size, starting at element 1: 101 to 104.
    r->set(a, 1);
    EXPECT_TRUE(hasEdges(r, 101, 102, 103, 104));
    // With a third argument one edge changes: bottom becomes a[0 + 3] = 103 and the other three
    // stay.
    r->set(a, 0, 3);
    r->set(a, 0, 7);  // no such edge: nothing changes
    EXPECT_TRUE(hasEdges(r, 101, 102, 103, 103));
    // Cast answers: the class, its interface and Object.
    JavaPtr<java::lang::Object> asObject = r;
    JavaPtr<core::IRect> asInterface = asObject;
    EXPECT_NE(asInterface, nullptr);
    JavaPtr<Rect> backAgain = asInterface;
    EXPECT_EQ(backAgain.get(), r.get());
}

TEST_F(RectTest, TouchingCountsForRectanglesButNotForSizes) {
    JavaPtr<Rect> r = edges(0, 0, 10, 10);
    // Both calls describe the area from x = 10 to 20, which meets r only at its right edge. The
    // rectangle overload counts that as a hit; the overload with position and size does not.
    EXPECT_TRUE(r->intersects(edges(10, 0, 20, 10)));
    EXPECT_FALSE(r->intersects(10, 0, 10, 10));
    EXPECT_TRUE(r->intersects(9, 9, 10, 10));
    EXPECT_FALSE(r->intersects(edges(11, 0, 20, 10)));
}

TEST_F(RectTest, AnchoredPlacement) {
    struct Case {
        int32_t anchor, x, y;
    };
    JavaPtr<Rect> area = edges(0, 0, 10, 10);
    // The placed rectangle is 4 x 4, so HCENTER gives (10 - 4) / 2 = 3 and BOTTOM gives 10 - 4 =
    // 6. LEFT wins over HCENTER and TOP over BOTTOM. A 50 means that the anchor named nothing for
    // that axis and the coordinate stayed.
    for (Case c : {Case{Rect::HCENTER | Rect::BOTTOM, 3, 6},
                   {Rect::LEFT | Rect::HCENTER, 0, 50},
                   {Rect::RIGHT | Rect::VCENTER, 6, 3},
                   {0, 50, 50},
                   {Rect::TOP | Rect::BOTTOM, 50, 0}}) {
        JavaPtr<Rect> r = edges(50, 50, 54, 54);
        area->placeRect(r, c.anchor);
        EXPECT_TRUE(hasEdges(r, c.x, c.y, c.x + 4, c.y + 4)) << "anchor " << c.anchor;
    }
    // Odd negative sizes: the shift rounds toward minus infinity.
    JavaPtr<Rect> wide = edges(0, 0, 5, 5);
    JavaPtr<Rect> r = edges(0, 0, 10, 10);
    wide->placeRect(r, Rect::HCENTER);
    // (5 - 10) >> 1 is -3, where a division by two would give -2.
    EXPECT_EQ(r->left, -3);

    JavaPtr<Point> p = jnew<Point>(77, 88);
    area->placePoint(p, 0);
    EXPECT_EQ(p->x, 77);
    EXPECT_EQ(p->y, 88);
    // A point has no size to subtract, so BOTTOM puts it on the edge value 11 itself, which
    // containment treats as outside.
    edges(0, 0, 11, 11)->placePoint(p, Rect::HCENTER | Rect::BOTTOM);
    EXPECT_EQ(p->x, 5);
    EXPECT_EQ(p->y, 11);
    // The sum of the vertical edges is -1, and halving it must give -1 rather than 0.
    edges(-1, -1, 0, 0)->placePoint(p, Rect::VCENTER | Rect::RIGHT);
    EXPECT_EQ(p->x, 0);
    EXPECT_EQ(p->y, -1);
}

TEST_F(RectTest, CentreSizeScaleAndMoves) {
    JavaPtr<Rect> r = edges(0, 0, 3, 3);
    // Half of the width 3 is 1, so left is 5 - 1 = 4 and the size is kept.
    r->setCenter(5, 5);
    EXPECT_TRUE(hasEdges(r, 4, 4, 7, 7));
    // Scales the edges themselves, so the position moves too: 2048 doubles 4 and 7 to 8 and 14,
    // and 512 halves them to 2 and 3, dropping the fraction.
    r->scale(2048, 512);
    EXPECT_TRUE(hasEdges(r, 8, 2, 14, 3));
    r->setPosition(-1, -2);
    EXPECT_TRUE(hasEdges(r, -1, -2, 5, -1));
    r->move(jnew<Point>(1, 2));
    // The move gives (0, 0, 6, 1). Left and top then go down by 1 and 2, right and bottom up by 3
    // and 4.
    r->inflate(1, 2, 3, 4);
    EXPECT_TRUE(hasEdges(r, -1, -2, 9, 5));
    // Half the width, 5 / 2 = 2, added to the left edge -5 gives -3; halving the sum of the edges
    // toward zero would give -2.
    EXPECT_EQ(edges(-5, -5, 0, 0)->getCenterX(), -3);  // division toward zero
    EXPECT_EQ(edges(0, 0, 7, 9)->getCenterY(), 4);
}

TEST_F(RectTest, IntersectionUnionAndRestriction) {
    JavaPtr<Rect> r = edges(0, 0, 10, 10);
    r->intersect(edges(5, -5, 20, 7));
    EXPECT_TRUE(hasEdges(r, 5, 0, 10, 7));
    r->intersect(100, 100, 5, 5);  // disjoint: an empty result, not clamped
    EXPECT_TRUE(hasEdges(r, 100, 100, 10, 7));
    EXPECT_TRUE(r->isEmpty());

    JavaPtr<Rect> empty = jnew<Rect>();
    // Left is now INT_MIN, which a plain minimum of the edges would keep, so the union has to
    // treat an empty receiver separately.
    empty->setEmpty();
    empty->unionRect(edges(3, 3, 3, 3));
    EXPECT_TRUE(hasEdges(empty, 3, 3, 3, 3));  // copied even though empty too
    JavaPtr<Rect> u = edges(0, 0, 2, 2);
    u->unionRect(edges(5, -1, 6, 1));
    EXPECT_TRUE(hasEdges(u, 0, -1, 6, 2));
    // The point becomes an edge: bottom is 9, not 10, so the half-open result does not contain the
    // point it was extended to.
    u->unionRect(-4, 9);
    EXPECT_TRUE(hasEdges(u, -4, -1, 6, 9));
    // Position and size again: the far corner is 10 + 1 = 11 on both axes.
    u->unionRect(10, 10, 1, 1);
    EXPECT_TRUE(hasEdges(u, -4, -1, 11, 11));

    struct Case {
        const char* what;
        int32_t l, t, r, b;      // the rectangle
        int32_t el, et, er, eb;  // after restricting to (0, 0, 100, 50)
    };
    JavaPtr<Rect> area = edges(0, 0, 100, 50);
    // The disjoint case keeps left 200 and takes right 100 from the area, so the result is
    // inverted and counts as empty instead of being moved inside.
    for (Case c : {Case{"contained", 10, 10, 20, 20, 10, 10, 20, 20},
                   {"partly outside", 90, 40, 120, 60, 90, 40, 100, 50},
                   {"disjoint", 200, 200, 210, 220, 200, 200, 100, 50},
                   {"covering", -10, -10, 200, 200, 0, 0, 100, 50}}) {
        JavaPtr<Rect> rect = edges(c.l, c.t, c.r, c.b);
        rect->restrictRect(area);
        EXPECT_TRUE(hasEdges(rect, c.el, c.et, c.er, c.eb)) << c.what;
    }
}

}  // namespace
