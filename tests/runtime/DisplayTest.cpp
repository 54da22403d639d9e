// The display, displayables and canvases: making a canvas current, the master
// Graphics, serial calls, repaint and flush, commands, keys.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "java/lang/IllegalArgumentException.h"
#include "java/lang/NullPointerException.h"
#include "java/lang/Runnable.h"
#include "java/lang/String.h"
#include "javax/microedition/lcdui/Alert.h"
#include "javax/microedition/lcdui/Canvas.h"
#include "javax/microedition/lcdui/Command.h"
#include "javax/microedition/lcdui/Display.h"
#include "javax/microedition/lcdui/Displayable.h"
#include "javax/microedition/lcdui/Graphics.h"
#include "javax/microedition/lcdui/Hooks.h"
#include "javax/microedition/lcdui/game/GameCanvas.h"

namespace {

using java::lang::String;
using namespace javax::microedition::lcdui;
using javax::microedition::lcdui::game::GameCanvas;

// Drives the one process-wide Display through changes of the current displayable, repaints, serial
// calls, commands and keys. The fixture gives it a frame buffer of its own and replaces the flush
// and quit hooks with lambdas working on plain globals, so tests can count what would reach the
// host. ProbeCanvas records paints and notifications, and CountingRunnable counts its runs.
// Display, Displayable and Hooks keep static state, so SetUp and TearDown both reset it.
class CountingRunnable : public java::lang::Object, public virtual java::lang::Runnable {
  public:
    void run() override { ++runs; }
    int runs = 0;
};

// Records what reaches a canvas.
class ProbeCanvas : public Canvas {
  public:
    // Overwrites clip at each paint, so it describes the latest one only.
    void paint(const JavaPtr<Graphics>& g) override {
        ++paints;
        clip = {g->getClipX(), g->getClipY(), g->getClipWidth(), g->getClipHeight()};
    }
    void showNotify() override { events += "show "; }
    void hideNotify() override { events += "hide "; }
    int paints = 0;
    std::vector<int> clip;
    // Notifications are appended in order, each with a trailing space, so one string comparison
    // checks both their number and their order.
    std::string events;
};

// The hook lambdas capture nothing, so what they read and change has to live outside the fixture.
int flushes = 0;
int displayPathCalls = 0;
bool quitting = false;

class DisplayTest : public ::testing::Test {
  protected:
    void SetUp() override {
        display = Display::getDisplay();
        master = Display::createMasterGraphics(frameBuffer.data());
        // Drops a displayable that an earlier test left current, so that each test begins with
        // none.
        display->setCurrentNonLCDUI(nullptr);
        // Uses up calls still queued by an earlier test; they would otherwise occupy slots and run
        // in the middle of this one.
        Display::runSerialCalls();
        Displayable::isInterrupted = false;
        flushes = 0;
        displayPathCalls = 0;
        quitting = false;
        Hooks::frameBufferUpdate = [] { ++flushes; };
        Hooks::quitInvoked = [] { return quitting; };
    }
    void TearDown() override {
        Hooks::frameBufferUpdate = nullptr;
        Hooks::quitInvoked = nullptr;
        Hooks::setCurrentDisplayable = nullptr;
        Displayable::isInterrupted = false;
        display->setCurrentNonLCDUI(nullptr);
        // The Graphics draws into frameBuffer, which goes away with the fixture, so it must not
        // stay registered.
        Display::setMasterGraphics(nullptr);
    }

    // Initialised at its declaration and therefore ready when SetUp passes its address on. The
    // size matches the 320 x 480 screen.
    std::vector<uint32_t> frameBuffer = std::vector<uint32_t>(320 * 480, 0xFF000000u);
    JavaPtr<Display> display;
    JavaPtr<Graphics> master;
};

TEST_F(DisplayTest, OneDisplayOfTheScreenSize) {
    EXPECT_EQ(Display::getDisplay().get(), display.get());
    JavaPtr<Canvas> c = jnew<Canvas>();
    EXPECT_EQ(c->getWidth(), 320);
    EXPECT_EQ(c->getHeight(), 480);
    EXPECT_TRUE(master->screen);
    EXPECT_EQ(master->getClipWidth(), 320);
    EXPECT_EQ(master->getClipHeight(), 480);

    EXPECT_EQ(display->getBestImageWidth(Display::ALERT), 320);
    EXPECT_EQ(display->getBestImageHeight(Display::ALERT), 320);
    EXPECT_EQ(display->getBestImageWidth(Display::LIST_ELEMENT), 12);
    // An unknown image kind is refused with an exception, while an unknown colour further down
    // simply gives 0.
    EXPECT_THROW(display->getBestImageWidth(0), java::lang::IllegalArgumentException);
    EXPECT_THROW(display->getBestImageHeight(4), java::lang::IllegalArgumentException);
    EXPECT_EQ(display->getColor(Display::COLOR_BACKGROUND), 0xCCCCCC);
    EXPECT_EQ(display->getColor(Display::COLOR_HIGHLIGHTED_BORDER), 0x0000FF);
    EXPECT_EQ(display->getColor(9), 0);
    EXPECT_EQ(display->getBorderStyle(true), Graphics::SOLID);
    EXPECT_EQ(display->getBorderStyle(false), Graphics::DOTTED);
    // 2 to the power of 24: eight bits for each of three colour parts.
    EXPECT_EQ(display->numColors(), 16777216);
    EXPECT_EQ(display->numAlphaLevels(), 256);
    EXPECT_FALSE(display->flashBacklight(100));

    // Static, so that the lambda can change it without a capture.
    static int vibrations = 0;
    Hooks::vibrate = [](int32_t) { ++vibrations; };
    // A duration of 0 reports success without calling the hook.
    EXPECT_TRUE(display->vibrate(0));
    EXPECT_EQ(vibrations, 0);
    EXPECT_TRUE(display->vibrate(200));
    EXPECT_EQ(vibrations, 1);
    // TearDown does not reset this hook, so the test has to do it.
    Hooks::vibrate = nullptr;
}

TEST_F(DisplayTest, ACurrentCanvasDrawsWithTheMasterGraphics) {
    JavaPtr<Canvas> c = jnew<Canvas>();
    EXPECT_EQ(c->getGraphics(), nullptr);
    // With this hook set, the first setCurrent leaves the change to it, so the hook itself must
    // make the displayable current.
    Hooks::setCurrentDisplayable = [](const JavaPtr<Display>& d, const JavaPtr<Displayable>& x) {
        ++displayPathCalls;
        d->setCurrentNonLCDUI(x);
    };
    display->setCurrent(c);
    EXPECT_EQ(displayPathCalls, 1);
    EXPECT_EQ(display->getCurrent(), c);
    EXPECT_EQ(Display::getMyDisplayableCanvas(), c);
    EXPECT_EQ(c->getGraphics(), master);
    EXPECT_TRUE(c->isShown());

    // Going to null and back to c does not call the hook again: the count stays at 1, yet c is
    // current.
    display->setCurrent(nullptr);
    display->setCurrent(c);
    EXPECT_EQ(displayPathCalls, 1);
    EXPECT_EQ(display->getCurrent(), c);

    // The old canvas keeps the master Graphics after another is current.
    JavaPtr<Canvas> other = jnew<Canvas>();
    display->setCurrent(other);
    EXPECT_EQ(c->getGraphics(), master);
    EXPECT_FALSE(c->isShown());
    EXPECT_TRUE(other->isShown());
}

TEST_F(DisplayTest, ADisplayableThatIsNoCanvasBecomesCurrentWithoutGraphics) {
    JavaPtr<Displayable> plain(new Displayable());
    EXPECT_TRUE(plain->isShown());  // no canvas of its own, none current
    // Unlike a canvas, a plain displayable gets no Graphics from this step. It has none until
    // handMasterGraphicsToCurrent is called.
    display->setCurrentNonLCDUI(plain);
    EXPECT_EQ(display->getCurrent(), plain);
    EXPECT_EQ(Display::getMyDisplayableCanvas(), nullptr);
    EXPECT_EQ(plain->getGraphicsRef(), nullptr);
    EXPECT_TRUE(Display::handMasterGraphicsToCurrent());
    EXPECT_EQ(plain->getGraphicsRef(), master);
}

TEST_F(DisplayTest, NothingIsShownWhileInterrupted) {
    JavaPtr<Canvas> c = jnew<Canvas>();
    display->setCurrent(c);
    // The flag is static and hides every displayable, even a new plain one that would otherwise
    // count as shown.
    Displayable::isInterrupted = true;
    EXPECT_FALSE(c->isShown());
    EXPECT_FALSE(JavaPtr<Displayable>(new Displayable())->isShown());
    // A flush during an interruption is dropped and not put off: after the second call the count
    // is 1, not 2.
    c->flushGraphics();
    EXPECT_EQ(flushes, 0);
    Displayable::isInterrupted = false;
    c->flushGraphics();
    EXPECT_EQ(flushes, 1);
}

TEST_F(DisplayTest, MasterGraphicsIsHandedToTheFirstDisplayableOnce) {
    // With nothing current there is no receiver, and the result says so.
    EXPECT_FALSE(Display::handMasterGraphicsToCurrent());
    JavaPtr<Canvas> c = jnew<Canvas>();
    display->setCurrent(c);
    // Takes away the Graphics that setCurrent gave, so that the next call has something to hand
    // over. Repeating that call is harmless.
    c->setGraphicsRef(nullptr);
    EXPECT_TRUE(Display::handMasterGraphicsToCurrent());
    EXPECT_EQ(c->getGraphics(), master);
    EXPECT_TRUE(Display::handMasterGraphicsToCurrent());
    EXPECT_EQ(c->getGraphics(), master);
}

TEST_F(DisplayTest, SerialCallsWaitInFourSlotsForTheNextRepaint) {
    JavaPtr<CountingRunnable> runnables[5];
    for (auto& r : runnables) {
        r = JavaPtr<CountingRunnable>(new CountingRunnable());
    }
    display->callSerially(runnables[0]);
    // The same object again takes no second slot. If it did, runnables[3] would find the four
    // slots full and would not run.
    display->callSerially(runnables[0]);
    for (int i = 1; i < 5; ++i) {
        // Objects 1 to 3 fill the remaining slots; number 4 finds none and is dropped without an
        // error.
        display->callSerially(runnables[i]);
    }
    // Never made current: no graphics, no paint, but the calls still run.
    JavaPtr<ProbeCanvas> c = jnew<ProbeCanvas>();
    c->repaint();
    EXPECT_EQ(c->paints, 0);
    // The flag must be down again even when the repaint had no Graphics and painted nothing.
    EXPECT_FALSE(Canvas::midRepaint);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(runnables[i]->runs, 1) << i;
    }
    EXPECT_EQ(runnables[4]->runs, 0);
    c->repaint();
    // Still 1 after a second repaint, because a call leaves its slot once it has run.
    EXPECT_EQ(runnables[0]->runs, 1);
    c->serviceRepaints();
}

TEST_F(DisplayTest, RepaintPaintsInTheClipAndFlushes) {
    JavaPtr<ProbeCanvas> c = jnew<ProbeCanvas>();
    display->setCurrent(c);
    c->repaint(10, 20, 30, 40);
    EXPECT_EQ(c->paints, 1);
    // The rectangle passed to repaint is already the clip when paint runs.
    EXPECT_EQ(c->clip, (std::vector<int>{10, 20, 30, 40}));
    EXPECT_EQ(flushes, 1);

    JavaPtr<CountingRunnable> r(new CountingRunnable());
    display->callSerially(r);
    // While quitting, a repaint neither paints nor runs serial calls. The runnable stays queued,
    // and the next SetUp clears it away.
    quitting = true;
    c->repaint();
    c->repaintReal(0, 0, 1, 1);
    EXPECT_EQ(c->paints, 1);
    EXPECT_EQ(r->runs, 0);
    EXPECT_FALSE(Canvas::midRepaint);
}

TEST_F(DisplayTest, FlushWithoutGraphicsReportsNull) {
    // This canvas is never made current, so it has no Graphics; flushing prints a line and does
    // not reach the flush hook.
    JavaPtr<GameCanvas> c = jnew<GameCanvas>(false);
    testing::internal::CaptureStdout();
    c->flushGraphics();
    // Pushes out buffered C output before the capture is read.
    std::fflush(stdout);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), ": NULL\n");
    EXPECT_EQ(flushes, 0);
}

TEST_F(DisplayTest, TheDeferredPathNotifiesAndWaitsForFulfilment) {
    JavaPtr<ProbeCanvas> a = jnew<ProbeCanvas>();
    JavaPtr<ProbeCanvas> b = jnew<ProbeCanvas>();
    display->setCurrentLCDUI(a);  // nothing current: at once
    EXPECT_EQ(display->getCurrent(), a);
    EXPECT_EQ(a->events, "show ");
    EXPECT_EQ(a->getGraphics(), master);

    // With a displayable already current, the change is only noted, and a stays current until the
    // request is fulfilled.
    display->setCurrentLCDUI(b);
    EXPECT_TRUE(Display::isSetCurrentRequested());
    EXPECT_EQ(display->getCurrent(), a);
    // Carries out the noted change: a is told it is hidden, b that it is shown, and b gets the
    // master Graphics.
    Display::fulfilSetCurrentRequest();
    EXPECT_FALSE(Display::isSetCurrentRequested());
    EXPECT_EQ(display->getCurrent(), b);
    EXPECT_EQ(a->events, "show hide ");
    EXPECT_EQ(b->events, "show ");
    EXPECT_EQ(b->getGraphics(), master);
}

TEST_F(DisplayTest, AlertsNeedADisplayableToReturnTo) {
    JavaPtr<Alert> alert(new Alert());
    JavaPtr<Alert> other(new Alert());
    JavaPtr<Canvas> c = jnew<Canvas>();
    // An alert as the return target is refused with its own exception, even though the first
    // argument is null as well. With an ordinary canvas as target, the null alert is what gets
    // reported.
    EXPECT_THROW(display->setCurrent(nullptr, other), java::lang::IllegalArgumentException);
    EXPECT_THROW(display->setCurrent(nullptr, c), java::lang::NullPointerException);
    EXPECT_THROW(display->setCurrent(alert, nullptr), java::lang::NullPointerException);
    // Nothing current: the alert would return to nothing.
    EXPECT_THROW(display->setCurrentLCDUI(alert), java::lang::NullPointerException);

    // The alert becomes current at once and remembers c as the displayable that follows it.
    display->setCurrent(alert, c);
    EXPECT_EQ(alert->nextDisplayable, c);
    EXPECT_EQ(display->getCurrent(), alert);
}

TEST_F(DisplayTest, CommandsFillEmptySlotsOrGrowTheArrayInPlace) {
    JavaPtr<Canvas> d = jnew<Canvas>();
    JavaPtr<Command> ok = jnew<Command>(JavaPtr<String>(new String("OK")), Command::OK, 1);
    JavaPtr<Command> back = jnew<Command>(JavaPtr<String>(new String("Back")), Command::BACK, 2);
    // The raw address is kept to show that adding commands changes this array object itself and
    // does not put a new one in its place.
    JArray<JavaPtr<Command>>* array = d->myCommands.get();
    EXPECT_EQ(array->length, 0);
    d->addCommand(ok);
    d->addCommand(back);
    // Adding a command that is already present changes nothing, so the length stays at 2.
    d->addCommand(ok);
    EXPECT_EQ(d->myCommands.get(), array);
    EXPECT_EQ(array->length, 2);
    // Removal leaves a null hole and does not shorten the array, so code walking it must expect
    // null entries.
    d->removeCommand(ok);
    EXPECT_EQ(array->length, 2);
    EXPECT_EQ((*array)[0], nullptr);
    // A marker value that is no valid result here, so the check below proves that the search wrote
    // the free index.
    int32_t freeSlot = 7;
    EXPECT_EQ(Displayable::findCommandIndex(d->myCommands, back, &freeSlot), 1);
    EXPECT_EQ(freeSlot, 0);
    // Goes into the hole at index 0 and does not lengthen the array.
    d->addCommand(ok);
    EXPECT_EQ(array->length, 2);
    EXPECT_EQ((*array)[0], ok);
    EXPECT_THROW(d->addCommand(nullptr), java::lang::NullPointerException);
    // Without a long label of its own, the command answers with its short one.
    EXPECT_EQ(ok->getLongLabel(), ok->getLabel());
}

TEST_F(DisplayTest, GameCanvasKeyStatesAndKeyNames) {
    JavaPtr<GameCanvas> c = jnew<GameCanvas>(true);
    // Each pressed key sets the bit of its game action: -1 adds 2 and -5 adds 256, together 258.
    c->keyPressed(-1);
    c->keyPressed(-5);
    EXPECT_EQ(c->getKeyStates(), 258);
    // Asking for the states does not clear them; a bit goes only when its key is released.
    EXPECT_EQ(c->getKeyStates(), 258);
    c->keyReleased(-1);
    EXPECT_EQ(c->getKeyStates(), 256);
    // Keys without a game action must leave the bits as they are, whether or not the key table
    // knows them.
    c->keyPressed(50);  // no action
    c->keyPressed(-8);  // a table key that is no game action
    EXPECT_EQ(c->getKeyStates(), 256);

    EXPECT_EQ(c->getGameAction(-3), Canvas::LEFT);
    EXPECT_EQ(c->getGameAction(-4), Canvas::RIGHT);
    EXPECT_EQ(c->getGameAction(-2), Canvas::DOWN);
    EXPECT_EQ(c->getGameAction(50), 0);
    EXPECT_EQ(c->getKeyCode(Canvas::UP), 0);
    auto name = [&](int code) {
        JavaPtr<String> s = c->getKeyName(code);
        // Copies the characters while s still keeps the Java string alive.
        return std::string(s->val());
    };
    // Printable keys use their character codes, so 42, 35 and 55 are named by the character
    // itself; a negative code gets an empty name.
    EXPECT_EQ(name(42), "*");
    EXPECT_EQ(name(35), "#");
    EXPECT_EQ(name(55), "7");
    EXPECT_EQ(name(-1), "");
    EXPECT_TRUE(c->hasPointerEvents());
    EXPECT_FALSE(c->hasRepeatEvents());
}

}  // namespace
