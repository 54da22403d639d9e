/*
 * Stands in for a drawing back end by turning calls into lines of text that a test can compare.
 * Each call adds one to primitives, clears and flushes included, and its line goes to calls unless
 * quiet is set.
 */
#include "RecordingBackEnd.h"

#include <cstdio>

namespace testsupport {

namespace {

std::string hex(int32_t argb) {
    char colour[16];
    // The cast prints the bits unsigned, so -1 gives ffffffff.
    std::snprintf(colour, sizeof colour, "%08x", static_cast<uint32_t>(argb));
    return colour;
}

}  // namespace

std::string RecordingBackEnd::text(const core::Point3D& p) {
    return std::to_string(p.x) + " " + std::to_string(p.y) + " " + std::to_string(p.z);
}

void RecordingBackEnd::log(std::string line) {
    ++primitives;
    if (!quiet) {
        calls.push_back(std::move(line));
    }
}

void RecordingBackEnd::reloadObject(int32_t table, int32_t row) {
    log("reload " + std::to_string(table) + " " + std::to_string(row));
}

void RecordingBackEnd::flush() {
    log("flush");
}

void RecordingBackEnd::drawParticles(const Particles&) {
    log("particles");
}

void RecordingBackEnd::drawLine(const Vec& from, const Vec& to, int32_t argb) {
    log("line " + text(*from) + " / " + text(*to) + " " + hex(argb));
}

void RecordingBackEnd::clearColorBuffer(int32_t color) {
    log("clearColor " + hex(color));
}

void RecordingBackEnd::clearDepthBuffer() {
    log("clearDepth");
}

void RecordingBackEnd::fillColorBuffer() {
    log("fillColor " + std::to_string(backgroundImage));
}

void RecordingBackEnd::onCameraChanged() {
    // The camera's world data is brought up to date before its position is logged.
    camera->updateWorld();
    log("camera " + text(*camera->getPosition()));
}

void RecordingBackEnd::drawObject(int32_t objectId, int32_t frustumHint, const Mat& rotation,
                                  const Vec& position, const Vec& scale, int32_t renderState) {
    // Counts here and returns before any string is built; log would add the same one, so the count
    // does not depend on quiet.
    if (quiet) {
        ++primitives;
        return;
    }
    std::string line = "draw " + std::to_string(objectId) + " at " + text(*position);
    // Optional parts appear only when they differ from the plain case, which keeps lines short. A
    // rotation is shown by its x axis alone, so two rotations that share it give the same line.
    if (!rotation->isIdentity()) {
        line += " x " + text(*rotation->axisX);
    }
    if (scale != nullptr) {
        line += " scale " + text(*scale);
    }
    if (frustumHint != HINT_ALL_PLANES && frustumHint != 0) {
        line += " hint " + std::to_string(frustumHint);
    }
    if (renderState != -1) {
        line += " state " + std::to_string(renderState);
    }
    log(line);
}

void RecordingBackEnd::drawTriangleBuffer(const JavaPtr<render3d::AbstractTriangleBuffer>&) {
    log("triangles");
}

void RecordingBackEnd::begin2D(const Graphics&) {
    log("begin2D");
}

void RecordingBackEnd::end2D() {
    log("end2D");
}

}  // namespace testsupport
