// respack's physics definitions and bikes table: a small body built into its
// definition row and sub-tables at the physics' widths (rest lengths, bone
// lengths and keyframe quaternions computed), the same bytes on every build,
// and a refusal naming the fault for each bad source.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <random>

#include "Manifest.h"
#include "PackBuilder.h"
#include "kinds/PhysicsKind.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using tools::respack::BuildError;
using tools::respack::Manifest;
using tools::respack::PackBuilder;
using tools::respack::Resource;
using tools::respack::SourceContext;

// Owns a randomly named directory for one test's sources, including the sine table that the
// physics files refer to. The destructor removes it with everything the test wrote.
class PhysicsSourceDir {
  public:
    PhysicsSourceDir() {
        path = fs::temp_directory_path() /
               ("respack-physics-" + std::to_string(std::random_device()()));
        fs::create_directories(path / "physics");
        std::ofstream sine(path / "sine.txt");
        // A quarter wave of 257 entries, both ends included: 1024 steps make a full turn, so entry
        // 0 is 0 and entry 256 is 1024.
        for (int i = 0; i <= 256; ++i) {
            sine << static_cast<int>(std::lround(1024.0 * std::sin(2.0 * M_PI * i / 1024.0)))
                 << "\n";
        }
    }
    ~PhysicsSourceDir() { fs::remove_all(path); }
    void write(const std::string& name, const json& value) const {
        std::ofstream(path / name) << value.dump(2);
    }
    fs::path path;
};

// A two-bone arm: three parts, two sticks, a root row and two bones, one
// animation of two frames.
json armBody() {
    // Positions are chosen for whole lengths: shoulder to elbow is (3072, 4096), which is 5120
    // long, and elbow to hand is 5120 along y. Other tests change copies of this body, so an edit
    // here moves the cells they expect.
    return json::parse(R"({
      "tables": {"parts": 300, "sticks": 301, "poses": 302, "meshes": 303, "planeConstraints": 304},
      "mainPart": "shoulder", "gravity": 10, "iterations": 4,
      "parts": [
        {"name": "shoulder", "position": [0, 0, 0], "weight": 2},
        {"name": "elbow", "position": [3072, 4096, 0], "flags": 8},
        {"name": "hand", "position": [3072, 9216, 0]}
      ],
      "sticks": [{"a": "shoulder", "b": "elbow"}, {"a": "elbow", "b": "hand", "stiffness": 512}],
      "poses": [
        {"name": "root", "x": ["shoulder", "elbow"], "z": "fixed-z"},
        {"name": "upper", "x": ["shoulder", "elbow"], "z": "fixed-z", "parent": "root"},
        {"name": "lower", "x": ["elbow", "hand"], "z": "fixed-z", "parent": "upper", "offset": [5120, 0, 0]}
      ],
      "meshes": [{"object": 0, "part": "elbow", "frame": "lower"}],
      "planeConstraints": [{"normal": [0, 1024, 0], "distance": 0, "parts": ["elbow", "hand"]}],
      "animations": {"table": 310, "rows": [
        {"keyframes": 311, "ticks": 20, "loop": 1, "flags": 2, "frames": [
          {"root": [0, 64, 0], "bones": {"upper": 90, "lower": 0}},
          {"bones": {"upper": 180, "lower": [90, 0, 0]}}
        ]}
      ]}
    })");
}

class PhysicsKind : public ::testing::Test {
  protected:
    // Writes the body and a bodies file whose two rows both use it, then parses a manifest with
    // resource 467 alone. The sub-tables are not in that manifest: they come back as further
    // resources under the ids the body names.
    std::vector<Resource> build(const json& body) {
        dir.write("physics/arm.json", body);
        dir.write("physics/bodies.json",
                  {{"sine", "../sine.txt"},
                   {"rows", {{{"body", "arm.json"}}, {{"body", "arm.json"}, {"restTicks", 7}}}}});
        json manifest = {
            {"resources", {{{"id", 467}, {"type", "physics"}, {"file", "physics/bodies.json"}}}}};
        return Manifest::parse(manifest, SourceContext{dir.path});
    }
    // Joins each run of big-endian bytes into one cell and narrows it to the signed type, so FF FF
    // read with 2 bytes gives -1. Meant for 2 and 4 bytes, the sizes used here; an incomplete cell
    // at the end is dropped.
    static std::vector<int64_t> cells(const Resource& r, int bytes) {
        std::vector<int64_t> out;
        const std::vector<uint8_t>& b = r.encoded.body;
        for (size_t i = 0; i + bytes <= b.size(); i += bytes) {
            int64_t v = 0;
            for (int k = 0; k < bytes; ++k) {
                v = (v << 8) | b[i + k];
            }
            out.push_back(bytes == 4 ? static_cast<int32_t>(v) : static_cast<int16_t>(v));
        }
        return out;
    }
    // The pointers lead into rs, so the vector must outlive the map and must not grow meanwhile.
    static std::map<int, const Resource*> byId(const std::vector<Resource>& rs) {
        std::map<int, const Resource*> m;
        for (const Resource& r : rs) {
            m[r.id] = &r;
        }
        return m;
    }
    static int width(const Resource& r) { return (r.encoded.header[0] << 8) | r.encoded.header[1]; }

    PhysicsSourceDir dir;
};

// Follows the arm from source to bytes: the definition row holds the ids of the sub-tables, and
// those are then read one by one. Part names have become row numbers by now: shoulder 0, elbow 1,
// hand 2.
TEST_F(PhysicsKind, BodyBuildsIntoItsRowAndSubTables) {
    std::vector<Resource> rs = build(armBody());
    auto m = byId(rs);
    ASSERT_EQ(m.size(), 8u);  // 467, parts, sticks, poses, meshes, planes, animations, keyframes
    std::vector<int64_t> rows = cells(*m.at(467), 4);
    ASSERT_EQ(width(*m.at(467)), 18);
    ASSERT_EQ(rows.size(), 36u);
    std::vector<int64_t> row0(rows.begin(), rows.begin() + 18);
    EXPECT_EQ(row0, (std::vector<int64_t>{300, 0, 301, 302, 303, 10, 0, 4, 0, 0, 0, 0, -1, -1, -1,
                                          304, -1, 310}));
    EXPECT_EQ(rows[18 + 9], 7);  // the second row's own rest ticks, the same tables
    EXPECT_EQ(rows[18 + 0], 300);

    EXPECT_EQ(width(*m.at(300)), 5);
    // Rows are five cells wide, so cell 5 opens the elbow's row and its column 3 is the flags.
    EXPECT_EQ(cells(*m.at(300), 4)[5 + 3], 8);  // elbow's flags
    // A 3-4-5 stick: 5120 squared >> 10.
    EXPECT_EQ(cells(*m.at(301), 4), (std::vector<int64_t>{0, 1, 25600, 1024, 1, 2, 25600, 512}));
    std::vector<int64_t> poses = cells(*m.at(302), 4);
    ASSERT_EQ(poses.size(), 33u);
    // The third row, lower: its x axis runs from part 1 to part 2, its computed length is 5120,
    // its parent is pose row 1 and the last three cells are its offset.
    EXPECT_EQ(std::vector<int64_t>(poses.begin() + 22, poses.end()),
              (std::vector<int64_t>{1, 2, 0, -1, 0, -4, 5120, 1, 5120, 0, 0}));
    // The parts become a bit mask: elbow is bit 1 and hand bit 2, so 2 + 4 = 6.
    EXPECT_EQ(cells(*m.at(304), 4), (std::vector<int64_t>{0, 1024, 0, 0, 1024, 6}));
    // Column 1 is the loop, column 3 the ticks, column 4 the keyframe table and column 5 the
    // flags.
    EXPECT_EQ(cells(*m.at(310), 4), (std::vector<int64_t>{2, 1, 1, 20, 311, 2}));
    // Frame-major records: root, upper, lower. 90 degrees about z is
    // (724, 0, 0, 724); 180 about z (0, 0, 0, 1024); 90 about x (724, 724, 0, 0).
    EXPECT_EQ(width(*m.at(311)), 6);
    // In each record the second cell is the pose row, and a bone's last four cells are w, x, y, z.
    // A root record has its offset in the last three instead, 0, 64, 0 in frame 0; frame 1 gives
    // no root and gets zeros.
    EXPECT_EQ(
        cells(*m.at(311), 2),
        (std::vector<int64_t>{0, 0, 0, 0, 64, 0, 0, 1, 724, 0, 0, 724,  0, 2, 1024, 0,   0, 0,
                              0, 0, 0, 0, 0,  0, 0, 1, 0,   0, 0, 1024, 0, 2, 724,  724, 0, 0}));
}

TEST_F(PhysicsKind, BuildsAreByteForByteTheSame) {
    PackBuilder::Bundle first = PackBuilder::build(build(armBody()));
    PackBuilder::Bundle second = PackBuilder::build(build(armBody()));
    EXPECT_EQ(first, second);
}

// A quaternion holds the cosine and sine of half the angle, scaled by 1024: 30 degrees about z
// gives cos 15 = 989 and sin 15 = 265. In table steps 15 degrees is 42.67, between entries 42
// (261) and 43 (267), so taking the nearest entry would miss 265.
TEST_F(PhysicsKind, DegreesBecomeQuaternionsWithIntegersOnly) {
    std::vector<int64_t> sine;
    for (int i = 0; i <= 256; ++i) {
        sine.push_back(std::lround(1024.0 * std::sin(2.0 * M_PI * i / 1024.0)));
    }
    using K = tools::respack::PhysicsKind;
    EXPECT_EQ(K::quaternionFromDegrees(sine, 0, 0, 0), (std::array<int32_t, 4>{1024, 0, 0, 0}));
    EXPECT_EQ(K::quaternionFromDegrees(sine, 0, 0, 30), (std::array<int32_t, 4>{989, 0, 0, 265}));
    EXPECT_EQ(K::quaternionFromDegrees(sine, 0, 0, -90), (std::array<int32_t, 4>{724, 0, 0, -724}));
    EXPECT_EQ(K::quaternionFromDegrees(sine, 0, 90, 0), (std::array<int32_t, 4>{724, 0, 724, 0}));
}

// Each case spoils one thing in a fresh copy of the arm, so no damage carries over to the next.
// The fault text need only be a part of the message.
TEST_F(PhysicsKind, BadSourcesAreRefusedWithTheirFault) {
    struct Case {
        const char* fault;
        std::function<void(json&)> damage;
    } cases[] = {
        {"names no part", [](json& b) { b["sticks"][0]["b"] = "knee"; }},
        {"to itself", [](json& b) { b["sticks"][0]["b"] = "shoulder"; }},
        {"names no part", [](json& b) { b["mainPart"] = "wrist"; }},
        {"stiffness", [](json& b) { b["sticks"][1]["stiffness"] = 2000; }},
        {"needs a name of its own", [](json& b) { b["parts"][2]["name"] = "elbow"; }},
        {"names no frame row", [](json& b) { b["meshes"][0]["frame"] = "wrist"; }},
        {"must come before it", [](json& b) { b["poses"][1]["parent"] = "lower"; }},
        {"unknown axis word", [](json& b) { b["poses"][0]["z"] = "up"; }},
        {"gives no id for \"parts\"", [](json& b) { b["tables"].erase("parts"); }},
        {"is used twice", [](json& b) { b["tables"]["sticks"] = 300; }},
        {"has no rows", [](json& b) { b["tables"]["virtualParts"] = 320; }},
        {"plane constraint parts",
         [](json& b) { b["planeConstraints"][0]["parts"] = json::array(); }},
        {"beyond the 32",
         [](json& b) {
             // Three parts are there already, so p30 becomes part 33, past bits 0 to 31 of the
             // mask.
             for (int i = 0; i < 31; ++i) {
                 b["parts"].push_back({{"name", "p" + std::to_string(i)}, {"position", {0, 0, 0}}});
             }
             b["planeConstraints"][0]["parts"] = {"p30"};
         }},
        {"root, not a bone",
         [](json& b) { b["animations"]["rows"][0]["frames"][0]["bones"]["root"] = 0; }},
        {"same bones as frame 0",
         [](json& b) { b["animations"]["rows"][0]["frames"][1]["bones"].erase("lower"); }},
        {"needs parts on its x axis",
         [](json& b) {
             b["poses"].push_back({{"name", "look"}, {"x", "world-x"}, {"parent", "upper"}});
             // Every frame is given the new bone too, so that its axis is at fault and not a frame
             // that leaves it out.
             for (auto& f : b["animations"]["rows"][0]["frames"]) {
                 f["bones"]["look"] = 0;
             }
         }},
        {"root",
         [](json& b) {
             // Keyframe cells are signed 16-bit, so 40000 is past the largest value, 32767.
             b["animations"]["rows"][0]["frames"][0]["root"] = {0, 40000, 0};
         }},
        {"ticks", [](json& b) { b["animations"]["rows"][0]["ticks"] = 0; }},
        {"needs parts", [](json& b) { b["parts"] = json::array(); }},
    };
    for (const Case& c : cases) {
        json body = armBody();
        c.damage(body);
        try {
            build(body);
            ADD_FAILURE() << "accepted: " << c.fault;
        } catch (const BuildError& e) {
            EXPECT_NE(std::string(e.what()).find(c.fault), std::string::npos) << e.what();
        }
    }
}

TEST_F(PhysicsKind, BikesTableRefusesATopSpeedOfZeroOrLess) {
    auto bikes = [&](int64_t topSpeed, int64_t acceleration) {
        dir.write("bikes.json", {{"bikes",
                                  {{{"name", 3},
                                    {"meshes", 404},
                                    {"ghostMeshes", 405},
                                    {"acceleration", acceleration},
                                    {"topSpeed", topSpeed},
                                    {"wheelieAssist", 300}}}}});
        json manifest = {{"resources", {{{"id", 353}, {"type", "bikes"}, {"file", "bikes.json"}}}}};
        return Manifest::parse(manifest, SourceContext{dir.path});
    };
    std::vector<Resource> ok = bikes(12000, 1200);
    ASSERT_EQ(ok.size(), 1u);
    EXPECT_EQ(cells(ok[0], 4), (std::vector<int64_t>{3, 404, 405, 1200, 12000, 300}));
    // The pairs are top speed, then acceleration. The last has a good top speed, so there it is
    // the negative acceleration that is refused.
    for (auto [top, accel] : {std::pair<int64_t, int64_t>{0, 1200}, {-5, 1200}, {100, -1}}) {
        EXPECT_THROW(bikes(top, accel), BuildError) << top << " " << accel;
    }
}

// The arm with the rider's thirty animation rows: row 0 with frames, the
// rest reusing its keyframes; the ride-ending rows 0 and 24 to 29 flagged 2.
json armWithRiderAnimations() {
    json body = armBody();
    json& rows = body["animations"]["rows"];
    // These rows give no frames and name table 311, which row 0 fills. Row 5 gets 15 ticks against
    // row 0's 20, so a test can see that a row keeps its own.
    for (int i = 1; i < 30; ++i) {
        rows.push_back({{"keyframes", 311}, {"ticks", 10 + i}, {"flags", i >= 24 ? 2 : 0}});
    }
    return body;
}

// Three flag rules show in the cases. Flag 2 belongs to rows 0 and 24 to 29: it is refused on row
// 3 and demanded on row 27. Flag 4 needs flag 2 beside it, so 6 and 7 pass on row 28 while 4 fails
// even on row 29. A bit above 4, such as 8, is refused.
TEST_F(PhysicsKind, TrickAnimationsShareKeyframesAndKeepTheFlagRules) {
    std::vector<Resource> rs = build(armWithRiderAnimations());
    std::vector<int64_t> table = cells(*byId(rs).at(310), 4);
    ASSERT_EQ(table.size(), 30u * 6);
    // No loop was given for this row, and column 1 comes out as 2 where row 0 has its loop of 1.
    EXPECT_EQ((std::vector<int64_t>(table.begin() + 6 * 5, table.begin() + 6 * 6)),
              (std::vector<int64_t>{2, 2, 1, 15, 311, 0}));  // row 5: row 0's two frames
    struct Case {
        int row, flags;
        const char* fault;  // nullptr: accepted
    } cases[] = {
        {5, 1, nullptr},           {28, 7, nullptr},           {5, 4, "must end the ride"},
        {28, 6, nullptr},          {3, 2, "finish animation"}, {3, 3, "finish animation"},
        {0, 0, "needs flag 2"},    {27, 1, "needs flag 2"},    {29, 4, "must end the ride"},
        {7, 8, "only 1, 2 and 4"},
    };
    for (const Case& c : cases) {
        json body = armWithRiderAnimations();
        body["animations"]["rows"][c.row]["flags"] = c.flags;
        // A null fault must leave the loop body here: the check below would search the message for
        // it.
        if (c.fault == nullptr) {
            EXPECT_NO_THROW(build(body)) << c.row << " " << c.flags;
            continue;
        }
        try {
            build(body);
            ADD_FAILURE() << "accepted row " << c.row << " flags " << c.flags;
        } catch (const BuildError& e) {
            EXPECT_NE(std::string(e.what()).find(c.fault), std::string::npos) << e.what();
        }
    }
    json unknown = armWithRiderAnimations();
    unknown["animations"]["rows"][4]["keyframes"] = 312;
    EXPECT_THROW(build(unknown), BuildError);
}

TEST_F(PhysicsKind, TricksTableTakesTwentyTricksScoringOneToThreeOrNothing) {
    // Makes a good list of twenty and lets the caller change the document before it is written.
    // The manifest holds no physics resource, so animations 4 to 23 are accepted with no rider to
    // compare them with.
    auto tricks = [&](const std::function<void(json&)>& change) {
        json list = json::array();
        for (int t = 0; t < 20; ++t) {
            list.push_back({{"name", 300 + t},
                            {"gesture", 430 + t},
                            {"overlay", -1},
                            {"icon", -1},
                            {"animation", 4 + t},
                            {"points", 1 + t % 3},
                            {"camera", 0},
                            {"keys", {2, 4, t}}});
        }
        json document = {{"tricks", list}};
        change(document);
        dir.write("tricks.json", document);
        json manifest = {
            {"resources", {{{"id", 326}, {"type", "tricks"}, {"file", "tricks.json"}}}}};
        return Manifest::parse(manifest, SourceContext{dir.path});
    };
    // -1 stands for a trick that scores nothing, unlike 0, which is refused below.
    std::vector<Resource> ok = tricks([](json& d) { d["tricks"][18]["points"] = -1; });
    ASSERT_EQ(ok.size(), 1u);
    std::vector<int64_t> table = cells(ok[0], 4);
    ASSERT_EQ(table.size(), 200u);
    EXPECT_EQ(width(ok[0]), 10);
    // Row 7: name 300 + 7, gesture 430 + 7, animation 4 + 7, points 1 + 7 % 3 = 2, and the three
    // keys in the last columns.
    EXPECT_EQ((std::vector<int64_t>(table.begin() + 10 * 7, table.begin() + 10 * 8)),
              (std::vector<int64_t>{307, 437, -1, -1, 11, 2, 0, 2, 4, 7}));
    EXPECT_EQ(table[10 * 18 + 5], -1);
    // In order: points of 0, 4 and 1000, a list of nineteen, a list of twenty-one, two keys in
    // place of three, a negative animation and a missing field.
    const std::function<void(json&)> refused[] = {
        [](json& d) { d["tricks"][3]["points"] = 0; },
        [](json& d) { d["tricks"][3]["points"] = 4; },
        [](json& d) { d["tricks"][3]["points"] = 1000; },
        [](json& d) { d["tricks"].erase(19); },
        [](json& d) { d["tricks"].push_back(d["tricks"][0]); },
        [](json& d) {
            d["tricks"][0]["keys"] = {1, 2};
        },
        [](json& d) { d["tricks"][0]["animation"] = -1; },
        [](json& d) { d["tricks"][0].erase("gesture"); },
    };
    for (size_t i = 0; i < std::size(refused); ++i) {
        EXPECT_THROW(tricks(refused[i]), BuildError) << "case " << i;
    }
}

TEST_F(PhysicsKind, ATrickMustNameAnAnimationOfTheRidersDefinition) {
    // Definition row 2 is the rider; its body has 30 animations.
    dir.write("physics/arm.json", armWithRiderAnimations());
    dir.write("physics/bodies.json",
              {{"sine", "../sine.txt"},
               {"rows", {{{"body", "arm.json"}}, {{"body", "arm.json"}}, {{"body", "arm.json"}}}}});
    // Trick 5 alone takes the tested number; the others use animations the rider has. Both
    // resources are in one manifest so that the tricks can be checked against the rider's count.
    auto withAnimation = [&](int64_t animation) {
        json list = json::array();
        for (int t = 0; t < 20; ++t) {
            list.push_back({{"name", 300 + t},
                            {"gesture", 430 + t},
                            {"overlay", -1},
                            {"icon", -1},
                            {"animation", t == 5 ? animation : 4 + t},
                            {"points", 1},
                            {"camera", 0},
                            {"keys", {2, 4, 6}}});
        }
        dir.write("tricks.json", {{"tricks", list}});
        json manifest = {{"resources",
                          {{{"id", 467}, {"type", "physics"}, {"file", "physics/bodies.json"}},
                           {{"id", 326}, {"type", "tricks"}, {"file", "tricks.json"}}}}};
        return Manifest::parse(manifest, SourceContext{dir.path});
    };
    // Numbers run from 0, so 29 is the last of the thirty and 30 the first past the end.
    EXPECT_NO_THROW(withAnimation(29));
    try {
        withAnimation(30);
        ADD_FAILURE() << "animation 30 of 30 accepted";
    } catch (const BuildError& e) {
        EXPECT_NE(
            std::string(e.what()).find("trick 5: \"animation\" 30 is not one of the rider's 30"),
            std::string::npos)
            << e.what();
    }
}

}  // namespace
