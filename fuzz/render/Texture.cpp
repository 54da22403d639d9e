// Fuzz target: the texture loaders over any texture resource, into the fake
// recording GL (which reads every buffer byte from the position handed to it
// to the end). Input: byte 0 picks the resource type (18 to 21 by its low two
// bits); the rest is the resource (types 18 to 20: the renderer's texture
// format; 21: a PVR file). Levels a loader accepts must lie inside the data.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "JArray.h"
#include "RecordingGL.h"
#include "core/RM.h"
#include "render3d/opengles/RendererGLES.h"

namespace {

using core::RM;
using render3d::opengles::RendererGLES;
using render3d::opengles::TextureInfo;

// The fake GL, kept for its calls.
const JavaPtr<vx::test::RecordingGL>& recorder() {
    static JavaPtr<vx::test::RecordingGL> gl = jnew<vx::test::RecordingGL>(nullptr);
    return gl;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static JavaPtr<RendererGLES> renderer = [] {
        RM::RM_globalStaticCreate();
        RM::initialize();
        auto r = JavaPtr<RendererGLES>(new RendererGLES());
        r->gl = recorder();
        return r;
    }();
    if (size < 1) {
        return 0;
    }
    const int type = 18 + (data[0] & 3);
    JavaPtr<JArray<signed char>> bytes(new JArray<signed char>(int32_t(size - 1)));
    if (size > 1) {
        std::memcpy(&(*bytes)[0], data + 1, size - 1);
    }
    const int id = RM::addResource(bytes, static_cast<signed char>(type), 8, 8);
    if (id < 0) {
        RM::dropAll();
        RM::initialize();
        return 0;
    }
    auto info = jnew<TextureInfo>();
    auto gl = recorder();
    gl->clear();
    switch (type) {
        case 18:
        case 19:
            renderer->loadOGLTexture(id, info, false);
            break;
        case 20:
            renderer->loadOGLTexture(id, info, true);
            break;
        default:
            renderer->loadPVRTexture(id, info);
            renderer->loadDDSTexture(id, info);
            break;
    }
    // Whatever was uploaded started inside the data.
    for (const auto& call : gl->calls) {
        if (call.name == "TexImage2D" && call.args.back() > double(size - 1)) {
            std::abort();
        }
    }
    if (info->width == 0 && info->uScale != 0.0f && type != 21) {
        std::abort();
    }
    RM::unload(id);
    return 0;
}
