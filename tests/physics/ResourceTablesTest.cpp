// With no fixture installed, definitions come from the game's resources.
#include <gtest/gtest.h>

#include "PhysicsTest.h"
#include "core/RM.h"
#include "core/tables/Tables.h"

namespace vx::test {
namespace {

using core::RM;
using core::tables::Tables;
using verletphysics3d::VerletSystem3d;

// Copies the fixture store's int tables into RM under new ids, rewriting the
// definition row's table ids.
class ResourceTables : public PhysicsTest {};

// Steps the same stick twice, once from the test's table store and once from resources, and
// compares a state hash after each tick. The tables are copied into RM while the store is still
// readable, and the store is uninstalled only before the second system is built. Comparing 100
// hashes shows the first tick that differs, not just a different end.
TEST_F(ResourceTables, DefinitionsReadFromTheGamesResourcesStepAlike) {
    Definition d = twoPartStick(store);
    JavaPtr<core::Point3D> pull = jnew<core::Point3D>(40, 0, 0);
    auto run = [&](const System& s) {
        std::vector<uint64_t> hashes;
        for (int i = 0; i < 100; ++i) {
            s->applyForce(1, pull);  // stretches the stick every tick
            s->tick();
            hashes.push_back(stateHash(s));
        }
        return hashes;
    };
    std::vector<uint64_t> fromStore = run(makeActive(d));

    RM::dropAll();
    auto toResource = [](const JavaPtr<JArray<int32_t>>& cells, int32_t width, int32_t height) {
        // RM gets an array of its own, not one shared with the store.
        JavaPtr<JArray<int32_t>> copy(new JArray<int32_t>(cells->length));
        for (int32_t i = 0; i < cells->length; ++i) {
            (*copy)[i] = (*cells)[i];
        }
        return RM::addResource(copy, RM::TYPE_INTS, width, height);
    };
    JavaPtr<JArray<int32_t>> row = store.getInts(d.table);
    // A working copy, so that rewriting ids leaves the store's definition as it was.
    std::vector<int32_t> cells(row->data, row->data + row->length);
    for (int32_t column :
         {VerletSystem3d::COL_PARTS, VerletSystem3d::COL_STICKS, VerletSystem3d::COL_POSES}) {
        int32_t id = cells[static_cast<size_t>(column)];
        // The cell held a store id and now gets the id RM handed out; width and height go along
        // because the array itself is flat.
        cells[static_cast<size_t>(column)] =
            toResource(store.getInts(id), store.getWidth(id), store.getHeight(id));
    }
    JavaPtr<JArray<int32_t>> definition(new JArray<int32_t>(row->length));
    for (int32_t i = 0; i < row->length; ++i) {
        (*definition)[i] = cells[static_cast<size_t>(i)];
    }
    int32_t table = RM::addResource(definition, RM::TYPE_INTS, row->length, 1);

    // From here lookups go to RM, so the system must be built after this line.
    Tables::install(nullptr);
    System fromResources = jnew<VerletSystem3d>(table, 0, 0);
    fromResources->setActive(true);
    EXPECT_EQ(run(fromResources), fromStore);
    // Leaves no copied tables behind for later tests.
    RM::dropAll();
}

}  // namespace
}  // namespace vx::test
