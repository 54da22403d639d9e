// The window's quarter turn: the mouse mapping is the exact inverse of the
// turn that draws frames, pixel for pixel.
#include <gtest/gtest.h>

#include <vector>

#include "platform/DesktopBackend.h"
#include "platform/QuarterTurn.h"

using platform::DesktopBackend;
using platform::Point;
using platform::QuarterTurn;

namespace {

// A frame whose every pixel names its own coordinates.
uint32_t code(int x, int y) {
    return 0xFF000000u | uint32_t(y) << 12 | uint32_t(x);
}

}  // namespace

TEST(QuarterTurn, ClickLandsOnTheViewPixelDrawnUnderIt) {
    std::vector<uint32_t> frame(QuarterTurn::VIEW_WIDTH * QuarterTurn::VIEW_HEIGHT);
    for (int y = 0; y < QuarterTurn::VIEW_HEIGHT; ++y) {
        for (int x = 0; x < QuarterTurn::VIEW_WIDTH; ++x) {
            frame[y * QuarterTurn::VIEW_WIDTH + x] = code(x, y);
        }
    }
    std::vector<uint32_t> window(frame.size());
    QuarterTurn::turnFrame(frame.data(), window.data());
    std::vector<int> hits(frame.size(), 0);
    for (int wy = 0; wy < QuarterTurn::WINDOW_HEIGHT; ++wy) {
        for (int wx = 0; wx < QuarterTurn::WINDOW_WIDTH; ++wx) {
            Point view = DesktopBackend::viewPointForWindowPixel(wx, wy);
            int px = int(view.x);
            int py = int(view.y);
            ASSERT_EQ(window[wy * QuarterTurn::WINDOW_WIDTH + wx], code(px, py))
                << "window pixel " << wx << "," << wy;
            hits[py * QuarterTurn::VIEW_WIDTH + px]++;
        }
    }
    // A bijection: every view pixel is shown exactly once.
    for (int count : hits) {
        ASSERT_EQ(count, 1);
    }
}

TEST(QuarterTurn, PointsMapBothWaysAndCornersLandWhereExpected) {
    for (Point p : {Point{0, 0}, Point{10.75f, 20.25f}, Point{319.5f, 479.5f}, Point{160, 240}}) {
        Point back = QuarterTurn::toView(QuarterTurn::toWindow(p));
        EXPECT_FLOAT_EQ(back.x, p.x);
        EXPECT_FLOAT_EQ(back.y, p.y);
    }
    // The frame's top-left corner shows at the window's bottom-left, its top
    // row runs down the window's left column.
    Point topLeft = QuarterTurn::toWindow({0.5f, 0.5f});
    EXPECT_FLOAT_EQ(topLeft.x, 0.5f);
    EXPECT_FLOAT_EQ(topLeft.y, 319.5f);
    // Clicks outside the picture stay inside the view.
    Point clamped = DesktopBackend::viewPointForWindowPixel(-40, 900);
    EXPECT_GE(clamped.x, 0.0f);
    EXPECT_LT(clamped.y, 480.0f);
}

TEST(QuarterTurn, TiltTowardAWindowSideReadsOnTheMatchingDeviceAxis) {
    // Window right = view down = device -y; window up = view right = device +x.
    struct Case {
        double dx, dy, x, y;
    };
    const Case cases[] = {
        {1, 0, 0, -1}, {-1, 0, 0, 1}, {0, -1, 1, 0}, {0, 1, -1, 0}, {0.5, -0.5, 0.5, -0.5}};
    for (const Case& c : cases) {
        double x;
        double y;
        DesktopBackend::tiltForWindowDirection(c.dx, c.dy, x, y);
        EXPECT_DOUBLE_EQ(x, c.x) << c.dx << "," << c.dy;
        EXPECT_DOUBLE_EQ(y, c.y) << c.dx << "," << c.dy;
    }
}
