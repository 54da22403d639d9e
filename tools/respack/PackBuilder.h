// tools::respack::PackBuilder: lays resources out into the bundle files the
// loader reads. res.bin: a signed 16-bit count N (highest id + 1), then for
// each id 0..N-1 a type byte and, for resources kept there, header and body;
// sub-pack members are declared 0x40 | n, own-file resources 0x80 | type,
// unused ids 0x00. Sub-pack n's index is resource n (type 12, in res.bin);
// g<n>.bin starts with its own index (count and ids, no type byte), then holds
// a type byte, header and body for each member in index order, so it loads
// before res.bin as well as after. r<id>.bin: one type byte, header, body.
// Everything the loader refuses is refused here first, with a BuildError.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "Resource.h"

namespace tools::respack {

class PackBuilder {
  public:
    // File name ("res.bin", "g3.bin", "r215.bin") to its bytes, in name order.
    using Bundle = std::map<std::string, std::vector<uint8_t>>;

    static Bundle build(const std::vector<Resource>& resources);
    // Writes every file whole (platform::AtomicFile) and removes the
    // bundle files in dir that this bundle no longer has.
    static void write(const Bundle& bundle, const std::filesystem::path& dir);

    // One record: type byte (compression flag when compressed), header, body.
    static std::vector<uint8_t> record(const Encoded& encoded, bool compress);
};

}  // namespace tools::respack
