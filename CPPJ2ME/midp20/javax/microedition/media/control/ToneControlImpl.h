// javax::microedition::media::control::ToneControlImpl: accepts tone
// sequences and plays none. The parent is a back link without a count.
#pragma once

#include "java/lang/Object.h"
#include "javax/microedition/media/control/ToneControl.h"

namespace javax::microedition::media {
class PlayerImpl;
}

namespace javax::microedition::media::control {

class ToneControlImpl : public java::lang::Object, public virtual ToneControl {
  public:
    VX_CLASS_ID("javax.microedition.media.control.ToneControlImpl")
    void* castAsTypeID(int32_t id) override;
    ToneControlImpl* VELMinvokeconstructor(PlayerImpl* player) {
        Object::VELMinvokeconstructor();
        parent = player;
        return this;
    }
    void setSequence(const JavaPtr<JArray<signed char>>&) override {}
    void notifyParentClosed() { parent = nullptr; }

    PlayerImpl* parent = nullptr;
};

}  // namespace javax::microedition::media::control
