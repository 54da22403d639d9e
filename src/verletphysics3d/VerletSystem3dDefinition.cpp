// The one-time check of a Verlet definition row and its sub-tables: every
// index the step, the orientation code and the animation follow must land
// inside its table, so that no data can make a tick read or write out of
// bounds. Divisors read from data are guarded where they are used instead.
#include <cstdio>
#include <string>

#include "core/tables/Tables.h"
#include "verletphysics3d/VerletSystem3d.h"

namespace verletphysics3d {

namespace {

using core::tables::Tables;
using IntArray = VerletSystem3d::IntArray;

// Text beyond 159 characters is cut off by snprintf, never written past the buffer. Patterns with
// fewer than three conversions are fine, since printf ignores surplus arguments.
std::string format(const char* pattern, int32_t a, int32_t b = 0, int32_t c = 0) {
    char text[160];
    std::snprintf(text, sizeof text, pattern, a, b, c);
    return text;
}

// An int table as the step walks it: rows of a fixed width.
struct IntTable {
    // A default IntTable has null ints and zero height, so the row loops below run zero times and
    // never touch the null array.
    IntArray ints;
    int32_t width = 0;
    int32_t height = 0;
    // Row-major lookup without a bounds check of its own: row 2, column 1 of a table 4 wide reads
    // int 9. It relies on loadInts having matched the size against the array, and on the caller
    // having proved that the column is below width.
    int32_t at(int32_t r, int32_t c) const { return (*ints)[r * width + c]; }
};

// Walks one definition row and stops at the first fault. The check methods return false after
// storing their reason through fail, so run only has to hand back the stored text. An instance
// serves a single run, because the part count and the pose table it gathers are the limits for all
// later checks.
class Checker {
  public:
    Checker(int32_t table, int32_t row) : table(table), row(row) {}

    // The order matters: numParts must be known before any part index or mask is tested, and the
    // poses must be loaded before reach cones and animations can test their frame rows.
    std::string run() {
        if (!loadInts(get(VerletSystem3d::COL_PARTS), "parts", parts)) {
            return fault;
        }
        // Wider parts tables are accepted here, unlike the exact widths that hasWidth demands.
        if (parts.width < VerletSystem3d::PARTS_WIDTH) {
            return format("parts table %d is %d wide, at least 5 expected",
                          get(VerletSystem3d::COL_PARTS), parts.width);
        }
        numParts = parts.height;
        int32_t main = get(VerletSystem3d::COL_MAIN_PART);
        // A body with no parts passes whatever its main part says, as there is no valid index it
        // could name.
        if (numParts > 0 && !isPart(main)) {
            return format("main part %d is not one of the %d parts", main, numParts);
        }
        if (!loadInts(get(VerletSystem3d::COL_POSES), "pose", poses) ||
            !hasWidth(poses, VerletSystem3d::POSE_WIDTH, "pose") || !checkPoses()) {
            return fault;
        }
        if (!checkSticks() || !checkPlaneConstraints() || !checkPlaneSeparations() ||
            !checkAxisConstraints() || !checkVirtualParts() || !checkReachCones() ||
            !checkAnimations()) {
            return fault;
        }
        return {};
    }

  private:
    int32_t get(int32_t column) const { return Tables::getValue(table, row, column); }
    bool isPart(int32_t p) const { return p >= 0 && p < numParts; }
    bool isPoseRow(int32_t r) const { return r >= 0 && r < poses.height; }

    // Returns false so that a check can store its reason and leave in one statement.
    bool fail(const std::string& why) {
        fault = why;
        return false;
    }

    // A required int table with as many ints as its size says.
    bool loadInts(int32_t id, const char* name, IntTable& out) {
        // A negative id means that no table is named. That is a fault here; loadSubTable catches
        // the case earlier for tables that may be absent.
        if (id < 0) {
            return fail(std::string("no ") + name + " table");
        }
        out.ints = Tables::getInts(id);
        out.width = Tables::getWidth(id);
        out.height = Tables::getHeight(id);
        if (out.ints == nullptr) {
            return fail(std::string(name) + format(" table %d is missing or not of ints", id));
        }
        // The product is taken in 64 bits because a 32-bit one could wrap: 65536 x 65536 would
        // come out as 0 and pass. An array longer than its cells is accepted.
        if (out.width < 0 || out.height < 0 ||
            static_cast<int64_t>(out.width) * out.height > out.ints->length) {
            return fail(std::string(name) +
                        format(" table %d holds fewer ints than its %d x %d cells", id, out.width,
                               out.height));
        }
        return true;
    }

    bool hasWidth(const IntTable& t, int32_t width, const char* name) {
        if (t.width != width) {
            return fail(std::string(name) +
                        format(" table is %d wide, %d expected", t.width, width));
        }
        return true;
    }

    // An optional sub-table of a fixed width; absent gives zero rows.
    bool loadSubTable(int32_t column, int32_t width, const char* name, IntTable& out) {
        int32_t id = get(column);
        if (id < 0) {
            out = IntTable{};
            return true;
        }
        return loadInts(id, name, out) && hasWidth(out, width, name);
    }

    bool partIndex(int32_t p, const char* what, int32_t r) {
        if (!isPart(p)) {
            return fail(std::string(what) + format(" row %d names part %d of %d", r, p, numParts));
        }
        return true;
    }

    // Bit p stands for part p. With 5 parts, mask 0x1f shifts down to 0 and passes, while 0x20
    // leaves 1 and is refused. The unsigned cast makes the shift bring in zeros when bit 31 is
    // set, and the numParts test comes first because shifting a 32-bit value by 32 or more is
    // undefined. From 32 parts on, every bit names an existing part.
    bool mask(int32_t m, const char* what, int32_t r) {
        if (numParts < VerletSystem3d::MASK_BITS && (static_cast<uint32_t>(m) >> numParts) != 0) {
            return fail(
                std::string(what) +
                format(" row %d masks parts beyond the %d parts (mask 0x%x)", r, numParts, m));
        }
        return true;
    }

    bool checkPoses() {
        // At least one row is required even when nothing else in the definition refers to the pose
        // table.
        if (poses.height < 1) {
            return fail("pose table has no frame row 0");
        }
        for (int32_t r = 0; r < poses.height; ++r) {
            for (int32_t axis = 0; axis < 3; ++axis) {
                int32_t origin = poses.at(r, 2 * axis);
                int32_t target = poses.at(r, 2 * axis + 1);
                // Columns 0 to 5 hold three origin and target pairs. A target of 0 or more is a
                // part, and then its origin must be one too. With a negative target the origin is
                // left untested, which is why checkBone tests again what it needs.
                if (target >= 0 &&
                    (!partIndex(target, "pose", r) || !partIndex(origin, "pose", r))) {
                    return false;
                }
                // Negative targets are axis codes, and -1 to -7 are accepted.
                if (target < -7) {
                    return fail(format("pose row %d has the unknown axis code %d", r, target));
                }
            }
            int32_t parent = poses.at(r, 7);
            // Only the upper limit is tested, because a negative parent means that the row has
            // none.
            if (parent >= poses.height) {
                return fail(
                    format("pose row %d names parent row %d of %d", r, parent, poses.height));
            }
        }
        return true;
    }

    bool checkSticks() {
        IntTable t;
        if (!loadSubTable(VerletSystem3d::COL_STICKS, VerletSystem3d::STICK_WIDTH, "stick", t)) {
            return false;
        }
        // Columns 0 and 1 are the two parts a stick joins; the other two columns are not indices
        // and go unchecked.
        for (int32_t r = 0; r < t.height; ++r) {
            if (!partIndex(t.at(r, 0), "stick", r) || !partIndex(t.at(r, 1), "stick", r)) {
                return false;
            }
        }
        return true;
    }

    bool checkPlaneConstraints() {
        IntTable t;
        if (!loadSubTable(VerletSystem3d::COL_PLANE_CONSTRAINTS,
                          VerletSystem3d::PLANE_CONSTRAINT_WIDTH, "plane constraint", t)) {
            return false;
        }
        for (int32_t r = 0; r < t.height; ++r) {
            if (!mask(t.at(r, 5), "plane constraint", r)) {
                return false;
            }
        }
        return true;
    }

    bool checkPlaneSeparations() {
        IntTable t;
        if (!loadSubTable(VerletSystem3d::COL_PLANE_SEPARATIONS,
                          VerletSystem3d::PLANE_SEPARATION_WIDTH, "plane separation", t)) {
            return false;
        }
        for (int32_t r = 0; r < t.height; ++r) {
            // The axis must be 0, 1 or 2.
            int32_t axis = t.at(r, 1);
            if (axis < 0 || axis > 2) {
                return fail(format("plane separation row %d names axis %d", r, axis));
            }
            if (!partIndex(t.at(r, 0), "plane separation", r) ||
                !mask(t.at(r, 3), "plane separation", r)) {
                return false;
            }
        }
        return true;
    }

    bool checkAxisConstraints() {
        IntTable t;
        if (!loadSubTable(VerletSystem3d::COL_AXIS_CONSTRAINTS,
                          VerletSystem3d::AXIS_CONSTRAINT_WIDTH, "axis constraint", t)) {
            return false;
        }
        for (int32_t r = 0; r < t.height; ++r) {
            if (!partIndex(t.at(r, 0), "axis constraint", r) ||
                !partIndex(t.at(r, 1), "axis constraint", r)) {
                return false;
            }
        }
        return true;
    }

    bool checkVirtualParts() {
        IntTable t;
        if (!loadSubTable(VerletSystem3d::COL_VIRTUAL_PARTS, VerletSystem3d::VIRTUAL_PART_WIDTH,
                          "virtual part", t)) {
            return false;
        }
        for (int32_t r = 0; r < t.height; ++r) {
            if (!partIndex(t.at(r, 0), "virtual part", r)) {
                return false;
            }
            // Columns 2 and 3 are part indices only when column 1 is 0. Other values there give
            // them another meaning, so they are not tested as parts.
            if (t.at(r, 1) == 0 && (!partIndex(t.at(r, 2), "virtual part", r) ||
                                    !partIndex(t.at(r, 3), "virtual part", r))) {
                return false;
            }
        }
        return true;
    }

    bool checkReachCones() {
        IntTable t;
        if (!loadSubTable(VerletSystem3d::COL_REACH_CONES, VerletSystem3d::REACH_CONE_WIDTH,
                          "reach cone", t)) {
            return false;
        }
        // -1 until the first cone has set the width that the rest must share. The system keeps a
        // single reachConePlaneWidth for all cones, so widths of 4 and then 5 are refused at the
        // second row.
        int32_t planeWidth = -1;
        for (int32_t r = 0; r < t.height; ++r) {
            if (!isPoseRow(t.at(r, 0))) {
                return fail(format("reach cone row %d names frame row %d of %d", r, t.at(r, 0),
                                   poses.height));
            }
            if (!partIndex(t.at(r, 1), "reach cone", r) ||
                !partIndex(t.at(r, 2), "reach cone", r)) {
                return false;
            }
            IntTable planes;
            // The last column is itself a table id, and each cone must have one: a negative id is
            // refused.
            if (!loadInts(t.at(r, 3), "reach cone plane", planes)) {
                return false;
            }
            if (planes.width < 3 || (planeWidth >= 0 && planes.width != planeWidth)) {
                return fail(
                    format("reach cone row %d has planes %d wide (3 or more, the same "
                           "for every cone)",
                           r, planes.width));
            }
            planeWidth = planes.width;
        }
        return true;
    }

    // Every record of every animation: frame rows inside the pose table,
    // bones between parts, parents whose base part exists.
    bool checkAnimations() {
        int32_t id = get(VerletSystem3d::COL_ANIMATIONS);
        if (id < 0) {
            return true;
        }
        IntTable animations;
        if (!loadInts(id, "animation", animations)) {
            return false;
        }
        if (animations.width < VerletSystem3d::ANIMATION_WIDTH) {
            return fail(
                format("animation table is %d wide, at least 5 expected", animations.width));
        }
        for (int32_t a = 0; a < animations.height; ++a) {
            if (!checkAnimation(a, animations.at(a, 0), animations.at(a, 3), animations.at(a, 4))) {
                return false;
            }
        }
        return true;
    }

    bool checkAnimation(int32_t a, int32_t frames, int32_t ticks, int32_t keyframeId) {
        if (frames < 0 || ticks < 0) {
            return fail(format("animation %d has %d frames of %d ticks", a, frames, ticks));
        }
        // Leaves before the division by frames below. The keyframe table of such an animation is
        // not looked at, so its id may be anything.
        if (frames == 0 || ticks == 0) {
            return true;  // nothing to play; the step keeps the pose
        }
        JavaPtr<JArray<short>> keys = Tables::getShorts(keyframeId);
        int32_t width = Tables::getWidth(keyframeId);
        int32_t height = Tables::getHeight(keyframeId);
        if (keys == nullptr || width != VerletSystem3d::KEYFRAME_RECORD || height < 0) {
            return fail(
                format("animation %d: keyframe table %d is missing, not of shorts or "
                       "not %d wide",
                       a, keyframeId, VerletSystem3d::KEYFRAME_RECORD));
        }
        // Only whole groups of frames records count. With height 10 and frames 4 that is 2 groups,
        // or 8 records needing 48 shorts, and the last 2 records are ignored. If frames exceeds
        // height, no records remain and the animation passes.
        int64_t records = static_cast<int64_t>(height / frames) * frames;
        if (records * VerletSystem3d::KEYFRAME_RECORD > keys->length) {
            return fail(format("animation %d: keyframe table %d is shorter than its %d records", a,
                               keyframeId, height));
        }
        for (int32_t k = 0; k < records; ++k) {
            int32_t frameRow = (*keys)[k * VerletSystem3d::KEYFRAME_RECORD + 1];
            if (!isPoseRow(frameRow)) {
                return fail(format("animation %d: record %d names frame row %d", a, k, frameRow));
            }
            // Frame row 0 is exempt from the bone test; every other row must describe a bone
            // between two parts.
            if (frameRow > 0 && !checkBone(frameRow)) {
                return false;
            }
        }
        return true;
    }

    bool checkBone(int32_t r) {
        // checkPoses lets an axis code stand as the target of the first pair, but an animated row
        // needs real parts at both ends.
        if (!partIndex(poses.at(r, 0), "animated pose", r) ||
            !partIndex(poses.at(r, 1), "animated pose", r)) {
            return false;
        }
        int32_t parent = poses.at(r, 7);
        if (parent < 0) {
            return true;
        }
        // The base is the first origin that is not negative among the parent's three pairs:
        // origins -1, 4, 2 give part 4. Reading the parent row is in range because checkPoses has
        // already refused parents beyond the table. The base still needs its own test, since an
        // origin paired with an axis code was never checked, and all three may be negative.
        int32_t base = poses.at(parent, 0);
        if (base < 0) {
            base = poses.at(parent, 2);
        }
        if (base < 0) {
            base = poses.at(parent, 4);
        }
        return partIndex(base, "parent pose", parent);
    }

    int32_t table;
    int32_t row;
    // Stays 0 until the parts table is accepted, so isPart refuses every index before then.
    int32_t numParts = 0;
    IntTable parts;
    IntTable poses;
    std::string fault;
};

}  // namespace

std::string VerletSystem3d::definitionFault(int32_t table, int32_t row) {
    return Checker(table, row).run();
}

}  // namespace verletphysics3d
