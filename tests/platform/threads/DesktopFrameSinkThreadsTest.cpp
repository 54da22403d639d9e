// The desktop frame sink: a presenter racing the UI thread hands over whole
// frames only, newest first, and never waits for the reader.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

#include "platform/DesktopFrameSink.h"

using platform::DesktopFrameSink;
using platform::FrameSink;

TEST(DesktopFrameSink, ReaderSeesWholeFramesInOrderAndTheLastOne) {
    DesktopFrameSink sink;
    constexpr uint32_t FRAMES = 200;
    std::thread presenter([&] {
        std::vector<uint32_t> frame(FrameSink::PIXELS);
        for (uint32_t n = 1; n <= FRAMES; ++n) {
            std::fill(frame.begin(), frame.end(), n);
            sink.presentFrame(frame.data());
        }
    });
    uint32_t last = 0;
    while (last != FRAMES) {
        const uint32_t* frame = sink.takeLatest();
        if (frame == nullptr) {
            std::this_thread::yield();
            continue;
        }
        uint32_t value = frame[0];
        ASSERT_GT(value, last) << "an older frame after a newer one";
        ASSERT_TRUE(std::all_of(frame, frame + FrameSink::PIXELS,
                                [value](uint32_t pixel) { return pixel == value; }))
            << "frame " << value << " torn";
        last = value;
    }
    presenter.join();
    EXPECT_EQ(sink.takeLatest(), nullptr);  // nothing new since
}
