/*
 * Builds and searches the log of GL calls. An entry starts in record with a name and no arguments,
 * the note overloads append the arguments, and callsOf and indexOf read the list back in call
 * order. Without a wrapped GL, buffer arguments also pass through readToEnd.
 */
#include "RecordingGL.h"

namespace vx::test {

using javax::microedition::khronos::opengles::GL;
using javax::microedition::khronos::opengles::GL10;

void* RecordingGL::castAsTypeID(int32_t id) {
    // Each branch returns the address of the matching base part, which can differ from this under
    // virtual inheritance; a void pointer gets no later adjustment.
    if (id == getClassTypeID()) {
        return this;
    }
    if (id == GL11::getClassTypeID()) {
        return static_cast<GL11*>(this);
    }
    if (id == GL10::getClassTypeID()) {
        return static_cast<GL10*>(this);
    }
    if (id == GL::getClassTypeID()) {
        return static_cast<GL*>(this);
    }
    return Object::castAsTypeID(id);
}

RecordingGL* RecordingGL::VELMinvokeconstructor(const JavaPtr<GL11>& wrapped) {
    Object::VELMinvokeconstructor();
    inner = wrapped;
    return this;
}

std::vector<RecordingGL::Call> RecordingGL::callsOf(const std::string& name) const {
    std::vector<Call> found;
    for (const Call& c : calls) {
        if (c.name == name) {
            found.push_back(c);
        }
    }
    return found;
}

size_t RecordingGL::indexOf(const std::string& name, double arg0) const {
    for (size_t i = 0; i < calls.size(); ++i) {
        if (calls[i].name == name &&
            (arg0 == -1 || (!calls[i].args.empty() && calls[i].args[0] == arg0))) {
            return i;
        }
    }
    return calls.size();
}

// The reference holds only until the next record or clear, as a growing vector may move its
// entries.
RecordingGL::Call& RecordingGL::record(const char* name) {
    calls.push_back({name, {}});
    return calls.back();
}

// Every byte from the position to the end of the backing array: what GL may
// read through the pointer, whatever the limit says.
void RecordingGL::readToEnd(java::nio::Buffer& buffer) {
    // Unsigned, so bytes 1 and 255 add 256 to the checksum.
    const auto* bytes = static_cast<const unsigned char*>(buffer.positionAddress());
    const int64_t n = buffer.bytesToEnd();
    for (int64_t i = 0; bytes != nullptr && i < n; ++i) {
        checksum += bytes[i];
    }
}

}  // namespace vx::test
