// The touch ring between two threads: a flood of 2,000 touches from a writer
// while a reader drains reaches the reader whole and in order.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "nativewrappers/iphone/PointerRing.h"

using nativewrappers::iphone::PointerRing;

TEST(PointerRingThreads, AFloodOfTouchesArrivesWholeAndInOrder) {
    constexpr int TOUCHES = 2000;
    PointerRing ring;
    std::thread writer([&] {
        for (int i = 0; i < TOUCHES; ++i) {
            const int8_t kind = i % 3 == 0   ? PointerRing::PRESSED
                                : i % 3 == 1 ? PointerRing::DRAGGED
                                             : PointerRing::RELEASED;
            while (!ring.store(kind, i, -i)) {
                std::this_thread::yield();  // full: wait for the reader
            }
        }
    });
    std::vector<int> seen;
    bool whole = true;
    while (seen.size() < size_t(TOUCHES)) {
        ring.deliver([&](int8_t kind, int32_t x, int32_t y) {
            whole = whole && y == -x && kind == (x % 3) + 1;
            seen.push_back(x);
        });
        std::this_thread::yield();
    }
    writer.join();
    EXPECT_TRUE(whole);
    for (int i = 0; i < TOUCHES; ++i) {
        ASSERT_EQ(seen[size_t(i)], i);
    }
}
