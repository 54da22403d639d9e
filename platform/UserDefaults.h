// Small persistent settings: strings and lists of 64-bit integers by key, in
// one text file (by default XDG_CONFIG_HOME/vaultrix/defaults, else
// ~/.config/vaultrix/defaults). Every change is written at once through a
// temporary file, fsync and rename (platform::AtomicFile), so the file is always the old or the new
// whole. A file that does not parse as defaults is logged and ignored (the
// settings start empty); it is replaced by the next change. A file that
// cannot be read at all (another account's, say) is named and never
// replaced: changes then live for the run only. Nor is a file replaced that
// this account may not write outside a folder of its own
// (AtomicFile::mayReplace), nor a new one made where another account's
// folder would hold it (AtomicFile::mayCreateIn); a failed save is named once a run. A save's
// temporary that a killed copy left behind is removed by the next load. A settings file that is a
// symbolic link (to a dotfiles folder, say) is read and saved through it: the temporary is made
// beside the regular file at the end of the link's chain, with that file's permission bits, and
// renamed over it, so the link stays a link. A link to anything else (a directory, a FIFO, nothing)
// is named once and left alone: changes then live for the run only. Thread-safe.
//
// File format, version 1: the line "vaultrix-defaults 1", then one entry a
// line: KEY TAB TYPE TAB VALUE, TYPE "s" (string) or "i" (integers separated
// by ','); in KEY and string VALUE, '%', TAB, CR and LF are written %25, %09,
// %0D, %0A.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace platform {

class UserDefaults {
  public:
    using Value = std::variant<std::string, std::vector<int64_t>>;
    using Entries = std::map<std::string, Value>;

    // Loads the file at path (a missing file is an empty set of defaults).
    explicit UserDefaults(std::string path);
    UserDefaults(const UserDefaults&) = delete;  // one object per settings file
    UserDefaults& operator=(const UserDefaults&) = delete;

    // XDG_CONFIG_HOME/vaultrix/defaults, or ~/.config/vaultrix/defaults.
    static std::string defaultPath();

    std::optional<std::string> string(const std::string& key) const;
    std::optional<std::vector<int64_t>> integers(const std::string& key) const;
    // Each answers whether the change reached the disk.
    bool setString(const std::string& key, std::string value);
    bool setIntegers(const std::string& key, std::vector<int64_t> values);
    bool remove(const std::string& key);
    // Whether the last change stayed in memory because the file is a link
    // to something other than a regular file (named once a run already).
    bool linkRefused() const;

    // The file format, both ways. parse answers nothing and sets error (with
    // the line number) for a text that is not valid defaults.
    static std::optional<Entries> parse(std::string_view text, std::string& error);
    static std::string format(const Entries& entries);

  private:
    bool save();  // mutex held
    // Logs line (with what follows for the settings) once a run; false.
    bool noteFailedSave(const std::string& line);
    // Removes the temporaries beside saved that copies which have ended
    // left behind, with one line.
    static void removeLeftoverTemporaries(const std::string& saved);
    // Writes text to the regular file the link at path_ leads to (mutex held).
    bool saveThroughLink(const std::string& text);
    // Names a link that leads to no regular file, once (mutex held):
    // resolved is what it leads to, "" when nowhere (errorNumber says why).
    void noteRefusedLink(const std::string& resolved, int errorNumber);

    const std::string path_;
    mutable std::mutex mutex_;
    Entries entries_;
    bool linkRefused_ = false;
    bool linkRefusalNamed_ = false;
    bool unread_ = false;  // there, but it could not be read
    std::vector<std::string> failuresNamed_;
};

}  // namespace platform
