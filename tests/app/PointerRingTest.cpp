// The touch ring of the threaded-input mode: touches come out in the order
// they went in, with their coordinates; a full ring drops the newest touch
// but still takes a release.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "nativewrappers/iphone/PointerRing.h"

using nativewrappers::iphone::PointerRing;

namespace {

std::vector<std::string> drainRing(PointerRing& ring) {
    std::vector<std::string> out;
    ring.deliver([&](int8_t kind, int32_t x, int32_t y) {
        out.push_back(std::to_string(kind) + " " + std::to_string(x) + " " + std::to_string(y));
    });
    return out;
}

}  // namespace

TEST(PointerRing, DownDragUpComeOutInOrderWithTheirCoordinatesAcrossTheWrap) {
    PointerRing ring;
    // Move the positions near the end of the ring first, so the gesture wraps.
    for (int i = 0; i < PointerRing::CAPACITY - 2; ++i) {
        ASSERT_TRUE(ring.store(PointerRing::DRAGGED, i, i));
    }
    EXPECT_EQ(drainRing(ring).size(), size_t(PointerRing::CAPACITY - 2));
    EXPECT_TRUE(ring.store(PointerRing::PRESSED, 10, 20));
    EXPECT_TRUE(ring.store(PointerRing::DRAGGED, 30, 40));
    EXPECT_TRUE(ring.store(PointerRing::DRAGGED, 31, 41));
    EXPECT_TRUE(ring.store(PointerRing::RELEASED, 32, 42));
    EXPECT_EQ(ring.waiting(), 4);
    EXPECT_EQ(drainRing(ring),
              (std::vector<std::string>{"1 10 20", "2 30 40", "2 31 41", "3 32 42"}));
    EXPECT_EQ(ring.waiting(), 0);
    EXPECT_TRUE(drainRing(ring).empty());
}

TEST(PointerRing, AFullRingDropsTheNewestTouchButTakesARelease) {
    PointerRing ring;
    ASSERT_TRUE(ring.store(PointerRing::PRESSED, 1, 1));
    int stored = 1;
    while (ring.store(PointerRing::DRAGGED, stored, stored)) {
        ++stored;
    }
    EXPECT_EQ(stored, PointerRing::CAPACITY - 2);
    EXPECT_FALSE(ring.store(PointerRing::PRESSED, 7, 7)) << "a press is dropped too";
    EXPECT_TRUE(ring.store(PointerRing::RELEASED, 5, 6)) << "the release still ends the gesture";
    EXPECT_FALSE(ring.store(PointerRing::RELEASED, 8, 8));
    std::vector<std::string> out = drainRing(ring);
    ASSERT_EQ(out.size(), size_t(PointerRing::CAPACITY - 1));
    EXPECT_EQ(out.front(), "1 1 1");
    EXPECT_EQ(out[out.size() - 2], "2 1021 1021");
    EXPECT_EQ(out.back(), "3 5 6");
    EXPECT_TRUE(ring.store(PointerRing::PRESSED, 9, 9)) << "room again once delivered";
}
