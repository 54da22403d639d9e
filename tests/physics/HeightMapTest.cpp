// The terrain profile: heights, segment search, contacts, per-body solid
// sets and the refusal of profiles and maps it cannot hold.
#include <gtest/gtest.h>

#include "PhysicsTest.h"
#include "core/Point.h"
#include "game/HeightMapInts.h"

namespace vx::test {
namespace {

using core::Point;
using game::HeightMapInts;
using Map = JavaPtr<HeightMapInts>;
using Ints = JavaPtr<JArray<int32_t>>;

Ints ints(std::initializer_list<int32_t> values) {
    Ints a(new JArray<int32_t>(static_cast<int32_t>(values.size())));
    int32_t i = 0;
    for (int32_t v : values) {
        (*a)[i++] = v;
    }
    return a;
}

// The masks passed to these maps are three ints per body: [0] is the fragment it was last on over
// continuous ground, [1] and [2] are the high and low words of its solid set. Fragment 0 is bit 0
// of [2], and fragment 31 is its sign bit.
class HeightMap : public PhysicsTest {
  protected:
    // The points are x, y pairs, so {0, 0, 1024, 1024} is one segment rising at 45 degrees, held
    // in a single fragment.
    Map single(std::vector<int32_t> points, int32_t scale = 1024, int32_t x = 0, int32_t y = 0) {
        Map m = jnew<HeightMapInts>(true);
        m->setHeight(store.addInts(2, points), scale, x, y);
        return m;
    }
    // One placement row per fragment (object f at xs[f], y 0, scale 1024);
    // object f's profile is profiles[f] (-1: none).
    Map placed(const std::vector<std::vector<int32_t>>& profiles, const std::vector<int32_t>& xs,
               bool continuous, bool byLink = false) {
        std::vector<int32_t> objects, placements;
        for (size_t f = 0; f < profiles.size(); ++f) {
            // An empty profile adds no table; its object gets id -1 but still has a placement row,
            // so fragment rows without a profile can be made.
            int32_t id = profiles[f].empty() ? -1 : store.addInts(2, profiles[f]);
            objects.insert(objects.end(), {static_cast<int32_t>(f), id});
            placements.insert(placements.end(), {static_cast<int32_t>(f), xs[f], 0});
        }
        Map m = jnew<HeightMapInts>(true);
        m->setHeights(store.addInts(3, placements), 1024, store.addInts(2, objects), 0, 1, byLink,
                      continuous);
        return m;
    }
    static JavaPtr<Point> point(int32_t x, int32_t y) { return jnew<Point>(x, y); }
};

TEST_F(HeightMap, HeightUnderXExtendsTheEndSegments) {
    Map m = single({0, 0, 1024, 1024});
    EXPECT_EQ(m->getAt(512), 512);
    // Naming the fragment lets its last segment run on past its end, giving 2048 at x 2048. getAt
    // first needs a fragment that contains x.
    EXPECT_EQ(m->getFragmentHeightAt(0, 2048), 2048);
    EXPECT_EQ(m->getAt(2048), 0);  // outside every fragment
    JavaPtr<Point> t = point(0, 0);
    EXPECT_TRUE(m->getTangentAt(100, t));
    EXPECT_EQ(t->x, t->y);
}

TEST_F(HeightMap, SegmentSearchTakesTheSegmentStartingAtX) {
    Map m = single({0, 0, 1024, 0, 2048, 0, 3072, 0});
    // A point on a joint belongs to the segment it starts: 1024 gives 1. Anything left of the
    // profile gives the first segment, anything at or beyond the last point the last one, which is
    // 2 for four points.
    const std::pair<int64_t, int32_t> cases[] = {{-5, 0},   {0, 0},    {1024, 1},
                                                 {2047, 1}, {3072, 2}, {99999, 2}};
    for (auto [x, segment] : cases) {
        EXPECT_EQ(m->findSegment(m->profiles->data[0], 4, x), segment) << "x " << x;
    }
}

// The limit itself is not steep: a rise of 2048 over 1024 passes and 2049 does not. The sign of
// the slope makes no difference.
TEST_F(HeightMap, SlopesSteeperThanTwoMarkTheFragmentSteep) {
    EXPECT_EQ((*single({0, 0, 1024, 2048})->steep)[0], 0);
    EXPECT_EQ((*single({0, 0, 1024, 2049})->steep)[0], 1);
    EXPECT_EQ((*single({0, 0, 1024, -2049})->steep)[0], 1);
}

TEST_F(HeightMap, ContactLiftsOntoTheSurfaceAndGivesTheTangent) {
    Map m = single({0, 0, 1024, 0});
    JavaPtr<Point> pos = point(512, -100), tangent = point(0, 0);
    // The result is negative for a point below the ground, here its depth of 100, and pos is moved
    // in place.
    EXPECT_EQ(m->project(0, pos, point(512, -100), tangent, 1024), -100);
    EXPECT_EQ(pos->x, 512);
    EXPECT_EQ(pos->y, 0);
    EXPECT_EQ(tangent->x, 1024);
    EXPECT_EQ(tangent->y, 0);
    // A point exactly on the surface is no contact and gives 0. The tangent may be null, and one
    // object may serve as both points.
    JavaPtr<Point> above = point(512, 0);
    EXPECT_EQ(m->project(0, above, above, nullptr, 1024), 0);
}

// A finish flat of one long segment: a wheel below it is a contact, lifted
// straight up (not pulled back to a 1/1024th step of the segment), with a
// unit tangent. Segments up to the long bound keep their stepped results.
TEST_F(HeightMap, LongSegmentsGiveExactContacts) {
    // On long segments the result is a coarse measure, not the depth: 1000 deep gives -1 and 2400
    // gives -2. At the bound itself 100 deep even gives 0, though the point is still lifted to y
    // 0. Use the moved position, not the result, to learn how far a body was lifted.
    struct Case {
        int32_t length, x, depth;
        int32_t result, resultX, tangentX;
    } cases[] = {
        {1200128, 600000, 1000, -1, 600000, 1024},  // stepped: untouched, tangent 0
        {1200128, 600000, 2400, -2, 600000, 1024},
        {4200000, 3000000, 5000, -1, 3000000, 1024},
        {static_cast<int32_t>(HeightMapInts::LONG_SEGMENT), 131000, 100, 0, 131000, 1024},
        {static_cast<int32_t>(HeightMapInts::LONG_SEGMENT), 130900, 1100, -4, 130900, 1024},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.length) + " at " + std::to_string(c.x));
        Map m = single({0, 0, c.length, 0});
        JavaPtr<Point> pos = point(c.x, -c.depth), tangent = point(0, 0);
        EXPECT_EQ(m->project(0, pos, point(c.x, -c.depth), tangent, 1024), c.result);
        EXPECT_EQ(pos->x, c.resultX);
        EXPECT_EQ(pos->y, 0);
        EXPECT_EQ(tangent->x, c.tangentX);
        EXPECT_EQ(tangent->y, 0);
    }
    // A long slope: the foot lies on the line, the tangent is a unit vector.
    Map slope = single({0, 0, 2000000, -60000});
    // The line falls by 0.03 per unit, so at x 1000000 it is at -30000 and the point starts 1000
    // below it. The nearest point on the line is about 30 to the right, which the tolerance of 40
    // allows for.
    JavaPtr<Point> pos = point(1000000, -31000), tangent = point(0, 0);
    EXPECT_LT(slope->project(0, pos, pos, tangent, 1024), 0);
    EXPECT_NEAR(pos->y, slope->getAt(pos->x), 2);
    EXPECT_NEAR(pos->x, 1000000, 40);
    // Compares squared lengths: 2048 is what an error of one unit in a length of 1024 amounts to.
    EXPECT_NEAR(tangent->x * tangent->x + tangent->y * tangent->y, 1024 * 1024, 2048);
}

TEST_F(HeightMap, SmallHorizontalCorrectionsAreDropped) {
    Map m = single({0, 0, 4096, 4096});
    struct Case {
        int32_t off, x;
    } cases[] = {{256, 2048 + 256}, {257, 2048}};
    for (const Case& c : cases) {
        // On the line y = x the nearest point to (2048 + off, 2048 - off) is (2048, 2048), so the
        // sideways correction equals off. At 256 it is dropped and x stays 2304; at 257 it is
        // applied. The height is corrected in both cases.
        JavaPtr<Point> pos = point(2048 + c.off, 2048 - c.off);
        m->project(0, pos, pos, nullptr, 1024);
        EXPECT_EQ(pos->x, c.x) << "offset " << c.off;
        EXPECT_EQ(pos->y, 2048) << "offset " << c.off;
    }
}

TEST_F(HeightMap, ContinuousGroundFollowsTheBodyToTheNextFragment) {
    Map m = placed({{0, 0, 1024, 0}, {0, 0, 1024, 0}}, {0, 1024}, true);
    Ints mask = ints({0, 0, 0});
    // The mask starts on fragment 0, but x 1500 lies on the second one, so project has to move on
    // and store 1.
    JavaPtr<Point> pos = point(1500, -50);
    EXPECT_EQ(m->project(pos, pos, nullptr, 1024, mask), -50);
    EXPECT_EQ((*mask)[0], 1);
    EXPECT_EQ(pos->y, 0);
    (*mask)[0] = 7;  // kept from a bigger map
    // This map has fragments 0 and 1 only, so the stored 7 must not be used as an index. The
    // search still has to end on the flat under x 500.
    pos = point(500, -50);
    EXPECT_EQ(m->project(pos, pos, nullptr, 1024, mask), -50);
}

TEST_F(HeightMap, BodiesBecomeSolidOnlyAfterBeingWhollyAbove) {
    Map m = single({0, 0, 4096, 0}, 1024, 8192, 0);  // fragment [8192, 12288)
    // A body turns solid when all its points are above the fragment and free when all are below; a
    // mix keeps what it had. The sideways reach is 1536: a nearest point at 6656 still counts for
    // the fragment at 8192, one at 6655 frees the body.
    struct Case {
        const char* name;
        int32_t before;
        std::vector<int32_t> points;
        int32_t after;
    } cases[] = {
        {"all above", 0, {9000, 100, 9500, 10}, 1},
        {"one below keeps solid", 1, {9000, 100, 9500, -10}, 1},
        {"one below keeps free", 0, {9000, 100, 9500, -10}, 0},
        {"all below the bottom", 1, {9000, -100, 9500, -10}, 0},
        {"1537 left of it", 1, {8192 - 1537, 100, 8192 - 2000, 100}, 0},
        {"1536 left of it", 0, {8192 - 1536, 100, 8192 - 2000, 100}, 1},
    };
    for (const Case& c : cases) {
        Ints pts(new JArray<int32_t>(4));
        for (int32_t i = 0; i < 4; ++i) {
            (*pts)[i] = c.points[static_cast<size_t>(i)];
        }
        Ints mask = ints({0, 0, c.before});
        // The array holds x, y pairs and 2 is the number of points, not of ints.
        m->checkActive(pts, 2, mask);
        EXPECT_EQ((*mask)[2], c.after) << c.name;
    }
}

// The set's low word is not sign-extended: fragment 31 solid leaves 32 on
// free.
TEST_F(HeightMap, Fragment31DoesNotMakeLaterFragmentsSolid) {
    std::vector<std::vector<int32_t>> profiles(40, std::vector<int32_t>{0, 0, 1024, 0});
    std::vector<int32_t> xs;
    for (int32_t f = 0; f < 40; ++f) {
        // Fragments are 1024 wide and start 8192 apart. The gap of 7168 is more than the 1536
        // reach, so a body over one fragment cannot affect its neighbours.
        xs.push_back(8192 * f);
    }
    Map m = placed(profiles, xs, false);
    ASSERT_EQ(m->getNumFragments(), 40);
    // INT32_MIN has only bit 31 set. Widened with its sign it would also set bits 32 to 63, and
    // fragment 35 would wrongly stop the point below.
    Ints mask = ints({0, 0, INT32_MIN});
    JavaPtr<Point> under35 = point(8192 * 35 + 500, -100);
    EXPECT_EQ(m->project(under35, under35, nullptr, 1024, mask), 0);
    EXPECT_EQ(under35->y, -100);
    JavaPtr<Point> under31 = point(8192 * 31 + 500, -100);
    EXPECT_EQ(m->project(under31, under31, nullptr, 1024, mask), -100);

    // The body is above fragment 31, so its bit is set again and the set is written back. The high
    // word must still be 0 afterwards.
    Ints body = ints({8192 * 31 + 100, 50, 8192 * 31 + 900, 50});
    m->checkActive(body, 2, mask);
    EXPECT_EQ((*mask)[1], 0);
    EXPECT_EQ((*mask)[2], INT32_MIN);
}

TEST_F(HeightMap, UnusableProfilesAndMapsAreRefused) {
    testing::internal::CaptureStderr();
    // One point makes no segment, so the profile is refused, and the map then answers 0 to queries
    // without moving the point.
    Map onePoint = single({0, 0});
    EXPECT_EQ(onePoint->getAt(0), 0);
    JavaPtr<Point> pos = point(0, -10);
    EXPECT_EQ(onePoint->project(0, pos, pos, nullptr, 1024), 0);

    // A solid set has two 32-bit words, room for 64 fragments; 65 is the first count that does not
    // fit. The whole map is refused, not just the last fragment.
    std::vector<std::vector<int32_t>> profiles(65, std::vector<int32_t>{0, 0, 1024, 0});
    std::vector<int32_t> xs(65, 0);
    Map tooMany = placed(profiles, xs, false);
    EXPECT_EQ(tooMany->getNumFragments(), 0);
    EXPECT_EQ(placed(profiles, xs, true)->getNumFragments(), 65);  // no solid set needed
    std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("refused"), std::string::npos) << log;
}

// A row whose object has no profile leaves an empty fragment at the end in
// these modes: queries skip it and it does not cut the last real fragment
// short.
TEST_F(HeightMap, FragmentsWithoutProfileAreSkipped) {
    // The rows with profiles become fragments 0 and 1, and the row without one becomes fragment 2,
    // though it was placed second.
    Map m = placed({{0, 0, 2048, 0}, {}, {0, 100, 1024, 100}}, {-4096, 0, 4096}, true);
    ASSERT_EQ(m->getNumFragments(), 3);
    Ints b = ints({0, 0, 0, 0});
    m->getBounds(1, b);
    // The right edge of the last real fragment: placed at 4096 and 1024 wide.
    EXPECT_EQ((*b)[2], 5120);
    EXPECT_EQ(m->getAt(-3000), 0);
    EXPECT_EQ(m->getAt(4500), 100);
    Ints mask = ints({0, 0, 0});
    JavaPtr<Point> pos = point(4500, 50);
    EXPECT_EQ(m->project(pos, pos, nullptr, 1024, mask), -50);
    EXPECT_EQ((*mask)[0], 1);
    pos = point(100, -10);
    // Asking the empty fragment directly is allowed and gives no contact.
    EXPECT_EQ(m->project(2, pos, pos, nullptr, 1024), 0);
    Ints body = ints({-3000, 10, -2500, 10});
    Ints solid = ints({0, 0, 0});
    m->checkActive(body, 2, solid);
    // Only bit 0 may be set, for the fragment under the body; the empty one must not add a bit.
    EXPECT_EQ((*solid)[2], 1);
}

// Long segments and placements need more than 32 bits on the way.
TEST_F(HeightMap, LongSegmentsKeepExactHeights) {
    // A scale of 2048 doubles everything, 1024 being one. The product 2^23 * 2^11 = 2^34 is too
    // big for 32 bits, though the scaled result of 2^24 fits.
    Map m = single({0, 0, 1 << 23, 1 << 23}, 2048, 1 << 21, 0);
    EXPECT_EQ(m->getPosX(0), 1 << 22);
    // The x asked for is 2^22 beyond the start of a 45-degree slope, so the height is 2^22 as
    // well.
    EXPECT_EQ(m->getFragmentHeightAt(0, (1 << 22) + (1 << 22)), 1 << 22);
}

TEST_F(HeightMap, DegenerateSegmentsAnswerWithoutDividingByZero) {
    // The second segment is vertical, from 0 to 512 at x 512, and the next is only 8 units long.
    // Both have a run too small to divide by without care.
    Map m = single({0, 0, 512, 0, 512, 512, 520, 512, 1024, 512});
    int32_t h = m->getFragmentHeightAt(0, 512);
    // Either end of the vertical segment is a valid height at x 512, so the test does not fix
    // which one is chosen.
    EXPECT_TRUE(h == 0 || h == 512) << h;
    JavaPtr<Point> pos = point(516, 400);
    m->project(0, pos, pos, nullptr, 1024);
    // The point is under the 8-unit segment. Only the direction is checked: it may stay or be
    // lifted, but not pushed down.
    EXPECT_GE(pos->y, 400);
    EXPECT_EQ(m->sqd(0, 0, 10, 0, 5, 3), 0);  // a segment of 10 raw units
}

}  // namespace
}  // namespace vx::test
