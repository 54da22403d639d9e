// The user's music library: the audio files under one music folder (searched
// through its subfolders) that the player can decode (WAVE, AIFF, FLAC, Ogg
// Vorbis, MP3: the file's name ends in the kind's extension and its bytes are
// of that kind). A scan reads each file's headers and tags only. Each item
// has a persistent id, the 64-bit FNV-1a hash of its path relative to the
// folder (the same across runs while the file stays where it is), and a title:
// its title tag, else its file name without the extension. Items come in the
// order of their relative paths. Immutable after the scan: any thread.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/MusicTags.h"

namespace platform {

class MusicLibrary {
  public:
    struct Item {
        uint64_t persistentId = 0;
        std::string path;          // absolute, as found
        std::string relativePath;  // below the folder, '/'-separated
        std::string title;
        MusicTags::Kind kind = MusicTags::Kind::None;

        bool operator==(const Item& other) const { return path == other.path; }
    };

    // An empty library (no folder).
    MusicLibrary() = default;
    // Scans the folder; a missing or unreadable folder is an empty library.
    explicit MusicLibrary(std::string folder);

    // The desktop's music folder: XDG_MUSIC_DIR from the environment, else
    // from user-dirs.dirs under the configuration home, else ~/Music.
    static std::string defaultFolder();
    static uint64_t persistentIdOf(std::string_view relativePath);
    // One file's item; false when it is not a music file of a readable kind.
    static bool readItem(const std::string& path, const std::string& relativePath, Item& out);

    const std::string& folder() const { return folder_; }
    const std::vector<Item>& items() const { return items_; }
    // The query by persistent id: every item with that id (none or one).
    std::vector<Item> itemsWithPersistentId(uint64_t id) const;

  private:
    std::string folder_;
    std::vector<Item> items_;
};

}  // namespace platform
