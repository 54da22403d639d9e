/*
 * Checks a sound table's text file and writes it as an int table. The text goes through
 * TableKind's number parser, the cells are tested row by row against the manifest and the column
 * limits, and the accepted cells are wrapped in an in-memory table entry that TableKind encodes. A
 * bad row is reported in a BuildError by its number, counted from 0.
 */
#include "kinds/SoundTableKind.h"

#include "kinds/TableKind.h"

namespace tools::respack {

namespace {

// Id and type must match in the same entry, so the id of a texture, say, is still refused.
bool namesClip(const SourceContext& source, int64_t id) {
    for (const ManifestEntry& e : source.entries) {
        if (e.id == id && e.type == "clip") {
            return true;
        }
    }
    return false;
}

void requireRange(int64_t v, int64_t min, int64_t max, const char* what, size_t row,
                  const std::string& who) {
    if (v < min || v > max) {
        throw BuildError(who + ": row " + std::to_string(row) + ": " + what + " " +
                         std::to_string(v) + " is outside " + std::to_string(min) + " to " +
                         std::to_string(max));
    }
}

}  // namespace

bool SoundTableKind::serves(const std::string& typeWord) const {
    return typeWord == "sound-table";
}

Encoded SoundTableKind::encode(const nlohmann::json& entry, const SourceContext& source,
                               const std::string& who) const {
    if (!entry.contains("file")) {
        throw BuildError(who + ": a sound table takes a \"file\"");
    }
    std::vector<uint8_t> raw = source.readFile(entry.at("file").get<std::string>(), who);
    std::vector<int64_t> cells = TableKind::parseNumbers(std::string(raw.begin(), raw.end()), who);
    // Zero cells would pass the remainder test, as 0 % 7 is 0, so an empty file is refused on its
    // own.
    if (cells.empty() || cells.size() % WIDTH != 0) {
        throw BuildError(who + ": " + std::to_string(cells.size()) +
                         " cells do not make whole rows of 7");
    }
    for (size_t row = 0; row < cells.size() / WIDTH; ++row) {
        const int64_t* c = &cells[row * WIDTH];
        if (!namesClip(source, c[0])) {
            throw BuildError(who + ": row " + std::to_string(row) + ": clip id " +
                             std::to_string(c[0]) + " is no clip of the manifest");
        }
        requireRange(c[1], 0, MAX_FADE, "fade-in", row, who);
        requireRange(c[2], 0, MAX_FADE, "fade-out", row, who);
        requireRange(c[3], 0, FORMATS - 1, "format index", row, who);
        requireRange(c[4], 0, 100, "volume", row, who);
    }
    // No height is given, so TableKind derives it: 21 cells make 3 rows.
    nlohmann::json table = {{"type", "int"}, {"width", WIDTH}, {"values", cells}};
    return TableKind().encode(table, source, who);
}

}  // namespace tools::respack
