/*
 * Builds typed values out of the bytes of another stream. The single-byte read is the base:
 * readShort and readInt assemble their bytes from it, the wider and the floating-point reads are
 * made from those two, and texts go through readFully. Nothing is read ahead, so the source stands
 * right after the last value and can be used directly between calls. Values must be read in the
 * order and with the widths in which they were written.
 */
#include "java/io/DataInputStream.h"

#include <bit>
#include <cstdlib>

#include "java/io/EOFException.h"
#include "java/lang/IndexOutOfBoundsException.h"
#include "java/lang/NullPointerException.h"
#include "java/lang/OutOfMemoryError.h"
#include "java/lang/String.h"

namespace java::io {

static_assert(static_cast<uint32_t>(DataInputStream::getClassTypeID()) == 0x1c85f444u);
static_assert(static_cast<uint32_t>(DataInput::getClassTypeID()) == 0xb71c03a4u);

DataInputStream::~DataInputStream() = default;

// DataInput is a virtual base whose address can differ from this, so the pointer is converted
// before it becomes void*. The caller must treat the result as a pointer to exactly the type whose
// id it passed.
void* DataInputStream::castAsTypeID(int32_t id) {
    if (id == getClassTypeID()) {
        return this;
    }
    if (id == DataInput::getClassTypeID()) {
        return static_cast<DataInput*>(this);
    }
    return InputStream::castAsTypeID(id);
}

DataInputStream* DataInputStream::VELMinvokeconstructor(const JavaPtr<InputStream>& source) {
    Object::VELMinvokeconstructor();
    in = source;
    return this;
}

// The forwarding calls pass through this null check; available and close test in themselves, so on
// a stream without a source they answer 0 and do nothing.
InputStream& DataInputStream::source() {
    if (in == nullptr) {
        throw java::lang::NullPointerException();
    }
    return *in;
}

int32_t DataInputStream::available() {
    return in == nullptr ? 0 : in->available();
}

void DataInputStream::close() {
    if (in != nullptr) {
        in->close();
    }
}

void DataInputStream::mark(int32_t readLimit) {
    source().mark(readLimit);
}

bool DataInputStream::markSupported() {
    return source().markSupported();
}

int32_t DataInputStream::read() {
    return source().read();
}

int32_t DataInputStream::read(const JavaPtr<JArray<signed char>>& b) {
    return source().read(b);
}

int32_t DataInputStream::read(const JavaPtr<JArray<signed char>>& b, int32_t off, int32_t len) {
    return source().read(b, off, len);
}

void DataInputStream::reset() {
    source().reset();
}

int64_t DataInputStream::skip(int64_t n) {
    return source().skip(n);
}

bool DataInputStream::readBoolean() {
    return read() != 0;
}

signed char DataInputStream::readByte() {
    int32_t c = read();
    if (c < 0) {
        throw EOFException();
    }
    return static_cast<signed char>(c);
}

int32_t DataInputStream::readUnsignedByte() {
    return read();
}

// The two reads are separate statements because their order inside one expression would be
// unspecified. Bytes 0x12 0x34 give 0x1234; if the data ends after 0x12, the missing byte counts
// as 0xFF and the result is 0x12FF.
int16_t DataInputStream::readShort() {
    uint32_t b0 = static_cast<uint32_t>(read()) & 0xFF;
    uint32_t b1 = static_cast<uint32_t>(read()) & 0xFF;
    return static_cast<int16_t>((b0 << 8) | b1);
}

int32_t DataInputStream::readUnsignedShort() {
    // Masking undoes the sign extension: the bytes 0xFF 0xFE arrive as -2 and leave as 65534.
    return readShort() & 0xFFFF;
}

unsigned short DataInputStream::readChar() {
    return static_cast<unsigned short>(readShort() & 0xFFFF);
}

int32_t DataInputStream::readInt() {
    uint32_t value = 0;
    for (int i = 0; i < 4; ++i) {
        value = (value << 8) | (static_cast<uint32_t>(read()) & 0xFF);
    }
    return static_cast<int32_t>(value);
}

int64_t DataInputStream::readLong() {
    // Both halves pass through uint32_t so that no sign bits spread upwards. With high 1 and low
    // -1 the result is 0x1FFFFFFFF; a sign-extended low half would overwrite the high one.
    uint64_t high = static_cast<uint32_t>(readInt());
    uint64_t low = static_cast<uint32_t>(readInt());
    return static_cast<int64_t>((high << 32) | low);
}

float DataInputStream::readFloat() {
    // The bits are reinterpreted, not converted: 0x3F800000 becomes 1.0f.
    return std::bit_cast<float>(readInt());
}

double DataInputStream::readDouble() {
    return std::bit_cast<double>(readLong());
}

void DataInputStream::readFully(const JavaPtr<JArray<signed char>>& b) {
    if (b == nullptr) {
        throw java::lang::NullPointerException();
    }
    readFully(b, 0, b->length);
}

void DataInputStream::readFully(const JavaPtr<JArray<signed char>>& b, int32_t off, int32_t len) {
    if (len < 0) {
        throw java::lang::IndexOutOfBoundsException();
    }
    // Comes before the null check, so a request for zero bytes succeeds even without an array.
    if (len == 0) {
        return;
    }
    if (b == nullptr) {
        throw java::lang::NullPointerException();
    }
    // Checked here too: the source may be any stream, including one that
    // trusts its caller with the bounds.
    if (off < 0 || static_cast<int64_t>(off) + len > b->length) {
        throw java::lang::IndexOutOfBoundsException();
    }
    int32_t n = 0;
    // A source may deliver less than asked. For off 4 and len 10, a first read of 6 bytes is
    // followed by one for 4 bytes at index 10. Bytes stored before an EOFException stay in b.
    while (n < len) {
        int32_t k = read(b, off + n, len - n);
        if (k < 0) {
            throw EOFException();
        }
        n += k;
    }
}

int32_t DataInputStream::skipBytes(int32_t n) {
    return static_cast<int32_t>(skip(n));
}

JavaPtr<java::lang::String> DataInputStream::readUTF() {
    return decodeUTF(*this);
}

JavaPtr<java::lang::String> DataInputStream::readUTF(const JavaPtr<DataInput>& in) {
    if (in == nullptr) {
        throw java::lang::NullPointerException();
    }
    return decodeUTF(*in);
}

// Takes the whole counted block from the stream before decoding, so the stream stands after the
// text even when decoding stops early. On an exhausted DataInputStream the count reads as 0xFFFF
// and readFully then throws EOFException.
JavaPtr<java::lang::String> DataInputStream::decodeUTF(DataInput& in) {
    int32_t count = in.readUnsignedShort();
    JavaPtr<JArray<signed char>> bytes(new JArray<signed char>(count));
    in.readFully(bytes, 0, count);

    // Each unit uses up at least one byte, so count units are enough, plus a zero at the end.
    // Allocating after readFully means its exception leaves no block behind.
    auto* units = static_cast<unsigned short*>(
        std::calloc(static_cast<size_t>(count) + 1, sizeof(unsigned short)));
    if (units == nullptr) {
        throw java::lang::OutOfMemoryError();
    }
    auto byteAt = [&](int32_t i) {
        // Without the uint8_t step a byte from 0x80 up would be sign-extended and form would not
        // stay within 0 to 15.
        return static_cast<uint32_t>(static_cast<uint8_t>((*bytes)[i]));
    };
    int32_t n = 0;
    int32_t i = 0;
    // Continuation bytes are not checked for the form 10xxxxxx; only their low
    // six bits count. A form that needs bytes beyond the count ends the text.
    while (i < count) {
        uint32_t c = byteAt(i);
        uint32_t form = c >> 4;
        if (form <= 7) {
            units[n++] = static_cast<unsigned short>(c);
            i += 1;
        } else if ((form == 12 || form == 13) && i + 1 < count) {
            // Example: 0xC3 0xA9 gives (3 << 6) | 0x29 = 0xE9.
            units[n++] = static_cast<unsigned short>(((c & 0x1F) << 6) | (byteAt(i + 1) & 0x3F));
            i += 2;
        } else if (form == 14 && i + 2 < count) {
            // Example: 0xE2 0x82 0xAC gives 0x2000 | 0x80 | 0x2C = 0x20AC.
            units[n++] = static_cast<unsigned short>(
                ((c & 0x0F) << 12) | ((byteAt(i + 1) & 0x3F) << 6) | (byteAt(i + 2) & 0x3F));
            i += 3;
        } else {
            break;
        }
    }
    return java::lang::String::adopt(units, n);
}

}  // namespace java::io
