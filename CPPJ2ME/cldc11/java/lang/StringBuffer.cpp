/*
 * Edits text in place in one heap buffer that the object owns, where count marks the end of the
 * text and capacity decides whether a change fits. A VELMinvokeconstructor form runs first, since
 * it makes the buffer the edits work on. Appended numbers and single units become Strings and meet
 * in appendUnits, while insert, deleteJ and setLength move units themselves. A change that grows
 * the text fills the new buffer before it frees the old one.
 */
#include "java/lang/StringBuffer.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "java/lang/IndexOutOfBoundsException.h"
#include "java/lang/String.h"
#include "java/lang/UnitBuffer.h"

namespace java::lang {

static_assert(static_cast<uint32_t>(StringBuffer::getClassTypeID()) == 0x47539705u);

namespace {

constexpr int32_t DEFAULT_CAPACITY = 16;

// Insert and deleteJ shift units within one buffer, so the ranges may overlap and memcpy would not
// do. The test on n keeps a null source with no units away from memmove.
void moveUnits(unsigned short* to, const unsigned short* from, int32_t n) {
    if (n > 0) {
        std::memmove(to, from, sizeof(unsigned short) * static_cast<size_t>(n));
    }
}

JavaPtr<String> orNullText(const JavaPtr<String>& text) {
    return text == nullptr ? JavaPtr<String>(new String("null")) : text;
}

}  // namespace

StringBuffer::~StringBuffer() {
    std::free(units);
}

StringBuffer* StringBuffer::VELMinvokeconstructor() {
    return VELMinvokeconstructor(DEFAULT_CAPACITY);
}

StringBuffer* StringBuffer::VELMinvokeconstructor(int32_t initialCapacity) {
    Object::VELMinvokeconstructor();
    capacity = initialCapacity < 0 ? 0 : initialCapacity;
    count = 0;
    units = allocateUnits(capacity);
    return this;
}

StringBuffer* StringBuffer::VELMinvokeconstructor(const JavaPtr<String>& text) {
    JavaPtr<String> source = orNullText(text);
    int32_t n = source->length();
    VELMinvokeconstructor(n + DEFAULT_CAPACITY);
    moveUnits(units, source->units, n);
    count = n;
    return this;
}

JavaPtr<String> StringBuffer::toString() {
    return JavaPtr<String>(new String(units, count));
}

unsigned short StringBuffer::charAt(int32_t index) const {
    if (index < 0 || index >= count) {
        throw IndexOutOfBoundsException();
    }
    return units[index];
}

// With capacity 16 and 10 units, appending 10 makes a buffer for 20 but leaves capacity 16, so one
// more unit (21 > 16) reallocates again.
void StringBuffer::appendUnits(const unsigned short* source, int32_t n) {
    if (count + n <= capacity) {
        moveUnits(units + count, source, n);
    } else {
        // Exactly the size needed; capacity stays, so the next change that
        // does not fit grows again.
        unsigned short* grown = String::append_strings(units, count, source, n);
        std::free(units);
        units = grown;
    }
    count += n;
}

JavaPtr<StringBuffer> StringBuffer::append(const JavaPtr<String>& text) {
    JavaPtr<String> source = orNullText(text);
    appendUnits(source->units, source->length());
    return self();
}

JavaPtr<StringBuffer> StringBuffer::append(int32_t value) {
    return append(String::valueOf(value));
}

JavaPtr<StringBuffer> StringBuffer::append(unsigned short unit) {
    return append(String::valueOf(unit));
}

JavaPtr<StringBuffer> StringBuffer::insert(int32_t offset, const JavaPtr<String>& text) {
    if (offset < 0 || offset > count) {
        throw IndexOutOfBoundsException();
    }
    JavaPtr<String> source = orNullText(text);
    int32_t n = source->length();
    if (n == 0) {
        return self();
    }
    if (offset + n + count > capacity) {
        unsigned short* grown = allocateUnits(count + n);
        moveUnits(grown, units, offset);
        moveUnits(grown + offset, source->units, n);
        moveUnits(grown + offset + n, units + offset, count - offset);
        std::free(units);
        units = grown;
        capacity = count + n;
    } else {
        // The tail moves first, or the new units would overwrite it: for XY into abcd at 1, bcd
        // goes to index 3, then XY to index 1, giving aXYbcd.
        moveUnits(units + offset + n, units + offset, count - offset);
        moveUnits(units + offset, source->units, n);
    }
    count += n;
    return self();
}

// Cutting end first means a start beyond the text throws even when end is larger still, while
// start equal to the length removes nothing. On abcde, 1 to 3 moves de to index 1 and leaves ade.
JavaPtr<StringBuffer> StringBuffer::deleteJ(int32_t start, int32_t end) {
    if (end > count) {
        end = count;
    }
    if (start < 0 || start > end) {
        throw IndexOutOfBoundsException();
    }
    moveUnits(units + start, units + end, count - end);
    count -= end - start;
    units[count] = 0;
    return self();
}

JavaPtr<StringBuffer> StringBuffer::deleteCharAt(int32_t index) {
    // Checked here because deleteJ would accept index == count: its end is cut to count and it
    // would remove nothing without throwing.
    if (index < 0 || index >= count) {
        throw IndexOutOfBoundsException();
    }
    return deleteJ(index, index + 1);
}

void StringBuffer::setLength(int32_t newLength) {
    if (newLength < 0) {
        throw IndexOutOfBoundsException();
    }
    if (newLength > capacity) {
        // A buffer grown by append holds more units than its capacity says:
        // keep only those that fit the new length.
        unsigned short* grown = allocateUnits(newLength);
        moveUnits(grown, units, count < newLength ? count : newLength);
        std::free(units);
        units = grown;
        capacity = newLength;
    } else if (newLength > count) {
        // Shortening only lowers count, so old units may remain beyond it; abcd cut to 2 and set
        // back to 4 must read a, b, 0, 0.
        std::memset(units + count, 0,
                    sizeof(unsigned short) * static_cast<size_t>(newLength - count));
    }
    count = newLength;
}

}  // namespace java::lang
