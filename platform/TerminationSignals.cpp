/*
 * Carries a signal from the handler to ordinary code through a pipe: the handler writes the
 * signal's number, and the watcher thread blocks in read and passes it to the callback. The
 * destructor uses the same pipe to send a stop byte, which cannot be mistaken for a signal, as no
 * signal has number 0. The handler finds the pipe through a global, since it receives no object.
 */
#include "platform/TerminationSignals.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

#include "platform/Log.h"

namespace platform {

namespace {

// The write end of the live instance's pipe, for the handler.
std::atomic<int> signalPipe{-1};

// A byte that stops the watcher; a signal arrives as its own number.
constexpr unsigned char STOP_WATCHING = 0;

void onTerminationSignal(int number) {
    int saved = errno;
    int fd = signalPipe.load(std::memory_order_relaxed);
    if (fd >= 0) {
        unsigned char byte = static_cast<unsigned char>(number);
        [[maybe_unused]] ssize_t written = write(fd, &byte, 1);
    }
    errno = saved;
}

}  // namespace

TerminationSignals::TerminationSignals(std::function<void(int)> onSignal)
    : onSignal_(std::move(onSignal)) {
    if (pipe2(pipe_, O_CLOEXEC) != 0) {
        Log::write("no pipe for SIGINT and SIGTERM: they end the run at once");
        return;
    }
    // Published before the handlers are installed, so the first signal already finds the pipe.
    signalPipe.store(pipe_[1], std::memory_order_relaxed);
    struct sigaction action {};
    action.sa_handler = &onTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART | SA_RESETHAND;
    sigaction(SIGINT, &action, &previousInt_);
    sigaction(SIGTERM, &action, &previousTerm_);
    active_ = true;
    watcher_ = std::thread([this] { watch(); });
}

TerminationSignals::~TerminationSignals() {
    // Handlers go back first, then the watcher is joined, and only then is the pipe closed, so the
    // watcher never reads a closed descriptor. The join waits for a running callback, which
    // therefore must not destroy this object.
    if (active_) {
        sigaction(SIGINT, &previousInt_, nullptr);
        sigaction(SIGTERM, &previousTerm_, nullptr);
        unsigned char stop = STOP_WATCHING;
        while (write(pipe_[1], &stop, 1) < 0 && errno == EINTR) {
        }
        watcher_.join();
        signalPipe.store(-1, std::memory_order_relaxed);
    }
    for (int fd : pipe_) {
        if (fd >= 0) {
            close(fd);
        }
    }
}

void TerminationSignals::watch() {
    for (;;) {
        unsigned char byte = 0;
        ssize_t got = read(pipe_[0], &byte, 1);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0 || byte == STOP_WATCHING) {
            return;
        }
        onSignal_(byte);
    }
}

}  // namespace platform
