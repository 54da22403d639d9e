/*
 * Ties a simulated Verlet system to a renderer by walking its mesh table, one object per row.
 * Construction sets up the simulation first, then checks the mesh table and creates a hidden
 * scene. From then on updateScene moves the scene's objects, while draw submits them directly and
 * needs no scene. Both go through placeMesh, so the listener's preDraw is asked on either path and
 * a row it handles is skipped. debugDraw uses neither mesh table nor listener and shows the
 * constraints as lines.
 */
#include "verletphysics3d/VerletSystemRenderExtension3d.h"

#include <cstdio>

#include "core/tables/Tables.h"
#include "platform/Log.h"

namespace verletphysics3d {

using core::Matrix33;
using core::Point3D;
using core::tables::Tables;

VerletSystemRenderExtension3d* VerletSystemRenderExtension3d::VELMinvokeconstructor(
    int32_t handleId, const Renderer& renderer, int32_t sceneArg, int32_t tableId, int32_t rowIndex,
    int32_t objects) {
    // Must come before the scene set-up, which relies on this system's part and frame-row counts
    // and its definition columns.
    VerletSystem3d::VELMinvokeconstructor(tableId, rowIndex, handleId);
    init(renderer, objects, sceneArg);
    return this;
}

void VerletSystemRenderExtension3d::init(int32_t tableId, int32_t rowIndex, int32_t handleId) {
    VerletSystem3d::init(tableId, rowIndex, handleId);
}

bool VerletSystemRenderExtension3d::meshTableFits() {
    int32_t height = Tables::getHeight(meshTable);
    if (Tables::getWidth(meshTable) != MESH_WIDTH) {
        platform::Log::write("VerletSystemRenderExtension3d: mesh table %d is %d wide, 3 expected",
                             meshTable, Tables::getWidth(meshTable));
        return false;
    }
    for (int32_t i = 0; i < height; ++i) {
        int32_t part = Tables::getValue(meshTable, i, 1);
        int32_t frameRow = Tables::getValue(meshTable, i, 2);
        // Checked once here because placeMesh uses both indices unchecked on every frame. With 4
        // parts, 0 to 3 pass and 4 is refused; one bad row refuses the whole table, while an empty
        // table passes.
        if (part < 0 || part >= numParts || frameRow < 0 || frameRow >= numPoseRows) {
            platform::Log::write(
                "VerletSystemRenderExtension3d: mesh row %d of table %d names part %d "
                "and frame row %d of %d parts and %d frame rows",
                i, meshTable, part, frameRow, numParts, numPoseRows);
            return false;
        }
    }
    return true;
}

void VerletSystemRenderExtension3d::init(const Renderer& renderer, int32_t objects,
                                         int32_t sceneArg) {
    objectTable = objects;
    meshTable = get(COL_MESHES);
    // With no frame rows poses is left alone. Any mesh row is then refused below, since even frame
    // row 0 is out of range.
    if (numPoseRows > 0) {
        poses = Tables::getInts(get(COL_POSES));
    }
    if (meshTable >= 0 && !meshTableFits()) {
        meshTable = -1;
    }
    // With a null renderer meshTable stays set, so draw can still show the objects although
    // updateScene has no scene to move.
    if (renderer == nullptr || meshTable < 0) {
        return;
    }
    int32_t n = Tables::getHeight(meshTable);
    scene = renderer->createScene(n, 1, sceneArg);
    hasScene = true;
    renderer->setSceneVisibility(scene, false);
    // Slot i of the scene is mesh row i, which updateScene relies on when it sets transforms.
    for (int32_t i = 0; i < n; ++i) {
        renderer->setObject(scene, i,
                            Tables::getValue(objectTable, Tables::getValue(meshTable, i, 0)));
    }
}

int32_t VerletSystemRenderExtension3d::getScene() {
    return scene;
}

bool VerletSystemRenderExtension3d::placeMesh(int32_t i, const Vec& p, const Mat& m) {
    getPosition(Tables::getValue(meshTable, i, 1), p);
    deriveOrientation(Tables::getValue(meshTable, i, 2), m);
    Listener listener = getListener();
    // The listener gets physics units, so the shift to render units has to wait until it has had
    // its chance to move p: 640 becomes 20.
    if (listener != nullptr && listener->preDraw(self(), i, p, m)) {
        return false;
    }
    p->shiftR(5);
    return true;
}

void VerletSystemRenderExtension3d::updateScene(const Renderer& renderer, bool force) {
    if (!hasScene) {
        return;
    }
    if (!visible) {
        renderer->setSceneVisibility(scene, false);
        return;
    }
    Point3D::Local p;
    getScreenCenter(p);
    // force skips both this test and the resting check below, but it does not show a system whose
    // visible flag is off.
    if (!force && !renderer->isInFrustum(p, getScreenRadiusSquared())) {
        renderer->setSceneVisibility(scene, false);
        return;
    }
    renderer->setSceneVisibility(scene, true);
    if (!active && !force) {
        return;  // a resting system keeps its last placement
    }
    Matrix33::Local m;
    int32_t n = Tables::getHeight(meshTable);
    for (int32_t i = 0; i < n; ++i) {
        // A row the listener handled gets no new transform here. p held the screen centre until
        // now and serves as scratch from here on.
        if (placeMesh(i, p, m)) {
            renderer->setObjectTransform(scene, i, m, p);
        }
    }
}

void VerletSystemRenderExtension3d::draw(const Renderer& renderer) {
    if (!visible || meshTable < 0) {
        return;
    }
    Point3D::Local p;
    Matrix33::Local m;
    int32_t n = Tables::getHeight(meshTable);
    for (int32_t i = 0; i < n; ++i) {
        int32_t id = Tables::getValue(objectTable, Tables::getValue(meshTable, i, 0));
        if (placeMesh(i, p, m)) {
            renderer->drawObject(id, m, p);
        }
    }
}

void VerletSystemRenderExtension3d::drawLine(const Renderer& renderer, int32_t a, int32_t b,
                                             int32_t argb) {
    Point3D::Local from, to;
    getPosition(a, from);
    from->shiftR(5);
    getPosition(b, to);
    to->shiftR(5);
    renderer->drawLine(from, to, argb);
}

void VerletSystemRenderExtension3d::debugDraw(const Renderer& renderer) {
    if (!visible) {
        return;
    }
    for (int32_t n = 0; n < numSticks; ++n) {
        const int32_t* st = sticks->data + STICK_WIDTH * n;
        drawLine(renderer, st[0], st[1], STICK_COLOUR);
    }
    for (int32_t n = 0; n < numAxisConstraints; ++n) {
        const int32_t* ac = axisConstraints->data + AXIS_CONSTRAINT_WIDTH * n;
        drawLine(renderer, ac[0], ac[1], AXIS_COLOUR);
    }
    Point3D::Local at, from, to;
    for (int32_t n = 0; n < numVirtualParts; ++n) {
        getPosition(virtualParts->data[VIRTUAL_PART_WIDTH * n], at);
        at->shiftR(5);
        for (int32_t axis = 0; axis < 3; ++axis) {
            // Only the current axis is offset, so each pass gives one arm: a part at x = 100 gets
            // a line from 80 to 120.
            int32_t d[3] = {0, 0, 0};
            d[axis] = VIRTUAL_PART_CROSS;
            from->set(at->x - d[0], at->y - d[1], at->z - d[2]);
            to->set(at->x + d[0], at->y + d[1], at->z + d[2]);
            renderer->drawLine(from, to, VIRTUAL_PART_COLOUR);
        }
    }
}

}  // namespace verletphysics3d
