// javax::microedition::io::Connection: the root of every connection the
// Connector opens (HTTP and sensor connections).
#pragma once

#include "ClassId.h"
#include "java/lang/Smart.h"

namespace javax::microedition::io {

class Connection : public virtual java::lang::Smart {
  public:
    VX_CLASS_ID("javax.microedition.io.Connection")
    virtual void close() = 0;
    ~Connection() override = default;
};

}  // namespace javax::microedition::io
