// A headless run's script: one timed event a line, "#" starts a comment, blank
// lines are skipped. The first word is the time in milliseconds since launch on
// the headless clock; coordinates are portrait view points (x 0 to 319, y 0 to
// 479); tilt is in g. Times never go backwards. A bad line is refused with its
// line number and the reason; nothing of a refused script is used.
//   200 touch down 100 100      touch move|up|cancel X Y as well
//   300 tilt 0.2 -0.1 -0.97
//   900 resign / 1200 active / 3000 terminate
//   1500 dump shot.png          the shown screen: windows over the last frame
//   2000 audio-interrupt begin / 2500 audio-interrupt end
//   400 key down left / 900 key up left   the window's arrow keys: left,
//                               right, up or down held from down to up
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class HeadlessScript {
  public:
    enum class Kind {
        TouchDown,
        TouchMove,
        TouchUp,
        TouchCancel,
        Tilt,
        Resign,
        Active,
        Terminate,
        Dump,
        AudioInterruptBegin,
        AudioInterruptEnd,
        KeyDown,
        KeyUp
    };
    // The arrow keys a key event names.
    enum class Arrow { Up, Down, Left, Right };

    struct Event {
        int64_t timeMs = 0;
        Kind kind = Kind::Terminate;
        double x = 0, y = 0, z = 0;  // touch: view points; tilt: g
        std::string file;            // dump only
        Arrow arrow = Arrow::Up;     // key only
        int line = 0;                // 1-based line of the script text
    };

    static constexpr int64_t MAX_TIME_MS = int64_t(1) << 40;
    static constexpr double MAX_TILT_G = 8.0;

    // Parses a whole script. On failure answers nothing and sets error to
    // "line N: reason".
    static std::optional<HeadlessScript> parse(std::string_view text, std::string& error);
    // Reads and parses a file; the error names the file.
    static std::optional<HeadlessScript> load(const std::string& path, std::string& error);

    const std::vector<Event>& events() const { return events_; }
    bool empty() const { return events_.empty(); }

  private:
    std::vector<Event> events_;
};

}  // namespace platform
