// Test helper: a renderer back end that draws nothing and logs the primitive
// calls the base renderer makes (clears, the six-argument drawObject, flush,
// lines, particles, 2D mode) and camera changes as lines of text. Like the GL
// back end it brings the camera's world planes up to date whenever the camera
// changes. With
// `quiet` set the calls are counted but not logged (for benchmarks).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "JavaPtr.h"
#include "render3d/AbstractRenderer.h"

namespace testsupport {

class RecordingBackEnd : public render3d::AbstractRenderer {
  public:
    using AbstractRenderer::drawObject;

    VX_CLASS_ID("test.RecordingBackEnd")
    RecordingBackEnd* VELMinvokeconstructor() {
        AbstractRenderer::VELMinvokeconstructor();
        return this;
    }

    void reloadObject(int32_t table, int32_t row) override;
    void flush() override;
    void drawParticles(const Particles& system) override;
    void drawLine(const Vec& from, const Vec& to, int32_t argb) override;
    void clearColorBuffer(int32_t color) override;
    void clearDepthBuffer() override;
    void fillColorBuffer() override;
    void onCameraChanged() override;
    void drawObject(int32_t objectId, int32_t frustumHint, const Mat& rotation, const Vec& position,
                    const Vec& scale, int32_t renderState) override;
    void drawTriangleBuffer(const JavaPtr<render3d::AbstractTriangleBuffer>& buffer) override;
    void begin2D(const Graphics& g) override;
    void end2D() override;

    // "x y z" of a point.
    static std::string text(const core::Point3D& p);

    std::vector<std::string> calls;
    int64_t primitives = 0;
    bool quiet = false;

  private:
    void log(std::string line);
};

}  // namespace testsupport
