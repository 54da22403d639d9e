// The desktop window's fixed quarter turn. Frames and views are 320 x 480
// portrait; the window shows them 480 x 320, turned a quarter counter-clockwise:
// the frame's top row becomes the window's left column. Frames are turned and
// mouse points turned back by the same two mappings below, so a click lands
// exactly on the view point whose pixel is drawn under it.
// Pure functions; any thread.
#pragma once

#include <cstdint>

namespace platform {

struct Point {
    float x = 0;
    float y = 0;
};

class QuarterTurn {
  public:
    static constexpr int VIEW_WIDTH = 320;
    static constexpr int VIEW_HEIGHT = 480;
    static constexpr int WINDOW_WIDTH = VIEW_HEIGHT;
    static constexpr int WINDOW_HEIGHT = VIEW_WIDTH;

    // A portrait view point to the window point that shows it.
    static Point toWindow(Point view);
    // A window point (e.g. the mouse) back to the view point drawn there.
    static Point toView(Point window);
    // A direction (dx, dy) in window coordinates to the same direction in
    // view coordinates (no offset; used for tilt keys and sticks).
    static Point directionToView(Point window);

    // Turns a frame (VIEW_WIDTH x VIEW_HEIGHT words, top row first) into the
    // window's picture (WINDOW_WIDTH x WINDOW_HEIGHT words, top row first):
    // every window pixel takes the frame pixel that toView finds at its centre.
    static void turnFrame(const uint32_t* frame, uint32_t* window);
};

}  // namespace platform
