/*
 * Gives the physics tests their common ground: a renderer that keeps a written log of what it is
 * asked to do, a hash that reduces a system's state to one number, and the fixture that prepares
 * static state and makes systems. The log keeps calls in the order they came, so tests can compare
 * sequences as text. The hash covers parts, forces, bounds, orientation and counters, and recorded
 * hash chains depend on its exact order. Listener and bullet time are static, shared by all
 * systems, so the fixture resets them before and after each test.
 */
#include "PhysicsTest.h"

#include <cstdio>

#include "core/Matrix33.h"

namespace vx::test {

using verletphysics3d::VerletSystem3d;

namespace {

// Three ints of at most 11 characters with brackets and commas need 38 bytes including the
// terminator, so nothing is cut off.
std::string text(const core::Point3D& p) {
    char line[64];
    std::snprintf(line, sizeof line, "(%d,%d,%d)", p.x, p.y, p.z);
    return line;
}

// FNV-1a over 64 bits. It takes bytes by shifting, lowest first, so the result does not depend on
// the machine's byte order.
class Fnv {
  public:
    // Smaller values are widened with their sign and always feed eight bytes: -1 goes in as eight
    // bytes of 0xff.
    void add(int64_t v) {
        for (int i = 0; i < 8; ++i) {
            value ^= static_cast<uint8_t>(static_cast<uint64_t>(v) >> (8 * i));
            value *= 1099511628211ull;
        }
    }
    void add(const core::Point3D& p) {
        add(p.x);
        add(p.y);
        add(p.z);
    }
    uint64_t value = 14695981039346656037ull;
};

}  // namespace

// The scene calls are logged and then passed to the base class, so scenes still work and the id
// returned is the real one.
int32_t RecordingRenderer::createScene(int32_t count, int32_t kind, int32_t arg) {
    calls.push_back("createScene " + std::to_string(count) + " " + std::to_string(kind) + " " +
                    std::to_string(arg));
    return AbstractRenderer::createScene(count, kind, arg);
}
void RecordingRenderer::setSceneVisibility(int32_t scene, bool visible) {
    calls.push_back("visible " + std::to_string(scene) + (visible ? " on" : " off"));
    AbstractRenderer::setSceneVisibility(scene, visible);
}
void RecordingRenderer::setObject(int32_t scene, int32_t slot, int32_t objectId) {
    calls.push_back("setObject " + std::to_string(scene) + " " + std::to_string(slot) + " " +
                    std::to_string(objectId));
    AbstractRenderer::setObject(scene, slot, objectId);
}
void RecordingRenderer::setObjectTransform(int32_t scene, int32_t slot,
                                           const JavaPtr<core::Matrix33>& m,
                                           const JavaPtr<core::Point3D>& p) {
    // Only the x axis of the matrix is logged, which keeps lines short; turns that leave that axis
    // alone look the same in the log.
    calls.push_back("place " + std::to_string(scene) + " " + std::to_string(slot) + " " + text(*p) +
                    " " + text(*m->axisX));
    AbstractRenderer::setObjectTransform(scene, slot, m, p);
}
// The answer comes from the inFrustum field and not from geometry, so a test decides what is
// visible.
bool RecordingRenderer::isInFrustum(const JavaPtr<core::Point3D>& center, int32_t radiusSquared) {
    calls.push_back("frustum " + text(*center) + " " + std::to_string(radiusSquared));
    return inFrustum;
}
// Drawing is only logged and not passed on, as is the case for lines.
void RecordingRenderer::drawObject(int32_t objectId, const JavaPtr<core::Matrix33>& m,
                                   const JavaPtr<core::Point3D>& p) {
    calls.push_back("draw " + std::to_string(objectId) + " " + text(*p) + " " + text(*m->axisX));
}
void RecordingRenderer::drawLine(const JavaPtr<core::Point3D>& from,
                                 const JavaPtr<core::Point3D>& to, int32_t argb) {
    char colour[16];
    // %x needs an unsigned value; a colour of -1 is logged as ffffffff.
    std::snprintf(colour, sizeof colour, "%08x", static_cast<uint32_t>(argb));
    calls.push_back("line " + text(*from) + " " + text(*to) + " " + colour);
}

// Adding, dropping or reordering a field changes every hash, and the goldens in the determinism
// tests with it.
uint64_t stateHash(const System& s) {
    Fnv h;
    // Bounded by numParts and not by the array lengths, so only values of existing parts count.
    for (int32_t i = 0; i < VerletSystem3d::PART_STRIDE * s->numParts; ++i) {
        h.add((*s->parts)[i]);
    }
    for (int32_t i = 0; i < 3 * s->numParts; ++i) {
        h.add((*s->forces)[i]);
    }
    h.add(*s->center);
    h.add(*s->prevCenter);
    h.add(*s->min);
    h.add(*s->max);
    h.add(s->radiusSquared);
    for (const auto& m : {s->orientation, s->prevOrientation}) {
        h.add(*m->axisX);
        h.add(*m->axisY);
        h.add(*m->axisZ);
    }
    h.add(s->active);
    h.add(s->restCounter);
    h.add(s->animationTime);
    return h.value;
}

void PhysicsTest::SetUp() {
    setUpMathStatics();
    VerletSystem3d::VerletSystem3d_globalStaticCreate();
    game::IHeightMap::IHeightMap_globalStaticCreate();
    VerletSystem3d::setListener(nullptr);
    VerletSystem3d::setBulletTime(1024);
}

void PhysicsTest::TearDown() {
    VerletSystem3d::setListener(nullptr);
    VerletSystem3d::setBulletTime(1024);
}

// A refused definition does not fail here: the caller gets a system with no parts.
System PhysicsTest::make(const Definition& d, int32_t handle) {
    return jnew<VerletSystem3d>(d.table, d.row, handle);
}

// A refused system stays inactive even after this call.
System PhysicsTest::makeActive(const Definition& d) {
    System s = make(d);
    s->setActive(true);
    return s;
}

}  // namespace vx::test
