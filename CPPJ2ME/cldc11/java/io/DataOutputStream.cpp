/*
 * Splits values into bytes and passes them on to another stream. Wider writes are built from
 * narrower ones down to write(int32_t), which forwards to the target, so the bytes go out in call
 * order and nothing waits here for a flush. If the target throws in the middle of a value, the
 * bytes already passed on stay written. writeUTF differs by encoding the whole text in memory
 * first.
 */
#include "java/io/DataOutputStream.h"

#include <bit>

#include "java/io/UTFDataFormatException.h"
#include "java/lang/NullPointerException.h"
#include "java/lang/String.h"

namespace java::io {

static_assert(static_cast<uint32_t>(DataOutputStream::getClassTypeID()) == 0xa1d3fac7u);
static_assert(static_cast<uint32_t>(DataOutput::getClassTypeID()) == 0x3705e867u);

namespace {

// The limits follow from the payload bits: one byte holds 7, two hold 11, three hold 16. writeUTF
// uses this function both to size its array and to choose the form, so the two cannot disagree.
int32_t encodedLength(unsigned short unit) {
    return unit < 0x80 ? 1 : unit < 0x800 ? 2 : 3;
}

}  // namespace

DataOutputStream::~DataOutputStream() = default;

// As DataOutput is a virtual base, its address can differ from this and has to be converted before
// the type is lost in void*.
void* DataOutputStream::castAsTypeID(int32_t id) {
    if (id == getClassTypeID()) {
        return this;
    }
    if (id == DataOutput::getClassTypeID()) {
        return static_cast<DataOutput*>(this);
    }
    return OutputStream::castAsTypeID(id);
}

DataOutputStream* DataOutputStream::VELMinvokeconstructor(const JavaPtr<OutputStream>& target) {
    Object::VELMinvokeconstructor();
    out = target;
    return this;
}

// close and flush come through here as well, so they also throw when there is no target.
OutputStream& DataOutputStream::target() {
    if (out == nullptr) {
        throw java::lang::NullPointerException();
    }
    return *out;
}

void DataOutputStream::close() {
    target().close();
}

void DataOutputStream::flush() {
    target().flush();
}

void DataOutputStream::write(const JavaPtr<JArray<signed char>>& b) {
    target().write(b);
}

void DataOutputStream::write(const JavaPtr<JArray<signed char>>& b, int32_t off, int32_t len) {
    target().write(b, off, len);
}

void DataOutputStream::write(int32_t b) {
    target().write(b);
}

void DataOutputStream::writeBoolean(bool v) {
    write(v ? 1 : 0);
}

void DataOutputStream::writeByte(int32_t v) {
    write(v & 0xFF);
}

void DataOutputStream::writeShort(int32_t v) {
    write((v >> 8) & 0xFF);
    write(v & 0xFF);
}

void DataOutputStream::writeChar(int32_t v) {
    writeShort(v);
}

void DataOutputStream::writeInt(int32_t v) {
    write((v >> 24) & 0xFF);
    write((v >> 16) & 0xFF);
    write((v >> 8) & 0xFF);
    write(v & 0xFF);
}

void DataOutputStream::writeLong(int64_t v) {
    // The high half goes first; the second cast keeps the low 32 bits.
    writeInt(static_cast<int32_t>(v >> 32));
    writeInt(static_cast<int32_t>(v));
}

void DataOutputStream::writeFloat(float v) {
    writeInt(std::bit_cast<int32_t>(v));
}

void DataOutputStream::writeDouble(double v) {
    writeLong(std::bit_cast<int64_t>(v));
}

// Writes two bytes per unit and no length, so a reader must learn the number of units some other
// way.
void DataOutputStream::writeChars(const JavaPtr<java::lang::String>& s) {
    if (s == nullptr) {
        throw java::lang::NullPointerException();
    }
    for (int32_t i = 0; i < s->length(); ++i) {
        writeChar(s->units[i]);
    }
}

void DataOutputStream::writeUTF(const JavaPtr<java::lang::String>& s) {
    if (s == nullptr) {
        throw java::lang::NullPointerException();
    }
    const int32_t n = s->length();
    // 64 bits wide, since three bytes per unit can exceed int32_t for a very long text. The limit
    // is tested before the first write, so a refused text leaves the target untouched.
    int64_t total = 0;
    for (int32_t i = 0; i < n; ++i) {
        total += encodedLength(s->units[i]);
    }
    if (total > MAX_UTF_BYTES) {
        throw UTFDataFormatException();
    }
    JavaPtr<JArray<signed char>> bytes(new JArray<signed char>(static_cast<int32_t>(total)));
    int32_t at = 0;
    auto put = [&](uint32_t byte) { (*bytes)[at++] = static_cast<signed char>(byte); };
    for (int32_t i = 0; i < n; ++i) {
        uint32_t u = s->units[i];
        switch (encodedLength(static_cast<unsigned short>(u))) {
            case 1:
                put(u);
                break;
            case 2:
                // Example: 0xE9 gives 0xC3 0xA9.
                put(0xC0 | ((u >> 6) & 0x1F));
                put(0x80 | (u & 0x3F));
                break;
            default:
                put(0xE0 | ((u >> 12) & 0x0F));
                put(0x80 | ((u >> 6) & 0x3F));
                put(0x80 | (u & 0x3F));
                break;
        }
    }
    // The prefix counts bytes, not units: the units 0x41 and 0x20AC make a total of 4, sent as
    // 0x00 0x04 and then 0x41 0xE2 0x82 0xAC.
    write((static_cast<int32_t>(total) >> 8) & 0xFF);
    write(static_cast<int32_t>(total) & 0xFF);
    write(bytes);
}

}  // namespace java::io
