// tools::respack::MeshKind: "mesh" entries, a Wavefront OBJ ("file", read
// with tinyobjloader; vertex colours in the `v x y z r g b` form) turned into
// the renderer's mesh resource (element type 2, byte array):
//   flags, indexCount (big-endian int32), the indices (little-endian uint16,
//   2 pad bytes when the count is odd), stride (big-endian uint16), five
//   stream descriptors (type, offset: big-endian uint16; scale: big-endian
//   float32) for position, normal, texture 0, texture 1 and colour, padCount
//   (big-endian int16) and that many pad bytes, vertexCount (big-endian
//   int32), then the interleaved vertices (little-endian) ending the resource.
// The entry chooses the encoding:
//   "position": "byte" | "short" | "fixed" | "float" (default "short"),
//   "positionScale": stored units per OBJ unit (default 1024; one OBJ unit is
//     one FM::ONE of the world),
//   "normals": "none" | "byte" | "short" | "float" (default "none"; unit
//     normals stored times 127 or 32767),
//   "uv": "none" | "byte" | "ubyte" | "short" | "ushort" | "float" (default
//     "short"), "uvUnit": 0 or 1 (which texture stream), "uvScale": stored
//     units per texture repeat (default 32767 on unit 0, 1.0 on unit 1),
//   "colors": true writes the OBJ vertex colours as RGBA bytes,
//   "pad": pad bytes written after the descriptors (default 0).
// Stream offsets are aligned to their component size, the stride to 4.
#pragma once

#include "kinds/Kind.h"

namespace tools::respack {

class MeshKind : public Kind {
  public:
    static constexpr int MAX_VERTICES = 65536;  // indices are 16-bit

    bool serves(const std::string& typeWord) const override;
    Encoded encode(const nlohmann::json& entry, const SourceContext& source,
                   const std::string& who) const override;

    // The mesh resource of an OBJ text with the entry's encoding options.
    static std::vector<uint8_t> build(const std::string& objText, const nlohmann::json& entry,
                                      const std::string& who);
};

}  // namespace tools::respack
