// The runtime's and the game loop's time during a run, read from the
// platform's clock. On the headless (virtual) clock currentTimeMillis counts
// from a fixed date, and the game loop's sleeps move the clock on: the clock
// holds still from the launch (events scripted for a later time wait for the
// game, and a loop's sleep waits) until the first start has ended; then,
// unless a game loop paces it, it is left to move on by itself. The service
// loop follows the virtual clock too, from the first start on: a loop's sleep
// returns only after a service pass has handed on everything the UI loop
// delivered by the new time (tilt to the sensor listeners, location fixes,
// queued touches), so each input reaches the game in the same frame on every
// run. That makes a headless run repeatable.
// Real clocks keep the wall clock for currentTimeMillis.
// install/uninstall run on the UI thread around a run, before and after the
// other threads; the rest on any thread.
#pragma once

#include <cstdint>

#include "core/LoopClock.h"

namespace platform {
class Clock;
}

class ShellClock final : public core::LoopClock {
  public:
    // 2010-01-01T00:00:00Z: the date a headless run starts at.
    static constexpr int64_t HEADLESS_EPOCH_MS = 1262304000000LL;

    int64_t nowMillis() override;
    void sleepMillis(int64_t ms) override;
    void yieldNow() override;

    static void install(platform::Clock& clock);
    static void uninstall();
    // Service thread, as the first start begins: its own sleeps (the game's
    // set-up) go on at once; other threads' wait for the end of the start.
    // From now on the service loop's passes follow a virtual clock.
    static void firstStartBegins();
    // Service thread, between two passes of its loop: waits until the next
    // pass is due (virtual clock: the UI loop caught up with a new time, or
    // the pass pause went by; otherwise the pass pause) and answers the time
    // the pass covers; servicePassEnded(that time) once the pass has run.
    static int64_t awaitServicePass();
    static void servicePassEnded(int64_t coveredMs);
    // Service thread, as its loop ends: sleeps no longer wait for its passes.
    static void serviceLoopEnded();
    // Service thread, once the first start has ended (or could not run):
    // lets the loop's sleeps go on, and lets a virtual clock run by itself
    // when no game loop is there to pace it.
    static void firstStartEnded();
    // A MIDlet that runs a loop of its own on this clock says so before it
    // starts it (the game's own loop is seen without this).
    static void gameLoopWillPace();
};
