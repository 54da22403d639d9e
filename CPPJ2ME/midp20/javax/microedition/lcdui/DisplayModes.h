// DisplayModes: the display modes chosen at start-up. The game always runs
// with the defaults (no repaint thread, lcdui drawn in software, a 3D build);
// a test may switch a mode on before the launcher runs and must restore the
// defaults afterwards. Read by the launcher, the display and the canvas on any
// thread; written only while no display thread runs.
#pragma once

#include <atomic>

namespace javax::microedition::lcdui {

struct DisplayModes {
    // Canvases repaint on a thread of their own (DisplayThreadedPaint).
    static inline std::atomic<bool> usesThreadedRepaint{false};
    // lcdui screens are drawn through OpenGL ES instead of the frame buffer.
    static inline std::atomic<bool> attempts2DOver3D{false};
    // The game draws its frames through the 3D renderer.
    static inline std::atomic<bool> uses3DGraphics{true};

    static bool threadedRepaint() { return usesThreadedRepaint.load(std::memory_order_acquire); }

    // Puts every mode back to the game's setting.
    static void restoreDefaults() {
        usesThreadedRepaint.store(false, std::memory_order_release);
        attempts2DOver3D.store(false, std::memory_order_release);
        uses3DGraphics.store(true, std::memory_order_release);
    }
};

}  // namespace javax::microedition::lcdui
