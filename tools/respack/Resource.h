// tools::respack resources as the builder sees them: where a resource goes
// and its encoded record (element type, the header words written before the
// body, and the body that may be compressed). Element types, limits and
// placement rules are the bundle's own (packformat::PackFormat), which the
// pack loader (core::RM) reads too.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "packformat/PackFormat.h"

namespace tools::respack {

// A manifest or data error: the message names the resource and the field.
class BuildError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

using packformat::PackFormat;

// Limits the loader enforces; the builder refuses what it would refuse.
struct Limits {
    static constexpr int MAX_ID = PackFormat::MAX_RESOURCES - 1;
    static constexpr int MAX_SUBPACK = PackFormat::MAX_INDEX_ID;
    static constexpr int MAX_TABLE_WIDTH = PackFormat::MAX_TABLE_WIDTH;
    static constexpr int MAX_TABLE_HEIGHT = PackFormat::MAX_TABLE_HEIGHT;
    static constexpr int64_t MAX_BODY_BYTES = PackFormat::MAX_BODY_BYTES;
};

// Element types of the type byte's low 5 bits.
enum ElementType : uint8_t {
    TYPE_BYTES = PackFormat::TYPE_BYTES,
    TYPE_SHORTS = PackFormat::TYPE_SHORTS,
    TYPE_INTS = PackFormat::TYPE_INTS,
    TYPE_UBYTES = PackFormat::TYPE_UBYTES,
    TYPE_INDEX = PackFormat::TYPE_INDEX,
    TYPE_USHORTS = PackFormat::TYPE_USHORTS,
    TYPE_BLOB = PackFormat::TYPE_BLOB,
    TYPE_TEXTURE_565 = PackFormat::TYPE_TEXTURE_565,
    TYPE_TEXTURE_PALETTED = PackFormat::TYPE_TEXTURE_PALETTED,
    TYPE_FRAMED_BLOB = PackFormat::TYPE_FRAMED_BLOB,
};

constexpr uint8_t FLAG_COMPRESSED = PackFormat::FLAG_COMPRESSED;
constexpr uint8_t FLAG_SUBPACK_MEMBER = PackFormat::FLAG_SUBPACK;
constexpr uint8_t FLAG_OWN_FILE = PackFormat::FLAG_OWN_FILE;

enum class Placement { MainPack, SubPack, OwnFile };

// One resource ready to be written.
struct Encoded {
    uint8_t elementType = 0;
    std::vector<uint8_t> header;  // big-endian words before the body, never compressed
    std::vector<uint8_t> body;    // the uncompressed body
};

struct Resource {
    int id = -1;
    std::string name;  // for messages only
    Placement placement = Placement::MainPack;
    int subpack = -1;
    bool compress = false;
    Encoded encoded;
};

// Big-endian helpers shared by the kind modules.
inline void appendShort(std::vector<uint8_t>& out, int v) {
    out.push_back(static_cast<uint8_t>((v >> 8) & 0xff));
    out.push_back(static_cast<uint8_t>(v & 0xff));
}
inline void appendInt(std::vector<uint8_t>& out, int64_t v) {
    uint32_t u = static_cast<uint32_t>(v);
    for (int shift = 24; shift >= 0; shift -= 8) {
        out.push_back(static_cast<uint8_t>(u >> shift));
    }
}

}  // namespace tools::respack
