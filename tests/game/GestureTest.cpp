// The trick stroke recogniser: direction coding of touch samples, the sector
// arithmetic, the edit-distance cost against a plain 64-bit reference, the
// match rules, and the game's own templates from the built bundle against the
// strokes recorded through the window's mouse and delivered as the window
// delivers them.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "AllocationCounter.h"
#include "BundleFolder.h"
#include "GestureShapes.h"
#include "core/RM.h"
#include "game/Gesture.h"
#include "java/lang/Class.h"
#include "platform/FingerPath.h"
#include "platform/QuarterTurn.h"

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

// Recognised and confused strokes of one trick at one drawing time or rate.
struct CorpusCell {
    int drawn = 0;
    int recognised = 0;
    int confused = 0;
};

// The corpus's mouse reports: per report dx then dy from the point before,
// a letter for -26..25 (A..Z, a..z) or else a signed number.
std::vector<platform::Point> decodeMoves(const std::string& text, int x, int y) {
    std::vector<int> deltas;
    for (size_t k = 0; k < text.size();) {
        const char c = text[k];
        if (c == '+' || c == '-') {
            size_t end = k + 1;
            while (end < text.size() && text[end] >= '0' && text[end] <= '9') {
                ++end;
            }
            deltas.push_back(std::stoi(text.substr(k, end - k)));
            k = end;
        } else {
            deltas.push_back(c <= 'Z' ? c - 'A' - 26 : c - 'a');
            ++k;
        }
    }
    std::vector<platform::Point> moves;
    for (size_t k = 0; k + 1 < deltas.size(); k += 2) {
        x += deltas[k];
        y += deltas[k + 1];
        moves.push_back({float(x), float(y)});
    }
    return moves;
}

// A point of the 480 x 320 window as the recogniser gets it: the portrait
// view point under it, whole view points, turned by the canvas back to the
// landscape screen.
struct ScreenPoint {
    int x, y;
};
ScreenPoint screenPointOf(platform::Point window) {
    using platform::QuarterTurn;
    const platform::Point view = QuarterTurn::toView(
        {std::clamp(window.x, 0.0f, float(QuarterTurn::WINDOW_WIDTH - 1)) + 0.5f,
         std::clamp(window.y, 0.0f, float(QuarterTurn::WINDOW_HEIGHT - 1)) + 0.5f});
    const int vx = int(view.x);
    const int vy = int(view.y);
    return {vy, QuarterTurn::VIEW_WIDTH - vx};
}

// One stroke as the window delivers it: the press starts the recogniser, the
// finger path's samples and then the release are tracked, and it matches.
int recognise(Gesture& g, platform::Point press, const std::vector<platform::Point>& moves,
              platform::Point release) {
    platform::FingerPath path;
    path.press(press);
    const ScreenPoint start = screenPointOf(press);
    g.start(start.x, start.y);
    auto track = [&](platform::Point at) {
        const ScreenPoint p = screenPointOf(at);
        g.track(p.x, p.y);
    };
    for (const platform::Point& move : moves) {
        path.moveTo(move, track);
    }
    path.release(release, track);
    track(release);
    return g.match();
}

// A recogniser holding the bundle's twenty trick templates.
JavaPtr<Gesture> bundleTemplates() {
    testsupport::loadBundleFolder(VX_BUNDLE_DIR);
    EXPECT_FALSE(core::RM::loadFailed());
    JavaPtr<Gesture> g = jnew<Gesture>(TEMPLATES);
    for (int t = 0; t < TEMPLATES; ++t) {
        g->setGesture(t, FIRST_TEMPLATE_ID + t);
        EXPECT_NE((*g->templates)[t], nullptr) << t;
    }
    return g;
}

// The strokes drawn with the window's mouse (scripts/record-strokes: every
// trick in 0.2, 0.3, 0.45, 0.7 and 1 s with the mouse at 60, 125, 250, 500
// and 1000 Hz, the pointer's reports the window received), delivered as the
// window delivers them and matched against the bundle's templates: 9 in 10
// recognised over all, at least 8 of the 10 strokes of every trick at every
// drawing time and at every rate, and every trick taken for another less
// than once in 20. scripts/tune-gestures prints the same tables.
TEST(GestureTemplates, TheRecordedStrokesAreRecognisedAtEveryPaceAndRate) {
    JavaPtr<Gesture> g = bundleTemplates();
    ASSERT_FALSE(HasFailure());
    std::ifstream file(std::string(VX_GAME_CORPUS_DIR) + "/gesture-strokes.json");
    ASSERT_TRUE(file.good());
    const nlohmann::json corpus = nlohmann::json::parse(file);
    constexpr int COLUMNS = 5;
    const int times[COLUMNS] = {200, 300, 450, 700, 1000};
    const int rates[COLUMNS] = {60, 125, 250, 500, 1000};
    CorpusCell byTime[TEMPLATES][COLUMNS];
    CorpusCell byRate[TEMPLATES][COLUMNS];
    CorpusCell all;
    for (const nlohmann::json& stroke : corpus.at("strokes")) {
        const int trick = stroke.at("trick").get<int>();
        const int ms = static_cast<int>(stroke.at("seconds").get<double>() * 1000 + 0.5);
        const int time = static_cast<int>(std::find(times, times + COLUMNS, ms) - times);
        const int rate = static_cast<int>(
            std::find(rates, rates + COLUMNS, stroke.at("rate").get<int>()) - rates);
        ASSERT_TRUE(trick >= 0 && trick < TEMPLATES && time < COLUMNS && rate < COLUMNS)
            << stroke.dump();
        const auto& press = stroke.at("press");
        const auto& release = stroke.at("release");
        const int got = recognise(*g, {press[0].get<float>(), press[1].get<float>()},
                                  decodeMoves(stroke.at("moves").get<std::string>(),
                                              press[0].get<int>(), press[1].get<int>()),
                                  {release[0].get<float>(), release[1].get<float>()});
        for (CorpusCell* cell : {&byTime[trick][time], &byRate[trick][rate], &all}) {
            cell->drawn += 1;
            cell->recognised += got == trick;
            cell->confused += got >= 0 && got != trick;
        }
    }
    auto check = [&](const char* what, CorpusCell(&cells)[TEMPLATES][COLUMNS],
                     const int(&columns)[COLUMNS], const char* unit) {
        std::printf("trick by %s: recognised/drawn, c = taken for another trick\n", what);
        for (int t = 0; t < TEMPLATES; ++t) {
            std::printf("%2d:", t);
            CorpusCell trick;
            for (int k = 0; k < COLUMNS; ++k) {
                const CorpusCell& c = cells[t][k];
                std::printf("  %2d/%2d c%d", c.recognised, c.drawn, c.confused);
                EXPECT_EQ(c.drawn, 10) << "trick " << t << " at " << columns[k] << unit;
                EXPECT_GE(c.recognised, 8) << "trick " << t << " at " << columns[k] << unit;
                trick.drawn += c.drawn;
                trick.confused += c.confused;
            }
            std::printf("\n");
            EXPECT_LT(trick.confused * 20, trick.drawn) << "trick " << t << " taken for another";
        }
    };
    check("drawing time", byTime, times, " ms");
    check("mouse rate", byRate, rates, " Hz");
    std::printf("all: %d/%d recognised, %d taken for another trick\n", all.recognised, all.drawn,
                all.confused);
    EXPECT_GE(all.recognised * 10, all.drawn * 9);
}

// Each trick's hint shape, drawn as the hint shows it in the middle of the
// screen and delivered as the window delivers it, is that trick: a player
// who copies the picture gets the trick.
TEST(GestureTemplates, EachHintShapeDrawnAsShownIsItsOwnTrick) {
    JavaPtr<Gesture> g = bundleTemplates();
    ASSERT_FALSE(HasFailure());
    for (int t = 0; t < TEMPLATES; ++t) {
        const std::vector<std::array<int32_t, 2>> shape =
            vxtest::gestureShapeOf(FIRST_TEMPLATE_ID + t);
        ASSERT_GE(shape.size(), 2u) << "trick " << t;
        std::vector<platform::Point> points;
        for (const std::array<int32_t, 2>& p : shape) {
            points.push_back({float(240 + p[0] - 128), float(160 + p[1] - 120)});
        }
        const std::vector<platform::Point> moves(points.begin() + 1, points.end());
        EXPECT_EQ(recognise(*g, points.front(), moves, points.back()), t) << "trick " << t;
    }
}

}  // namespace
