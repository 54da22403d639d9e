// core::ShellBridge: the calls the game makes into the application shell,
// which lies above the game and fills these at launch, before the game
// starts (unset ones do nothing, and the playlist answers unavailable).
// Threads: as each call says.
#pragma once

namespace core {

struct ShellBridge {
    // Game thread: the game has loaded and shows its first frame; the
    // start-up splash may go.
    static inline void (*startupFinished)() = nullptr;

    // Game thread: the resource pack could not be loaded (reason says why);
    // the game has stopped its loop and the launch has failed.
    static inline void (*packFailed)(const char* reason) = nullptr;

    // Game thread: the game cannot start (reason says why, as for a GL view
    // that cannot be made); it has stopped its loop and the launch has failed.
    static inline void (*startupFailed)(const char* reason) = nullptr;

    // Game thread: true keeps the screen from dimming, false lets it dim.
    static inline void (*disableIdleTimer)(bool disable) = nullptr;

    // Any thread: whether the user's music library is offered.
    static inline bool (*isPlaylistFunctionalityAvailable)() = nullptr;

    // Game thread: bracket a stretch in which native calls may be made.
    static inline void (*expectNativeCalls)() = nullptr;
    static inline void (*nativeCallsDone)() = nullptr;

    // Game thread, at exit: releases the native side.
    static inline void (*cleanup)() = nullptr;

    // Game thread: opens the full game's store page.
    static inline void (*openAppStore)() = nullptr;

    // Game thread: the user's music playlist (only called while
    // isPlaylistFunctionalityAvailable answers true). Open shows the
    // playlist editor; start, stop, pause, previous and next drive the
    // player; the queries answer its state. Initialize sets the playlist up
    // (once, after the game has loaded) and returns when it is ready.
    static inline void (*playlistInitialize)() = nullptr;
    static inline void (*playlistOpen)() = nullptr;
    static inline void (*playlistStart)() = nullptr;
    static inline void (*playlistStop)() = nullptr;
    static inline void (*playlistPause)() = nullptr;
    static inline void (*playlistPrev)() = nullptr;
    static inline void (*playlistNext)() = nullptr;
    static inline bool (*playlistHasPrev)() = nullptr;
    static inline bool (*playlistHasNext)() = nullptr;
    static inline bool (*playlistIsPlaying)() = nullptr;
    static inline bool (*playlistIsPaused)() = nullptr;
    static inline int (*playlistItemCount)() = nullptr;

    // Runs an entry that has no answer, when it is set.
    static void callIfSet(void (*entry)()) {
        if (entry != nullptr) {
            entry();
        }
    }
    // An unset query answers false.
    static bool askIfSet(bool (*entry)()) { return entry != nullptr && entry(); }

    static void callPackFailed(const char* reason) {
        if (packFailed != nullptr) {
            packFailed(reason);
        }
    }

    static void callStartupFinished() {
        if (startupFinished != nullptr) {
            startupFinished();
        }
    }

    static void callStartupFailed(const char* reason) {
        if (startupFailed != nullptr) {
            startupFailed(reason);
        }
    }

    static void callDisableIdleTimer(bool disable) {
        if (disableIdleTimer != nullptr) {
            disableIdleTimer(disable);
        }
    }

    static bool callIsPlaylistFunctionalityAvailable() {
        return isPlaylistFunctionalityAvailable != nullptr && isPlaylistFunctionalityAvailable();
    }

    static void callExpectNativeCalls() {
        if (expectNativeCalls != nullptr) {
            expectNativeCalls();
        }
    }

    static void callNativeCallsDone() {
        if (nativeCallsDone != nullptr) {
            nativeCallsDone();
        }
    }

    static void callCleanup() {
        if (cleanup != nullptr) {
            cleanup();
        }
    }
};

}  // namespace core
