// javax::microedition::io::StreamConnection: read and written as streams.
#pragma once

#include "ClassId.h"
#include "javax/microedition/io/InputConnection.h"
#include "javax/microedition/io/OutputConnection.h"

namespace javax::microedition::io {

// Declares no operations of its own: an implementation supplies the inherited stream openers, and
// its one close() serves both the input and output sides.
class StreamConnection : public virtual InputConnection, public virtual OutputConnection {
  public:
    VX_CLASS_ID("javax.microedition.io.StreamConnection")
    ~StreamConnection() override = default;
};

}  // namespace javax::microedition::io
