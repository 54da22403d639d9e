// java::io::OutputStream: the abstract byte sink. close and flush do nothing;
// the array writes go byte by byte through write(int), which every concrete
// stream supplies. Offsets and lengths are not tested here.
#pragma once

#include "JArray.h"
#include "JavaPtr.h"
#include "java/lang/Object.h"

namespace java::io {

class OutputStream : public java::lang::Object {
  public:
    VX_CLASS(OutputStream, Object, "java.io.OutputStream")

    virtual void close();
    virtual void flush();
    // write(b, 0, b.length).
    virtual void write(const JavaPtr<JArray<signed char>>& b);
    // Each byte of the part, in order, through write(int).
    virtual void write(const JavaPtr<JArray<signed char>>& b, int32_t off, int32_t len);
    // Writes the low 8 bits of b.
    virtual void write(int32_t b) = 0;
};

}  // namespace java::io
