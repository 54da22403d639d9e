// render3d::opengles::PVRTextureHeader: the thirteen little-endian 32-bit
// fields that open a PVR (version 2) file, read in order from its first 52
// bytes. The caller makes sure the bytes are at least that long.
#pragma once

#include <cstdint>

#include "JArray.h"
#include "JavaPtr.h"
#include "java/lang/Object.h"

namespace render3d::opengles {

class PVRTextureHeader : public java::lang::Object {
  public:
    static constexpr int32_t SIZE = 52;

    VX_CLASS(PVRTextureHeader, java::lang::Object, "render3d.opengles.PVRTextureHeader")
    PVRTextureHeader() noexcept = default;
    PVRTextureHeader* VELMinvokeconstructor(const JavaPtr<JArray<signed char>>& bytes);

    // The little-endian int at position; position += 4.
    int32_t readInt(const JavaPtr<JArray<signed char>>& bytes);

    int32_t headerSize = 0;
    int32_t height = 0;
    int32_t width = 0;
    int32_t mipMapCount = 0;
    int32_t pixelFormatFlags = 0;
    int32_t dataSize = 0;
    int32_t bitCount = 0;
    int32_t redMask = 0;
    int32_t greenMask = 0;
    int32_t blueMask = 0;
    int32_t alphaMask = 0;
    int32_t tag = 0;
    int32_t numSurfaces = 0;
    int32_t position = 0;
};

}  // namespace render3d::opengles
