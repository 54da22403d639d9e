/*
 * Turns the text of a headless script into a list of timed events, or into one message about the
 * first line it refuses. parse strips the comment from each line, splits it into words and passes
 * them to parseLine, which finds the verb in VERBS and checks its arguments. Times may not go
 * backwards, so the finished list is already in playing order. load does the same for a file and
 * puts its path before the message.
 */
#include "platform/HeadlessScript.h"

#include <charconv>
#include <cmath>
#include <fstream>
#include <sstream>
#include <utility>

#include "platform/QuarterTurn.h"
#include "platform/RegularFile.h"
#include "platform/TextLines.h"

namespace platform {

namespace {

// How much of a word a message quotes.
constexpr size_t QUOTED_BYTES = 40;

// A word as a message shows it: in quotes, bytes that are not printable
// ASCII as \xNN (a NUL would cut the message, control bytes would garble the
// terminal), and cut after QUOTED_BYTES with "...".
std::string quoted(std::string_view word) {
    static const char HEX[] = "0123456789abcdef";
    std::string out = "'";
    for (size_t i = 0; i < word.size() && i < QUOTED_BYTES; ++i) {
        // char may be signed, and a negative value would index outside HEX.
        auto byte = static_cast<unsigned char>(word[i]);
        // The backslash is escaped too, as \x5c, so that a real one cannot be mistaken for the
        // start of an escape.
        if (byte >= 0x20 && byte < 0x7f && byte != '\\') {
            out += char(byte);
        } else {
            out += {'\\', 'x', HEX[byte >> 4], HEX[byte & 0xf]};
        }
    }
    if (word.size() > QUOTED_BYTES) {
        out += "...";
    }
    return out + "'";
}

// The words are views into the line, valid only while the script text lives; what an event keeps
// must be copied. A carriage return counts as a blank, so files with CRLF line ends work.
std::vector<std::string_view> splitWords(std::string_view line) {
    std::vector<std::string_view> words;
    size_t at = 0;
    while (at < line.size()) {
        while (at < line.size() && (line[at] == ' ' || line[at] == '\t' || line[at] == '\r')) {
            ++at;
        }
        size_t start = at;
        while (at < line.size() && line[at] != ' ' && line[at] != '\t' && line[at] != '\r') {
            ++at;
        }
        // Trailing blanks leave at equal to start, and no empty word is added.
        if (at > start) {
            words.push_back(line.substr(start, at - start));
        }
    }
    return words;
}

// The whole word must be used up: "12ms" stops at the m and is refused. "-5" parses but fails the
// range test, and a number too large for 64 bits sets ec.
bool parseTime(std::string_view word, int64_t& out) {
    const char* end = word.data() + word.size();
    auto [ptr, ec] = std::from_chars(word.data(), end, out);
    return ec == std::errc() && ptr == end && out >= 0 && out <= HeadlessScript::MAX_TIME_MS;
}

bool parseNumber(std::string_view word, double& out) {
    // from_chars for double is available in libstdc++ 11+.
    const char* end = word.data() + word.size();
    auto [ptr, ec] = std::from_chars(word.data(), end, out);
    // from_chars also accepts "inf" and "nan", which the last test refuses.
    return ec == std::errc() && ptr == end && std::isfinite(out);
}

// One row of the verb table. The dump and key verbs have 0 numbers although they take a word;
// parseLine checks those before it looks at the count.
struct Verb {
    std::string_view first;
    std::string_view second;  // empty when the verb is one word
    HeadlessScript::Kind kind;
    int numbers;  // how many numbers follow
};

// The first matching row wins, and a row with an empty second word matches on its first word
// alone.
constexpr Verb VERBS[] = {
    {"touch", "down", HeadlessScript::Kind::TouchDown, 2},
    {"touch", "move", HeadlessScript::Kind::TouchMove, 2},
    {"touch", "up", HeadlessScript::Kind::TouchUp, 2},
    {"touch", "cancel", HeadlessScript::Kind::TouchCancel, 2},
    {"tilt", "", HeadlessScript::Kind::Tilt, 3},
    {"resign", "", HeadlessScript::Kind::Resign, 0},
    {"active", "", HeadlessScript::Kind::Active, 0},
    {"terminate", "", HeadlessScript::Kind::Terminate, 0},
    {"dump", "", HeadlessScript::Kind::Dump, 0},
    {"audio-interrupt", "begin", HeadlessScript::Kind::AudioInterruptBegin, 0},
    {"audio-interrupt", "end", HeadlessScript::Kind::AudioInterruptEnd, 0},
    {"key", "down", HeadlessScript::Kind::KeyDown, 0},
    {"key", "up", HeadlessScript::Kind::KeyUp, 0},
};

// The arrow a key event names, by its word.
std::optional<HeadlessScript::Arrow> arrowNamed(std::string_view word) {
    using Arrow = HeadlessScript::Arrow;
    constexpr std::pair<std::string_view, Arrow> NAMES[] = {
        {"up", Arrow::Up}, {"down", Arrow::Down}, {"left", Arrow::Left}, {"right", Arrow::Right}};
    for (const auto& [name, arrow] : NAMES) {
        if (word == name) {
            return arrow;
        }
    }
    return std::nullopt;
}

// Parses one non-empty, comment-free line; answers the reason of a refusal.
std::string parseLine(const std::vector<std::string_view>& words, HeadlessScript::Event& event) {
    // words[0] exists because parse skips lines without words.
    if (!parseTime(words[0], event.timeMs)) {
        return "time " + quoted(words[0]) + " is not a whole number of milliseconds";
    }
    if (words.size() < 2) {
        return "an event must follow the time";
    }
    const Verb* verb = nullptr;
    for (const Verb& candidate : VERBS) {
        if (words[1] != candidate.first) {
            continue;
        }
        // The size test must come first, as the line may end after its first verb word.
        if (candidate.second.empty() || (words.size() > 2 && words[2] == candidate.second)) {
            verb = &candidate;
            break;
        }
    }
    if (verb == nullptr) {
        if (words[1] == "touch") {
            return "touch must be followed by down, move, up or cancel";
        }
        if (words[1] == "audio-interrupt") {
            return "audio-interrupt must be followed by begin or end";
        }
        if (words[1] == "key") {
            return "key must be followed by down or up";
        }
        return "unknown event " + quoted(words[1]);
    }
    event.kind = verb->kind;
    // Index of the first argument: 2 in "100 tilt 0 0 1", 3 in "100 touch down 10 20".
    size_t first = verb->second.empty() ? 2 : 3;
    if (verb->kind == HeadlessScript::Kind::Dump) {
        // The name is a single word, so it cannot contain a blank, nor a '#', which parse has
        // already cut off as a comment.
        if (words.size() != 3) {
            return "dump takes one file name";
        }
        event.file = std::string(words[2]);
        return {};
    }
    if (verb->kind == HeadlessScript::Kind::KeyDown || verb->kind == HeadlessScript::Kind::KeyUp) {
        std::optional<HeadlessScript::Arrow> arrow;
        // The shape is "100 key down left"; any other word count leaves arrow empty and gets the
        // same message as an unknown arrow.
        if (words.size() == 4) {
            arrow = arrowNamed(words[3]);
        }
        if (!arrow) {
            return "a key event names one arrow: left, right, up or down";
        }
        event.arrow = *arrow;
        return {};
    }
    // The subtraction cannot wrap, because the match above proved that the verb's own words are
    // there. "100 tilt 0 0 1" gives 5 - 2 = 3.
    if (words.size() - first != size_t(verb->numbers)) {
        if (verb->numbers == 0) {
            return std::string(words[1]) + " takes no arguments";
        }
        return std::string(words[1]) + " takes " + std::to_string(verb->numbers) + " numbers";
    }
    double* targets[] = {&event.x, &event.y, &event.z};
    for (int i = 0; i < verb->numbers; ++i) {
        if (!parseNumber(words[first + i], *targets[i])) {
            return quoted(words[first + i]) + " is not a number";
        }
    }
    // Only the touch verbs take two numbers. The upper bounds are exclusive: x 319.5 is accepted,
    // 320 is not.
    if (verb->numbers == 2 && (event.x < 0 || event.x >= QuarterTurn::VIEW_WIDTH || event.y < 0 ||
                               event.y >= QuarterTurn::VIEW_HEIGHT)) {
        return "touch point lies outside the 320 x 480 view";
    }
    if (verb->kind == HeadlessScript::Kind::Tilt) {
        for (double value : {event.x, event.y, event.z}) {
            if (std::fabs(value) > HeadlessScript::MAX_TILT_G) {
                return "tilt values must lie within +-8 g";
            }
        }
    }
    return {};
}

}  // namespace

std::optional<HeadlessScript> HeadlessScript::parse(std::string_view text, std::string& error) {
    HeadlessScript script;
    // An editor's UTF-8 byte-order mark is not part of the first line.
    constexpr std::string_view BYTE_ORDER_MARK = "\xEF\xBB\xBF";
    // On a text shorter than the mark substr just answers a shorter view, which does not match.
    if (text.substr(0, BYTE_ORDER_MARK.size()) == BYTE_ORDER_MARK) {
        text.remove_prefix(BYTE_ORDER_MARK.size());
    }
    int64_t lastTime = 0;
    TextLines lines(text);
    std::string_view line;
    while (lines.next(line)) {
        int lineNumber = lines.number();
        size_t hash = line.find('#');
        if (hash != std::string_view::npos) {
            line = line.substr(0, hash);
        }
        std::vector<std::string_view> words = splitWords(line);
        if (words.empty()) {
            continue;
        }
        Event event;
        event.line = lineNumber;
        std::string reason = parseLine(words, event);
        // Equal times are allowed and keep their order in the file. HeadlessBackend looks only at
        // the next undelivered event, so one that went back in time would be played late.
        if (reason.empty() && event.timeMs < lastTime) {
            reason = "time " + std::to_string(event.timeMs) + " goes back before " +
                     std::to_string(lastTime);
        }
        if (!reason.empty()) {
            error = "line " + std::to_string(lineNumber) + ": " + reason;
            return std::nullopt;
        }
        lastTime = event.timeMs;
        script.events_.push_back(std::move(event));
    }
    // A text with only blanks and comments is a valid script with no events.
    return script;
}

std::optional<HeadlessScript> HeadlessScript::load(const std::string& path, std::string& error) {
    // A folder would read as an empty script, a FIFO would block for ever.
    std::string text;
    if (!RegularFile::readAll(path, text, error)) {
        return std::nullopt;
    }
    std::optional<HeadlessScript> script = parse(text, error);
    if (!script) {
        error = path + ": " + error;
    }
    return script;
}

}  // namespace platform
