// The desktop window's upright picture of a portrait-only view (the playlist
// editor): the 320 x 480 portrait screen is not turned but scaled to the
// landscape window's full height and centred, with black bars left and right.
// Its width is a whole number of window pixels (214, a third of a pixel more
// than two thirds of 320: the picture is 0.3% wider than true), so that every
// window pixel is wholly picture or wholly bar. The picture is drawn, and mouse
// points mapped back, by the same two mappings below, so a click lands on the
// view point drawn under it. Pure functions; any thread.
#pragma once

#include "platform/QuarterTurn.h"

namespace platform {

class UprightFit {
  public:
    // The picture's place in SDL's logical 480 x 320 window pixels.
    static constexpr int PICTURE_WIDTH = 214;
    static constexpr int PICTURE_HEIGHT = QuarterTurn::WINDOW_HEIGHT;
    static constexpr int PICTURE_LEFT = (QuarterTurn::WINDOW_WIDTH - PICTURE_WIDTH) / 2;
    static constexpr int PICTURE_TOP = 0;
    // Window pixels per view point, across and down.
    static constexpr float SCALE_X = float(PICTURE_WIDTH) / float(QuarterTurn::VIEW_WIDTH);
    static constexpr float SCALE_Y = float(PICTURE_HEIGHT) / float(QuarterTurn::VIEW_HEIGHT);

    // A portrait view point to the window point that shows it.
    static Point toWindow(Point view);
    // A window point back to the view point drawn there (outside the view
    // when the window point is in a bar).
    static Point toView(Point window);
    // Whether a view point is on the screen (not in a bar beside it).
    static bool onScreen(Point view);
    // A view point moved onto the nearest pixel centre of the screen.
    static Point keptOnScreen(Point view);
};

}  // namespace platform
