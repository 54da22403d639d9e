// respack: manifests built into bundles and read back through core::RM cell
// for cell, repeatable builds, the refusals of bad manifests, and the game's
// own content (the sine table).
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <random>

#include "Manifest.h"
#include "MemoryBundle.h"
#include "PackBuilder.h"
#include "core/RM.h"
#include "java/io/AppPaths.h"

namespace {

namespace fs = std::filesystem;
using core::RM;
using testsupport::MemoryBundle;
using tools::respack::BuildError;
using tools::respack::Manifest;
using tools::respack::PackBuilder;
using tools::respack::SourceContext;

// A randomly named directory that lives as long as the object; the destructor removes it and its
// contents.
class TempDir {
  public:
    TempDir() {
        path =
            fs::temp_directory_path() / ("respack-test-" + std::to_string(std::random_device()()));
        fs::create_directories(path);
    }
    ~TempDir() { fs::remove_all(path); }
    void write(const std::string& name, const std::string& text) const {
        std::ofstream(path / name, std::ios::binary) << text;
    }
    fs::path path;
};

std::vector<int64_t> sequence(int count, int64_t start, int64_t step) {
    std::vector<int64_t> v;
    for (int i = 0; i < count; ++i) {
        v.push_back(start + i * step);
    }
    return v;
}

nlohmann::json tableEntry(int id, const char* type, int width, const std::vector<int64_t>& cells) {
    return {{"id", id}, {"type", type}, {"width", width}, {"values", cells}};
}

// The resources of the round trip: every element type, blobs in the long
// length form, plain and compressed, two sub-packs (pack 0 read before the
// main pack) and own files.
struct RoundTrip {
    TempDir dir;
    nlohmann::json manifest;
    std::map<int, std::vector<int64_t>> cells;  // id -> expected cells
    std::map<int, int> widths;
    std::vector<uint8_t> bigBlob;

    RoundTrip() {
        // The seed is fixed so that two RoundTrip objects hold the same blob;
        // BuildsAreByteForByteRepeatable compares bundles built from separate ones.
        std::mt19937 random(11);
        bigBlob.resize(70000);
        // 70000 bytes are more than a 16-bit length can count. Runs of 300 equal bytes give the
        // compression something to shrink, with a random byte at each multiple of 97 to break them
        // up.
        for (size_t i = 0; i < bigBlob.size(); ++i) {
            bigBlob[i] = static_cast<uint8_t>(i % 97 == 0 ? random() : i / 300);
        }
        // The first four bytes are read back as the blob's size: 01 02 is width 0x0102 and 00 40
        // is height 0x0040.
        bigBlob[0] = 0x01, bigBlob[1] = 0x02, bigBlob[2] = 0x00, bigBlob[3] = 0x40;
        std::ofstream(dir.path / "big.bin", std::ios::binary)
            .write(reinterpret_cast<const char*>(bigBlob.data()),
                   static_cast<std::streamsize>(bigBlob.size()));
        // Covers what a cell file may hold: a comment, commas and blanks as separators, negative
        // and hexadecimal numbers. 0xffffffff is taken as a 32-bit pattern and comes back as -1.
        dir.write("ints.txt", "# a comment line\n1, -2, 0x7fffffff\n-2147483648 0xffffffff 6\n");

        // Records the width and expected cells of an entry and appends it to the manifest. The
        // blobs go in without it, since they have no cells to compare; the reading test checks
        // them separately.
        auto add = [&](nlohmann::json entry, std::vector<int64_t> expected) {
            int id = entry["id"];
            widths[id] = entry["width"];
            cells[id] = std::move(expected);
            manifest["resources"].push_back(entry);
        };
        // Runs from -128 to 124, so the sign of a byte must survive. The unsigned tables after it
        // hold 255 and 65535, which a signed read would turn into -1.
        add(tableEntry(40, "byte", 4, sequence(8, -128, 36)), sequence(8, -128, 36));
        add(tableEntry(41, "ubyte", 2, {0, 255, 128, 7}), {0, 255, 128, 7});
        auto shorts = sequence(600, -30000, 100);
        auto s = tableEntry(42, "short", 20, shorts);
        s["compress"] = true;
        add(s, shorts);
        add(tableEntry(43, "ushort", 3, {0, 65535, 40000}), {0, 65535, 40000});
        add({{"id", 44}, {"type", "int"}, {"width", 3}, {"file", "ints.txt"}, {"compress", true}},
            {1, -2, 0x7fffffff, INT32_MIN, -1, 6});
        manifest["resources"].push_back({{"id", 45},
                                         {"name", "big-blob"},
                                         {"type", "blob"},
                                         {"file", "big.bin"},
                                         {"compress", true}});
        // Cells naming an entry hold its id.
        dir.write("named.txt", "1, big-blob  # a name\nbig-blob -3\n");
        add({{"id", 47}, {"type", "short"}, {"width", 2}, {"file", "named.txt"}}, {1, 45, 45, -3});
        add({{"id", 48}, {"type", "int"}, {"width", 2}, {"values", {7, "big-blob"}}}, {7, 45});
        // Columns that must name resources accept every row that does.
        add({{"id", 49},
             {"type", "int"},
             {"width", 2},
             {"values", {7, "big-blob", 8, 48}},
             {"tableColumns", {1}}},
            {7, 45, 8, 48});
        // The size of a blob-wh comes from the entry and not from its bytes, so these five bytes
        // are read back as 320 by 480.
        manifest["resources"].push_back({{"id", 46},
                                         {"type", "blob-wh"},
                                         {"width", 320},
                                         {"height", 480},
                                         {"hex", "00 01 02 03 04"}});
        // Packs 0 and 3, with a compressed member each.
        auto boot = tableEntry(50, "int", 2, sequence(64, 5, 3));
        boot["place"] = "subpack", boot["subpack"] = 0, boot["compress"] = true;
        add(boot, sequence(64, 5, 3));
        auto boot2 = tableEntry(51, "short", 1, {9});
        boot2["place"] = "subpack", boot2["subpack"] = 0;
        add(boot2, {9});
        // The middle member alone is compressed, between two plain ones in the same pack. Values
        // reach 39062 (62 + 39 x 1000), beyond the signed 16-bit range.
        for (int id : {60, 61, 62}) {
            auto member = tableEntry(id, "ushort", 2, sequence(40, id, 1000));
            member["place"] = "subpack", member["subpack"] = 3;
            member["compress"] = id == 61;
            add(member, sequence(40, id, 1000));
        }
        // Entries placed as files stay out of the packs and become r70.bin and r215.bin, one
        // compressed and one plain.
        auto own = tableEntry(70, "int", 4, sequence(16, -8, 1));
        own["place"] = "file", own["compress"] = true;
        add(own, sequence(16, -8, 1));
        auto own2 = tableEntry(215, "short", 1, {0, 6, 13});
        own2["place"] = "file";
        add(own2, {0, 6, 13});
    }

    // Parses the manifest and reads the source files on every call, so two calls are two separate
    // builds.
    PackBuilder::Bundle build() const {
        return PackBuilder::build(Manifest::parse(manifest, SourceContext{dir.path}));
    }
};

void serve(const PackBuilder::Bundle& bundle) {
    MemoryBundle::install(MemoryBundle::Files(bundle.begin(), bundle.end()));
}

void loadMainPack() {
    // RM::load works in steps and returns true while it wants another call. The limit of 1000
    // turns a loader that never ends into a failed isLoaded check instead of a hang.
    for (int calls = 0; calls < 1000 && RM::load(); ++calls) {
    }
}

class RespackTest : public ::testing::Test {
  protected:
    // Installs an empty bundle, so that one test's files do not reach the next.
    void TearDown() override { MemoryBundle::install({}); }
};

// The order matters: serve the files, preload sub-pack 0, then load the main pack. The last check
// counts how often g0.bin was opened and so shows that loading the main pack did not read it
// again.
TEST_F(RespackTest, BuiltBundleReadsBackCellForCell) {
    RoundTrip trip;
    PackBuilder::Bundle bundle = trip.build();
    std::vector<std::string> names;
    for (const auto& [name, bytes] : bundle) {
        names.push_back(name);
    }
    // Bundle names come out in text order, which puts r215 before r70. Sub-packs are g files, own
    // files are r files, and the other entries share res.bin.
    EXPECT_EQ(names,
              (std::vector<std::string>{"g0.bin", "g3.bin", "r215.bin", "r70.bin", "res.bin"}));
    serve(bundle);
    RM::preloadPack(0);
    loadMainPack();
    ASSERT_TRUE(RM::isLoaded());
    ASSERT_FALSE(RM::loadFailed());

    // Cells are compared row by row: with width 4, cell 6 is row 1, column 2.
    for (const auto& [id, expected] : trip.cells) {
        int width = trip.widths.at(id);
        ASSERT_NE(RM::get(id), nullptr) << id;  // own files are read on first use
        ASSERT_EQ(RM::getWidth(id), width) << id;
        ASSERT_EQ(RM::getHeight(id), static_cast<int>(expected.size()) / width) << id;
        for (size_t k = 0; k < expected.size(); ++k) {
            int row = static_cast<int>(k) / width;
            int column = static_cast<int>(k) % width;
            ASSERT_EQ(RM::getValue(id, row, column), static_cast<int32_t>(expected[k]))
                << "resource " << id << " cell " << k;
        }
    }
    auto blob = RM::getBytes(45);
    ASSERT_NE(blob, nullptr);
    ASSERT_EQ(blob->length, static_cast<int>(trip.bigBlob.size()));
    EXPECT_TRUE(std::equal(trip.bigBlob.begin(), trip.bigBlob.end(),
                           reinterpret_cast<uint8_t*>(blob->data)));
    EXPECT_EQ(RM::getWidth(45), 0x0102);
    EXPECT_EQ(RM::getHeight(45), 0x0040);
    EXPECT_EQ(RM::getBytes(46)->length, 5);
    EXPECT_EQ(RM::getWidth(46), 320);
    EXPECT_EQ(RM::getHeight(46), 480);
    EXPECT_EQ(MemoryBundle::opens("g0.bin"), 1) << "read before the main pack, it stays";
}

TEST_F(RespackTest, BuildsAreByteForByteRepeatable) {
    RoundTrip trip;
    EXPECT_EQ(trip.build(), trip.build());

    // Two instances with two source directories: a path that found its way into the output would
    // show up as a difference.
    TempDir first, second;
    PackBuilder::write(trip.build(), first.path);
    // Put there before the write; a bundle directory that kept it would list six files.
    second.write("r99.bin", "stale");
    PackBuilder::write(RoundTrip().build(), second.path);
    std::vector<std::string> listed;
    for (const auto& entry : fs::directory_iterator(second.path)) {
        std::string name = entry.path().filename().string();
        listed.push_back(name);
        std::ifstream a(first.path / name, std::ios::binary);
        std::ifstream b(entry.path(), std::ios::binary);
        std::string textA((std::istreambuf_iterator<char>(a)), std::istreambuf_iterator<char>());
        std::string textB((std::istreambuf_iterator<char>(b)), std::istreambuf_iterator<char>());
        EXPECT_EQ(textA, textB) << name;
    }
    EXPECT_EQ(listed.size(), 5u) << "the stale r99.bin is removed";
}

// Every manifest runs through parse and then build, so either step may do the refusing. Some cases
// turn on a range: 200 does not fit a signed byte, whose largest value is 127. Others turn on a
// clash: a sub-pack with index 3 rules out an entry with id 3.
TEST_F(RespackTest, RefusesWhatTheLoaderWouldRefuse) {
    struct Case {
        const char* what;
        nlohmann::json entries;
        const char* message;
    } cases[] = {
        {"id 471", {tableEntry(471, "byte", 1, {1})}, "\"id\" must be"},
        {"id twice", {tableEntry(40, "byte", 1, {1}), tableEntry(40, "byte", 1, {1})}, "twice"},
        {"unknown type", {{{"id", 1}, {"type", "float"}}}, "unknown type"},
        {"misspelt field", {{{"id", 1}, {"type", "byte"}, {"widht", 1}}}, "unknown field"},
        {"width beyond the header", {tableEntry(1, "byte", 40000, {1})}, "\"width\""},
        {"byte out of range", {tableEntry(1, "byte", 1, {200})}, "outside the byte range"},
        {"cells and size disagree",
         {{{"id", 1}, {"type", "short"}, {"width", 2}, {"height", 2}, {"values", {1, 2, 3}}}},
         "cells given"},
        {"blob under four bytes", {{{"id", 1}, {"type", "blob"}, {"hex", "0102"}}}, "four"},
        {"odd hex", {{{"id", 1}, {"type", "blob"}, {"hex", "010"}}}, "odd"},
        {"sub-pack 32",
         {{{"id", 40},
           {"type", "byte"},
           {"width", 1},
           {"values", {1}},
           {"place", "subpack"},
           {"subpack", 32}}},
         "\"subpack\" must be"},
        {"id taken by a sub-pack index",
         {tableEntry(3, "byte", 1, {1}),
          {{"id", 40},
           {"type", "byte"},
           {"width", 1},
           {"values", {1}},
           {"place", "subpack"},
           {"subpack", 3}}},
         "is the index of sub-pack 3"},
        {"unknown place", {{{"id", 1}, {"type", "byte"}, {"place", "elsewhere"}}}, "\"place\""},
        {"missing file",
         {{{"id", 1}, {"type", "byte"}, {"width", 1}, {"file", "nope.txt"}}},
         "cannot read"},
        {"a file cell naming no entry",
         {{{"id", 1}, {"type", "int"}, {"width", 2}, {"file", "misnamed.txt"}}},
         "resource 1: misnamed.txt line 3 (row 1): no manifest entry named \"no-such-mesh\""},
        {"a value naming no entry",
         {{{"id", 1}, {"type", "int"}, {"width", 2}, {"values", {1, 2, 3, "no-such-mesh"}}}},
         "resource 1: \"values\" (row 1): no manifest entry named \"no-such-mesh\""},
        {"a level row without its limits",
         {tableEntry(2, "int", 1, {0}),
          {{"id", 1},
           {"type", "int"},
           {"width", 2},
           {"values", {2, 2, 2, -1}},
           {"tableColumns", {1}}}},
         "resource 1: column 1 (row 1): -1 names no resource"},
        {"a resource column outside the width",
         {{{"id", 1}, {"type", "int"}, {"width", 2}, {"values", {1, 1}}, {"tableColumns", {2}}}},
         "\"tableColumns\" holds a column outside"},
    };
    TempDir dir;
    dir.write("misnamed.txt", "1 2\n# the second row\n3 no-such-mesh\n");
    for (const Case& c : cases) {
        // A list of one entry written in braces is the entry itself under some
        // compilers (clang): put it back in a list.
        nlohmann::json entries =
            c.entries.is_array() ? c.entries : nlohmann::json::array({c.entries});
        nlohmann::json manifest = {{"resources", entries}};
        try {
            PackBuilder::build(Manifest::parse(manifest, SourceContext{dir.path}));
            ADD_FAILURE() << c.what << ": accepted";
        } catch (const BuildError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos)
                << c.what << ": " << e.what();
        }
    }
}

// A level row as the level table holds it: limits (column 0), a light
// gradient (column 1, -1 none) and an effect table (column 2, -1 none).
nlohmann::json levelTableEntry(int64_t limits, int64_t gradient, int64_t effects) {
    // With tableColumns, column 0 has to name a resource. With optionalTables, column 2 may be -1
    // but otherwise needs a table 7 wide. The course pair takes column 0 as the limits and column
    // 1 as the gradient.
    return {{"id", 1},
            {"type", "int"},
            {"width", 3},
            {"values", {limits, gradient, effects}},
            {"tableColumns", {0}},
            {"optionalTables", {{"2", 7}}},
            {"course", {0, 1}}};
}

// A gradient needs an even number of colours: 2 pass, 1 and 3 are refused. With -1 there is no
// gradient or effect table to check, and the level is accepted.
TEST_F(RespackTest, LevelsNeedACourseAndAGradientTheLightingCanFollow) {
    // These limits run from -100 to 900, a course 1000 long; flatLimits start and end at 300, so
    // the length is 0. The triggers are two rows of seven, the width that column 2 asks for.
    const nlohmann::json limits = tableEntry(2, "int", 1, {-100, 900});
    const nlohmann::json flatLimits = tableEntry(2, "int", 1, {300, 300});
    const nlohmann::json triggers = tableEntry(4, "int", 7, sequence(14, 0, 1));
    struct Case {
        const char* what;
        nlohmann::json entries;
        const char* message;  // null: accepted
    } cases[] = {
        {"a gradient of two lights",
         {limits, tableEntry(3, "int", 2, {1, 2}), triggers, levelTableEntry(2, 3, 4)},
         nullptr},
        {"no gradient, no effects", {limits, levelTableEntry(2, -1, -1)}, nullptr},
        {"a gradient of one colour",
         {limits, tableEntry(3, "int", 1, {0xFFFFFF}), levelTableEntry(2, 3, -1)},
         "column 1 (row 0): a light gradient needs an even number of colours, at least 2 (1 "
         "given)"},
        {"an odd gradient",
         {limits, tableEntry(3, "int", 3, {1, 2, 3}), levelTableEntry(2, 3, -1)},
         "(3 given)"},
        {"a course of no length",
         {flatLimits, levelTableEntry(2, -1, -1)},
         "column 0 (row 0): the track limits make a course of no length"},
        {"a gradient naming a blob",
         {limits, {{"id", 3}, {"type", "blob"}, {"hex", "00000000"}}, levelTableEntry(2, 3, -1)},
         "3 names no int table"},
        {"effect rows of another width",
         {limits, tableEntry(4, "int", 3, {1, 2, 3}), levelTableEntry(2, -1, 4)},
         "column 2 (row 0): table 4 has rows of 3, not 7"},
    };
    TempDir dir;
    for (const Case& c : cases) {
        nlohmann::json manifest = {{"resources", c.entries}};
        try {
            PackBuilder::build(Manifest::parse(manifest, SourceContext{dir.path}));
            // Reached when the build went through, which is right only for the cases with a null
            // message.
            EXPECT_EQ(c.message, nullptr) << c.what << ": accepted";
        } catch (const BuildError& e) {
            // Must be fatal: the search below would otherwise be given a null message.
            ASSERT_NE(c.message, nullptr) << c.what << ": " << e.what();
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos)
                << c.what << ": " << e.what();
        }
    }
}

TEST_F(RespackTest, ContentSineTableFollowsItsRule) {
    auto bundle = PackBuilder::build(Manifest::read(fs::path(VX_CONTENT_DIR) / "manifest.json"));
    serve(bundle);
    loadMainPack();
    ASSERT_TRUE(RM::isLoaded());
    auto sine = RM::getShorts(215);
    ASSERT_NE(sine, nullptr);
    ASSERT_EQ(sine->length, 257);
    // A quarter of the wave with both ends, hence 257 entries. Adding 0.5 before floor rounds to
    // the nearest: entry 1 is 6.28 and becomes 6, entry 2 is 12.57 and becomes 13.
    for (int i = 0; i <= 256; ++i) {
        double exact = 1024.0 * std::sin(2.0 * M_PI * i / 1024.0);
        ASSERT_EQ((*sine)[i], static_cast<short>(std::floor(exact + 0.5))) << i;
    }
}

TEST_F(RespackTest, BuildTreeBundleLoadsThroughTheFileLayer) {
    TempDir documents;
    // With the memory bundle empty, the packs have to come from the directory set on the next
    // line.
    MemoryBundle::install({});
    setAppPaths(VX_BUNDLE_DIR, documents.path.c_str());
    loadMainPack();
    EXPECT_TRUE(RM::isLoaded());
    auto sine = RM::getShorts(215);
    ASSERT_NE(sine, nullptr);
    EXPECT_EQ(sine->length, 257);
    EXPECT_EQ((*sine)[256], 1024);
    // The paths are replaced while the documents directory still exists; its destructor removes it
    // when the test returns.
    setAppPaths(nullptr, nullptr);
}

}  // namespace
