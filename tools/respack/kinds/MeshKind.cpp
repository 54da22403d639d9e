/*
 * Turns the text of an OBJ into the binary body of a mesh resource, encoded as the manifest entry
 * asks. encode reads the file and passes its text to build, which picks the stream types, fixes
 * the vertex layout, cuts the faces into triangles, merges equal corners and writes the sections
 * in order. The layout has to be settled before the first vertex is stored, because offsets and
 * stride place every component. Bad options or values that do not fit end in a BuildError that
 * starts with the caller's who text.
 */
#include "kinds/MeshKind.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <sstream>
#include <tuple>

#include <tiny_obj_loader.h>

namespace tools::respack {

namespace {

// Resource stream types (the element types of the pack) and their widths.
struct StreamType {
    const char* word;
    // Written into the stream descriptor, and used by putComponent to choose the value range.
    int type;
    // Bytes per component, which is also the alignment build gives the stream inside a vertex.
    int width;
};
// The order matters: build takes element 3, ubyte, by its position for the colour stream.
constexpr StreamType STREAM_TYPES[] = {
    {"byte", 2, 1},  {"short", 3, 2},   {"fixed", 4, 4},
    {"ubyte", 8, 1}, {"ushort", 13, 2}, {"float", 16, 4},
};

// Looks the entry's word up in STREAM_TYPES, with fallback when the field is absent. Null comes
// back only for "none" under allowNone, and build reads it as a stream to leave out. For the
// position, "none" is refused like an unknown word.
const StreamType* streamType(const nlohmann::json& entry, const char* field, const char* fallback,
                             bool allowNone, const std::string& who) {
    std::string word = entry.value(field, std::string(fallback));
    if (allowNone && word == "none") {
        return nullptr;
    }
    for (const StreamType& t : STREAM_TYPES) {
        if (word == t.word) {
            return &t;
        }
    }
    throw BuildError(who + ": \"" + field + "\" is \"" + word + "\", not a stream type");
}

// Needs v at or above 0 and to above 0. Integer division drops the excess: alignUp(9, 2) is 10 / 2
// * 2 = 10, and alignUp(12, 4) stays 12.
int alignUp(int v, int to) {
    return (v + to - 1) / to * to;
}

// Passes on the bit pattern, not the number: 1024.0 goes out as 0x44800000.
void appendFloat(std::vector<uint8_t>& out, float f) {
    uint32_t bits;
    std::memcpy(&bits, &f, 4);
    appendInt(out, static_cast<int64_t>(bits));
}

// One component, little-endian, of the stream type; integer types round and
// refuse values outside their range.
void putComponent(std::vector<uint8_t>& v, int at, const StreamType& t, double value,
                  const std::string& who) {
    // Float streams keep the value unrounded and skip the integer range test.
    if (t.type == 16) {
        float f = static_cast<float>(value);
        std::memcpy(&v[at], &f, 4);
        return;
    }
    double r = std::round(value);
    double lo = t.type == 2 ? -128 : t.type == 3 ? -32768 : t.type == 4 ? -2147483648.0 : 0;
    double hi = t.type == 2   ? 127
                : t.type == 3 ? 32767
                : t.type == 4 ? 2147483647.0
                : t.type == 8 ? 255
                              : 65535;
    // The test is negated so that NaN, which fails both comparisons, is refused too. At the
    // default scale a short position reaches from -32 to just under 32 OBJ units, since 32 * 1024
    // = 32768 is one too many.
    if (!(r >= lo && r <= hi)) {
        throw BuildError(who + ": value " + std::to_string(value) + " does not fit a " + t.word +
                         " stream");
    }
    // Going through int64_t keeps the two's complement bits of negative values: -2 in a short
    // stream becomes 0xfffffffe, and the loop stores fe ff.
    uint32_t u = static_cast<uint32_t>(static_cast<int64_t>(r));
    for (int i = 0; i < t.width; ++i) {
        v[at + i] = static_cast<uint8_t>(u >> (8 * i));
    }
}

double numberField(const nlohmann::json& entry, const char* field, double fallback,
                   const std::string& who) {
    if (!entry.contains(field)) {
        return fallback;
    }
    if (!entry.at(field).is_number()) {
        throw BuildError(who + ": \"" + field + "\" must be a number");
    }
    double v = entry.at(field).get<double>();
    // The negated comparison catches NaN along with zero and negatives; infinity passes it and
    // needs the second test.
    if (!(v > 0) || !std::isfinite(v)) {
        throw BuildError(who + ": \"" + field + "\" must be above 0");
    }
    return v;
}

}  // namespace

bool MeshKind::serves(const std::string& typeWord) const {
    return typeWord == "mesh";
}

std::vector<uint8_t> MeshKind::build(const std::string& objText, const nlohmann::json& entry,
                                     const std::string& who) {
    tinyobj::ObjReaderConfig config;
    // Faces are fanned here: the reader's own triangulation may turn the
    // second triangle of a quad around.
    config.triangulate = false;
    // Makes the reader supply a colour for every position, so the colour lookup by vertex index
    // below holds for plain "v x y z" lines too.
    config.vertex_color = true;
    tinyobj::ObjReader reader;
    if (!reader.ParseFromString(objText, "", config)) {
        throw BuildError(who + ": OBJ: " + reader.Error());
    }
    const tinyobj::attrib_t& a = reader.GetAttrib();

    const StreamType* pos = streamType(entry, "position", "short", false, who);
    const StreamType* nrm = streamType(entry, "normals", "none", true, who);
    const StreamType* uv = streamType(entry, "uv", "short", true, who);
    const bool colors = entry.value("colors", false);
    const int uvUnit = entry.value("uvUnit", 0);
    if (uvUnit != 0 && uvUnit != 1) {
        throw BuildError(who + ": \"uvUnit\" must be 0 or 1");
    }
    const double posScale = numberField(entry, "positionScale", 1024.0, who);
    const double uvScale = numberField(entry, "uvScale", uvUnit == 0 ? 32767.0 : 1.0, who);
    const int pad = entry.value("pad", 0);
    if (pad < 0 || pad > 0x7fff) {
        throw BuildError(who + ": \"pad\" must be from 0 to 32767");
    }
    // Refused here with a message about the whole OBJ; a single corner without its index is caught
    // in the vertex loop.
    if (nrm != nullptr && a.normals.empty()) {
        throw BuildError(who + ": normals asked for, the OBJ has none");
    }
    if (uv != nullptr && a.texcoords.empty()) {
        throw BuildError(who + ": texture coordinates asked for, the OBJ has none");
    }

    // Vertex layout: each stream at its component alignment, stride to 4.
    int stride = 0;
    const int posOffset = 0;
    // With the defaults the position fills bytes 0 to 5 and the texture pair 6 to 9, and the
    // stride of 10 becomes 12. Byte normals would take 6 to 8, push the texture pair to 10 and
    // make the stride 16.
    stride = 3 * pos->width;
    int nrmOffset = 0, uvOffset = 0, colOffset = 0;
    if (nrm != nullptr) {
        nrmOffset = alignUp(stride, nrm->width);
        stride = nrmOffset + 3 * nrm->width;
    }
    if (uv != nullptr) {
        uvOffset = alignUp(stride, uv->width);
        stride = uvOffset + 2 * uv->width;
    }
    if (colors) {
        colOffset = stride;
        stride += 4;
    }
    stride = alignUp(stride, 4);

    // One vertex per distinct (position, normal, texture) triple, in order of
    // first use.
    std::map<std::tuple<int, int, int>, int> seen;
    std::vector<uint8_t> vertices;
    std::vector<int> indices;
    // Integer normals are scaled to fill their type, so a component of -1 is stored as -127 in a
    // byte stream. Their descriptor scale stays 1.0.
    const double normalUnit = nrm == nullptr   ? 0
                              : nrm->type == 2 ? 127
                              : nrm->type == 3 ? 32767
                                               : 1;
    // At least 1, so ordinary coordinates give 1 - v. If the highest v is 1.5, top is 2 and that
    // corner is stored from 0.5. The v values sit at the odd places of the array.
    double vTop = 1.0;
    for (size_t i = 1; i < a.texcoords.size(); i += 2) {
        vTop = std::max(vTop, std::ceil(double(a.texcoords[i])));
    }
    std::vector<tinyobj::index_t> corners;
    for (const tinyobj::shape_t& shape : reader.GetShapes()) {
        size_t first = 0;
        for (unsigned char n : shape.mesh.num_face_vertices) {
            // A quad 0 1 2 3 gives the triangles 0 1 2 and 0 2 3, which keep the winding of the
            // face. Faces with fewer than three corners add nothing.
            for (size_t k = 1; k + 1 < n; ++k) {
                corners.push_back(shape.mesh.indices[first]);
                corners.push_back(shape.mesh.indices[first + k]);
                corners.push_back(shape.mesh.indices[first + k + 1]);
            }
            first += n;
        }
    }
    {
        for (const tinyobj::index_t& idx : corners) {
            // An index whose stream is left out counts as -1, so corners that differ only there
            // share one vertex.
            auto key = std::make_tuple(idx.vertex_index, nrm ? idx.normal_index : -1,
                                       uv ? idx.texcoord_index : -1);
            auto it = seen.find(key);
            if (it != seen.end()) {
                indices.push_back(it->second);
                continue;
            }
            // Tested before the key is stored, so a corner lacking a needed index can never be
            // found in the map by a later one.
            if ((nrm && idx.normal_index < 0) || (uv && idx.texcoord_index < 0)) {
                throw BuildError(who + ": a face corner lacks the normal or texture index");
            }
            // The map's size before the insertion is the new vertex's number. The last one allowed
            // is 65535, the largest a 16-bit index holds.
            const int n = static_cast<int>(seen.size());
            if (n >= MAX_VERTICES) {
                throw BuildError(who + ": more than " + std::to_string(MAX_VERTICES) +
                                 " vertices; indices are 16-bit");
            }
            seen.emplace(key, n);
            indices.push_back(n);
            // Zero fill gives the alignment gaps between streams a fixed value.
            vertices.resize(vertices.size() + stride, 0);
            const int at = n * stride;
            for (int c = 0; c < 3; ++c) {
                putComponent(vertices, at + posOffset + c * pos->width, *pos,
                             a.vertices[3 * idx.vertex_index + c] * posScale, who);
            }
            if (nrm) {
                for (int c = 0; c < 3; ++c) {
                    putComponent(vertices, at + nrmOffset + c * nrm->width, *nrm,
                                 a.normals[3 * idx.normal_index + c] * normalUnit, who);
                }
            }
            if (uv) {
                // OBJ's v runs up the image, the texture's rows run down:
                // top - v, with top the whole number at or above every v, is
                // 1 - v in every repeat and never negative.
                putComponent(vertices, at + uvOffset, *uv,
                             a.texcoords[2 * idx.texcoord_index] * uvScale, who);
                putComponent(vertices, at + uvOffset + uv->width, *uv,
                             (vTop - a.texcoords[2 * idx.texcoord_index + 1]) * uvScale, who);
            }
            if (colors) {
                for (int c = 0; c < 3; ++c) {
                    double x = a.colors[3 * idx.vertex_index + c];
                    // Clamped first so the result fits a byte; 0.5 becomes 127.5 and rounds to
                    // 128.
                    vertices[at + colOffset + c] =
                        static_cast<uint8_t>(std::lround(std::clamp(x, 0.0, 1.0) * 255));
                }
                vertices[at + colOffset + 3] = 255;
            }
        }
    }
    if (indices.empty()) {
        throw BuildError(who + ": the OBJ has no faces");
    }

    // Must agree with the descriptors below. The default encoding, position plus texture unit 0,
    // gives 2 | 8 = 10.
    const int flags = 2 | (nrm ? 4 : 0) | (uv ? (uvUnit == 0 ? 8 : 16) : 0) | (colors ? 32 : 0);
    std::vector<uint8_t> out;
    appendInt(out, flags);
    appendInt(out, static_cast<int64_t>(indices.size()));
    for (int i : indices) {
        out.push_back(static_cast<uint8_t>(i & 0xff));
        out.push_back(static_cast<uint8_t>(i >> 8));
    }
    // One triangle has 3 indices in 6 bytes, and the padding brings them to 8.
    if (indices.size() % 2 != 0) {
        out.insert(out.end(), 2, 0);
    }
    appendShort(out, stride);
    // An absent stream still takes its full descriptor, with type and offset 0, so the five keep
    // their places.
    auto descriptor = [&](const StreamType* t, int offset, double scale) {
        appendShort(out, t ? t->type : 0);
        appendShort(out, t ? offset : 0);
        appendFloat(out, static_cast<float>(scale));
    };
    descriptor(pos, posOffset, posScale);
    descriptor(nrm, nrmOffset, 1.0);
    // Only the chosen unit gets the stream and the entry's scale; the other keeps its default
    // scale.
    descriptor(uvUnit == 0 ? uv : nullptr, uvOffset, uvUnit == 0 ? uvScale : 32767.0);
    descriptor(uvUnit == 1 ? uv : nullptr, uvOffset, uvUnit == 1 ? uvScale : 1.0);
    descriptor(colors ? &STREAM_TYPES[3] : nullptr, colOffset, 1.0);
    appendShort(out, pad);
    out.insert(out.end(), pad, 0);
    appendInt(out, static_cast<int64_t>(seen.size()));
    out.insert(out.end(), vertices.begin(), vertices.end());
    if (static_cast<int64_t>(out.size()) > Limits::MAX_BODY_BYTES) {
        throw BuildError(who + ": mesh larger than the loader accepts");
    }
    return out;
}

Encoded MeshKind::encode(const nlohmann::json& entry, const SourceContext& source,
                         const std::string& who) const {
    if (!entry.contains("file") || !entry.at("file").is_string()) {
        throw BuildError(who + ": a mesh needs \"file\", an OBJ");
    }
    std::vector<uint8_t> obj = source.readFile(entry.at("file").get<std::string>(), who);
    Encoded out;
    out.elementType = TYPE_BYTES;
    out.body = build(std::string(obj.begin(), obj.end()), entry, who);
    const int64_t length = static_cast<int64_t>(out.body.size());
    // The length is split over two shorts, with the top bit of the first set. A body of 70000
    // bytes, 0x11170, gives 0x8001 and 0x1170.
    appendShort(out.header, static_cast<int>(0x8000 | ((length >> 16) & 0x7fff)));
    appendShort(out.header, static_cast<int>(length & 0xffff));
    return out;
}

}  // namespace tools::respack
