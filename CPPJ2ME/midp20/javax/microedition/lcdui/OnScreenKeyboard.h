// OnScreenKeyboard: the keyboard drawn at the bottom of a screen's content
// area (static class). The screen layout asks whether it is shown, places its
// bottom edge with setBottomY and takes getHeight() off the content area; the
// keys follow the bottom edge. Showing, drawing and typing are not part of
// this runtime. Positions are screen pixels. Called on the thread that lays a
// screen out.
#pragma once

#include <atomic>
#include <cstdint>

#include "JArray.h"
#include "JavaPtr.h"
#include "java/lang/Object.h"

namespace javax::microedition::lcdui {

class Canvas;

class OnScreenKeyboard {
  public:
    // One key of the keyboard: its label index and rectangle in screen pixels.
    class Key : public java::lang::Object {
      public:
        Key() noexcept = default;
        ~Key() override;

        VX_CLASS(Key, Object, "javax.microedition.lcdui.OnScreenKeyboard$Key")

        Key* VELMinvokeconstructor(int32_t labelIndex, int32_t x, int32_t y, int32_t width,
                                   int32_t height);

        int32_t labelIndex = 0;
        int32_t x = 0;
        int32_t y = 0;
        int32_t width = 0;
        int32_t height = 0;
    };
    using KeyArray = JArray<JavaPtr<Key>>;

    static constexpr int32_t KEY_COUNT = 56;
    static constexpr int32_t HEIGHT = 115;  // pixels

    // One label per key in key order; the special keys' entries are written by
    // the static set-up and are the same in both tables.
    static const char* KEYBOARD_LABELS_UNSHIFTED[KEY_COUNT];
    static const char* KEYBOARD_LABELS_SHIFTED[KEY_COUNT];

    // Writes the special keys' labels into both tables (runtime start-up).
    static void OnScreenKeyboard_staticInit();

    static bool isShown();
    static int32_t getHeight();
    // Places the keyboard's bottom edge at y, moving every key by the change.
    static void setBottomY(int32_t y);
    // The canvas of the current displayable, or null when nothing is current.
    static JavaPtr<Canvas> m_destCanvas();
    // Asks the current screen's internal canvas to repaint; nothing when no
    // screen is current.
    static void m_setNeedsRepaint();

    // The keys (null while none were created).
    static JavaPtr<KeyArray> getKeys();
    // Installs keys placed relative to the current m_currKeysBottomY (tests).
    static void setKeysForTests(const JavaPtr<KeyArray>& keys);
    static void setShownForTests(bool shown);
    // Back to the start-up state (tests).
    static void resetForTests();

    static inline std::atomic<bool> m_isShown{false};
    static inline std::atomic<int32_t> m_bottomY{0};
    static inline std::atomic<int32_t> m_currKeysBottomY{0};
};

}  // namespace javax::microedition::lcdui
