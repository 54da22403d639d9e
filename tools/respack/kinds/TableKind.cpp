/*
 * Encodes tables of integer cells after checking them against the manifest. encode gathers the
 * cells as 64-bit numbers from JSON values or a text file, turning names into ids on the way,
 * settles width and height, runs the optional cross-table checks and writes the cells high byte
 * first. The checks step through a column by the width, so they run once the cells are known to
 * fill whole rows. They read another table from its source through cellsOfTable, not from encoded
 * output, so they do not depend on the order in which entries are encoded.
 */
#include "kinds/TableKind.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <limits>

namespace tools::respack {

namespace {

// One element type: its word in the manifest, the type byte of the encoded resource, the bytes
// written for a cell, and the inclusive limits a cell is held to before it is narrowed.
struct CellType {
    const char* word;
    uint8_t elementType;
    int bytes;
    int64_t min;
    int64_t max;
};

// Ints also accept 0x80000000..0xFFFFFFFF (colours written in hex) and keep
// their 32-bit pattern.
constexpr CellType CELL_TYPES[] = {
    {"byte", TYPE_BYTES, 1, -128, 127},
    {"ubyte", TYPE_UBYTES, 1, 0, 255},
    {"short", TYPE_SHORTS, 2, -32768, 32767},
    {"ushort", TYPE_USHORTS, 2, 0, 65535},
    {"int", TYPE_INTS, 4, std::numeric_limits<int32_t>::min(), 0xffffffffLL},
};

// Returns a pointer into the static table, or null for a word that is no cell type; serves relies
// on the null.
const CellType* findCellType(const std::string& word) {
    for (const CellType& t : CELL_TYPES) {
        if (word == t.word) {
            return &t;
        }
    }
    return nullptr;
}

// The field must be present, since at() throws the JSON library's own exception otherwise. The
// value is compared as a 64-bit number, so one too large for an int is refused before it is
// narrowed.
int requireDimension(const nlohmann::json& entry, const char* field, int max,
                     const std::string& who) {
    const nlohmann::json& v = entry.at(field);
    if (!v.is_number_integer() || v.get<int64_t>() < 0 || v.get<int64_t>() > max) {
        throw BuildError(who + ": \"" + field + "\" must be an integer from 0 to " +
                         std::to_string(max));
    }
    return v.get<int>();
}

// " (row r)" of cell k in rows of width cells; empty without a width.
std::string rowOfCell(size_t k, int width) {
    return width > 0 ? " (row " + std::to_string(k / static_cast<size_t>(width)) + ")" : "";
}

// Resolves a name while cells are being read, so later code handles names and plain ids alike. The
// caller passes the place of the cell, which makes an unknown name traceable to its row.
int64_t idOfName(const SourceContext& names, const std::string& name, const std::string& who,
                 const std::string& where) {
    const ManifestEntry* e = names.findByName(name);
    if (e == nullptr) {
        throw BuildError(who + ": " + where + ": no manifest entry named \"" + name + "\"");
    }
    return e->id;
}

// "tableColumns": columns whose every cell must name a resource of the
// manifest (a level without its terrain or its track limits is refused here,
// not found out in a ride).
void requireTableColumns(const nlohmann::json& entry, const SourceContext& source,
                         const std::vector<int64_t>& cells, int width, const std::string& who) {
    if (!entry.contains("tableColumns")) {
        return;
    }
    for (const nlohmann::json& c : entry.at("tableColumns")) {
        // With a width of 0 each column is refused here, which also keeps the stride of the loop
        // below from being 0.
        if (!c.is_number_integer() || c.get<int64_t>() < 0 || c.get<int64_t>() >= width) {
            throw BuildError(who + ": \"tableColumns\" holds a column outside the width");
        }
        const size_t column = c.get<size_t>();
        // Visits one column down the rows: column 2 of a table 5 wide reads cells 2, 7, 12 and so
        // on.
        for (size_t k = column; k < cells.size(); k += static_cast<size_t>(width)) {
            bool known = false;
            for (const ManifestEntry& e : source.entries) {
                known = known || e.id == cells[k];
            }
            if (!known) {
                throw BuildError(who + ": column " + std::to_string(column) + rowOfCell(k, width) +
                                 ": " + std::to_string(cells[k]) +
                                 " names no resource of the manifest");
            }
        }
    }
}

// The entry an id names, or null.
const ManifestEntry* entryOfId(const SourceContext& source, int64_t id) {
    // The first entry with the id wins. The pointer refers to an element of source.entries and is
    // good only as long as that vector is left alone.
    for (const ManifestEntry& e : source.entries) {
        if (e.id == id) {
            return &e;
        }
    }
    return nullptr;
}

// The cells and the width of the int table another entry describes; a
// resource that is no such table is refused with `why`.
std::vector<int64_t> cellsOfTable(const SourceContext& source, int64_t id, int& width,
                                  const std::string& who, const std::string& why) {
    const ManifestEntry* e = entryOfId(source, id);
    // The null tests come first, as the later ones look inside the entry. Only type \"int\" with a
    // width counts as a table here; a \"short\" table is refused as well.
    if (e == nullptr || e->entry == nullptr || e->type != "int" || !e->entry->contains("width")) {
        throw BuildError(who + ": " + why + ": " + std::to_string(id) + " names no int table");
    }
    const nlohmann::json& entry = *e->entry;
    // A width that is no integer is reported as 0, which then fails a caller that asks for a
    // definite width.
    width = entry.at("width").is_number_integer() ? entry.at("width").get<int>() : 0;
    if (entry.contains("values")) {
        std::vector<int64_t> cells;
        for (const nlohmann::json& v : entry.at("values")) {
            cells.push_back(v.is_number_integer() ? v.get<int64_t>() : 0);
        }
        return cells;
    }
    const std::string file = entry.value("file", "");
    std::vector<uint8_t> raw = source.readFile(file, who);
    // Passing the file name switches on name lookup in parseCells, so the other table may refer to
    // entries by name too.
    return TableKind::parseCells(std::string(raw.begin(), raw.end()), who, source, file, width);
}

// "optionalTables": {"column": width, ...}: each cell of such a column is -1
// (none) or names an int table of that width (0: any width).
void requireOptionalTables(const nlohmann::json& entry, const SourceContext& source,
                           const std::vector<int64_t>& cells, int width, const std::string& who) {
    if (!entry.contains("optionalTables")) {
        return;
    }
    // JSON object keys are strings, so the column number arrives as text and is converted.
    for (const auto& [key, wanted] : entry.at("optionalTables").items()) {
        const int column = std::atoi(key.c_str());
        if (column < 0 || column >= width || !wanted.is_number_integer()) {
            throw BuildError(who + ": \"optionalTables\" holds a column outside the width");
        }
        for (size_t k = static_cast<size_t>(column); k < cells.size();
             k += static_cast<size_t>(width)) {
            if (cells[k] == -1) {
                continue;
            }
            const std::string where = "column " + key + rowOfCell(k, width);
            int tableWidth = 0;
            // Called for its refusal of a resource that is no int table and for the width it
            // reports; the cells themselves are not needed.
            cellsOfTable(source, cells[k], tableWidth, who, where);
            // A wanted width of 0 skips this test. For {\"4\": 3}, a cell in column 4 that names a
            // table 2 wide is refused.
            if (wanted.get<int>() > 0 && tableWidth != wanted.get<int>()) {
                throw BuildError(who + ": " + where + ": table " + std::to_string(cells[k]) +
                                 " has rows of " + std::to_string(tableWidth) + ", not " +
                                 std::to_string(wanted.get<int>()));
            }
        }
    }
}

// "course": [limits column, gradient column]: every row's limits give a
// course of some length (min x below max x), and a light gradient (-1: none)
// holds a colour for each of the two lights at least once (2n cells, n >= 1),
// so that the lighting can pick a colour along the course.
void requireCourses(const nlohmann::json& entry, const SourceContext& source,
                    const std::vector<int64_t>& cells, int width, const std::string& who) {
    if (!entry.contains("course")) {
        return;
    }
    const nlohmann::json& course = entry.at("course");
    // The order of the tests matters: the array's size and element types are settled before the
    // numbers are read. A width of 0 cannot pass, so the division by width below is sound.
    if (!course.is_array() || course.size() != 2 || !course[0].is_number_integer() ||
        !course[1].is_number_integer() || course[0].get<int>() < 0 ||
        course[0].get<int>() >= width || course[1].get<int>() < 0 ||
        course[1].get<int>() >= width) {
        throw BuildError(who + ": \"course\" must be [limits column, gradient column]");
    }
    const size_t limitsColumn = course[0].get<size_t>();
    const size_t gradientColumn = course[1].get<size_t>();
    for (size_t row = 0; row + 1 <= cells.size() / static_cast<size_t>(width); ++row) {
        const size_t at = row * static_cast<size_t>(width);
        const std::string rowName = " (row " + std::to_string(row) + ")";
        int ignored = 0;
        std::vector<int64_t> limits =
            cellsOfTable(source, cells[at + limitsColumn], ignored, who,
                         "column " + std::to_string(limitsColumn) + rowName);
        // Only the first two cells are looked at, as min x and max x. -100 and 500 pass; 500 and
        // 500 have no length between them and are refused.
        if (limits.size() < 2 || limits[0] >= limits[1]) {
            throw BuildError(who + ": column " + std::to_string(limitsColumn) + rowName +
                             ": the track limits make a course of no length");
        }
        // The limits have no such way out: -1 in the limits column is looked up like any other id.
        if (cells[at + gradientColumn] == -1) {
            continue;
        }
        std::vector<int64_t> gradient =
            cellsOfTable(source, cells[at + gradientColumn], ignored, who,
                         "column " + std::to_string(gradientColumn) + rowName);
        // The remainder test alone would let an empty table through, so the lower bound is tested
        // as well. 2 and 4 colours pass, 3 do not.
        if (gradient.size() < 2 || gradient.size() % 2 != 0) {
            throw BuildError(who + ": column " + std::to_string(gradientColumn) + rowName +
                             ": a light gradient needs an even number of colours, at least 2 (" +
                             std::to_string(gradient.size()) + " given)");
        }
    }
}

}  // namespace

bool TableKind::serves(const std::string& typeWord) const {
    return findCellType(typeWord) != nullptr;
}

// The empty file name turns name lookup off, so a word such as \"bike\" is reported as not an
// integer and the empty context is not consulted.
std::vector<int64_t> TableKind::parseNumbers(const std::string& text, const std::string& who) {
    return parseCells(text, who, SourceContext{}, "", 0);
}

// Scans the text once, with i at the start of the next separator, comment or word. Cells are
// returned as a flat list; whether they make whole rows is left to the caller, and width serves
// only to name the row in an error.
std::vector<int64_t> TableKind::parseCells(const std::string& text, const std::string& who,
                                           const SourceContext& names, const std::string& file,
                                           int width) {
    std::vector<int64_t> numbers;
    int line = 1;
    size_t i = 0;
    while (i < text.size()) {
        char c = text[i];
        // Tested before the general whitespace case, which would swallow the line break without
        // counting it. The comment branch stops in front of the break for the same reason.
        if (c == '\n') {
            ++line;
            ++i;
        } else if (c == '#') {
            while (i < text.size() && text[i] != '\n') {
                ++i;
            }
        } else if (std::isspace(static_cast<unsigned char>(c)) || c == ',') {
            ++i;
        } else {
            size_t end = i;
            // A '#' ends a word even without a space before it, so \"12#fade\" gives 12 and a
            // comment.
            while (end < text.size() && !std::isspace(static_cast<unsigned char>(text[end])) &&
                   text[end] != ',' && text[end] != '#') {
                ++end;
            }
            std::string word = text.substr(i, end - i);
            // Hex numbers start with the digit 0, so 0x1F is not taken for a name. A name that
            // starts with a digit or an underscore does not get here and has to parse as a number.
            if (!file.empty() && std::isalpha(static_cast<unsigned char>(word[0]))) {
                // The cell has not been added yet, so the current size is its index: with 7 cells
                // read and a width of 7, the row is 1.
                const std::string where =
                    file + " line " + std::to_string(line) + rowOfCell(numbers.size(), width);
                numbers.push_back(idOfName(names, word, who, where));
                i = end;
                continue;
            }
            char* stop = nullptr;
            // strtoll sets errno on overflow but does not clear it on success, so an old ERANGE
            // would make a good number fail.
            errno = 0;
            // Base 0 takes the base from the prefix: 0x1F is 31, and a leading zero means octal,
            // so 010 is 8.
            long long v = std::strtoll(word.c_str(), &stop, 0);
            // The second test refuses words that only begin with a number, such as \"12x\".
            if (stop == word.c_str() || *stop != '\0' || errno == ERANGE) {
                throw BuildError(who + ": line " + std::to_string(line) + ": \"" + word +
                                 "\" is not an integer");
            }
            numbers.push_back(v);
            i = end;
        }
    }
    return numbers;
}

Encoded TableKind::encode(const nlohmann::json& entry, const SourceContext& source,
                          const std::string& who) const {
    // The type must be one that serves accepts, as the result of the lookup is dereferenced
    // without a test for null.
    const CellType& cell = *findCellType(entry.at("type").get<std::string>());
    std::vector<int64_t> cells;
    // The two answers are equal when both fields are given and when neither is, so one comparison
    // refuses both cases.
    if (entry.contains("values") == entry.contains("file")) {
        throw BuildError(who + ": a table takes exactly one of \"values\" and \"file\"");
    }
    int width = requireDimension(entry, "width", Limits::MAX_TABLE_WIDTH, who);
    if (entry.contains("values")) {
        for (const nlohmann::json& v : entry.at("values")) {
            if (v.is_string()) {
                const std::string where = "\"values\"" + rowOfCell(cells.size(), width);
                cells.push_back(idOfName(source, v.get<std::string>(), who, where));
            } else if (v.is_number_integer()) {
                cells.push_back(v.get<int64_t>());
            } else {
                throw BuildError(who + ": \"values\" holds a non-integer");
            }
        }
    } else {
        const std::string file = entry.at("file").get<std::string>();
        std::vector<uint8_t> raw = source.readFile(file, who);
        cells = parseCells(std::string(raw.begin(), raw.end()), who, source, file, width);
    }

    int height;
    // A given height is checked against the cells below, and a missing one is derived from them:
    // 21 cells of width 7 make 3 rows. A table of width 0 has to state its height, since none can
    // be derived.
    if (entry.contains("height")) {
        height = requireDimension(entry, "height", Limits::MAX_TABLE_HEIGHT, who);
    } else if (width > 0 && cells.size() % static_cast<size_t>(width) == 0 &&
               cells.size() / static_cast<size_t>(width) <= Limits::MAX_TABLE_HEIGHT) {
        height = static_cast<int>(cells.size() / static_cast<size_t>(width));
    } else {
        throw BuildError(who + ": " + std::to_string(cells.size()) +
                         " cells do not make whole rows of width " + std::to_string(width));
    }
    // Matters when the height was given: 21 cells with width 7 and height 4 are refused, as 28 are
    // due. The product is taken in size_t, away from int overflow.
    if (cells.size() != static_cast<size_t>(width) * static_cast<size_t>(height)) {
        throw BuildError(who + ": " + std::to_string(cells.size()) +
                         " cells given, width x height is " +
                         std::to_string(static_cast<int64_t>(width) * height));
    }
    if (static_cast<int64_t>(cells.size()) * cell.bytes > Limits::MAX_BODY_BYTES) {
        throw BuildError(who + ": table larger than the loader accepts");
    }

    // These need the final cells and width, with names already replaced by ids. Each returns at
    // once when the entry lacks its field.
    requireTableColumns(entry, source, cells, width, who);
    requireOptionalTables(entry, source, cells, width, who);
    requireCourses(entry, source, cells, width, who);

    Encoded out;
    out.elementType = cell.elementType;
    appendShort(out.header, width);
    appendShort(out.header, height);
    out.body.reserve(cells.size() * static_cast<size_t>(cell.bytes));
    for (size_t k = 0; k < cells.size(); ++k) {
        int64_t v = cells[k];
        // Checked on the 64-bit value, because the byte loop below keeps only the low bytes and
        // would cut 300 down to 44 in a \"ubyte\" table.
        if (v < cell.min || v > cell.max) {
            throw BuildError(who + ": cell " + std::to_string(k) + " value " + std::to_string(v) +
                             " is outside the " + cell.word + " range");
        }
        // Shifts from the top byte down, so a short of -2 is written as FF FE. The ints -1 and
        // 0xFFFFFFFF give the same four bytes.
        for (int shift = 8 * (cell.bytes - 1); shift >= 0; shift -= 8) {
            out.body.push_back(static_cast<uint8_t>((static_cast<uint64_t>(v) >> shift) & 0xff));
        }
    }
    return out;
}

}  // namespace tools::respack
