/*
 * Keeps the on-screen keyboard's keys lined up with the bottom edge that a layout gives them, and
 * holds the labels for both shift states. The static set-up completes the label tables, so it has
 * to run before the special labels are read. After that, setBottomY shifts the installed keys and
 * asks the current screen's canvas to repaint. The key array sits behind a lock, while the shown
 * flag and the two bottom positions are atomics.
 */
#include "javax/microedition/lcdui/OnScreenKeyboard.h"

#include <mutex>

#include "StaticHolder.h"
#include "javax/microedition/lcdui/Canvas.h"
#include "javax/microedition/lcdui/Display.h"
#include "javax/microedition/lcdui/DisplayableCoreCanvas.h"

namespace javax::microedition::lcdui {

namespace {

struct KeyboardStatics {
    std::mutex lock;  // guards keys
    JavaPtr<OnScreenKeyboard::KeyArray> keys;
};
StaticHolder<KeyboardStatics> keyboardStatics;

struct SpecialLabel {
    int32_t index;
    const char* label;
};
// Each index must name a null entry in both tables. The first row holds characters at 0 to 12, so
// its special key is 13; the next row starts with 14 and has characters at 15 to 26. A wrong index
// would overwrite a character and leave a null label behind.
constexpr SpecialLabel SPECIAL_LABELS[] = {
    {13, "SPECIAL_DEL"},   {14, "SPECIAL_Tab"},   {27, "SPECIAL_CAP"},
    {39, "SPECIAL_Shift"}, {51, "SPECIAL_SPACE"}, {52, "SPECIAL_LEFT"},
    {53, "SPECIAL_RIGHT"}, {54, "SPECIAL_UP"},    {55, "SPECIAL_DOWN"},
};

}  // namespace

// The nine special keys' entries stay null until the static set-up.
const char* OnScreenKeyboard::KEYBOARD_LABELS_UNSHIFTED[KEY_COUNT] = {
    "`",     "1",     "2",     "3",     "4",    "5", "6", "7", "8", "9", "0", "-",  "=",
    nullptr,                                                                              //
    nullptr, "q",     "w",     "e",     "r",    "t", "y", "u", "i", "o", "p", "[",  "]",  //
    nullptr, "a",     "s",     "d",     "f",    "g", "h", "j", "k", "l", ";", "'",        //
    nullptr, "z",     "x",     "c",     "v",    "b", "n", "m", ",", ".", "/", "\\",       //
    nullptr, nullptr, nullptr, nullptr, nullptr};
// Must keep the order of the unshifted table, since one index serves both: index 1 is "1" there
// and "!" here.
const char* OnScreenKeyboard::KEYBOARD_LABELS_SHIFTED[KEY_COUNT] = {
    "~",     "!",     "@",     "#",     "$",    "%", "^", "&", "*", "(", ")", "_",  "+",
    nullptr,                                                                              //
    nullptr, "Q",     "W",     "E",     "R",    "T", "Y", "U", "I", "O", "P", "{",  "}",  //
    nullptr, "A",     "S",     "D",     "F",    "G", "H", "J", "K", "L", ":", "\"",       //
    nullptr, "Z",     "X",     "C",     "V",    "B", "N", "M", "<", ">", "?", "|",        //
    nullptr, nullptr, nullptr, nullptr, nullptr};

OnScreenKeyboard::Key::~Key() = default;

OnScreenKeyboard::Key* OnScreenKeyboard::Key::VELMinvokeconstructor(int32_t index, int32_t left,
                                                                    int32_t top, int32_t w,
                                                                    int32_t h) {
    Object::VELMinvokeconstructor();
    labelIndex = index;
    x = left;
    y = top;
    width = w;
    height = h;
    return this;
}

void OnScreenKeyboard::OnScreenKeyboard_staticInit() {
    keyboardStatics.create();
    for (const SpecialLabel& special : SPECIAL_LABELS) {
        KEYBOARD_LABELS_UNSHIFTED[special.index] = special.label;
        KEYBOARD_LABELS_SHIFTED[special.index] = special.label;
    }
}

bool OnScreenKeyboard::isShown() {
    return m_isShown.load(std::memory_order_acquire);
}

int32_t OnScreenKeyboard::getHeight() {
    return HEIGHT;
}

void OnScreenKeyboard::setBottomY(int32_t y) {
    m_bottomY.store(y, std::memory_order_relaxed);
    // Keys store absolute positions, so they move by the difference from where they stand now.
    // With the keys set for 320, a call with 300 gives -20 and a key at y 290 goes to 270; a
    // second call with 300 gives 0 and moves nothing.
    const int32_t shift = y - m_currKeysBottomY.load(std::memory_order_relaxed);
    JavaPtr<KeyArray> keys = getKeys();
    if (keys != nullptr && shift != 0) {
        for (int32_t i = 0; i < keys->length; ++i) {
            if ((*keys)[i] != nullptr) {
                (*keys)[i]->y += shift;
            }
        }
    }
    // Stored after the shift was taken from the old value, and also when there are no keys, so
    // keys installed later must already fit this edge.
    m_currKeysBottomY.store(y, std::memory_order_relaxed);
    m_setNeedsRepaint();
}

JavaPtr<Canvas> OnScreenKeyboard::m_destCanvas() {
    JavaPtr<Displayable> current = Display::getDisplay(nullptr)->getCurrent();
    if (current == nullptr) {
        return nullptr;
    }
    return current->getCorrespondingCanvas();
}

void OnScreenKeyboard::m_setNeedsRepaint() {
    JavaPtr<DisplayableCoreCanvas> canvas = m_destCanvas();
    if (canvas != nullptr) {
        canvas->setNeedsRepaint();
    }
}

JavaPtr<OnScreenKeyboard::KeyArray> OnScreenKeyboard::getKeys() {
    KeyboardStatics& s = keyboardStatics.create();
    std::lock_guard<std::mutex> guard(s.lock);
    return s.keys;
}

void OnScreenKeyboard::setKeysForTests(const JavaPtr<KeyArray>& keys) {
    KeyboardStatics& s = keyboardStatics.create();
    // Declared before the guard and so destroyed after it: the old array's reference is dropped
    // once the lock is released.
    JavaPtr<KeyArray> old;
    std::lock_guard<std::mutex> guard(s.lock);
    old = std::move(s.keys);
    s.keys = keys;
}

void OnScreenKeyboard::setShownForTests(bool shown) {
    m_isShown.store(shown, std::memory_order_release);
}

void OnScreenKeyboard::resetForTests() {
    setKeysForTests(nullptr);
    m_isShown.store(false, std::memory_order_release);
    // Both positions go back to 0 together, so the next setBottomY measures its shift from 0.
    m_bottomY.store(0, std::memory_order_relaxed);
    m_currKeysBottomY.store(0, std::memory_order_relaxed);
}

}  // namespace javax::microedition::lcdui
