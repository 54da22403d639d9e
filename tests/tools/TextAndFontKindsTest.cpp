// respack's string tables and bitmap fonts: texts with fixed ids read back
// through localization::Text (gaps empty, multi-byte forms), fonts
// rasterised with FreeType into valid font data and a glyph image, and the
// refusals (duplicate ids, more than 255 glyphs, unknown fields).
#include <gtest/gtest.h>

#include "MemoryBundle.h"
#include "PackBuilder.h"
#include "core/RM.h"
#include "core/graphics/BitmapFont.h"
#include "kinds/FontKind.h"
#include "kinds/StringsKind.h"
#include "localization/Text.h"

namespace {

using tools::respack::BuildError;
using tools::respack::FontKind;
using tools::respack::SourceContext;
using tools::respack::StringsKind;

const char* const DEJAVU = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

nlohmann::json fontDescription(const std::string& characters) {
    return {
        {"ttf", DEJAVU}, {"pixelSize", 12}, {"colour", "0xFFFFCC00"}, {"characters", characters}};
}

TEST(TextAndFontKinds, StringTableReadsBackThroughText) {
    nlohmann::json doc = {{"texts",
                           {{{"id", 0}, {"text", "%1 of %2"}},
                            {{"id", 3}, {"text", "caf\u00e9 \u3002 \u20ac"}},
                            {{"id", 2}, {"text", ""}}}}};
    std::vector<uint8_t> table = StringsKind::tableBytes(doc, "test");
    testsupport::Bytes file;
    file.u8(2).s16(static_cast<int>(table.size())).s16(1).raw(table);
    testsupport::MemoryBundle::install({{"r287.bin", file.v}});
    localization::Text::Text_globalStaticCreate();
    JavaPtr<JArray<int32_t>> ids(new JArray<int32_t>(1));
    (*ids)[0] = 287;
    localization::Text::resetForTests(ids);
    localization::Text::setLocale(0);
    ASSERT_EQ(localization::Text::getLocale(), 0);
    auto s = localization::Text::t(3);
    std::vector<unsigned short> units(s->units, s->units + s->length());
    EXPECT_EQ(units, std::vector<unsigned short>({'c', 'a', 'f', 0xe9, ' ', 0x3002, ' ', 0x20ac}));
    EXPECT_EQ(localization::Text::t(1)->length(), 0);  // the gap
    EXPECT_EQ(localization::Text::t(4), nullptr);

    nlohmann::json twice = {{"texts", {{{"id", 1}, {"text", "a"}}, {{"id", 1}, {"text", "b"}}}}};
    EXPECT_THROW(StringsKind::tableBytes(twice, "test"), BuildError);
    nlohmann::json extra = {{"texts", {{{"id", 1}, {"text", "a"}, {"note", "x"}}}}};
    EXPECT_THROW(StringsKind::tableBytes(extra, "test"), BuildError);
}

TEST(TextAndFontKinds, RasterisedFontIsValidFontData) {
    tools::respack::RasterFont font =
        FontKind::rasterise(fontDescription("AVWagy!"), SourceContext{"."}, "test");
    JavaPtr<JArray<signed char>> data(new JArray<signed char>(static_cast<int>(font.data.size())));
    std::copy(font.data.begin(), font.data.end(), data->data);
    EXPECT_EQ(core::graphics::BitmapFont::validate(data), nullptr);
    EXPECT_EQ(core::graphics::BitmapFont::charID(7, data, 'A'), 1);  // after '!'
    EXPECT_EQ(core::graphics::BitmapFont::charID(7, data, 'z'), -1);
    EXPECT_GT(data->data[4], 8);  // baseline: the ascent of a 12 px face
    // Glyph pixels carry the font colour; coverage is the alpha.
    bool opaque = false;
    for (uint32_t p : font.pixels) {
        EXPECT_TRUE((p >> 24) == 0 || (p & 0xFFFFFF) == 0xFFCC00);
        opaque = opaque || (p >> 24) == 0xFF;
    }
    EXPECT_TRUE(opaque);
}

TEST(TextAndFontKinds, FontRefusals) {
    // 94 ASCII characters and 162 from U+00A1 on: 256 glyphs.
    std::string many;
    for (int c = 0x21; c < 0x7f; ++c) {
        many += static_cast<char>(c);
    }
    for (int c = 0xA1; c < 0xA1 + 162; ++c) {
        many += static_cast<char>(0xC0 | c >> 6);
        many += static_cast<char>(0x80 | (c & 0x3F));
    }
    SourceContext here{"."};
    EXPECT_THROW(FontKind::rasterise(fontDescription(many), here, "test"), BuildError);
    EXPECT_NO_THROW(
        FontKind::rasterise(fontDescription(many.substr(0, many.size() - 2)), here, "test"));
    nlohmann::json unknown = fontDescription("A");
    unknown["size"] = 3;
    EXPECT_THROW(FontKind::rasterise(unknown, here, "test"), BuildError);
    nlohmann::json missing = fontDescription("A");
    missing["ttf"] = "no-such-font.ttf";
    EXPECT_THROW(FontKind::rasterise(missing, here, "test"), BuildError);
}

}  // namespace
