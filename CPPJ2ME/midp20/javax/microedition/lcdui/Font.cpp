/*
 * Answers font queries from one attribute byte and measures text against the shared tables of
 * BitmapFontSystem. getFont packs face, style and size into that byte and the getters mask them
 * out again; the byte has no influence on widths. stringWidth goes through substringWidth, which,
 * like charsWidth, checks null and range before measure walks the raw units.
 */
#include "javax/microedition/lcdui/Font.h"

#include "java/lang/String.h"
#include "javax/microedition/lcdui/BitmapFontSystem.h"

namespace javax::microedition::lcdui {

Font::~Font() = default;

int32_t Font::charsWidth(const JavaPtr<JArray<unsigned short>>& chars, int32_t offset,
                         int32_t length) {
    if (length < 1 || chars == nullptr || !inRange(chars->length, offset, length)) {
        return 0;
    }
    return measure(chars->data + offset, length);
}

int32_t Font::charWidth(unsigned short ch) {
    return measure(&ch, 1);
}

int32_t Font::getBaselinePosition() {
    return 0;
}

int32_t Font::getFace() {
    return attributes & 0x60;
}

int32_t Font::getHeight() {
    return BitmapFontSystem::m_fontHeight.load(std::memory_order_relaxed);
}

int32_t Font::getSize() {
    return attributes & 0x18;
}

int32_t Font::getStyle() {
    return attributes & 0x07;
}

bool Font::isBold() {
    return (attributes & STYLE_BOLD) != 0;
}

bool Font::isItalic() {
    return (attributes & STYLE_ITALIC) != 0;
}

bool Font::isPlain() {
    return getStyle() == STYLE_PLAIN;
}

bool Font::isUnderlined() {
    return (attributes & STYLE_UNDERLINED) != 0;
}

int32_t Font::stringWidth(const JavaPtr<java::lang::String>& str) {
    if (str == nullptr) {
        return 0;
    }
    return substringWidth(str, 0, str->length());
}

int32_t Font::substringWidth(const JavaPtr<java::lang::String>& str, int32_t offset, int32_t len) {
    if (len < 1 || str == nullptr || !inRange(str->length(), offset, len)) {
        return 0;
    }
    return measure(str->units + offset, len);
}

JavaPtr<Font> Font::getFont(int32_t face, int32_t style, int32_t size) {
    JavaPtr<Font> font(new Font());
    // The three groups use separate bits, so OR loses nothing: 64 | 1 | 16 gives 81, from which
    // getFace reads 64, getStyle 1 and getSize 16.
    font->attributes = static_cast<uint8_t>(face | style | size);
    return font;
}

JavaPtr<Font> Font::getDefaultFont() {
    return getFont(FACE_SYSTEM, STYLE_PLAIN, SIZE_MEDIUM);
}

int32_t Font::measure(const unsigned short* units, int32_t count) {
    const BitmapFontSystem::Tables* t = BitmapFontSystem::tables();
    int32_t width = 0;
    for (int32_t i = 0; i < count; ++i) {
        int32_t glyph = t == nullptr ? -1 : BitmapFontSystem::glyphIndexOf(*t, units[i]);
        // The extra pixel is added after the last glyph too: glyphs 5 and 7 wide measure 14.
        width += glyph < 0 ? MISSING_GLYPH_WIDTH : (*t->charWidths)[glyph] + 1;
    }
    return width;
}

bool Font::inRange(int32_t textLength, int32_t offset, int32_t len) {
    // The sum is formed in 64 bits, so a huge offset cannot wrap round and pass.
    return offset >= 0 && len >= 0 && static_cast<int64_t>(offset) + len <= textLength;
}

}  // namespace javax::microedition::lcdui
