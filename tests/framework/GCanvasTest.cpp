// The game canvas on one thread: soft keys, the key map, key words, touch
// rotation and the full touch queue, size changes, tilt, cheats, the sound
// facade and the platform canvas's forwards.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "CanvasTestSupport.h"
#include "FakeLoopClock.h"
#include "MemoryBundle.h"
#include "core/canvas/midp20/CanvasMIDP20GameTouchscreen.h"
#include "javax/microedition/lcdui/Image.h"
#include "sensor/Accelerometer.h"
#include "sound/IQZSound.h"

namespace {

using core::ActionHandler;
using core::GCanvas;
using vx::test::addIntTable;
using vx::test::RecordingCanvas;
using vx::test::Touch;

// Feeds one RecordingCanvas through its key, pointer, size and action entry points, then lets
// processCachedEvents() or updateInput() stand for the frame and compares what the canvas
// recorded. Events only queue up until that call, so a test reads its results after it.
// takeTouches() hands out the recorded touches and empties them, which lets one canvas serve
// several cases in a row. The fixture installs an empty bundle before it makes the canvas, and
// tests add the integer tables they need themselves.
constexpr int32_t PRESS = GCanvas::TOUCH_PRESS;
constexpr int32_t DRAG = GCanvas::TOUCH_DRAG;
constexpr int32_t RELEASE = GCanvas::TOUCH_RELEASE;

// Key 1000 has the game action UP, 1001 FIRE; 1002 makes the canvas throw.
class GameActionCanvas : public javax::microedition::lcdui::Canvas {
  public:
    VX_CLASS(GameActionCanvas, Canvas, "vaultrix.test.GameActionCanvas")
    int32_t getGameAction(int32_t keyCode) override {
        // mapVKey() has to turn this exception into 0 bits: the key 1002 case below expects an
        // answer and no throw.
        if (keyCode == 1002) {
            throw java::lang::Exception();
        }
        return keyCode == 1000 ? UP : keyCode == 1001 ? FIRE : 0;
    }
};

// A tilt reader that answers set values once told to, as the real one does
// once its sensor delivered.
class FixedTiltReader : public sensor::Accelerometer {
  public:
    void getAcceleration(const Ints& out) override {
        // Until available is set, out stays exactly as the caller passed it in.
        if (available) {
            for (int32_t i = 0; i < 3; ++i) {
                out[i] = tilt[i];
            }
        }
    }
    bool available = false;
    int32_t tilt[3] = {0, 0, 0};
};

class GCanvasTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The bundle goes in before the canvas is constructed, so nothing the canvas loads can
        // come from an earlier test.
        testsupport::MemoryBundle::install({});
        canvas = jnew<RecordingCanvas>();
    }
    void TearDown() override { testsupport::MemoryBundle::install({}); }

    // Orientation o on a 320 x 480 platform canvas.
    void orient(int32_t o) {
        // The orientation comes first because the size change is applied inside
        // processCachedEvents(), under the orientation then set: 320 x 480 becomes 480 x 320 for
        // orientations 1 and 3.
        canvas->setOrientationFields(o);
        canvas->sizeChanged(320, 480);
        canvas->processCachedEvents();
    }

    // Declared before the canvas, so it registers itself with MainThread before a canvas exists
    // and is destroyed after the fixture has let go of its canvas.
    vx::test::FakeLoopClock clock;
    JavaPtr<RecordingCanvas> canvas;
};

TEST_F(GCanvasTest, EachConstructedCanvasBecomesTheInstance) {
    EXPECT_EQ(core::GCanvas::mInstance.load(), canvas.get());
    EXPECT_EQ(core::GCanvas::getGCanvasInstance().get(), canvas.get());
    // The fixture still holds the first canvas, so the instance moves on because a new one was
    // constructed and not because the old one went away.
    JavaPtr<RecordingCanvas> next = jnew<RecordingCanvas>();
    EXPECT_EQ(core::GCanvas::mInstance.load(), next.get());
    EXPECT_EQ(core::GCanvas::getGCanvasInstance().get(), next.get());
}

TEST_F(GCanvasTest, SoftKeyIsAcceptedAtMostOnceInFourFrames) {
    // The wait runs from the last accepted press. Tick 4 is accepted, 5 and 7 come too soon after
    // it, and 8 is accepted again, so the refused press at 7 did not restart the wait. Ticks 0 and
    // 3 are refused although nothing was accepted before them, as if a press had been accepted at
    // tick 0.
    const struct {
        int32_t ticks;
        int32_t softKeys;
    } cases[] = {{0, 0}, {3, 0}, {4, GCanvas::SOFT_LEFT}, {5, 0}, {7, 0}, {8, GCanvas::SOFT_LEFT}};
    for (const auto& c : cases) {
        canvas->setTicks(c.ticks);
        canvas->keyPressed(GCanvas::SOFT_LEFT_CODE);
        EXPECT_EQ(canvas->consumeSoftkeys(), c.softKeys) << "ticks " << c.ticks;
    }
    // Tick 20 is well clear of the press accepted at 8. The second consumeSoftkey() is false
    // because the first one cleared the bit.
    canvas->setTicks(20);
    canvas->keyPressed(GCanvas::SOFT_RIGHT_CODE);
    EXPECT_TRUE(canvas->consumeSoftkey(GCanvas::SOFT_RIGHT));
    EXPECT_FALSE(canvas->consumeSoftkey(GCanvas::SOFT_RIGHT));
}

TEST_F(GCanvasTest, KeyMapRowsDecideByOrientationAndFallBackToGameActions) {
    // The game action path asks the platform canvas, so keys 1000 to 1002 mean something only once
    // this one is set.
    canvas->setPlatformCanvas(jnew<GameActionCanvas>());
    // Each row holds a key code, the key bits it gives and the orientations it serves as a bit
    // mask. The first row that has the key and covers the whole mask asked for decides, even when
    // its bits are 0.
    const int32_t table = addIntTable(3, {
                                             50,
                                             0x1,
                                             0x2,  // orientation 1 only
                                             50,
                                             0x2,
                                             0x1,  // orientation 0 only
                                             1001,
                                             0,
                                             0xf,  // no bits: game action path
                                             1001,
                                             0x8,
                                             0xf,  // hidden by the row above
                                             GCanvas::PSEUDO_UP,
                                             0x80,
                                             0xf,  //
                                             GCanvas::PSEUDO_FIRE,
                                             0x400,
                                             0xf,
                                         });
    // Key 1001 finds its first row with bits 0, so the platform canvas is asked; it answers FIRE,
    // and the PSEUDO_FIRE row gives 0x400, never the 0x8 of the hidden row. Key 1000 has no row
    // and reaches 0x80 through UP. Key 99 has neither a row nor a game action and gives 0. A
    // pseudo key passed in directly is looked up like an ordinary one.
    const struct {
        int32_t key, mask, bits;
    } cases[] = {
        {50, 0x2, 0x1},
        {50, 0x1, 0x2},
        {50, 0x3, 0},  // no row holds both orientations
        {1001, 0x1, 0x400},
        {1000, 0x2, 0x80},
        {1002, 0x1, 0},
        {99, 0x1, 0},
        {GCanvas::PSEUDO_FIRE, 0x1, 0x400},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(canvas->mapVKey(table, c.key, c.mask), c.bits)
            << "key " << c.key << " mask " << c.mask;
    }
    const int32_t twoWide = addIntTable(2, {50, 0x1});
    EXPECT_EQ(canvas->mapVKey(twoWide, 50, 0x1), 0) << "a table not 3 wide counts as not loaded";
    EXPECT_EQ(canvas->mapVKey(400, 50, 0x1), 0) << "a missing table maps every key to 0";
}

TEST_F(GCanvasTest, OrientationOutsideZeroToThreeUsesTheMaskedShift) {
    // getVKey() reads the table stored under the fixed id KEY_MAP. Fillers are added until one
    // gets the id just below it, so that the next table lands on KEY_MAP; the ASSERT ends the test
    // if it lands elsewhere.
    JavaPtr<java::lang::Object> filler(new JArray<int32_t>(1));
    while (core::RM::addResource(filler, core::RM::TYPE_INTS, 1, 1) < GCanvas::KEY_MAP - 1) {
    }
    ASSERT_EQ(addIntTable(3, {50, 0x10, 0x2, 50, 0x20, 0x1}), GCanvas::KEY_MAP);
    // The orientation mask is 1 shifted by the low five bits of the orientation. 33 and -31 both
    // shift by 1, giving mask 0x2 and the first row's 0x10; 32 shifts by 0 and gives 0x20. 7 gives
    // mask 0x80, which neither row covers.
    const struct {
        int32_t orientation, bits;
    } cases[] = {{1, 0x10}, {33, 0x10}, {-31, 0x10}, {0, 0x20}, {32, 0x20}, {7, 0}};
    for (const auto& c : cases) {
        canvas->setOrientationFields(c.orientation);
        EXPECT_EQ(canvas->getVKey(50), c.bits) << "orientation " << c.orientation;
    }
}

TEST_F(GCanvasTest, KeyWordsSnapshotOncePerFrame) {
    // Presses and releases change a live word, and updateInput() takes the snapshot that isUP()
    // and its like read. A release shows one update late, so that a tap shorter than a frame is
    // still seen once.
    canvas->simulateVKeyPressTouch(0x81);
    canvas->simulateVKeyReleaseTouch(0x81);
    canvas->updateInput();
    EXPECT_TRUE(canvas->isUP()) << "pressed and released within a frame shows in that frame";
    canvas->updateInput();
    EXPECT_FALSE(canvas->isUP()) << "and is gone in the next";

    canvas->simulateVKeyPressTouch(0x410);
    canvas->updateInput();
    // consumeFIRE() takes both bits of 0x410 out of the live word. isFIRE() still reads this
    // frame's snapshot, while anyKey() reads the live word and is already false.
    EXPECT_TRUE(canvas->consumeFIRE());
    EXPECT_TRUE(canvas->isFIRE()) << "consume clears only the live word";
    EXPECT_FALSE(canvas->anyKey());
    canvas->updateInput();
    EXPECT_FALSE(canvas->consumeFIRE());

    canvas->executeAction(ActionHandler::createAction(GCanvas::ACTION_PRESS_KEYS, 0x2));
    canvas->updateInput();
    EXPECT_TRUE(canvas->isSingleKeyPressed(0x2));
    // The press was in the snapshot before, yet the release still leaves RIGHT set for one more
    // update; the key word is empty only after the second.
    canvas->executeAction(ActionHandler::createAction(GCanvas::ACTION_RELEASE_KEYS, 0x2));
    canvas->updateInput();
    EXPECT_TRUE(canvas->isRIGHT());
    canvas->updateInput();
    EXPECT_EQ(canvas->getKeyStates(), 0);
}

TEST_F(GCanvasTest, TouchesAndScreenSizeTurnWithTheOrientation) {
    // The point (10, 20) on the 320 x 480 platform canvas turns into (y, 320 - x) = (20, 310) for
    // orientation 1, (320 - x, 480 - y) = (310, 460) for 2 and (480 - y, x) = (460, 10) for 3.
    const struct {
        int32_t orientation, width, height;
        Touch queued;
    } cases[] = {
        {0, 320, 480, {PRESS, 10, 20}},
        {1, 480, 320, {PRESS, 20, 310}},
        {2, 320, 480, {PRESS, 310, 460}},
        {3, 480, 320, {PRESS, 460, 10}},
    };
    for (const auto& c : cases) {
        orient(c.orientation);
        EXPECT_EQ(canvas->getScreenWidth(), c.width) << c.orientation;
        EXPECT_EQ(canvas->getScreenHeight(), c.height) << c.orientation;
        // isLandscape() goes by the orientation being other than 0 and not by the longer side: it
        // is true for orientation 2 as well, whose screen stays 320 x 480.
        EXPECT_EQ(canvas->isLandscape(), c.orientation != 0);
        canvas->pointerPressed(10, 20);
        canvas->processCachedEvents();
        EXPECT_EQ(canvas->takeTouches(), std::vector<Touch>{c.queued})
            << "orientation " << c.orientation;
    }
    orient(1);
    canvas->setOrientationFields(5);
    EXPECT_EQ(canvas->getScreenWidth(), 480) << "orientation 5 changes no size";
    canvas->pointerReleased(10, 20);
    canvas->processCachedEvents();
    EXPECT_EQ(canvas->takeTouches(), (std::vector<Touch>{{RELEASE, 10, 20}}))
        << "and turns nothing";
}

TEST_F(GCanvasTest, SizeChangesBeforeAFrameCoalesce) {
    orient(0);
    // orient() has already recorded a size, which would otherwise be counted with the ones under
    // test.
    canvas->sizes.clear();
    canvas->sizeChanged(100, 200);
    canvas->sizeChanged(300, 400);
    canvas->processCachedEvents();
    EXPECT_EQ(canvas->sizes, (std::vector<std::pair<int32_t, int32_t>>{{300, 400}}));
    canvas->sizeChanged(300, 400);
    canvas->processCachedEvents();
    EXPECT_EQ(canvas->sizes.size(), 1u) << "the current size again calls no screenSizeChanged";
    // 5 is not an orientation the canvas sizes itself for, so 1 x 2 is not taken and the width
    // stays 300.
    canvas->setScreenSize(5, 1, 2);
    EXPECT_EQ(canvas->getScreenWidth(), 300);
}

// The full-queue rules: a queue of 63 events (the last slot kept for a
// release) or 64, then the events that arrive, then what the frame delivers
// at the tail.
TEST_F(GCanvasTest, FullQueueKeepsEveryDeliveredPressWithItsRelease) {
    struct Case {
        const char* name;
        std::vector<Touch> prefill;  // ends the full queue
        std::vector<Touch> arriving;
        std::vector<Touch> tail;  // last events delivered
        size_t delivered;
    };
    // Builds a gesture of exactly total events: one press, as many drags as are needed, then end.
    // full(63, {}) is the press and 62 drags. The prefill passes through the queue's own rules, so
    // a total of 64 works only if end closes with a release, which may take the kept slot.
    auto full = [](int32_t total, std::vector<Touch> end) {
        std::vector<Touch> events{{PRESS, 0, 0}};
        while (events.size() + end.size() < static_cast<size_t>(total)) {
            events.push_back({DRAG, 1, 1});
        }
        events.insert(events.end(), end.begin(), end.end());
        return events;
    };
    // With 63 events queued, a drag at the tail is overwritten and the count stays 63. When the
    // tail is a press or a release there is nothing to overwrite: a new press is dropped together
    // with what follows it up to its release, and a drag is dropped alone. In the fourth case the
    // drag to (4, 4) is lost, but the release belongs to a queued press and becomes event 64.
    const Case cases[] = {
        {"a new drag replaces a drag at the tail",
         full(63, {}),
         {{DRAG, 5, 5}},
         {{DRAG, 1, 1}, {DRAG, 5, 5}},
         63},
        {"a release replaces a drag at the tail",
         full(63, {}),
         {{RELEASE, 6, 6}},
         {{DRAG, 1, 1}, {RELEASE, 6, 6}},
         63},
        {"a press is dropped with its drags and its release",
         full(63, {{RELEASE, 2, 2}}),
         {{PRESS, 7, 7}, {DRAG, 8, 8}, {RELEASE, 9, 9}},
         {{DRAG, 1, 1}, {RELEASE, 2, 2}},
         63},
        {"a release takes the kept slot",
         full(63, {{RELEASE, 2, 2}, {PRESS, 3, 3}}),
         {{DRAG, 4, 4}, {RELEASE, 5, 5}},
         {{PRESS, 3, 3}, {RELEASE, 5, 5}},
         64},
        {"a full queue drops a press and its release",
         full(64, {{RELEASE, 2, 2}, {PRESS, 3, 3}, {RELEASE, 4, 4}}),
         {{PRESS, 7, 7}, {RELEASE, 8, 8}},
         {{PRESS, 3, 3}, {RELEASE, 4, 4}},
         64},
    };
    // The canvas is shared by the cases, so each has to leave the queue drained and no dropped
    // gesture open; where a press is dropped, its release arrives in the same case.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const Touch& t : c.prefill) {
            canvas->queueTouchscreenEvent(t.type, t.x, t.y);
        }
        for (const Touch& t : c.arriving) {
            canvas->queueTouchscreenEvent(t.type, t.x, t.y);
        }
        EXPECT_LE(canvas->getQueuedTouchCount(), GCanvas::TOUCH_QUEUE_EVENTS);
        canvas->processCachedEvents();
        std::vector<Touch> got = canvas->takeTouches();
        // An ASSERT, because the next line steps back from the end by the length of the tail and
        // would leave the vector if too few events had come.
        ASSERT_EQ(got.size(), c.delivered);
        EXPECT_EQ(std::vector<Touch>(got.end() - static_cast<long>(c.tail.size()), got.end()),
                  c.tail);
    }
}

TEST_F(GCanvasTest, ReleaseOfADroppedPressIsDroppedAfterTheQueueEmpties) {
    // 31 presses with their releases make 62 events and the drag below makes 63, so only the slot
    // kept for a release is left when the press at 100 arrives, and that press is dropped.
    for (int32_t i = 0; i < 31; ++i) {
        canvas->pointerPressed(i, 0);
        canvas->pointerReleased(i, 0);
    }
    canvas->pointerDragged(0, 0);  // 63 events, the tail not a drag of this gesture
    canvas->pointerPressed(100, 0);
    canvas->processCachedEvents();
    EXPECT_EQ(canvas->takeTouches().size(), 63u);
    // The queue is empty by now, so these two are dropped not for lack of room but because their
    // press never got in. The release at 102 ends the dropped gesture, and the press at 103 is
    // taken normally.
    canvas->pointerDragged(101, 0);
    canvas->pointerReleased(102, 0);
    canvas->pointerPressed(103, 0);
    canvas->pointerReleased(104, 0);
    canvas->processCachedEvents();
    EXPECT_EQ(canvas->takeTouches(), (std::vector<Touch>{{PRESS, 103, 0}, {RELEASE, 104, 0}}));
}

TEST_F(GCanvasTest, TiltTurnsWithThePhysicalOrientation) {
    JavaPtr<FixedTiltReader> reader = jnew<FixedTiltReader>();
    canvas->setAccelerometer(reader);
    canvas->processCachedEvents();
    EXPECT_EQ(canvas->tilt, (std::vector<int32_t>{0, 0, 0}))
        << "an unavailable sensor leaves the values";
    reader->available = true;
    // Three different values other than 0, so that a swapped axis or a changed sign shows in the
    // result.
    reader->tilt[0] = 3;
    reader->tilt[1] = 5;
    reader->tilt[2] = 7;
    // From {3, 5, 7}, orientation 1 swaps x and y, 2 negates y, and 3 swaps them and negates the
    // new y, giving {5, -3, 7}. z never changes, and an orientation outside 0 to 3 is treated like
    // 0.
    const struct {
        int32_t orientation;
        std::vector<int32_t> tilt;
    } cases[] = {{0, {3, 5, 7}}, {1, {5, 3, 7}}, {2, {3, -5, 7}}, {3, {5, -3, 7}}, {9, {3, 5, 7}}};
    for (const auto& c : cases) {
        canvas->setOrientationFields(c.orientation);
        canvas->processCachedEvents();
        EXPECT_EQ(canvas->tilt, c.tilt) << "orientation " << c.orientation;
    }
}

TEST_F(GCanvasTest, PendingPauseRunsAfterTheSizeChangeAndBeforeTouches) {
    // The three requests are made in the reverse of the expected order, so the log can only match
    // if the frame sets the order itself.
    canvas->pointerPressed(1, 1);
    canvas->requestPause();
    canvas->sizeChanged(320, 480);
    canvas->log.clear();
    canvas->processCachedEvents();
    EXPECT_EQ(canvas->log, (std::vector<std::string>{"size", "pause", "touch"}));
    canvas->log.clear();
    canvas->processCachedEvents();
    EXPECT_TRUE(canvas->log.empty()) << "the pause runs once";
}

TEST_F(GCanvasTest, CheatsSwitchOnceAndIgnoreNumbersOutsideTheWord) {
    using A = ActionHandler;
    // Row n serves cheat n: column 6 runs when it is switched on, column 7 when it is switched
    // off. In row 0 these are the switching actions 3 and 4 themselves, and the entry must not
    // switch a second time. Row 1 names other actions, so there the entry does the switching on
    // its own.
    const int32_t table = addIntTable(8, {
                                             0,
                                             0,
                                             0,
                                             0,
                                             0,
                                             0,
                                             A::createAction(3, 0),
                                             A::createAction(4, 0),  //
                                             0,
                                             0,
                                             0,
                                             0,
                                             0,
                                             0,
                                             A::createAction(6, 0x10),
                                             A::createAction(7, 0x10),
                                         });
    canvas->setCheats(table);
    canvas->handleCheatEntered(0);
    EXPECT_TRUE(canvas->isCheatActive(0));
    EXPECT_EQ(canvas->actions, (std::vector<int32_t>{A::createAction(3, 0)}))
        << "switched on once, not twice";
    canvas->handleCheatEntered(0);
    EXPECT_FALSE(canvas->isCheatActive(0));

    canvas->handleCheatEntered(1);
    EXPECT_TRUE(canvas->isCheatActive(1));
    EXPECT_TRUE(canvas->anyKey()) << "the column-6 action ran after the switch";
    EXPECT_TRUE(canvas->evaluateCondition(A::createCondition(GCanvas::CONDITION_CHEAT_ACTIVE, 1)));

    // Cheat 0 is off again and cheat 1 is on, so bit 1 is the whole cheat word from here to the
    // loop that checks all 32.
    const int32_t before = 1 << 1;
    for (int32_t n : {32, -1, 1000}) {
        canvas->executeAction(A::createAction(3, n));
        canvas->executeAction(A::createAction(5, n));
        EXPECT_FALSE(canvas->isCheatActive(n)) << n;
    }
    // Cut to five bits, 33 would be 1 and would switch off the one cheat that is on; the loop
    // below would then find bit 1 missing.
    canvas->executeAction(A::createAction(4, 33));
    canvas->handleCheatEntered(2);  // beyond the table's two rows
    for (int32_t n = 0; n < 32; ++n) {
        EXPECT_EQ(canvas->isCheatActive(n), ((before >> n) & 1) != 0) << n;
    }

    JavaPtr<RecordingCanvas> other = jnew<RecordingCanvas>();
    // All seven columns switch cheat 0 on, so reading the action from whichever column would show.
    other->setCheats(addIntTable(7, std::vector<int32_t>(7, A::createAction(3, 0))));
    other->handleCheatEntered(0);
    EXPECT_FALSE(other->isCheatActive(0)) << "a table not 8 wide counts as not loaded";
}

// A row whose actions name cheat entry itself, on entry and on switching on,
// runs once: the nested entries are ignored while the entry runs, and the
// next entry is honoured again.
TEST_F(GCanvasTest, CheatRowNamingCheatEntryRunsOnce) {
    using A = ActionHandler;
    const int32_t enter = A::createAction(GCanvas::ACTION_CHEAT_ENTERED, 0);
    // Column 5 runs on entry. Here it and column 6 both enter cheat 0 again, which would never end
    // if nested entries were carried out.
    const int32_t table = addIntTable(8, {0, 0, 0, 0, 0, enter, enter, A::createAction(4, 0)});
    canvas->setCheats(table);
    canvas->handleCheatEntered(0);
    EXPECT_TRUE(canvas->isCheatActive(0));
    // This is the order within one entry: the column 5 action, the switch itself, then the column
    // 6 action. Both nested entries are recorded as actions but switch nothing, otherwise a 4 for
    // cheat 0 would appear.
    EXPECT_EQ(canvas->actions,
              (std::vector<int32_t>{GCanvas::ACTION_CHEAT_ENTERED, A::createAction(3, 0), enter}));
    canvas->actions.clear();
    canvas->executeAction(enter);
    EXPECT_FALSE(canvas->isCheatActive(0)) << "an entry from outside still switches";
}

TEST_F(GCanvasTest, BackBufferIsMadeOnlyWhenItsSizeChanges) {
    EXPECT_EQ(canvas->backBufferImage(), nullptr);
    canvas->createBackbuffer(40, 30);
    JavaPtr<javax::microedition::lcdui::Image> first = canvas->backBufferImage();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->getWidth(), 40);
    EXPECT_EQ(first->getHeight(), 30);
    EXPECT_NE(canvas->backBufferGraphicsOf(), nullptr);
    canvas->createBackbuffer(40, 30);
    EXPECT_EQ(canvas->backBufferImage(), first);
    // The same two numbers exchanged: the pixel count is equal, so width and height have to be
    // compared one by one.
    canvas->createBackbuffer(30, 40);
    EXPECT_NE(canvas->backBufferImage(), first);
    EXPECT_EQ(canvas->backBufferImage()->getWidth(), 30);
    // getBackBuffer() answers null even though an image exists by now; the test reaches the image
    // through backBufferImage().
    EXPECT_EQ(canvas->getBackBuffer(), nullptr);
}

// Appends each call with its arguments to one string, so that a single comparison checks the
// calls, their arguments and their order.
class RecordingSound : public java::lang::Object, public virtual sound::IQZSound {
  public:
    VX_CLASS_ID("vaultrix.test.RecordingSound")
    void* castAsTypeID(int32_t id) override {
        if (id == getClassTypeID()) {
            return this;
        }
        // The cast is needed because the result travels as a void pointer: IQZSound is a virtual
        // base and may sit at another address than the object, so a plain this could be read as
        // the wrong type.
        if (id == IQZSound::getClassTypeID()) {
            return static_cast<IQZSound*>(this);
        }
        return Object::castAsTypeID(id);
    }
    void initialize(int32_t t) override { log += "initialize " + std::to_string(t) + ";"; }
    void shutDown() override { log += "shutDown;"; }
    void play(int32_t id) override { log += "play " + std::to_string(id) + ";"; }
    void forcePlay(int32_t id) override { log += "forcePlay " + std::to_string(id) + ";"; }
    void mute(int32_t id, bool on) override {
        log += "mute " + std::to_string(id) + (on ? " on;" : " off;");
    }
    void stop() override { log += "stop;"; }
    void stop(int32_t id) override { log += "stop " + std::to_string(id) + ";"; }
    void pause() override { log += "pause;"; }
    void pause(int32_t id) override { log += "pause " + std::to_string(id) + ";"; }
    void setMute(bool on) override { log += on ? "setMute on;" : "setMute off;"; }
    void playSolo(int32_t id) override { log += "playSolo " + std::to_string(id) + ";"; }
    void externalPause() override { log += "externalPause;"; }
    void tick() override { log += "tick;"; }
    std::string log;
};

// The numbers 1 to 7 differ, so that a forward to the wrong method or with the wrong argument
// shows in the log. Some calls arrive under another name: setSoundEnabled(false) as setMute(true),
// forceStopSound() as externalPause() and onExitGame() as shutDown().
void driveSound(GCanvas& c) {
    c.setSoundData(1);
    c.playSound(2);
    c.forceSound(3);
    c.playSoundSolo(4);
    c.muteSound(5, true);
    c.stopSound();
    c.stopSound(6);
    c.pauseSound();
    c.pauseSound(7);
    c.setSoundEnabled(false);
    c.forceStopSound();
    c.tickSound();
    c.onExitGame();
}

TEST_F(GCanvasTest, SoundFacadeReachesTheSoundObjectOnlyWhenThereIsOne) {
    driveSound(*canvas);  // no sound class registered: nothing happens
    JavaPtr<RecordingSound> sound(new RecordingSound());
    canvas->setSound(JavaPtr<sound::IQZSound>(sound));
    driveSound(*canvas);
    EXPECT_EQ(
        sound->log,
        "initialize 1;play 2;forcePlay 3;playSolo 4;mute 5 on;stop;stop 6;pause;pause 7;setMute on;"
        "externalPause;tick;shutDown;");
}

TEST_F(GCanvasTest, PlatformCanvasDropsEventsUntilItHasAListenerThenForwards) {
    using core::canvas::midp20::CanvasMIDP20GameTouchscreen;
    JavaPtr<CanvasMIDP20GameTouchscreen> platform = jnew<CanvasMIDP20GameTouchscreen>();
    EXPECT_NE(JavaPtr<core::IQZCanvas>(platform), nullptr);
    EXPECT_NE(JavaPtr<javax::microedition::lcdui::game::GameCanvas>(platform), nullptr);
    // Neither event may be kept for later: had the press been queued, the frame after
    // setListener() would deliver it and takeTouches() would not be empty.
    platform->pointerPressed(1, 2);
    platform->keyPressed(50);
    platform->setListener(JavaPtr<GCanvas>(canvas));
    canvas->processCachedEvents();
    EXPECT_TRUE(canvas->takeTouches().empty());
    EXPECT_EQ(
        canvas->reported,
        (std::vector<std::pair<int32_t, int32_t>>{{platform->getWidth(), platform->getHeight()}}))
        << "setListener reports the size at once";
    platform->pointerPressed(1, 2);
    platform->pointerDragged(3, 4);
    platform->pointerReleased(5, 6);
    canvas->processCachedEvents();
    EXPECT_EQ(canvas->takeTouches(),
              (std::vector<Touch>{{PRESS, 1, 2}, {DRAG, 3, 4}, {RELEASE, 5, 6}}));
}

}  // namespace
