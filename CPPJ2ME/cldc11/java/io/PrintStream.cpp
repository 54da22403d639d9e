/*
 * Turns values into text and passes it straight to java::lang::print_native; the byte writes,
 * flush and close inherited from the sink do nothing. Numbers, booleans and objects become a
 * String first and go through a String overload of print, where null prints as "null". Most
 * println forms print the value and then a line feed in a second call, while the String forms join
 * the two and make one call.
 */
#include "java/io/PrintStream.h"

#include "java/lang/String.h"
#include "java/lang/System.h"

namespace java::io {

using java::lang::Object;
using java::lang::String;

static_assert(static_cast<uint32_t>(PrintStream::getClassTypeID()) == 0x301100f1u);

namespace {

// The type picks the overload: as an unsigned short, print(LINE_FEED) sends the character, while
// an int would print the digits "10".
constexpr unsigned short LINE_FEED = 10;

}  // namespace

PrintStream::~PrintStream() = default;

void PrintStream::close() {}

void PrintStream::flush() {}

void PrintStream::write(const JavaPtr<JArray<signed char>>&) {}

void PrintStream::write(const JavaPtr<JArray<signed char>>&, int32_t, int32_t) {}

void PrintStream::write(int32_t) {}

bool PrintStream::checkError() {
    return errorFlag;
}

void PrintStream::setError() {
    // The print calls in this file do not touch the flag, so checkError reports only what setError
    // recorded.
    errorFlag = true;
}

void PrintStream::printInternal(const char* text) {
    java::lang::print_native(text);
}

void PrintStream::print(const JavaPtr<String>& text) {
    if (text == nullptr) {
        printInternal("null");
        return;
    }
    printInternal(text->val());
}

void PrintStream::print(String* text) {
    // Borrowed for the call: a count taken here could destroy a string that
    // no reference holds yet.
    printInternal(text == nullptr ? "null" : text->val());
}

void PrintStream::print(unsigned short unit) {
    // Only the low 8 bits are sent: 0x0141 goes out as 0x41, the letter A. A unit whose low byte
    // is 0 gives an empty text.
    const char bytes[2] = {static_cast<char>(unit & 0xFF), '\0'};
    printInternal(bytes);
}

void PrintStream::print(const JavaPtr<JArray<unsigned short>>& units) {
    if (units == nullptr) {
        printInternal("null");
        return;
    }
    // Each unit is a native call of its own, cut to its low byte as above. An empty array prints
    // nothing.
    for (int32_t i = 0; i < units->length; ++i) {
        print((*units)[i]);
    }
}

void PrintStream::print(bool value) {
    print(String::valueOf(value));
}

void PrintStream::print(double value) {
    print(String::valueOf(value));
}

void PrintStream::print(float value) {
    print(String::valueOf(value));
}

void PrintStream::print(int32_t value) {
    print(String::valueOf(value));
}

void PrintStream::print(int64_t value) {
    print(String::valueOf(value));
}

void PrintStream::print(const JavaPtr<Object>& object) {
    // The null is given the type JavaPtr<String> so that both branches agree and the String
    // overload prints "null" for it.
    print(object == nullptr ? JavaPtr<String>(nullptr) : object->toString());
}

void PrintStream::print(const char* text) {
    print(JavaPtr<String>(new String(text)));
}

void PrintStream::println() {
    print(LINE_FEED);
}

void PrintStream::println(bool value) {
    print(value);
    println();
}

void PrintStream::println(unsigned short unit) {
    print(unit);
    println();
}

void PrintStream::println(const JavaPtr<JArray<unsigned short>>& units) {
    print(units);
    println();
}

void PrintStream::println(double value) {
    print(value);
    println();
}

void PrintStream::println(float value) {
    print(value);
    println();
}

void PrintStream::println(int32_t value) {
    print(value);
    println();
}

void PrintStream::println(int64_t value) {
    print(value);
    println();
}

void PrintStream::println(const JavaPtr<Object>& object) {
    print(object);
    println();
}

void PrintStream::println(const JavaPtr<String>& text) {
    // One write: the text and its line feed together.
    JavaPtr<String> line = JavaPtr<String>(new String(text)) + LINE_FEED;
    printInternal(line->val());
}

void PrintStream::println(String* text) {
    if (text == nullptr) {
        // The typed null picks the JavaPtr overload instead of calling this one again, and
        // returning here keeps the dereference below from a null pointer.
        println(JavaPtr<String>(nullptr));
        return;
    }
    // The line is a new string with its own reference; text is not wrapped in a JavaPtr, for the
    // reason given in print(String*).
    JavaPtr<String> line = *text + LINE_FEED;
    printInternal(line->val());
}

void PrintStream::println(const signed char* text) {
    // The bytes go to print_native as they stand: no String is made and no line feed is added
    // here.
    java::lang::print_native(reinterpret_cast<const char*>(text));
}

void PrintStream::println(const char* text) {
    // Wrapping the text in a String leads to the JavaPtr overload, so the text and its line feed
    // go out in one call.
    println(JavaPtr<String>(new String(text)));
}

}  // namespace java::io
