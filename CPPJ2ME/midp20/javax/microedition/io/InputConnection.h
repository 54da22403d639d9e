// javax::microedition::io::InputConnection: a connection that can be read.
#pragma once

#include "ClassId.h"
#include "JavaPtr.h"
#include "javax/microedition/io/Connection.h"

namespace java::io {
// The methods below only name these types in their results, so declarations are enough here.
class DataInputStream;
class InputStream;
}  // namespace java::io

namespace javax::microedition::io {

// The base is virtual so that StreamConnection, which also derives from OutputConnection, holds
// one Connection.
class InputConnection : public virtual Connection {
  public:
    VX_CLASS_ID("javax.microedition.io.InputConnection")
    virtual JavaPtr<java::io::DataInputStream> openDataInputStream() = 0;
    virtual JavaPtr<java::io::InputStream> openInputStream() = 0;
    ~InputConnection() override = default;
};

}  // namespace javax::microedition::io
