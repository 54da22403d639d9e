// javax::microedition::io::ContentConnection: a stream connection whose
// content has a type, an encoding and a length (-1 when unknown).
#pragma once

#include <cstdint>

#include "ClassId.h"
#include "JavaPtr.h"
#include "javax/microedition/io/StreamConnection.h"

namespace java::lang {
class String;
}

namespace javax::microedition::io {

class ContentConnection : public virtual StreamConnection {
  public:
    VX_CLASS_ID("javax.microedition.io.ContentConnection")
    virtual JavaPtr<java::lang::String> getEncoding() = 0;
    virtual int64_t getLength() = 0;
    virtual JavaPtr<java::lang::String> getType() = 0;
    ~ContentConnection() override = default;
};

}  // namespace javax::microedition::io
