// localization::Text: string tables, templates and formatters, line breaking
// (measured in the platform font: 10 px a character in this build), and the
// refusal of bad tables without losing the current one.
#include <gtest/gtest.h>

#include "TextFixture.h"
#include "java/lang/StringBuffer.h"

namespace {

using namespace vxtest;
using java::lang::StringBuffer;
using testsupport::MemoryBundle;

constexpr int TEXT = 16;  // first text id after the templates

Text::Strings argsOf(const std::vector<const char*>& args) {
    Text::Strings a(new JArray<Text::StringRef>(static_cast<int32_t>(args.size())));
    for (size_t i = 0; i < args.size(); ++i) {
        (*a)[static_cast<int32_t>(i)] = args[i] == nullptr ? nullptr : jstr(args[i]);
    }
    return a;
}

std::vector<int> breaksOf(int id) {
    Text::Shorts b = Text::getLineBreaks(id);
    std::vector<int> v;
    for (int32_t i = 0; b != nullptr && i < b->length; ++i) {
        v.push_back((*b)[i]);
    }
    return v;
}

TEST(Text, FormatStringFillsPlaceholders) {
    setUpFramework();
    struct Case {
        const char* pattern;
        std::vector<const char*> args;
        const char* expected;
        int handled;
    } cases[] = {
        {"%1 of %2", {"3", "7"}, "3 of 7", 2},
        {"%2/%1", {"a", "b"}, "b/a", 2},
        {"%1x", {nullptr}, "x", 1},
        {"%1%1", {"ab"}, "ab%1", 1},      // at most args.length placeholders
        {"%1%2", {"%2", "x"}, "%2x", 2},  // scanning goes on inside an argument
        {"%3!", {"a"}, "!", 1},           // beyond the arguments: left out
        {"%0 and %9", {"a"}, " and %9", 1},
        {"100%", {"a"}, "100%", 0},
        {"%", {"a"}, "%", 0},
    };
    for (const Case& c : cases) {
        auto sb = jnew<StringBuffer>(jstr(c.pattern));
        int handled = Text::formatString(sb, argsOf(c.args));
        EXPECT_EQ(cstr(sb->toString()), c.expected) << c.pattern;
        EXPECT_EQ(handled, c.handled) << c.pattern;
    }
}

TEST(Text, FormattersFillTheirVarTexts) {
    setUpFramework(withTemplates({}));
    EXPECT_EQ(cstr(Text::formatAsDistance(1536)), "1.5 m");
    EXPECT_EQ(cstr(Text::formatAsDistance(1024 * 12 + 1023)), "12.9 m");
    EXPECT_EQ(cstr(Text::formatAsPercentage(42)), "42%");
    EXPECT_EQ(cstr(Text::formatAsXoutofY(3, 7)), "3 of 7");
    EXPECT_EQ(cstr(Text::formatAsTime(65432)), "01:05.43");
    EXPECT_EQ(cstr(Text::formatAsTime(10 * 60000 + 59990)), "10:59.99");
    // The filled text replaces the text of the id; the template stays.
    EXPECT_EQ(cstr(Text::t(Text::VAR_X_OF_Y)), "3 of 7");
    EXPECT_EQ(cstr(Text::formatAsXoutofY(1, 2)), "1 of 2");
}

TEST(Text, IdsOutsideTheTable) {
    std::vector<std::string> texts = withTemplates({});
    while (texts.size() < 256) {
        texts.push_back("text " + std::to_string(texts.size()));
    }
    setUpFramework(texts);
    EXPECT_EQ(Text::t(-1), nullptr);
    EXPECT_EQ(cstr(Text::t(-2)), "text 254");
    EXPECT_EQ(Text::t(256), nullptr);
    EXPECT_EQ(Text::t(100000), nullptr);
    Text::setString(300, jstr("ignored"));
    EXPECT_EQ(Text::t(300), nullptr);
}

TEST(Text, SetLocaleTwiceReadsOnceAndKeepsFilledTexts) {
    setUpFramework(withTemplates({"Hello world"}));
    Text::formatAsPercentage(7);
    Text::setString(TEXT, jstr("Hello world"));
    Text::breakLine(TEXT, -1, 55);
    Text::setLocale(0);
    EXPECT_EQ(MemoryBundle::opens("r287.bin"), 1);
    EXPECT_EQ(cstr(Text::t(Text::VAR_PERCENTAGE)), "7%");
    EXPECT_NE(Text::getLineBreaks(TEXT), nullptr);
}

TEST(Text, BadTablesAreRefusedAndTheLocaleIsReadAgainOnceWhole) {
    setUpFramework();
    auto& files = MemoryBundle::files();
    std::vector<std::string> whole = withTemplates({"first"});

    // Announces 20 strings but holds 17: nothing is taken, the locale stays unset.
    files["r287.bin"] = ownByteFile(stringTable(whole, 20));
    Text::setLocale(0);
    EXPECT_EQ(Text::getLocale(), -1);
    EXPECT_EQ(Text::t(TEXT), nullptr);

    files["r287.bin"] = ownByteFile(stringTable(whole));
    Text::setLocale(0);
    EXPECT_EQ(Text::getLocale(), 0);
    EXPECT_EQ(cstr(Text::t(TEXT)), "first");

    // A second locale whose table is damaged leaves locale 0's texts in place.
    JavaPtr<JArray<int32_t>> ids(new JArray<int32_t>(2));
    (*ids)[0] = Text::STRING_TABLE;
    (*ids)[1] = 286;
    Text::resetForTests(ids);
    Text::setLocale(0);
    for (std::vector<uint8_t> bad : {stringTable(withTemplates({"second"}), 30),
                                     stringTable({}, -3), std::vector<uint8_t>{0}}) {
        files["r286.bin"] = ownByteFile(bad);
        Text::setLocale(1);
        EXPECT_EQ(Text::getLocale(), 0);
        EXPECT_EQ(cstr(Text::t(TEXT)), "first");
    }
    files["r286.bin"] = ownByteFile(stringTable(withTemplates({"second"})));
    Text::setLocale(1);
    EXPECT_EQ(Text::getLocale(), 1);
    EXPECT_EQ(cstr(Text::t(TEXT)), "second");
}

TEST(Text, ShortTableHasNoTemplatesBeyondItsEnd) {
    setUpFramework({"%1 only", "b", "c"});
    Text::prepareVarText(0, jstr("one"));
    EXPECT_EQ(cstr(Text::t(0)), "one only");
    EXPECT_EQ(Text::formatAsPercentage(5), nullptr);
    EXPECT_EQ(Text::t(Text::VAR_PERCENTAGE), nullptr);
}

TEST(Text, BreakLine) {
    setUpFramework(withTemplates({"x"}));
    struct Case {
        const char* text;
        int width;
        std::vector<int> breaks;  // empty: drawn as one line
    } cases[] = {
        {"Hello world", 55, {2, 0, 5, 6, 5}},       // the space is dropped
        {"ab cd !", 55, {2, 0, 2, 3, 4}},           // no break before '!'
        {"ab cd ?", 55, {2, 0, 2, 3, 4}},           // nor before '?'
        {"ab\ncd", 100, {2, 0, 2, 3, 2}},           // fits, but broken at the newline
        {"ab\n\ncd", 100, {3, 0, 2, 3, -1, 4, 2}},  // the empty line is kept
        {"ab|_ cd", 45, {2, 0, 2, 5, 2}},           // trailing '|' and '_' are cut
        {"abcdefgh", 35, {3, 0, 3, 3, 3, 6, 2}},    // a long word is cut
        {"abc.def", 35, {3, 0, 2, 2, 3, 5, 2}},     // '.' does not begin a line
        {"abc", 5, {3, 0, 1, 1, 1, 2, 1}},          // at least one character a line
        {"Hello world", 110, {}},
    };
    for (const Case& c : cases) {
        Text::setString(TEXT, jstr(c.text));
        Text::breakLine(TEXT, -1, c.width);
        EXPECT_EQ(breaksOf(TEXT), c.breaks) << c.text << " in " << c.width;
    }
}

TEST(Text, BrokenTextsMeasureTheirWidestLine) {
    setUpFramework(withTemplates({"x"}));
    Text::setString(TEXT, jstr("Hi world"));
    Text::breakLine(TEXT, -1, 55);
    EXPECT_EQ(Text::getStringWidth(TEXT, -1), 50);
    // A text broken into no line at all measures 0, not the smallest int.
    Text::setString(TEXT, jstr(""));
    Text::breakLine(TEXT, -1, -1);
    EXPECT_EQ(breaksOf(TEXT), std::vector<int>({0}));
    EXPECT_EQ(Text::getStringWidth(TEXT, -1), 0);
    // A text that fits loses its earlier breaks.
    Text::setString(TEXT, jstr("Hi"));
    Text::breakLine(TEXT, -1, 55);
    EXPECT_EQ(Text::getLineBreaks(TEXT), nullptr);
}

TEST(Text, NextBreakNeverLosesText) {
    setUpFramework();
    EXPECT_EQ(Text::nextBreak(0, jstr("abc"), -1, 0), 1);
    EXPECT_EQ(Text::nextBreak(3, jstr("abc"), -1, 0), -1);
    EXPECT_EQ(Text::nextBreak(0, nullptr, -1, 50), -1);
}

// Line breaking as first written: every candidate, and every step back
// through a word too wide for the line, measured again from the line start.
int32_t naiveNextBreak(int32_t start, const Text::StringRef& s, int32_t width) {
    int32_t len = s->length();
    if (start >= len) {
        return -1;
    }
    const unsigned short* u = s->units;
    auto measured = [&](int32_t end) { return Text::getSubstringWidth(s, start, end - start, -1); };
    int32_t lastBreak = start;
    int32_t i = start;
    while (true) {
        while (i < len) {
            if (u[i] <= 32 && i < len - 1) {
                unsigned short next = u[i + 1];
                if (next == '?' || next == '!' || next == ':' || next == '.' || next == 189) {
                    i += 2;
                    continue;
                }
                if (i > 0 && u[i - 1] == 189) {
                    ++i;
                    continue;
                }
            }
            if (u[i] <= 32) {
                break;
            }
            ++i;
        }
        i = std::min(i, len);
        if (measured(i) > width) {
            if (lastBreak != start) {
                return lastBreak + 1;
            }
            while (i > start + 1 && measured(i) > width) {
                --i;
                if (u[i] == ',' || u[i] == '.' || u[i] == 12290) {
                    --i;
                }
            }
            return std::max(i, start + 1);
        }
        if (i >= len) {
            return len;
        }
        if (u[i] == '\n') {
            return i + 1;
        }
        lastBreak = i;
        ++i;
    }
}

TEST(Text, NextBreakMatchesMeasuringEveryStepAgain) {
    // Texts drawn from the characters the breaker treats apart, so that long
    // words, runs of cut marks and skipped spaces all meet narrow lines.
    setUpFramework(withTemplates({"x"}));
    const unsigned short alphabet[] = {'a',   'W', ' ', ' ', '.',  ',',
                                       12290, '?', ':', 189, '\n', '|'};
    uint32_t seed = 12345;
    for (int round = 0; round < 400; ++round) {
        unsigned short units[48];
        int32_t length = 1 + static_cast<int32_t>(seed % 48);
        for (int32_t k = 0; k < length; ++k) {
            seed = seed * 1103515245u + 12345u;
            units[k] = alphabet[(seed >> 16) % (sizeof alphabet / sizeof alphabet[0])];
        }
        Text::StringRef text(new java::lang::String(units, length));
        for (int width : {-1, 0, 5, 9, 10, 25, 40, 95}) {
            for (int32_t start = 0; start <= length; ++start) {
                ASSERT_EQ(Text::nextBreak(start, text, -1, width),
                          naiveNextBreak(start, text, width))
                    << "round " << round << " start " << start << " width " << width;
            }
            // Whole texts too: the breaker keeps what it learnt between lines.
            Text::setString(TEXT, text);
            Text::breakLine(TEXT, -1, width);
            Text::Shorts got = Text::getLineBreaks(TEXT);
            std::vector<int> starts;
            int32_t next = 0;
            for (int32_t pos = 0; got != nullptr && (next = naiveNextBreak(pos, text, width)) >= 0;
                 pos = next > pos ? next : next + 1) {
                if (next > pos) {
                    starts.push_back(pos);
                }
            }
            ASSERT_EQ(got == nullptr ? 0 : (*got)[0], static_cast<int>(starts.size()));
            for (size_t k = 0; k < starts.size(); ++k) {
                ASSERT_EQ((*got)[1 + 2 * k], starts[k]) << "round " << round << " width " << width;
            }
        }
    }
}

TEST(Text, FontIdsOutsideTheTableUseTheDefaultFont) {
    setUpFramework(withTemplates({"ABC"}));
    installThreeGlyphFont();
    EXPECT_FALSE(Text::isNativeFont(0));
    for (int font : {-1, 1, 2, 99, -7}) {
        EXPECT_TRUE(Text::isNativeFont(font)) << font;
    }
    EXPECT_EQ(Text::getFontColor(99), Text::DEFAULT_FONT_COLOR);
    EXPECT_EQ(Text::getFontColor(0), FONT_COLOUR);
    EXPECT_EQ(Text::getStringWidthRaw(TEXT, 99), Text::getStringWidthRaw(TEXT, -1));
    EXPECT_EQ(cstr(Text::getStringFromInt(0x454E)), "EN");
    EXPECT_EQ(Text::getStringFromInt(0), nullptr);
}

}  // namespace
