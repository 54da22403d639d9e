// tools::respack::StringsKind: a locale's string table ("strings"). "file"
// names a JSON document {"texts": [{"id": n, "text": "..."}, ...]} with fixed
// ids from 0 up; ids left out are empty texts. Written as a byte table: a
// signed 16-bit count (highest id + 1), then every text as a 16-bit byte
// length and its UTF-16 units in the 1-, 2- or 3-byte forms that
// DataInputStream::readUTF reads. Rows of at most 32767 bytes, the last one
// padded with zeros (the reader stops after count texts).
#pragma once

#include "kinds/Kind.h"

namespace tools::respack {

class StringsKind : public Kind {
  public:
    static constexpr int MAX_TEXTS = 0x7fff;
    static constexpr int MAX_TEXT_BYTES = 0xffff;
    static constexpr int ROW_BYTES = 0x7fff;

    bool serves(const std::string& typeWord) const override;
    Encoded encode(const nlohmann::json& entry, const SourceContext& source,
                   const std::string& who) const override;

    // The table bytes of a texts document; BuildError names the bad text.
    static std::vector<uint8_t> tableBytes(const nlohmann::json& document, const std::string& who);
    // UTF-8 to the reader's byte form of the UTF-16 units.
    static std::vector<uint8_t> encodeText(const std::string& utf8, const std::string& who);
};

}  // namespace tools::respack
