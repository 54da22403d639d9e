/*
 * Maps points and frames between the portrait view and the turned window; turnFrame looks up each
 * window pixel's source through toView.
 */
#include "platform/QuarterTurn.h"

#include <cmath>

namespace platform {

Point QuarterTurn::toWindow(Point view) {
    return {view.y, float(VIEW_WIDTH) - view.x};
}

Point QuarterTurn::toView(Point window) {
    return {float(VIEW_WIDTH) - window.y, window.x};
}

Point QuarterTurn::directionToView(Point window) {
    return {-window.y, window.x};
}

void QuarterTurn::turnFrame(const uint32_t* frame, uint32_t* window) {
    for (int wy = 0; wy < WINDOW_HEIGHT; ++wy) {
        for (int wx = 0; wx < WINDOW_WIDTH; ++wx) {
            // Centres keep the lookup in range: wy = 0 gives view.x 319.5, so column 319, where
            // the pixel's corner would give 320.
            Point view = toView({float(wx) + 0.5f, float(wy) + 0.5f});
            int px = int(std::floor(view.x));
            int py = int(std::floor(view.y));
            window[wy * WINDOW_WIDTH + wx] = frame[py * VIEW_WIDTH + px];
        }
    }
}

}  // namespace platform
