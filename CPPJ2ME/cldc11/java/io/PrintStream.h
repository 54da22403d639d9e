// java::io::PrintStream: the console printer behind System::out and
// System::err. Every print turns its value into a String and hands the low
// byte of each unit to printf("%s"), so a unit whose low byte is 0 ends the
// printed text; nothing is buffered here or flushed. The byte-level
// OutputStream operations do nothing. A null reference prints "null"; a
// string without a unit buffer prints nothing. No lock: println of a string
// is one printf call, println of other values two.
#pragma once

#include <concepts>
#include <cstdint>

#include "JArray.h"
#include "JavaPtr.h"
#include "java/io/OutputStream.h"

namespace java::lang {
class String;
}

namespace java::io {

class PrintStream : public OutputStream {
  public:
    PrintStream() noexcept = default;
    ~PrintStream() override;

    VX_CLASS(PrintStream, OutputStream, "java.io.PrintStream")

    void close() override;
    void flush() override;
    void write(const JavaPtr<JArray<signed char>>& b) override;
    void write(const JavaPtr<JArray<signed char>>& b, int32_t off, int32_t len) override;
    void write(int32_t b) override;

    // errorFlag; only setError sets it.
    virtual bool checkError();
    virtual void print(bool value);
    virtual void print(unsigned short unit);
    virtual void print(const JavaPtr<JArray<unsigned short>>& units);
    virtual void print(double value);
    virtual void print(float value);
    virtual void print(int32_t value);
    virtual void print(int64_t value);
    virtual void print(const JavaPtr<java::lang::Object>& object);
    virtual void print(const JavaPtr<java::lang::String>& text);
    // A line feed.
    virtual void println();
    virtual void println(bool value);
    virtual void println(unsigned short unit);
    virtual void println(const JavaPtr<JArray<unsigned short>>& units);
    virtual void println(double value);
    virtual void println(float value);
    virtual void println(int32_t value);
    virtual void println(int64_t value);
    virtual void println(const JavaPtr<java::lang::Object>& object);
    // The text and a line feed in one write.
    virtual void println(const JavaPtr<java::lang::String>& text);
    virtual void setError();
    // Writes C text as it is.
    virtual void printInternal(const char* text);
    virtual void print(java::lang::String* text);
    // Writes C text as it is, with no line end.
    virtual void println(const signed char* text);
    virtual void println(java::lang::String* text);

    // C text taken as a string literal (print, or println with a line feed),
    // so that a quoted text never lands on print(bool).
    void print(const char* text);
    void println(const char* text);
    // Any other object reference prints its toString().
    template <class T, class E, bool C>
    requires(!std::same_as<T, java::lang::String> && !std::same_as<T, java::lang::Object> &&
             !std::same_as<T, JArray<unsigned short>>) void print(const JavaPtr<T, E, C>& object) {
        print(JavaPtr<java::lang::Object>(object));
    }
    template <class T, class E, bool C>
    requires(
        !std::same_as<T, java::lang::String> && !std::same_as<T, java::lang::Object> &&
        !std::same_as<T, JArray<unsigned short>>) void println(const JavaPtr<T, E, C>& object) {
        println(JavaPtr<java::lang::Object>(object));
    }
    template <class L>
    requires std::same_as<L, long long> &&(!std::same_as<long long, int64_t>)void print(L value) {
        print(static_cast<int64_t>(value));
    }
    template <class L>
    requires std::same_as<L, long long> &&(!std::same_as<long long, int64_t>)void println(L value) {
        println(static_cast<int64_t>(value));
    }
    // A C++ char would silently print its number: say whether a unit or an
    // int is meant.
    void print(char) = delete;
    void println(char) = delete;

    bool errorFlag = false;
};

}  // namespace java::io
