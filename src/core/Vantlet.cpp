#include "core/Vantlet.h"

#include <atomic>
#include <mutex>

#include "StaticHolder.h"
#include "core/MainThread.h"

namespace core {

namespace {

struct Statics {
    std::mutex lock;
    JavaPtr<MainThread> mainThread;
    // Claimed by the startApp that creates the game; given back by destroyApp
    // once the game is gone.
    std::atomic<bool> creationClaimed{false};
};
StaticHolder<Statics> statics;
std::atomic<Vantlet::GameFactory> gameFactory{nullptr};

void setMainThread(const JavaPtr<MainThread>& game) {
    Statics& s = statics.create();
    std::lock_guard<std::mutex> guard(s.lock);
    s.mainThread = game;
}

}  // namespace

Vantlet::~Vantlet() = default;

void Vantlet::setGameFactory(GameFactory factory) {
    gameFactory.store(factory, std::memory_order_release);
}

JavaPtr<MainThread> Vantlet::getMainThread() {
    Statics& s = statics.create();
    std::lock_guard<std::mutex> guard(s.lock);
    return s.mainThread;
}

void Vantlet::startApp() {
    bool unclaimed = false;
    if (!statics.create().creationClaimed.compare_exchange_strong(unclaimed, true,
                                                                  std::memory_order_acq_rel)) {
        return;
    }
    GameFactory factory = gameFactory.load(std::memory_order_acquire);
    JavaPtr<MainThread> game = factory != nullptr ? factory() : nullptr;
    setMainThread(game);
    if (game != nullptr) {
        game->start(JavaPtr<Vantlet>(this));
    }
}

void Vantlet::pauseApp() {
    JavaPtr<MainThread> game = getMainThread();
    if (game != nullptr) {
        game->externalPause();
    }
}

void Vantlet::destroyApp(bool) {
    JavaPtr<MainThread> game = getMainThread();
    if (game != nullptr) {
        game->stop();
        // Not a poll on the loop's clock: a headless clock released by the
        // termination no longer waits, and the poll would spin.
        game->awaitLoopEnd();
    }
    // The ending loop reports the MIDlet destroyed; without one nobody else
    // would, and the service loop would never end.
    if (game == nullptr || !game->hasExited()) {
        notifyDestroyed();
    }
    setMainThread(nullptr);
    statics.create().creationClaimed.store(false, std::memory_order_release);
    MainThread::sleep(0);
}

}  // namespace core
