// BitmapFontSystem: the one built-in font of lcdui text. init() loads the font
// resource named by INTERNAL_BMP_FONT_RESNAME once, on the service thread; Font
// measures and Graphics draws from the tables afterwards, on any thread. The
// name is empty in this build, so no font loads: text draws nothing and every
// character measures 10 px.
//
// Resource format (big-endian; s16 = signed 16-bit, u16 unsigned):
//   u8 ignored; s16 imageWidth, imageHeight, columns, rows (N = columns x rows);
//   N x 4 s16 glyph boxes x, y, width, height on the sheet; u8 ignored;
//   sheet runs, row-major, until imageWidth x imageHeight pixels: value in the
//   high nibble, run length - 1 in the low nibble; s16 numCodes; 2-byte space
//   width (low byte + high byte taken as signed); numCodes x u16 character
//   codes, code k drawn with glyph box k.
// A resource that breaks any limit below is refused whole: nothing changes.
#pragma once

#include <atomic>
#include <cstdint>

#include "JArray.h"
#include "JavaPtr.h"

namespace javax::microedition::lcdui {

class BitmapFontSystem {
  public:
    // The font resource of this build: none.
    static constexpr const char* INTERNAL_BMP_FONT_RESNAME = "";
    // A glyph row is one int: at most 32 pixels wide.
    static constexpr int32_t MAX_GLYPH_WIDTH = 32;
    // Bound on the packed glyph rows ((numCodes + 1) x font height ints).
    static constexpr int64_t MAX_PACKED_ROWS = 1 << 22;

    // The glyph tables of a loaded font; read-only once published.
    struct Tables {
        int32_t fontHeight = -1;       // rows of every glyph, in pixels
        int32_t widestCharWidth = -1;  // widest glyph box, in pixels
        // Sorted by the low 16 bits: (glyph index << 16) | character code.
        JavaPtr<JArray<int32_t>> charToIndex;
        JavaPtr<JArray<int32_t>> charWidths;   // by glyph index; N + 1 entries
        JavaPtr<JArray<int32_t>> charYOffset;  // rows below the cell top, by glyph
        // Glyph g's row r is entry g x fontHeight + r; bit j = column j inked.
        JavaPtr<JArray<int32_t>> packedPixelData;
        // Scratch for one expanded glyph: fontHeight x 32 bytes.
        JavaPtr<JArray<signed char>> charPixels;
    };

    // Loads the built-in font; false when the name is empty or loading failed.
    static bool init();
    // Loads the font resource "/" + name; true when a font is (or already was)
    // loaded. Never throws: a missing, empty or malformed resource answers false
    // and leaves every table as it was.
    static bool init(const char* name);
    // Loads a font from its resource bytes, with the rules of init(name).
    static bool load(const JavaPtr<JArray<signed char>>& bytes);
    // Reads font resource bytes (through a DataInputStream) into tables;
    // false, with out untouched and *why naming the field, for anything
    // malformed. Touches no static.
    static bool parse(const JavaPtr<JArray<signed char>>& bytes, Tables& out,
                      const char** why = nullptr);

    static bool isInitialised() { return m_initialised.load(std::memory_order_acquire); }
    // The published tables, or null while no font is loaded.
    static const Tables* tables();
    // The glyph index of a character code, or -1 when the font has none.
    static int32_t glyphIndexOf(const Tables& t, int32_t code);

    // Forgets a loaded font (tests only; never while text is drawn).
    static void resetForTests();

    static inline std::atomic<bool> m_initialised{false};
    static inline std::atomic<int32_t> m_fontHeight{-1};
    static inline std::atomic<int32_t> m_widestCharWidth{-1};
};

}  // namespace javax::microedition::lcdui
