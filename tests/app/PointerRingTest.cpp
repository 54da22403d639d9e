// The touch ring of the threaded-input mode: touches come out in the order
// they went in, with their coordinates; a full ring keeps its last slot for a
// release and drops a press together with its drags and its release.
#include <gtest/gtest.h>
#include <pthread.h>

#include <atomic>
#include <string>
#include <vector>

#include "ShellHarness.h"
#include "javax/microedition/lcdui/DisplayModes.h"
#include "nativewrappers/iphone/PointerRing.h"
#include "nativewrappers/iphone/xyzLauncher.h"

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

namespace {

// Fills the ring with a press at (1, 1) and drags at (1, 1), (2, 2), ...
// until a drag is refused; answers how many touches it took.
int fillWithAGesture(PointerRing& ring) {
    EXPECT_TRUE(ring.store(PointerRing::PRESSED, 1, 1));
    int stored = 1;
    while (ring.store(PointerRing::DRAGGED, stored, stored)) {
        ++stored;
    }
    return stored;
}

}  // namespace

TEST(PointerRing, AFullRingKeepsItsLastSlotForTheReleaseAndHolds1024) {
    PointerRing ring;
    EXPECT_EQ(fillWithAGesture(ring), PointerRing::CAPACITY - 1);
    EXPECT_TRUE(ring.store(PointerRing::RELEASED, 5, 6)) << "the release still ends the gesture";
    EXPECT_EQ(ring.waiting(), PointerRing::CAPACITY);
    EXPECT_FALSE(ring.store(PointerRing::RELEASED, 8, 8));
    std::vector<std::string> out = drainRing(ring);
    ASSERT_EQ(out.size(), size_t(PointerRing::CAPACITY));
    EXPECT_EQ(out.front(), "1 1 1");
    EXPECT_EQ(out[out.size() - 2], "2 1022 1022");
    EXPECT_EQ(out.back(), "3 5 6");
    EXPECT_TRUE(ring.store(PointerRing::PRESSED, 9, 9)) << "room again once delivered";
}

TEST(PointerRing, APressWithoutRoomIsDroppedWithItsDragsAndItsRelease) {
    PointerRing ring;
    fillWithAGesture(ring);
    EXPECT_TRUE(ring.store(PointerRing::RELEASED, 5, 6));
    EXPECT_FALSE(ring.store(PointerRing::PRESSED, 7, 7));
    EXPECT_FALSE(ring.store(PointerRing::DRAGGED, 8, 8));
    EXPECT_EQ(drainRing(ring).back(), "3 5 6");
    // Room again, but the dropped press's drags and release are not taken:
    // no release arrives without its press.
    EXPECT_FALSE(ring.store(PointerRing::DRAGGED, 9, 9));
    EXPECT_FALSE(ring.store(PointerRing::RELEASED, 10, 10));
    EXPECT_TRUE(ring.store(PointerRing::PRESSED, 11, 11));
    EXPECT_TRUE(ring.store(PointerRing::RELEASED, 12, 12));
    EXPECT_EQ(drainRing(ring), (std::vector<std::string>{"1 11 11", "3 12 12"}));
    // A press after a release that was lost too starts a new gesture.
    fillWithAGesture(ring);
    EXPECT_FALSE(ring.store(PointerRing::PRESSED, 12, 12));
    drainRing(ring);
    EXPECT_TRUE(ring.store(PointerRing::PRESSED, 13, 13));
    EXPECT_EQ(drainRing(ring), (std::vector<std::string>{"1 13 13"}));
}

// The whole shell with the threaded-input mode: a scripted gesture reaches
// the demo canvas on the MIDlet (service) thread, in order, with its points.
TEST(PointerRingShell, AScriptedGestureArrivesInOrderOnTheMIDletThread) {
    using namespace shelltest;
    javax::microedition::lcdui::DisplayModes::threadedInputs = true;
    ShellDirs dirs;
    Scenario scenario;
    std::atomic<int> pressesOnTheMIDletThread{0};
    std::atomic<int> presses{0};
    scenario.pressed = [&](int32_t, int32_t) {
        presses.fetch_add(1);
        if (pthread_equal(pthread_self(), startapp_thread_id)) {
            pressesOnTheMIDletThread.fetch_add(1);
        }
    };
    ShellRun run;
    run.script =
        "600 touch down 10 20\n"
        "650 touch move 100 200\n"
        "700 touch move 101 201\n"
        "750 touch up 300 470\n"
        "1200 terminate\n";
    EXPECT_EQ(run.run(scenario, dirs), 0);
    javax::microedition::lcdui::DisplayModes::restoreDefaults();
    EXPECT_EQ(scenario.journal.only({"P ", "D ", "R "}),
              (std::vector<std::string>{"P 10 20", "D 100 200", "D 101 201", "R 300 470"}));
    EXPECT_EQ(presses.load(), 1);
    EXPECT_EQ(pressesOnTheMIDletThread.load(), 1);
}
