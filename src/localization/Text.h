// localization::Text: the texts and fonts of the game. Texts are addressed by
// id into the string table of the current locale (an own-file byte resource:
// signed 16-bit count, then count strings in the 16-bit-length UTF form).
// Ids 0 to 15 are also templates whose placeholders '%1' to '%9' are filled
// from argument strings; the filled text replaces the text of the template's
// id. The font table (six ints a row: bitmap data id or negative for a
// platform font, glyph image id, -, platform size, platform style, colour
// 0xAARRGGBB) says per font id how to measure and draw; -1 is the platform
// default font. Line breaks computed for a width are kept per text id.
//
// Bad data loses nothing: a string table that does not read completely (or
// holds data behind its last string) is refused with a message on standard
// error, its file is named to core::RM as unusable (a launch ends on it), and
// the previous table stays (the locale is taken only once its table was read); ids outside the
// table give null, font ids outside the font table use the default font, placeholders without an
// argument are left out. Static; game loop thread only.
#pragma once

#include <cstdint>

#include "JArray.h"
#include "JavaPtr.h"
#include "java/lang/Object.h"

namespace java::lang {
class String;
class StringBuffer;
}  // namespace java::lang

namespace javax::microedition::lcdui {
class Font;
}

namespace core::util {
class HashtableFast;
}

namespace localization {

class Text : public java::lang::Object {
  public:
    using StringRef = JavaPtr<java::lang::String>;
    using Strings = JavaPtr<JArray<StringRef>>;
    using Shorts = JavaPtr<JArray<short>>;
    using FontRef = JavaPtr<javax::microedition::lcdui::Font>;

    VX_CLASS(Text, Object, "localization.Text")

    static constexpr int32_t VAR_TEXTS = 16;
    static constexpr int32_t DEFAULT_FONT = -1;
    static constexpr int32_t DEFAULT_FONT_COLOR = static_cast<int32_t>(0xFFFFFFFFu);
    static constexpr int32_t LINE_BREAKS_CAPACITY = 389;
    // The var texts the formatters fill.
    static constexpr int32_t VAR_DISTANCE = 10;
    static constexpr int32_t VAR_PERCENTAGE = 11;
    static constexpr int32_t VAR_X_OF_Y = 12;
    static constexpr int32_t VAR_TIME = 13;
    // Resource id of locale 0's string table, and the game's font table.
    static constexpr int32_t STRING_TABLE = 287;
    static constexpr int32_t FONT_TABLE = 288;

    // Locales ("en") and their string-table ids; no table loaded yet.
    static void Text_globalStaticCreate();

    // Reads the locale's string table unless it is the current locale.
    static void setLocale(int32_t locale);
    static int32_t getLocale();
    // Forgets the string table, the locale, the line breaks and the fonts,
    // and takes localeDataIds (one string-table id per locale) when it is
    // not null (tests).
    static void resetForTests(const JavaPtr<JArray<int32_t>>& localeDataIds);
    // The strings of a string-table resource's bytes, or null (and *why set)
    // when they do not read completely.
    static Strings readStringTable(const JavaPtr<JArray<signed char>>& bytes, const char** why);

    // Text id; null before setLocale, for -1 and beyond the table. Other
    // negative ids are taken as id & 0xFF.
    static StringRef t(int32_t id);
    static void setString(int32_t id, const StringRef& s);
    static void setString(int32_t id, int32_t source);
    // Fills template id (0 to 15) with args and stores the result as text id.
    static void prepareVarText(int32_t id, const Strings& args);
    static void prepareVarText(int32_t id, const StringRef& a);
    static void prepareVarText(int32_t id, const StringRef& a, const StringRef& b);
    static void prepareVarText(int32_t id, int32_t text);
    static void prepareVarText(int32_t id, int32_t text1, int32_t text2);
    // Replaces up to args.length placeholders; returns how many were handled.
    static int32_t formatString(const JavaPtr<java::lang::StringBuffer>& sb, const Strings& args);

    // v in FM units (1024 = 1.0): whole part and one decimal digit.
    static StringRef formatAsDistance(int32_t v);
    static StringRef formatAsPercentage(int32_t p);
    static StringRef formatAsXoutofY(int32_t x, int32_t y);
    // Minutes, seconds and hundredths of ms, each with two digits at least.
    static StringRef formatAsTime(int32_t ms);

    static void setFontDefinition(int32_t table);
    static FontRef getNativeFont(int32_t font);
    static bool isNativeFont(int32_t font);
    static int32_t getFontColor(int32_t font);
    static int32_t getFontHeight(int32_t font);

    static int32_t getStringWidthRaw(int32_t id, int32_t font);
    static int32_t getSubstringWidth(const StringRef& s, int32_t start, int32_t length,
                                     int32_t font);
    static int32_t getSubstringWidth(int32_t id, int32_t start, int32_t length, int32_t font);
    static int32_t getCharWidth(unsigned short c, int32_t font);
    // The widest non-empty line when the text has line breaks (0 when all
    // lines are empty), else the whole text.
    static int32_t getStringWidth(int32_t id, int32_t font);
    static int32_t getStringHeight(int32_t id, int32_t font);

    // Computes (or removes) the line breaks of text id for width pixels.
    static void breakLine(int32_t id, int32_t font, int32_t width);
    // {n, start0, length0, ...}: n lines; a length of 0 or less is empty.
    static Shorts getLineBreaks(int32_t id);
    // Where the line beginning at start ends and the next begins: -1 when
    // start is at or past the end; otherwise past start (a line holds at
    // least one character).
    static int32_t nextBreak(int32_t start, const StringRef& s, int32_t font, int32_t width);
    static Shorts createStringInfo(const JavaPtr<core::util::HashtableFast>& table, int32_t key,
                                   int32_t a, int32_t n, int32_t m);
    // The characters packed big-endian in v, leading zero bytes skipped; null
    // for 0.
    static StringRef getStringFromInt(int32_t v);
};

}  // namespace localization
