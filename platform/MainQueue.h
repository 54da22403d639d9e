// Work handed to the UI thread: post (no wait), post-and-wait (runs inline when
// called on the UI thread; never waits once termination began), and timers
// (post after a delay on the UI thread's clock, cancel). The UI loop of the
// application runs the work; posting is thread-safe from any thread. Tasks run
// in the order posted; timers in due order (ties in the order scheduled).
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

#include "platform/Clock.h"

namespace platform {

class MainQueue {
  public:
    using Task = std::function<void()>;
    using TimerId = uint64_t;  // 0 is never a timer

    explicit MainQueue(Clock& clock);
    MainQueue(const MainQueue&) = delete;
    MainQueue& operator=(const MainQueue&) = delete;
    ~MainQueue();

    Clock& clock() { return clock_; }

    // The calling thread becomes the UI thread (the application's run does this).
    void bindToCurrentThread();
    bool isUiThread() const;

    void post(Task task);
    // Runs the task on the UI thread and waits for it. On the UI thread it runs
    // at once. Answers false, without running it, once termination has begun
    // (also for a wait already pending when it begins).
    bool postAndWait(Task task);
    // Runs the task on the UI thread once the clock reaches now + delayMs.
    TimerId postAfter(int64_t delayMs, Task task);
    // Answers whether the timer was still pending (it then never runs).
    bool cancel(TimerId id);

    // From now on post-and-wait returns false at once and timers never fire.
    void beginTermination();
    bool terminating() const;

    // --- the UI loop's side (UI thread) ---
    // Runs the tasks posted so far (not those they post); answers how many ran.
    // Each stays queued until its turn, so a termination that one of them
    // begins still releases the waits queued behind it.
    int runPosted();
    bool hasPosted() const;
    // Runs the earliest timer due at or before timeMs; answers false if none.
    bool runOneTimerDueBy(int64_t timeMs);
    std::optional<int64_t> nextTimerMillis() const;
    // Blocks until a task is posted, wake() is called or the clock time
    // deadlineMs has come (real clocks only; none = no deadline).
    void waitForWork(std::optional<int64_t> deadlineMs);
    // Makes the UI loop look again (any thread); also calls the wake hook.
    void wake();
    // The desktop loop waits in its event library: this hook nudges it.
    void setWakeHook(std::function<void()> hook);

  private:
    struct Waiter;
    struct Entry {
        Task task;
        std::shared_ptr<Waiter> waiter;  // set for post-and-wait
        uint64_t sequence = 0;           // order of posting
    };

    static void runGuarded(const Task& task);
    void finishWait(Waiter& waiter, bool ran);

    Clock& clock_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Entry> posted_;
    std::map<std::pair<int64_t, TimerId>, Task> timers_;
    std::map<TimerId, int64_t> timerDue_;
    TimerId nextTimerId_ = 1;
    uint64_t nextSequence_ = 0;
    bool terminating_ = false;
    bool woken_ = false;
    std::thread::id uiThread_;
    std::function<void()> wakeHook_;
};

}  // namespace platform
