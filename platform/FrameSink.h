// Where presented frames go. A frame is 320 x 480 portrait words, top row
// first, bytes R, G, B, A in memory. presentFrame is called on the presenting
// (game) thread; it copies the frame and never waits for the UI thread.
#pragma once

#include <cstdint>

#include "platform/QuarterTurn.h"

namespace platform {

class FrameSink {
  public:
    static constexpr int WIDTH = QuarterTurn::VIEW_WIDTH;
    static constexpr int HEIGHT = QuarterTurn::VIEW_HEIGHT;
    static constexpr int PIXELS = WIDTH * HEIGHT;

    FrameSink() = default;
    FrameSink(const FrameSink&) = delete;  // owns a window's texture or a frame folder
    FrameSink& operator=(const FrameSink&) = delete;
    virtual ~FrameSink() = default;
    virtual void presentFrame(const uint32_t* topRowFirst) = 0;
};

}  // namespace platform
