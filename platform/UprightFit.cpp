/*
 * Maps points between the portrait view and its scaled, centred picture by one scale and offset,
 * applied forwards or inverted: view x 160 becomes 133 + 107 = 240, the window's middle.
 */
#include "platform/UprightFit.h"

#include <algorithm>

namespace platform {

Point UprightFit::toWindow(Point view) {
    return {float(PICTURE_LEFT) + view.x * SCALE_X, float(PICTURE_TOP) + view.y * SCALE_Y};
}

Point UprightFit::toView(Point window) {
    return {(window.x - float(PICTURE_LEFT)) / SCALE_X, (window.y - float(PICTURE_TOP)) / SCALE_Y};
}

bool UprightFit::onScreen(Point view) {
    return view.x >= 0 && view.y >= 0 && view.x < float(QuarterTurn::VIEW_WIDTH) &&
           view.y < float(QuarterTurn::VIEW_HEIGHT);
}

// Stays half a point inside each edge, so the result passes onScreen: x 400 becomes 319.5.
Point UprightFit::keptOnScreen(Point view) {
    return {std::clamp(view.x, 0.5f, float(QuarterTurn::VIEW_WIDTH) - 0.5f),
            std::clamp(view.y, 0.5f, float(QuarterTurn::VIEW_HEIGHT) - 0.5f)};
}

}  // namespace platform
