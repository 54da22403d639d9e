/*
 * Answers the typed views and multi-byte accessors with constants. None of them reads the backing
 * array or moves the position, unlike the single-byte get and put inherited from HeapBuffer, so a
 * caller stepping through the bytes must use those.
 */
#include "java/nio/ByteBuffer.h"

namespace java::nio {

ByteBuffer::~ByteBuffer() = default;

JavaPtr<FloatBuffer> ByteBuffer::asFloatBuffer() {
    return nullptr;
}

JavaPtr<IntBuffer> ByteBuffer::asIntBuffer() {
    return nullptr;
}

JavaPtr<ShortBuffer> ByteBuffer::asShortBuffer() {
    return nullptr;
}

float ByteBuffer::getFloat() {
    return 0;
}

float ByteBuffer::getFloat(int32_t i) {
    return 0;
}

int32_t ByteBuffer::getInt() {
    return 0;
}

int32_t ByteBuffer::getInt(int32_t i) {
    return 0;
}

short ByteBuffer::getShort() {
    return 0;
}

short ByteBuffer::getShort(int32_t i) {
    return 0;
}

// The inherited byte puts return the buffer itself; this null result cannot be chained on.
JavaPtr<ByteBuffer> ByteBuffer::putFloat(float value) {
    return nullptr;
}

JavaPtr<ByteBuffer> ByteBuffer::putFloat(int32_t i, float value) {
    return nullptr;
}

JavaPtr<ByteBuffer> ByteBuffer::putInt(int32_t value) {
    return nullptr;
}

JavaPtr<ByteBuffer> ByteBuffer::putInt(int32_t i, int32_t value) {
    return nullptr;
}

JavaPtr<ByteBuffer> ByteBuffer::putShort(short value) {
    return nullptr;
}

JavaPtr<ByteBuffer> ByteBuffer::putShort(int32_t i, short value) {
    return nullptr;
}

}  // namespace java::nio
