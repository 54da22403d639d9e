/*
 * Keeps settings in a map that is loaded once and written out whole on each change. The
 * constructor reads and parses the file; after that the getters answer from memory alone. A setter
 * changes the map first and then calls save, so a false answer means the new value holds for this
 * run but is not known to be on disk. save chooses between replacing a plain file and writing
 * through a symbolic link, and the flags set while loading or saving decide what may be written
 * and what has already been logged.
 */
#include "platform/UserDefaults.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/AtomicFile.h"
#include "platform/Log.h"
#include "platform/RegularFile.h"
#include "platform/TextLines.h"

namespace platform {

namespace {

constexpr std::string_view HEADER = "vaultrix-defaults 1";
// Upper limit passed to the read, so a huge file at this path is not taken into memory whole.
constexpr size_t MAX_FILE_BYTES = 4 * 1024 * 1024;

// Escapes the characters that would break the line format, and '%' itself so that decoding is
// unambiguous: a literal "%09" is stored as "%2509" and does not come back as a tab.
std::string escape(std::string_view text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '%':
                out += "%25";
                break;
            case '\t':
                out += "%09";
                break;
            case '\r':
                out += "%0D";
                break;
            case '\n':
                out += "%0A";
                break;
            default:
                out += c;
        }
    }
    return out;
}

// The strict inverse of escape: a '%' followed by anything but its four codes fails, including
// lower-case "0a". On failure out holds a partial result.
bool unescape(std::string_view text, std::string& out) {
    out.clear();
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        // Near the end substr yields fewer than two characters, which match no code, so a cut
        // escape is refused.
        std::string_view code = text.substr(i + 1, 2);
        if (code == "25") {
            out += '%';
        } else if (code == "09") {
            out += '\t';
        } else if (code == "0D") {
            out += '\r';
        } else if (code == "0A") {
            out += '\n';
        } else {
            return false;
        }
        // Skips the two code characters; the loop's own step passes the '%'.
        i += 2;
    }
    return true;
}

// Empty text is an empty list, which is how format writes one. Otherwise each item between commas
// must be a whole number: "1,-2" gives two values, while "1,,2", "1," and "12x" fail.
bool parseIntegers(std::string_view text, std::vector<int64_t>& out) {
    out.clear();
    if (text.empty()) {
        return true;
    }
    size_t at = 0;
    while (true) {
        size_t comma = text.find(',', at);
        std::string_view item =
            text.substr(at, comma == std::string_view::npos ? text.npos : comma - at);
        int64_t value;
        auto [ptr, ec] = std::from_chars(item.data(), item.data() + item.size(), value);
        // from_chars stops at the first character that does not fit, so the end pointer must be
        // checked as well as the error; a value beyond 64 bits is reported through ec.
        if (item.empty() || ec != std::errc() || ptr != item.data() + item.size()) {
            return false;
        }
        out.push_back(value);
        if (comma == std::string_view::npos) {
            return true;
        }
        at = comma + 1;
    }
}

}  // namespace

UserDefaults::UserDefaults(std::string path) : path_(std::move(path)) {
    std::error_code missing;
    // Looks at the path itself without following a link, so a link that leads nowhere still counts
    // as present and is reported below rather than taken for a missing file.
    const std::filesystem::file_status status = std::filesystem::symlink_status(path_, missing);
    if (!std::filesystem::exists(status)) {
        return;  // no defaults yet
    }
    std::string text;
    std::string error;
    std::string saved = path_;  // the regular file the settings are saved in
    if (std::filesystem::is_symlink(status)) {
        unsigned mode = 0;
        int errorNumber = 0;
        if (!AtomicFile::resolveLink(path_, saved, mode, error, errorNumber)) {
            noteRefusedLink(saved, errorNumber);
            return;
        }
    }
    // Uses the resolved path, because a save through a link puts its temporary beside the link's
    // target.
    removeLeftoverTemporaries(saved);
    if (!RegularFile::readAll(path_, text, error, MAX_FILE_BYTES)) {
        // Whatever it holds is kept: no save replaces a file it never read.
        unread_ = true;
        Log::write(
            "defaults %s; starting empty, and it is left as it is; settings are kept for "
            "this run only",
            error.c_str());
        return;
    }
    std::optional<Entries> entries = parse(text, error);
    if (!entries) {
        // unread_ stays false here: the file was read but is not valid defaults, so the next
        // change may replace it.
        Log::write("defaults %s: %s; starting empty", path_.c_str(), error.c_str());
        return;
    }
    entries_ = std::move(*entries);
}

std::string UserDefaults::defaultPath() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    std::string base;
    // Only an absolute path is accepted; an unset, empty or relative value falls back to HOME.
    if (config != nullptr && config[0] == '/') {
        base = config;
    } else {
        const char* home = std::getenv("HOME");
        base = std::string(home != nullptr ? home : "") + "/.config";
    }
    return base + "/vaultrix/defaults";
}

std::optional<std::string> UserDefaults::string(const std::string& key) const {
    std::lock_guard<std::mutex> lock(mutex_);
    auto found = entries_.find(key);
    // A key stored with the other type answers nothing, just like a missing key; no conversion is
    // tried.
    if (found == entries_.end() || !std::holds_alternative<std::string>(found->second)) {
        return std::nullopt;
    }
    return std::get<std::string>(found->second);
}

std::optional<std::vector<int64_t>> UserDefaults::integers(const std::string& key) const {
    std::lock_guard<std::mutex> lock(mutex_);
    auto found = entries_.find(key);
    if (found == entries_.end() || !std::holds_alternative<std::vector<int64_t>>(found->second)) {
        return std::nullopt;
    }
    return std::get<std::vector<int64_t>>(found->second);
}

bool UserDefaults::setString(const std::string& key, std::string value) {
    // The lock is held through the disk write too, so saves reach the file in the order of the
    // changes; getters wait meanwhile.
    std::lock_guard<std::mutex> lock(mutex_);
    entries_[key] = std::move(value);
    return save();
}

bool UserDefaults::setIntegers(const std::string& key, std::vector<int64_t> values) {
    std::lock_guard<std::mutex> lock(mutex_);
    entries_[key] = std::move(values);
    return save();
}

bool UserDefaults::remove(const std::string& key) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Saves even when the key was absent, so the answer still tells whether the file matches
    // memory.
    entries_.erase(key);
    return save();
}

bool UserDefaults::linkRefused() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return linkRefused_;
}

// All or nothing: the first bad line discards the entries gathered so far. A key that occurs twice
// keeps its last value.
std::optional<UserDefaults::Entries> UserDefaults::parse(std::string_view text,
                                                         std::string& error) {
    Entries entries;
    TextLines lines(text);
    std::string_view line;
    while (lines.next(line)) {
        int lineNumber = lines.number();
        if (lineNumber == 1) {
            // Compared exactly, so a file with CR LF line ends is refused here: the CR stays part
            // of the line.
            if (line != HEADER) {
                error = "line 1: not a defaults file (expected '" + std::string(HEADER) + "')";
                return std::nullopt;
            }
            continue;
        }
        size_t tab1 = line.find('\t');
        size_t tab2 = tab1 == std::string_view::npos ? tab1 : line.find('\t', tab1 + 1);
        // The tabs must be two apart, which makes the type exactly one character: in "name", TAB,
        // "s", TAB, "x" they stand at 4 and 6, and the type is at 5. Further tabs belong to the
        // value.
        if (tab2 == std::string_view::npos || tab2 != tab1 + 2) {
            error = "line " + std::to_string(lineNumber) + ": expected KEY TAB TYPE TAB VALUE";
            return std::nullopt;
        }
        std::string key;
        std::string_view value = line.substr(tab2 + 1);
        char type = line[tab1 + 1];
        if (!unescape(line.substr(0, tab1), key) || key.empty()) {
            error = "line " + std::to_string(lineNumber) + ": bad key";
            return std::nullopt;
        }
        if (type == 's') {
            std::string decoded;
            if (!unescape(value, decoded)) {
                error = "line " + std::to_string(lineNumber) + ": bad escape in value";
                return std::nullopt;
            }
            entries[key] = std::move(decoded);
        } else if (type == 'i') {
            std::vector<int64_t> numbers;
            if (!parseIntegers(value, numbers)) {
                error = "line " + std::to_string(lineNumber) + ": bad integer list";
                return std::nullopt;
            }
            entries[key] = std::move(numbers);
        } else {
            error = "line " + std::to_string(lineNumber) + ": unknown type";
            return std::nullopt;
        }
    }
    // Without any line the loop never checks the header, so an empty file has to be refused here.
    // The header alone is valid and gives no entries.
    if (lines.number() == 0) {
        error = "line 1: empty file";
        return std::nullopt;
    }
    return entries;
}

std::string UserDefaults::format(const Entries& entries) {
    std::string out(HEADER);
    out += '\n';
    // The map is sorted by key, so equal settings give identical text whatever order they were set
    // in.
    for (const auto& [key, value] : entries) {
        out += escape(key);
        if (const auto* text = std::get_if<std::string>(&value)) {
            out += "\ts\t" + escape(*text);
        } else {
            out += "\ti\t";
            const auto& numbers = std::get<std::vector<int64_t>>(value);
            for (size_t i = 0; i < numbers.size(); ++i) {
                out += (i ? "," : "") + std::to_string(numbers[i]);
            }
        }
        out += '\n';
    }
    return out;
}

bool UserDefaults::save() {
    // Cleared for each attempt, so linkRefused speaks of the latest one; noteRefusedLink sets it
    // again.
    linkRefused_ = false;
    if (unread_) {
        return false;  // named when it was found unreadable
    }
    std::error_code ignored;
    // Checked at every save, as the path may have become a link since loading; a rename over path_
    // would replace the link itself.
    if (std::filesystem::is_symlink(std::filesystem::symlink_status(path_, ignored))) {
        return saveThroughLink(format(entries_));
    }
    std::string why;
    if (!AtomicFile::mayReplace(path_, why)) {
        return noteFailedSave("defaults " + why);
    }
    // Asked before create_directories, so that a refusal leaves no new folders behind.
    if (!std::filesystem::exists(std::filesystem::symlink_status(path_, ignored)) &&
        !AtomicFile::mayCreateIn(path_, why)) {
        return noteFailedSave("defaults " + path_ + ": not made, as " + why);
    }
    // An error here is ignored because the write below then fails and reports it.
    std::filesystem::create_directories(std::filesystem::path(path_).parent_path(), ignored);
    std::string error;
    // Readable by its owner only, as settings may hold what a player typed.
    if (!AtomicFile::write(path_, format(entries_), error, 0600)) {
        return noteFailedSave("defaults " + error);
    }
    return true;
}

// Remembers each distinct message, so a failure repeated at every change is logged once while a
// different one still gets its line. Answers false so that callers can return it directly.
bool UserDefaults::noteFailedSave(const std::string& line) {
    if (std::find(failuresNamed_.begin(), failuresNamed_.end(), line) == failuresNamed_.end()) {
        failuresNamed_.push_back(line);
        Log::write("%s; settings are kept for this run only", line.c_str());
    }
    return false;
}

void UserDefaults::removeLeftoverTemporaries(const std::string& saved) {
    // A save killed before its rename leaves its temporary behind; one whose
    // writer still runs is at work.
    size_t removed = 0;
    for (const std::string& temporary : AtomicFile::temporariesBeside(saved)) {
        // The writer check comes first, so another running copy's unfinished save is not deleted.
        // Only successful unlinks count, as another copy may remove the same file first.
        if (AtomicFile::writerHasEnded(temporary) && ::unlink(temporary.c_str()) == 0) {
            ++removed;
        }
    }
    if (removed > 0) {
        Log::write("defaults %s: %zu unfinished %s removed", saved.c_str(), removed,
                   removed == 1 ? "save left by a copy that has ended:"
                                : "saves left by copies that have ended:");
    }
}

bool UserDefaults::saveThroughLink(const std::string& text) {
    std::string target;
    std::string error;
    unsigned mode = 0;
    int errorNumber = 0;
    // Resolved anew each time, so a link pointed elsewhere during the run is followed to its new
    // target. This also fills in mode, which the temporary is given below.
    if (!AtomicFile::resolveLink(path_, target, mode, error, errorNumber)) {
        noteRefusedLink(target, errorNumber);
        return false;
    }
    if (!AtomicFile::mayReplace(target, error)) {
        return noteFailedSave("defaults " + path_ + ", a link to " + error);
    }
    // The file the link leads to keeps its permission bits (the user's own
    // choice for a file in their dotfiles).
    std::string temporary;
    if (!AtomicFile::writeTemporary(target, text.data(), text.size(), mode, temporary, error,
                                    errorNumber)) {
        return noteFailedSave("defaults " + path_ + ", a link to " + error);
    }
    // Renames over the target and not over path_, which is what keeps the link a link.
    if (!AtomicFile::replace(temporary, target, error)) {
        ::unlink(temporary.c_str());  // made by this save: ours to remove
        return noteFailedSave("defaults " + path_ + ", a link to " + error);
    }
    if (!AtomicFile::syncDirectoryOf(target, error)) {
        Log::write("%s", error.c_str());  // in place; only its durability in doubt
    }
    return true;
}

void UserDefaults::noteRefusedLink(const std::string& resolved, int errorNumber) {
    // Set before the early return, so every refused save is visible to linkRefused although only
    // the first is logged.
    linkRefused_ = true;
    if (linkRefusalNamed_) {
        return;
    }
    linkRefusalNamed_ = true;
    std::string what;
    if (resolved.empty()) {
        std::string text(4096, '\0');
        const ssize_t n = ::readlink(path_.c_str(), text.data(), text.size());
        // readlink adds no terminating zero and returns the length, or -1 on failure, so the
        // buffer is cut to what was written, or to nothing.
        text.resize(n > 0 ? size_t(n) : 0);
        what = text + ", which leads nowhere (" + std::strerror(errorNumber) + ")";
    } else {
        what = resolved + ", which is not a regular file";
    }
    Log::write("defaults %s: a link to %s; left alone: settings are kept for this run only",
               path_.c_str(), what.c_str());
}

}  // namespace platform
