// The application glue: descriptor properties, the class registry, the key
// table, the start-up order, the display hooks and the MIDlet proxy.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "StubInfo/AppProperties.h"
#include "StubInfo/ApplicationGlue.h"
#include "StubInfo/ClassRegistry.h"
#include "StubInfo/KeyTable.h"
#include "StubInfo/ProxyMIDlet.h"
#include "StubInfo/RuntimeStatics.h"
#include "core/Vantlet.h"
#include "java/lang/Class.h"
#include "java/lang/String.h"
#include "javax/microedition/lcdui/Canvas.h"
#include "javax/microedition/lcdui/Display.h"
#include "javax/microedition/midlet/MIDlet.h"
#include "staticproxy/StaticProxy.h"

namespace {

using java::lang::String;
using javax::microedition::midlet::MIDlet;

JavaPtr<String> text(const char* s) {
    return JavaPtr<String>(new String(s));
}

// A null string becomes "(null)", so a missing value fails a comparison with readable text instead
// of being dereferenced.
std::string textOf(const JavaPtr<String>& s) {
    return s == nullptr ? "(null)" : s->val();
}

class GlueTest : public ::testing::Test {
  protected:
    // Runs once, before the first GlueTest case, and the glue goes in ahead of the static
    // initialisers. The suites written with plain TEST do not get this set-up from the fixture.
    static void SetUpTestSuite() {
        stubinfo::installApplicationGlue();
        StaticProxy::initialiseAllStatics();
    }
};

TEST_F(GlueTest, AppPropertiesAnswerTheThirteenKeysExactly) {
    const char* const table[][2] = {
        {"MIDlet-1", "Vaultrix,/icon.png,core.Vantlet"},
        {"MIDlet-Data-Size", "1000"},
        {"MIDlet-Description", "Vaultrix"},
        {"MIDlet-Name", "Vaultrix"},
        {"MIDlet-Vendor", "Quillmark"},
        {"MIDlet-Info-URL", "https://www.quillmark.example/vaultrix"},
        {"MIDlet-Icon", "/icon.png"},
        {"MIDlet-Version", "1.0.1"},
        {"MIDlet-Jar-URL", "vaultrix.jar"},
        {"MIDlet-Jar-Size", "-1"},
        {"Manifest-Version", "1.0"},
        {"MicroEdition-Configuration", "CLDC-1.1"},
        {"MicroEdition-Profile", "MIDP-2.0"},
    };
    // Ties the rows to the constant: a property added to the glue without a row here stops the
    // build.
    static_assert(std::size(table) == stubinfo::APP_PROPERTY_COUNT);
    JavaPtr<MIDlet> midlet = jnew<core::Vantlet>();
    for (const auto& row : table) {
        JavaPtr<String> value = midlet->getAppProperty(text(row[0]));
        // textOf gives a std::string, so this compares characters and not the addresses of two C
        // strings.
        EXPECT_EQ(textOf(value), row[1]) << row[0];
    }
    // A new string every time.
    EXPECT_NE(midlet->getAppProperty(text("MIDlet-Name")).get(),
              midlet->getAppProperty(text("MIDlet-Name")).get());
    // Near misses of real keys: wrong case, a trailing space, a bare prefix and an unused number.
    // A lookup that ignored case, trimmed or matched prefixes would answer some of them.
    for (const char* other : {"midlet-name", "MIDlet-Name ", "MIDlet-", "", "MIDlet-2"}) {
        EXPECT_EQ(midlet->getAppProperty(text(other)), nullptr) << '"' << other << '"';
    }
    EXPECT_EQ(midlet->getAppProperty(nullptr), nullptr);
}

// Walks the registry's own table, so it shows that the listed names work but not that the list is
// right; ClassRegistryListsTheTenNames pins the list itself.
TEST_F(GlueTest, ClassRegistryCreatesFreshObjectsForTheTenNames) {
    const stubinfo::ApplicationClass* classes = stubinfo::applicationClasses();
    for (int i = 0; i < stubinfo::APPLICATION_CLASS_COUNT; ++i) {
        const char* name = classes[i].name;
        SCOPED_TRACE(name);
        JavaPtr<java::lang::Class> c = java::lang::Class::forName(text(name));
        // A row may have a name and no factory. Class::forName must then answer null, just as for
        // an unknown name, and there is nothing to instantiate.
        if (classes[i].factory == nullptr) {
            EXPECT_EQ(c, nullptr);
            continue;
        }
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(textOf(c->getName()), name);
        JavaPtr<java::lang::Object> a = c->newInstance();
        JavaPtr<java::lang::Object> b = c->newInstance();
        // Both objects are still held when their addresses are compared, so two different
        // addresses prove two objects and not a reused block.
        ASSERT_NE(a, nullptr);
        ASSERT_NE(b, nullptr);
        EXPECT_NE(a.get(), b.get());
        // An instance of the named class, reachable by its id.
        EXPECT_NE(a->castAsTypeID(vx::classId(name)), nullptr);
        // The count of 1 belongs to the local pointer a. A factory or newInstance that kept a
        // count of its own would show 2 here, and the object would never be freed.
        EXPECT_EQ(a->getRefCount(), 1);
    }
    // The lookup is exact: a longer name that starts with "core.Point" and one that differs in
    // case both give null.
    EXPECT_EQ(java::lang::Class::forName(text("core.Point4D")), nullptr);
    EXPECT_EQ(java::lang::Class::forName(text("core.point")), nullptr);
    EXPECT_EQ(java::lang::Class::forName(nullptr), nullptr);
}

// Names are written out here instead of being read from the registry, and the vectors compare in
// order, so a lost, renamed or moved row fails.
TEST_F(GlueTest, ClassRegistryListsTheTenNames) {
    std::vector<std::string> names;
    for (int i = 0; i < stubinfo::APPLICATION_CLASS_COUNT; ++i) {
        names.push_back(stubinfo::applicationClasses()[i].name);
    }
    EXPECT_EQ(
        names,
        (std::vector<std::string>{
            "render3d.opengles.RendererGLES", "core.canvas.midp20.CanvasMIDP20GameTouchscreen",
            "core.graphics.MIDP20Graphics", "core.Point", "core.Rect", "core.Point3D",
            "core.Matrix33", "core.Matrix34", "core.Quaternion", "sound.mmapi.Sound"}));
}

TEST(KeyTable, DeviceKeyIndicesGiveMIDPKeyCodes) {
    // Rows are an index and the key code expected for it. Digits are 48 plus the index, so 5 gives
    // 53, while 10 and 11 give the characters # and *. The result -1 is ambiguous: index 18 has it
    // as a real code, and index 13 or a negative index gives it too.
    const int32_t table[][2] = {
        {0, 48},    {5, 53},    {9, 57},    {10, 35},    {11, 42},        {12, -8},   {13, -1},
        {14, -236}, {15, -237}, {16, -3},   {17, -4},    {18, -1},        {19, -2},   {20, -5},
        {21, -1},   {23, -1},   {24, -6},   {25, -7},    {26, -234},      {27, -235}, {28, -238},
        {29, -1},   {-1, -1},   {65536, 0}, {65535, -1}, {INT32_MIN, -1},
    };
    for (const auto& row : table) {
        EXPECT_EQ(expectedKeypressID(row[0]), row[1]) << "index " << row[0];
    }
}

TEST_F(GlueTest, CanvasGameActionsUseTheKeyTable) {
    using javax::microedition::lcdui::Canvas;
    // The codes -1 to -5 are the ones the key table gives for indices 18, 19, 16, 17 and 20, so
    // the two mappings must change together. Code 48, the digit 0, has no game action and gives 0.
    JavaPtr<Canvas> canvas = jnew<Canvas>();
    EXPECT_EQ(canvas->getGameAction(-1), Canvas::UP);
    EXPECT_EQ(canvas->getGameAction(-2), Canvas::DOWN);
    EXPECT_EQ(canvas->getGameAction(-3), Canvas::LEFT);
    EXPECT_EQ(canvas->getGameAction(-4), Canvas::RIGHT);
    EXPECT_EQ(canvas->getGameAction(-5), Canvas::FIRE);
    EXPECT_EQ(canvas->getGameAction(48), 0);
}

// Kept at namespace scope so that the trace lambda can append to it without a capture.
std::vector<std::string> setUpTrace;

// GlueTest's set-up may already have initialised the statics in the same process. The full list is
// expected all the same, so a repeated initialisation must report its names again.
TEST(StartUpOrder, RuntimeLibrariesThenTheTwentySixGameClasses) {
    setUpTrace.clear();
    StaticProxy::setTrace([](const char* name) { setUpTrace.push_back(name); });
    VLlibs_staticInit();
    LCDUI_staticInit();
    StaticProxy::initialiseAllStatics();
    // Detaches the trace before the check, so that later initialisations do not go on appending
    // names.
    StaticProxy::setTrace(nullptr);
    const std::vector<std::string> expected = {
        "java.lang.System",
        "javax.microedition.io.HttpConnection",
        "javax.microedition.media.PlayerListener",
        "javax.microedition.khronos.egl.jEGL10",
        "javax.microedition.sensor.Condition",
        "javax.microedition.sensor.SensorInfo",
        "javax.microedition.sensor.SensorManager",
        "javax.microedition.location.LocationProvider",
        "core.math.FM",
        "core.temporaries.Temporaries",
        "core.RM",
        "core.Point",
        "core.Rect",
        "core.Point3D",
        "core.Matrix33",
        "core.Matrix34",
        "core.Quaternion",
        "core.AsyncLoader",
        "core.graphics.BitmapFont",
        "core.util.HashtableFast",
        "core.graphics.AbstractGraphics",
        "debug.Debug",
        "debug.Profiler",
        "render3d.AbstractRenderer",
        "render3d.opengles.ImageRenderer",
        "render3d.ParticleSystem3D",
        "render3d.opengles.PointSpriteRenderer",
        "render3d.opengles.RendererGLES",
        "localization.Text",
        "sensor.Accelerometer",
        "sound.mmapi.Sound",
        "verletphysics3d.VerletSystem3d",
        "game3d.Bike",
        "game.IHeightMap",
    };
    // Compares order as well as content: eight runtime names first, then the 26 game classes.
    EXPECT_EQ(setUpTrace, expected);
}

TEST_F(GlueTest, DisplayHooksAndViewTransition) {
    using namespace javax::microedition::lcdui;
    JavaPtr<Display> display = Display::getDisplay();
    JavaPtr<Canvas> canvas = jnew<Canvas>();
    display->setCurrent(JavaPtr<Displayable>(canvas));
    EXPECT_EQ(Display::getMyDisplayableCanvas(), canvas);
    // Clears the current canvas. The null check two lines down covers this call and the next
    // together: had the call without a display taken effect, the canvas would be back.
    display->setCurrentNonLCDUI(nullptr);
    LCDUI_setCurrentDisplayable(nullptr, JavaPtr<Displayable>(canvas));  // no display: nothing
    EXPECT_EQ(Display::getMyDisplayableCanvas(), nullptr);

    // The transition answers 1 for 0 as well as for 1, so the result does not tell the direction.
    // The last call passes a bool, which converts to 1.
    EXPECT_EQ(openEGLStartStopTransition(0), 1);
    EXPECT_EQ(openEGLStartStopTransition(1), 1);
    EXPECT_EQ(openEGLStartStopTransition(true), 1);
}

// A MIDlet that records what reaches it.
class ProbeMIDlet : public MIDlet {
  public:
    ~ProbeMIDlet() override { ++destroyed; }
    void startApp() override { ++starts; }
    void pauseApp() override { ++pauses; }
    // Adds one letter per call, so the string keeps the number, the order and the argument of the
    // calls.
    void destroyApp(bool unconditional) override { destroyFlags += unconditional ? "T" : "F"; }
    int starts = 0;
    int pauses = 0;
    std::string destroyFlags;
    // Static because it is read after the object that raised it is gone.
    static inline int destroyed = 0;
};

// The factory must be set before jnew makes the proxy, since that is when the proxy gets its
// MIDlet. The proxy made with plain new at the end has none.
TEST(ProxyMIDletTest, ForwardsTheLifeCycleAndOwnsOneCountOnItsMIDlet) {
    ProxyMIDlet::setMIDletFactory([]() -> JavaPtr<MIDlet> { return jnew<ProbeMIDlet>(); });
    ProbeMIDlet::destroyed = 0;
    {
        JavaPtr<ProxyMIDlet> proxy = jnew<ProxyMIDlet>();
        JavaPtr<ProbeMIDlet> midlet = ProxyMIDlet::getMIDlet();
        ASSERT_NE(midlet, nullptr);
        EXPECT_EQ(midlet->getRefCount(), 2);  // the proxy's count and ours
        proxy->startApp();
        proxy->startApp();
        proxy->pauseApp();
        proxy->destroyApp(false);
        proxy->destroyApp(true);
        EXPECT_EQ(midlet->starts, 2);
        EXPECT_EQ(midlet->pauses, 1);
        EXPECT_EQ(midlet->destroyFlags, "FT");
    }
    // Locals go in reverse order: midlet drops the count from 2 to 1, then the proxy gives up the
    // last one. Exactly one destruction shows neither a leak nor a double release.
    EXPECT_EQ(ProbeMIDlet::destroyed, 1);
    // getMIDlet is static and must not go on answering with the object that died with its proxy.
    EXPECT_EQ(ProxyMIDlet::getMIDlet(), nullptr);
    // Without a factory the proxy falls back to its default MIDlet, which the next test relies on.
    ProxyMIDlet::setMIDletFactory(nullptr);

    // Without a MIDlet the forwards do nothing.
    JavaPtr<ProxyMIDlet> bare(new ProxyMIDlet());
    bare->startApp();
    bare->pauseApp();
    bare->destroyApp(false);
}

TEST(ProxyMIDletTest, DefaultMIDletIsTheGamesVantlet) {
    JavaPtr<ProxyMIDlet> proxy = jnew<ProxyMIDlet>();
    JavaPtr<core::Vantlet> vantlet = ProxyMIDlet::getMIDlet();
    EXPECT_NE(vantlet, nullptr);
    EXPECT_NE(vantlet->castAsTypeID(MIDlet::getClassTypeID()), nullptr);
    EXPECT_NE(vantlet->castAsTypeID(java::lang::Object::getClassTypeID()), nullptr);
}

// The handler reads this flag when it is called, so the test can change the answer without
// installing a new handler.
bool lastRequestHandled = false;
std::string lastRequest;

TEST(MIDletBase, DefaultsPermissionsPlatformRequestsAndQuitFlag) {
    JavaPtr<MIDlet> midlet = jnew<MIDlet>();
    for (const char* permission : {"", "javax.microedition.io.Connector.http"}) {
        // In MIDP -1 means that the permission is unknown, as opposed to 0 for denied and 1 for
        // allowed.
        EXPECT_EQ(midlet->checkPermission(text(permission)), -1);
    }
    EXPECT_EQ(midlet->checkPermission(nullptr), -1);
    // Life-cycle operations of the base do nothing.
    midlet->startApp();
    midlet->pauseApp();
    midlet->resumeRequest();
    midlet->notifyPaused();
    midlet->destroyApp(true);

    // With no handler installed the request is refused, so an earlier test must not leave one
    // behind.
    EXPECT_FALSE(midlet->platformRequest(text("https://www.quillmark.example/")));
    MIDlet::setPlatformRequestHandler([](const char* url) {
        lastRequest = url;
        return lastRequestHandled;
    });
    lastRequestHandled = true;
    EXPECT_TRUE(midlet->platformRequest(text("https://www.quillmark.example/")));
    EXPECT_EQ(lastRequest, "https://www.quillmark.example/");
    lastRequestHandled = false;
    EXPECT_FALSE(midlet->platformRequest(text("not a url")));
    // The two calls below should put no text into lastRequest, so what earlier requests left there
    // has to go first.
    lastRequest.clear();
    EXPECT_FALSE(midlet->platformRequest(text("")));
    EXPECT_FALSE(midlet->platformRequest(nullptr));
    EXPECT_EQ(lastRequest, "");
    MIDlet::setPlatformRequestHandler(nullptr);

    // The flag is static and outlives the MIDlet, so it is cleared before the check and again at
    // the end. The second notifyDestroyed shows that repeating it is harmless.
    MIDlet::clearQuitInvoked();
    EXPECT_FALSE(MIDlet::isQuitInvoked());
    midlet->notifyDestroyed();
    midlet->notifyDestroyed();
    EXPECT_TRUE(MIDlet::isQuitInvoked());
    MIDlet::clearQuitInvoked();
}

}  // namespace
