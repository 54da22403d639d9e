// Test helper: a GL11 that logs every call with its arguments and forwards it
// to a wrapped GL (the real binding on Mesa). Built without a GL to wrap it is
// a fake: each call is logged, every byte of each array or buffer it would
// hand GL is read (so out-of-range data shows under the sanitizers), and it
// answers zero, false or null. Its methods are generated from the binding's
// method table (GLFunctions.inc). Arguments are logged as doubles: numbers as
// they are, bools as 0 / 1, an array as its length, a buffer as its position
// (-1 for null). Game thread only, like GL.
#pragma once

#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

#include "JArray.h"
#include "JavaPtr.h"
#include "java/lang/Object.h"
#include "java/nio/Buffer.h"
#include "java/nio/FloatBuffer.h"
#include "java/nio/IntBuffer.h"
#include "java/nio/ShortBuffer.h"
#include "javax/microedition/khronos/opengles/GL11.h"

namespace vx::test {

class RecordingGL : public java::lang::Object,
                    public virtual javax::microedition::khronos::opengles::GL11 {
  public:
    using GL11 = javax::microedition::khronos::opengles::GL11;
    using BufferArg = javax::microedition::khronos::opengles::BufferArg;
    using IntBufferArg = javax::microedition::khronos::opengles::IntBufferArg;
    using FloatBufferArg = javax::microedition::khronos::opengles::FloatBufferArg;
    using ShortBufferArg = javax::microedition::khronos::opengles::ShortBufferArg;
    using IntArrayArg = javax::microedition::khronos::opengles::IntArrayArg;
    using FloatArrayArg = javax::microedition::khronos::opengles::FloatArrayArg;
    using ShortArrayArg = javax::microedition::khronos::opengles::ShortArrayArg;
    using BoolArrayArg = javax::microedition::khronos::opengles::BoolArrayArg;
    using BufferArrayArg = javax::microedition::khronos::opengles::BufferArrayArg;
    using StringRef = javax::microedition::khronos::opengles::StringRef;

    struct Call {
        std::string name;  // without the jgl prefix
        std::vector<double> args;
    };

    VX_CLASS_ID("vx.test.RecordingGL")
    void* castAsTypeID(int32_t id) override;

    RecordingGL() noexcept = default;
    // wrapped null: the fake.
    RecordingGL* VELMinvokeconstructor(const JavaPtr<GL11>& wrapped);

    std::vector<Call> calls;
    // Fake mode: each array element read adds 1 when non-zero, each buffer
    // byte its value; kept so the reads stay.
    uint64_t checksum = 0;

    // Calls of that name since the last clear.
    std::vector<Call> callsOf(const std::string& name) const;
    size_t count(const std::string& name) const { return callsOf(name).size(); }
    void clear() { calls.clear(); }
    // Index of the first call of that name (whose first argument is arg0
    // unless that is -1); calls.size() when there is none.
    size_t indexOf(const std::string& name, double arg0) const;

    // Generated from GLFunctions.inc at build time.
#include "RecordingGLMethods.inc"

  private:
    bool forwarding() const {
        return inner != nullptr;
    }
    Call& record(const char* name);

    template <class T>
    static T fakeResult() {
        if constexpr (!std::is_void_v<T>) {
            return T{};
        }
    }

    void note(Call& call, int32_t v) {
        call.args.push_back(double(v));
    }
    void note(Call& call, float v) {
        call.args.push_back(double(v));
    }
    void note(Call& call, bool v) {
        call.args.push_back(v ? 1.0 : 0.0);
    }
    template <class T>
    void note(Call& call, const JavaPtr<JArray<T>>& array) {
        call.args.push_back(array == nullptr ? -1.0 : double(array->length));
        if constexpr (std::is_arithmetic_v<T>) {
            if (!forwarding() && array != nullptr) {
                for (int32_t i = 0; i < array->length; ++i) {
                    checksum += uint64_t((*array)[i] != T{});
                }
            }
        }
    }
    template <class B, class = std::enable_if_t<std::is_base_of_v<java::nio::Buffer, B>>>
    void note(Call& call, const JavaPtr<B>& buffer) {
        call.args.push_back(buffer == nullptr ? -1.0 : double(buffer->position()));
        if (!forwarding() && buffer != nullptr) {
            readToEnd(*buffer);
        }
    }
    void readToEnd(java::nio::Buffer& buffer);

    JavaPtr<GL11> inner;
};

}  // namespace vx::test
