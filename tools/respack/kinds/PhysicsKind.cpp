/*
 * Turns a JSON list of physics bodies into one int table of definition rows, plus the sub-tables
 * those rows point to by id. PhysicsKind::encode reads the list and its sine table, then hands
 * each distinct body file to a BodyReader, which leaves one definition row and a set of extra
 * tables. That row is copied for each list entry that uses the body, and the entry's own scalars
 * are laid over the copy. Inside BodyReader, parts are read first, then frame rows, then whatever
 * refers to them by name, because the name maps fill in that order. A failed check throws
 * BuildError with the row or file it concerns in the message.
 */
#include "kinds/PhysicsKind.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <limits>
#include <map>
#include <set>

#include "kinds/TableKind.h"

namespace tools::respack {

namespace {

using nlohmann::json;

// Both limits are held as 64-bit values so that a JSON number is compared at full width before
// anything narrows it to a 32-bit cell.
constexpr int64_t INT_MIN32 = std::numeric_limits<int32_t>::min();
constexpr int64_t INT_MAX32 = std::numeric_limits<int32_t>::max();
// A quarter turn in 256 steps with both ends included. The extra entry is needed because mirrored
// quadrants read index 256 - r, which is 256 when r is 0.
constexpr int SINE_ENTRIES = 257;
// One bit for each part index in a 32-bit cell, so only parts 0 to 31 can appear in a mask.
constexpr int MASK_PARTS = 32;
// The fixed-point value of 1: stiffness, blend and axis components are given in 1024ths, and
// quaternion products shift right by 10 to return to this scale.
constexpr int ONE = 1024;

// The fields a list row may override. Keep it in step with the names array in encode: a name found
// only here would be accepted and then ignored, and one found only there would be rejected as
// unknown.
const std::set<std::string> SCALARS = {"gravity",       "friction",  "iterations",
                                       "restThreshold", "restTicks", "flags"};

// Axis words of the pose table.
const std::map<std::string, int32_t> AXIS_WORDS = {
    {"none", -1},       {"world-x", -2},    {"world-y", -3},    {"fixed-z", -4},
    {"world-negx", -5}, {"world-negy", -6}, {"world-negz", -7},
};

// Division that rounds towards minus infinity, where C++ rounds towards zero. For -64 / 45 the
// quotient is -1 with a remainder, and the signs differ, so the result is -2. The sine lookup
// relies on this to keep its remainder from 0 to 44 for negative angles too.
int64_t floorDiv(int64_t a, int64_t b) {
    int64_t q = a / b;
    return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

// Integer square root (floor) of a non-negative 64-bit value.
int64_t isqrt(int64_t v) {
    // Finds one binary digit of the root per step, with bit running down the powers of four. For v
    // = 10 nothing happens until bit is 4, which leaves v = 6 and r = 4; then bit 1 fits (6 >= 5)
    // and r becomes 2 + 1 = 3.
    int64_t r = 0;
    for (int64_t bit = int64_t{1} << 62; bit > 0; bit >>= 2) {
        if (v >= r + bit) {
            v -= r + bit;
            r = (r >> 1) + bit;
        } else {
            r >>= 1;
        }
    }
    return r;
}

// A table of `width` columns whose cells are TYPE_INTS or TYPE_SHORTS.
Encoded numberTable(int elementType, int width, const std::vector<int64_t>& cells) {
    Encoded out;
    out.elementType = static_cast<uint8_t>(elementType);
    appendShort(out.header, width);
    // The row count comes from an integer division, so callers must pass whole rows: 10 cells at
    // width 5 give 2 rows. The test on width avoids dividing by zero.
    appendShort(out.header, width > 0 ? static_cast<int>(cells.size()) / width : 0);
    for (int64_t v : cells) {
        if (elementType == TYPE_SHORTS) {
            // The cell is narrowed here without a check, so values for a short table must have
            // been limited before they get this far.
            appendShort(out.body, static_cast<int>(v));
        } else {
            appendInt(out.body, v);
        }
    }
    return out;
}

Encoded intTable(int width, const std::vector<int64_t>& cells) {
    return numberTable(TYPE_INTS, width, cells);
}

Encoded shortTable(int width, const std::vector<int64_t>& cells) {
    return numberTable(TYPE_SHORTS, width, cells);
}

// One body source turned into its definition row and sub-tables.
class BodyReader {
  public:
    // Keeps references to the body and the sine table, not copies, so both must outlive the
    // reader.
    BodyReader(const json& body, const std::string& who, const std::vector<int64_t>& sine)
        : body(body), who(who), sine(sine) {}

    // Fills row and tables. The order matters: readParts fills the part names that the main part
    // and all later sections look up, and readPoses must run before meshes, reach cones and
    // animations, which name frame rows. Call it once per reader, since the name maps and cell
    // lists are not cleared.
    void read() {
        requireObject(body, who);
        tableIds = body.contains("tables") ? body.at("tables") : json::object();
        requireObject(tableIds, who + ": \"tables\"");
        readParts();
        // In the definition row -1 means "no such table", so a column that is not set below reads
        // as absent.
        row.fill(-1);
        row[0] = tableId("parts", true);
        // The main part is stored as an index into the parts list, not as a name.
        row[1] = partIndex(body.at("mainPart"), "mainPart");
        row[5] = field(body, "gravity", 0);
        row[6] = field(body, "friction", 0);
        row[7] = field(body, "iterations", 1, 0, 64);
        row[8] = field(body, "restThreshold", 0);
        row[9] = field(body, "restTicks", 0, 0);
        row[10] = field(body, "flags", 0);
        row[11] = 0;
        readPoses();
        row[3] = tableId("poses", true);
        // The reader runs before emit does, and emit returns either the id of the new table or -1
        // when the section has no rows.
        row[2] = emit("sticks", 4, readSticks());
        row[4] = emit("meshes", 3, readMeshes());
        row[12] = emit("virtualParts", 5, readVirtualParts());
        row[13] = emit("axisConstraints", 10, readAxisConstraints());
        row[14] = emit("planeSeparations", 4, readPlaneSeparations());
        row[15] = emit("planeConstraints", 6, readPlaneConstraints());
        row[16] = emit("reachCones", 4, readReachCones());
        row[17] = readAnimations();
        // The ids for parts and frame rows were taken above, but their tables are added last. A
        // clash with any id used in between is caught here by addTable.
        addTable(row[0], "parts", intTable(5, partCells));
        addTable(row[3], "poses", intTable(11, poseCells));
    }

    // The finished definition row; its sub-tables are referred to by id and held in tables.
    std::array<int64_t, PhysicsKind::DEFINITION_WIDTH> row{};
    std::vector<ExtraResource> tables;

  private:
    // The three axes of a frame row as origin and target pairs, x at 0 and 1, y at 2 and 3, z at 4
    // and 5, plus the parent row or -1. A negative target is an axis word, not a part.
    struct Pose {
        std::array<int32_t, 6> axes;
        int32_t parent;
    };

    [[noreturn]] void fail(const std::string& what) const { throw BuildError(who + ": " + what); }

    static void requireObject(const json& v, const std::string& where) {
        if (!v.is_object()) {
            throw BuildError(where + " must be an object");
        }
    }

    const json& list(const char* key) const {
        // Static, so the reference returned for a missing key stays valid after the call. A
        // missing section therefore reads as an empty list.
        static const json EMPTY = json::array();
        if (!body.contains(key)) {
            return EMPTY;
        }
        if (!body.at(key).is_array()) {
            fail(std::string("\"") + key + "\" must be a list");
        }
        return body.at(key);
    }

    // Accepts whole JSON numbers within the inclusive range; a fraction such as 1.5 or a quoted
    // number fails. The default range is what a 32-bit cell can hold.
    int64_t integer(const json& v, const std::string& where, int64_t min = INT_MIN32,
                    int64_t max = INT_MAX32) const {
        if (!v.is_number_integer() || v.get<int64_t>() < min || v.get<int64_t>() > max) {
            fail(where + " must be an integer from " + std::to_string(min) + " to " +
                 std::to_string(max));
        }
        return v.get<int64_t>();
    }

    // Only a value that is present is checked against the range; the fallback is returned as it
    // is, so it must be valid for the column by itself.
    int64_t field(const json& obj, const char* key, int64_t fallback, int64_t min = INT_MIN32,
                  int64_t max = INT_MAX32) const {
        if (!obj.contains(key)) {
            return fallback;
        }
        return integer(obj.at(key), std::string("\"") + key + "\"", min, max);
    }

    // The limit is symmetric, so with the default the lowest accepted component is -2147483647,
    // one above the 32-bit minimum.
    std::array<int64_t, 3> vector3(const json& v, const std::string& where,
                                   int64_t limit = INT_MAX32) const {
        if (!v.is_array() || v.size() != 3) {
            fail(where + " must be a list of three integers");
        }
        return {integer(v[0], where, -limit, limit), integer(v[1], where, -limit, limit),
                integer(v[2], where, -limit, limit)};
    }

    // A part's index is its position in the "parts" list, so reordering that list changes the
    // numbers written to the other tables. Works only after readParts.
    int32_t partIndex(const json& name, const std::string& where) const {
        if (!name.is_string() || partNames.count(name.get<std::string>()) == 0) {
            fail(where + " names no part (" + name.dump() + ")");
        }
        return partNames.at(name.get<std::string>());
    }

    // Same lookup for frame rows, usable once the first pass of readPoses has registered the
    // names.
    int32_t poseIndex(const json& name, const std::string& where) const {
        if (!name.is_string() || poseNames.count(name.get<std::string>()) == 0) {
            fail(where + " names no frame row (" + name.dump() + ")");
        }
        return poseNames.at(name.get<std::string>());
    }

    // Sets one bit per named part: parts 0 and 2 give 1 | 4 = 5. Naming a part twice changes
    // nothing, and an empty list fails.
    int64_t mask(const json& names, const std::string& where) const {
        if (!names.is_array() || names.empty()) {
            fail(where + " must list at least one part");
        }
        int64_t m = 0;
        for (const json& n : names) {
            int32_t p = partIndex(n, where);
            if (p >= MASK_PARTS) {
                fail(where + ": part " + n.get<std::string>() + " is beyond the 32 a mask holds");
            }
            m |= int64_t{1} << p;
        }
        // Going through uint32_t lets bit 31 become the sign, so the value fits a signed 32-bit
        // cell: parts 0 and 31 give -2147483647. Left as a 64-bit number it would lie above the
        // 32-bit range.
        return static_cast<int32_t>(static_cast<uint32_t>(m));
    }

    // Looks up the id the body assigns to a section in "tables". A missing id is an error if
    // required, else -1.
    int64_t tableId(const char* key, bool required) const {
        if (!tableIds.contains(key)) {
            if (required) {
                fail(std::string("\"tables\" gives no id for \"") + key + "\"");
            }
            return -1;
        }
        return integer(tableIds.at(key), std::string("table id \"") + key + "\"", 0,
                       Limits::MAX_ID);
    }

    // Ids must be unique within the body; encode repeats the test across bodies. The id fits an
    // int because callers pass values already limited to Limits::MAX_ID.
    void addTable(int64_t id, const std::string& name, Encoded encoded) {
        for (const ExtraResource& t : tables) {
            if (t.id == id) {
                fail("table id " + std::to_string(id) + " is used twice");
            }
        }
        tables.push_back({static_cast<int>(id), name, std::move(encoded)});
    }

    // Keeps rows and ids in agreement both ways: rows without an id fail in tableId, and an id
    // without rows fails here. With neither, the section is absent and its column gets -1.
    int64_t emit(const char* key, int width, const std::vector<int64_t>& cells) {
        if (cells.empty()) {
            if (tableIds.contains(key)) {
                fail(std::string("\"tables\" names a \"") + key + "\" table that has no rows");
            }
            return -1;
        }
        int64_t id = tableId(key, true);
        addTable(id, key, intTable(width, cells));
        return id;
    }

    void readParts() {
        const json& parts = list("parts");
        if (parts.empty()) {
            fail("a body needs parts");
        }
        for (size_t i = 0; i < parts.size(); ++i) {
            const json& p = parts[i];
            requireObject(p, who + ": part " + std::to_string(i));
            std::string where = "part " + std::to_string(i);
            // emplace reports false for a name already present, so one test covers missing,
            // non-text and duplicate names.
            if (!p.contains("name") || !p.at("name").is_string() ||
                !partNames.emplace(p.at("name").get<std::string>(), static_cast<int32_t>(i))
                     .second) {
                fail(where + " needs a name of its own");
            }
            std::array<int64_t, 3> at = vector3(p.at("position"), where + " position");
            // Positions are kept apart from the cells because stick rest lengths and default
            // frame-row lengths are computed from them later.
            positions.push_back(at);
            // Five cells a part: position, flags, weight. The weight defaults to 1 and may be 0
            // but not negative.
            partCells.insert(partCells.end(),
                             {at[0], at[1], at[2], field(p, "flags", 0), field(p, "weight", 1, 0)});
        }
    }

    // Works in 64 bits, since even modest distances overflow 32 bits once squared: 50000 squared
    // is 2500000000.
    int64_t squaredLength(int32_t a, int32_t b) const {
        int64_t s = 0;
        for (int k = 0; k < 3; ++k) {
            int64_t d = positions[static_cast<size_t>(b)][k] - positions[static_cast<size_t>(a)][k];
            s += d * d;
        }
        return s;
    }

    // Returns an origin part and a target, where a target of 0 or more is a part index and a
    // negative one is an axis word's code. The two share one column, so the codes in AXIS_WORDS
    // must stay negative.
    std::pair<int32_t, int32_t> axis(const json& v, const std::string& where) const {
        if (v.is_string()) {
            auto w = AXIS_WORDS.find(v.get<std::string>());
            if (w == AXIS_WORDS.end()) {
                fail(where + ": unknown axis word " + v.dump());
            }
            // A bare word has no origin of its own, so part 0 is filled in: "world-y" gives {0,
            // -3}.
            return {0, w->second};
        }
        if (!v.is_array() || v.size() != 2) {
            fail(where + " must be an axis word or [origin part, target part or word]");
        }
        int32_t origin = partIndex(v[0], where);
        // Words are tried before part names, so a part that shares its name with an axis word
        // cannot be a target here.
        if (v[1].is_string() && AXIS_WORDS.count(v[1].get<std::string>()) != 0) {
            return {origin, AXIS_WORDS.at(v[1].get<std::string>())};
        }
        return {origin, partIndex(v[1], where)};
    }

    // Two passes: the first registers the names, the second resolves them. With the names known in
    // advance, a parent listed too late gets the message about order, not one about an unknown
    // row.
    void readPoses() {
        const json& poses = list("poses");
        if (poses.empty()) {
            fail("a body needs at least frame row 0 in \"poses\"");
        }
        for (size_t i = 0; i < poses.size(); ++i) {
            const json& p = poses[i];
            requireObject(p, who + ": frame row " + std::to_string(i));
            if (!p.contains("name") || !p.at("name").is_string() ||
                !poseNames.emplace(p.at("name").get<std::string>(), static_cast<int32_t>(i))
                     .second) {
                fail("frame row " + std::to_string(i) + " needs a name of its own");
            }
        }
        for (size_t i = 0; i < poses.size(); ++i) {
            const json& p = poses[i];
            std::string where = "frame row \"" + p.at("name").get<std::string>() + "\"";
            Pose pose{};
            const char* keys[3] = {"x", "y", "z"};
            for (int k = 0; k < 3; ++k) {
                // A missing axis is treated as the word "none", so its target column becomes -1.
                auto [origin, target] =
                    axis(p.contains(keys[k]) ? p.at(keys[k]) : json("none"), where + " " + keys[k]);
                pose.axes[static_cast<size_t>(2 * k)] = origin;
                pose.axes[static_cast<size_t>(2 * k + 1)] = target;
            }
            pose.parent = -1;
            if (p.contains("parent") && !p.at("parent").is_null()) {
                pose.parent = poseIndex(p.at("parent"), where + " parent");
                // Parents must have a lower index, which rules out cycles and a row being its own
                // parent, and lets the rows be worked through once from first to last.
                if (pose.parent >= static_cast<int32_t>(i)) {
                    fail(where + ": its parent must come before it");
                }
            }
            int64_t length = 0;
            if (p.contains("length")) {
                length = integer(p.at("length"), where + " length", 0);
            } else if (pose.axes[1] >= 0) {
                length = isqrt(squaredLength(pose.axes[0], pose.axes[1]));
            }
            std::array<int64_t, 3> offset = p.contains("offset")
                                                ? vector3(p.at("offset"), where + " offset")
                                                : std::array<int64_t, 3>{0, 0, 0};
            poseList.push_back(pose);
            poseCells.insert(poseCells.end(), pose.axes.begin(), pose.axes.end());
            // Together with the six axis cells above this makes the 11 columns that read()
            // declares for the table.
            poseCells.insert(poseCells.end(),
                             {length, pose.parent, offset[0], offset[1], offset[2]});
        }
    }

    std::vector<int64_t> readSticks() const {
        std::vector<int64_t> cells;
        for (const json& s : list("sticks")) {
            int32_t a = partIndex(s.at("a"), "stick end a");
            int32_t b = partIndex(s.at("b"), "stick end b");
            // Both ends on one part would give a rest length of 0 between a part and itself.
            if (a == b) {
                fail("a stick joins part " + s.at("a").get<std::string>() + " to itself");
            }
            // The rest value is the squared distance divided by 1024, not the distance. Ends 2048
            // apart on one axis give 4194304 >> 10 = 4096.
            int64_t rest = squaredLength(a, b) >> 10;
            // The shift makes room for longer sticks, but the result must still fit the 32-bit
            // column.
            if (rest > INT_MAX32) {
                fail("stick " + s.at("a").get<std::string>() + "-" + s.at("b").get<std::string>() +
                     " is too long for its squared length");
            }
            cells.insert(cells.end(), {a, b, rest, field(s, "stiffness", ONE, 0, ONE)});
        }
        return cells;
    }

    // Three cells a mesh: object number, part index and frame-row index.
    std::vector<int64_t> readMeshes() const {
        std::vector<int64_t> cells;
        for (const json& m : list("meshes")) {
            cells.insert(cells.end(),
                         {integer(m.at("object"), "mesh object", 0),
                          partIndex(m.at("part"), "mesh part"), poseIndex(m.at("frame"), "mesh")});
        }
        return cells;
    }

    std::vector<int64_t> readVirtualParts() const {
        std::vector<int64_t> cells;
        for (const json& v : list("virtualParts")) {
            int32_t part = partIndex(v.at("part"), "virtual part");
            int64_t phase = integer(v.at("phase"), "virtual part phase", 0, 1);
            // The phase picks the meaning of the last three columns: for 0 they are two parts and
            // a blend from 0 to 1024, for 1 an offset. Both forms fill five cells, so the rows
            // stay aligned.
            if (phase == 0) {
                cells.insert(cells.end(), {part, 0, partIndex(v.at("a"), "virtual part a"),
                                           partIndex(v.at("b"), "virtual part b"),
                                           integer(v.at("blend"), "virtual part blend", 0, ONE)});
            } else {
                std::array<int64_t, 3> o = vector3(v.at("offset"), "virtual part offset");
                cells.insert(cells.end(), {part, 1, o[0], o[1], o[2]});
            }
        }
        return cells;
    }

    std::vector<int64_t> readAxisConstraints() const {
        std::vector<int64_t> cells;
        for (const json& c : list("axisConstraints")) {
            // Each component is limited to 1024 either way, which is 1 in this scale. The length
            // of the vector as a whole is not checked.
            std::array<int64_t, 3> u = vector3(c.at("limitAxis"), "axis constraint limitAxis", ONE);
            std::array<int64_t, 3> v =
                vector3(c.at("removedAxis"), "axis constraint removedAxis", ONE);
            cells.insert(cells.end(),
                         {partIndex(c.at("a"), "axis constraint a"),
                          partIndex(c.at("b"), "axis constraint b"), u[0], u[1], u[2], v[0], v[1],
                          v[2], field(c, "minimum", -1), field(c, "maximum", -1)});
        }
        return cells;
    }

    // The axis is a number from 0 to 2, and the parts concerned are packed into one mask cell, so
    // a row can name many parts but only among the first 32.
    std::vector<int64_t> readPlaneSeparations() const {
        std::vector<int64_t> cells;
        for (const json& s : list("planeSeparations")) {
            cells.insert(cells.end(), {partIndex(s.at("part"), "plane separation part"),
                                       integer(s.at("axis"), "plane separation axis", 0, 2),
                                       integer(s.at("minimum"), "plane separation minimum"),
                                       mask(s.at("parts"), "plane separation parts")});
        }
        return cells;
    }

    std::vector<int64_t> readPlaneConstraints() const {
        std::vector<int64_t> cells;
        for (const json& c : list("planeConstraints")) {
            // The normal is in 1024ths, while the distance on the same row is a plain integer with
            // the full 32-bit range.
            std::array<int64_t, 3> n = vector3(c.at("normal"), "plane constraint normal", ONE);
            cells.insert(cells.end(),
                         {n[0], n[1], n[2], integer(c.at("distance"), "plane constraint distance"),
                          field(c, "stiffness", ONE, 0, ONE),
                          mask(c.at("parts"), "plane constraint parts")});
        }
        return cells;
    }

    // Not const like its neighbours, because it adds a table of its own for each cone. Those ids
    // come from the cone's "table" field, not from "tables".
    std::vector<int64_t> readReachCones() {
        std::vector<int64_t> cells;
        for (const json& c : list("reachCones")) {
            int64_t planesId = integer(c.at("table"), "reach cone table", 0, Limits::MAX_ID);
            const json& planes = c.at("planes");
            if (!planes.is_array() || planes.empty()) {
                fail("a reach cone needs at least one plane");
            }
            std::vector<int64_t> planeCells;
            for (const json& n : planes) {
                std::array<int64_t, 3> v = vector3(n, "reach cone plane", ONE);
                planeCells.insert(planeCells.end(), v.begin(), v.end());
            }
            // Two cones cannot share a plane table by repeating its id, as addTable refuses the
            // second one.
            addTable(planesId, "reach cone planes", intTable(3, planeCells));
            cells.insert(cells.end(), {poseIndex(c.at("frame"), "reach cone"),
                                       partIndex(c.at("a"), "reach cone a"),
                                       partIndex(c.at("b"), "reach cone b"), planesId});
        }
        return cells;
    }

    // A bone must place two parts from a part pair on its X axis, and a bone
    // with an offset needs a base part on its parent.
    void checkBone(int32_t r, const std::string& where) const {
        if (r <= 0 || r >= static_cast<int32_t>(poseList.size())) {
            fail(where + ": frame row 0 is the root, not a bone");
        }
        const Pose& p = poseList[static_cast<size_t>(r)];
        // The second entry is negative for an axis word, so a row whose x axis is "world-x", or is
        // left out, cannot be keyframed.
        if (p.axes[0] < 0 || p.axes[1] < 0) {
            fail(where + ": a keyframed frame row needs parts on its x axis");
        }
        if (p.parent >= 0) {
            const std::array<int32_t, 6>& q = poseList[static_cast<size_t>(p.parent)].axes;
            if (q[0] < 0 && q[2] < 0 && q[4] < 0) {
                fail(where + ": its parent has no base part");
            }
        }
    }

    // A single integer is a turn about z alone; a list gives degrees about x, y and z. The limit
    // of 3600 is ten full turns either way.
    std::array<int32_t, 4> boneTurn(const json& v, const std::string& where) const {
        if (v.is_number_integer()) {
            return PhysicsKind::quaternionFromDegrees(
                sine, 0, 0, static_cast<int32_t>(integer(v, where, -3600, 3600)));
        }
        std::array<int64_t, 3> d = vector3(v, where, 3600);
        return PhysicsKind::quaternionFromDegrees(sine, static_cast<int32_t>(d[0]),
                                                  static_cast<int32_t>(d[1]),
                                                  static_cast<int32_t>(d[2]));
    }

    // Writes six cells a row: for each frame one root row, then one row per bone in the same
    // order. Two frames with three bones make 2 x (1 + 3) = 8 rows. The reader can only find its
    // place if the bones do not vary between frames, hence the checks below.
    std::vector<int64_t> keyframes(const json& frames, const std::string& where) const {
        if (!frames.is_array() || frames.empty()) {
            fail(where + " needs at least one frame");
        }
        // The bones of the first frame, in frame-row order (parents first).
        std::vector<int32_t> bones;
        // The JSON object yields its keys in its own order, so the indexes are collected here and
        // sorted afterwards.
        for (const auto& b : frames[0].at("bones").items()) {
            bones.push_back(poseIndex(json(b.key()), where + " bone"));
        }
        std::sort(bones.begin(), bones.end());
        for (int32_t r : bones) {
            checkBone(r, where + " bone " + std::to_string(r));
        }
        std::vector<int64_t> cells;
        std::vector<std::array<int32_t, 4>> previous(bones.size());
        for (size_t f = 0; f < frames.size(); ++f) {
            const json& frame = frames[f];
            std::string at = where + " frame " + std::to_string(f);
            // An equal count here, plus the test below that each bone of frame 0 is present,
            // proves that the two frames turn the same set.
            if (!frame.contains("bones") || !frame.at("bones").is_object() ||
                frame.at("bones").size() != bones.size()) {
                fail(at + " must turn the same bones as frame 0");
            }
            // A frame without "root" gets a zero offset. The limit is 32767 because keyframe
            // tables are written as shorts.
            std::array<int64_t, 3> root = frame.contains("root")
                                              ? vector3(frame.at("root"), at + " root", 32767)
                                              : std::array<int64_t, 3>{0, 0, 0};
            // The second cell is the frame-row index. It is 0 only for the root, as checkBone
            // rejects row 0 as a bone.
            cells.insert(cells.end(), {0, 0, 0, root[0], root[1], root[2]});
            for (size_t k = 0; k < bones.size(); ++k) {
                const std::string& name = poseNameOf(bones[k]);
                if (!frame.at("bones").contains(name)) {
                    fail(at + " does not turn bone " + name);
                }
                std::array<int32_t, 4> q = boneTurn(frame.at("bones").at(name), at + " " + name);
                // Consecutive keys on the same side, so blends take the short way.
                if (f > 0) {
                    int64_t dot = 0;
                    for (int c = 0; c < 4; ++c) {
                        dot += int64_t{previous[k][static_cast<size_t>(c)]} *
                               q[static_cast<size_t>(c)];
                    }
                    // A quaternion and its negation describe the same rotation, so flipping all
                    // four signs changes only the path of the blend.
                    if (dot < 0) {
                        for (int32_t& c : q) {
                            c = -c;
                        }
                    }
                }
                // The key is stored after any flip, so the next frame is compared with what was
                // really written and the signs stay consistent along the whole animation.
                previous[k] = q;
                cells.insert(cells.end(), {0, bones[k], q[0], q[1], q[2], q[3]});
            }
        }
        return cells;
    }

    // Searches the map backwards, from index to name. Each index belongs to one name, and the
    // returned reference points at the map's own key.
    const std::string& poseNameOf(int32_t r) const {
        for (const auto& [name, index] : poseNames) {
            if (index == r) {
                return name;
            }
        }
        fail("no frame row " + std::to_string(r));
    }

    // The flags of an animation: 1 placed on the ground, 2 the ride ends when
    // it finishes, 4 the rider leaves the bike (the crash copy takes it).
    // The crash copy's motion is never handed back to the bike, so 4 needs
    // 2. The finish animation is queued before the success or failure one,
    // so it must not end the ride; the standing, success and failure ones
    // must.
    void checkAnimationFlags(int64_t row, int64_t flags, const std::string& where) const {
        // Rejects any bit above the lowest three, so 8 fails, as does any negative number.
        if ((flags & ~int64_t{7}) != 0) {
            fail(where + " flags " + std::to_string(flags) + ": only 1, 2 and 4 are flags");
        }
        // Of the values 0 to 7 this rules out 4 and 5, while 6 and 7 pass.
        if ((flags & 4) != 0 && (flags & 2) == 0) {
            fail(where + " flags " + std::to_string(flags) +
                 ": an animation that leaves the bike (4) must end the ride (2)");
        }
        if (row == PhysicsKind::FINISH_ANIMATION && (flags & 2) != 0) {
            fail(where +
                 " is the finish animation: flag 2 would stop the bike before the "
                 "success or failure animation queued behind it plays");
        }
        // The position in the list decides the role of an animation, so moving rows in a body file
        // changes which of these rules apply to them.
        bool ending = row == 0 || (row >= PhysicsKind::FIRST_ENDING_ANIMATION &&
                                   row <= PhysicsKind::LAST_ENDING_ANIMATION);
        if (ending && (flags & 2) == 0) {
            fail(where + " ends a ride (standing, success or failure) and needs flag 2");
        }
    }

    // Builds the keyframe tables first and the animation table last, and returns the latter's id,
    // or -1 if the body has no animations.
    int64_t readAnimations() {
        if (!body.contains("animations")) {
            return -1;
        }
        const json& a = body.at("animations");
        requireObject(a, who + ": \"animations\"");
        int64_t id = integer(a.at("table"), "animation table", 0, Limits::MAX_ID);
        const json& rows = a.at("rows");
        if (!rows.is_array() || rows.empty()) {
            fail("\"animations\" needs rows");
        }
        std::vector<int64_t> cells;
        // Frame counts of the keyframe tables built so far, by id.
        std::map<int64_t, int64_t> frameCounts;
        for (size_t i = 0; i < rows.size(); ++i) {
            const json& r = rows[i];
            std::string where = "animation " + std::to_string(i);
            requireObject(r, who + ": " + where);
            int64_t keysId = integer(r.at("keyframes"), where + " keyframes", 0, Limits::MAX_ID);
            // A row with its own frames creates the table keysId. One without reuses a table from
            // an earlier row: if row 0 stores 12 frames under id 7, a later row naming 7 gets a
            // frame count of 12. Giving frames again for an id already used fails in addTable.
            if (r.contains("frames")) {
                const json& frames = r.at("frames");
                std::vector<int64_t> keys = keyframes(frames, where);
                addTable(keysId, "keyframes of animation " + std::to_string(i),
                         shortTable(6, keys));
                frameCounts[keysId] = static_cast<int64_t>(frames.size());
            } else if (frameCounts.count(keysId) == 0) {
                fail(where + " has no frames and names no keyframes of an earlier animation");
            }
            int64_t flags = field(r, "flags", 0);
            checkAnimationFlags(static_cast<int64_t>(i), flags, where);
            // The check above guarantees an entry for keysId, so the lookup does not create one.
            // Repeat and ticks must be at least 1; loop is 0 to 2 and defaults to 2.
            cells.insert(cells.end(),
                         {frameCounts[keysId], field(r, "loop", 2, 0, 2), field(r, "repeat", 1, 1),
                          integer(r.at("ticks"), where + " ticks", 1), keysId, flags});
        }
        addTable(id, "animations", intTable(PhysicsKind::ANIMATION_WIDTH, cells));
        return id;
    }

    const json& body;
    std::string who;
    const std::vector<int64_t>& sine;
    json tableIds;
    std::map<std::string, int32_t> partNames;
    std::map<std::string, int32_t> poseNames;
    std::vector<std::array<int64_t, 3>> positions;
    std::vector<Pose> poseList;
    std::vector<int64_t> partCells;
    std::vector<int64_t> poseCells;
};

json parseJson(const std::vector<uint8_t>& raw, const std::string& who) {
    try {
        // The last two arguments keep exceptions on and let the parser skip comments, so source
        // files may contain them. Parser errors are rethrown as BuildError with the file they came
        // from.
        return json::parse(raw.begin(), raw.end(), nullptr, true, true);
    } catch (const json::exception& e) {
        throw BuildError(who + ": " + e.what());
    }
}

}  // namespace

// Returns w, x, y, z in the scale of the sine table. For 90 degrees about z, half is 5760 and 5760
// / 45 = 128, so z starts as sine[128]; w is read a quarter turn further on, at 384, which mirrors
// to sine[256 - 128], the same entry.
std::array<int32_t, 4> PhysicsKind::quaternionFromDegrees(const std::vector<int64_t>& sine,
                                                          int32_t x, int32_t y, int32_t z) {
    // The half-angle is degrees x 64 / 45 in 1024ths of a turn; the table is
    // read at its whole part and blended linearly over the remainder.
    auto entry = [&](int64_t a) -> int64_t {
        // Wraps the angle to one turn, negative angles included: -2 becomes 1022. The top two bits
        // then choose the quadrant, and odd quadrants read the table backwards.
        a &= 1023;
        int64_t r = a & 255;
        switch (a >> 8) {
            case 0:
                return sine[static_cast<size_t>(r)];
            case 1:
                return sine[static_cast<size_t>(256 - r)];
            case 2:
                return -sine[static_cast<size_t>(r)];
            default:
                return -sine[static_cast<size_t>(256 - r)];
        }
    };
    auto sin = [&](int64_t num) {  // sine of num / 45 1024ths of a turn
        int64_t a = floorDiv(num, 45);
        int64_t rest = num - a * 45;
        int64_t s0 = entry(a);
        // Blends between two neighbouring entries; adding 22, about half of 45, rounds to the
        // nearest value. With entries 100 and 106 and a rest of 15 this is 100 + (90 + 22) / 45 =
        // 102.
        return s0 + floorDiv((entry(a + 1) - s0) * rest + 22, 45);
    };
    auto turn = [&](int32_t degrees, int axisIndex) {
        int64_t half = int64_t{degrees} * 64;
        // A cosine is a sine a quarter turn ahead; 256 steps are written as 256 * 45 because sin
        // takes its argument in 45ths of a step.
        std::array<int64_t, 4> q{sin(half + 256 * 45), 0, 0, 0};
        q[static_cast<size_t>(axisIndex)] = sin(half);
        return q;
    };
    // Hamilton product a x b, each component >> 10 (arithmetic).
    auto product = [](const std::array<int64_t, 4>& a, const std::array<int64_t, 4>& b) {
        std::array<int64_t, 4> r{
            a[0] * b[0] - a[1] * b[1] - a[2] * b[2] - a[3] * b[3],
            a[0] * b[1] + a[1] * b[0] + a[2] * b[3] - a[3] * b[2],
            a[0] * b[2] - a[1] * b[3] + a[2] * b[0] + a[3] * b[1],
            a[0] * b[3] + a[1] * b[2] - a[2] * b[1] + a[3] * b[0],
        };
        for (int64_t& c : r) {
            c >>= 10;
        }
        return r;
    };
    // The order of the factors is part of the result, since quaternion products do not commute,
    // and the shift in each product rounds down. Regrouping or swapping them would change the
    // stored keys.
    std::array<int64_t, 4> q = product(product(turn(z, 3), turn(y, 2)), turn(x, 1));
    return {static_cast<int32_t>(q[0]), static_cast<int32_t>(q[1]), static_cast<int32_t>(q[2]),
            static_cast<int32_t>(q[3])};
}

bool PhysicsKind::serves(const std::string& typeWord) const {
    return typeWord == "physics";
}

Encoded PhysicsKind::encode(const json& entry, const SourceContext& source,
                            const std::string& who) const {
    // The sub-tables are built and checked here too, but dropped on return. A caller that needs to
    // write them must use the overload that takes extras.
    std::vector<ExtraResource> extras;
    return encode(entry, source, who, extras);
}

Encoded PhysicsKind::encode(const json& entry, const SourceContext& source, const std::string& who,
                            std::vector<ExtraResource>& extras) const {
    if (!entry.contains("file") || !entry.at("file").is_string()) {
        throw BuildError(who + ": a physics entry names its list of bodies in \"file\"");
    }
    std::string listFile = entry.at("file").get<std::string>();
    // The sine table and the body files are named relative to the folder of the list file.
    std::filesystem::path folder = std::filesystem::path(listFile).parent_path();
    json bodies = parseJson(source.readFile(listFile, who), who + " (" + listFile + ")");
    if (!bodies.is_object() || !bodies.contains("rows") || !bodies.at("rows").is_array() ||
        bodies.at("rows").empty() || !bodies.contains("sine") || !bodies.at("sine").is_string()) {
        throw BuildError(who + " (" + listFile + "): expected {\"sine\": file, \"rows\": [...]}");
    }
    std::string sineFile = (folder / bodies.at("sine").get<std::string>()).string();
    std::vector<uint8_t> sineText = source.readFile(sineFile, who);
    std::vector<int64_t> sine =
        TableKind::parseNumbers(std::string(sineText.begin(), sineText.end()), who);
    if (sine.size() != SINE_ENTRIES) {
        throw BuildError(who + ": the sine table \"" + sineFile + "\" needs 257 entries");
    }

    // Each body file is read once, however many rows use it. Reading it again would insert its
    // table ids a second time and fail as if another body had used them.
    std::map<std::string, std::array<int64_t, DEFINITION_WIDTH>> read;  // body file -> its row
    std::vector<int64_t> cells;
    std::set<int> ids;
    for (size_t i = 0; i < bodies.at("rows").size(); ++i) {
        const json& r = bodies.at("rows")[i];
        std::string rowWho = who + " row " + std::to_string(i);
        if (!r.is_object() || !r.contains("body") || !r.at("body").is_string()) {
            throw BuildError(rowWho + ": a row names its \"body\" source");
        }
        std::string bodyFile = (folder / r.at("body").get<std::string>()).string();
        std::string bodyWho = rowWho + " (" + bodyFile + ")";
        if (read.count(bodyFile) == 0) {
            json body = parseJson(source.readFile(bodyFile, rowWho), bodyWho);
            BodyReader reader(body, bodyWho, sine);
            reader.read();
            // The reader has checked ids within one body; this set extends the check to all bodies
            // of the list.
            for (ExtraResource& t : reader.tables) {
                if (!ids.insert(t.id).second) {
                    throw BuildError(bodyWho + ": table id " + std::to_string(t.id) +
                                     " is used by another body");
                }
                // The body's file name is put in front, since names such as "parts" recur in each
                // body.
                t.name = r.at("body").get<std::string>() + " " + t.name;
                extras.push_back(std::move(t));
            }
            read[bodyFile] = reader.row;
        }
        // A copy, so that the overrides below apply to this row and leave the stored row unchanged
        // for the next use of the same body.
        std::array<int64_t, DEFINITION_WIDTH> row = read.at(bodyFile);
        // These positions must match the ones BodyReader::read gives the same scalars, and run
        // parallel to names: a "gravity" in the list row replaces column 5.
        const int columns[] = {5, 6, 7, 8, 9, 10};
        const char* names[] = {"gravity",       "friction",  "iterations",
                               "restThreshold", "restTicks", "flags"};
        // Rejecting unknown keys makes a misspelt override fail, where it would otherwise leave
        // the body's value in place unnoticed. "comment" is let through for notes.
        for (const auto& field : r.items()) {
            if (field.key() != "body" && field.key() != "comment" &&
                SCALARS.count(field.key()) == 0) {
                throw BuildError(rowWho + ": unknown field \"" + field.key() + "\"");
            }
        }
        for (int k = 0; k < 6; ++k) {
            if (r.contains(names[k])) {
                const json& v = r.at(names[k]);
                if (!v.is_number_integer() || v.get<int64_t>() < INT_MIN32 ||
                    v.get<int64_t>() > INT_MAX32) {
                    throw BuildError(rowWho + ": \"" + names[k] + "\" must be an integer");
                }
                row[static_cast<size_t>(columns[k])] = v.get<int64_t>();
            }
        }
        // One definition row per list entry, in list order, even when several entries share a body
        // and thus the same sub-table ids.
        cells.insert(cells.end(), row.begin(), row.end());
    }
    return intTable(DEFINITION_WIDTH, cells);
}

}  // namespace tools::respack
