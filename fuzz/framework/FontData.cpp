// Fuzz target: bitmap font data as core::graphics::BitmapFont reads it from
// the font table, then measured and drawn (every code 0 to 299 and a mixed
// text) through a MIDP20Graphics over a small lcdui surface. Input: the
// font data bytes.
#include <cstdint>
#include <cstring>
#include <vector>

#include "core/Point.h"
#include "core/RM.h"
#include "core/Rect.h"
#include "core/graphics/AbstractGraphics.h"
#include "core/graphics/BitmapFont.h"
#include "core/graphics/MIDP20Graphics.h"
#include "core/math/FM.h"
#include "core/temporaries/Temporaries.h"
#include "java/io/ByteArrayInputStream.h"
#include "java/lang/Class.h"
#include "java/lang/String.h"
#include "javax/microedition/lcdui/Graphics.h"
#include "localization/Text.h"

namespace {

// The string table: a count of 1 and one empty text.
JavaPtr<java::io::InputStream> open(const JavaPtr<java::lang::String>&) {
    JavaPtr<JArray<signed char>> bytes(new JArray<signed char>(9));
    signed char file[] = {2, 0, 4, 0, 1, 0, 1, 0, 0};
    std::memcpy(bytes->data, file, sizeof file);
    return jnew<java::io::ByteArrayInputStream>(bytes);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using core::RM;
    using core::graphics::BitmapFont;
    using localization::Text;
    if (size > 40000) {
        return 0;
    }
    static bool ready = [] {
        core::math::FM::FM_globalStaticCreate();
        core::temporaries::Temporaries::Temporaries_globalStaticCreate();
        core::Point::Point_globalStaticCreate();
        core::Rect::Rect_globalStaticCreate();
        RM::RM_globalStaticCreate();
        core::graphics::AbstractGraphics::AbstractGraphics_globalStaticCreate();
        BitmapFont::BitmapFont_globalStaticCreate();
        Text::Text_globalStaticCreate();
        java::lang::Class::setResourceOpener(&open);
        return true;
    }();
    (void)ready;
    RM::dropAll();
    Text::resetForTests(nullptr);
    Text::setLocale(0);  // one empty text, served below

    JavaPtr<JArray<signed char>> bytes(new JArray<signed char>(static_cast<int32_t>(size)));
    if (size > 0) {
        std::memcpy(bytes->data, data, size);
    }
    int fontData = RM::addResource(bytes, RM::TYPE_BYTES, static_cast<int>(size), 1);
    JavaPtr<JArray<int32_t>> sheet(new JArray<int32_t>(64 * 64));
    for (int i = 0; i < sheet->length; ++i) {
        (*sheet)[i] =
            static_cast<int32_t>(0x80000000u | static_cast<uint32_t>(i * 2654435761u >> 8));
    }
    int image = RM::addResource(sheet, RM::TYPE_INTS, 64, 64);
    JavaPtr<JArray<int32_t>> table(new JArray<int32_t>(6));
    int32_t row[] = {fontData, image, 0, 0, 0, -1};
    std::memcpy(table->data, row, sizeof row);
    Text::setFontDefinition(RM::addResource(table, RM::TYPE_INTS, 6, 1));

    static std::vector<uint32_t> pixels(48 * 24);
    auto target =
        JavaPtr<javax::microedition::lcdui::Graphics>(new javax::microedition::lcdui::Graphics());
    target->setSurface(pixels.data(), 48, 24);
    auto g = jnew<core::graphics::MIDP20Graphics>();
    g->setGraphics(target);
    g->setFont(0);
    for (int c = 0; c < 300; ++c) {
        BitmapFont::getCharWidth(0, static_cast<unsigned short>(c));
    }
    // Text 0: the first 40 input bytes as characters (known, unknown, spaces,
    // newlines), then 300 codes of which the first 40 are drawn as well.
    unsigned short units[340];
    for (int i = 0; i < 340; ++i) {
        units[i] = static_cast<unsigned short>(i < 40 && i < static_cast<int>(size) ? data[i] : i);
    }
    Text::setString(0, JavaPtr<java::lang::String>(new java::lang::String(units, 340)));
    Text::getStringWidthRaw(0, 0);
    Text::breakLine(0, 0, 40);
    for (int anchor : {20, 1 | 2, 8 | 32}) {
        g->drawSubString(0, 0, 40, 10, 10, anchor);
        g->drawSubString(0, 2, 25, 10, 10, anchor);
    }
    g->drawString(0, 0, 0, 20);
    return 0;
}
