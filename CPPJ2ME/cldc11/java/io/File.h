// java::io::File: a name mapped onto a path. A name starting with '/' names a
// bundle file (appPathIs + name), any other a documents file (savePathIs + "/"
// + name); a mapped path ending in ".png" is read from the file ending in
// "_png" instead. Building a File touches no file. Paths are byte strings.
#pragma once

#include <cstdint>

#include "JavaPtr.h"
#include "java/lang/Object.h"

namespace java::lang {
class String;
}

namespace java::io {

class File : public java::lang::Object {
  public:
    VX_CLASS(File, Object, "java.io.File")
    ~File() override;

    File* VELMinvokeconstructor(const JavaPtr<java::lang::String>& name);

    // The size of the file in bytes; 0 when it cannot be opened.
    int64_t length();

    // The mapped path; null when the name maps to nothing (no directory set, an
    // empty name, a name holding a 0 unit).
    JavaPtr<java::lang::String> path;
};

}  // namespace java::io
