/*
 * Drives an application without a window by playing a script of timed events against its clock.
 * open connects the clock and the termination signals to the main queue, run loops until
 * termination begins, and close undoes open. Each turn of run takes one time, delivers what is due
 * by it through deliverDue and deliver, and then either jumps a virtual clock forward or waits.
 * next_ is the index of the first event not yet delivered; it only moves forward, so the events
 * must be sorted by time.
 */
#include "platform/HeadlessBackend.h"

#include <algorithm>

#include "platform/Application.h"
#include "platform/AudioSession.h"
#include "platform/HeadlessFrameSink.h"
#include "platform/Log.h"

namespace platform {

// Has nothing that reports a failure, so the error string stays unused. Both callbacks hold
// references to the application or its queue, which is why close must drop them before the
// application goes away.
bool HeadlessBackend::open(Application& application, std::string&) {
    MainQueue& queue = application.mainQueue();
    application.clock().attachFollower([&queue] { queue.wake(); });
    signals_ = std::make_unique<TerminationSignals>([&application](int number) {
        Log::write("%s: ending the run", number == SIGINT ? "SIGINT" : "SIGTERM");
        application.requestTermination();
    });
    return true;
}

void HeadlessBackend::run(Application& application) {
    MainQueue& queue = application.mainQueue();
    Clock& clock = application.clock();
    const auto& events = application.options().script.events();
    while (!application.terminationBegan()) {
        queue.runPosted();
        // One reading serves the whole turn. If the clock moves on during delivery, acknowledge
        // still names only the time that was really dealt with.
        int64_t now = clock.nowMillis();
        deliverDue(application, now);
        // Also true on the first turn for a script with no events, which then ends the run at
        // once.
        if (next_ == events.size() && application.options().terminateAfterScript) {
            application.terminate();
        }
        clock.acknowledge(now);
        if (application.terminationBegan()) {
            break;
        }
        // Work posted during delivery must run before the loop sleeps or moves virtual time, as it
        // may add an earlier timer.
        if (queue.hasPosted()) {
            continue;
        }
        std::optional<int64_t> next = nextDue(application);
        if (clock.isVirtual()) {
            // With the clock at 0 and the next event at 500, the clock jumps to 500 and the next
            // turn delivers it with no real waiting. A paced clock, or nothing due, waits for a
            // wake-up instead.
            if (!clock.paced() && next) {
                clock.advanceTo(*next);
                continue;
            }
            // No deadline is given, because waiting does not make virtual time pass.
            queue.waitForWork(std::nullopt);
        } else {
            queue.waitForWork(next);
        }
    }
}

void HeadlessBackend::close(Application& application) {
    signals_.reset();
    application.clock().releaseFollower();
}

// The next timer is read anew each round, since whatever was just delivered may have added or
// removed one. With events at 100 and 200, timers at 100 and 150, and timeMs 200, the order is
// event 100, timer 100, timer 150, event 200.
void HeadlessBackend::deliverDue(Application& application, int64_t timeMs) {
    MainQueue& queue = application.mainQueue();
    const auto& events = application.options().script.events();
    while (!application.terminationBegan()) {
        std::optional<int64_t> timer = queue.nextTimerMillis();
        bool eventDue = next_ < events.size() && events[next_].timeMs <= timeMs;
        bool timerDue = timer && *timer <= timeMs;
        if (eventDue && (!timerDue || events[next_].timeMs <= *timer)) {
            // next_ is already past this event when deliver runs.
            deliver(application, events[next_++]);
        } else if (timerDue) {
            queue.runOneTimerDueBy(timeMs);
        } else {
            break;
        }
        // Work posted by one event or timer finishes before the next is delivered.
        queue.runPosted();
    }
}

// The earlier of the next timer and the next event, or nothing when neither is left.
std::optional<int64_t> HeadlessBackend::nextDue(Application& application) const {
    const auto& events = application.options().script.events();
    std::optional<int64_t> next = application.mainQueue().nextTimerMillis();
    if (next_ < events.size()) {
        next = next ? std::min(*next, events[next_].timeMs) : events[next_].timeMs;
    }
    return next;
}

namespace {

PhoneKey phoneKeyOf(HeadlessScript::Arrow arrow) {
    switch (arrow) {
        case HeadlessScript::Arrow::Up:
            return PhoneKey::Up;
        case HeadlessScript::Arrow::Down:
            return PhoneKey::Down;
        case HeadlessScript::Arrow::Left:
            return PhoneKey::Left;
        case HeadlessScript::Arrow::Right:
            return PhoneKey::Right;
    }
    // Reached only by a value outside the enumeration.
    return PhoneKey::Up;
}

}  // namespace

void HeadlessBackend::deliver(Application& application, const HeadlessScript::Event& event) {
    using Kind = HeadlessScript::Kind;
    Point at{float(event.x), float(event.y)};
    switch (event.kind) {
        case Kind::TouchDown:
            application.touch(TouchPhase::Began, at);
            break;
        case Kind::TouchMove:
            application.touch(TouchPhase::Moved, at);
            break;
        case Kind::TouchUp:
            application.touch(TouchPhase::Ended, at);
            break;
        case Kind::TouchCancel:
            application.touch(TouchPhase::Cancelled, at);
            break;
        case Kind::Tilt:
            // The reading is set first so that the sample taken next carries it.
            application.accelerometer().setReading({event.x, event.y, event.z});
            application.accelerometer().sampleNow();
            break;
        case Kind::Resign:
            application.resignActive();
            break;
        case Kind::Active:
            application.becomeActive();
            break;
        case Kind::Terminate:
            application.terminate();
            break;
        case Kind::KeyDown:
            application.phoneKey(phoneKeyOf(event.arrow));
            break;
        case Kind::KeyUp:
            application.phoneKeyReleased(phoneKeyOf(event.arrow));
            break;
        case Kind::AudioInterruptBegin:
            AudioSession::interrupt(true);
            break;
        case Kind::AudioInterruptEnd:
            AudioSession::interrupt(false);
            break;
        case Kind::Dump: {
            std::string error;
            // The screen as shown: the windows (a splash, an editor) over the frame.
            auto compose = [&application](const uint32_t* frame, uint32_t* screen) {
                application.composeScreen(frame, screen);
            };
            // A failed dump fails the run with a message that names the script line and the file.
            if (!application.headlessFrameSink()->writeLastScreen(event.file, compose, error)) {
                application.failRun("script line " + std::to_string(event.line) + ": dump " +
                                    event.file + ": " + error);
            }
            break;
        }
    }
}

}  // namespace platform
