/*
 * Fills the header fields through a cursor that starts at 0 and moves 4 bytes with each read, so
 * the order of the pointer list alone decides which bytes of the file each field receives.
 */
#include "render3d/opengles/PVRTextureHeader.h"

#include "core/RM.h"

namespace render3d::opengles {

int32_t PVRTextureHeader::readInt(const JavaPtr<JArray<signed char>>& bytes) {
    const int32_t v = core::RM::swapIntEndianess(core::RM::getIntFromBytes(bytes, position));
    position += 4;
    return v;
}

PVRTextureHeader* PVRTextureHeader::VELMinvokeconstructor(
    const JavaPtr<JArray<signed char>>& bytes) {
    int32_t* fields[] = {&headerSize, &height,   &width,      &mipMapCount, &pixelFormatFlags,
                         &dataSize,   &bitCount, &redMask,    &greenMask,   &blueMask,
                         &alphaMask,  &tag,      &numSurfaces};
    for (int32_t* field : fields) {
        *field = readInt(bytes);
    }
    return this;
}

}  // namespace render3d::opengles
