// core::ShellBridge: the calls the game makes into the application shell,
// which lies above the game and fills these at launch, before the game
// starts (unset ones do nothing). Threads: as each call says.
#pragma once

namespace core {

struct ShellBridge {
    // Game thread: the game has loaded and shows its first frame; the
    // start-up splash may go.
    static inline void (*startupFinished)() = nullptr;

    static void callStartupFinished() {
        if (startupFinished != nullptr) {
            startupFinished();
        }
    }
};

}  // namespace core
