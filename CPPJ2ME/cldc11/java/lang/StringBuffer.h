// java::lang::StringBuffer: mutable UTF-16 text, turned into a String by
// toString. A change that does not fit grows the buffer to exactly the size
// needed (no spare room). No lock: a buffer belongs to the thread building the
// text. Indexes outside the text throw IndexOutOfBoundsException (the buffer
// is then unchanged); a negative length for setLength likewise.
#pragma once

#include <cstdint>

#include "JavaPtr.h"
#include "java/lang/Object.h"

namespace java::lang {

class String;

class StringBuffer : public Object {
  public:
    StringBuffer() noexcept = default;
    ~StringBuffer() override;

    StringBuffer(const StringBuffer&) = delete;
    StringBuffer& operator=(const StringBuffer&) = delete;

    VX_CLASS(StringBuffer, Object, "java.lang.StringBuffer")

    // Capacity 16.
    StringBuffer* VELMinvokeconstructor();
    // The given capacity (a negative one counts as 0).
    StringBuffer* VELMinvokeconstructor(int32_t initialCapacity);
    // The string's units, capacity its length + 16 ("null" for null).
    StringBuffer* VELMinvokeconstructor(const JavaPtr<String>& text);

    // A new string holding a copy of the text.
    JavaPtr<String> toString() override;

    int32_t length() const { return count; }
    unsigned short charAt(int32_t index) const;
    // Appends the units ("null" for a null reference); returns this buffer.
    JavaPtr<StringBuffer> append(const JavaPtr<String>& text);
    // Appends the decimal text.
    JavaPtr<StringBuffer> append(int32_t value);
    // Appends one unit.
    JavaPtr<StringBuffer> append(unsigned short unit);
    // A C++ char would silently become an int and append its number: say
    // which one is meant (a unit or an int).
    JavaPtr<StringBuffer> append(char) = delete;
    // Inserts the units before the unit at offset (0 to length()).
    JavaPtr<StringBuffer> insert(int32_t offset, const JavaPtr<String>& text);
    // Removes the units start to end - 1 (end is cut to length()).
    JavaPtr<StringBuffer> deleteJ(int32_t start, int32_t end);
    JavaPtr<StringBuffer> deleteCharAt(int32_t index);
    // Cuts the text, or lengthens it with zero units.
    void setLength(int32_t newLength);

    // Room for capacity + 1 units at least (exactly count + 1 after a growth
    // by append or insert); only the first count units have meaning.
    unsigned short* units = nullptr;
    int32_t capacity = 0;
    int32_t count = 0;

  private:
    void appendUnits(const unsigned short* source, int32_t n);
    JavaPtr<StringBuffer> self() { return JavaPtr<StringBuffer>(this); }
};

}  // namespace java::lang
