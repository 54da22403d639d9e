// The shape each gesture template's hint draws: the manifest names the shape
// of each gesture resource, content/gestures/tricks.json holds it as a
// polyline of screen pixels. Read from the content folder (VX_CONTENT_DIR).
#pragma once

#include <array>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace vxtest {

// The polyline of gesture resource resourceId's shape; empty when the
// manifest names none.
inline std::vector<std::array<int32_t, 2>> gestureShapeOf(int32_t resourceId) {
    std::ifstream manifestFile(std::string(VX_CONTENT_DIR) + "/manifest.json");
    const nlohmann::json manifest = nlohmann::json::parse(manifestFile);
    std::string name;
    for (const nlohmann::json& entry : manifest.at("resources")) {
        if (entry.value("id", -1) == resourceId) {
            name = entry.value("gesture", "");
        }
    }
    std::ifstream shapesFile(std::string(VX_CONTENT_DIR) + "/gestures/tricks.json");
    const nlohmann::json shapes = nlohmann::json::parse(shapesFile);
    std::vector<std::array<int32_t, 2>> points;
    if (!name.empty() && shapes.contains(name)) {
        for (const nlohmann::json& p : shapes.at(name)) {
            points.push_back({p.at(0).get<int32_t>(), p.at(1).get<int32_t>()});
        }
    }
    return points;
}

}  // namespace vxtest
