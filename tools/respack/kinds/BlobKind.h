// tools::respack::BlobKind: byte blobs. "blob" (element type 18) keeps its
// width and height in its own first four bytes (big-endian 16-bit); "blob-wh"
// (type 21) takes "width" and "height" from the entry and writes them after
// the length. Bytes come from "file" (raw) or "hex" (inline, for small data).
// The length is always written in the long form: 0x8000 | length >> 16, then
// the low 16 bits.
#pragma once

#include "kinds/Kind.h"

namespace tools::respack {

class BlobKind : public Kind {
  public:
    bool serves(const std::string& typeWord) const override;
    Encoded encode(const nlohmann::json& entry, const SourceContext& source,
                   const std::string& who) const override;

    static std::vector<uint8_t> parseHex(const std::string& text, const std::string& who);
};

}  // namespace tools::respack
