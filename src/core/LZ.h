// core::LZ: the decoder of compressed resource bodies. A body is the output
// size and the input size (4 bytes each, little-endian), a marker byte and
// tokens: a byte other than the marker is a literal, marker 0x00 is the marker
// itself, marker + length + offset (two variable-size numbers, 7 bits a byte,
// most significant group first, bit 7 on every byte but the last) copies
// length bytes from offset bytes back, overlapping allowed.
//
// The output is a byte image: for short and int targets it is the big-endian
// image of the array. Every token, length and offset is checked: the output
// must fill the target exactly, copies stay inside what was written, tokens
// stay inside the declared input size and a number takes at most 5 bytes.
// Any violation, and the end of the data, throws java::io::IOException;
// lastError() then says what was wrong. Stateless; any thread.
#pragma once

#include <cstddef>
#include <cstdint>

#include "JArray.h"
#include "JavaPtr.h"
#include "java/io/InputStream.h"

namespace core {

class LZ {
  public:
    // Longest variable-size number, in bytes (5 x 7 bits hold any int).
    static constexpr int MAX_VARSIZE_BYTES = 5;
    // Largest output an untrusted size field may make us allocate, in bytes.
    static constexpr int32_t MAX_OUTPUT_BYTES = 32 * 1024 * 1024;

    struct Sizes {
        uint32_t outSize;  // bytes the body decodes to
        uint32_t inSize;   // bytes that follow the sizes: marker plus tokens
    };

    // Reads the two little-endian size fields.
    static Sizes readSizes(java::io::InputStream& in);
    // Reads the marker and the tokens of a body of inSize bytes and decodes
    // them into out[0..capacity), which they must fill exactly.
    static void decodeBody(java::io::InputStream& in, uint32_t inSize, uint8_t* out,
                           size_t capacity);

    // A whole body into a byte array; a null target is allocated from the
    // output size field (at most MAX_OUTPUT_BYTES).
    static JavaPtr<JArray<signed char>> decompressBytes(java::io::InputStream& in,
                                                        JavaPtr<JArray<signed char>> target);
    // A whole body into a non-null short or int array, as its big-endian
    // image; the output size field is not used.
    static void decompressShorts(java::io::InputStream& in, JArray<short>& target);
    static void decompressInts(java::io::InputStream& in, JArray<int>& target);

    // Reads a variable-size number. With a first byte (already read), the
    // answer is the count of further bytes read; without, of all bytes read.
    // The value goes to *value. Throws IOException past 5 bytes, for a value
    // above the int range, or at the end of the data.
    static int readVarSize(int32_t* value, int32_t firstByte, java::io::InputStream& in);
    static int readVarSize(int32_t* value, java::io::InputStream& in);

    // What the last failed decode on this thread refused (a static text).
    static const char* lastError();
};

}  // namespace core
