// Fuzz target: the LZ decoder of compressed resource bodies. Byte 0 picks the
// target (byte array from the size field, or a byte, short or int array whose
// element count is bytes 1-2); the rest is the body.
#include <cstdint>

#include <cstring>

#include "core/LZ.h"
#include "java/io/ByteArrayInputStream.h"
#include "java/io/IOException.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3) {
        return 0;
    }
    int mode = data[0] & 3;
    int count = (data[1] << 8) | data[2];
    JavaPtr<JArray<signed char>> body(new JArray<signed char>(static_cast<int32_t>(size - 3)));
    if (size > 3) {
        std::memcpy(body->data, data + 3, size - 3);
    }
    auto stream = jnew<java::io::ByteArrayInputStream>(body);
    java::io::InputStream& in = *stream;
    try {
        switch (mode) {
            case 0:
                core::LZ::decompressBytes(in, nullptr);
                break;
            case 1:
                core::LZ::decompressBytes(
                    in, JavaPtr<JArray<signed char>>(new JArray<signed char>(count)));
                break;
            case 2: {
                JArray<short> target(count);
                core::LZ::decompressShorts(in, target);
                break;
            }
            default: {
                JArray<int> target(count);
                core::LZ::decompressInts(in, target);
                break;
            }
        }
    } catch (java::io::IOException&) {
    }
    return 0;
}
