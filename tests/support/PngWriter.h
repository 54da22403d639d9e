// Writes 0xAARRGGBB pixels as an RGBA PNG (libpng), for pictures that tests
// leave behind to be looked at. Returns false when the file cannot be written.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vxtest {

bool writePng(const std::string& path, int width, int height, const std::vector<int32_t>& argb);

}  // namespace vxtest
