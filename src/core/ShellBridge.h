// core::ShellBridge: the calls the game makes into the application shell,
// which lies above the game and fills these at launch, before the game
// starts (unset ones do nothing). Threads: as each call says.
#pragma once

namespace core {

struct ShellBridge {
    // Game thread: the game has loaded and shows its first frame; the
    // start-up splash may go.
    static inline void (*startupFinished)() = nullptr;

    // Game thread: the resource pack could not be loaded (reason says why);
    // the game has stopped its loop and the launch has failed.
    static inline void (*packFailed)(const char* reason) = nullptr;

    // The jukebox (game thread; see the shell's native wrapper): set up the
    // playlist, open its editor, drive and read the music player.
    static inline void (*playlistInitialize)() = nullptr;
    static inline void (*playlistOpen)() = nullptr;
    static inline void (*playlistStart)() = nullptr;
    static inline void (*playlistStop)() = nullptr;
    static inline void (*playlistPause)() = nullptr;
    static inline void (*playlistNext)() = nullptr;
    static inline void (*playlistPrev)() = nullptr;
    static inline int (*playlistCount)() = nullptr;
    static inline bool (*playlistHasNext)() = nullptr;
    static inline bool (*playlistHasPrev)() = nullptr;
    static inline bool (*playlistIsPlaying)() = nullptr;
    static inline bool (*playlistIsPaused)() = nullptr;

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
};

}  // namespace core
