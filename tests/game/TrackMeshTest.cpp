// Each level's track mesh against the terrain profile the bike rides on: the
// ground drawn must be the ground simulated. A mesh unit is drawn as 1024
// world units and a world unit is 32 physics units, so every vertex of the
// track's top (its x, y times 32768) lies on the profile (physics units).
// A track drawn at another scale stands kickers where the bike finds flat
// ground and hides the bike behind them from a camera that looks at it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace vx::test {
namespace {

using TrackMeshPoints = std::vector<std::pair<double, double>>;

constexpr double TRACK_MESH_PHYSICS_PER_UNIT = 1024.0 * 32.0;

// The (x, y) rows of a terrain table source; '#' starts a comment line.
TrackMeshPoints trackMeshProfile(const std::filesystem::path& file) {
    TrackMeshPoints out;
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') {
            continue;
        }
        std::istringstream row(line);
        double x = 0, y = 0;
        if (row >> x >> y) {
            out.emplace_back(x, y);
        }
    }
    return out;
}

// The (x, y) of every vertex of an OBJ file's surface (y >= 0: the front
// face's lower edge hangs under the ground and is left out).
TrackMeshPoints trackMeshTopVertices(const std::filesystem::path& file) {
    TrackMeshPoints out;
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("v ", 0) != 0) {
            continue;
        }
        std::istringstream row(line.substr(2));
        double x = 0, y = 0, z = 0;
        if (row >> x >> y >> z && y >= 0) {
            out.emplace_back(x, y);
        }
    }
    return out;
}

double trackMeshGroundAt(const TrackMeshPoints& profile, double x) {
    for (size_t i = 1; i < profile.size(); ++i) {
        const auto [x0, y0] = profile[i - 1];
        const auto [x1, y1] = profile[i];
        if (x >= x0 && x <= x1) {
            return x1 == x0 ? std::max(y0, y1) : y0 + (y1 - y0) * (x - x0) / (x1 - x0);
        }
    }
    return NAN;
}

TEST(TrackMesh, EveryLevelsTrackIsDrawnOnItsTerrain) {
    const std::filesystem::path content(VX_CONTENT_DIR);
    for (int level = 0; level < 3; ++level) {
        SCOPED_TRACE("level " + std::to_string(level));
        const std::string n = std::to_string(level);
        const TrackMeshPoints profile =
            trackMeshProfile(content / "tables" / ("level-" + n + "-terrain.txt"));
        const TrackMeshPoints top =
            trackMeshTopVertices(content / "meshes" / ("track-" + n + ".obj"));
        ASSERT_GE(profile.size(), 2u);
        ASSERT_FALSE(top.empty());
        double minX = INFINITY, maxX = -INFINITY;
        for (const auto& [mx, my] : top) {
            const double x = mx * TRACK_MESH_PHYSICS_PER_UNIT;
            const double y = my * TRACK_MESH_PHYSICS_PER_UNIT;
            // The OBJ keeps five decimals: a third of a physics unit.
            EXPECT_NEAR(y, trackMeshGroundAt(profile, x), 1.0) << "vertex at x " << x;
            minX = std::min(minX, x);
            maxX = std::max(maxX, x);
        }
        // The track runs the profile's whole length.
        EXPECT_NEAR(minX, profile.front().first, 1.0);
        EXPECT_NEAR(maxX, profile.back().first, 1.0);
    }
}

}  // namespace
}  // namespace vx::test
