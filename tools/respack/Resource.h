// tools::respack resources as the builder sees them: where a resource goes
// and its encoded record (element type, the header words written before the
// body, and the body that may be compressed). Element types, limits and
// placement rules are those of the pack loader (core::RM).
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace tools::respack {

// A manifest or data error: the message names the resource and the field.
class BuildError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Limits the loader enforces; the builder refuses what it would refuse.
struct Limits {
    static constexpr int MAX_ID = 470;              // ids 0..470
    static constexpr int MAX_SUBPACK = 31;          // index ids fit in 5 bits
    static constexpr int BOOTSTRAP_SUBPACK = 0;     // g0 starts with its own index
    static constexpr int MAX_TABLE_WIDTH = 0x7fff;  // a negative width word means a long length
    static constexpr int MAX_TABLE_HEIGHT = 0xffff;
    static constexpr int64_t MAX_BODY_BYTES = 32 * 1024 * 1024;
};

// Element types of the type byte's low 5 bits.
enum ElementType : uint8_t {
    TYPE_BYTES = 2,
    TYPE_SHORTS = 3,
    TYPE_INTS = 4,
    TYPE_UBYTES = 8,
    TYPE_INDEX = 12,
    TYPE_USHORTS = 13,
    TYPE_BLOB = 18,         // dimensions in the first four data bytes
    TYPE_FRAMED_BLOB = 21,  // dimensions in two words after the length
};

constexpr uint8_t FLAG_COMPRESSED = 0x20;
constexpr uint8_t FLAG_SUBPACK_MEMBER = 0x40;
constexpr uint8_t FLAG_OWN_FILE = 0x80;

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
