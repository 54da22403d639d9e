// Fuzzes DataInputStream over an array stream. The input is a small program
// and the data it reads: byte 0 gives the number of operations (0 to 31),
// the next bytes pick them (low nibble: the read, high nibble: a length or
// offset), and the rest is the stream's data. Lengths inside the data drive
// readUTF and readFully. Checked: nothing reads outside the arrays (the
// sanitizers watch), only the documented exceptions escape, the stream never
// reports a negative or growing amount left, and every text readUTF returns
// survives writeUTF and readUTF unchanged.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "JArray.h"
#include "JavaPtr.h"
#include "java/io/ByteArrayInputStream.h"
#include "java/io/ByteArrayOutputStream.h"
#include "java/io/DataInputStream.h"
#include "java/io/DataOutputStream.h"
#include "java/io/IOException.h"
#include "java/io/UTFDataFormatException.h"
#include "java/lang/IndexOutOfBoundsException.h"
#include "java/lang/String.h"

namespace {

using java::io::ByteArrayInputStream;
using java::io::ByteArrayOutputStream;
using java::io::DataInputStream;
using java::io::DataOutputStream;
using java::lang::String;

void require(bool condition) {
    if (!condition) {
        std::abort();
    }
}

JavaPtr<JArray<signed char>> arrayOf(const uint8_t* data, size_t size) {
    JavaPtr<JArray<signed char>> array(new JArray<signed char>(static_cast<int32_t>(size)));
    if (size > 0) {
        std::memcpy(array->data, data, size);
    }
    return array;
}

// writeUTF then readUTF must give the same units back.
void checkRoundTrip(const JavaPtr<String>& text) {
    auto sink = jnew<ByteArrayOutputStream>();
    auto out = jnew<DataOutputStream>(JavaPtr<java::io::OutputStream>(sink));
    try {
        out->writeUTF(text);
    } catch (java::io::UTFDataFormatException&) {
        require(text->length() > 0xFFFF / 3);
        return;
    }
    auto again = jnew<DataInputStream>(
        JavaPtr<java::io::InputStream>(jnew<ByteArrayInputStream>(sink->toByteArray())));
    require(again->readUTF()->equals(text));
    require(again->read() == -1);
}

void runOperation(DataInputStream& in, uint8_t op) {
    int32_t param = op >> 4;
    switch (op & 0x0F) {
        case 0:
            in.readBoolean();
            break;
        case 1:
            in.readByte();
            break;
        case 2:
            in.readChar();
            break;
        case 3:
            in.readDouble();
            break;
        case 4:
            in.readFloat();
            break;
        case 5: {
            auto target = JavaPtr<JArray<signed char>>(new JArray<signed char>(param));
            in.readFully(target);
            break;
        }
        case 6: {
            // Offsets and lengths that may fall outside the array.
            auto target = JavaPtr<JArray<signed char>>(new JArray<signed char>(8));
            in.readFully(target, param - 4, param);
            break;
        }
        case 7:
            in.readInt();
            break;
        case 8:
            in.readLong();
            break;
        case 9:
            in.readShort();
            break;
        case 10:
            require(in.readUnsignedByte() >= -1);
            break;
        case 11:
            require(in.readUnsignedShort() >= 0);
            break;
        case 12: {
            JavaPtr<String> text = in.readUTF();
            checkRoundTrip(text);
            break;
        }
        case 13:
            require(in.skipBytes(param - 4) >= 0);
            break;
        case 14:
            in.mark(0);
            break;
        default:
            in.reset();
            break;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) {
        return 0;
    }
    size_t operations = data[0] & 31;
    if (operations > size - 1) {
        operations = size - 1;
    }
    const uint8_t* program = data + 1;
    const uint8_t* payload = program + operations;
    size_t payloadSize = size - 1 - operations;

    auto source = jnew<ByteArrayInputStream>(arrayOf(payload, payloadSize));
    auto in = jnew<DataInputStream>(JavaPtr<java::io::InputStream>(source));
    for (size_t i = 0; i < operations; ++i) {
        int32_t before = in->available();
        bool rewinds = (program[i] & 0x0F) == 15;
        try {
            runOperation(*in, program[i]);
        } catch (java::io::IOException&) {
        } catch (java::lang::IndexOutOfBoundsException&) {
        }
        int32_t after = in->available();
        require(after >= 0 && after <= static_cast<int32_t>(payloadSize));
        require(rewinds || after <= before);
    }
    return 0;
}
