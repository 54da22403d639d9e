/*
 * Encodes raw bytes, given as a file or as hex text, into a header and a body. encode picks the
 * source, checks the size against the loader's limit and writes the length, with the two dimension
 * words after it for the framed type. ClipKind goes through the framed branch too, so a change
 * there alters clips as well.
 */
#include "kinds/BlobKind.h"

#include <cctype>

namespace tools::respack {

namespace {

// Splits a length of up to 31 bits over two words, the top bit of the first marking the long form.
// 70000 is 0x11170, so the words are 0x8001 and 0x1170.
void appendLongLength(std::vector<uint8_t>& out, int64_t length) {
    appendShort(out, static_cast<int>(0x8000 | ((length >> 16) & 0x7fff)));
    appendShort(out, static_cast<int>(length & 0xffff));
}

int requireWord(const nlohmann::json& entry, const char* field, const std::string& who) {
    // The type test comes first because get would throw the JSON library's own error on a string
    // or an object.
    if (!entry.contains(field) || !entry.at(field).is_number_integer() ||
        entry.at(field).get<int64_t>() < 0 || entry.at(field).get<int64_t>() > 0x7fff) {
        throw BuildError(who + ": \"" + field + "\" must be an integer from 0 to 32767");
    }
    return entry.at(field).get<int>();
}

}  // namespace

bool BlobKind::serves(const std::string& typeWord) const {
    return typeWord == "blob" || typeWord == "blob-wh";
}

std::vector<uint8_t> BlobKind::parseHex(const std::string& text, const std::string& who) {
    std::vector<uint8_t> bytes;
    // The pending high digit, or -1 between bytes. Whitespace leaves it alone, so a pair may be
    // split: "1 f" still gives 31.
    int high = -1;
    for (char c : text) {
        if (std::isspace(static_cast<unsigned char>(c))) {
            continue;
        }
        if (!std::isxdigit(static_cast<unsigned char>(c))) {
            throw BuildError(who + ": \"hex\" holds '" + std::string(1, c) + "'");
        }
        int nibble = std::isdigit(static_cast<unsigned char>(c))
                         ? c - '0'
                         : std::tolower(static_cast<unsigned char>(c)) - 'a' + 10;
        if (high < 0) {
            high = nibble;
        } else {
            bytes.push_back(static_cast<uint8_t>(high << 4 | nibble));
            high = -1;
        }
    }
    if (high >= 0) {
        throw BuildError(who + ": \"hex\" has an odd number of digits");
    }
    return bytes;
}

Encoded BlobKind::encode(const nlohmann::json& entry, const SourceContext& source,
                         const std::string& who) const {
    // Equal answers mean both fields or neither, and both cases are refused.
    if (entry.contains("hex") == entry.contains("file")) {
        throw BuildError(who + ": a blob takes exactly one of \"hex\" and \"file\"");
    }
    std::vector<uint8_t> data = entry.contains("hex")
                                    ? parseHex(entry.at("hex").get<std::string>(), who)
                                    : source.readFile(entry.at("file").get<std::string>(), who);
    Encoded out;
    if (entry.at("type").get<std::string>() == "blob") {
        // The loader reads the dimensions from the first four bytes.
        if (data.size() < 4) {
            throw BuildError(who + ": a blob needs at least its four dimension bytes");
        }
        if (static_cast<int64_t>(data.size()) > Limits::MAX_BODY_BYTES) {
            throw BuildError(who + ": blob larger than the loader accepts");
        }
        out.elementType = TYPE_BLOB;
        appendLongLength(out.header, static_cast<int64_t>(data.size()));
    } else {
        int width = requireWord(entry, "width", who);
        int height = requireWord(entry, "height", who);
        if (static_cast<int64_t>(data.size()) + 4 > Limits::MAX_BODY_BYTES) {
            throw BuildError(who + ": blob larger than the loader accepts");
        }
        out.elementType = TYPE_FRAMED_BLOB;
        // The length counts the two dimension words, as it does for a plain blob whose data begins
        // with them. Ten data bytes give a length of 14, though the body holds ten.
        appendLongLength(out.header, static_cast<int64_t>(data.size()) + 4);
        appendShort(out.header, width);
        appendShort(out.header, height);
    }
    out.body = std::move(data);
    return out;
}

}  // namespace tools::respack
