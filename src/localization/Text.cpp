#include "localization/Text.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "StaticHolder.h"
#include "core/RM.h"
#include "core/graphics/BitmapFont.h"
#include "core/math/FM.h"
#include "core/util/HashtableFast.h"
#include "java/io/ByteArrayInputStream.h"
#include "java/io/DataInputStream.h"
#include "java/lang/String.h"
#include "java/lang/StringBuffer.h"
#include "java/lang/Throwable.h"
#include "javax/microedition/lcdui/Font.h"
#include "platform/Log.h"

namespace localization {

using core::RM;
using core::graphics::BitmapFont;
using core::util::HashtableFast;
using java::lang::String;
using java::lang::StringBuffer;
using javax::microedition::lcdui::Font;

namespace {

constexpr int32_t FONT_ROW = BitmapFont::FONT_ROW;

struct Statics {
    int32_t sLanguageIndex = -1;
    Text::Strings sLocales;
    JavaPtr<JArray<int32_t>> sLocaleDataIds;
    Text::Strings sStrings;
    Text::Strings varStrings;
    JavaPtr<HashtableFast> sLineBreaks;
    JavaPtr<JArray<Text::FontRef>> nativeFonts;
    JavaPtr<JArray<int32_t>> fontColors;
    // Scratch (start, length) pairs of the text being broken.
    JavaPtr<JArray<int32_t>> brokenLines;
};
StaticHolder<Statics> statics;

Statics& S() {
    return statics.create();
}

Text::StringRef str(const char* text) {
    return Text::StringRef(new String(text));
}
Text::StringRef decimal(int32_t v) {
    return Text::StringRef(new String(v));
}
Text::StringRef twoDigits(int32_t v) {
    return v < 10 ? str("0") + decimal(v) : decimal(v);
}

Text::Strings argsOf(std::initializer_list<Text::StringRef> list) {
    Text::Strings args(new JArray<Text::StringRef>(static_cast<int32_t>(list.size())));
    int32_t i = 0;
    for (const Text::StringRef& a : list) {
        (*args)[i++] = a;
    }
    return args;
}

bool isDigit(unsigned short c) {
    return c >= '0' && c <= '9';
}

// A trailing character cut from every broken line.
bool isTrailing(unsigned short c) {
    return c == ' ' || c == '\n' || c == '|' || c == '_';
}

void recordLine(Statics& s, int32_t& count, int32_t start, int32_t length) {
    JavaPtr<JArray<int32_t>>& lines = s.brokenLines;
    if (2 * count + 2 > lines->length) {
        lines->resize(std::max(2 * lines->length, 2 * count + 2));
    }
    (*lines)[2 * count] = start;
    (*lines)[2 * count + 1] = length;
    ++count;
}

// Width of s[start, end) in font, for line breaking.
int32_t widthOf(const Text::StringRef& s, int32_t start, int32_t end, int32_t font) {
    return Text::getSubstringWidth(s, start, end - start, font);
}

// A character of code 32 or less ends a word, unless it stands before '?',
// '!', ':', '.' or 189, or after 189.
bool isBreakCandidate(const unsigned short* u, int32_t i, int32_t len) {
    if (u[i] > 32) {
        return false;
    }
    if (i < len - 1) {
        unsigned short next = u[i + 1];
        if (next == '?' || next == '!' || next == ':' || next == '.' || next == 189) {
            return false;
        }
        if (i > 0 && u[i - 1] == 189) {
            return false;
        }
    }
    return true;
}

// Never left to begin a line alone when a word is cut.
bool isCutMark(unsigned short c) {
    return c == ',' || c == '.' || c == 12290;
}

// A run of cut marks found while cutting a text: s[from, end) holds only cut
// marks and s[end] is none (or the end of the text). Kept across the lines of
// one text so that a long run is scanned once, not once a line.
struct CutRun {
    int32_t from = -1;
    int32_t end = -1;
};

// The first character at or after over that is no cut mark, or the end.
int32_t endOfCutRun(const unsigned short* u, int32_t len, int32_t over, CutRun& run) {
    if (run.from < 0 || over > run.end) {
        run.end = over;
        while (run.end < len && isCutMark(u[run.end])) {
            ++run.end;
        }
    } else {
        int32_t p = over;
        while (p < run.from && isCutMark(u[p])) {
            ++p;
        }
        if (p < run.from) {
            run.end = p;
        }
    }
    run.from = over;
    return run.end;
}

// Where a word beginning at start and wider than the line is cut. s[start,
// over) is the shortest prefix wider than width, overWidth its width. The cut
// is the first place, stepping back from the word's end one character at a
// time (two when the step lands on a cut mark), where the prefix fits. Every
// place after over is too wide as well, so only the run of cut marks from
// over decides on which side of over the steps fall: the first character
// after that run is always stepped on, and from there the steps go two at a
// time through the run. The rest of the word is neither scanned nor measured.
int32_t cutWord(const Text::StringRef& s, int32_t start, int32_t over, int64_t overWidth,
                int32_t font, int32_t width, CutRun& run) {
    const unsigned short* u = s->units;
    int32_t stepped = endOfCutRun(u, s->length(), over, run);
    int32_t i = stepped - 2 * ((stepped - over) / 2);
    int64_t prefixWidth = overWidth + (i > over ? widthOf(s, over, i, font) : 0);
    while (i > start + 1 && prefixWidth > width) {
        --i;
        prefixWidth -= widthOf(s, i, i + 1, font);
        if (isCutMark(u[i])) {
            --i;
            prefixWidth -= widthOf(s, i, i + 1, font);
        }
    }
    return std::max(i, start + 1);
}

int32_t breakAfter(int32_t start, const Text::StringRef& s, int32_t font, int32_t width,
                   CutRun& run) {
    int32_t len = s == nullptr ? 0 : s->length();
    if (start < 0 || start >= len) {
        return -1;
    }
    const unsigned short* u = s->units;
    int32_t lastBreak = start;
    int32_t i = start;
    int64_t lineWidth = 0;  // of s[start, i)
    while (true) {
        // On to the next break candidate, measuring one character at a time
        // and stopping as soon as the line is too wide: a word far wider than
        // the line costs no more than the line itself.
        while (i < len && lineWidth <= width && !isBreakCandidate(u, i, len)) {
            lineWidth += widthOf(s, i, i + 1, font);
            ++i;
        }
        if (lineWidth > width) {
            if (lastBreak != start) {
                return lastBreak + 1;
            }
            return cutWord(s, start, i, lineWidth, font, width, run);
        }
        if (i >= len) {
            return len;
        }
        if (u[i] == '\n') {
            return i + 1;
        }
        lastBreak = i;
        lineWidth += widthOf(s, i, i + 1, font);
        ++i;
    }
}

}  // namespace

void Text::Text_globalStaticCreate() {
    Statics& s = S();
    s.sLocales = argsOf({getStringFromInt(0x454E)->toLowerCase()});
    s.sLocaleDataIds = new JArray<int32_t>(1);
    (*s.sLocaleDataIds)[0] = STRING_TABLE;
    if (s.brokenLines == nullptr) {
        s.brokenLines = new JArray<int32_t>(40);
    }
}

// ------------------------------------------------------------ strings

Text::Strings Text::readStringTable(const JavaPtr<JArray<signed char>>& bytes, const char** why) {
    *why = nullptr;
    if (bytes == nullptr) {
        *why = "the resource is missing";
        return nullptr;
    }
    try {
        auto in = jnew<java::io::DataInputStream>(
            JavaPtr<java::io::InputStream>(jnew<java::io::ByteArrayInputStream>(bytes)));
        int32_t count = in->readShort();
        // Every string takes its 2-byte length at least.
        if (count < 0 || 2 + 2 * static_cast<int64_t>(count) > bytes->length) {
            *why = "its string count does not fit the data";
            return nullptr;
        }
        Strings table(new JArray<StringRef>(count));
        for (int32_t i = 0; i < count; ++i) {
            (*table)[i] = in->readUTF();
        }
        // Bytes behind the last string: a count or a length is damaged, and
        // the strings read are not the table's.
        const bool trailing = in->read() != -1;
        RM::closeInputStream(JavaPtr<java::io::InputStream>(in));
        if (trailing) {
            *why = "data follows its last string";
            return nullptr;
        }
        return table;
    } catch (java::lang::Throwable&) {
        *why = "it ends inside a string";
        return nullptr;
    }
}

void Text::setLocale(int32_t locale) {
    Statics& s = S();
    if (locale == s.sLanguageIndex) {
        return;
    }
    if (s.sLocaleDataIds == nullptr || locale < 0 || locale >= s.sLocaleDataIds->length) {
        platform::Log::write("Text: no locale %d", locale);
        return;
    }
    int32_t r = (*s.sLocaleDataIds)[locale];
    RM::load(r);
    JavaPtr<JArray<signed char>> bytes = RM::getBytes(r);
    RM::unload(r);
    const char* why = nullptr;
    Strings table = readStringTable(bytes, &why);
    if (table == nullptr) {
        platform::Log::write("Text: string table %d of locale %d not read (%s): %s", r, locale, why,
                             s.sStrings != nullptr ? "the previous table stays" : "no texts");
        // A file that read but holds no table is as unusable as one that did
        // not read (that one is named already).
        if (bytes != nullptr) {
            RM::refuseOwnFile(r, std::string("its string table is damaged (") + why + ")");
        }
        return;
    }
    s.sStrings = table;
    s.varStrings = new JArray<StringRef>(VAR_TEXTS);
    for (int32_t i = 0; i < VAR_TEXTS && i < table->length; ++i) {
        (*s.varStrings)[i] = (*table)[i];
    }
    s.sLineBreaks = jnew<HashtableFast>(LINE_BREAKS_CAPACITY);
    s.sLanguageIndex = locale;
}

void Text::resetForTests(const JavaPtr<JArray<int32_t>>& localeDataIds) {
    Text_globalStaticCreate();
    Statics& s = S();
    s.sLanguageIndex = -1;
    s.sStrings = nullptr;
    s.varStrings = nullptr;
    s.sLineBreaks = nullptr;
    s.nativeFonts = nullptr;
    s.fontColors = nullptr;
    if (localeDataIds != nullptr) {
        s.sLocaleDataIds = localeDataIds;
    }
}

int32_t Text::getLocale() {
    return S().sLanguageIndex;
}

Text::StringRef Text::t(int32_t id) {
    Statics& s = S();
    if (s.sStrings == nullptr || id == -1) {
        return nullptr;
    }
    if (id < 0) {
        id &= 0xFF;
    }
    return id < s.sStrings->length ? (*s.sStrings)[id] : nullptr;
}

void Text::setString(int32_t id, const StringRef& text) {
    Statics& s = S();
    if (s.sStrings == nullptr || id < 0 || id >= s.sStrings->length) {
        platform::Log::write("Text: setString: no text id %d", id);
        return;
    }
    (*s.sStrings)[id] = text;
}

void Text::setString(int32_t id, int32_t source) {
    setString(id, t(source));
}

void Text::prepareVarText(int32_t id, const Strings& args) {
    Statics& s = S();
    if (s.varStrings == nullptr || id < 0 || id >= VAR_TEXTS || (*s.varStrings)[id] == nullptr) {
        platform::Log::write("Text: prepareVarText: no template %d", id);
        return;
    }
    auto sb = jnew<StringBuffer>((*s.varStrings)[id]);
    formatString(sb, args);
    setString(id, sb->toString());
}

void Text::prepareVarText(int32_t id, const StringRef& a) {
    prepareVarText(id, argsOf({a}));
}

void Text::prepareVarText(int32_t id, const StringRef& a, const StringRef& b) {
    prepareVarText(id, argsOf({a, b}));
}

void Text::prepareVarText(int32_t id, int32_t text) {
    prepareVarText(id, argsOf({t(text)}));
}

void Text::prepareVarText(int32_t id, int32_t text1, int32_t text2) {
    prepareVarText(id, argsOf({t(text1), t(text2)}));
}

int32_t Text::formatString(const JavaPtr<StringBuffer>& sb, const Strings& args) {
    int32_t argc = args == nullptr ? 0 : args->length;
    int32_t handled = 0;
    for (int32_t i = 0; i < sb->length() - 1 && handled < argc; ++i) {
        if (sb->charAt(i) != '%' || !isDigit(sb->charAt(i + 1))) {
            continue;
        }
        int32_t d = sb->charAt(i + 1) - '0';
        sb->deleteJ(i, i + 2);
        // Digit 0, or one beyond the arguments, names nothing: left out.
        if (d >= 1 && d <= argc && (*args)[d - 1] != nullptr) {
            sb->insert(i, (*args)[d - 1]);
        }
        ++handled;
    }
    return handled;
}

Text::StringRef Text::formatAsDistance(int32_t v) {
    int32_t tenths = ((v & 1023) * 1000 >> 10) / 100;
    prepareVarText(VAR_DISTANCE, decimal(v / 1024), decimal(tenths));
    return t(VAR_DISTANCE);
}

Text::StringRef Text::formatAsPercentage(int32_t p) {
    prepareVarText(VAR_PERCENTAGE, decimal(p));
    return t(VAR_PERCENTAGE);
}

Text::StringRef Text::formatAsXoutofY(int32_t x, int32_t y) {
    prepareVarText(VAR_X_OF_Y, decimal(x), decimal(y));
    return t(VAR_X_OF_Y);
}

Text::StringRef Text::formatAsTime(int32_t ms) {
    using core::math::FM;
    prepareVarText(VAR_TIME, argsOf({twoDigits(FM::getMinute(ms)), twoDigits(FM::getSecond(ms)),
                                     twoDigits(FM::getHundrets(ms))}));
    return t(VAR_TIME);
}

// ------------------------------------------------------------ fonts

void Text::setFontDefinition(int32_t table) {
    Statics& s = S();
    JavaPtr<JArray<int32_t>> cells = RM::getInts(table);
    int32_t rows = cells == nullptr ? 0 : RM::getHeight(table);
    if (cells != nullptr && static_cast<int64_t>(rows) * FONT_ROW > cells->length) {
        rows = cells->length / FONT_ROW;
    }
    s.nativeFonts = new JArray<FontRef>(rows);
    s.fontColors = new JArray<int32_t>(rows);
    for (int32_t r = 0; r < rows; ++r) {
        const int32_t* row = cells->data + r * FONT_ROW;
        if (row[0] < 0) {
            (*s.nativeFonts)[r] = Font::getFont(Font::FACE_SYSTEM, row[4], row[3]);
        }
        (*s.fontColors)[r] = row[5];
    }
    BitmapFont::init(table);
}

Text::FontRef Text::getNativeFont(int32_t font) {
    Statics& s = S();
    if (font == DEFAULT_FONT || s.nativeFonts == nullptr) {
        return Font::getDefaultFont();
    }
    if (font < 0 || font >= s.nativeFonts->length) {
        return Font::getDefaultFont();
    }
    FontRef f = (*s.nativeFonts)[font];
    if (f == nullptr && !BitmapFont::hasData(font)) {
        // A bitmap font whose data was refused: shown in the default font.
        return Font::getDefaultFont();
    }
    return f;
}

bool Text::isNativeFont(int32_t font) {
    return getNativeFont(font) != nullptr;
}

int32_t Text::getFontColor(int32_t font) {
    Statics& s = S();
    if (s.fontColors == nullptr || font < 0 || font >= s.fontColors->length) {
        return DEFAULT_FONT_COLOR;
    }
    return (*s.fontColors)[font];
}

int32_t Text::getFontHeight(int32_t font) {
    FontRef f = getNativeFont(font);
    return f != nullptr ? f->getHeight() : BitmapFont::getHeight(font);
}

// ------------------------------------------------------------ measuring

int32_t Text::getStringWidthRaw(int32_t id, int32_t font) {
    StringRef s = t(id);
    if (s == nullptr) {
        return 0;
    }
    FontRef f = getNativeFont(font);
    return f != nullptr ? f->stringWidth(s) : BitmapFont::getStringWidth(font, s);
}

int32_t Text::getSubstringWidth(const StringRef& s, int32_t start, int32_t length, int32_t font) {
    if (s == nullptr) {
        return 0;
    }
    FontRef f = getNativeFont(font);
    return f != nullptr ? f->substringWidth(s, start, length)
                        : BitmapFont::getSubstringWidth(font, s, start, length);
}

int32_t Text::getSubstringWidth(int32_t id, int32_t start, int32_t length, int32_t font) {
    return getSubstringWidth(t(id), start, length, font);
}

int32_t Text::getCharWidth(unsigned short c, int32_t font) {
    FontRef f = getNativeFont(font);
    return f != nullptr ? f->charWidth(c) : BitmapFont::getCharWidth(font, c);
}

int32_t Text::getStringWidth(int32_t id, int32_t font) {
    Shorts breaks = getLineBreaks(id);
    if (breaks == nullptr) {
        return getStringWidthRaw(id, font);
    }
    StringRef s = t(id);
    int32_t widest = 0;
    for (int32_t i = 0; i < (*breaks)[0]; ++i) {
        int32_t length = (*breaks)[2 + 2 * i];
        if (length > 0) {
            widest = std::max(widest, getSubstringWidth(s, (*breaks)[1 + 2 * i], length, font));
        }
    }
    return widest;
}

int32_t Text::getStringHeight(int32_t id, int32_t font) {
    Shorts breaks = getLineBreaks(id);
    int32_t lines = breaks == nullptr ? 1 : (*breaks)[0];
    return getFontHeight(font) * lines;
}

// ------------------------------------------------------------ line breaking

int32_t Text::nextBreak(int32_t start, const StringRef& s, int32_t font, int32_t width) {
    CutRun run;
    return breakAfter(start, s, font, width, run);
}

void Text::breakLine(int32_t id, int32_t font, int32_t width) {
    Statics& s = S();
    StringRef text = t(id);
    if (text == nullptr || s.sLineBreaks == nullptr) {
        return;
    }
    if (getStringWidthRaw(id, font) <= width && text->indexOf('\n') < 0) {
        s.sLineBreaks->remove(id);
        return;
    }
    const unsigned short* u = text->units;
    int32_t count = 0;
    int32_t pos = 0;
    CutRun run;
    while (true) {
        int32_t next = breakAfter(pos, text, font, width, run);
        if (next < 0) {
            break;
        }
        if (next <= pos) {
            pos = next + 1;
            continue;
        }
        int32_t e = next;
        while (e > 0) {
            --e;
            if (!isTrailing(u[e])) {
                break;
            }
        }
        recordLine(s, count, pos, e - pos + 1);
        pos = next;
    }
    Shorts info = createStringInfo(s.sLineBreaks, id, font, count, 2);
    for (int32_t k = 0; k < 2 * count; ++k) {
        (*info)[1 + k] = static_cast<short>((*s.brokenLines)[k]);
    }
}

Text::Shorts Text::getLineBreaks(int32_t id) {
    Statics& s = S();
    if (s.sLineBreaks == nullptr) {
        return nullptr;
    }
    return Shorts(s.sLineBreaks->get(id));
}

Text::Shorts Text::createStringInfo(const JavaPtr<HashtableFast>& table, int32_t key, int32_t,
                                    int32_t n, int32_t m) {
    Shorts info(new JArray<short>(n * m + 1));
    (*info)[0] = static_cast<short>(n);
    table->put(key, info);
    return info;
}

Text::StringRef Text::getStringFromInt(int32_t v) {
    if (v == 0) {
        return nullptr;
    }
    unsigned short units[4];
    int32_t count = 0;
    for (int32_t shift = 24; shift >= 0; shift -= 8) {
        unsigned short b = static_cast<unsigned short>((static_cast<uint32_t>(v) >> shift) & 0xFF);
        if (b != 0 || count > 0) {
            units[count++] = b;
        }
    }
    return StringRef(new String(units, count));
}

}  // namespace localization
