// tools::respack::LzCompressor: writes compressed resource bodies that
// core::LZ decodes. The marker is the least frequent byte of the input (the
// smallest such value on ties); a literal marker is written as marker 0x00;
// repeats of 4 bytes or more become marker + length + offset, two
// variable-size numbers (7 bits a byte, most significant group first, bit 7
// on all but the last), overlapping copies included, and only where the copy
// is shorter than the literals it replaces. The result is a function of the
// input alone, so builds are byte for byte repeatable.
#pragma once

#include <cstdint>
#include <vector>

namespace tools::respack {

class LzCompressor {
  public:
    // How many earlier positions of the same 4-byte hash are tried.
    static constexpr int CHAIN_DEPTH = 48;

    // The whole body: output size and input size (little-endian 32-bit), the
    // marker, the tokens. The input must not be empty: an empty body is
    // never stored compressed (std::invalid_argument).
    static std::vector<uint8_t> compress(const std::vector<uint8_t>& input);

    // Appends the variable-size form of value (>= 0).
    static void appendVarSize(std::vector<uint8_t>& out, uint32_t value);
    static int varSizeBytes(uint32_t value);
    // The least frequent byte value of data, smallest on ties.
    static uint8_t chooseMarker(const std::vector<uint8_t>& data);
};

}  // namespace tools::respack
