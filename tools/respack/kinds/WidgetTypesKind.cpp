/*
 * Compiles a JSON list of widget types into a fixed-width table of 32-bit integers and turns that
 * table into resource bytes. The path runs from encode through read to readSource, which parses
 * the file, then to compile, which settles the row of each type before compileType fills its
 * cells, and ends in encodeInts. The small helpers at the top convert one JSON value each and
 * throw BuildError with the caller's "who" text, so a message tells where the bad value sits. No
 * state is kept between calls; the word tables are constants.
 */
#include "kinds/WidgetTypesKind.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <set>
#include <sstream>

namespace tools::respack {

namespace {

// Pairs a word accepted in the JSON source with the integer stored in the table for it.
struct Word {
    const char* word;
    int32_t value;
};

constexpr Word KINDS[] = {
    {"image", 0}, {"text", 1}, {"ticker", 2}, {"image-or-text", 3}, {"container", 4}};
// These values fit in the low byte, which leaves the bits from 0x100 up free for IMAGE_BOUNDS in
// the same column.
constexpr Word LAYOUTS[] = {{"minimize", 0},
                            {"maximize", 1},
                            {"hflow", 2},
                            {"vflow", 3},
                            {"in-place", 4},
                            {"in-place-maximize", 5},
                            {"in-place-minimize", 6},
                            {"none", 0xff}};
constexpr Word IMAGE_BOUNDS[] = {{"height", 0x100}, {"width", 0x200}, {"start", 0x400}};
// Each word is a single bit, so words combine by OR: "left top" gives 4 | 16 = 20.
constexpr Word ANCHORS[] = {{"hcenter", 1}, {"vcenter", 2}, {"left", 4},
                            {"right", 8},   {"top", 16},    {"bottom", 32}};
constexpr Word SCROLLING[] = {{"none", 0}, {"scroll", 1}, {"center", 2}};
constexpr Word TAKES[] = {{"text", 1}, {"image", 2}};

// The full list of accepted fields. compileType refuses a type with any other key, so a field
// newly handled there must be added here as well. "name", "row" and "comment" are accepted but
// fill no column.
const std::set<std::string> TYPE_FIELDS = {
    "name",          "row",          "kind",         "font",       "text",
    "image",         "layout",       "image-bounds", "anchor",     "alignment",
    "selectable",    "rememberable", "enabled-if",   "visible-if", "on-activate",
    "on-deactivate", "on-click",     "scrolling",    "spacing",    "list-item",
    "fixed-size",    "colour",       "fill",         "takes",      "comment"};

template <size_t N>
std::string wordList(const Word (&words)[N]) {
    std::string list;
    for (const Word& w : words) {
        // The std::string conversion makes this a string concatenation; two plain character
        // pointers could not be added.
        list += (list.empty() ? "" : ", ") + std::string(w.word);
    }
    return list;
}

// The comparison is exact, including case. A miss throws and lists the accepted words, so there is
// no fallback value.
template <size_t N>
int32_t lookUp(const Word (&words)[N], const std::string& word, const std::string& who,
               const char* field) {
    for (const Word& w : words) {
        if (word == w.word) {
            return w.value;
        }
    }
    throw BuildError(who + ": \"" + field + "\": \"" + word + "\" is not one of " +
                     wordList(words));
}

int32_t int32Of(const nlohmann::json& v, const std::string& who, const char* field) {
    // The type test comes first, so the value is only read once it is known to be an integer; 2.0
    // is a floating-point value in JSON and is refused. Reading 64 bits lets 2147483648 be seen as
    // out of range before it is narrowed.
    if (!v.is_number_integer() || v.get<int64_t>() < INT32_MIN || v.get<int64_t>() > INT32_MAX) {
        throw BuildError(who + ": \"" + field + "\" must be a 32-bit integer");
    }
    return v.get<int32_t>();
}

// Numbers are not converted: 0 and 1 are refused.
bool boolOf(const nlohmann::json& v, const std::string& who, const char* field) {
    if (!v.is_boolean()) {
        throw BuildError(who + ": \"" + field + "\" must be true or false");
    }
    return v.get<bool>();
}

// A number, or a word of the table.
template <size_t N>
int32_t wordOrNumber(const nlohmann::json& v, const Word (&words)[N], const std::string& who,
                     const char* field) {
    if (v.is_string()) {
        return lookUp(words, v.get<std::string>(), who, field);
    }
    // A number is not checked against the words, so a value that has no word can still be given.
    return int32Of(v, who, field);
}

// A number, or words separated by blanks (a string) or listed (an array),
// OR-ed together.
template <size_t N>
int32_t bitsOf(const nlohmann::json& v, const Word (&words)[N], const std::string& who,
               const char* field) {
    // Starting from zero means an empty string or empty array yields 0. A repeated word changes
    // nothing, because OR sets the same bit again.
    int32_t bits = 0;
    if (v.is_string()) {
        std::istringstream in(v.get<std::string>());
        std::string word;
        while (in >> word) {
            bits |= lookUp(words, word, who, field);
        }
        return bits;
    }
    if (v.is_array()) {
        for (const nlohmann::json& w : v) {
            // An array may hold words only; a number is accepted just as the whole value, not as
            // one of the items.
            if (!w.is_string()) {
                throw BuildError(who + ": \"" + field + "\" lists a non-word");
            }
            bits |= lookUp(words, w.get<std::string>(), who, field);
        }
        return bits;
    }
    return int32Of(v, who, field);
}

std::array<int32_t, 2> pairOf(const nlohmann::json& v, const std::string& who, const char* field) {
    if (!v.is_array() || v.size() != 2) {
        throw BuildError(who + ": \"" + field + "\" must be [x, y]");
    }
    return {int32Of(v[0], who, field), int32Of(v[1], who, field)};
}

// Strings exist here because a JSON number must fit a signed 32-bit integer, which colours with
// the top bit set do not when written as positive numbers. "0xFF102030" parses to 4279246896 and
// is stored with the same bits as -15720400.
int32_t colourOf(const nlohmann::json& v, const std::string& who) {
    if (v.is_string()) {
        const std::string text = v.get<std::string>();
        char* end = nullptr;
        // strtoll sets errno on failure but does not clear it on success, so an old ERANGE would
        // otherwise reject a good colour.
        errno = 0;
        // Base 0 takes the base from the prefix: "0x" is hexadecimal, a leading "0" octal,
        // anything else decimal.
        long long c = std::strtoll(text.c_str(), &end, 0);
        // An unmoved end means no digits were found, and a character left at end means trailing
        // text such as "0x12z".
        if (end == text.c_str() || *end != '\0' || errno == ERANGE || c < INT32_MIN ||
            c > 0xffffffffLL) {
            throw BuildError(who + ": \"colour\": \"" + text + "\" is not a 32-bit colour");
        }
        return static_cast<int32_t>(static_cast<uint32_t>(c));
    }
    return int32Of(v, who, "colour");
}

// A name is resolved to its manifest id while compiling, so the table holds numbers only and a
// misspelt name stops the build.
int32_t imageOf(const nlohmann::json& v, const SourceContext& source, const std::string& who) {
    if (v.is_string()) {
        const ManifestEntry* e = source.findByName(v.get<std::string>());
        if (e == nullptr) {
            throw BuildError(who + ": \"image\": no manifest entry is named \"" +
                             v.get<std::string>() + "\"");
        }
        return e->id;
    }
    int32_t id = int32Of(v, who, "image");
    // Only the upper limit is tested here, which lets -1 through as "no image".
    if (id > Limits::MAX_ID) {
        throw BuildError(who + ": \"image\": " + std::to_string(id) + " is not a resource id");
    }
    return id;
}

// Serves both as the filler for rows without a type and as the starting point of compileType, so a
// field left out of a type reads the same as in an unused row. Columns not set here are zero from
// the braces.
std::array<int32_t, WidgetTypeTable::COLUMNS> emptyRow() {
    std::array<int32_t, WidgetTypeTable::COLUMNS> row{};
    row[0] = 4;   // container
    row[2] = -1;  // no text
    row[3] = -1;  // no image
    row[9] = 1;   // enabled and visible conditions: always
    row[10] = 1;
    return row;
}

std::array<int32_t, WidgetTypeTable::COLUMNS> compileType(const nlohmann::json& t,
                                                          const SourceContext& source,
                                                          const std::string& who) {
    // Checked before any conversion, so a misspelt optional field is reported instead of quietly
    // leaving its column at the default.
    for (const auto& field : t.items()) {
        if (TYPE_FIELDS.count(field.key()) == 0) {
            throw BuildError(who + ": unknown field \"" + field.key() + "\"");
        }
    }
    std::array<int32_t, WidgetTypeTable::COLUMNS> row = emptyRow();
    auto has = [&](const char* f) { return t.contains(f); };
    if (has("kind"))
        row[0] = wordOrNumber(t.at("kind"), KINDS, who, "kind");
    if (has("font"))
        row[1] = int32Of(t.at("font"), who, "font");
    if (has("text"))
        row[2] = int32Of(t.at("text"), who, "text");
    if (has("image"))
        row[3] = imageOf(t.at("image"), source, who);
    if (has("layout"))
        row[4] = wordOrNumber(t.at("layout"), LAYOUTS, who, "layout");
    // Must follow "layout", which assigns the column while this ORs into it; in the other order
    // the bounds would be lost. "vflow" with "height" gives 3 | 0x100 = 0x103. Without "layout"
    // the low byte stays 0, which is "minimize".
    if (has("image-bounds"))
        row[4] |= bitsOf(t.at("image-bounds"), IMAGE_BOUNDS, who, "image-bounds");
    if (has("anchor"))
        row[5] = bitsOf(t.at("anchor"), ANCHORS, who, "anchor");
    if (has("alignment"))
        row[6] = bitsOf(t.at("alignment"), ANCHORS, who, "alignment");
    if (has("selectable"))
        row[7] = boolOf(t.at("selectable"), who, "selectable") ? 1 : 0;
    if (has("rememberable"))
        row[8] = boolOf(t.at("rememberable"), who, "rememberable") ? 1 : 0;
    if (has("enabled-if"))
        row[9] = int32Of(t.at("enabled-if"), who, "enabled-if");
    if (has("visible-if"))
        row[10] = int32Of(t.at("visible-if"), who, "visible-if");
    if (has("on-activate"))
        row[11] = int32Of(t.at("on-activate"), who, "on-activate");
    if (has("on-deactivate"))
        row[12] = int32Of(t.at("on-deactivate"), who, "on-deactivate");
    if (has("on-click"))
        row[13] = int32Of(t.at("on-click"), who, "on-click");
    if (has("scrolling"))
        row[14] = wordOrNumber(t.at("scrolling"), SCROLLING, who, "scrolling");
    if (has("spacing")) {
        auto xy = pairOf(t.at("spacing"), who, "spacing");
        row[15] = xy[0];
        row[16] = xy[1];
    }
    if (has("list-item"))
        row[17] = boolOf(t.at("list-item"), who, "list-item") ? 1 : 0;
    if (has("fixed-size")) {
        auto wh = pairOf(t.at("fixed-size"), who, "fixed-size");
        row[18] = wh[0];
        row[19] = wh[1];
    }
    if (has("colour"))
        row[20] = colourOf(t.at("colour"), who);
    if (has("fill"))
        row[21] = boolOf(t.at("fill"), who, "fill") ? 1 : 0;
    if (has("takes"))
        row[22] = bitsOf(t.at("takes"), TAKES, who, "takes");
    return row;
}

}  // namespace

bool WidgetTypesKind::serves(const std::string& typeWord) const {
    return typeWord == "widget-types";
}

// The path is handed back through file as well, because read needs it to prefix the messages of
// compile.
nlohmann::json WidgetTypesKind::readSource(const nlohmann::json& entry, const SourceContext& source,
                                           const std::string& who, std::string& file) {
    // Keys that describe table contents inline are refused, so they cannot be mistaken for data
    // that is in effect.
    for (const char* table : {"values", "width", "height", "hex"}) {
        if (entry.contains(table)) {
            throw BuildError(who + ": \"" + table + "\" does not apply; the source is \"file\"");
        }
    }
    if (!entry.contains("file") || !entry.at("file").is_string()) {
        throw BuildError(who + ": \"file\" (the JSON source) is missing");
    }
    file = entry.at("file").get<std::string>();
    std::vector<uint8_t> raw = source.readFile(file, who);
    try {
        // The arguments after the range mean no callback, throw on a syntax error, and skip
        // comments in the JSON.
        return nlohmann::json::parse(raw.begin(), raw.end(), nullptr, true, true);
    } catch (const nlohmann::json::exception& e) {
        throw BuildError(who + ": " + file + ": " + e.what());
    }
}

// Works in two passes: the first checks names and collects pinned rows, the second compiles the
// types once their rows are known.
WidgetTypeTable WidgetTypesKind::compile(const nlohmann::json& document,
                                         const SourceContext& source, const std::string& file) {
    if (!document.is_object() || !document.contains("types") || !document.at("types").is_array()) {
        throw BuildError(file + ": expected {\"types\": [...]}");
    }
    const nlohmann::json& types = document.at("types");
    for (const auto& field : document.items()) {
        if (field.key() != "types" && field.key() != "comment") {
            throw BuildError(file + ": unknown field \"" + field.key() + "\"");
        }
    }
    // Names and pinned rows first, then the others take the free rows in order.
    std::vector<int> rowOf(types.size(), -1);
    // Maps a pinned row to the name of its type, both to skip the row when numbering the others
    // and to name the earlier type in a clash.
    std::map<int, std::string> pinned;
    std::set<std::string> names;
    for (size_t i = 0; i < types.size(); ++i) {
        const nlohmann::json& t = types[i];
        std::string who = file + ": types[" + std::to_string(i) + "]";
        if (!t.is_object() || !t.contains("name") || !t.at("name").is_string() ||
            t.at("name").get<std::string>().empty()) {
            throw BuildError(who + ": a type is an object with a \"name\"");
        }
        std::string name = t.at("name").get<std::string>();
        // Names must be unique because rowsByName is keyed by name; a second type would overwrite
        // the first one's row.
        if (!names.insert(name).second) {
            throw BuildError(who + ": the name \"" + name + "\" is given to another type too");
        }
        if (t.contains("row")) {
            const nlohmann::json& r = t.at("row");
            // The highest row is one below the limit, so a table ending in a pinned row has a
            // height encodeInts still accepts.
            if (!r.is_number_integer() || r.get<int64_t>() < 0 ||
                r.get<int64_t>() >= Limits::MAX_TABLE_HEIGHT) {
                throw BuildError(who + " (\"" + name + "\"): \"row\" must be from 0 to " +
                                 std::to_string(Limits::MAX_TABLE_HEIGHT - 1));
            }
            int row = r.get<int>();
            // emplace leaves an existing entry alone, so on a clash "at" still holds the type that
            // pinned the row first.
            auto [at, fresh] = pinned.emplace(row, name);
            if (!fresh) {
                throw BuildError(who + ": row " + std::to_string(row) + " is pinned by \"" +
                                 at->second + "\" and \"" + name + "\"");
            }
            rowOf[i] = row;
        }
    }
    // With types A, B pinned to row 0, and C, A skips 0 and takes 1, B keeps 0, and C takes 2.
    // Since next only moves forward, source order is kept among the unpinned types.
    int next = 0;
    for (int& row : rowOf) {
        if (row < 0) {
            while (pinned.count(next) != 0) {
                ++next;
            }
            row = next++;
        }
    }
    WidgetTypeTable table;
    // The height follows the highest row, not the number of types: one type pinned to row 10 gives
    // 11 rows. An empty list gives an empty table.
    int height = 0;
    for (int row : rowOf) {
        height = std::max(height, row + 1);
    }
    // Rows that no type claims keep this filler and an empty name, which is how
    // WidgetTypeTable::defined tells them apart.
    table.rows.assign(static_cast<size_t>(height), emptyRow());
    table.names.assign(static_cast<size_t>(height), std::string());
    for (size_t i = 0; i < types.size(); ++i) {
        std::string name = types[i].at("name").get<std::string>();
        int row = rowOf[i];
        std::string who = file + ": type \"" + name + "\" (row " + std::to_string(row) + ")";
        table.rows[static_cast<size_t>(row)] = compileType(types[i], source, who);
        table.names[static_cast<size_t>(row)] = name;
        table.rowsByName[name] = row;
    }
    return table;
}

WidgetTypeTable WidgetTypesKind::read(const nlohmann::json& entry, const SourceContext& source,
                                      const std::string& who) {
    std::string file;
    nlohmann::json document = readSource(entry, source, who, file);
    return compile(document, source, who + ": " + file);
}

Encoded WidgetTypesKind::encodeInts(const std::vector<int32_t>& cells, int width, int height) {
    // Unpinned rows are not limited while they are numbered, so a long list is caught here, before
    // its height goes into the header as a short.
    if (height > Limits::MAX_TABLE_HEIGHT) {
        throw BuildError("table of " + std::to_string(height) +
                         " rows is larger than the loader accepts");
    }
    Encoded out;
    out.elementType = TYPE_INTS;
    appendShort(out.header, width);
    appendShort(out.header, height);
    // Cells go out in the order given, so the caller supplies width * height of them, row after
    // row; the count is not compared with the header.
    for (int32_t v : cells) {
        appendInt(out.body, v);
    }
    return out;
}

Encoded WidgetTypesKind::encode(const nlohmann::json& entry, const SourceContext& source,
                                const std::string& who) const {
    WidgetTypeTable table = read(entry, source, who);
    std::vector<int32_t> cells;
    // Flattens the table row by row, the order encodeInts relies on.
    for (const auto& row : table.rows) {
        cells.insert(cells.end(), row.begin(), row.end());
    }
    return encodeInts(cells, WidgetTypeTable::COLUMNS, static_cast<int>(table.rows.size()));
}

}  // namespace tools::respack
