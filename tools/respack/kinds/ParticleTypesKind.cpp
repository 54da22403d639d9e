/*
 * Compiles a text table of particle types into an ordinary int table, after checking the cells
 * that point at other tables or have a limited range. encode first counts the rows of the sprite
 * table the entry names, since that count bounds a column, then parses its own file and tests it
 * row by row. The first bad cell stops the build; cells that pass go unchanged to TableKind, which
 * does the encoding.
 */
#include "kinds/ParticleTypesKind.h"

#include "kinds/TableKind.h"

namespace tools::respack {

namespace {

// Rows of the int table entry named name (values or file), or -1 when no such
// 6-wide table exists.
int64_t spriteRows(const SourceContext& source, const std::string& name, const std::string& who) {
    // An int table without a "width" counts as width 0 and is refused like a missing one.
    const ManifestEntry* e = source.findByName(name);
    if (e == nullptr || e->entry == nullptr || e->type != "int" ||
        e->entry->value("width", 0) != ParticleTypesKind::SPRITE_WIDTH) {
        return -1;
    }
    std::vector<int64_t> cells;
    if (e->entry->contains("values")) {
        cells = e->entry->at("values").get<std::vector<int64_t>>();
    } else if (e->entry->contains("file")) {
        std::vector<uint8_t> raw = source.readFile(e->entry->at("file").get<std::string>(), who);
        cells = TableKind::parseNumbers(std::string(raw.begin(), raw.end()), who);
    }
    // Whole rows only: 13 cells count as 2. A table without cells gives 0, not -1, and then the
    // sprite check in encode refuses every row.
    return int64_t(cells.size()) / ParticleTypesKind::SPRITE_WIDTH;
}

// The id must belong to an entry of type "int"; an entry of another type with that id does not
// count.
bool namesIntTable(const SourceContext& source, int64_t id) {
    for (const ManifestEntry& e : source.entries) {
        if (e.id == id && e.type == "int") {
            return true;
        }
    }
    return false;
}

// Rows are counted from 0, the same numbering the trail column uses.
[[noreturn]] void refuseParticleRow(const std::string& who, size_t row, const std::string& why) {
    throw BuildError(who + ": type " + std::to_string(row) + ": " + why);
}

}  // namespace

bool ParticleTypesKind::serves(const std::string& typeWord) const {
    return typeWord == "particle-types";
}

Encoded ParticleTypesKind::encode(const nlohmann::json& entry, const SourceContext& source,
                                  const std::string& who) const {
    if (!entry.contains("file") || !entry.contains("sprites")) {
        throw BuildError(who + ": a particle-type table takes a \"file\" and \"sprites\"");
    }
    const int64_t sprites = spriteRows(source, entry.at("sprites").get<std::string>(), who);
    if (sprites < 0) {
        throw BuildError(who + ": \"sprites\" names no int table 6 wide");
    }
    std::vector<uint8_t> raw = source.readFile(entry.at("file").get<std::string>(), who);
    std::vector<int64_t> cells = TableKind::parseNumbers(std::string(raw.begin(), raw.end()), who);
    // Emptiness needs its own test because 0 % WIDTH is 0. 50 cells make 2 rows, 60 are refused.
    if (cells.empty() || cells.size() % WIDTH != 0) {
        throw BuildError(who + ": " + std::to_string(cells.size()) +
                         " cells do not make whole rows of 25");
    }
    const size_t rows = cells.size() / WIDTH;
    for (size_t row = 0; row < rows; ++row) {
        const int64_t* c = &cells[row * WIDTH];
        // 2048 passes as two ticks and 1500 fails. Zero would pass the remainder test, so the sign
        // is checked as well.
        if (c[2] <= 0 || c[2] % TICK != 0) {
            refuseParticleRow(who, row,
                              "life " + std::to_string(c[2]) +
                                  " is not a whole number of ticks above 0 "
                                  "(a multiple of 1024)");
        }
        if (c[0] < 0 || c[0] >= sprites) {
            refuseParticleRow(
                who, row, "sprite row " + std::to_string(c[0]) + " is outside the sprite table");
        }
        if (c[3] == 0 || c[3] < -MAX_BURST || c[3] > MAX_BURST) {
            refuseParticleRow(
                who, row, "burst size " + std::to_string(c[3]) + " is not 1 to 256 (either sign)");
        }
        // The row count is known before the loop, so a type may name itself or a later row. With 3
        // rows the range is -1 to 2.
        if (c[14] < -1 || c[14] >= int64_t(rows)) {
            refuseParticleRow(who, row,
                              "trail type " + std::to_string(c[14]) + " is neither -1 nor a type");
        }
        // -1 stands for no table and skips the search.
        if (c[10] != -1 && !namesIntTable(source, c[10])) {
            refuseParticleRow(who, row,
                              "colour-animation table " + std::to_string(c[10]) +
                                  " is no int table of the manifest");
        }
    }
    // Built like a manifest entry with inline values, so the result is encoded as any other int
    // table.
    nlohmann::json table = {{"type", "int"}, {"width", WIDTH}, {"values", cells}};
    return TableKind().encode(table, source, who);
}

}  // namespace tools::respack
