// javax::microedition::io::OutputConnection: a connection that can be written.
#pragma once

#include "ClassId.h"
#include "JavaPtr.h"
#include "javax/microedition/io/Connection.h"

namespace java::io {
class DataOutputStream;
class OutputStream;
}  // namespace java::io

namespace javax::microedition::io {

// Virtual base, as in InputConnection: without it a StreamConnection would hold two Connection
// parts, and converting it to Connection or calling close() on it would be ambiguous.
class OutputConnection : public virtual Connection {
  public:
    VX_CLASS_ID("javax.microedition.io.OutputConnection")
    virtual JavaPtr<java::io::DataOutputStream> openDataOutputStream() = 0;
    virtual JavaPtr<java::io::OutputStream> openOutputStream() = 0;
    ~OutputConnection() override = default;
};

}  // namespace javax::microedition::io
