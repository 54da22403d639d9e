// Fuzz target: the trick stroke recogniser. Byte 0 gives the number of
// templates (0 to 20); each template is a length byte and that many arbitrary
// code bytes, registered as a resource and handed over through setGesture.
// The rest is a stream of operations: start, track (two coordinates each,
// -1000 to 1000), reset and match.
#include <cstdint>
#include <cstring>

#include "core/RM.h"
#include "game/Gesture.h"

namespace {

struct Reader {
    const uint8_t* data;
    size_t size;
    size_t at = 0;
    bool more() const { return at < size; }
    int byte() { return at < size ? data[at++] : 0; }
    int coordinate() { return (byte() << 8 | byte()) % 2001 - 1000; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Reader in{data, size};
    core::RM::dropAll();
    int templates = in.byte() % 21;
    JavaPtr<game::Gesture> gesture = jnew<game::Gesture>(templates);
    for (int t = 0; t < templates; ++t) {
        int length = in.byte() % 80;
        JavaPtr<JArray<signed char>> codes(new JArray<signed char>(length));
        for (int k = 0; k < length; ++k) {
            (*codes)[k] = static_cast<signed char>(in.byte());
        }
        gesture->setGesture(t, core::RM::addResource(codes, core::RM::TYPE_BYTES, length, 1));
    }
    while (in.more()) {
        switch (in.byte() % 4) {
            case 0: {
                int x = in.coordinate();
                gesture->start(x, in.coordinate());
                break;
            }
            case 1: {
                int x = in.coordinate();
                gesture->track(x, in.coordinate());
                break;
            }
            case 2:
                gesture->reset();
                break;
            default: {
                int result = gesture->match();
                if (result < -1 || result >= templates) {
                    __builtin_trap();
                }
                break;
            }
        }
    }
    gesture->getLastGestureAsString();
    return 0;
}
