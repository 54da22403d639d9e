// The mouse as a finger: the pointer's path becomes samples spaced evenly
// along it, the same whatever the report rate, filled in across long jumps
// and held back over short moves; the release follows the path to the
// button's point; a press starts a path afresh.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/FingerPath.h"

using platform::FingerPath;
using platform::Point;

namespace {

std::vector<Point> samplesOf(Point press, const std::vector<Point>& reports, Point release) {
    FingerPath path;
    std::vector<Point> samples;
    auto keep = [&](Point at) { samples.push_back(at); };
    path.press(press);
    for (const Point& p : reports) {
        path.moveTo(p, keep);
    }
    path.release(release, keep);
    return samples;
}

// An L: 100 pixels right, then 60 down, reported every `step` pixels of the
// way (the last report of each leg at its corner).
std::vector<Point> lReports(float step) {
    std::vector<Point> out;
    for (float x = step; x < 100; x += step) {
        out.push_back({10 + x, 20});
    }
    out.push_back({110, 20});
    for (float y = step; y < 60; y += step) {
        out.push_back({110, 20 + y});
    }
    out.push_back({110, 80});
    return out;
}

std::string text(const std::vector<Point>& points) {
    std::string out;
    for (const Point& p : points) {
        char one[32];
        std::snprintf(one, sizeof one, "(%.2f,%.2f)", p.x, p.y);
        out += one;
    }
    return out;
}

}  // namespace

TEST(FingerPath, TheSamplesAreTheSameAtEveryReportRate) {
    const std::vector<Point> slow = samplesOf({10, 20}, lReports(45), {110, 80});
    // Spaced 8 apart, straight along the first leg, then across the corner.
    ASSERT_GE(slow.size(), 12u);
    for (size_t k = 0; k < 12; ++k) {
        EXPECT_FLOAT_EQ(slow[k].x, 18 + 8 * float(k)) << k;
        EXPECT_FLOAT_EQ(slow[k].y, 20) << k;
    }
    Point before{10, 20};
    for (const Point& p : slow) {
        EXPECT_NEAR(std::hypot(p.x - before.x, p.y - before.y), 8.0, 1e-3);
        before = p;
    }
    EXPECT_EQ(before.x, 110);
    for (float step : {1.0f, 2.5f, 8.0f, 13.0f, 30.0f}) {
        EXPECT_EQ(text(samplesOf({10, 20}, lReports(step), {110, 80})), text(slow))
            << "reports every " << step << " px";
    }
}

TEST(FingerPath, ShortMovesWaitUntilTheSpacingIsReached) {
    FingerPath path;
    std::vector<Point> samples;
    auto keep = [&](Point at) { samples.push_back(at); };
    path.press({100, 100});
    path.moveTo({103, 100}, keep);
    path.moveTo({100, 105}, keep);  // a shake back and forth, inside 8
    path.moveTo({106, 100}, keep);
    EXPECT_TRUE(samples.empty());
    path.moveTo({110, 100}, keep);
    EXPECT_EQ(text(samples), "(108.00,100.00)");
}

TEST(FingerPath, TheReleaseFollowsThePathToTheButton) {
    // No report between the press and the release: the release alone.
    EXPECT_EQ(text(samplesOf({0, 0}, {}, {0, 20})), "(0.00,8.00)(0.00,16.00)");
    EXPECT_EQ(text(samplesOf({0, 0}, {{0, 7}}, {0, 7})), "");
}

TEST(FingerPath, APressStartsAFreshPath) {
    FingerPath path;
    std::vector<Point> samples;
    auto keep = [&](Point at) { samples.push_back(at); };
    path.press({0, 0});
    path.moveTo({6, 0}, keep);
    path.press({50, 50});
    path.moveTo({50, 56}, keep);
    EXPECT_TRUE(samples.empty());  // neither leftover 6 nor the jump counts
    path.moveTo({50, 58}, keep);
    EXPECT_EQ(text(samples), "(50.00,58.00)");
}
