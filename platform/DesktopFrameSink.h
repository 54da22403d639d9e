// The desktop FrameSink: three frame buffers handed over by atomic exchange,
// so the presenting thread never waits and never writes the buffer the UI
// thread reads; the latest frame wins (older unshown ones are dropped). The
// UI thread takes the newest frame with takeLatest (it looks every display
// refresh) and turns it into the window's texture. presentFrame may run while
// the UI thread is blocked (e.g. during termination) and touches nothing else.
#pragma once

#include <array>
#include <atomic>
#include <vector>

#include "platform/FrameSink.h"

namespace platform {

class DesktopFrameSink : public FrameSink {
  public:
    DesktopFrameSink();

    // Presenting thread.
    void presentFrame(const uint32_t* topRowFirst) override;
    // UI thread: answers the newest frame, or null when none came since the
    // last call. The pointer stays valid until the next call.
    const uint32_t* takeLatest();

  private:
    static constexpr unsigned FRESH = 4;  // flag bit beside the 2-bit index

    std::array<std::vector<uint32_t>, 3> buffers_;
    unsigned back_ = 0;                // presenting thread only
    std::atomic<unsigned> middle_{1};  // index | FRESH
    unsigned front_ = 2;               // UI thread only
};

}  // namespace platform
