// Fuzz target: Mesh::init and render over any mesh resource, into the fake
// recording GL (which reads every buffer byte GL would). The input is the
// resource itself. A mesh init accepts must draw with indices inside its
// vertices and a vertex block inside the resource.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "JArray.h"
#include "RecordingGL.h"
#include "core/RM.h"
#include "render3d/opengles/Mesh.h"
#include "render3d/opengles/RendererGLES.h"

namespace {

using core::RM;
using render3d::opengles::Mesh;
using render3d::opengles::RendererGLES;

// A renderer whose material binding only reports every stream: no tables.
class FuzzMeshRenderer : public RendererGLES {
  public:
    int32_t bindMaterial(int32_t) override { return 0x3E; }
    void applyUVInvScale(int32_t, float) override {}
    void resetUVTransform(int32_t) override {}
    void setActiveTexture(int32_t) override {}
};

// The fake GL, kept for its calls.
const JavaPtr<vx::test::RecordingGL>& recorder() {
    static JavaPtr<vx::test::RecordingGL> gl = jnew<vx::test::RecordingGL>(nullptr);
    return gl;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static JavaPtr<FuzzMeshRenderer> renderer = [] {
        RM::RM_globalStaticCreate();
        RM::initialize();
        auto r = JavaPtr<FuzzMeshRenderer>(new FuzzMeshRenderer());
        r->gl = recorder();
        return r;
    }();
    JavaPtr<JArray<signed char>> bytes(new JArray<signed char>(int32_t(size)));
    if (size > 0) {
        std::memcpy(&(*bytes)[0], data, size);
    }
    const int id = RM::addResource(bytes, RM::TYPE_BYTES, int(size), 1);
    if (id < 0) {
        RM::dropAll();
        RM::initialize();
        return 0;
    }
    auto mesh = jnew<Mesh>();
    mesh->init(renderer.get(), 0, id);
    if (mesh->isLoaded()) {
        if (mesh->vertexDataOffset < 0 ||
            int64_t(mesh->vertexDataOffset) + int64_t(mesh->vertexCount) * mesh->stride >
                int64_t(size)) {
            std::abort();
        }
        for (int32_t i = 0; i < mesh->indexCount; ++i) {
            if ((data[8 + 2 * i] | data[9 + 2 * i] << 8) >= mesh->vertexCount) {
                std::abort();
            }
        }
    }
    mesh->render(renderer.get());
    mesh->setColor(0x80FF0000);
    mesh->render(renderer.get());
    RM::unload(id);
    recorder()->clear();
    return 0;
}
