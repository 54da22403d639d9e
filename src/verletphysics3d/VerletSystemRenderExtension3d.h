// verletphysics3d::VerletSystemRenderExtension3d: a Verlet system that owns a
// renderer scene with one object per row of its mesh table (definition
// column 4: object index, part, frame row) and places (updateScene), draws
// (draw) or debug-draws its objects from the blended part positions and
// frame-row orientations. Physics units are turned into render units (>> 5)
// here. The renderer is borrowed for each call; the scene stays in the
// renderer's table. A mesh table that names parts or frame rows the system
// does not have is refused at init (logged): the system then has no scene
// and draws nothing. Game loop thread only.
#pragma once

#include <cstdint>

#include "JavaPtr.h"
#include "render3d/IRenderer.h"
#include "verletphysics3d/VerletSystem3d.h"

namespace verletphysics3d {

class VerletSystemRenderExtension3d : public VerletSystem3d {
  public:
    using Renderer = JavaPtr<render3d::IRenderer>;

    VX_CLASS(VerletSystemRenderExtension3d, VerletSystem3d,
             "verletphysics3d.VerletSystemRenderExtension3d")

    static constexpr int32_t MESH_WIDTH = 3;
    static constexpr int32_t STICK_COLOUR = static_cast<int32_t>(0xff00ff00);
    static constexpr int32_t AXIS_COLOUR = static_cast<int32_t>(0xffffff00);
    static constexpr int32_t VIRTUAL_PART_COLOUR = static_cast<int32_t>(0xffff0000);
    // Half the length of the cross drawn at a virtual part, render units.
    static constexpr int32_t VIRTUAL_PART_CROSS = 20;

    VerletSystemRenderExtension3d() noexcept = default;
    // The system of definition row `row` of `table`, then its scene in
    // renderer (none when renderer is null or there is no mesh table);
    // objectTable maps a mesh row's object index to a renderer object id.
    VerletSystemRenderExtension3d* VELMinvokeconstructor(int32_t handle, const Renderer& renderer,
                                                         int32_t sceneArg, int32_t table,
                                                         int32_t row, int32_t objectTable);

    void init(int32_t table, int32_t row, int32_t handle) override;
    virtual void init(const Renderer& renderer, int32_t objectTable, int32_t sceneArg);
    virtual int32_t getScene();
    // Shows and places the scene's objects for this frame; a system without
    // a scene does nothing.
    virtual void updateScene(const Renderer& renderer, bool force);
    virtual void draw(const Renderer& renderer);
    virtual void debugDraw(const Renderer& renderer);

    int32_t objectTable = -1;
    int32_t meshTable = -1;
    int32_t scene = 0;
    bool hasScene = false;

  private:
    bool meshTableFits();
    // Mesh row i: its part's blended position and its frame row's
    // orientation, offered to the listener; false when the listener took it.
    bool placeMesh(int32_t i, const Vec& p, const Mat& m);
    void drawLine(const Renderer& renderer, int32_t a, int32_t b, int32_t argb);
};

}  // namespace verletphysics3d
