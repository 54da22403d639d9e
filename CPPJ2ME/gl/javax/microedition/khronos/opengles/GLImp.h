// javax::microedition::khronos::opengles::GLImp: the one implementation of
// GL10, GL11, GL11Ext and GL11ExtensionPack. Each jgl<Name> forwards to
// gl<Name> of the OpenGL ES 1.1 library on the context current on the calling
// thread (the game thread); the methods are generated from GLFunctions.inc.
// Core entry points are linked; the OES framebuffer-object, draw-texture,
// point-size-array and matrix-palette ones are loaded on first use, and a
// group missing from the context's extension string makes its calls log once
// and do nothing. Every call whose data size follows from its arguments is
// checked against the end of the array it hands GL (not the buffer's limit),
// and one that does not fit is skipped and logged. A buffer handed to a
// pointer setter is kept alive until that pointer is replaced.
// jglCompressedTexImage2D takes whole PVR and DDS files, decodes S3TC and
// stands in for PVRTC where GL lacks it (CompressedTextureUpload). The
// instances carry no state: any number of them drive the same context.
// This binding is a library of its own over the runtime, so that only what
// draws links OpenGL ES: install() (the program's start-up, the fixtures of
// tests that draw) makes it the GL of every context and lcdui's drawing over
// GL (Texture2DOver3DGL).
#pragma once

#include "java/lang/Object.h"
#include "javax/microedition/khronos/opengles/GL11.h"
#include "javax/microedition/khronos/opengles/GL11Ext.h"
#include "javax/microedition/khronos/opengles/GL11ExtensionPack.h"

namespace javax::microedition::khronos::opengles {

class GLImp : public java::lang::Object,
              public virtual GL11,
              public virtual GL11Ext,
              public virtual GL11ExtensionPack {
  public:
    GLImp() noexcept = default;
    ~GLImp() override;

    VX_CLASS_ID("javax.microedition.khronos.opengles.GLImp")
    void* castAsTypeID(int32_t id) override;

    GLImp* VELMinvokeconstructor();

    // Creates the binding's statics (kept buffers, loaded entry points).
    static void GLImp_staticInit();
    // Fills the runtime's GL hooks: jEGLContext's GL maker and
    // Texture2DOver3D's screen. Any number of calls, on any thread before the
    // game thread draws.
    static void install();

#define VX_GL_WANT_GL10
#define VX_GL_WANT_GL11
#define VX_GL_WANT_GL11EXT
#define VX_GL_WANT_GL11EXTENSIONPACK
#define VX_GL(kind, source, result, name, params, args, extra) \
    VX_GL_DECLARE_##kind(result, name, params)
#define VX_GL_DECLARE_IMPLEMENTED(result, name, params) result jgl##name params override;
#define VX_GL_DECLARE_FWD VX_GL_DECLARE_IMPLEMENTED
#define VX_GL_DECLARE_IS VX_GL_DECLARE_IMPLEMENTED
#define VX_GL_DECLARE_BUFFER VX_GL_DECLARE_IMPLEMENTED
#define VX_GL_DECLARE_ARRAY VX_GL_DECLARE_IMPLEMENTED
#define VX_GL_DECLARE_CLIENT_PTR VX_GL_DECLARE_IMPLEMENTED
#define VX_GL_DECLARE_OFFSET_PTR VX_GL_DECLARE_IMPLEMENTED
#define VX_GL_DECLARE_UNSUPPORTED VX_GL_DECLARE_IMPLEMENTED
#define VX_GL_DECLARE_SPECIAL VX_GL_DECLARE_IMPLEMENTED
#define VX_GL_DECLARE_REPEAT(result, name, params)
#include "javax/microedition/khronos/opengles/GLFunctions.inc"
#undef VX_GL_DECLARE_REPEAT
#undef VX_GL_DECLARE_SPECIAL
#undef VX_GL_DECLARE_UNSUPPORTED
#undef VX_GL_DECLARE_OFFSET_PTR
#undef VX_GL_DECLARE_CLIENT_PTR
#undef VX_GL_DECLARE_ARRAY
#undef VX_GL_DECLARE_BUFFER
#undef VX_GL_DECLARE_IS
#undef VX_GL_DECLARE_FWD
#undef VX_GL_DECLARE_IMPLEMENTED
#undef VX_GL
#undef VX_GL_WANT_GL11EXTENSIONPACK
#undef VX_GL_WANT_GL11EXT
#undef VX_GL_WANT_GL11
#undef VX_GL_WANT_GL10
};

}  // namespace javax::microedition::khronos::opengles
