/*
 * Folds a version number, table contents and a mission's data into one CRC-32. compute makes a
 * fresh Crc, feeds it the version, then the definition tables with the tables their rows name,
 * then the tables shared by all missions, and last the mission's own data. The result depends on
 * the order of the adds, so moving one gives other fingerprints for unchanged data. Nothing is
 * kept between calls.
 */
#include "game3d/BuildFingerprint.h"

#include <zlib.h>

#include "core/tables/Tables.h"
#include "game3d/Bike.h"
#include "verletphysics3d/VerletSystem3d.h"

namespace game3d {

using core::tables::Tables;
using verletphysics3d::VerletSystem3d;

namespace {

class Crc {
  public:
    void add(int32_t v) {
        // Shifting puts the high byte first on any host, so the value does not depend on byte
        // order: 258 goes in as 0, 0, 1, 2.
        const unsigned char b[4] = {
            static_cast<unsigned char>(v >> 24), static_cast<unsigned char>(v >> 16),
            static_cast<unsigned char>(v >> 8), static_cast<unsigned char>(v)};
        value = crc32(value, b, 4);
    }
    // The table's id, size and every cell; a missing table adds its id and
    // zero sizes, so that adding it later changes the value too.
    void addTable(int32_t id) {
        add(id);
        if (id < 0) {
            add(0);
            add(0);
            return;
        }
        add(Tables::getWidth(id));
        add(Tables::getHeight(id));
        if (JavaPtr<JArray<int32_t>> ints = Tables::getInts(id); ints != nullptr) {
            for (int32_t i = 0; i < ints->length; ++i) {
                add((*ints)[i]);
            }
        } else if (JavaPtr<JArray<short>> shorts = Tables::getShorts(id); shorts != nullptr) {
            for (int32_t i = 0; i < shorts->length; ++i) {
                // A short widens with its sign, so -1 adds the same four bytes here as from an int
                // table.
                add((*shorts)[i]);
            }
        }
    }
    uLong value = crc32(0L, Z_NULL, 0);
};

// Columns of a definition row that name a table the step reads (the meshes
// column only draws).
constexpr int32_t DEFINITION_TABLES[] = {VerletSystem3d::COL_PARTS,
                                         VerletSystem3d::COL_STICKS,
                                         VerletSystem3d::COL_POSES,
                                         VerletSystem3d::COL_VIRTUAL_PARTS,
                                         VerletSystem3d::COL_AXIS_CONSTRAINTS,
                                         VerletSystem3d::COL_PLANE_SEPARATIONS,
                                         VerletSystem3d::COL_PLANE_CONSTRAINTS,
                                         VerletSystem3d::COL_REACH_CONES,
                                         VerletSystem3d::COL_ANIMATIONS};
// Column of a reach-cone row naming its plane table; of an animation row
// naming its keyframe table.
constexpr int32_t REACH_CONE_PLANES = 3;
constexpr int32_t ANIMATION_KEYFRAMES = 4;

bool isRow(int32_t table, int32_t row) {
    return row >= 0 && row < Tables::getHeight(table);
}

void addDefinitions(Crc& crc) {
    crc.addTable(Bike::DEFINITIONS);
    for (int32_t row = 0; row < Tables::getHeight(Bike::DEFINITIONS); ++row) {
        for (int32_t column : DEFINITION_TABLES) {
            int32_t id = Tables::getValue(Bike::DEFINITIONS, row, column);
            crc.addTable(id);
            // Cone rows name further tables, one level deeper. The id check keeps a negative id,
            // which addTable accepts, out of getHeight.
            if (column == VerletSystem3d::COL_REACH_CONES && id >= 0) {
                for (int32_t cone = 0; cone < Tables::getHeight(id); ++cone) {
                    crc.addTable(Tables::getValue(id, cone, REACH_CONE_PLANES));
                }
            }
        }
    }
}

}  // namespace

int32_t BuildFingerprint::compute(int32_t mission) {
    return compute(mission, SIMULATION_VERSION);
}

int32_t BuildFingerprint::compute(int32_t mission, int32_t version) {
    Crc crc;
    crc.add(version);
    addDefinitions(crc);
    for (int32_t id : {Bike::BIKES, Bike::CHARACTERS, Bike::ANIMATIONS, Bike::TRICKS}) {
        crc.addTable(id);
    }
    // The animations table itself adds only the ids of its keyframe tables; this loop adds their
    // contents.
    for (int32_t row = 0; row < Tables::getHeight(Bike::ANIMATIONS); ++row) {
        crc.addTable(Tables::getValue(Bike::ANIMATIONS, row, ANIMATION_KEYFRAMES));
    }
    crc.add(mission);
    // A mission without a row, such as -1, adds just its number. Otherwise only its own row goes
    // in, not the whole missions table.
    if (isRow(MISSIONS_TABLE, mission)) {
        for (int32_t c = 0; c < Tables::getWidth(MISSIONS_TABLE); ++c) {
            crc.add(Tables::getValue(MISSIONS_TABLE, mission, c));
        }
        crc.addTable(Tables::getValue(MISSIONS_TABLE, mission, MISSION_START_TABLE));
        // The ground the ride is re-simulated on: the level's terrain and its
        // track limits.
        const int32_t level = Tables::getValue(MISSIONS_TABLE, mission, MISSION_LEVEL);
        crc.add(level);
        if (isRow(LEVELS_TABLE, level)) {
            crc.addTable(Tables::getValue(LEVELS_TABLE, level, LEVEL_TERRAIN));
            crc.addTable(Tables::getValue(LEVELS_TABLE, level, LEVEL_LIMITS));
        }
    }
    int32_t value = static_cast<int32_t>(crc.value);
    // The cast makes values above 0x7FFFFFFF negative (0xFFFFFFFF becomes -1), so callers can test
    // for 0 but not for a positive number. A CRC of 0 becomes 1, sharing that value with a true
    // CRC of 1.
    return value == 0 ? 1 : value;
}

}  // namespace game3d
