// Fuzzes the bitmap font reader: any bytes either give consistent tables or
// are refused; lookups over accepted tables stay inside them.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "javax/microedition/lcdui/BitmapFontSystem.h"

using javax::microedition::lcdui::BitmapFontSystem;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) {
        return 0;
    }
    JavaPtr<JArray<signed char>> bytes(new JArray<signed char>(static_cast<int32_t>(size)));
    if (size > 0) {
        std::memcpy(bytes->data, data, size);
    }
    BitmapFontSystem::Tables t;
    if (!BitmapFontSystem::parse(bytes, t)) {
        return 0;
    }
    // Every mapped code leads to a glyph whose rows and width are in range.
    const JArray<int32_t>& map = *t.charToIndex;
    int64_t sum = 0;
    for (int32_t i = 0; i < map.length; ++i) {
        int32_t glyph = BitmapFontSystem::glyphIndexOf(t, map[i] & 0xFFFF);
        if (glyph < 0 || glyph >= t.charWidths->length ||
            int64_t{glyph} * t.fontHeight + t.fontHeight > t.packedPixelData->length ||
            (*t.charWidths)[glyph] > BitmapFontSystem::MAX_GLYPH_WIDTH) {
            __builtin_trap();
        }
        sum += (*t.charWidths)[glyph] + (*t.charYOffset)[glyph];
    }
    return sum == -1 ? 1 : 0;
}
