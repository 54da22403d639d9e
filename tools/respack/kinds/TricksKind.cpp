/*
 * Turns a JSON list of tricks into one int table and refuses a list that breaks the row layout
 * with a BuildError. encode() reads its own source, then has riderAnimationRows() follow the
 * manifest's physics entry through two more JSON files to learn how many animations a trick may
 * choose from. The tricks are then checked and appended one after the other, so a trick's place in
 * the list is its row number.
 */
#include "kinds/TricksKind.h"

#include <filesystem>
#include <limits>

namespace tools::respack {

namespace {

using nlohmann::json;

// The range is tested on 64 bits before anything is narrowed: 2147483648 is refused here instead
// of turning into a negative cell. A number written as 2.0 is not an integer to the JSON library
// and is refused too.
int64_t trickInt(const json& v, const std::string& what) {
    if (!v.is_number_integer() || v.get<int64_t>() < std::numeric_limits<int32_t>::min() ||
        v.get<int64_t>() > std::numeric_limits<int32_t>::max()) {
        throw BuildError(what + " must be a 32-bit integer");
    }
    return v.get<int64_t>();
}

int64_t trickField(const json& trick, const char* key, const std::string& who) {
    if (!trick.contains(key)) {
        throw BuildError(who + ": needs \"" + key + "\"");
    }
    return trickInt(trick.at(key), who + ": \"" + key + "\"");
}

json parseTricksSource(const std::vector<uint8_t>& raw, const std::string& who) {
    try {
        // The last two arguments let parse() throw, which the catch below relies on, and make it
        // skip comments in the source.
        return json::parse(raw.begin(), raw.end(), nullptr, true, true);
    } catch (const json::exception& e) {
        throw BuildError(who + ": " + e.what());
    }
}

// The rows of the rider's animations: the "animations" of the body that row
// 2 (the rider) of the manifest's physics definitions names; -1 when the
// manifest has no physics definitions (nothing to check against).
int64_t riderAnimationRows(const SourceContext& source, const std::string& who) {
    constexpr size_t RIDER_DEFINITION = 2;
    for (const ManifestEntry& e : source.entries) {
        // Entries without a usable file name are passed over. The first one left decides the
        // result, and later physics entries are not looked at.
        if (e.type != "physics" || e.entry == nullptr || !e.entry->contains("file") ||
            !e.entry->at("file").is_string()) {
            continue;
        }
        const std::string listFile = e.entry->at("file").get<std::string>();
        const json list = parseTricksSource(source.readFile(listFile, who), who);
        if (!list.contains("rows") || !list.at("rows").is_array() ||
            list.at("rows").size() <= RIDER_DEFINITION ||
            !list.at("rows")[RIDER_DEFINITION].contains("body")) {
            // A list without a rider row gives the same -1 as no list at all, and encode() then
            // leaves out its upper bound.
            return -1;
        }
        // The body's name is relative to the folder of the list, not to the manifest.
        const std::string body = (std::filesystem::path(listFile).parent_path() /
                                  list.at("rows")[RIDER_DEFINITION].at("body").get<std::string>())
                                     .string();
        const json rider = parseTricksSource(source.readFile(body, who), who);
        if (!rider.contains("animations") || !rider.at("animations").contains("rows") ||
            !rider.at("animations").at("rows").is_array()) {
            // Unlike -1, a 0 keeps the check switched on: with a rider without animations,
            // encode() refuses whatever row a trick names.
            return 0;
        }
        return static_cast<int64_t>(rider.at("animations").at("rows").size());
    }
    return -1;
}

}  // namespace

bool TricksKind::serves(const std::string& typeWord) const {
    return typeWord == "tricks";
}

Encoded TricksKind::encode(const json& entry, const SourceContext& source,
                           const std::string& who) const {
    if (!entry.contains("file") || !entry.at("file").is_string()) {
        throw BuildError(who + ": a tricks entry names its JSON source in \"file\"");
    }
    json document =
        parseTricksSource(source.readFile(entry.at("file").get<std::string>(), who), who);
    const int64_t animations = riderAnimationRows(source, who);
    if (!document.is_object() || !document.contains("tricks") ||
        !document.at("tricks").is_array() || document.at("tricks").size() != ROWS) {
        throw BuildError(who + ": expected {\"tricks\": [...]} with exactly " +
                         std::to_string(ROWS) + " tricks");
    }
    Encoded out;
    out.elementType = TYPE_INTS;
    appendShort(out.header, WIDTH);
    appendShort(out.header, ROWS);
    for (size_t i = 0; i < ROWS; ++i) {
        const json& trick = document.at("tricks")[i];
        std::string row = who + " trick " + std::to_string(i);
        if (!trick.is_object()) {
            throw BuildError(row + ": a trick is an object");
        }
        int64_t points = trickField(trick, "points", row);
        if (points == 0 || points > 3) {
            throw BuildError(row + ": \"points\" must be 1, 2 or 3, or negative (scores nothing)");
        }
        if (!trick.contains("keys") || !trick.at("keys").is_array() ||
            trick.at("keys").size() != 3) {
            throw BuildError(row + ": \"keys\" must list three keys");
        }
        int64_t animation = trickField(trick, "animation", row);
        // Tested apart from the upper bound, because this limit holds even when the number of
        // animations is unknown (-1).
        if (animation < 0) {
            throw BuildError(row + ": \"animation\" must be a row of the animations");
        }
        // The trick book plays the animation on the rider's own definition.
        if (animations >= 0 && animation >= animations) {
            throw BuildError(row + ": \"animation\" " + std::to_string(animation) +
                             " is not one of the rider's " + std::to_string(animations) +
                             " animations");
        }
        // The order here is the column order of the table. points and animation were read earlier
        // because they have limits of their own. Counting from 0, the camera of trick 3 is cell 6
        // of its row and so int 3 * 10 + 6 = 36 of the body.
        const int64_t cells[WIDTH] = {trickField(trick, "name", row),
                                      trickField(trick, "gesture", row),
                                      trickField(trick, "overlay", row),
                                      trickField(trick, "icon", row),
                                      animation,
                                      points,
                                      trickField(trick, "camera", row),
                                      trickInt(trick.at("keys")[0], row + ": key 0"),
                                      trickInt(trick.at("keys")[1], row + ": key 1"),
                                      trickInt(trick.at("keys")[2], row + ": key 2")};
        for (int64_t v : cells) {
            appendInt(out.body, v);
        }
    }
    return out;
}

}  // namespace tools::respack
