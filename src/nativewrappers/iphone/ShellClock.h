// The runtime's and the game loop's time during a run, read from the
// platform's clock. On the headless (virtual) clock currentTimeMillis counts
// from a fixed date, and the game loop's sleeps move the clock on: the clock
// holds still from the launch (events scripted for a later time wait for the
// game, and a loop's sleep waits) until the first start has ended; then,
// unless a game loop paces it, it is left to move on by itself. That makes a
// headless run repeatable.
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
    static void firstStartBegins();
    // Service thread, once the first start has ended (or could not run):
    // lets the loop's sleeps go on, and lets a virtual clock run by itself
    // when no game loop is there to pace it.
    static void firstStartEnded();
    // A MIDlet that runs a loop of its own on this clock says so before it
    // starts it (the game's own loop is seen without this).
    static void gameLoopWillPace();
};
