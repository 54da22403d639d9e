#include "javax/microedition/khronos/opengles/GLImp.h"

// Prototypes of the extension entry points serve only to type the pointers
// loaded with eglGetProcAddress; nothing links against them.
#define GL_GLEXT_PROTOTYPES 1
#include <EGL/egl.h>
#include <GLES/gl.h>
#include <GLES/glext.h>

#include <algorithm>
#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "StaticHolder.h"
#include "java/lang/String.h"
#include "java/lang/UnsupportedOperationException.h"
#include "java/nio/Buffer.h"
#include "java/nio/FloatBuffer.h"
#include "java/nio/IntBuffer.h"
#include "java/nio/ShortBuffer.h"
#include "javax/microedition/khronos/egl/jEGLContext.h"
#include "javax/microedition/khronos/opengles/CompressedTextureUpload.h"
#include "javax/microedition/lcdui/Texture2DOver3DGL.h"
#include "platform/Log.h"

namespace javax::microedition::khronos::opengles {

namespace {

using java::nio::Buffer;

// Extension groups loaded at run time, in the order of kExtensionNames.
enum class Extension { FBO, DRAWTEX, POINTSIZE, PALETTE };
constexpr int EXTENSION_COUNT = 4;
constexpr const char* EXTENSION_NAMES[EXTENSION_COUNT] = {
    "GL_OES_framebuffer_object", "GL_OES_draw_texture", "GL_OES_point_size_array",
    "GL_OES_matrix_palette"};

// Client-side arrays whose pointer GL may hold; one texture-coordinate slot
// per texture unit (GL_TEXTURE0 + 31 is the last unit GL can name).
struct Slot {
    enum : int { Vertex, Normal, Color, PointSize, MatrixIndex, Weight, TexCoord0 };
    static constexpr int TEXTURE_UNITS = 32;
    static constexpr int COUNT = TexCoord0 + TEXTURE_UNITS;
};

struct EntryPoints {
#define VX_GL_WANT_ENTRIES
#define VX_GL_ENTRY(source, name) decltype(&::gl##name) name = nullptr;
#include "javax/microedition/khronos/opengles/GLFunctions.inc"
#undef VX_GL_ENTRY
#undef VX_GL_WANT_ENTRIES
};

struct BindingState {
    std::mutex loadLock;
    std::atomic<bool> loaded{false};
    bool supported[EXTENSION_COUNT] = {};
    std::atomic<bool> absenceLogged[EXTENSION_COUNT] = {};
    EntryPoints entries;
    // Buffers whose storage GL points into, by slot; replaced with the pointer.
    JavaPtr<Buffer> clientArrays[Slot::COUNT];
};

StaticHolder<BindingState> bindingState;

BindingState& state() {
    return bindingState.create();
}

void log(const char* format, ...) {
    std::va_list args;
    va_start(args, format);
    platform::Log::writeV(format, args);
    va_end(args);
}

// True when name is one of the space-separated words of all.
bool hasWord(const char* all, const char* name) {
    size_t length = std::strlen(name);
    for (const char* at = std::strstr(all, name); at != nullptr; at = std::strstr(at + 1, name)) {
        bool starts = at == all || at[-1] == ' ';
        bool ends = at[length] == '\0' || at[length] == ' ';
        if (starts && ends) {
            return true;
        }
    }
    return false;
}

// Decides the extension groups once, from the extension string of the first
// context seen; without a current context nothing is decided yet.
void loadExtensions(BindingState& s) {
    if (s.loaded.load(std::memory_order_acquire)) {
        return;
    }
    std::lock_guard<std::mutex> lock(s.loadLock);
    if (s.loaded.load(std::memory_order_relaxed)) {
        return;
    }
    const char* all = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    if (all == nullptr) {
        return;
    }
    bool complete[EXTENSION_COUNT];
    for (int i = 0; i < EXTENSION_COUNT; ++i) {
        complete[i] = hasWord(all, EXTENSION_NAMES[i]);
    }
    // eglGetProcAddress answers a stub even for functions the driver lacks:
    // the extension string decides, a missing pointer only confirms absence.
#define VX_GL_WANT_ENTRIES
#define VX_GL_ENTRY(source, name)                                                               \
    s.entries.name = reinterpret_cast<decltype(s.entries.name)>(eglGetProcAddress("gl" #name)); \
    if (s.entries.name == nullptr) {                                                            \
        complete[static_cast<int>(Extension::source)] = false;                                  \
    }
#include "javax/microedition/khronos/opengles/GLFunctions.inc"
#undef VX_GL_ENTRY
#undef VX_GL_WANT_ENTRIES
    std::copy(complete, complete + EXTENSION_COUNT, s.supported);
    s.loaded.store(true, std::memory_order_release);
}

bool supported(Extension extension) {
    BindingState& s = state();
    loadExtensions(s);
    if (!s.loaded.load(std::memory_order_acquire)) {
        return false;  // no current context: GL would do nothing either
    }
    int i = static_cast<int>(extension);
    if (s.supported[i]) {
        return true;
    }
    if (!s.absenceLogged[i].exchange(true)) {
        log("%s is not available: its calls do nothing", EXTENSION_NAMES[i]);
    }
    return false;
}

const EntryPoints& entries() {
    return state().entries;
}

// A pointer argument: converts to whatever pointer type the GL function takes.
struct GLPointer {
    void* address;
    template <class T>
    operator T*() const {
        return static_cast<T*>(address);
    }
    static GLPointer offset(int32_t byteOffset) {
        return GLPointer{reinterpret_cast<void*>(static_cast<intptr_t>(byteOffset))};
    }
};

// Where GL's data starts and how many bytes lie from there to the end of the
// backing array; bytes < 0 when the start lies outside the array.
struct Span {
    void* address;
    int64_t bytes;
};

template <class B>
Span spanOf(const JavaPtr<B>& buffer) {
    if (buffer == nullptr) {
        return {nullptr, 0};
    }
    Buffer* b = buffer.get();
    return {b->positionAddress(), b->bytesToEnd()};
}

template <class E>
Span spanOf(const JavaPtr<JArray<E>>& array, int32_t offset) {
    int32_t length = array == nullptr || array->length < 0 ? 0 : array->length;
    if (offset < 0 || offset > length) {
        return {nullptr, -1};
    }
    E* data = array == nullptr ? nullptr : array->data;
    return {data == nullptr ? nullptr : data + offset,
            static_cast<int64_t>(length - offset) * static_cast<int64_t>(sizeof(E))};
}

template <class B>
int64_t bufferBytes(const JavaPtr<B>&, int64_t count) {
    return count * static_cast<int64_t>(sizeof(typename B::Element));
}

template <class E>
int64_t arrayBytes(const JavaPtr<JArray<E>>&, int64_t count) {
    return count * static_cast<int64_t>(sizeof(E));
}

// True when GL may read or write `needed` bytes at the span; otherwise the
// call is logged and must be skipped. Sizes of 0 or less read nothing (GL
// reports negative sizes itself).
bool fits(const char* function, const Span& span, int64_t needed) {
    if (needed <= 0) {
        return true;
    }
    if (span.bytes < 0) {
        log("%s skipped: the data starts outside its array", function);
        return false;
    }
    if (needed > span.bytes) {
        log("%s skipped: needs %lld bytes, the array holds %lld from the start", function,
            static_cast<long long>(needed), static_cast<long long>(span.bytes));
        return false;
    }
    return true;
}

GLint integer(GLenum pname) {
    GLint value = 0;
    glGetIntegerv(pname, &value);
    return value;
}

// Values GL reads or writes for a parameter name of the vector setters and
// queries; names not listed have one value.
int64_t valueCount(int32_t pname) {
    switch (pname) {
        case GL_MODELVIEW_MATRIX:
        case GL_PROJECTION_MATRIX:
        case GL_TEXTURE_MATRIX:
        case GL_MODELVIEW_MATRIX_FLOAT_AS_INT_BITS_OES:
        case GL_PROJECTION_MATRIX_FLOAT_AS_INT_BITS_OES:
        case GL_TEXTURE_MATRIX_FLOAT_AS_INT_BITS_OES:
            return 16;
        case GL_COLOR_CLEAR_VALUE:
        case GL_COLOR_WRITEMASK:
        case GL_CURRENT_COLOR:
        case GL_CURRENT_TEXTURE_COORDS:
        case GL_FOG_COLOR:
        case GL_LIGHT_MODEL_AMBIENT:
        case GL_SCISSOR_BOX:
        case GL_VIEWPORT:
        case GL_AMBIENT:
        case GL_DIFFUSE:
        case GL_SPECULAR:
        case GL_POSITION:
        case GL_EMISSION:
        case GL_AMBIENT_AND_DIFFUSE:
        case GL_TEXTURE_ENV_COLOR:
        case GL_TEXTURE_CROP_RECT_OES:
            return 4;
        case GL_CURRENT_NORMAL:
        case GL_SPOT_DIRECTION:
        case GL_POINT_DISTANCE_ATTENUATION:
            return 3;
        case GL_ALIASED_LINE_WIDTH_RANGE:
        case GL_ALIASED_POINT_SIZE_RANGE:
        case GL_DEPTH_RANGE:
        case GL_MAX_VIEWPORT_DIMS:
        case GL_SMOOTH_LINE_WIDTH_RANGE:
        case GL_SMOOTH_POINT_SIZE_RANGE:
            return 2;
        case GL_COMPRESSED_TEXTURE_FORMATS:
            return std::max<GLint>(integer(GL_NUM_COMPRESSED_TEXTURE_FORMATS), 0);
        default:
            return 1;
    }
}

int texCoordSlot() {
    int unit = integer(GL_CLIENT_ACTIVE_TEXTURE) - GL_TEXTURE0;
    return Slot::TexCoord0 + (unit >= 0 && unit < Slot::TEXTURE_UNITS ? unit : 0);
}

void keepClientArray(int slot, const JavaPtr<Buffer>& buffer) {
    state().clientArrays[slot] = buffer;
}

// The one binding check GL itself lacks: an offset form (a byte offset into
// the bound buffer object) with no buffer object bound makes GL take the
// offset for a client address and read from wherever it points, outside any
// array of the caller (a crash at the next draw, or garbage). It costs one
// glGetIntegerv per call (bench/GLPointerBench). The other mismatch, a client
// array while a buffer object is bound, passes through: GL then reads inside
// its own buffer object, never outside the caller's array.
bool bufferObjectBound(GLenum binding, const char* function) {
    if (integer(binding) == 0) {
        log("%s skipped: an offset needs a bound buffer object", function);
        return false;
    }
    return true;
}

// Bytes of a width x height image of format/type in client memory with the
// row alignment GL uses (GL_UNPACK_ALIGNMENT or GL_PACK_ALIGNMENT); 0 for an
// empty or negative size, -1 for a format/type pair this binding cannot size.
int64_t imageBytes(int32_t width, int32_t height, int32_t format, int32_t type, GLenum alignment) {
    int32_t pixelBytes = 0;
    switch (type) {
        case GL_UNSIGNED_SHORT_5_6_5:
        case GL_UNSIGNED_SHORT_4_4_4_4:
        case GL_UNSIGNED_SHORT_5_5_5_1:
            pixelBytes = 2;
            break;
        case GL_UNSIGNED_BYTE:
            pixelBytes = format == GL_ALPHA || format == GL_LUMINANCE ? 1
                         : format == GL_LUMINANCE_ALPHA               ? 2
                         : format == GL_RGB                           ? 3
                         : format == GL_RGBA || format == GL_BGRA_EXT ? 4
                                                                      : 0;
            break;
        default:
            break;
    }
    if (pixelBytes == 0) {
        return -1;
    }
    if (width <= 0 || height <= 0) {
        return 0;
    }
    int64_t align = std::max<GLint>(integer(alignment), 1);
    int64_t row = static_cast<int64_t>(width) * pixelBytes;
    int64_t stride = (row + align - 1) / align * align;
    return stride * (height - 1) + row;
}

// Checks image data of a pixel transfer; false (logged) when it must be skipped.
bool imageFits(const char* function, const Span& span, int32_t width, int32_t height,
               int32_t format, int32_t type, GLenum alignment) {
    int64_t needed = imageBytes(width, height, format, type, alignment);
    if (needed < 0) {
        log("%s skipped: cannot size pixels of format 0x%x, type 0x%x", function,
            static_cast<unsigned>(format), static_cast<unsigned>(type));
        return false;
    }
    return fits(function, span, needed);
}

int64_t indexBytes(int32_t type) {
    switch (type) {
        case GL_UNSIGNED_BYTE:
            return 1;
        case GL_UNSIGNED_SHORT:
            return 2;
        case GL_UNSIGNED_INT:
            return 4;
        default:
            return 0;  // GL rejects the type before reading anything
    }
}

// glGetBooleanv writes as many values as the name has, whatever room the
// caller has: GL writes into this scratch, and what fits is copied back.
constexpr int BOOLEAN_SCRATCH = 16;
constexpr GLboolean UNTOUCHED = 0xFF;

// Queries into scratch; the number of values to copy back, or -1 (logged)
// when the name has more values than the scratch holds.
int64_t queryBooleans(int32_t pname, GLboolean (&scratch)[BOOLEAN_SCRATCH]) {
    int64_t count = valueCount(pname);
    if (count > BOOLEAN_SCRATCH) {
        log("glGetBooleanv skipped: 0x%x has %lld values", static_cast<unsigned>(pname),
            static_cast<long long>(count));
        return -1;
    }
    std::memset(scratch, UNTOUCHED, sizeof scratch);
    glGetBooleanv(pname, scratch);
    return count;
}

}  // namespace

// The row macro's pieces: the leading GL arguments with a trailing comma when
// there are any, the function called, and the guard of extension groups.
#define VX_GL_LEAD_(...) __VA_ARGS__ __VA_OPT__(, )
#define VX_GL_LEAD(args) VX_GL_LEAD_ args
#define VX_GL_FN(source, name) VX_GL_FN_##source(name)
#define VX_GL_FN_CORE(name) ::gl##name
#define VX_GL_FN_FBO(name) entries().name
#define VX_GL_FN_DRAWTEX(name) entries().name
#define VX_GL_FN_POINTSIZE(name) entries().name
#define VX_GL_FN_PALETTE(name) entries().name
#define VX_GL_HAS_CORE true
#define VX_GL_HAS_FBO supported(Extension::FBO)
#define VX_GL_HAS_DRAWTEX supported(Extension::DRAWTEX)
#define VX_GL_HAS_POINTSIZE supported(Extension::POINTSIZE)
#define VX_GL_HAS_PALETTE supported(Extension::PALETTE)
#define VX_GL_GUARD(source, result) \
    if (!VX_GL_HAS_##source) {      \
        return result();            \
    }

#define VX_GL_DEFINE_FWD(SOURCE, RESULT, NAME, PARAMS, ARGS, EXTRA) \
    RESULT GLImp::jgl##NAME PARAMS {                                \
        VX_GL_GUARD(SOURCE, RESULT)                                 \
        return static_cast<RESULT>(VX_GL_FN(SOURCE, NAME) ARGS);    \
    }
#define VX_GL_DEFINE_IS(SOURCE, RESULT, NAME, PARAMS, ARGS, EXTRA) \
    RESULT GLImp::jgl##NAME PARAMS {                               \
        VX_GL_GUARD(SOURCE, RESULT)                                \
        return VX_GL_FN(SOURCE, NAME) ARGS == GL_TRUE;             \
    }
#define VX_GL_DEFINE_BUFFER(SOURCE, RESULT, NAME, PARAMS, ARGS, EXTRA)        \
    RESULT GLImp::jgl##NAME PARAMS {                                          \
        VX_GL_GUARD(SOURCE, RESULT)                                           \
        Span span = spanOf(params);                                           \
        if (fits("gl" #NAME, span, bufferBytes(params, EXTRA))) {             \
            VX_GL_FN(SOURCE, NAME)(VX_GL_LEAD(ARGS) GLPointer{span.address}); \
        }                                                                     \
    }
#define VX_GL_DEFINE_ARRAY(SOURCE, RESULT, NAME, PARAMS, ARGS, EXTRA)         \
    RESULT GLImp::jgl##NAME PARAMS {                                          \
        VX_GL_GUARD(SOURCE, RESULT)                                           \
        Span span = spanOf(params, offset);                                   \
        if (fits("gl" #NAME, span, arrayBytes(params, EXTRA))) {              \
            VX_GL_FN(SOURCE, NAME)(VX_GL_LEAD(ARGS) GLPointer{span.address}); \
        }                                                                     \
    }
#define VX_GL_DEFINE_CLIENT_PTR(SOURCE, RESULT, NAME, PARAMS, ARGS, EXTRA) \
    RESULT GLImp::jgl##NAME PARAMS {                                       \
        VX_GL_GUARD(SOURCE, RESULT)                                        \
        Span span = spanOf(pointer);                                       \
        if (span.bytes < 0) {                                              \
            log("gl" #NAME " skipped: the data starts outside its array"); \
            return;                                                        \
        }                                                                  \
        int slot = EXTRA;                                                  \
        VX_GL_FN(SOURCE, NAME)(VX_GL_LEAD(ARGS) GLPointer{span.address});  \
        keepClientArray(slot, pointer);                                    \
    }
#define VX_GL_DEFINE_OFFSET_PTR(SOURCE, RESULT, NAME, PARAMS, ARGS, EXTRA)  \
    RESULT GLImp::jgl##NAME PARAMS {                                        \
        VX_GL_GUARD(SOURCE, RESULT)                                         \
        if (!bufferObjectBound(GL_ARRAY_BUFFER_BINDING, "gl" #NAME)) {      \
            return;                                                         \
        }                                                                   \
        int slot = EXTRA;                                                   \
        VX_GL_FN(SOURCE, NAME)(VX_GL_LEAD(ARGS) GLPointer::offset(offset)); \
        keepClientArray(slot, nullptr);                                     \
    }
#define VX_GL_DEFINE_UNSUPPORTED(SOURCE, RESULT, NAME, PARAMS, ARGS, EXTRA) \
    RESULT GLImp::jgl##NAME PARAMS {                                        \
        throw java::lang::UnsupportedOperationException();                  \
    }
#define VX_GL_DEFINE_SPECIAL(SOURCE, RESULT, NAME, PARAMS, ARGS, EXTRA)
#define VX_GL_DEFINE_REPEAT(SOURCE, RESULT, NAME, PARAMS, ARGS, EXTRA)

#define VX_GL_WANT_GL10
#define VX_GL_WANT_GL11
#define VX_GL_WANT_GL11EXT
#define VX_GL_WANT_GL11EXTENSIONPACK
#define VX_GL(KIND, SOURCE, RESULT, NAME, PARAMS, ARGS, EXTRA) \
    VX_GL_DEFINE_##KIND(SOURCE, RESULT, NAME, PARAMS, ARGS, EXTRA)
#include "javax/microedition/khronos/opengles/GLFunctions.inc"
#undef VX_GL

GLImp::~GLImp() = default;

void* GLImp::castAsTypeID(int32_t id) {
    if (id == getClassTypeID()) {
        return this;
    }
    if (id == GL11::getClassTypeID()) {
        return static_cast<GL11*>(this);
    }
    if (id == GL10::getClassTypeID()) {
        return static_cast<GL10*>(this);
    }
    if (id == GL11Ext::getClassTypeID()) {
        return static_cast<GL11Ext*>(this);
    }
    if (id == GL11ExtensionPack::getClassTypeID()) {
        return static_cast<GL11ExtensionPack*>(this);
    }
    if (id == GL::getClassTypeID()) {
        return static_cast<GL*>(this);
    }
    return Object::castAsTypeID(id);
}

GLImp* GLImp::VELMinvokeconstructor() {
    Object::VELMinvokeconstructor();
    GLImp_staticInit();
    return this;
}

void GLImp::GLImp_staticInit() {
    bindingState.create();
}

namespace {

JavaPtr<GL> makeGLImp() {
    return jnew<GLImp>();
}

}  // namespace

void GLImp::install() {
    javax::microedition::khronos::egl::jEGLContext::setGLMaker(&makeGLImp);
    javax::microedition::lcdui::Texture2DOver3DGL::install();
}

// The methods written by hand: the answers of the string query, the size
// checks of the pixel, index and buffer-object transfers, and the scratch of
// the boolean and pointer queries.

StringRef GLImp::jglGetString(int32_t name) {
    switch (name) {
        case GL_VENDOR:
            return StringRef(new java::lang::String("Corvanth"));
        case GL_RENDERER:
            return StringRef(new java::lang::String("Velmora"));
        case GL_VERSION:
            return StringRef(new java::lang::String("OpenGL ES-CL 1.1"));
        case GL_EXTENSIONS:
            return StringRef(new java::lang::String("TODO"));
        default:
            return StringRef(new java::lang::String("1280"));
    }
}

void GLImp::jglCompressedTexImage2D(int32_t target, int32_t level, int32_t internalformat,
                                    int32_t width, int32_t height, int32_t border,
                                    int32_t imageSize, BufferArg data) {
    // Whole PVR files, S3TC data and the PVRTC stand-in: see CompressedTextureUpload.
    Span span = spanOf(data);
    CompressedTextureUpload::upload(target, level, internalformat, width, height, border, imageSize,
                                    static_cast<const uint8_t*>(span.address), span.bytes);
}

void GLImp::jglCompressedTexSubImage2D(int32_t target, int32_t level, int32_t xoffset,
                                       int32_t yoffset, int32_t width, int32_t height,
                                       int32_t format, int32_t imageSize, BufferArg data) {
    Span span = spanOf(data);
    if (!fits("glCompressedTexSubImage2D", span, imageSize)) {
        return;
    }
    glCompressedTexSubImage2D(target, level, xoffset, yoffset, width, height, format, imageSize,
                              span.address);
}

void GLImp::jglTexImage2D(int32_t target, int32_t level, int32_t internalformat, int32_t width,
                          int32_t height, int32_t border, int32_t format, int32_t type,
                          BufferArg pixels) {
    // Null pixels only allocate the texture.
    Span span = spanOf(pixels);
    if (pixels != nullptr &&
        !imageFits("glTexImage2D", span, width, height, format, type, GL_UNPACK_ALIGNMENT)) {
        return;
    }
    glTexImage2D(target, level, internalformat, width, height, border, format, type, span.address);
}

void GLImp::jglTexSubImage2D(int32_t target, int32_t level, int32_t xoffset, int32_t yoffset,
                             int32_t width, int32_t height, int32_t format, int32_t type,
                             BufferArg pixels) {
    Span span = spanOf(pixels);
    if (!imageFits("glTexSubImage2D", span, width, height, format, type, GL_UNPACK_ALIGNMENT)) {
        return;
    }
    glTexSubImage2D(target, level, xoffset, yoffset, width, height, format, type, span.address);
}

void GLImp::jglReadPixels(int32_t x, int32_t y, int32_t width, int32_t height, int32_t format,
                          int32_t type, BufferArg pixels) {
    Span span = spanOf(pixels);
    if (!imageFits("glReadPixels", span, width, height, format, type, GL_PACK_ALIGNMENT)) {
        return;
    }
    glReadPixels(x, y, width, height, format, type, span.address);
}

void GLImp::jglDrawElements(int32_t mode, int32_t count, int32_t type, BufferArg indices) {
    Span span = spanOf(indices);
    if (!fits("glDrawElements", span, static_cast<int64_t>(count) * indexBytes(type))) {
        return;
    }
    glDrawElements(mode, count, type, span.address);
}

void GLImp::jglDrawElements(int32_t mode, int32_t count, int32_t type, int32_t offset) {
    if (!bufferObjectBound(GL_ELEMENT_ARRAY_BUFFER_BINDING, "glDrawElements")) {
        return;
    }
    glDrawElements(mode, count, type, GLPointer::offset(offset));
}

void GLImp::jglBufferData(int32_t target, int32_t size, BufferArg data, int32_t usage) {
    // Null data only allocates the buffer object.
    Span span = spanOf(data);
    if (data != nullptr && !fits("glBufferData", span, size)) {
        return;
    }
    glBufferData(target, size, span.address, usage);
}

void GLImp::jglBufferSubData(int32_t target, int32_t offset, int32_t size, BufferArg data) {
    Span span = spanOf(data);
    if (!fits("glBufferSubData", span, size)) {
        return;
    }
    glBufferSubData(target, offset, size, span.address);
}

void GLImp::jglGetBooleanv(int32_t pname, IntBufferArg params) {
    GLboolean scratch[BOOLEAN_SCRATCH];
    int64_t count = queryBooleans(pname, scratch);
    Span span = spanOf(params);
    int64_t room = std::max<int64_t>(span.bytes, 0) / static_cast<int64_t>(sizeof(int32_t));
    auto* out = static_cast<int32_t*>(span.address);
    for (int64_t i = 0; out != nullptr && i < std::min(count, room); ++i) {
        if (scratch[i] != UNTOUCHED) {
            out[i] = scratch[i];
        }
    }
}

void GLImp::jglGetBooleanv(int32_t pname, BoolArrayArg params, int32_t offset) {
    GLboolean scratch[BOOLEAN_SCRATCH];
    int64_t count = queryBooleans(pname, scratch);
    Span span = spanOf(params, offset);
    int64_t room = std::max<int64_t>(span.bytes, 0) / static_cast<int64_t>(sizeof(bool));
    auto* out = static_cast<bool*>(span.address);
    for (int64_t i = 0; out != nullptr && i < std::min(count, room); ++i) {
        if (scratch[i] != UNTOUCHED) {
            out[i] = scratch[i] != GL_FALSE;
        }
    }
}

void GLImp::jglGetPointerv(int32_t pname, BufferArrayArg params) {
    // GL writes one pointer; it is not handed back (the buffers in params
    // cannot express an address GL chose).
    void* scratch = nullptr;
    glGetPointerv(pname, &scratch);
}

}  // namespace javax::microedition::khronos::opengles
