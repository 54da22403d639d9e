// core::graphics::BitmapFont: measures and draws texts in the game's bitmap
// fonts. A font is a byte-array resource listing its characters (sorted
// codes) and, per glyph, its advance and the rectangular pieces of one glyph
// image (an RM image id) that make it up; drawing is one clip and one image
// draw per piece through IQZGraphics. Font ids are rows of the six-column font
// table (column 0 the data id, negative for a platform font; column 1 the
// glyph image id; column 5 the colour 0xAARRGGBB).
//
// Font data (big-endian): bytes 3 + 4 + 5 the line height, byte 4 the
// baseline, byte 6 the space width, byte 7 the letter spacing (signed), 16-bit
// N at 8, N unsigned 16-bit codes at 12, N 16-bit record offsets at 12 + 2N
// (from the glyph area at 12 + 4N); a record is the advance, the piece count
// P and P pieces of six bytes: source x, source y (unsigned), dx, dy (signed:
// dy is the piece bottom's height above the baseline), width, height.
// init validates every font: at most MAX_GLYPHS glyphs, at most MAX_DATA_BYTES
// bytes, sorted codes, records and pieces inside the data. A font that fails
// is refused with a message on standard error and measures and draws nothing
// (localization::Text then treats it as the platform default font).
// Static; game loop thread only (the id cache serves one draw at a time).
#pragma once

#include <cstdint>

#include "JArray.h"
#include "JavaPtr.h"
#include "java/lang/Object.h"

namespace java::lang {
class String;
}

namespace core::graphics {

class IQZGraphics;

class BitmapFont : public java::lang::Object {
  public:
    using Bytes = JavaPtr<JArray<signed char>>;
    using Shorts = JavaPtr<JArray<short>>;
    using StringRef = JavaPtr<java::lang::String>;

    VX_CLASS(BitmapFont, Object, "core.graphics.BitmapFont")

    // The glyph count is kept in one byte and record offsets in shorts.
    static constexpr int32_t MAX_GLYPHS = 255;
    static constexpr int32_t MAX_DATA_BYTES = 32767;
    // Substrings shorter than this are looked up once for measuring and drawing.
    static constexpr int32_t ID_CACHE_SIZE = 32;
    static constexpr int32_t FONT_ROW = 6;
    static constexpr int32_t HEADER_BYTES = 12;
    static constexpr int32_t PIECE_BYTES = 6;
    // Character ids besides glyph indices.
    static constexpr int32_t ID_UNKNOWN = -1;
    static constexpr int32_t ID_SPACE = -2;
    static constexpr int32_t ID_NEWLINE = -3;
    // Colours of the box drawn for a character the font does not have.
    static constexpr int32_t UNKNOWN_FILL = static_cast<int32_t>(0xFFFF0000u);
    static constexpr int32_t UNKNOWN_FRAME = static_cast<int32_t>(0xFFFFFF00u);

    static void BitmapFont_globalStaticCreate();
    // Loads the bitmap fonts of the font table resource (platform rows keep
    // no data). Replaces what an earlier init loaded.
    static void init(int32_t table);
    // Null when data is a well-formed font, else what is wrong with it.
    static const char* validate(const Bytes& data);

    static int32_t charID(int32_t n, const Bytes& data, unsigned short c);
    // Whether font is a row of the loaded table with valid bitmap data.
    static bool hasData(int32_t font);
    static int32_t getHeight(int32_t font);
    static int32_t getCharWidth(int32_t font, unsigned short c);
    static int32_t getSubstringWidth(int32_t font, const StringRef& s, int32_t start,
                                     int32_t length);
    static int32_t getStringWidth(int32_t font, const StringRef& s);
    static int32_t getStringWidthInternal(int32_t font, const StringRef& s, int32_t start,
                                          int32_t end, const Shorts& ids);
    static Shorts cacheStringIds(int32_t n, const Bytes& data, const StringRef& s, int32_t start,
                                 int32_t end);
    // Characters [start, start + length) of text id text (a negative length:
    // to the end), in the font's colour; g's colour and clip are restored.
    static void drawSubString(const JavaPtr<IQZGraphics>& g, int32_t font, int32_t text,
                              int32_t start, int32_t length, int32_t x, int32_t y, int32_t anchor);
    static void drawString(const JavaPtr<IQZGraphics>& g, int32_t font, int32_t text, int32_t x,
                           int32_t y, int32_t anchor);
};

}  // namespace core::graphics
