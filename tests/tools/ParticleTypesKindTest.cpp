// The particle-type kind refuses each row the particle pool or the drawing
// would divide by or index with unchecked, and writes good rows as a 25-wide
// int table.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "kinds/ParticleTypesKind.h"

namespace {

using tools::respack::BuildError;
using tools::respack::ParticleTypesKind;
using tools::respack::SourceContext;

namespace fs = std::filesystem;

// One type row: sprite 0, life 2 ticks, burst 1, no trail, no animation;
// fields replaced by (column, value) pairs.
std::string particleKindRow(std::initializer_list<std::pair<int, long long>> changes) {
    // Column 2 is the life at 1024 to the tick, so 2048 is two ticks. Column 3 is the burst,
    // column 10 the colour-animation table and column 14 the trail type.
    long long c[25] = {0, 0,  2048, 1,    1024, 1024, -1, -1, -1, -1, -1, 0, 0,
                       0, -1, 0,    1024, 1024, 0,    0,  0,  0,  0,  0,  0};
    for (auto [column, value] : changes) {
        c[column] = value;
    }
    std::string row;
    for (long long v : c) {
        row += std::to_string(v) + " ";
    }
    return row + "\n";
}

// Apart from the short file, each bad row differs from the good one in one column, so the expected
// message pins the check on that column. The good rows at the end show that the limits are not too
// strict.
TEST(ParticleTypesKind, RowsThePoolCannotUseAreRefusedWithTheirFault) {
    const fs::path dir = fs::temp_directory_path() / "vaultrix-particle-kind";
    fs::remove_all(dir);
    fs::create_directories(dir);
    // One row of six cells, so sprite 0 is the sole valid index: 1 and -1 are both refused below.
    const nlohmann::json sprites = {
        {"type", "int"}, {"width", 6}, {"values", {1, 0, 0, 2048, 0, 0}}};
    const nlohmann::json colours = {{"type", "int"}, {"width", 1}, {"values", {-1}}};
    SourceContext source{dir};
    // The entries point at the two JSON tables, which must outlive the context. No entry has id
    // 358, so the case naming it finds no table.
    source.entries = {{357, "sprites", "int", &sprites}, {359, "colours", "int", &colours}};
    struct Case {
        std::string text;
        const char* message;
    };
    const Case cases[] = {
        {particleKindRow({{2, 0}}), "life 0"},
        {particleKindRow({{2, -1024}}), "life -1024"},
        {particleKindRow({{2, 1500}}), "life 1500 is not a whole number of ticks"},
        {particleKindRow({{0, 1}}), "sprite row 1"},
        {particleKindRow({{0, -1}}), "sprite row -1"},
        {particleKindRow({{3, 0}}), "burst size 0"},
        {particleKindRow({{3, -300}}), "burst size -300"},
        {particleKindRow({{14, 1}}), "trail type 1"},
        {particleKindRow({{14, -2}}), "trail type -2"},
        {particleKindRow({{10, 358}}), "colour-animation table 358"},
        {particleKindRow({}) + particleKindRow({{2, 0}}), "type 1: life 0"},
        {"1 2 3", "whole rows of 25"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The temporary stream closes at the end of the statement, so the whole text is written
        // before encode opens the file.
        std::ofstream(dir / "types.txt") << c.text;
        try {
            ParticleTypesKind().encode(
                {{"type", "particle-types"}, {"file", "types.txt"}, {"sprites", "sprites"}}, source,
                "types");
            ADD_FAILURE() << "accepted";
        } catch (const BuildError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
    // Accepted values next to refused ones: burst -256 where -300 fails, table 359 where 358
    // fails, and trail type 1, in range here because the file has two rows.
    std::ofstream(dir / "types.txt")
        << particleKindRow({{3, -256}, {14, 1}, {10, 359}}) << particleKindRow({{2, 1024}});
    EXPECT_THROW(ParticleTypesKind().encode(
                     {{"type", "particle-types"}, {"file", "types.txt"}, {"sprites", "colours"}},
                     source, "types"),
                 BuildError)
        << "a sprite table not 6 wide";
    tools::respack::Encoded e = ParticleTypesKind().encode(
        {{"type", "particle-types"}, {"file", "types.txt"}, {"sprites", "sprites"}}, source,
        "types");
    // Two big-endian 16-bit numbers: width 25, then height 2.
    EXPECT_EQ(e.header, std::vector<uint8_t>({0, 25, 0, 2}));
    fs::remove_all(dir);
}

}  // namespace
