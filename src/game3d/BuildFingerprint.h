// game3d::BuildFingerprint: a 32-bit value that changes whenever anything a
// recorded ride's re-simulation reads changes, so that a stored best ride,
// ghost or interrupted ride made by another build is recognised before it is
// replayed. CRC-32 over the simulation version and the cells of the tables
// the bike's step reads: the physics definitions (467) with every sub-table
// their rows name, bikes (353), characters (354), rider animations (325)
// with their keyframe tables, tricks (326), and for a mission its row of the
// missions table (455) with its start table and its level's terrain and
// track limits (table 452). Never 0 (0 means "none").
// Reads the tables through core::tables::Tables; any thread that owns them.
#pragma once

#include <cstdint>

namespace game3d {

class BuildFingerprint {
  public:
    // Raised with every change to the bike's step or to what it reads, so
    // that a changed step changes every fingerprint and every golden hash
    // is listed under the version it was made with.
    static constexpr int32_t SIMULATION_VERSION = 3;
    static constexpr int32_t MISSIONS_TABLE = 455;
    static constexpr int32_t MISSION_START_TABLE = 2;
    static constexpr int32_t MISSION_LEVEL = 1;
    static constexpr int32_t LEVELS_TABLE = 452;
    static constexpr int32_t LEVEL_TERRAIN = 7;
    static constexpr int32_t LEVEL_LIMITS = 15;

    // The fingerprint of mission (-1: the tables common to every mission).
    static int32_t compute(int32_t mission);
    // The same over a given version (tests show the version counts).
    static int32_t compute(int32_t mission, int32_t version);
};

}  // namespace game3d
