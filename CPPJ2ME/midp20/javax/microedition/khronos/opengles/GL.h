// javax::microedition::khronos::opengles::GL: the marker interface of the GL
// binding; GL10, GL11, GL11Ext and GL11ExtensionPack build on it and GLImp
// implements them all. Also the argument types shared by the binding's
// methods (declared once in GLFunctions.inc): GL's pointer arguments come as
// buffers (data at the buffer's position) or as arrays with an element offset.
#pragma once

#include <cstdint>

#include "JArray.h"
#include "JavaPtr.h"
#include "java/lang/Smart.h"

namespace java::lang {
class String;
}

namespace java::nio {
class Buffer;
class FloatBuffer;
class IntBuffer;
class ShortBuffer;
}  // namespace java::nio

namespace javax::microedition::khronos::opengles {

using BufferArg = const JavaPtr<java::nio::Buffer>&;
using IntBufferArg = const JavaPtr<java::nio::IntBuffer>&;
using FloatBufferArg = const JavaPtr<java::nio::FloatBuffer>&;
using ShortBufferArg = const JavaPtr<java::nio::ShortBuffer>&;
using IntArrayArg = const JavaPtr<JArray<int32_t>>&;
using FloatArrayArg = const JavaPtr<JArray<float>>&;
using ShortArrayArg = const JavaPtr<JArray<short>>&;
using BoolArrayArg = const JavaPtr<JArray<bool>>&;
using BufferArrayArg = const JavaPtr<JArray<JavaPtr<java::nio::Buffer>>>&;
using StringRef = JavaPtr<java::lang::String>;

class GL : public virtual java::lang::Smart {
  public:
    VX_CLASS_ID("javax.microedition.khronos.opengles.GL")
    ~GL() override = default;
};

}  // namespace javax::microedition::khronos::opengles
