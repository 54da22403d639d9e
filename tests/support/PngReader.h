// Reads a PNG (libpng) as 0xAARRGGBB pixels, rows top first: the other half
// of PngWriter, for tests that compare a frame against a committed picture.
// Returns false, with the pixels untouched, when the file is missing or not
// a PNG.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vxtest {

bool readPng(const std::string& path, int& width, int& height, std::vector<int32_t>& argb);

}  // namespace vxtest
