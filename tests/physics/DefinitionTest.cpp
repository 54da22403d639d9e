// Definitions that would make a tick read or write outside its tables are
// refused at init; data that only divides by zero is stepped safely.
#include <gtest/gtest.h>

#include <functional>

#include "PhysicsTest.h"

namespace vx::test {
namespace {

using verletphysics3d::VerletSystem3d;
using Damage = std::function<void(TableStore&, std::vector<int32_t>& row)>;

// Wraps the making of one broken definition per case. The base it starts from passes the checks,
// so a refusal can be traced to the one thing the case changed. A case changes it by adding rows
// through the builder, by editing the finished row and its tables, or both.
class VerletDefinition : public PhysicsTest {
  protected:
    // Two parts, a stick, a frame row and a one-key animation, then damaged.
    Definition damaged(const std::function<void(VerletBuilder&)>& shape, const Damage& damage) {
        VerletBuilder b(store);
        b.part(0, 0, 0);
        b.part(1024, 0, 0);
        b.stick(0, 1);
        b.pose({0, 1, 0, -3, 0, -1});
        KeyframeBuilder keys;
        keys.frame({{0, {0, 0, 0, 0}}});
        b.animation(keys, 0, 1, 10);
        // Rows added here come after the base ones, which is what the indexes in the cases count
        // on: an added pose is frame row 1, an added animation is animation 1.
        if (shape) {
            shape(b);
        }
        // row() is used and not build(), because build() throws on data that init would refuse and
        // the damaged definition would never reach init.
        std::vector<int32_t> row = b.row();
        // Damage comes last because it works on table ids, which exist only once the builder has
        // written its tables to the store.
        if (damage) {
            damage(store, row);
        }
        // The table is as wide as the row is long, so it holds exactly one row and the definition
        // is row 0 of it.
        return Definition{store.addInts(static_cast<int32_t>(row.size()), row), 0};
    }
};

// Each flaw is checked twice: definitionFault must give a reason, and a system made from the same
// definition must log the refusal and then take calls without touching the bad tables.
TEST_F(VerletDefinition, OutOfBoundsDataIsRefusedWithAReason) {
    using V = VerletSystem3d;
    struct Case {
        const char* name;
        std::function<void(VerletBuilder&)> shape;
        Damage damage;
    } cases[] = {
        {"no parts table", nullptr, [](TableStore&, auto& r) { r[V::COL_PARTS] = -1; }},
        {"no pose table", nullptr, [](TableStore&, auto& r) { r[V::COL_POSES] = -1; }},
        {"parts table too narrow", nullptr,
         [](TableStore& s, auto& r) {
             // Two rows of three values: the part count is still right, and only the width is
             // wrong.
             r[V::COL_PARTS] = s.addInts(3, {0, 0, 0, 1, 0, 0});
         }},
        {"parts table shorter than its size", nullptr,
         [](TableStore& s, auto& r) {
             // Declared as 4 rows of 5 but holding the 5 values of a single row, so trusting the
             // declared size would read past the array.
             r[V::COL_PARTS] = s.addIntsSized(5, 4, {0, 0, 0, 0, 1});
         }},
        {"main part outside", nullptr, [](TableStore&, auto& r) { r[V::COL_MAIN_PART] = 2; }},
        {"stick table three wide", nullptr,
         [](TableStore& s, auto& r) {
             // Both ends name real parts, so the width is the only thing left to refuse.
             r[V::COL_STICKS] = s.addInts(3, {0, 1, 1024});
         }},
        {"stick to a missing part", [](VerletBuilder& b) { b.stickWithRest(0, 2, 1024); }, nullptr},
        {"frame row axis on a missing part",
         [](VerletBuilder& b) {
             b.pose({0, 9, 0, -3, 0, -1});
         },
         nullptr},
        {"unknown axis code",
         [](VerletBuilder& b) {
             // Negative values stand for axis codes, not parts. The valid rows in these tests use
             // -1, -2 and -3.
             b.pose({0, -9, 0, -3, 0, -1});
         },
         nullptr},
        {"parent row outside",
         [](VerletBuilder& b) {
             // With the base row this makes rows 0 and 1, so parent 5 points outside the table.
             b.pose({0, 1, 0, -1, 0, -1}, 0, 5);
         },
         nullptr},
        {"plane mask beyond the parts",
         [](VerletBuilder& b) { b.planeConstraint(0, 0, 1024, 0, 1024, 0b100); }, nullptr},
        {"separation along axis 3", [](VerletBuilder& b) { b.planeSeparation(0, 3, 0, 1); },
         nullptr},
        {"separation mask beyond the parts",
         [](VerletBuilder& b) { b.planeSeparation(0, 1, 0, 1 << 31); }, nullptr},
        {"axis constraint to a missing part",
         [](VerletBuilder& b) {
             b.axisConstraint(0, 4, {1024, 0, 0}, {0, 0, 1024}, -1, -1);
         },
         nullptr},
        {"virtual part blending a missing part",
         [](VerletBuilder& b) { b.virtualPart(0, 0, 1, 7, 0); }, nullptr},
        {"cone frame row outside",
         [](VerletBuilder& b) {
             // Frame row 3 is asked for while the base has row 0 alone; both parts of the cone
             // exist.
             b.reachCone(3, 0, 1, {{0, 1024, 0}});
         },
         nullptr},
        {"cone planes of two widths",
         [](VerletBuilder& b) {
             // It takes two cones to show this flaw, since it lies in how their widths compare and
             // not in either cone.
             b.reachCone(0, 0, 1, {{0, 1024, 0}});
             b.reachCone(0, 1, 0, {{0, 1024, 0}});
         },
         [](TableStore& s, auto& r) {
             // The second cone's planes become a table four wide.
             JavaPtr<JArray<int32_t>> cones = s.getInts(r[V::COL_REACH_CONES]);
             (*cones)[7] = s.addInts(4, {0, 1024, 0, 0});
         }},
        {"key on a frame row outside",
         [](VerletBuilder& b) {
             // This becomes animation 1, while the test starts animation 0. The check therefore
             // has to cover animations that are not playing.
             KeyframeBuilder keys;
             keys.frame({{4, {1024, 0, 0, 0}}});
             b.animation(keys, 0, 1, 10);
         },
         nullptr},
        {"keyframe table shorter than its records", nullptr,
         [](TableStore& s, auto& r) {
             // The definition row holds only the id of the animations table, so the edit goes into
             // the stored array and relies on getInts handing that array out. The new keyframe
             // table declares 3 records of 6 values and holds 6 values in all.
             JavaPtr<JArray<int32_t>> animations = s.getInts(r[V::COL_ANIMATIONS]);
             (*animations)[4] = s.addShortsSized(6, 3, {0, 0, 0, 0, 0, 0});
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Definition d = damaged(c.shape, c.damage);
        // A static query, so the reason can be had without making a system.
        EXPECT_FALSE(VerletSystem3d::definitionFault(d.table, d.row).empty());
        // Capture has to start before make(), since init writes the refusal to stderr. It must
        // also be read back in each pass, because gtest allows one capture at a time.
        testing::internal::CaptureStderr();
        System s = make(d);
        std::string log = testing::internal::GetCapturedStderr();
        EXPECT_NE(log.find("refused"), std::string::npos) << log;
        // A refused init leaves a system with zero parts that stays deactivated, and
        // setActive(true) must not bring it back.
        EXPECT_EQ(s->getNumParts(), 0);
        EXPECT_TRUE(s->isDeactivated());
        s->setActive(true);
        EXPECT_FALSE(s->isActive());
        // These calls have no expectations of their own: they pass by returning, even with an
        // index such as animation 0 that a refused system must not look up.
        s->tick();
        s->startAnimation(0);
        s->tickAnimation(0);
        JavaPtr<core::Point3D> p = jnew<core::Point3D>();
        s->getPosition(p);
        s->push(100, 0, 0);
        s->initParts();
    }
    // The control: the base alone has no fault, so the cases above fail for their own change.
    Definition intact = damaged(nullptr, nullptr);
    EXPECT_EQ(VerletSystem3d::definitionFault(intact.table, intact.row), "");
}

// Keeps other tests from running on a refused, empty system unnoticed: the stick names part 1
// while only part 0 exists, and the builder throws.
TEST_F(VerletDefinition, FixtureBuilderRejectsWhatInitRefuses) {
    VerletBuilder b(store);
    b.part(0, 0, 0);
    b.pose({0, -2, 0, -3, 0, -1});
    b.stickWithRest(0, 1, 1024);
    EXPECT_THROW(b.build(), std::invalid_argument);
}

// Each of these would divide by zero; the step skips the correction or
// keeps the value instead.
TEST_F(VerletDefinition, DivisionsByZeroStepSafely) {
    // An animation of -1 means none is started and the parts are stepped freely.
    struct Case {
        const char* name;
        std::function<void(VerletBuilder&)> shape;
        int32_t animation;
    } cases[] = {
        {"stick with coincident ends and rest 0",
         [](VerletBuilder& b) {
             b.part(0, 0, 0);
             b.part(0, 0, 0);
             b.stickWithRest(0, 1, 0);
         },
         -1},
        {"stick weights summing to 0",
         [](VerletBuilder& b) {
             // The ends are 2048 apart with rest 1024, so a correction is due, but the weights 1
             // and -1 leave 0 to divide it by.
             b.part(0, 0, 0, 1);
             b.part(2048, 0, 0, -1);
             b.stickWithRest(0, 1, 1024);
         },
         -1},
        {"cone weights summing to 0",
         [](VerletBuilder& b) {
             b.part(0, 0, 0, 1);
             b.part(0, -500, 0, -1);
             b.reachCone(0, 0, 1, {{0, 1024, 0}});
         },
         -1},
        {"separation weights summing to 0",
         [](VerletBuilder& b) {
             // Mask bit n stands for part n, so 0b10 selects part 1. The weights 2 and -2 sum to
             // 0.
             b.part(0, 0, 0, 2);
             b.part(0, 100, 0, -2);
             b.planeSeparation(0, 1, 0, 0b10);
         },
         -1},
        {"no parts", [](VerletBuilder&) {}, -1},
        {"animation of zero frames",
         [](VerletBuilder& b) {
             b.part(0, 0, 0);
             b.animation(KeyframeBuilder(), 0, 1, 10);
         },
         0},
        {"animation of zero ticks",
         [](VerletBuilder& b) {
             // One frame is present, but the last argument makes the animation 0 ticks long, so
             // time cannot be scaled by its length.
             b.part(0, 0, 0);
             KeyframeBuilder keys;
             keys.frame({{0, {5, 5, 5, 0}}});
             b.animation(keys, 0, 1, 0);
         },
         0},
        {"animation without bone records",
         [](VerletBuilder& b) {
             // Both frames key frame row 0 only, so no bone adds to the average.
             b.part(0, 0, 0);
             KeyframeBuilder keys;
             keys.frame({{0, {5, 5, 5, 0}}});
             keys.frame({{0, {9, 9, 9, 0}}});
             b.animation(keys, 0, 1, 10);
         },
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VerletBuilder b(store);
        c.shape(b);
        // Added after the shape, yet the cone case may already name frame row 0, as references are
        // checked only at build().
        b.pose({0, -2, 0, -3, 0, -1});
        // Gravity and two iterations make the parts move and the constraints run; otherwise the
        // divisions might not be reached.
        b.gravity = 3;
        b.iterations = 2;
        b.restThreshold = 1;
        System s = makeActive(b.build());
        auto centre = xyz(*s->center);
        if (c.animation >= 0) {
            s->startAnimation(c.animation);
        }
        // Twenty ticks run past the 10 of the longest animation here, so its end is stepped
        // through too.
        for (int i = 0; i < 20; ++i) {
            s->tick();
        }
        EXPECT_GE(s->getAnimationTimeNormalized(), 0);  // divides by the animation's ticks
        if (c.animation >= 0 || s->numParts == 0) {
            EXPECT_EQ(xyz(*s->center), centre);  // nothing to average: the centre is kept
        }
    }
}

}  // namespace
}  // namespace vx::test
