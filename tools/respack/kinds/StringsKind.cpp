/*
 * Turns a JSON document of texts into the byte table that holds a locale's strings. Each text is
 * decoded from UTF-8 to UTF-16 units and encoded again behind its byte length; tableBytes collects
 * the texts in a map ordered by id and joins them behind a count. encode then cuts that single run
 * of bytes into rows of equal width, so a text may run across a row boundary.
 */
#include "kinds/StringsKind.h"

#include <algorithm>
#include <map>

namespace tools::respack {

namespace {

// Decodes UTF-8 into UTF-16 units; BuildError on malformed input.
std::vector<uint32_t> utf16Units(const std::string& utf8, const std::string& who) {
    std::vector<uint32_t> units;
    size_t i = 0;
    while (i < utf8.size()) {
        uint8_t b = static_cast<uint8_t>(utf8[i]);
        // The top bits of the lead byte give the number of continuation bytes: 0xC3 >> 5 is 6, so
        // one follows. A stray continuation byte such as 0x80 fits no case and gives -1.
        int extra = b < 0x80 ? 0 : (b >> 5) == 6 ? 1 : (b >> 4) == 14 ? 2 : (b >> 3) == 30 ? 3 : -1;
        // Also catches a sequence cut off by the end of the text, so the loop below can read its
        // bytes without a bounds test.
        if (extra < 0 || i + static_cast<size_t>(extra) >= utf8.size()) {
            throw BuildError(who + ": malformed UTF-8 at byte " + std::to_string(i));
        }
        // The mask keeps the payload bits of the lead byte: 0x1f, 0x0f or 0x07 for 1, 2 or 3 extra
        // bytes. For C3 A9 that leaves 3, and 3 << 6 | 0x29 is 0xE9.
        uint32_t cp = extra == 0 ? b : b & (0x3f >> extra);
        for (int k = 1; k <= extra; ++k) {
            uint8_t c = static_cast<uint8_t>(utf8[i + static_cast<size_t>(k)]);
            if ((c & 0xc0) != 0x80) {
                throw BuildError(who + ": malformed UTF-8 at byte " + std::to_string(i));
            }
            cp = cp << 6 | (c & 0x3f);
        }
        i += static_cast<size_t>(extra) + 1;
        // Code points past 16 bits become a surrogate pair: 0x1F600 less 0x10000 is 0xF600, which
        // gives 0xD83D and 0xDE00.
        if (cp >= 0x10000) {
            cp -= 0x10000;
            units.push_back(0xd800 | (cp >> 10));
            units.push_back(0xdc00 | (cp & 0x3ff));
        } else {
            units.push_back(cp);
        }
    }
    return units;
}

}  // namespace

bool StringsKind::serves(const std::string& typeWord) const {
    return typeWord == "strings";
}

std::vector<uint8_t> StringsKind::encodeText(const std::string& utf8, const std::string& who) {
    std::vector<uint8_t> body;
    for (uint32_t u : utf16Units(utf8, who)) {
        // Unit 0 is kept out of the one-byte form and falls to the two-byte one as C0 80, so no
        // zero byte appears inside a text. Surrogates are encoded one by one, so a pair takes six
        // bytes.
        if (u >= 1 && u <= 0x7f) {
            body.push_back(static_cast<uint8_t>(u));
        } else if (u <= 0x7ff) {
            body.push_back(static_cast<uint8_t>(0xc0 | u >> 6));
            body.push_back(static_cast<uint8_t>(0x80 | (u & 0x3f)));
        } else {
            body.push_back(static_cast<uint8_t>(0xe0 | u >> 12));
            body.push_back(static_cast<uint8_t>(0x80 | ((u >> 6) & 0x3f)));
            body.push_back(static_cast<uint8_t>(0x80 | (u & 0x3f)));
        }
    }
    // The limit is on encoded bytes, not characters, because the length prefix has only 16 bits.
    if (body.size() > MAX_TEXT_BYTES) {
        throw BuildError(who + ": a text takes " + std::to_string(body.size()) +
                         " bytes, more than 65535");
    }
    std::vector<uint8_t> out;
    appendShort(out, static_cast<int>(body.size()));
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

std::vector<uint8_t> StringsKind::tableBytes(const nlohmann::json& document,
                                             const std::string& who) {
    if (!document.is_object() || !document.contains("texts") || !document.at("texts").is_array()) {
        throw BuildError(who + ": expected {\"texts\": [{\"id\": n, \"text\": \"...\"}, ...]}");
    }
    std::map<int, std::string> texts;
    for (const nlohmann::json& t : document.at("texts")) {
        // The size test refuses extra keys, so a misspelt or unsupported field is reported instead
        // of being ignored.
        if (!t.is_object() || !t.contains("id") || !t.at("id").is_number_integer() ||
            !t.contains("text") || !t.at("text").is_string() || t.size() != 2) {
            throw BuildError(who + ": every text is {\"id\": n, \"text\": \"...\"}");
        }
        int64_t id = t.at("id").get<int64_t>();
        if (id < 0 || id >= MAX_TEXTS) {
            throw BuildError(who + ": text id " + std::to_string(id) + " outside 0 to " +
                             std::to_string(MAX_TEXTS - 1));
        }
        // emplace leaves an existing text in place and reports false, which is how a repeated id
        // is found.
        if (!texts.emplace(static_cast<int>(id), t.at("text").get<std::string>()).second) {
            throw BuildError(who + ": text id " + std::to_string(id) + " given twice");
        }
    }
    // The map is sorted, so its last key is the highest id. Ids 0 and 3 give a count of 4, with 1
    // and 2 written as empty texts.
    int count = texts.empty() ? 0 : texts.rbegin()->first + 1;
    std::vector<uint8_t> out;
    appendShort(out, count);
    for (int id = 0; id < count; ++id) {
        auto found = texts.find(id);
        std::vector<uint8_t> text = encodeText(found == texts.end() ? "" : found->second,
                                               who + ": text " + std::to_string(id));
        out.insert(out.end(), text.begin(), text.end());
    }
    return out;
}

Encoded StringsKind::encode(const nlohmann::json& entry, const SourceContext& source,
                            const std::string& who) const {
    if (!entry.contains("file")) {
        throw BuildError(who + ": a string table takes \"file\"");
    }
    std::vector<uint8_t> raw = source.readFile(entry.at("file").get<std::string>(), who);
    nlohmann::json document;
    try {
        document = nlohmann::json::parse(raw.begin(), raw.end());
    } catch (const nlohmann::json::exception& e) {
        throw BuildError(who + ": " + e.what());
    }
    Encoded out;
    out.elementType = TYPE_BYTES;
    out.body = tableBytes(document, who);
    // The count alone takes two bytes, so width is not 0 here. A table of up to 32767 bytes is one
    // row without padding; 70000 bytes make 3 rows of 32767, filled up to 98301 bytes.
    size_t width = std::min<size_t>(out.body.size(), ROW_BYTES);
    size_t height = width == 0 ? 0 : (out.body.size() + width - 1) / width;
    if (height > static_cast<size_t>(Limits::MAX_TABLE_HEIGHT)) {
        throw BuildError(who + ": string table larger than the loader accepts");
    }
    out.body.resize(width * height, 0);
    appendShort(out.header, static_cast<int>(width));
    appendShort(out.header, static_cast<int>(height));
    return out;
}

}  // namespace tools::respack
