/*
 * Turns a JSON list of bikes into a table of 32-bit integers with one row per bike. encode reads
 * and parses the file named by the entry, checks its shape, writes the width and row count to the
 * header and then appends the cells, each passed through bikeField first. Failures in parsing or
 * checking end as a BuildError that starts with who.
 */
#include "kinds/BikesKind.h"

#include <limits>

namespace tools::respack {

namespace {

using nlohmann::json;

int64_t bikeField(const json& bike, const char* key, int64_t min, const std::string& who) {
    // The upper limit matters because appendInt keeps only the low 32 bits and would wrap a larger
    // value silently. A value written as 12.0 is a float to the parser and is refused.
    if (!bike.contains(key) || !bike.at(key).is_number_integer() ||
        bike.at(key).get<int64_t>() < min ||
        bike.at(key).get<int64_t>() > std::numeric_limits<int32_t>::max()) {
        throw BuildError(who + ": \"" + key + "\" must be an integer from " + std::to_string(min) +
                         " up");
    }
    return bike.at(key).get<int64_t>();
}

}  // namespace

bool BikesKind::serves(const std::string& typeWord) const {
    return typeWord == "bikes";
}

Encoded BikesKind::encode(const json& entry, const SourceContext& source,
                          const std::string& who) const {
    if (!entry.contains("file") || !entry.at("file").is_string()) {
        throw BuildError(who + ": a bikes entry names its JSON source in \"file\"");
    }
    std::vector<uint8_t> raw = source.readFile(entry.at("file").get<std::string>(), who);
    json document;
    try {
        // The last two arguments turn on exceptions, caught below, and let the source contain
        // comments.
        document = json::parse(raw.begin(), raw.end(), nullptr, true, true);
    } catch (const json::exception& e) {
        throw BuildError(who + ": " + e.what());
    }
    if (!document.is_object() || !document.contains("bikes") || !document.at("bikes").is_array() ||
        document.at("bikes").empty()) {
        throw BuildError(who + ": expected {\"bikes\": [...]} with at least one bike");
    }
    // As a minimum this admits the whole signed 32-bit range, so -1 passes.
    constexpr int64_t ANY = std::numeric_limits<int32_t>::min();
    Encoded out;
    out.elementType = TYPE_INTS;
    appendShort(out.header, WIDTH);
    appendShort(out.header, static_cast<int>(document.at("bikes").size()));
    for (size_t i = 0; i < document.at("bikes").size(); ++i) {
        const json& bike = document.at("bikes")[i];
        std::string row = who + " bike " + std::to_string(i);
        if (!bike.is_object()) {
            throw BuildError(row + ": a bike is an object");
        }
        // This order is the column order of the table. Braced initialisers run left to right, so
        // the first bad field in it is the one reported.
        const int64_t cells[WIDTH] = {
            bikeField(bike, "name", ANY, row),        bikeField(bike, "meshes", ANY, row),
            bikeField(bike, "ghostMeshes", ANY, row), bikeField(bike, "acceleration", 0, row),
            bikeField(bike, "topSpeed", 1, row),      bikeField(bike, "wheelieAssist", ANY, row)};
        for (int64_t v : cells) {
            appendInt(out.body, v);
        }
    }
    return out;
}

}  // namespace tools::respack
