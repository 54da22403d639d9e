// The math classes over core::RM: the sine table taken from resource 215, and
// vectors, matrices, quaternions and rectangles read from (and a vector
// written to) table resources of a hand-made bundle.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "MathStatics.h"
#include "MemoryBundle.h"
#include "core/Matrix33.h"
#include "core/Point.h"
#include "core/Point3D.h"
#include "core/Quaternion.h"
#include "core/RM.h"
#include "core/Rect.h"
#include "core/math/FM.h"
#include "java/io/IOException.h"

namespace {

using namespace core;
using core::math::FM;
using testsupport::Bytes;
using testsupport::MemoryBundle;

// An uncompressed table record: type byte, width, height, big-endian cells.
std::vector<uint8_t> table(int type, int width, int height, const std::vector<int>& cells) {
    Bytes r;
    r.u8(type).s16(width).s16(height);
    for (int v : cells) {
        if (type == RM::TYPE_INTS) {
            r.s32(v);
        } else {
            r.s16(v);
        }
    }
    return r.v;
}

// A main pack whose resource i is records[i].
void serve(const std::vector<std::vector<uint8_t>>& records) {
    Bytes pack;
    // The record count comes first, then the records end to end.
    pack.s16(static_cast<int>(records.size()));
    for (const auto& r : records) {
        pack.raw(r);
    }
    MemoryBundle::install({{"res.bin", pack.v}});
    for (int calls = 0; calls < 1000 && RM::load(); ++calls) {
    }
    ASSERT_TRUE(RM::isLoaded());
}

// A bundle whose resource 215 is the given record (the ids before it hold
// one-cell byte tables).
void serveSine(const std::vector<uint8_t>& record) {
    // The vector starts with exactly as many fillers as the sine table's id, so the record pushed
    // next lands on that index.
    std::vector<std::vector<uint8_t>> records(FM::SINE_TABLE_RESOURCE, {2, 0, 1, 0, 1, 0});
    records.push_back(record);
    serve(records);
}

// Tests ask for 257 entries because a quarter wave needs both ends: index 0 for angle 0 and index
// 256 for a quarter turn.
std::vector<int> identityWave(int entries) {
    std::vector<int> cells;
    for (int i = 0; i < entries; ++i) {
        cells.push_back(i);
    }
    return cells;
}

class MathResources : public ::testing::Test {
  protected:
    void SetUp() override { vx::test::setUpMathStatics(); }
    // The installed bundle and the math statics outlive the fixture, so both are reset here for
    // the next test.
    void TearDown() override {
        MemoryBundle::install({});
        vx::test::setUpMathStatics();
    }
};

TEST_F(MathResources, SineTableComesFromResource215OnFirstUse) {
    // Entry i = i tells this table from the true quarter wave.
    serveSine(table(RM::TYPE_SHORTS, 1, 257, identityWave(257)));
    // SetUp leaves a table in place; it must go, or the resource would not be read at all.
    FM::clearSineTable();
    EXPECT_EQ(FM::sin(100), 100);
    // A half turn is 512, so 519 lies 7 past it: entry 7 with the sign flipped. Likewise cos(0) is
    // sin of a quarter turn and gives the last entry, 256, where a true wave would give 1024.
    EXPECT_EQ(FM::sin(512 + 7), -7);
    EXPECT_EQ(FM::cos(0), 256);
}

TEST_F(MathResources, StaticSetUpTakesAResidentSineTable) {
    serveSine(table(RM::TYPE_SHORTS, 1, 257, identityWave(257)));
    FM::clearSineTable();
    FM::FM_globalStaticCreate();
    MemoryBundle::install({});  // the resources are gone; the table stays
    EXPECT_EQ(FM::sin(100), 100);

    FM::clearSineTable();
    FM::FM_globalStaticCreate();  // nothing resident: the first sin loads
    EXPECT_THROW(FM::sin(100), java::io::IOException);
}

TEST_F(MathResources, AnUnusableSineResourceIsAnIOExceptionAndIsTriedAgain) {
    struct Case {
        const char* what;
        std::vector<uint8_t> record;
    } cases[] = {
        {"too short", table(RM::TYPE_SHORTS, 1, 256, identityWave(256))},
        {"ints, not shorts", table(RM::TYPE_INTS, 1, 257, identityWave(257))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        serveSine(c.record);
        FM::clearSineTable();
        // Must get past the bad record without throwing; the exception belongs to the first sin or
        // cos.
        FM::FM_globalStaticCreate();
        EXPECT_THROW(FM::sin(1), java::io::IOException);
        // A second failure shows that the first one did not leave a partly accepted table behind.
        EXPECT_THROW(FM::cos(1), java::io::IOException);
        serveSine(table(RM::TYPE_SHORTS, 1, 257, identityWave(257)));
        EXPECT_EQ(FM::sin(1), 1) << "the next call loads the mended resource";
    }
}

TEST_F(MathResources, ValueClassesReadConsecutiveCells) {
    // 0: ints, 9 x 2; 1: shorts, 4 x 2 (cells sign-extend).
    serve({table(RM::TYPE_INTS, 9, 2,
                 {1, 2, 3, 4, 5, 6, 7, 8, 9,  //
                  -1, -2, -3, -4, -5, -6, -7, -8, 1 << 20}),
           table(RM::TYPE_SHORTS, 4, 2, {10, 20, 110, 220, -1024, 0, -32768, 32767})});

    JavaPtr<Point> p = jnew<Point>();
    // With three arguments the cell is given as row and column: row 1, column 7 of the nine-wide
    // table holds -8, and the next cell 1 << 20.
    p->setFromResource(0, 1, 7);
    EXPECT_EQ(std::vector<int>({p->x, p->y}), std::vector<int>({-8, 1 << 20}));
    // With two arguments the cell is a running index over the whole table. Index 5 in a four-wide
    // table is row 1, column 1, so the point becomes 0 and -32768.
    p->setFromResource(1, 5);
    EXPECT_EQ(std::vector<int>({p->x, p->y}), std::vector<int>({0, -32768}));

    JavaPtr<Point3D> v = jnew<Point3D>();
    v->setFromResource(0, 1, 0);
    EXPECT_EQ(std::vector<int>({v->x, v->y, v->z}), std::vector<int>({-1, -2, -3}));
    // Reading runs on over the end of a row: indices 7 and 8 close row 0 with 8 and 9, and index 9
    // opens row 1 with -1.
    v->setFromResource(0, 7);
    EXPECT_EQ(std::vector<int>({v->x, v->y, v->z}), std::vector<int>({8, 9, -1}));

    JavaPtr<Matrix33> m = jnew<Matrix33>();
    // Nine cells fill axisX, then axisY, then axisZ, so cell 5 is the y of axisY and cell 9 the z
    // of axisZ.
    m->setFromResource(0, 0, 0);
    EXPECT_EQ(std::vector<int>({m->axisX->x, m->axisY->y, m->axisZ->z}),
              std::vector<int>({1, 5, 9}));
    m->setFromResource(0, 9);
    EXPECT_EQ(std::vector<int>({m->axisX->x, m->axisY->x, m->axisZ->z}),
              std::vector<int>({-1, -4, 1 << 20}));

    JavaPtr<Quaternion> q = jnew<Quaternion>();
    q->setFromResource(1, 1, 0);
    EXPECT_EQ(std::vector<int>({q->w, q->x, q->y, q->z}),
              std::vector<int>({-1024, 0, -32768, 32767}));

    JavaPtr<Rect> r = jnew<Rect>();
    r->setFromResource(1, 0, 0);
    EXPECT_EQ(std::vector<int>({r->left, r->top, r->right, r->bottom}),
              std::vector<int>({10, 20, 110, 220}));
    EXPECT_EQ(r->getWidth(), 100) << "the resource holds edges, not sizes";
    r->setFromResource(0, 2);
    EXPECT_EQ(std::vector<int>({r->left, r->top, r->right, r->bottom}),
              std::vector<int>({3, 4, 5, 6}));

    // A resource that is not there reads as zeros.
    v->setFromResource(400, 0, 0);
    r->setFromResource(400, 0);
    EXPECT_EQ(std::vector<int>({v->x, v->y, v->z, r->left, r->bottom}),
              std::vector<int>({0, 0, 0, 0, 0}));
}

TEST_F(MathResources, StoreToResourceWritesCellsInTheTablesType) {
    serve({table(RM::TYPE_INTS, 4, 2, std::vector<int>(8, 7)),
           table(RM::TYPE_SHORTS, 3, 1, {0, 0, 0})});
    JavaPtr<Point3D> v = jnew<Point3D>(-5, 70000, 1 << 30);
    v->storeToResource(0, 1, 1);
    v->storeToResource(1, 0, 0);
    struct Cell {
        // A short keeps the low 16 bits: 70000 - 65536 = 4464, and 1 << 30 leaves 0. The cells
        // that still hold 7 show that the store touches neither its left neighbour nor the row
        // above.
        int res, row, column, value;
    } cells[] = {{0, 1, 0, 7}, {0, 1, 1, -5}, {0, 1, 2, 70000}, {0, 1, 3, 1 << 30},
                 {0, 0, 3, 7}, {1, 0, 0, -5}, {1, 0, 1, 4464},  // 70000 as a short
                 {1, 0, 2, 0}};
    for (const Cell& c : cells) {
        EXPECT_EQ(RM::getValue(c.res, c.row, c.column), c.value)
            << c.res << ": " << c.row << ", " << c.column;
    }
    // The int table loses nothing, so reading back from the same cell must give the same vector.
    JavaPtr<Point3D> back = jnew<Point3D>();
    back->setFromResource(0, 1, 1);
    EXPECT_TRUE(back->isEqual(v));
    v->storeToResource(400, 0, 0);  // absent: nothing to write, nothing breaks
}

}  // namespace
