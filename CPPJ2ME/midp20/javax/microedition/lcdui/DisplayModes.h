// DisplayModes: the runtime's build constants and the display modes chosen at
// start-up from them. The game always runs with the defaults (no repaint
// thread, lcdui drawn in software, a 3D build); a test may switch a mode on
// before the launcher runs and must restore the defaults afterwards. Read by the launcher, the
// display and the canvas on any thread; written only while no display thread runs.
#pragma once

#include <atomic>
#include <cstdint>

namespace javax::microedition::lcdui {

struct DisplayModes {
    // The device's screen in pixels, portrait.
    static constexpr int32_t DEVICE_WIDTH = 320;
    static constexpr int32_t DEVICE_HEIGHT = 480;
    static constexpr bool USES_3D_GRAPHICS = true;
    static constexpr bool USES_2D_GRAPHICS = false;
    static constexpr bool ATTEMPTS_2D_OVER_3D = false;
    static constexpr bool USES_THREADED_REPAINT = false;
    static constexpr bool USES_USER_THREADING = false;
    static constexpr bool THREADED_INPUTS = false;
    static constexpr bool LANDSCAPE_MODE = false;
    // The audio session lets the user's own music play on beside the game.
    static constexpr bool KEEP_MP3S_PLAYING_IN_BACKGROUND = true;
    // Bytes of a cooperative thread's stack and of its saved context (on
    // x86-64: rbx, rbp, r12 to r15, the stack pointer and the return address,
    // eight 64-bit words, then the SSE and x87 control words, 4 bytes each).
    static constexpr int32_t THREAD_STACK_SIZE = 32768;
    static constexpr int32_t THREAD_CONTEXT_SIZE = 72;
    // Canvases waiting for the repaint thread; a request beyond it is dropped.
    static constexpr int32_t CANVAS_REPAINT_TOTAL = 1;
    // Runnables waiting after callSerially; a fifth distinct one is dropped.
    static constexpr int32_t CALL_SERIALLY_STACK_SIZE = 4;

    // Canvases repaint on a thread of their own (DisplayThreadedPaint).
    static inline std::atomic<bool> usesThreadedRepaint{USES_THREADED_REPAINT};
    // lcdui screens are drawn through OpenGL ES instead of the frame buffer.
    static inline std::atomic<bool> attempts2DOver3D{ATTEMPTS_2D_OVER_3D};
    // The game draws its frames through the 3D renderer.
    static inline std::atomic<bool> uses3DGraphics{USES_3D_GRAPHICS};
    // lcdui frames are shown by an image view (the 2D presentation).
    static inline std::atomic<bool> uses2DGraphics{USES_2D_GRAPHICS};
    // The screen is laid out 480 x 320, turned a quarter turn.
    static inline std::atomic<bool> landscapeMode{LANDSCAPE_MODE};

    // Touches reach the canvas on the service thread through a ring, instead
    // of on the UI thread.
    static inline std::atomic<bool> threadedInputs{THREADED_INPUTS};
    // Threads started from now on run cooperatively on the service thread
    // (java::lang::ThreadImp::iterateThreads) instead of on POSIX threads.
    static inline std::atomic<bool> usesUserThreading{USES_USER_THREADING};

    // Landscape needs a device size: without one the screen stays portrait,
    // for the display and the shell's frame buffer alike.
    static bool landscapeScreen() {
        return landscapeMode.load(std::memory_order_acquire) && DEVICE_WIDTH != 0 &&
               DEVICE_HEIGHT != 0;
    }
    // The screen the display and the frame buffer use, in pixels.
    static int32_t screenWidth() { return landscapeScreen() ? 480 : 320; }
    static int32_t screenHeight() { return landscapeScreen() ? 320 : 480; }

    static bool threadedRepaint() { return usesThreadedRepaint.load(std::memory_order_acquire); }

    // Puts every mode back to the game's setting.
    static void restoreDefaults() {
        usesThreadedRepaint.store(USES_THREADED_REPAINT, std::memory_order_release);
        attempts2DOver3D.store(ATTEMPTS_2D_OVER_3D, std::memory_order_release);
        uses3DGraphics.store(USES_3D_GRAPHICS, std::memory_order_release);
        uses2DGraphics.store(USES_2D_GRAPHICS, std::memory_order_release);
        landscapeMode.store(LANDSCAPE_MODE, std::memory_order_release);
        threadedInputs.store(THREADED_INPUTS, std::memory_order_release);
        usesUserThreading.store(USES_USER_THREADING, std::memory_order_release);
    }
};

}  // namespace javax::microedition::lcdui
