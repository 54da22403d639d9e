// Turns SIGINT and SIGTERM into an orderly termination while it lives: the
// handler only writes a byte to a pipe (async-signal-safe); a watcher thread
// of its own reads it and calls `onSignal` there, which typically posts the
// termination to the UI thread. The handler is installed with SA_RESETHAND,
// so a second signal while the application ends takes the default action.
// Made and destroyed on one thread; one instance at a time.
#pragma once

#include <csignal>
#include <functional>
#include <thread>

namespace platform {

class TerminationSignals {
  public:
    // onSignal gets the signal's number, on the watcher thread.
    explicit TerminationSignals(std::function<void(int)> onSignal);
    TerminationSignals(const TerminationSignals&) = delete;
    TerminationSignals& operator=(const TerminationSignals&) = delete;
    // Restores the handlers found on construction and stops the watcher.
    ~TerminationSignals();

    // False when the pipe or the handlers could not be set up (signals then
    // keep their previous handling).
    bool active() const { return active_; }

  private:
    void watch();

    std::function<void(int)> onSignal_;
    int pipe_[2] = {-1, -1};
    struct sigaction previousInt_ {};
    struct sigaction previousTerm_ {};
    bool active_ = false;
    std::thread watcher_;
};

}  // namespace platform
