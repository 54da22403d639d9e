/*
 * Holds the start-up steps of the runtime classes in one ordered table, and the small functions
 * that the display and the shell call back. VLlibs_staticInit runs the table; the on-screen
 * keyboard is set up separately by LCDUI_staticInit.
 */
#include "StubInfo/RuntimeStatics.h"

#include "java/lang/System.h"
#include "javax/microedition/io/HttpConnection.h"
#include "javax/microedition/khronos/egl/jEGL10.h"
#include "javax/microedition/khronos/opengles/GLImp.h"
#include "javax/microedition/lcdui/Display.h"
#include "javax/microedition/lcdui/Displayable.h"
#include "javax/microedition/lcdui/OnScreenKeyboard.h"
#include "javax/microedition/location/LocationProvider.h"
#include "javax/microedition/media/PlayerListener.h"
#include "javax/microedition/media/player_internalPF.h"
#include "javax/microedition/sensor/Condition.h"
#include "javax/microedition/sensor/SensorInfo.h"
#include "javax/microedition/sensor/SensorManager.h"

namespace {

// The media players' events, and their sound: OpenAL's platform player.
void setUpMedia() {
    // Two calls share one table row, so the row named after PlayerListener also installs the
    // players.
    javax::microedition::media::PlayerListener::PlayerListener_staticInit();
    javax::microedition::media::player_internalPF::install();
}

// The EGL binding's handles, and the GL binding (OpenGL ES) behind every
// context and lcdui's drawing over GL.
void setUpGL() {
    // This row likewise covers more than its name: the EGL statics come first, then the GL
    // statics, and the GL binding is installed last.
    javax::microedition::khronos::egl::jEGL10::jEGL10_staticInit();
    javax::microedition::khronos::opengles::GLImp::GLImp_staticInit();
    javax::microedition::khronos::opengles::GLImp::install();
}

// The runtime classes' set-ups, each through the class's _staticInit; a class
// not in the runtime yet keeps an empty step in its place.
constexpr StaticProxy::SetUp RUNTIME_LIBRARIES[RUNTIME_LIBRARY_SET_UPS] = {
    {"java.lang.System", &java::lang::System::System_staticInit},
    {"javax.microedition.io.HttpConnection",
     &javax::microedition::io::HttpConnection::HttpConnection_staticInit},
    {"javax.microedition.media.PlayerListener", &setUpMedia},
    {"javax.microedition.khronos.egl.jEGL10", &setUpGL},
    {"javax.microedition.sensor.Condition",
     &javax::microedition::sensor::Condition::Condition_staticInit},
    {"javax.microedition.sensor.SensorInfo",
     &javax::microedition::sensor::SensorInfo::SensorInfo_staticInit},
    {"javax.microedition.sensor.SensorManager",
     &javax::microedition::sensor::SensorManager::SensorManager_staticInit},
    {"javax.microedition.location.LocationProvider",
     &javax::microedition::location::LocationProvider::LocationProvider_staticInit},
};

}  // namespace

void VLlibs_staticInit() {
    // The rows run from first to last, so moving a row changes the start-up order.
    StaticProxy::runInOrder(RUNTIME_LIBRARIES, RUNTIME_LIBRARY_SET_UPS);
}

const StaticProxy::SetUp* runtimeLibrarySetUps() {
    // The same table that VLlibs_staticInit runs, not a copy; it stays valid for the whole run.
    return RUNTIME_LIBRARIES;
}

void LCDUI_staticInit() {
    // Not a step of the table above, so running VLlibs_staticInit alone leaves the keyboard's
    // statics without their set-up.
    javax::microedition::lcdui::OnScreenKeyboard::OnScreenKeyboard_staticInit();
}

// Has nothing to do, but must exist: installApplicationGlue stores its address in
// Hooks::initCanvasCore.
void LCDUI_initCanvasCore() {}

void LCDUI_setCurrentDisplayable(const JavaPtr<javax::microedition::lcdui::Display>& display,
                                 const JavaPtr<javax::microedition::lcdui::Displayable>& d) {
    // Without a display the call does nothing. The displayable is not tested and is passed on even
    // when null.
    if (display != nullptr) {
        display->setCurrentNonLCDUI(d);
    }
}

// The parameter has no name because the answer does not depend on it.
int32_t openEGLStartStopTransition(int32_t) {
    return 1;
}
