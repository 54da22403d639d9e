// respack's gesture templates: a drawn polyline codes exactly as the game's
// recogniser codes the same samples, the encoded record is a one-row byte
// table, and each rule refuses a bad source with a message naming it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "game/Gesture.h"
#include "kinds/GestureKind.h"

namespace {

using tools::respack::BuildError;
using tools::respack::GestureKind;
using tools::respack::SourceContext;

// Feeds the samples to the game's recogniser as a stroke: the first opens it through start, the
// others follow in order through track, and the codes are read back as text. samples[0] is read
// unchecked, so the list must not be empty.
std::string recognisedCodes(const std::vector<GestureKind::Point>& samples) {
    JavaPtr<game::Gesture> g = jnew<game::Gesture>(0);
    g->start(samples[0].first, samples[0].second);
    for (size_t k = 1; k < samples.size(); ++k) {
        g->track(samples[k].first, samples[k].second);
    }
    return std::string(g->getLastGestureAsString()->val());
}

// One character per code, so the result lines up with the recogniser's string; this works because
// codes are 0 to 7. {0, 0, 2, 7} gives "0027".
std::string digits(const std::vector<int>& codes) {
    std::string s;
    for (int c : codes)
        s += static_cast<char>('0' + c);
    return s;
}

TEST(GestureKind, PolylineCodesAreTheRecognisersCodes) {
    const std::vector<std::vector<GestureKind::Point>> shapes = {
        {{48, 40}, {208, 40}, {208, 200}},             // right, down
        {{13, -27}, {171, 133}, {-5, 140}, {60, 30}},  // odd start, negative y
        {{300, 200}, {299, 10}},                       // almost straight up
        {{0, 0}, {7, 3}},                              // too short for a step
    };
    for (const auto& shape : shapes) {
        // Spacings that do not divide a leg matter: twelve steps of 13 reach only 156 of the 160
        // units to the right, yet the last sample must still be the shape's end point.
        for (int spacing : {1, 4, 8, 13}) {
            auto samples = GestureKind::samplePolyline(shape, spacing);
            EXPECT_EQ(samples.front(), shape.front());
            EXPECT_EQ(samples.back(), shape.back());
            // Both sides code the same samples, so a mismatch here lies in the coding and not in
            // the sampling.
            EXPECT_EQ(digits(GestureKind::codesOf(samples)), recognisedCodes(samples))
                << "spacing " << spacing;
        }
    }
}

// Written codes are kept as they stand, a direction written twice included
// (a tuned template may weigh a direction so).
TEST(GestureKind, EncodesAOneRowByteTable) {
    tools::respack::Encoded e = GestureKind().encode({{"type", "gesture"}, {"codes", {0, 0, 2, 7}}},
                                                     SourceContext{"."}, "g");
    EXPECT_EQ(e.elementType, tools::respack::TYPE_BYTES);
    // Two 16-bit numbers, high byte first: four codes wide, one row high. The body then holds one
    // byte a code.
    EXPECT_EQ(e.header, std::vector<uint8_t>({0, 4, 0, 1}));
    EXPECT_EQ(e.body, std::vector<uint8_t>({0, 0, 2, 7}));
}

TEST(GestureKind, RefusesBadSourcesWithAMessage) {
    std::filesystem::path dir = std::filesystem::temp_directory_path() / "vaultrix-gesture-kind";
    std::filesystem::create_directories(dir);
    // The unnamed stream is closed at the end of the statement, so the file is complete before
    // encode reads it. "dot" is too short to give a code, and the first point of "bad" has three
    // numbers.
    std::ofstream(dir / "shapes.json") << R"({"dot": [[5, 5], [6, 6]], "bad": [[1, 2, 3], [4, 5]],
        "ok": [[0, 0], [160, 0]]})";
    std::ofstream(dir / "broken.json") << "{";
    std::vector<int> tooMany;
    // 65 codes, one over the limit, each a valid direction, so only the count can be refused.
    for (int k = 0; k < 65; ++k)
        tooMany.push_back(k % 2);
    struct Case {
        nlohmann::json entry;
        const char* message;
    };
    const Case cases[] = {
        {{{"codes", nlohmann::json::array()}}, "1 to 64 codes"},
        {{{"codes", tooMany}}, "1 to 64 codes"},
        {{{"codes", {0, 8}}}, "code 1 is not a direction"},
        {{{"codes", {0, -1}}}, "code 1 is not a direction"},
        {{{"codes", {"0"}}}, "non-integer"},
        {{{"codes", {1}}, {"file", "shapes.json"}}, "exactly one of"},
        {{{"file", "shapes.json"}}, "\"gesture\" names the shape"},
        {{{"file", "shapes.json"}, {"gesture", "none"}}, "no shape \"none\""},
        {{{"file", "shapes.json"}, {"gesture", "dot"}}, "1 to 64 codes, this one 0"},
        {{{"file", "shapes.json"}, {"gesture", "bad"}}, "point 0 is not [x, y]"},
        {{{"file", "shapes.json"}, {"gesture", "ok"}, {"spacing", 0}}, "\"spacing\""},
        {{{"file", "broken.json"}, {"gesture", "ok"}}, "not a JSON object"},
        {{{"file", "missing.json"}, {"gesture", "ok"}}, "cannot read"},
    };
    for (const Case& c : cases) {
        nlohmann::json entry = c.entry;
        entry["type"] = "gesture";
        try {
            GestureKind().encode(entry, SourceContext{dir}, "resource 430 (g)");
            ADD_FAILURE() << "accepted " << entry.dump();
        } catch (const BuildError& e) {
            // The text must hold the rule's own words and the label passed to encode, so a refusal
            // for some other reason does not pass.
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find("resource 430 (g)"), std::string::npos);
        }
    }
    // The counterpart to the refusals: the same file and directory with a good shape. A straight
    // run of 160 to the right gives the single code 0, however many samples it takes, and
    // "spacing" may be left out.
    EXPECT_EQ(GestureKind()
                  .encode({{"type", "gesture"}, {"file", "shapes.json"}, {"gesture", "ok"}},
                          SourceContext{dir}, "g")
                  .body,
              std::vector<uint8_t>({0}));
    std::filesystem::remove_all(dir);
}

}  // namespace
