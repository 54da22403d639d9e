// Software graphics: colour state, clipping, translation and the primitives,
// checked against pixel tables worked out by hand from the drawing rules.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "LcduiSurface.h"
#include "javax/microedition/lcdui/Display.h"
#include "javax/microedition/lcdui/Graphics.h"

namespace {

using javax::microedition::lcdui::Graphics;
using vxtest::LcduiSurface;
using Picture = std::vector<std::string>;

// The two forms differ in byte order: getColor hands back 0xRRGGBB, while pixelColor has red in
// the lowest byte and 0xFF on top. So 0x12, 0x34, 0x56 read backwards as 56, 34, 12 in 0xFF563412,
// which is also what fillRect writes into the surface.
TEST(Graphics, ColourIsKeptAsGivenAndStoredOpaqueWithRedLow) {
    LcduiSurface s(2, 1);
    s.g->setColor(0x123456);
    EXPECT_EQ(s.g->pixelColor, 0xFF563412u);
    EXPECT_EQ(s.g->getColor(), 0x123456);
    EXPECT_EQ(s.g->getRedComponent(), 0x12);
    EXPECT_EQ(s.g->getGreenComponent(), 0x34);
    EXPECT_EQ(s.g->getBlueComponent(), 0x56);
    s.g->fillRect(0, 0, 1, 1);
    EXPECT_EQ(s.at(0, 0), 0xFF563412u);

    // The top byte 0x7F survives in getColor but not in pixelColor, where alpha is 0xFF whatever
    // was passed.
    s.g->setColor(0x7F123456);
    EXPECT_EQ(s.g->getColor(), 0x7F123456);
    EXPECT_EQ(s.g->pixelColor, 0xFF563412u);

    // No range check: a green above 255 spills into red.
    s.g->setColor(0, 256, 0);
    // 256 shifted left by 8 is 0x010000, which reads back as red 1 and green 0.
    EXPECT_EQ(s.g->getColor(), 0x010000);
}

TEST(Graphics, GrayScaleWeighsTheChannels) {
    LcduiSurface s(1, 1);
    s.g->setColor(255, 255, 255);
    EXPECT_EQ(s.g->getGrayScale(), 255);
    // The plain mean of 10, 20 and 30 is 20, so 18 can only come from unequal weights. White
    // staying at 255 above shows that the weighting loses nothing at the top of the range.
    s.g->setColor(10, 20, 30);
    EXPECT_EQ(s.g->getGrayScale(), 18);
    s.g->setGrayScale(0x40);
    EXPECT_EQ(s.g->getColor(), 0x404040);
}

TEST(Graphics, SetClipStaysInsideTheSurface) {
    struct Case {
        int x, y, w, h;
        int cx, cy, cw, ch;
    };
    // Each row holds the requested x, y, w, h and then the clip expected back. In the third row 10
    // + 100 is cut at the width 20 and 20 + 100 at the height 30, which leaves 10 by 10. In the
    // last, a width of -4 becomes 0 while x, y and height stand.
    const Case cases[] = {
        {-5, -5, 20, 20, 0, 0, 15, 15},  // cut at the top-left corner
        {25, 0, 5, 5, 25, 0, 0, 5},      // starts beyond the right edge
        {10, 20, 100, 100, 10, 20, 10, 10},
        {2, 3, -4, 5, 2, 3, 0, 5},
    };
    LcduiSurface s(20, 30);
    // One Graphics serves all rows because setClip replaces the old clip: after the empty clip of
    // the second row, the third could not be 10 wide if the two were intersected.
    for (const Case& c : cases) {
        s.g->setClip(c.x, c.y, c.w, c.h);
        EXPECT_EQ(s.g->getClipX(), c.cx) << c.x << "," << c.y;
        EXPECT_EQ(s.g->getClipY(), c.cy) << c.x << "," << c.y;
        EXPECT_EQ(s.g->getClipWidth(), c.cw) << c.x << "," << c.y;
        EXPECT_EQ(s.g->getClipHeight(), c.ch) << c.x << "," << c.y;
    }
}

TEST(Graphics, ClipRectIntersectsAndADisjointClipDrawsNothing) {
    LcduiSurface s(8, 8);
    s.g->translate(1, 1);
    s.g->clipRect(0, 0, 4, 4);
    // getClipX is relative to the translation, the field clipX counts from the surface's own edge:
    // 0 and 1 for the same column.
    EXPECT_EQ(s.g->getClipX(), 0);
    EXPECT_EQ(s.g->clipX, 1);
    EXPECT_EQ(s.g->getClipWidth(), 4);
    // The clip spans 0 to 4 in translated coordinates and the new rectangle 2 to 12, so 2 to 4 is
    // left.
    s.g->clipRect(2, 2, 10, 10);
    EXPECT_EQ(s.g->getClipX(), 2);
    EXPECT_EQ(s.g->getClipWidth(), 2);
    EXPECT_EQ(s.g->getClipHeight(), 2);

    // 5 lies beyond the clip's end at 4. The width has to stop at 0 rather than go negative, and
    // each primitive below must cope with such an empty clip.
    s.g->clipRect(5, 5, 1, 1);
    EXPECT_EQ(s.g->getClipWidth(), 0);
    s.g->fillRect(-10, -10, 100, 100);
    s.g->drawLine(0, 0, 6, 3);
    s.g->fillTriangle(0, 0, 6, 0, 0, 6);
    EXPECT_EQ(s.picture(), Picture(8, "........"));
}

TEST(Graphics, FillRectIsTranslatedAndClipped) {
    LcduiSurface s(6, 4);
    s.g->translate(2, 1);
    // The clip is given in translated coordinates: x from -1 + 2 = 1 for 4 columns, y from 0 + 1 =
    // 1 for 2 rows. The oversized rectangle that follows therefore shows exactly the clip's area,
    // columns 1 to 4 of rows 1 and 2.
    s.g->setClip(-1, 0, 4, 2);
    s.g->fillRect(-5, -5, 20, 20);
    EXPECT_EQ(s.picture(), (Picture{
                               "......",
                               ".####.",
                               ".####.",
                               "......",
                           }));
}

TEST(Graphics, DrawRectCoversExactlyItsBorder) {
    LcduiSurface s(6, 5);
    // The border lies within w by h pixels: the right side is column 1 + 4 - 1 = 4 and the bottom
    // is row 1 + 3 - 1 = 3.
    s.g->drawRect(1, 1, 4, 3);
    EXPECT_EQ(s.picture(), (Picture{
                               "......",
                               ".####.",
                               ".#..#.",
                               ".####.",
                               "......",
                           }));
    // A width of 0 fills the column x (left side) and x - 1 (right side).
    s.clear();
    s.g->drawRect(3, 0, 0, 3);
    EXPECT_EQ(s.picture(), (Picture{
                               "..##..",
                               "..##..",
                               "..##..",
                               "......",
                               "......",
                           }));
}

TEST(Graphics, LinesStepInFixedPointFromTheirCutEnds) {
    LcduiSurface s(6, 3);
    // x-major: y step 341 from 512 sets (0,0) (1,0) (2,1) (3,1).
    s.g->drawLine(0, 0, 3, 1);
    // With 1024 units to the pixel the step is 1024 / 3 = 341, and y starts at 512, half a pixel.
    // It runs 512, 853, 1194, 1535, which divided by 1024 gives the rows 0, 0, 1, 1.
    EXPECT_EQ(s.picture(), (Picture{
                               "##....",
                               "..##..",
                               "......",
                           }));
    // Both ends included, whichever way round; a point is one pixel.
    s.clear();
    s.g->drawLine(4, 2, 1, 2);
    s.g->drawLine(5, 0, 5, 1);
    s.g->drawLine(0, 0, 0, 0);
    EXPECT_EQ(s.picture(), (Picture{
                               "#....#",
                               ".....#",
                               ".####.",
                           }));
    // Cut at the clip's right edge by integer interpolation (the end becomes
    // (2, 0)), then stepped from the cut point: the unclipped line would set
    // (2, 1) instead.
    s.clear();
    s.g->setClip(0, 0, 3, 3);
    // The cut at x = 2 gives y = 2 * 2 / 5 = 0 in integers, so the line becomes flat. Uncut, the
    // step would be 2 * 1024 / 5 = 409 and y would run 512, 921, 1330, reaching row 1 at x = 2.
    s.g->drawLine(0, 0, 5, 2);
    EXPECT_EQ(s.picture(), (Picture{
                               "###...",
                               "......",
                               "......",
                           }));
}

TEST(Graphics, TrianglesFillRowByRow) {
    LcduiSurface s(7, 5);
    // Upper half only (two vertices on the bottom row).
    s.g->fillTriangle(1, 0, 5, 4, 0, 4);
    // The left edge moves from column 1 to 0 by a quarter a row, and 0.75 is cut down to 0, so row
    // 1 already starts in column 0. The right edge moves one column a row, and its end pixel is
    // filled too.
    EXPECT_EQ(s.picture(), (Picture{
                               ".#.....",
                               "###....",
                               "####...",
                               "#####..",
                               "######.",
                           }));
    // Both halves; the middle row is filled by each.
    s.clear();
    // The vertex (4, 2) splits the shape at row 2: the right edge runs out from column 0 to 4
    // above it and back to 0 below it.
    s.g->fillTriangle(0, 0, 4, 2, 0, 4);
    EXPECT_EQ(s.picture(), (Picture{
                               "#......",
                               "###....",
                               "#####..",
                               "###....",
                               "#......",
                           }));
    // A flat triangle draws nothing.
    s.clear();
    // The three vertices share row 2, so there is no height over which an edge could be stepped.
    s.g->fillTriangle(0, 2, 3, 2, 6, 2);
    EXPECT_EQ(s.picture(), Picture(5, "......."));
}

// The clip leaves rows 1 to 3. The edges must reach row 1 with the same positions as if row 0 had
// been drawn; starting them afresh at the clip's top would shift the rows that remain. The
// expected picture is thus the whole one with rows 0 and 4 blanked.
TEST(Graphics, TriangleRowsOutsideTheClipAreSkippedWithoutChangingTheRest) {
    LcduiSurface whole(7, 5);
    whole.g->fillTriangle(0, 0, 6, 2, 1, 4);
    LcduiSurface clipped(7, 5);
    clipped.g->setClip(0, 1, 7, 3);
    clipped.g->fillTriangle(0, 0, 6, 2, 1, 4);
    Picture expected = whole.picture();
    expected[0] = ".......";
    expected[4] = ".......";
    EXPECT_EQ(clipped.picture(), expected);
}

TEST(Graphics, FullEllipseFillsRowByRow) {
    LcduiSurface s(7, 5);
    // A size of 6 by 4 covers 7 by 5 pixels, since the far edges x + w and y + h are included; the
    // centre is the pixel (3, 2).
    s.g->fillArc(0, 0, 6, 4, 0, 360);
    EXPECT_EQ(s.picture(), (Picture{
                               "...#...",
                               ".#####.",
                               "#######",
                               ".#####.",
                               "...#...",
                           }));
}

TEST(Graphics, AQuarterSliceCoversTheCentreAndItsQuadrant) {
    LcduiSurface s(9, 9);
    // Angle 0 points to the right and 90 straight up. Both bounding rays belong to the slice, so
    // the centre column 4 and the centre row 4 are filled, and nothing is left of or below them.
    s.g->fillArc(0, 0, 8, 8, 0, 90);
    EXPECT_EQ(s.picture(), (Picture{
                               "....#....",
                               "....###..",
                               "....####.",
                               "....####.",
                               "....#####",
                               ".........",
                               ".........",
                               ".........",
                               ".........",
                           }));
}

// A slice ending at 180 degrees stays in the upper half, and one sweeping
// more than half a turn keeps the part beyond its end ray.
TEST(Graphics, SlicesNeverSpillIntoTheOtherHalf) {
    LcduiSurface s(21, 21);
    // The centre is (10, 10), and 135 to 180 degrees lies up and to the left of it, so ink at x or
    // y above 10 would be a spill.
    s.g->fillArc(0, 0, 20, 20, 135, 45);
    Picture p = s.picture();
    for (int y = 0; y < 21; ++y) {
        for (int x = 0; x < 21; ++x) {
            if (y > 10 || x > 10) {
                EXPECT_EQ(p[y][x], '.') << x << "," << y;
            }
        }
    }
    // Pictures are indexed row first: this is x = 0, y = 10, the leftmost point at exactly 180
    // degrees, which still belongs to the slice.
    EXPECT_EQ(p[10][0], '#');
    s.clear();
    // 170 + 250 is 420, which wraps round to 60. The end angle is then smaller than the start, and
    // the part from 0 to 60 is easily lost.
    s.g->fillArc(0, 0, 20, 20, 170, 250);  // ends at 60 degrees
    p = s.picture();
    // The point (16, 3) is 6 right of and 7 above the centre, about 49 degrees and 9.2 pixels out,
    // so it is inside both the sweep and the radius of 10.
    EXPECT_EQ(p[3][16], '#');  // between 0 and 60 degrees, far up
    EXPECT_EQ(p[3][10], '.');  // between 60 and 170 degrees
    EXPECT_EQ(p[15][10], '#');
}

TEST(Graphics, ANegativeArcIsTheSameSliceSweptTheOtherWay) {
    LcduiSurface negative(21, 21);
    // Starting at 90 and sweeping -45 covers 45 to 90 degrees, the slice that the second call
    // names from its lower end.
    negative.g->fillArc(0, 0, 20, 20, 90, -45);
    LcduiSurface positive(21, 21);
    positive.g->fillArc(0, 0, 20, 20, 45, 45);
    EXPECT_EQ(negative.picture(), positive.picture());
    // The slice lies in the upper right quarter and is not empty.
    Picture p = positive.picture();
    // Two empty pictures would be equal as well, so the ink is counted besides being checked for
    // its quarter.
    int inked = 0;
    for (int y = 0; y < 21; ++y) {
        for (int x = 0; x < 21; ++x) {
            if (p[y][x] == '#') {
                ++inked;
                EXPECT_GE(x, 10);
                EXPECT_LE(y, 10);
            }
        }
    }
    EXPECT_GT(inked, 10);

    // The outline is compared separately, since drawArc has to handle a negative sweep just as
    // fillArc does.
    LcduiSurface outline(21, 21);
    outline.g->drawArc(0, 0, 20, 20, 90, -45);
    LcduiSurface outline2(21, 21);
    outline2.g->drawArc(0, 0, 20, 20, 45, 45);
    EXPECT_EQ(outline.picture(), outline2.picture());
}

TEST(Graphics, ArcsRunCounterClockwiseAndEndExactly) {
    LcduiSurface s(5, 5);
    // A sweep of 0 leaves not even the point at the start angle.
    s.g->drawArc(0, 0, 4, 4, 0, 0);
    EXPECT_EQ(s.picture(), Picture(5, "....."));
    // A quarter from three o'clock (4, 2) up to twelve (2, 0).
    s.g->drawArc(0, 0, 4, 4, 0, 90);
    Picture p = s.picture();
    EXPECT_EQ(p[2][4], '#');
    EXPECT_EQ(p[0][2], '#');
    // The centre is (2, 2). One step past 90 degrees would ink a column left of 2, and one before
    // 0 a row below 2.
    for (int y = 0; y < 5; ++y) {
        for (int x = 0; x < 5; ++x) {
            if (x < 2 || y > 2) {
                EXPECT_EQ(p[y][x], '.') << x << "," << y;
            }
        }
    }
}

TEST(Graphics, RoundRectsWithoutArcsFollowTheirEdgeRules) {
    LcduiSurface s(12, 10);
    // The outline's lines run to x + w and y + h (one past drawRect's), the
    // four zero-sized corner arcs are single points inside.
    s.g->drawRoundRect(1, 1, 10, 8, 0, 0);
    // The sides stand in columns 1 and 10 and the top and bottom in rows 1 and 8, as in drawRect.
    // Each line runs one pixel further, though, to column 11 or row 9, which gives the stubs at
    // the right and below.
    EXPECT_EQ(s.picture(), (Picture{
                               "............",
                               ".###########",
                               ".#........#.",
                               ".#........#.",
                               ".#........#.",
                               ".#........#.",
                               ".#........#.",
                               ".#........#.",
                               ".###########",
                               ".#........#.",
                           }));
    LcduiSurface filled(12, 10);
    // The filled form has no such overrun: with zero-sized arcs it matches fillRect pixel for
    // pixel.
    filled.g->fillRoundRect(1, 1, 10, 8, 0, 0);
    LcduiSurface box(12, 10);
    box.g->fillRect(1, 1, 10, 8);
    EXPECT_EQ(filled.picture(), box.picture());
}

TEST(Graphics, AGraphicsWithoutPixelsDrawsNothing) {
    javax::microedition::lcdui::Display::getDisplay();
    JavaPtr<Graphics> g(new Graphics());
    // The clip is 320 wide although there are no pixels behind it, so an open clip does not mean
    // that there is something to draw on.
    EXPECT_EQ(g->getClipWidth(), 320);
    // With a clip of 320 by 480 the shapes below are not stopped by clipping, and it is the
    // absence of pixels that each call has to notice.
    g->setClip(0, 0, 320, 480);
    g->fillRect(0, 0, 10, 10);
    g->drawLine(0, 0, 9, 3);
    g->fillTriangle(0, 0, 9, 0, 0, 9);
    g->fillArc(0, 0, 9, 9, 0, 360);
    JavaPtr<JArray<int32_t>> rgb(new JArray<int32_t>(4));
    g->drawRGB(rgb, 0, 2, 0, 0, 2, 2, false);
    g->getRGB(rgb, 0, 2, 0, 0, 2, 2);
    g->copyArea(0, 0, 2, 2, 4, 4, 0);
    // getRGB had nothing to read and left the array at its initial zeros.
    EXPECT_EQ((*rgb)[0], 0);
}

}  // namespace
