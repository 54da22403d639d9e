// Shared set-up of the text, font and 2D drawing tests: statics in start-up
// order over an in-memory bundle, string tables as own files, resources added
// at run time (font data, glyph images, font tables), and a graphics that
// records the calls bitmap fonts and broken texts make.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "FontDataWriter.h"
#include "MathStatics.h"
#include "MemoryBundle.h"
#include "core/RM.h"
#include "core/graphics/AbstractGraphics.h"
#include "core/graphics/BitmapFont.h"
#include "core/graphics/MIDP20Graphics.h"
#include "debug/Debug.h"
#include "java/lang/String.h"
#include "localization/Text.h"

namespace vxtest {

using core::RM;
using localization::Text;

inline JavaPtr<java::lang::String> jstr(const std::string& s) {
    return JavaPtr<java::lang::String>(new java::lang::String(s.c_str()));
}

inline std::string cstr(const JavaPtr<java::lang::String>& s) {
    return s == nullptr ? std::string("<null>") : std::string(s->val());
}

// The string-table bytes: count, then each text in the 16-bit-length form
// (ASCII texts only here); count replaces the true count when given.
inline std::vector<uint8_t> stringTable(const std::vector<std::string>& texts,
                                        std::optional<int> count = std::nullopt) {
    testsupport::Bytes b;
    b.s16(count.value_or(static_cast<int>(texts.size())));
    for (const std::string& t : texts) {
        b.s16(static_cast<int>(t.size()));
        for (char c : t) {
            b.u8(c);
        }
    }
    return b.v;
}

// An own resource file holding a byte array (type 2, one row).
inline std::vector<uint8_t> ownByteFile(const std::vector<uint8_t>& body) {
    testsupport::Bytes b;
    b.u8(RM::TYPE_BYTES).s16(static_cast<int>(body.size())).s16(1).raw(body);
    return b.v;
}

// 16 templates (10 to 13 the formatters'), then the texts given.
inline std::vector<std::string> withTemplates(const std::vector<std::string>& texts) {
    std::vector<std::string> all = {"%1",       "%1",       "%1",    "%1",    "%1",      "%1",
                                    "%1",       "%1",       "%1 %2", "%1 %2", "%1.%2 m", "%1%",
                                    "%1 of %2", "%1:%2.%3", "%1",    "%1"};
    all.insert(all.end(), texts.begin(), texts.end());
    return all;
}

// Statics in start-up order, an empty in-memory bundle, no texts or fonts.
inline void setUpFramework(const std::vector<std::string>& texts = {}) {
    vx::test::setUpMathStatics();
    debug::Debug::Debug_globalStaticCreate();
    testsupport::MemoryBundle::install({});
    core::graphics::AbstractGraphics::AbstractGraphics_globalStaticCreate();
    core::graphics::AbstractGraphics::clearImageGraphics();
    core::graphics::BitmapFont::BitmapFont_globalStaticCreate();
    core::graphics::MIDP20Graphics::MIDP20Graphics_globalStaticCreate();
    Text::Text_globalStaticCreate();
    JavaPtr<JArray<int32_t>> ids(new JArray<int32_t>(1));
    (*ids)[0] = Text::STRING_TABLE;
    Text::resetForTests(ids);
    if (!texts.empty()) {
        testsupport::MemoryBundle::files()["r287.bin"] = ownByteFile(stringTable(texts));
        Text::setLocale(0);
    }
}

// Texts "text16", "text17", ... up to id last - 1 after the templates, for
// tests that read what the game writes into its text variables; replaces
// whatever texts were loaded.
inline void installNumberedTexts(int32_t last = 1200) {
    std::vector<std::string> texts;
    for (int32_t i = 16; i < last; ++i) {
        texts.push_back("text" + std::to_string(i));
    }
    JavaPtr<JArray<int32_t>> ids(new JArray<int32_t>(1));
    (*ids)[0] = Text::STRING_TABLE;
    Text::resetForTests(ids);
    testsupport::MemoryBundle::files()["r287.bin"] = ownByteFile(stringTable(withTemplates(texts)));
    Text::setLocale(0);
}

inline int addBytes(const std::vector<uint8_t>& bytes) {
    JavaPtr<JArray<signed char>> a(new JArray<signed char>(static_cast<int32_t>(bytes.size())));
    for (size_t i = 0; i < bytes.size(); ++i) {
        (*a)[static_cast<int32_t>(i)] = static_cast<signed char>(bytes[i]);
    }
    return RM::addResource(a, RM::TYPE_BYTES, static_cast<int>(bytes.size()), 1);
}

inline int addInts(const std::vector<int32_t>& cells, int width, int height) {
    JavaPtr<JArray<int32_t>> a(new JArray<int32_t>(static_cast<int32_t>(cells.size())));
    for (size_t i = 0; i < cells.size(); ++i) {
        (*a)[static_cast<int32_t>(i)] = cells[i];
    }
    return RM::addResource(a, RM::TYPE_INTS, width, height);
}

constexpr int32_t FONT_COLOUR = static_cast<int32_t>(0xFF20C040u);
constexpr int32_t GLYPH_W = 16;
constexpr int32_t GLYPH_H = 12;

// Adds the three-glyph font's data and an opaque glyph image, and a font
// table of two rows: 0 the bitmap font, 1 a platform font. Returns the
// glyph image id.
inline int installThreeGlyphFont(const FontDataLayout& layout = threeGlyphFont()) {
    int data = addBytes(writeFontData(layout));
    std::vector<int32_t> pixels(GLYPH_W * GLYPH_H, FONT_COLOUR);
    int image = addInts(pixels, GLYPH_W, GLYPH_H);
    int table = addInts({data, image, 0, 0, 0, FONT_COLOUR, -1, -1, 0, 0, 0, -1}, 6, 2);
    Text::setFontDefinition(table);
    return image;
}

// Records clips, images, rectangles, colours and substrings; the clip logic
// of the real class runs underneath (over its lcdui target).
class RecordingGraphics : public core::graphics::MIDP20Graphics {
  public:
    RecordingGraphics* VELMinvokeconstructor() {
        MIDP20Graphics::VELMinvokeconstructor();
        return this;
    }
    bool clipRect(int32_t x, int32_t y, int32_t w, int32_t h) override {
        log("clip " + four(x, y, w, h));
        return MIDP20Graphics::clipRect(x, y, w, h);
    }
    void drawImageAligned(int32_t id, int32_t x, int32_t y, int32_t anchor) override {
        log("image " + std::to_string(id) + " " + std::to_string(x) + " " + std::to_string(y) +
            " " + std::to_string(anchor));
        MIDP20Graphics::drawImageAligned(id, x, y, anchor);
    }
    void fillRect(int32_t x, int32_t y, int32_t w, int32_t h) override {
        log("fill " + four(x, y, w, h));
    }
    void drawRect(int32_t x, int32_t y, int32_t w, int32_t h) override {
        log("rect " + four(x, y, w, h));
    }
    int32_t setColor(int32_t argb) override {
        char hex[16];
        std::snprintf(hex, sizeof hex, "%08X", static_cast<uint32_t>(argb));
        log(std::string("colour ") + hex);
        return MIDP20Graphics::setColor(argb);
    }
    void drawSubString(int32_t text, int32_t start, int32_t length, int32_t x, int32_t y,
                       int32_t anchor) override {
        if (recordSubStrings) {
            log("sub " + std::to_string(start) + " " + std::to_string(length) + " " +
                std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(anchor));
            return;
        }
        MIDP20Graphics::drawSubString(text, start, length, x, y, anchor);
    }
    void drawPlatformString(int32_t text, int32_t x, int32_t y, int32_t anchor) override {
        log("platform " + std::to_string(text));
    }

    std::vector<std::string> calls;
    bool recordSubStrings = false;

  private:
    void log(const std::string& s) { calls.push_back(s); }
    static std::string four(int32_t a, int32_t b, int32_t c, int32_t d) {
        return std::to_string(a) + " " + std::to_string(b) + " " + std::to_string(c) + " " +
               std::to_string(d);
    }
};

}  // namespace vxtest
