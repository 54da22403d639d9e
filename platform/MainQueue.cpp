/*
 * Carries closures from other threads to one UI thread and runs them there, at once or after a
 * delay. Posting threads add an entry to a deque or a timer map under one mutex, then call wake;
 * the UI loop sleeps in waitForWork, drains the deque with runPosted and takes due timers one by
 * one. Tasks run with the mutex released, so they may themselves post, cancel or begin
 * termination. Beginning termination clears the timers and releases the queued waits, while plain
 * posts stay queued.
 */
#include "platform/MainQueue.h"

#include <chrono>
#include <exception>

#include "platform/Log.h"

namespace platform {

// Shared by the blocked poster and its queue entry, so it outlives whichever lets go first. Both
// flags are guarded by mutex_, and either one ends the wait.
struct MainQueue::Waiter {
    bool done = false;
    bool dropped = false;
};

MainQueue::MainQueue(Clock& clock) : clock_(clock), uiThread_(std::this_thread::get_id()) {}

MainQueue::~MainQueue() {
    beginTermination();
}

void MainQueue::runGuarded(const Task& task) {
    // A throwing task is a fault of its poster; the UI loop and every waiter
    // must survive it.
    try {
        task();
    } catch (const std::exception& error) {
        Log::write("a UI task threw: %s", error.what());
    } catch (...) {
        Log::write("a UI task threw");
    }
}

void MainQueue::finishWait(Waiter& waiter, bool ran) {
    // Notified under the lock, here and below: the UI thread may end the
    // application and destroy this queue as soon as it sees the change, so a
    // poster on another thread must not touch the queue after unlocking.
    std::lock_guard<std::mutex> lock(mutex_);
    (ran ? waiter.done : waiter.dropped) = true;
    // The sleeping UI loop and the blocked posters share this condition variable, so waking just
    // one thread could pick the wrong one.
    changed_.notify_all();
}

void MainQueue::bindToCurrentThread() {
    std::lock_guard<std::mutex> lock(mutex_);
    uiThread_ = std::this_thread::get_id();
}

bool MainQueue::isUiThread() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return uiThread_ == std::this_thread::get_id();
}

void MainQueue::post(Task task) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        posted_.push_back({std::move(task), nullptr, nextSequence_++});
    }
    wake();
}

bool MainQueue::postAndWait(Task task) {
    if (isUiThread()) {
        if (terminating()) {
            return false;
        }
        // Runs ahead of tasks already queued and without runGuarded, so an exception reaches the
        // caller. Queueing here would block the very thread that has to run the task.
        task();
        return true;
    }
    auto waiter = std::make_shared<Waiter>();
    {
        std::unique_lock<std::mutex> lock(mutex_);
        if (terminating_) {
            return false;
        }
        posted_.push_back({std::move(task), waiter, nextSequence_++});
    }
    wake();
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [&] { return waiter->done || waiter->dropped; });
    // A task that threw on the UI thread still counts as done, since runGuarded swallowed the
    // exception.
    return waiter->done;
}

MainQueue::TimerId MainQueue::postAfter(int64_t delayMs, Task task) {
    int64_t due = clock_.nowMillis() + (delayMs > 0 ? delayMs : 0);
    TimerId id;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        id = nextTimerId_++;
        // The key sorts by due time, then id: 50 ms asked at 1000 and 30 ms asked at 1020 are both
        // due at 1050, and the lower id runs first. timerDue_ lets cancel rebuild this key from
        // the id, so both maps must change together.
        timers_.emplace(std::make_pair(due, id), std::move(task));
        timerDue_.emplace(id, due);
    }
    wake();
    return id;
}

bool MainQueue::cancel(TimerId id) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto found = timerDue_.find(id);
    if (found == timerDue_.end()) {
        return false;
    }
    timers_.erase({found->second, id});
    timerDue_.erase(found);
    return true;
}

void MainQueue::beginTermination() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        terminating_ = true;
        timers_.clear();
        timerDue_.clear();
        // Waits that have not started are dropped: their threads must not hang
        // on a UI thread that is busy ending the application.
        for (auto it = posted_.begin(); it != posted_.end();) {
            if (it->waiter) {
                it->waiter->dropped = true;
                it = posted_.erase(it);
            } else {
                ++it;
            }
        }
        changed_.notify_all();
    }
}

bool MainQueue::terminating() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return terminating_;
}

int MainQueue::runPosted() {
    uint64_t end;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Sequences are given out under the same lock as the push, so the deque is in ascending
        // order. With 5 and 6 queued, end is 7; a task posted meanwhile gets 7 and waits for the
        // next call.
        end = nextSequence_;
    }
    int ran = 0;
    for (;;) {
        Entry entry;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (posted_.empty() || posted_.front().sequence >= end) {
                break;
            }
            entry = std::move(posted_.front());
            posted_.pop_front();
        }
        // Once popped, an entry is out of beginTermination's reach, so its waiter has to be
        // released here or its thread would block forever.
        if (entry.waiter && terminating()) {
            finishWait(*entry.waiter, false);  // termination began while it was queued
            continue;
        }
        runGuarded(entry.task);
        ++ran;
        if (entry.waiter) {
            finishWait(*entry.waiter, true);
        }
    }
    return ran;
}

bool MainQueue::hasPosted() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return !posted_.empty();
}

bool MainQueue::runOneTimerDueBy(int64_t timeMs) {
    Task task;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (timers_.empty() || timers_.begin()->first.first > timeMs) {
            return false;
        }
        auto first = timers_.begin();
        task = std::move(first->second);
        // The id is read through the iterator, so this must come before the timer's own erase.
        timerDue_.erase(first->first.second);
        timers_.erase(first);
    }
    runGuarded(task);
    return true;
}

std::optional<int64_t> MainQueue::nextTimerMillis() const {
    std::lock_guard<std::mutex> lock(mutex_);
    if (timers_.empty()) {
        return std::nullopt;
    }
    return timers_.begin()->first.first;
}

void MainQueue::waitForWork(std::optional<int64_t> deadlineMs) {
    std::unique_lock<std::mutex> lock(mutex_);
    // woken_ remembers a wake that came before the wait began; without it that wake would be lost.
    auto ready = [&] { return woken_ || !posted_.empty(); };
    if (deadlineMs && !clock_.isVirtual()) {
        int64_t wait = *deadlineMs - clock_.nowMillis();  // real clock: no lock inside
        if (wait > 0) {
            changed_.wait_for(lock, std::chrono::milliseconds(wait), ready);
        }
    } else {
        changed_.wait(lock, ready);
    }
    woken_ = false;
}

void MainQueue::wake() {
    std::function<void()> hook;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        woken_ = true;
        hook = wakeHook_;
        changed_.notify_all();
    }
    // Called on a copy with the mutex released, so a hook that calls back into the queue does not
    // deadlock.
    if (hook) {
        hook();
    }
}

void MainQueue::setWakeHook(std::function<void()> hook) {
    std::lock_guard<std::mutex> lock(mutex_);
    wakeHook_ = std::move(hook);
}

}  // namespace platform
