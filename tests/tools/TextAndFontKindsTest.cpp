// respack's string tables and bitmap fonts: texts with fixed ids read back
// through localization::Text (gaps empty, multi-byte forms), fonts
// rasterised with FreeType into valid font data and a glyph image, and the
// refusals (duplicate ids, more than 255 glyphs, unknown fields).
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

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

// The glyph image is a 2D image: a texture for GL (the sheet's size in the
// header, padded to powers of two) or, for the lcdui graphics, a pixel table
// of the same size holding the same pixels.
TEST(TextAndFontKinds, GlyphImageIsATextureOrAPixelTable) {
    tools::respack::RasterFont font =
        FontKind::rasterise(fontDescription("AVWagy!"), SourceContext{"."}, "test");
    SourceContext withFile{std::filesystem::temp_directory_path()};
    const std::string name = "vx-glyph-form-" + std::to_string(::getpid()) + ".json";
    std::ofstream(withFile.baseDir / name) << fontDescription("AVWagy!").dump();
    const nlohmann::json entry = {{"id", 290}, {"type", "font-glyphs"}, {"file", name}};
    FontKind kind;
    const auto texture = kind.encode(entry, withFile, "test");
    withFile.imagesAsPixels = true;
    const auto pixels = kind.encode(entry, withFile, "test");
    std::filesystem::remove(withFile.baseDir / name);

    auto u16 = [](const std::vector<uint8_t>& b, size_t at) { return b[at] << 8 | b[at + 1]; };
    EXPECT_EQ(texture.elementType, tools::respack::TYPE_BLOB);  // 18, rgba8888
    EXPECT_EQ(u16(texture.body, 0), font.imageWidth);
    EXPECT_EQ(u16(texture.body, 2), font.imageHeight);
    const int side = u16(texture.body, 4);
    EXPECT_GE(side, font.imageWidth);
    EXPECT_EQ(side & (side - 1), 0);
    EXPECT_EQ(pixels.elementType, tools::respack::TYPE_INTS);
    ASSERT_EQ(pixels.header.size(), 4u);
    EXPECT_EQ(u16(pixels.header, 0), font.imageWidth);
    EXPECT_EQ(u16(pixels.header, 2), font.imageHeight);
    ASSERT_EQ(pixels.body.size(), font.pixels.size() * 4);
    for (size_t i = 0; i < font.pixels.size(); i += 7) {
        const uint8_t* argb = &pixels.body[i * 4];
        const uint8_t* rgba =
            &texture.body[16 + ((i / font.imageWidth) * side + i % font.imageWidth) * 4];
        const uint32_t p = font.pixels[i];
        EXPECT_EQ(uint32_t(argb[0] << 24 | argb[1] << 16 | argb[2] << 8 | argb[3]), p) << i;
        EXPECT_EQ(uint32_t(rgba[3] << 24 | rgba[0] << 16 | rgba[1] << 8 | rgba[2]), p) << i;
    }
}

// An outline grows every glyph's piece by its width on each side; the rim beside a stroke is black
// and opaque, the stroke keeps the font colour, and the widths outside 0 to 3 are refused.
TEST(TextAndFontKinds, AnOutlineDrawsEachGlyphOverABlackRim) {
    SourceContext here{"."};
    // A 24 px I: a stem wider than its soft edges.
    nlohmann::json big = fontDescription("I");
    big["pixelSize"] = 24;
    tools::respack::RasterFont plain = FontKind::rasterise(big, here, "test");
    nlohmann::json outlined = big;
    outlined["outline"] = 1;
    tools::respack::RasterFont rimmed = FontKind::rasterise(outlined, here, "test");
    EXPECT_EQ(rimmed.imageWidth, plain.imageWidth + 2);
    EXPECT_EQ(rimmed.imageHeight, plain.imageHeight + 2);
    JavaPtr<JArray<signed char>> b(new JArray<signed char>(static_cast<int>(rimmed.data.size())));
    std::copy(rimmed.data.begin(), rimmed.data.end(), b->data);
    ASSERT_EQ(core::graphics::BitmapFont::validate(b), nullptr);
    EXPECT_EQ(rimmed.data.size(), plain.data.size()) << "the same glyphs and pieces";
    // The middle row: rim, the stroke in the font colour, rim.
    const int row = rimmed.imageHeight / 2;
    std::vector<uint32_t> line(rimmed.pixels.begin() + row * rimmed.imageWidth,
                               rimmed.pixels.begin() + (row + 1) * rimmed.imageWidth);
    EXPECT_EQ(line.front(), 0xFF000000u);
    EXPECT_EQ(line.back(), 0xFF000000u);
    bool stroke = false;
    for (uint32_t p : line) {
        stroke = stroke || p == 0xFFFFCC00u;
    }
    EXPECT_TRUE(stroke);
    for (const nlohmann::json& bad : {nlohmann::json(4), nlohmann::json(-1), nlohmann::json("1")}) {
        outlined["outline"] = bad;
        EXPECT_THROW(FontKind::rasterise(outlined, here, "test"), BuildError) << bad;
    }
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
