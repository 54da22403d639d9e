// packformat::PackFormat: the layout of the resource bundle, one source for
// its reader (core::RM) and its writer (tools/respack), so the two cannot
// drift apart. A record starts with its type byte: bits 0-4 the element type,
// bit 5 a compressed body, bit 6 a member of a sub-pack, bit 7 a resource in
// its own file. Multi-byte numbers are big-endian. Constants only, no code.
#pragma once

#include <cstdint>

namespace packformat {

struct PackFormat {
    // Resource ids run from 0 to MAX_RESOURCES - 1.
    static constexpr int MAX_RESOURCES = 471;
    // Sub-pack (index) ids fit in 5 bits.
    static constexpr int MAX_INDEX_ID = 31;
    // Every sub-pack file starts with its own index (an unsigned 16-bit
    // count, then the member ids as signed 16-bit values, no type byte), so a
    // sub-pack reads alike before and after the main pack.
    // Largest body (in bytes) a header may announce.
    static constexpr int32_t MAX_BODY_BYTES = 32 * 1024 * 1024;
    // Table sizes a header can hold: a negative width word means a long length.
    static constexpr int MAX_TABLE_WIDTH = 0x7fff;
    static constexpr int MAX_TABLE_HEIGHT = 0xffff;

    // Flags of the type byte.
    static constexpr int FLAG_COMPRESSED = 0x20;
    static constexpr int FLAG_SUBPACK = 0x40;
    static constexpr int FLAG_OWN_FILE = 0x80;
    // Element types: the type byte's low 5 bits.
    static constexpr int TYPE_IMAGE = 1;
    static constexpr int TYPE_BYTES = 2;
    static constexpr int TYPE_SHORTS = 3;
    static constexpr int TYPE_INTS = 4;
    static constexpr int TYPE_UBYTES = 8;
    static constexpr int TYPE_INDEX = 12;
    static constexpr int TYPE_USHORTS = 13;
    static constexpr int TYPE_BLOB = 18;  // dimensions in the first four data bytes
    // Textures stored like a blob (the image size in the first four bytes).
    static constexpr int TYPE_TEXTURE_565 = 19;
    static constexpr int TYPE_TEXTURE_PALETTED = 20;
    static constexpr int TYPE_FRAMED_BLOB = 21;  // dimensions in two words after the length
};

}  // namespace packformat
