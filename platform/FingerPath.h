// The mouse as a finger on a touch screen: the pointer's path while the
// button is held becomes drag samples spaced evenly along it, one every
// SPACING pixels of the 480 x 320 window, whatever the mouse's report rate
// and the hand's pace. A jump longer than the spacing between two reports is
// filled with samples on the straight line between them; a shorter move waits
// until the distance is reached. So a stroke gives the touch samples a finger
// would, and the gesture recogniser, which takes a direction step every few
// samples, sees the same stroke from a 60 Hz mouse as from a 1000 Hz one.
// Window pixels in, window pixels out (floats); one per held button; UI
// thread only.
#pragma once

#include <functional>

#include "platform/QuarterTurn.h"

namespace platform {

class FingerPath {
  public:
    // Pixels of the 480 x 320 window between two samples: the trick strokes'
    // recognition is flattest over report rates and drawing times at 8.
    static constexpr double SPACING = 8.0;

    using Sample = std::function<void(Point window)>;

    // The button went down at `at`: the path starts there.
    void press(Point at);
    // The pointer reported `at`: every sample the path now reaches, in order.
    void moveTo(Point at, const Sample& sample);
    // The button came up at `at`: the path is followed there first, so the
    // finger lifts where the button did.
    void release(Point at, const Sample& sample);

  private:
    double sampleX_ = 0;  // the last sample (or the press point)
    double sampleY_ = 0;
    double pointerX_ = 0;  // the pointer's last report
    double pointerY_ = 0;
};

}  // namespace platform
