// Console output: the bytes System::out and System::err hand to the C
// standard output for every kind of value, and the cases that print nothing.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "JArray.h"
#include "JavaStrings.h"
#include "java/io/PrintStream.h"
#include "java/lang/Long.h"
#include "java/lang/NumberFormatException.h"
#include "java/lang/String.h"
#include "java/lang/System.h"

namespace {

using java::io::PrintStream;
using java::lang::Object;
using java::lang::String;
using java::lang::System;
using vx::test::jstr;

// Compares the bytes that print calls leave on the C standard output with fixed expectations.
// captured runs one callable between gtest's start and end of capture, so each case is judged on
// its own output alone. The table test sends strings, characters, numbers, objects and null
// pointers through the shared System streams. The smaller tests pin down the stream's error flag
// and the one-time creation of the two streams.
std::string captured(const std::function<void()>& print) {
    testing::internal::CaptureStdout();
    print();
    return testing::internal::GetCapturedStdout();
}

// Copies the units one by one into a new array, because println takes a JArray and not a C++
// string.
JavaPtr<JArray<unsigned short>> chars(std::u16string s) {
    JavaPtr<JArray<unsigned short>> a(new JArray<unsigned short>(static_cast<int>(s.size())));
    for (size_t i = 0; i < s.size(); ++i) {
        (*a)[static_cast<int>(i)] = s[i];
    }
    return a;
}

TEST(Console, BytesWritten) {
    auto& out = *System::out;
    // Offset 2 with count 1 lies outside the one-byte array, so this String exists but has no
    // units. It must print as nothing, while a null pointer prints as "null".
    JavaPtr<String> noUnits(
        new String(JavaPtr<JArray<signed char>>(new JArray<signed char>(1)), 2, 1));
    // A character goes out as its low byte: 0x20AC gives AC. A unit whose low byte is 0 ends a
    // string, so 0x0100 cuts the text after "a".
    struct Case {
        const char* what;
        std::function<void()> print;
        // Built from a C literal, so an expected text here cannot contain a zero byte.
        std::string bytes;
    } cases[] = {
        {"println string", [&] { out.println(jstr("abc")); }, "\x61\x62\x63\x0a"},
        {"unit E9", [&] { out.print(static_cast<unsigned short>(0x00E9)); }, "\xe9"},
        {"unit 20AC", [&] { out.print(static_cast<unsigned short>(0x20AC)); }, "\xac"},
        {"unit 0", [&] { out.print(static_cast<unsigned short>(0)); }, ""},
        {"string cut at 0x0100", [&] { out.print(jstr("a\\u0100b")); }, "a"},
        {"escape E9", [&] { out.print(jstr("\\u00e9")); }, "\xe9"},
        {"double", [&] { out.print(1.5); }, "1.5"},
        {"int", [&] { out.print(-3); }, "-3"},
        {"long", [&] { out.print(static_cast<int64_t>(1) << 33); }, "8589934592"},
        {"bool", [&] { out.print(true); }, "true"},
        {"float", [&] { out.print(1.0f); }, "1.0"},
        {"char array line", [&] { out.println(chars(u"hi")); }, "hi\n"},
        {"empty line", [&] { out.println(); }, "\n"},
        {"C text", [&] { out.println(reinterpret_cast<const signed char*>("raw")); }, "raw"},
        {"quoted text", [&] { out.println("quoted"); }, "quoted\n"},
        {"object", [&] { out.println(jnew<Object>()); }, "OBJECT\n"},
        {"boxed long", [&] { out.print(jnew<java::lang::Long>(static_cast<int64_t>(-9))); }, "-9"},
        {"null string", [&] { out.print(JavaPtr<String>()); }, "null"},
        {"null string line", [&] { out.println(JavaPtr<String>()); }, "null\n"},
        {"null object", [&] { out.println(JavaPtr<Object>()); }, "null\n"},
        {"null string pointer", [&] { out.print(static_cast<String*>(nullptr)); }, "null"},
        {"no unit buffer", [&] { out.print(noUnits); }, ""},
        {"no unit buffer line", [&] { out.println(noUnits); }, "\n"},
        {"err", [&] { System::err->println(jstr("e")); }, "e\n"},
        {"write", [&] { out.write(65); }, ""},
        {"write array",
         [&] {
             // The calls below share one capture, so the empty expectation covers both array
             // writes, flush and close together.
             JavaPtr<JArray<signed char>> b(new JArray<signed char>(2));
             (*b)[0] = 'x';
             out.write(b);
             out.write(b, 0, 1);
             out.flush();
             out.close();
         },
         ""},
        {"stack trace", [] { java::lang::NumberFormatException().printStackTrace(); }, "\n"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(captured(c.print), c.bytes) << c.what;
    }
}

TEST(Console, ErrorFlagOnlyFromSetError) {
    JavaPtr<PrintStream> stream(new PrintStream());
    EXPECT_FALSE(stream->checkError());
    // Captured only to keep the "x" out of the test's own output; the point is that printing
    // leaves the flag alone.
    captured([&] { stream->println(jstr("x")); });
    EXPECT_FALSE(stream->checkError());
    stream->setError();
    EXPECT_TRUE(stream->checkError());
}

TEST(Console, OutAndErrAreTwoStreamsMadeOnce) {
    System::System_staticInit();
    // Held across the second initialisation, so the comparison below shows that the same object is
    // still in place.
    JavaPtr<PrintStream> out = System::out.get();
    System::System_staticInit();
    EXPECT_EQ(System::out.get().get(), out.get());
    EXPECT_NE(System::err.get().get(), out.get());
    EXPECT_NE(out->castAsTypeID(java::io::OutputStream::getClassTypeID()), nullptr);
    EXPECT_EQ(java::lang::print_native(nullptr), 0);
}

}  // namespace
