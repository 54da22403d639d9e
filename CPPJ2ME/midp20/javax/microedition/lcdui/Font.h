// Font: the MIDP font object. It only records the face, style and size asked
// for; every font measures and draws with the one bitmap font of
// BitmapFontSystem. With no font loaded (this build) getHeight is -1 and every
// character measures 10 px. Measuring never reads outside the text: an offset
// or length out of range, or a null text, measures 0. Any thread.
#pragma once

#include <cstdint>

#include "JArray.h"
#include "JavaPtr.h"
#include "java/lang/Object.h"

namespace java::lang {
class String;
}

namespace javax::microedition::lcdui {

class Font : public java::lang::Object {
  public:
    static constexpr int32_t FACE_SYSTEM = 0;
    static constexpr int32_t FACE_MONOSPACE = 32;
    static constexpr int32_t FACE_PROPORTIONAL = 64;
    static constexpr int32_t STYLE_PLAIN = 0;
    static constexpr int32_t STYLE_BOLD = 1;
    static constexpr int32_t STYLE_ITALIC = 2;
    static constexpr int32_t STYLE_UNDERLINED = 4;
    static constexpr int32_t SIZE_MEDIUM = 0;
    static constexpr int32_t SIZE_SMALL = 8;
    static constexpr int32_t SIZE_LARGE = 16;
    // Width of a character the font has no glyph for (and of every character
    // while no font is loaded), in pixels.
    static constexpr int32_t MISSING_GLYPH_WIDTH = 10;

    Font() noexcept = default;
    ~Font() override;

    VX_CLASS(Font, Object, "javax.microedition.lcdui.Font")

    virtual int32_t charsWidth(const JavaPtr<JArray<unsigned short>>& chars, int32_t offset,
                               int32_t length);
    virtual int32_t charWidth(unsigned short ch);
    virtual int32_t getBaselinePosition();
    virtual int32_t getFace();
    virtual int32_t getHeight();
    virtual int32_t getSize();
    virtual int32_t getStyle();
    virtual bool isBold();
    virtual bool isItalic();
    virtual bool isPlain();
    virtual bool isUnderlined();
    virtual int32_t stringWidth(const JavaPtr<java::lang::String>& str);
    virtual int32_t substringWidth(const JavaPtr<java::lang::String>& str, int32_t offset,
                                   int32_t len);

    // A new font with attributes face | style | size; nothing is validated.
    static JavaPtr<Font> getFont(int32_t face, int32_t style, int32_t size);
    static JavaPtr<Font> getDefaultFont();

    // Width in pixels of count units: glyph width + 1 per character with a
    // glyph, 10 per character without.
    static int32_t measure(const unsigned short* units, int32_t count);
    // Whether [offset, offset + len) lies inside a text of the given length.
    static bool inRange(int32_t textLength, int32_t offset, int32_t len);

    uint8_t attributes = 0;  // face | style | size
};

}  // namespace javax::microedition::lcdui
