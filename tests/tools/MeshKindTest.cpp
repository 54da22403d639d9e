// respack's mesh kind: an OBJ quad becomes the exact mesh bytes the renderer
// reads (header big-endian, indices and vertices little-endian, the pad after
// an odd index count), stream choices land in the descriptors, and what the
// format cannot hold is refused.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Resource.h"
#include "kinds/MeshKind.h"

namespace {

using tools::respack::BuildError;
using tools::respack::MeshKind;

const char* const MESH_QUAD_OBJ =
    "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\n"
    "vt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\n"
    "f 1/1 2/2 3/3 4/4\n";

int meshBig16(const std::vector<uint8_t>& b, size_t at) {
    return b[at] << 8 | b[at + 1];
}
int meshBig32(const std::vector<uint8_t>& b, size_t at) {
    return int(uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 |
               b[at + 3]);
}
int meshLittle16(const std::vector<uint8_t>& b, size_t at) {
    return int16_t(b[at] | b[at + 1] << 8);
}

TEST(MeshKind, ObjQuadGivesTheExpectedBytes) {
    auto bytes = MeshKind::build(MESH_QUAD_OBJ, nlohmann::json::object(), "quad");
    std::vector<uint8_t> expected = {
        0, 0,  0, 10,                                   // flags: positions, texture 0
        0, 0,  0, 6,                                    // indexCount
        0, 0,  1, 0,  2,    0,    0,    0, 2, 0, 3, 0,  // indices, little-endian
        0, 12,                                          // stride: 3 shorts + 2 shorts, to 4
        0, 3,  0, 0,  0x44, 0x80, 0,    0,              // position: short, 0, 1024.0f
        0, 0,  0, 0,  0x3f, 0x80, 0,    0,              // no normals
        0, 3,  0, 6,  0x46, 0xff, 0xfe, 0,              // texture 0: short, 6, 32767.0f
        0, 0,  0, 0,  0x3f, 0x80, 0,    0,              // no texture 1
        0, 0,  0, 0,  0x3f, 0x80, 0,    0,              // no colours
        0, 0,                                           // padCount
        0, 0,  0, 4,                                    // vertexCount
    };
    auto vertex = [&](int x, int y, int u, int v) {
        for (int c : {x, y, 0, u, v}) {
            expected.push_back(uint8_t(c & 0xff));
            expected.push_back(uint8_t((c >> 8) & 0xff));
        }
        expected.insert(expected.end(), {0, 0});
    };
    // OBJ's v grows upwards; stored rows run down the image.
    vertex(0, 0, 0, 32767);
    vertex(1024, 0, 32767, 32767);
    vertex(1024, 1024, 32767, 0);
    vertex(0, 1024, 0, 0);
    EXPECT_EQ(bytes, expected);
}

TEST(MeshKind, StreamChoicesLandInTheDescriptors) {
    const std::string tri =
        "v 0 0 0 1 0 0\nv 1 0 0 0 1 0\nv 0 1 0 0 0 1\nvn 0 0 1\nvt 0 0\nvt 1 0\nvt 0 1\n"
        "f 1/1/1 2/2/1 3/3/1\n";
    nlohmann::json entry = {
        {"position", "float"}, {"positionScale", 1.0}, {"normals", "byte"}, {"uv", "float"},
        {"uvUnit", 1},         {"uvScale", 2.0},       {"colors", true},    {"pad", 3}};
    auto b = MeshKind::build(tri, entry, "tri");
    EXPECT_EQ(meshBig32(b, 0), 2 | 4 | 16 | 32);
    EXPECT_EQ(meshBig32(b, 4), 3);
    const size_t strideAt = 8 + 6 + 2;  // three indices and their pad
    // float xyz 0..11, byte normals 12..14, float uv at 16..23, colour 24..27.
    EXPECT_EQ(meshBig16(b, strideAt), 28);
    const size_t d = strideAt + 2;
    EXPECT_EQ(meshBig16(b, d), 16);
    EXPECT_EQ(meshBig16(b, d + 8), 2);
    EXPECT_EQ(meshBig16(b, d + 10), 12);
    EXPECT_EQ(meshBig16(b, d + 16), 0);  // texture 0 absent
    EXPECT_EQ(meshBig16(b, d + 24), 16);
    EXPECT_EQ(meshBig16(b, d + 26), 16);
    EXPECT_EQ(meshBig32(b, d + 28), 0x40000000);  // 2.0f
    EXPECT_EQ(meshBig16(b, d + 32), 8);
    EXPECT_EQ(meshBig16(b, d + 34), 24);
    EXPECT_EQ(meshBig16(b, d + 40), 3);
    EXPECT_EQ(meshBig32(b, d + 45), 3);
    ASSERT_EQ(b.size(), d + 49 + 3 * 28);
    const size_t v = b.size() - 3 * 28;
    EXPECT_EQ(b[v + 14], 127);  // normal z
    EXPECT_EQ(std::vector<uint8_t>(b.begin() + v + 24, b.begin() + v + 28),
              (std::vector<uint8_t>{255, 0, 0, 255}));  // red
    EXPECT_EQ(meshLittle16(b, v), 0);
}

TEST(MeshKind, RefusesWhatTheFormatCannotHold) {
    std::string big;
    // 65,537 distinct corners in separate triangles.
    const int triangles = 65537 / 3 + 1;
    for (int i = 0; i < triangles * 3; ++i) {
        big += "v " + std::to_string(i % 100) + " " + std::to_string(i / 100 % 100) + " 0\n";
    }
    for (int t = 0; t < triangles; ++t) {
        big += "f " + std::to_string(3 * t + 1) + " " + std::to_string(3 * t + 2) + " " +
               std::to_string(3 * t + 3) + "\n";
    }
    const struct {
        const char* name;
        std::string obj;
        nlohmann::json entry;
    } cases[] = {
        {"too many vertices", big, {{"uv", "none"}}},
        {"position out of range", "v 40 0 0\nv 0 0 0\nv 0 1 0\nf 1 2 3\n", {{"uv", "none"}}},
        {"no faces", "v 0 0 0\n", {{"uv", "none"}}},
        {"uv without vt", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n", nlohmann::json::object()},
        {"unknown stream type", MESH_QUAD_OBJ, {{"position", "double"}}},
        {"zero scale", MESH_QUAD_OBJ, {{"positionScale", 0}}},
    };
    for (const auto& c : cases) {
        EXPECT_THROW(MeshKind::build(c.obj, c.entry, c.name), BuildError) << c.name;
    }
}

// GL culls faces wound clockwise as seen: a face wound against its normals is
// drawn only from behind (a sky sphere seen from inside vanished that way).
TEST(MeshKind, EveryContentFaceIsWoundCounterClockwiseAboutItsNormals) {
    int meshes = 0;
    for (const auto& file : std::filesystem::directory_iterator(VX_CONTENT_DIR "/meshes")) {
        if (file.path().extension() != ".obj") {
            continue;
        }
        ++meshes;
        std::ifstream in(file.path());
        std::vector<std::array<double, 3>> positions, normals;
        std::string line;
        int faces = 0, against = 0;
        while (std::getline(in, line)) {
            std::istringstream words(line);
            std::string tag;
            words >> tag;
            std::array<double, 3> p{};
            if (tag == "v" || tag == "vn") {
                words >> p[0] >> p[1] >> p[2];
                (tag == "v" ? positions : normals).push_back(p);
                continue;
            }
            if (tag != "f") {
                continue;
            }
            // Newell's normal follows the corners' order; the normals' sum
            // says where the face should point.
            std::vector<std::array<double, 3>> corners;
            std::array<double, 3> winding{}, meant{};
            for (std::string corner; words >> corner;) {
                const size_t slash = corner.rfind('/');
                ASSERT_NE(slash, std::string::npos) << file.path() << ": a face without normals";
                corners.push_back(positions.at(std::stoul(corner) - 1));
                const auto& n = normals.at(std::stoul(corner.substr(slash + 1)) - 1);
                for (int k = 0; k < 3; ++k) {
                    meant[size_t(k)] += n[size_t(k)];
                }
            }
            for (size_t i = 0; i < corners.size(); ++i) {
                const auto& a = corners[i];
                const auto& b = corners[(i + 1) % corners.size()];
                winding[0] += (a[1] - b[1]) * (a[2] + b[2]);
                winding[1] += (a[2] - b[2]) * (a[0] + b[0]);
                winding[2] += (a[0] - b[0]) * (a[1] + b[1]);
            }
            ++faces;
            against += winding[0] * meant[0] + winding[1] * meant[1] + winding[2] * meant[2] < 0;
        }
        EXPECT_GT(faces, 0) << file.path();
        EXPECT_EQ(against, 0) << file.path() << ": faces wound against their normals";
    }
    EXPECT_GE(meshes, 10);
}

}  // namespace
