// StringBuffer: exact growth, insert and delete, setLength, and the text.
#include <gtest/gtest.h>

#include "JavaStrings.h"
#include "java/lang/IndexOutOfBoundsException.h"
#include "java/lang/StringBuffer.h"

namespace {

using java::lang::IndexOutOfBoundsException;
using java::lang::String;
using java::lang::StringBuffer;
using vx::test::jstr;
using vx::test::units;

// Pins down how a StringBuffer manages its unit array and its text: how far it grows, what insert,
// delete and setLength leave behind, and which indexes throw. The tests read the capacity and
// units fields directly, because growth can't be seen in the text. Results are compared as UTF-16
// units.
JavaPtr<String> repeat(char16_t c, int n) {
    std::u16string text(static_cast<size_t>(n), c);
    return JavaPtr<String>(new String(reinterpret_cast<const unsigned short*>(text.data()), n));
}

TEST(StringBuffer, GrowsToExactlyTheSizeNeeded) {
    JavaPtr<StringBuffer> sb = jnew<StringBuffer>();
    EXPECT_EQ(sb->capacity, 16);
    sb->append(repeat(u'a', 16));
    // The old address is kept only for comparison and isn't read through after the growth.
    unsigned short* inPlace = sb->units;
    EXPECT_EQ(sb->length(), 16);
    sb->append(static_cast<unsigned short>('b'));
    EXPECT_NE(sb->units, inPlace);  // the 17th unit grew the buffer
    EXPECT_EQ(sb->length(), 17);
    EXPECT_EQ(sb->capacity, 16);  // growth by append leaves the capacity field
    EXPECT_EQ(units(sb->toString()), std::u16string(16, u'a') + u"b");

    // 40 units (capacity 56), 20 inserted at 0 (60), then 5 appended (65).
    JavaPtr<StringBuffer> big = jnew<StringBuffer>(repeat(u'x', 40));
    // A buffer built from text gets 16 spare units: 40 + 16 = 56.
    EXPECT_EQ(big->capacity, 56);
    big->insert(0, repeat(u'y', 20));
    // 40 + 20 = 60 units don't fit in 56. Insert grows to exactly 60 and, unlike append, records
    // it in the field.
    EXPECT_EQ(big->capacity, 60);
    big->append(repeat(u'z', 5));
    EXPECT_EQ(units(big->toString()),
              std::u16string(20, u'y') + std::u16string(40, u'x') + std::u16string(5, u'z'));
}

TEST(StringBuffer, AppendInsertDelete) {
    JavaPtr<StringBuffer> sb = jnew<StringBuffer>(jstr("\\u0100b"));
    sb->append(JavaPtr<String>())->append(-42)->append(static_cast<unsigned short>(0x20ac));
    EXPECT_EQ(units(sb->toString()), u"\u0100bnull-42\u20ac");

    struct Case {
        const char* start;
        int from;
        int to;  // -1: deleteCharAt(from)
        std::u16string expected;
    } deletions[] = {
        {"abcde", 1, 3, u"ade"}, {"abc", 0, -1, u"bc"}, {"abc", 2, -1, u"ab"},
        {"abc", 1, 99, u"a"},    {"abc", 3, 3, u"abc"},
    };
    // The end index is exclusive and is cut to the length, so deleting 1 to 99 from abc leaves a.
    // A start equal to the length is allowed and deletes nothing.
    for (const Case& c : deletions) {
        JavaPtr<StringBuffer> b = jnew<StringBuffer>(jstr(c.start));
        if (c.to < 0) {
            b->deleteCharAt(c.from);
        } else {
            b->deleteJ(c.from, c.to);
        }
        EXPECT_EQ(units(b->toString()), c.expected) << c.start << " " << c.from;
    }

    JavaPtr<StringBuffer> ins = jnew<StringBuffer>(jstr("ad"));
    // Traced: ad, abcd, abcde (index 4 equals the length, so it appends), then a null String goes
    // in as the text null, giving 9 units.
    ins->insert(1, jstr("bc"))->insert(4, jstr("e"))->insert(0, JavaPtr<String>());
    EXPECT_EQ(units(ins->toString()), u"nullabcde");
    ins->insert(2, jstr(""));
    EXPECT_EQ(ins->length(), 9);
}

TEST(StringBuffer, OutOfRangeIndexesThrowAndChangeNothing) {
    JavaPtr<StringBuffer> sb = jnew<StringBuffer>(jstr("abc"));
    EXPECT_THROW(sb->charAt(3), IndexOutOfBoundsException);
    EXPECT_THROW(sb->charAt(-1), IndexOutOfBoundsException);
    // Insert accepts index 3, the length, so 4 is the first bad one; charAt and deleteCharAt
    // already reject 3.
    EXPECT_THROW(sb->insert(4, jstr("x")), IndexOutOfBoundsException);
    EXPECT_THROW(sb->insert(-1, jstr("x")), IndexOutOfBoundsException);
    EXPECT_THROW(sb->deleteJ(2, 1), IndexOutOfBoundsException);
    EXPECT_THROW(sb->deleteJ(-1, 1), IndexOutOfBoundsException);
    EXPECT_THROW(sb->deleteCharAt(3), IndexOutOfBoundsException);
    EXPECT_THROW(sb->setLength(-1), IndexOutOfBoundsException);
    EXPECT_EQ(units(sb->toString()), u"abc");
}

TEST(StringBuffer, SetLength) {
    JavaPtr<StringBuffer> sb = jnew<StringBuffer>(2);
    sb->append(jstr("ab"));
    sb->setLength(5);  // beyond the capacity: kept units, then zeros
    EXPECT_EQ(sb->capacity, 5);
    // The explicit count is needed because a string built from the pointer alone would end at the
    // first zero unit.
    EXPECT_EQ(units(sb->toString()), std::u16string(u"ab\0\0\0", 5));
    sb->setLength(1);
    EXPECT_EQ(units(sb->toString()), u"a");
    sb->setLength(3);  // within the capacity: the cut units come back as zeros
    EXPECT_EQ(units(sb->toString()), std::u16string(u"a\0\0", 3));
    sb->setLength(0);
    EXPECT_EQ(units(sb->toString()), u"");

    // After a growth by append the text is longer than the capacity field
    // says; cutting it to a length above that field keeps only what fits.
    JavaPtr<StringBuffer> grown = jnew<StringBuffer>(4);
    // Ten units are held while the field still says 4, so the 6 below lies between the field and
    // the real length.
    grown->append(jstr("abcdefghij"));
    grown->setLength(6);
    EXPECT_EQ(units(grown->toString()), u"abcdef");
}

TEST(StringBuffer, ToStringGivesDistinctEqualStrings) {
    JavaPtr<StringBuffer> sb = jnew<StringBuffer>(jstr("x"));
    JavaPtr<String> a = sb->toString();
    JavaPtr<String> b = sb->toString();
    EXPECT_NE(a.get(), b.get());
    EXPECT_TRUE(a->equals(b));
    // Both strings were made at run time, and == on such strings is false even when their text is
    // equal.
    EXPECT_FALSE(a == b);
}

}  // namespace
