/*
 * Finds the music files below a folder and describes each as an item. The constructor walks the
 * tree, filters by extension before opening anything, and passes each candidate to readItem, which
 * keeps it only when the kind detected from its bytes agrees with its name. defaultFolder stands
 * apart: it works out a folder from the environment and the desktop's settings, for a caller to
 * pass to the constructor.
 */
#include "platform/MusicLibrary.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace platform {

namespace {

// A music file read through pread: only the bytes asked for are read.
class MusicFileSource : public MusicTags::Source {
  public:
    explicit MusicFileSource(const std::string& path) {
        // O_NONBLOCK keeps the open from hanging on a FIFO that has no writer. The regular-file
        // check then looks at the descriptor, so it concerns the very file that was opened.
        fd_ = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        struct stat info {};
        if (fd_ >= 0 && (::fstat(fd_, &info) != 0 || !S_ISREG(info.st_mode))) {
            ::close(fd_);
            fd_ = -1;
        }
        size_ = fd_ >= 0 ? uint64_t(info.st_size) : 0;
    }
    MusicFileSource(const MusicFileSource&) = delete;
    MusicFileSource& operator=(const MusicFileSource&) = delete;
    ~MusicFileSource() override {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    bool isOpen() const { return fd_ >= 0; }
    uint64_t size() const override { return size_; }
    size_t readAt(uint64_t offset, void* out, size_t n) const override {
        size_t done = 0;
        while (fd_ >= 0 && done < n) {
            // pread may return less than asked, hence the loop, and it leaves the file offset
            // alone. End of file and an error both end it, so the caller sees just a short count.
            ssize_t got =
                ::pread(fd_, static_cast<char*>(out) + done, n - done, off_t(offset + done));
            if (got <= 0) {
                break;
            }
            done += size_t(got);
        }
        return done;
    }

  private:
    int fd_ = -1;
    uint64_t size_ = 0;
};

// Lowers ASCII letters only, whatever the locale, so ".MP3" becomes ".mp3". The dot is included; a
// file named just ".mp3" has no extension and gives "".
std::string lowerExtension(const std::filesystem::path& path) {
    std::string ext = path.extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? char(c + 32) : c; });
    return ext;
}

bool extensionFits(const std::string& ext, MusicTags::Kind kind) {
    using Kind = MusicTags::Kind;
    switch (kind) {
        case Kind::Wave:
            return ext == ".wav" || ext == ".wave";
        case Kind::Aiff:
            return ext == ".aif" || ext == ".aiff" || ext == ".aifc";
        case Kind::Flac:
            return ext == ".flac";
        case Kind::OggVorbis:
            return ext == ".ogg" || ext == ".oga";
        case Kind::Mp3:
            return ext == ".mp3";
        // An unrecognised content kind fits no extension, which is how readItem turns such files
        // away.
        case Kind::None:
            break;
    }
    return false;
}

bool anyMusicExtension(const std::string& ext) {
    for (auto kind : {MusicTags::Kind::Wave, MusicTags::Kind::Aiff, MusicTags::Kind::Flac,
                      MusicTags::Kind::OggVorbis, MusicTags::Kind::Mp3}) {
        if (extensionFits(ext, kind)) {
            return true;
        }
    }
    return false;
}

// $HOME with "$HOME/" prefixes of user-dirs.dirs expanded; "" when unset.
std::string home() {
    const char* value = std::getenv("HOME");
    return value != nullptr ? value : "";
}

// XDG_MUSIC_DIR="..." from a user-dirs.dirs file.
std::string musicDirFromUserDirs(const std::string& file) {
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        const std::string key = "XDG_MUSIC_DIR=\"";
        // The key must start the line, so commented or indented entries are passed over. The first
        // match decides, even when its value turns out unusable.
        if (line.rfind(key, 0) != 0) {
            continue;
        }
        size_t end = line.find('"', key.size());
        if (end == std::string::npos) {
            return "";
        }
        std::string value = line.substr(key.size(), end - key.size());
        // Drops the five characters of $HOME: with HOME=/home/u, "$HOME/Songs" becomes
        // "/home/u/Songs".
        if (value.rfind("$HOME", 0) == 0) {
            value = home() + value.substr(5);
        }
        return value.empty() || value[0] != '/' ? "" : value;
    }
    return "";
}

}  // namespace

MusicLibrary::MusicLibrary(std::string folder) : folder_(std::move(folder)) {
    namespace fs = std::filesystem;
    std::error_code error;
    fs::recursive_directory_iterator walk(folder_, fs::directory_options::skip_permission_denied,
                                          error);
    // The error_code forms keep the walk from throwing: a missing folder never enters the loop,
    // and an error while advancing ends it with the items found so far.
    for (; !error && walk != fs::recursive_directory_iterator(); walk.increment(error)) {
        const fs::directory_entry& entry = *walk;
        // Kept apart from the walk's error, so one file whose type cannot be read is skipped
        // without ending the scan.
        std::error_code typeError;
        if (!entry.is_regular_file(typeError) || !anyMusicExtension(lowerExtension(entry.path()))) {
            continue;
        }
        Item item;
        // Computed from the path text alone: /m/a/b.mp3 under /m gives a/b.mp3. The persistent id
        // hashes this string, so spelling it differently would change the ids.
        std::string relative = entry.path().lexically_relative(folder_).generic_string();
        if (readItem(entry.path().string(), relative, item)) {
            items_.push_back(std::move(item));
        }
    }
    // Directory iteration has no specified order; sorting makes the result repeatable.
    std::sort(items_.begin(), items_.end(),
              [](const Item& a, const Item& b) { return a.relativePath < b.relativePath; });
}

std::string MusicLibrary::defaultFolder() {
    const char* fromEnvironment = std::getenv("XDG_MUSIC_DIR");
    if (fromEnvironment != nullptr && fromEnvironment[0] == '/') {
        return fromEnvironment;
    }
    const char* config = std::getenv("XDG_CONFIG_HOME");
    std::string configHome =
        config != nullptr && config[0] == '/' ? std::string(config) : home() + "/.config";
    std::string fromFile = musicDirFromUserDirs(configHome + "/user-dirs.dirs");
    return fromFile.empty() ? home() + "/Music" : fromFile;
}

uint64_t MusicLibrary::persistentIdOf(std::string_view relativePath) {
    uint64_t hash = 0xcbf29ce484222325ull;
    // Bytes enter as unsigned: a signed char from a non-ASCII name would be sign-extended and
    // alter the hash. The multiplication wraps modulo 2^64 by design.
    for (unsigned char c : relativePath) {
        hash ^= c;
        hash *= 0x100000001b3ull;
    }
    return hash;
}

bool MusicLibrary::readItem(const std::string& path, const std::string& relativePath, Item& out) {
    MusicFileSource file(path);
    if (!file.isOpen()) {
        return false;
    }
    MusicTags::Kind kind = MusicTags::kindOf(file);
    std::filesystem::path name(relativePath);
    // Both refusals come before the first write to out, so a false result leaves it untouched.
    if (!extensionFits(lowerExtension(name), kind)) {
        return false;
    }
    out.persistentId = persistentIdOf(relativePath);
    out.path = path;
    out.relativePath = relativePath;
    out.kind = kind;
    out.title = MusicTags::title(file, kind);
    if (out.title.empty()) {
        // For "a/01 Song.mp3" the title becomes "01 Song".
        out.title = name.stem().string();
    }
    return true;
}

std::vector<MusicLibrary::Item> MusicLibrary::itemsWithPersistentId(uint64_t id) const {
    std::vector<Item> found;
    for (const Item& item : items_) {
        if (item.persistentId == id) {
            found.push_back(item);
        }
    }
    return found;
}

}  // namespace platform
