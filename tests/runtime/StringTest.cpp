// Strings: literals and ==, escapes, array constructors with their clamping,
// search, cut, case mapping, concatenation, hashing and the 8-bit copy.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#include "JArray.h"
#include "JavaStrings.h"
#include "java/lang/IndexOutOfBoundsException.h"
#include "java/lang/Long.h"
#include "java/lang/NullPointerException.h"
#include "java/lang/String.h"

namespace {

using java::lang::IndexOutOfBoundsException;
using java::lang::Object;
using java::lang::String;
using vx::test::jstr;
using vx::test::text;
using vx::test::units;

// Checks String from construction to its C text: how literals, arrays and numbers become 16-bit
// units, and how search, cutting, case mapping, joining and hashing work on them. Two properties
// run through the tests. Strings made from C literals carry isLiteral, which decides whether ==
// can hold, while equals compares the text. A string may also have no unit buffer at all, and must
// then still act as empty text.
JavaPtr<JArray<signed char>> bytesOf(std::initializer_list<int> values) {
    JavaPtr<JArray<signed char>> array(new JArray<signed char>(static_cast<int>(values.size())));
    int i = 0;
    for (int v : values) {
        (*array)[i++] = static_cast<signed char>(v);
    }
    return array;
}

// The length stops at the first zero unit and leaves out the terminator, so abcde gives five
// elements.
JavaPtr<JArray<unsigned short>> charsOf(const char16_t* s) {
    int n = static_cast<int>(std::char_traits<char16_t>::length(s));
    JavaPtr<JArray<unsigned short>> array(new JArray<unsigned short>(n));
    for (int i = 0; i < n; ++i) {
        (*array)[i] = s[i];
    }
    return array;
}

TEST(String, LiteralEqualityRule) {
    JavaPtr<String> a = jstr("abc");
    JavaPtr<String> b = jstr("abc");
    JavaPtr<String> joined =
        jstr("ab") + JavaPtr<String>(new String(static_cast<unsigned short>('c')));
    JavaPtr<String> none;
    JavaPtr<String> none2;
    // The two are separate objects, so the == that follows must be matching text, not addresses.
    EXPECT_FALSE(a.get() == b.get());
    EXPECT_TRUE(a == b);  // two literals with one text
    EXPECT_FALSE(a == jstr("abd"));
    EXPECT_FALSE(joined == joined);  // made at run time: == to nothing, itself included
    EXPECT_FALSE(a == joined);
    EXPECT_TRUE(a->equals(joined));
    EXPECT_TRUE(joined->equals(JavaPtr<Object>(a)));
    // valueOf(true) has to yield a literal, otherwise == would be false here.
    EXPECT_TRUE(String::valueOf(true) == jstr("true"));
    EXPECT_TRUE(none == none2);
    EXPECT_FALSE(none == a);
    EXPECT_FALSE(a == none);
    EXPECT_FALSE(a->equals(JavaPtr<String>()));
    EXPECT_FALSE(a->equals(JavaPtr<Object>(String::valueOf(1))));
    // An object that isn't a String gives false instead of failing on the cast.
    EXPECT_FALSE(a->equals(jnew<Object>()));
}

// The doubled backslash gets the escape past the C++ compiler, so String decodes it at run time.
// Four bytes must follow the u, whatever they are: 00zz is consumed whole as 0 and the y stays as
// text, while 00e is one byte short and is left undecoded.
TEST(String, LiteralDecodesBackslashU) {
    struct Case {
        const char* literal;
        std::u16string expected;
    } cases[] = {
        {"A\\u00e9B", u"A\u00e9B"},
        {"\\u20AC", u"\u20ac"},
        {"x\\u00e", u"x\\u00e"},                        // cut off by the end: plain bytes
        {"\\u00zzy", std::u16string(1, u'\0') + u"y"},  // non-hex bytes count as 0
        {"\\u12", u"\\u12"},
        {"\xe9\xff", u"\u00e9\u00ff"},  // bytes taken unsigned
        {"", u""},
    };
    for (const Case& c : cases) {
        JavaPtr<String> s = jstr(c.literal);
        EXPECT_EQ(units(s), c.expected) << c.literal;
        EXPECT_TRUE(s->isLiteral);
    }
}

TEST(String, ByteArraysBecomeOneUnitPerByte) {
    JavaPtr<String> s(new String(bytesOf({0xC3, 0xA9})));
    // These two bytes are the UTF-8 form of a single character; getting two units shows that no
    // UTF-8 decoding takes place.
    EXPECT_EQ(units(s), u"\u00c3\u00a9");
    EXPECT_FALSE(s->isLiteral);
}

// Offsets and counts outside the array are clamped, never read past the end.
TEST(String, ArrayPartsAreClampedToTheArray) {
    struct Case {
        int offset;
        int count;
        // Empty text comes in two forms. An offset up to the array length, negative ones included,
        // yields an empty buffer, while an offset beyond it yields none: with five elements, 5 has
        // a buffer and 6 doesn't. A count that is too long is cut, so offset 3 with count 10 gives
        // 5 - 3 = 2 units. Offset 0x7fffffff plus count 1 exceeds an int, and must still come out
        // empty.
        bool hasUnits;
        std::u16string expected;
    } cases[] = {
        {0, 5, true, u"abcde"},      {1, 3, true, u"bcd"},
        {3, 10, true, u"de"},        {5, 1, true, u""},
        {6, 1, false, u""},          {100, 2, false, u""},
        {-1, 3, true, u""},          {2, -1, true, u""},
        {0x7fffffff, 1, false, u""}, {-0x7fffffff - 1, 0x7fffffff, true, u""},
    };
    JavaPtr<JArray<signed char>> bytes = bytesOf({'a', 'b', 'c', 'd', 'e'});
    JavaPtr<JArray<unsigned short>> chars = charsOf(u"abcde");
    for (const Case& c : cases) {
        JavaPtr<String> fromBytes(new String(bytes, c.offset, c.count));
        JavaPtr<String> fromChars(new String(chars, c.offset, c.count));
        for (const JavaPtr<String>& s : {fromBytes, fromChars}) {
            EXPECT_EQ(units(s), c.expected) << c.offset << " " << c.count;
            EXPECT_EQ(s->units != nullptr, c.hasUnits) << c.offset << " " << c.count;
        }
    }
    // Past the end: no unit buffer, length 0, charAt answers 0, val() null.
    JavaPtr<String> past(new String(bytes, 7, 1));
    EXPECT_EQ(past->length(), 0);
    // With no buffer, charAt doesn't throw for a bad index, unlike on a string that has one.
    EXPECT_EQ(past->charAt(5), 0);
    EXPECT_EQ(past->val(), nullptr);
    JavaPtr<String> counted(new String(reinterpret_cast<const unsigned short*>(u"xyz"), -2));
    EXPECT_EQ(units(counted), u"");
}

TEST(String, WholeArraysAndOtherConstructors) {
    EXPECT_EQ(units(JavaPtr<String>(new String(charsOf(u"h\u0100i")))), u"h\u0100i");
    JavaPtr<String> emptyChars(
        new String(JavaPtr<JArray<unsigned short>>(new JArray<unsigned short>(0))));
    // A whole array of length 0 gives no buffer, whereas an empty part at the end of a longer
    // array does have one.
    EXPECT_EQ(emptyChars->units, nullptr);
    // The smallest int is written as a difference because 2147483648 doesn't fit an int, and its
    // negation would have a wider type.
    EXPECT_EQ(units(JavaPtr<String>(new String(-2147483647 - 1))), u"-2147483648");
    EXPECT_EQ(units(JavaPtr<String>(new String(JavaPtr<String>()))), u"null");
    JavaPtr<String> copy(new String(jstr("abc")));
    EXPECT_FALSE(copy->isLiteral);
    EXPECT_EQ(units(copy), u"abc");
    // A null array throws, whereas the null String above becomes the text null.
    EXPECT_THROW(String(JavaPtr<JArray<signed char>>()), java::lang::NullPointerException);
}

TEST(String, CharAtChecksItsIndex) {
    JavaPtr<String> s = jstr("ab");
    EXPECT_EQ(s->charAt(1), 'b');
    EXPECT_THROW(s->charAt(2), IndexOutOfBoundsException);
    EXPECT_THROW(s->charAt(-1), IndexOutOfBoundsException);
}

TEST(String, Search) {
    JavaPtr<String> s = jstr("abcabc\xff");
    struct Case {
        // indexOf matches on the low byte of this value: -1 becomes 0xFF, found at 6, and 0x10062
        // becomes 0x62, the letter b, found at 1. A negative start counts as 0, and a start at the
        // length finds nothing.
        int unit;
        int from;
        int expected;
    } cases[] = {{'b', 0, 1},  {'b', 2, 4}, {'b', -5, 1},   {'b', 7, -1},
                 {'z', 0, -1}, {-1, 0, 6},  {0x10062, 0, 1}};
    for (const auto& c : cases) {
        EXPECT_EQ(s->indexOf(c.unit, c.from), c.expected) << c.unit << " from " << c.from;
    }
    EXPECT_EQ(s->indexOf('c'), 2);
    EXPECT_EQ(s->lastIndexOf('c'), 5);
    // Unlike indexOf, lastIndexOf doesn't reduce -1 to 0xFF, so the last unit isn't matched.
    EXPECT_EQ(s->lastIndexOf(-1), -1);
    EXPECT_EQ(s->lastIndexOf(0xff), 6);
    EXPECT_EQ(s->indexOf(jstr("ca")), 2);
    EXPECT_EQ(s->indexOf(jstr("cba")), -1);
    // Even an empty pattern needs a start position inside the text. Empty text has none, hence -1,
    // while x offers index 0.
    EXPECT_EQ(jstr("")->indexOf(jstr("")), -1);
    EXPECT_EQ(jstr("x")->indexOf(jstr("")), 0);
    EXPECT_EQ(jstr("ab")->indexOf(jstr("abc")), -1);
    // Matches that end at the last character.
    EXPECT_EQ(jstr("abc")->indexOf(jstr("bc")), 1);
    EXPECT_EQ(jstr("ab")->indexOf(jstr("ab")), 0);
    EXPECT_TRUE(s->endsWith(jstr("bc\xff")));
    EXPECT_TRUE(s->endsWith(jstr("")));
    EXPECT_FALSE(jstr("bc")->endsWith(jstr("abc")));
    EXPECT_FALSE(s->endsWith(jstr("b")));
}

TEST(String, SubstringAndTrim) {
    JavaPtr<String> s = jstr("hello");
    EXPECT_EQ(units(s->substring(1, 3)), u"el");
    EXPECT_EQ(units(s->substring(2)), u"llo");
    // A start equal to the length is valid and gives empty text; the throwing cases are a reversed
    // range, a negative start and an end past 5.
    EXPECT_EQ(units(s->substring(5, 5)), u"");
    EXPECT_THROW(s->substring(2, 1), IndexOutOfBoundsException);
    EXPECT_THROW(s->substring(-1, 0), IndexOutOfBoundsException);
    EXPECT_THROW(s->substring(0, 6), IndexOutOfBoundsException);

    EXPECT_EQ(units(jstr("  x  ")->trim()), u"x");
    // Control characters are trimmed like spaces, but the space between a and b stays.
    EXPECT_EQ(units(jstr("\t\n\x01 a b\r")->trim()), u"a b");
    EXPECT_EQ(units(jstr("   ")->trim()), u"");
    JavaPtr<String> plain = jstr("x");
    JavaPtr<String> trimmed = plain->trim();
    // Even with nothing to trim, the result is a new run-time string, so == with the literal
    // fails.
    EXPECT_NE(trimmed.get(), plain.get());
    EXPECT_TRUE(trimmed->equals(plain));
    EXPECT_FALSE(trimmed == plain);
}

TEST(String, Latin1CaseMapping) {
    // Letters such as 0xE0 and 0xC0 differ by 0x20. The signs 0xF7 and 0xD7 sit in the same ranges
    // but have no case, and 0xFF and 0xDF have no single capital within Latin-1, so these four
    // stay unchanged.
    JavaPtr<String> s = jstr("aZ\xe0\xf7\xff\xdf\xc0\xd7-1");
    EXPECT_EQ(units(s->toUpperCase()), u"AZ\u00c0\u00f7\u00ff\u00df\u00c0\u00d7-1");
    EXPECT_EQ(units(s->toLowerCase()), u"az\u00e0\u00f7\u00ff\u00df\u00e0\u00d7-1");
    JavaPtr<String> empty = jstr("");
    EXPECT_EQ(empty->toUpperCase().get(), empty.get());
    EXPECT_TRUE(jstr("abc")->equalsIgnoreCase(jstr("aBC")));
    EXPECT_TRUE(jstr("\xe9")->equalsIgnoreCase(jstr("\xc9")));
    EXPECT_FALSE(jstr("ab")->equalsIgnoreCase(jstr("abc")));
    EXPECT_FALSE(jstr("ab")->equalsIgnoreCase(JavaPtr<String>()));
}

TEST(String, Concatenation) {
    JavaPtr<String> s = jstr("t");
    JavaPtr<String> none;
    EXPECT_EQ(units(*s + JavaPtr<Object>()), u"tnull");
    EXPECT_EQ(units(*s + 42), u"t42");
    EXPECT_EQ(units(*s + static_cast<int64_t>(-7)), u"t-7");
    // Where int64_t is long, long long is a distinct type and needs its own check.
    EXPECT_EQ(units(*s + static_cast<long long>(-9223372036854775807LL - 1)),
              u"t-9223372036854775808");
    EXPECT_EQ(units(*s + static_cast<unsigned short>(0x20ac)), u"t\u20ac");
    EXPECT_EQ(units(s + none), u"tnull");
    // The operators on JavaPtr accept a null left side, which the dereferenced form above can't.
    EXPECT_EQ(units(none + s), u"nullt");
    EXPECT_EQ(units(none + 5), u"null5");
    EXPECT_EQ(units(s + jnew<Object>()), u"tOBJECT");
    EXPECT_EQ(units(s + jnew<java::lang::Long>(static_cast<int64_t>(12))), u"t12");
    JavaPtr<String> joined = s + s;
    EXPECT_FALSE(joined->isLiteral);
    // A string without a unit buffer joins as empty text.
    JavaPtr<String> bare(
        new String(JavaPtr<JArray<unsigned short>>(new JArray<unsigned short>(0))));
    EXPECT_EQ(units(bare + s), u"t");
}

TEST(String, ValueOf) {
    EXPECT_EQ(units(String::valueOf(-12)), u"-12");
    EXPECT_EQ(units(String::valueOf(static_cast<int64_t>(1) << 40)), u"1099511627776");
    EXPECT_EQ(units(String::valueOf(2.5)), u"2.5");
    // Printed at float precision; widened to double, the value would show further digits,
    // 0.10000000149.
    EXPECT_EQ(units(String::valueOf(0.1f)), u"0.1");
    EXPECT_EQ(units(String::valueOf(static_cast<unsigned short>('q'))), u"q");
    EXPECT_EQ(units(String::valueOf(false)), u"false");
}

TEST(String, HashIsTheStringHash) {
    EXPECT_EQ(static_cast<uint32_t>(jstr("java.lang.Object")->hashCode()), 0x3f697993u);
    EXPECT_EQ(static_cast<uint32_t>(jstr("java.lang.String")->hashCode()), 0x473e3665u);
    EXPECT_EQ(jstr("")->hashCode(), 0);
    // Hashing is h = 31 * h + unit from 0, so a single unit hashes to itself. 0x100 shows that the
    // full 16 bits count, not the low byte.
    EXPECT_EQ(jstr("\\u0100")->hashCode(), 0x100);
}

TEST(String, ValIsOneCopyForTheStringsLife) {
    JavaPtr<String> a = jstr("left\\u0141");
    JavaPtr<String> b = jstr("right");
    char line[64];
    // Two copies alive in one expression, each still valid.
    std::snprintf(line, sizeof(line), "%s|%s|%s", a->val(), b->val(), a->val());
    // The C text keeps the low byte of each unit, so 0x0141 becomes 0x41.
    EXPECT_STREQ(line, "left\x41|right|left\x41");
    EXPECT_EQ(a->val(), a->val());
    JavaPtr<String> cut = jstr("a\\u0100b");
    EXPECT_STREQ(cut->val(), "a");  // a unit whose low byte is 0 ends the C text
    // Four bytes are compared: a, the zero from 0x0100, b and the terminator. The text after the
    // zero is still copied, though C functions stop before it.
    EXPECT_EQ(std::memcmp(cut->val(), "a\0b", 4), 0);
}

TEST(String, ToStringIsItself) {
    JavaPtr<String> s = jstr("x");
    EXPECT_EQ(s->toString().get(), s.get());
}

}  // namespace
