// The trick stroke recogniser: direction coding of touch samples, the sector
// arithmetic, the edit-distance cost against a plain 64-bit reference, the
// match rules, and the game's own templates from the built bundle against the
// strokes recorded through the window's mouse.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "AllocationCounter.h"
#include "BundleFolder.h"
#include "core/RM.h"
#include "game/Gesture.h"
#include "java/lang/Class.h"

namespace {

using game::Gesture;
using Codes = Gesture::Codes;

Codes codesOf(const std::string& digits) {
    Codes a(new JArray<signed char>(static_cast<int32_t>(digits.size())));
    for (size_t k = 0; k < digits.size(); ++k) {
        (*a)[static_cast<int32_t>(k)] = static_cast<signed char>(digits[k] - '0');
    }
    return a;
}

std::string digitsOf(Gesture& g) {
    return std::string(g.getLastGestureAsString()->val());
}

JavaPtr<Gesture> recogniser(const std::vector<std::string>& templates) {
    JavaPtr<Gesture> g = jnew<Gesture>(static_cast<int32_t>(templates.size()));
    for (size_t t = 0; t < templates.size(); ++t) {
        (*g->templates)[static_cast<int32_t>(t)] = codesOf(templates[t]);
    }
    return g;
}

// A stroke whose codes are given outright.
void setStroke(Gesture& g, const std::string& digits) {
    g.reset();
    for (char c : digits) {
        (*g.codes)[g.codeCount++] = static_cast<signed char>(c - '0');
    }
}

TEST(GestureTracking, SamplesBecomeDirectionCodes) {
    JavaPtr<Gesture> g = jnew<Gesture>(0);
    g->start(0, 0);
    int x = 0;
    for (int k = 0; k < 12; ++k) {
        g->track(x += 8, 0);
    }
    EXPECT_EQ(digitsOf(*g), "0");
    int y = 0;
    for (int k = 0; k < 6; ++k) {
        g->track(x, y += 8);
    }
    EXPECT_EQ(digitsOf(*g), "02");
    EXPECT_TRUE(g->isTracking());
}

TEST(GestureTracking, EverySixthSampleTakesAStep) {
    JavaPtr<Gesture> g = jnew<Gesture>(0);
    g->start(16, 16);
    for (int k = 1; k <= 5; ++k) {
        g->track(16, 16 + 8 * k);
    }
    EXPECT_EQ(digitsOf(*g), "");
    g->track(16, 64);
    EXPECT_EQ(digitsOf(*g), "2");
}

TEST(GestureTracking, StopsAtSixtyFourCodes) {
    JavaPtr<Gesture> g = jnew<Gesture>(0);
    g->start(0, 0);
    // Six samples right, six down, over and over: a new code every step.
    int x = 0, y = 0;
    for (int step = 0; step < 80; ++step) {
        for (int k = 0; k < 6; ++k) {
            (step % 2 == 0 ? x : y) += 8;
            g->track(x, y);
        }
    }
    EXPECT_EQ(g->codeCount, 64);
    EXPECT_EQ(digitsOf(*g).substr(0, 4), "0202");
}

TEST(GestureSectors, CentresBordersAndTheNullVector) {
    struct Case {
        int dx, dy, code;
    };
    // Centres of the eight sectors, then the border vectors (where the turned
    // components are equal or zero) with the side each border belongs to.
    const Case cases[] = {
        {1, 0, 0},      {1, 1, 1},      {0, 1, 2},       {-1, 1, 3},      {-1, 0, 4},
        {-1, -1, 5},    {0, -1, 6},     {1, -1, 7},      {669, 277, 1},   {392, 946, 1},
        {-277, 669, 2}, {-946, 392, 3}, {-669, -277, 5}, {-392, -946, 6}, {277, -669, 6},
        {946, -392, 0}, {0, 0, 1},      {670, 277, 0},   {391, 946, 2},   {-946, 391, 4},
    };
    JavaPtr<Gesture> g = jnew<Gesture>(0);
    for (const Case& c : cases) {
        EXPECT_EQ(g->getSector(c.dx, c.dy), c.code) << c.dx << ", " << c.dy;
    }
}

TEST(GestureSectors, DistanceIsTheShorterWayRound) {
    JavaPtr<Gesture> g = jnew<Gesture>(0);
    EXPECT_EQ(g->diffSector(0, 7), 1);
    EXPECT_EQ(g->diffSector(1, 5), 4);
    EXPECT_EQ(g->diffSector(6, 1), 3);
    EXPECT_EQ(g->diffSector(3, 3), 0);
}

// The recurrence written out plainly, in 64-bit cells.
int64_t referenceCost(const std::vector<int>& a, const std::vector<int>& b) {
    auto dist = [](int x, int y) {
        int d = x > y ? x - y : y - x;
        return d > 4 ? 8 - d : d;
    };
    size_t n = a.size(), m = b.size();
    std::vector<std::vector<int64_t>> cell(m + 1, std::vector<int64_t>(n + 1));
    for (size_t j = 0; j <= n; ++j)
        cell[0][j] = static_cast<int64_t>(j);
    for (size_t i = 0; i <= m; ++i)
        cell[i][0] = static_cast<int64_t>(i);
    for (size_t i = 1; i <= m; ++i) {
        for (size_t j = 1; j <= n; ++j) {
            int64_t c = dist(a[j - 1], b[i - 1]);
            cell[i][j] = std::min({c + cell[i][j - 1], c + cell[i - 1][j], c + cell[i - 1][j - 1]});
        }
    }
    return cell[m][n];
}

TEST(GestureCost, EqualsThePlainRecurrenceOnRandomStrings) {
    std::mt19937 random(20261212);
    JavaPtr<Gesture> g = jnew<Gesture>(0);
    for (int round = 0; round < 400; ++round) {
        std::vector<int> a(random() % 65), b(1 + random() % 64);
        std::string as, bs;
        for (int& c : a)
            as += static_cast<char>('0' + (c = static_cast<int>(random() % 8)));
        for (int& c : b)
            bs += static_cast<char>('0' + (c = static_cast<int>(random() % 8)));
        ASSERT_EQ(g->getLevenshteinCost(codesOf(as), static_cast<int32_t>(a.size()), codesOf(bs)),
                  referenceCost(a, b))
            << as << " / " << bs;
    }
}

TEST(GestureCost, CostsAboveAByteStayCostsAndMatchNothing) {
    std::string longTemplate, longStroke;
    for (int k = 0; k < 16; ++k)
        longTemplate += "01";
    for (int k = 0; k < 32; ++k)
        longStroke += "45";
    JavaPtr<Gesture> g = recogniser({longTemplate});
    EXPECT_EQ(g->getLevenshteinCost(codesOf(longStroke), 64, codesOf(longTemplate)), 130);
    setStroke(*g, longStroke);
    EXPECT_EQ(g->match(), -1);
}

TEST(GestureMatch, TheRulesOfTheBestAndTheRunnerUp) {
    struct Case {
        const char* what;
        std::vector<std::string> templates;
        std::string stroke;
        int expected;
    };
    const Case cases[] = {
        {"exact match alone", {"0246"}, "0246", 0},
        {"exact match after a far one", {"0", "02"}, "02", 1},
        {"exact match after one 256 away", {"0247", "0246"}, "0246", -1},
        {"the first of two exact matches", {"0246", "0246"}, "0246", 0},
        {"nothing good enough", {"4", "6"}, "0", -1},
        {"an empty template is skipped", {"", "0"}, "0", 1},
    };
    for (const Case& c : cases) {
        JavaPtr<Gesture> g = recogniser(c.templates);
        setStroke(*g, c.stroke);
        EXPECT_EQ(g->match(), c.expected) << c.what;
        EXPECT_FALSE(g->isTracking()) << c.what;
    }
}

// Costs chosen per template, to show the normalisation and the margin rule:
// a stroke of 51 codes, a template of 51 codes costing 5 (normalised 100) and
// one of 61 codes costing 15 (normalised 300).
class FixedCostGesture : public Gesture {
  public:
    int32_t getLevenshteinCost(const Codes& a, int32_t n, const Codes& b) override {
        return b->length == 51 ? 5 : 15;
    }
};

TEST(GestureMatch, CostsOfOneHundredAndThreeHundredInBothOrders) {
    auto run = [](int firstLength, int secondLength) {
        JavaPtr<FixedCostGesture> g = jnew<FixedCostGesture>(2);
        (*g->templates)[0] = Codes(new JArray<signed char>(firstLength));
        (*g->templates)[1] = Codes(new JArray<signed char>(secondLength));
        setStroke(*g, std::string(51, '0'));
        return g->match();
    };
    EXPECT_EQ(run(51, 61), 0);   // 100 first: the runner-up stays at the maximum
    EXPECT_EQ(run(61, 51), -1);  // 300 first: 100 wins by only 200
}

TEST(GestureMatch, AnEmptyStrokeMatchesNothingAndKeepsTracking) {
    JavaPtr<Gesture> g = recogniser({"0"});
    g->start(100, 100);
    EXPECT_EQ(g->match(), -1);
    EXPECT_TRUE(g->isTracking());
}

TEST(GestureMatch, TracksAndMatchesWithoutAllocating) {
    std::vector<std::string> templates;
    for (int t = 0; t < 20; ++t) {
        std::string codes;
        for (int k = 0; k < 16; ++k)
            codes += static_cast<char>('0' + (t + k * 3) % 8);
        templates.push_back(codes);
    }
    JavaPtr<Gesture> g = recogniser(templates);
    g->start(3, 5);
    vx::test::AllocationCounter counter;
    for (int k = 0; k < 600; ++k) {
        g->track(3 + 7 * k, 5 + (k / 6 % 2 == 0 ? 9 * k : -9 * k));
    }
    g->match();
    EXPECT_EQ(counter.count(), 0);
}

TEST(GestureTemplates, IndexesOutsideTheSlotsAreIgnored) {
    JavaPtr<Gesture> g = jnew<Gesture>(2);
    g->setGesture(-1, 0);
    g->setGesture(2, 0);
    EXPECT_EQ((*g->templates)[0], nullptr);
    EXPECT_EQ((*g->templates)[1], nullptr);
}

constexpr int FIRST_TEMPLATE_ID = 430;
constexpr int TEMPLATES = 20;

// Recognised and confused strokes of one trick at one drawing time.
struct CorpusCell {
    int drawn = 0;
    int recognised = 0;
    int confused = 0;
};

// The least each trick is recognised, of 10 strokes, at 150, 250, 400 and
// 600 ms. The recogniser takes a direction step every sixth touch sample:
// a 150 ms flick read at 60 Hz gives one code, which no template of a trick
// of several directions accepts, and the ends of a slow stroke, where the
// finger starts and stops, give codes of their own. scripts/tune-gestures
// prints the table and searches the templates.
constexpr int RECOGNISED_AT_LEAST[TEMPLATES][4] = {
    {4, 2, 8, 6},  {3, 3, 9, 5}, {4, 2, 4, 1},  {3, 3, 8, 5}, {3, 3, 9, 7},
    {0, 3, 8, 5},  {3, 6, 6, 3}, {4, 2, 6, 5},  {4, 2, 8, 6}, {3, 2, 7, 6},
    {6, 9, 9, 6},  {4, 3, 9, 7}, {3, 4, 10, 5}, {4, 6, 9, 7}, {0, 3, 5, 4},
    {6, 10, 6, 5}, {5, 9, 5, 3}, {5, 6, 7, 6},  {4, 1, 7, 4}, {4, 0, 8, 6},
};

// The strokes drawn with the window's mouse (scripts/record-strokes: every
// trick at 0.15, 0.25, 0.4 and 0.6 s by five hands, the points the game
// received), matched against the bundle's templates: each trick at each
// speed is recognised at least as the table says, and a stroke is taken for
// another trick less than once in 20 for every trick.
TEST(GestureTemplates, TheRecordedStrokesAreRecognisedAndRarelyConfused) {
    testsupport::loadBundleFolder(VX_BUNDLE_DIR);
    ASSERT_FALSE(core::RM::loadFailed());
    std::ifstream file(std::string(VX_GAME_CORPUS_DIR) + "/gesture-strokes.json");
    ASSERT_TRUE(file.good());
    const nlohmann::json corpus = nlohmann::json::parse(file);
    JavaPtr<Gesture> g = jnew<Gesture>(TEMPLATES);
    for (int t = 0; t < TEMPLATES; ++t) {
        g->setGesture(t, FIRST_TEMPLATE_ID + t);
        ASSERT_NE((*g->templates)[t], nullptr) << t;
    }
    const int speeds[4] = {150, 250, 400, 600};
    CorpusCell cells[TEMPLATES][4];
    for (const nlohmann::json& stroke : corpus.at("strokes")) {
        const int trick = stroke.at("trick").get<int>();
        const int ms = static_cast<int>(stroke.at("seconds").get<double>() * 1000 + 0.5);
        const int speed = static_cast<int>(std::find(speeds, speeds + 4, ms) - speeds);
        ASSERT_TRUE(trick >= 0 && trick < TEMPLATES && speed < 4) << stroke.dump();
        const nlohmann::json& points = stroke.at("points");
        g->start(points[0][0].get<int>(), points[0][1].get<int>());
        for (size_t k = 1; k < points.size(); ++k) {
            g->track(points[k][0].get<int>(), points[k][1].get<int>());
        }
        const int got = g->match();
        CorpusCell& cell = cells[trick][speed];
        cell.drawn += 1;
        cell.recognised += got == trick;
        cell.confused += got >= 0 && got != trick;
    }
    std::printf("trick: recognised/drawn, confused, at 150, 250, 400, 600 ms\n");
    for (int t = 0; t < TEMPLATES; ++t) {
        std::printf("%2d:", t);
        CorpusCell trick;
        for (int s = 0; s < 4; ++s) {
            const CorpusCell& c = cells[t][s];
            std::printf("  %2d/%2d c%d", c.recognised, c.drawn, c.confused);
            EXPECT_EQ(c.drawn, 10) << "trick " << t << " at " << speeds[s] << " ms";
            EXPECT_GE(c.recognised, RECOGNISED_AT_LEAST[t][s])
                << "trick " << t << " at " << speeds[s] << " ms";
            trick.drawn += c.drawn;
            trick.confused += c.confused;
        }
        std::printf("\n");
        EXPECT_LT(trick.confused * 20, trick.drawn) << "trick " << t << " taken for another";
    }
}

}  // namespace
