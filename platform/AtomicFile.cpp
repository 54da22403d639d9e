#include "platform/AtomicFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <signal.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "platform/Log.h"

namespace platform {

namespace {

bool fail(std::string& error, const std::string& target, const std::string& reason) {
    error = target + ": " + reason;
    return false;
}

std::string systemReason(const char* step) {
    return std::string("cannot be written (") + step + ": " + std::strerror(errno) + ")";
}

bool writeWhole(int fd, const char* data, size_t size) {
    while (size > 0) {
        ssize_t written = ::write(fd, data, size);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            if (written == 0) {
                errno = EIO;
            }
            return false;
        }
        data += written;
        size -= size_t(written);
    }
    return true;
}

std::string directoryOf(const std::string& path) {
    std::filesystem::path parent = std::filesystem::path(path).parent_path();
    return parent.empty() ? std::string(".") : parent.string();
}

// What every temporary's name holds after the target's name: a mark no user
// file is likely to carry, the process id and a number.
constexpr const char* TEMPORARY_MARK = ".vaultrix-";
constexpr const char* TEMPORARY_SUFFIX = ".tmp";
// Bytes of the target's name kept in a temporary's name, leaving room in a
// 255-byte name for the dot, the mark, two numbers and the suffix.
constexpr size_t NAME_BYTES_KEPT = 200;
// Names tried before a temporary is given up (each taken by something else).
constexpr unsigned MAX_TEMPORARY_TRIES = 1000;

// Numbers the temporaries of this process; with the process id in the name,
// no two writers of one target (threads or copies) pick the same name.
std::atomic<unsigned> nextTemporaryNumber{0};

// ".NAME.vaultrix-": the start of every temporary's name for a target.
std::string temporaryStem(const std::string& target) {
    const std::string name = std::filesystem::path(target).filename().string();
    return "." + name.substr(0, NAME_BYTES_KEPT) + TEMPORARY_MARK;
}

bool isNumber(const std::string& text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Whether this account is in group: its effective group or a supplementary one.
bool inGroup(gid_t group) {
    if (group == ::getegid()) {
        return true;
    }
    std::vector<gid_t> groups(size_t(std::max(::getgroups(0, nullptr), 0)));
    const int count = ::getgroups(int(groups.size()), groups.data());
    groups.resize(size_t(std::max(count, 0)));
    return std::find(groups.begin(), groups.end(), group) != groups.end();
}

// The write permission a file's bits give this account, as they would give
// it to an account without root's privilege.
bool bitsPermitWriting(const struct stat& info) {
    if (info.st_uid == ::geteuid()) {
        return (info.st_mode & S_IWUSR) != 0;
    }
    return (info.st_mode & (inGroup(info.st_gid) ? S_IWGRP : S_IWOTH)) != 0;
}

std::string modeText(mode_t mode) {
    char text[8];
    std::snprintf(text, sizeof text, "%04o", unsigned(mode & 07777));
    return text;
}

// Gives a temporary the permission bits and the group of the regular file it
// is to replace: renamed as it is, it would keep a new file's (the umask's,
// this account's group), and a save a group shares would stop being shared.
// A group this account may not give stays its own.
void takeModeOf(const std::string& target, const std::string& temporary) {
    struct stat wanted;
    struct stat mine;
    if (::lstat(target.c_str(), &wanted) != 0 || !S_ISREG(wanted.st_mode) ||
        ::lstat(temporary.c_str(), &mine) != 0 || !S_ISREG(mine.st_mode)) {
        return;
    }
    if (mine.st_gid != wanted.st_gid) {
        (void)::fchownat(AT_FDCWD, temporary.c_str(), uid_t(-1), wanted.st_gid,
                         AT_SYMLINK_NOFOLLOW);
    }
    const mode_t bits = wanted.st_mode & 0777;
    if ((mine.st_mode & 07777) != bits &&
        ::fchmodat(AT_FDCWD, temporary.c_str(), bits, AT_SYMLINK_NOFOLLOW) != 0) {
        (void)::chmod(temporary.c_str(), bits);  // no /proc to change it without following
    }
}

}  // namespace

bool AtomicFile::isReplaceable(const std::string& path) {
    struct stat info;
    if (::lstat(path.c_str(), &info) != 0) {
        return errno == ENOENT;
    }
    return S_ISREG(info.st_mode);
}

bool AtomicFile::isInOwnFolder(const std::string& path) {
    struct stat folder;
    return ::stat(directoryOf(path).c_str(), &folder) == 0 && folder.st_uid == ::geteuid();
}

bool AtomicFile::mayReplace(const std::string& path, std::string& why) {
    struct stat info;
    if (::lstat(path.c_str(), &info) != 0 || isInOwnFolder(path)) {
        return true;
    }
    // Beyond root, ACLs may give more than the bits say; a read-only file
    // system refuses the change itself, with its own reason.
    const bool root = ::geteuid() == 0;
    if (bitsPermitWriting(info) ||
        (!root && (::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0 || errno == EROFS))) {
        return true;
    }
    why = info.st_uid != ::geteuid()
              ? path + " is another account's file (uid " + std::to_string(info.st_uid) +
                    ", mode " + modeText(info.st_mode) + "), which this account may not write"
              : path + " may not be written by this account (mode " + modeText(info.st_mode) + ")";
    return false;
}

bool AtomicFile::mayCreateIn(const std::string& path, std::string& why) {
    std::filesystem::path folder = std::filesystem::path(path).parent_path();
    struct stat info;
    while (::stat(folder.empty() ? "." : folder.c_str(), &info) != 0) {
        if (errno != ENOENT || folder.empty() || folder == folder.parent_path()) {
            return true;  // nothing to tell: the making itself says what stops it
        }
        folder = folder.parent_path();
    }
    const char* there = folder.empty() ? "." : folder.c_str();
    if (info.st_uid == ::geteuid() || bitsPermitWriting(info) ||
        (::geteuid() != 0 && ::faccessat(AT_FDCWD, there, W_OK, AT_EACCESS) == 0)) {
        return true;
    }
    why = (folder.empty() ? std::string(".") : folder.string()) +
          " is another account's folder (uid " + std::to_string(info.st_uid) + ")";
    return false;
}

bool AtomicFile::write(const std::string& target, const void* data, size_t size, std::string& error,
                       unsigned mode) {
    if (!isReplaceable(target)) {
        return fail(error, target, "is not a regular file; left untouched");
    }
    std::string temporary;
    int errorNumber = 0;
    if (!writeTemporary(target, data, size, mode, temporary, error, errorNumber)) {
        return false;
    }
    if (!replace(temporary, target, error)) {
        const int renameErrno = errno;
        ::unlink(temporary.c_str());  // made by this call: ours to remove
        errno = renameErrno;
        return false;
    }
    std::string syncError;
    if (!syncDirectoryOf(target, syncError)) {
        // The new content is in place; only its durability across a power cut
        // is in doubt, which the caller cannot mend.
        Log::write("%s", syncError.c_str());
    }
    return true;
}

bool AtomicFile::resolveLink(const std::string& link, std::string& resolved, unsigned& mode,
                             std::string& error, int& errorNumber) {
    resolved.clear();
    errorNumber = 0;
    struct stat info;
    if (::lstat(link.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) {
        errorNumber = EINVAL;
        return fail(error, link, "is not a symbolic link");
    }
    char* end = ::realpath(link.c_str(), nullptr);
    if (end == nullptr) {
        errorNumber = errno;
        return fail(
            error, link,
            std::string("is a link that leads nowhere (") + std::strerror(errorNumber) + ")");
    }
    resolved = end;
    std::free(end);
    if (::stat(resolved.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
        errorNumber = EINVAL;
        return fail(error, resolved, "is not a regular file; left untouched");
    }
    mode = info.st_mode & 07777;
    return true;
}

bool AtomicFile::writeTemporary(const std::string& target, const void* data, size_t size,
                                unsigned mode, std::string& temporary, std::string& error,
                                int& errorNumber) {
    errorNumber = 0;
    int fd = -1;
    // A name taken by anything (another writer's temporary, a user's entry)
    // is stepped around, never opened: O_EXCL makes a new file or fails.
    for (unsigned tries = 0; fd < 0 && tries < MAX_TEMPORARY_TRIES; ++tries) {
        temporary = temporaryName(target, nextTemporaryNumber.fetch_add(1));
        fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                    static_cast<mode_t>(mode & 0777));
        if (fd < 0 && errno != EEXIST) {
            break;
        }
    }
    if (fd < 0) {
        errorNumber = errno;
        temporary.clear();
        return fail(error, target, systemReason("open"));
    }
    bool ok = writeWhole(fd, static_cast<const char*>(data), size);
    const char* step = "write";
    if (ok && ::fsync(fd) != 0) {
        ok = false;
        step = "fsync";
    }
    int savedErrno = errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        step = "close";
        savedErrno = errno;
    }
    if (!ok) {
        ::unlink(temporary.c_str());
        temporary.clear();
        errno = savedErrno;
        errorNumber = savedErrno;
        return fail(error, target, systemReason(step));
    }
    return true;
}

bool AtomicFile::replace(const std::string& temporary, const std::string& target,
                         std::string& error) {
    if (!isReplaceable(target)) {
        fail(error, target, "is not a regular file; left untouched");
        errno = EINVAL;
        return false;
    }
    takeModeOf(target, temporary);
    if (std::rename(temporary.c_str(), target.c_str()) != 0) {
        const int renameErrno = errno;
        fail(error, target, systemReason("rename"));
        errno = renameErrno;  // for callers that tell a full disk apart
        return false;
    }
    return true;
}

bool AtomicFile::syncDirectoryOf(const std::string& path, std::string& error) {
    std::string directory = directoryOf(path);
    int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    bool ok = fd >= 0 && ::fsync(fd) == 0;
    int savedErrno = errno;
    if (fd >= 0) {
        ::close(fd);
    }
    if (!ok) {
        error = "cannot sync the directory " + directory + ": " + std::strerror(savedErrno);
    }
    return ok;
}

std::string AtomicFile::temporaryName(const std::string& target, unsigned number) {
    const std::string name = temporaryStem(target) + std::to_string(::getpid()) + "-" +
                             std::to_string(number) + TEMPORARY_SUFFIX;
    return std::filesystem::path(target).replace_filename(name).string();
}

bool AtomicFile::isTemporaryNameFor(const std::string& target, const std::string& entryName) {
    const std::string stem = temporaryStem(target);
    const size_t suffix = std::strlen(TEMPORARY_SUFFIX);
    if (entryName.size() <= stem.size() + suffix || entryName.compare(0, stem.size(), stem) != 0 ||
        entryName.compare(entryName.size() - suffix, suffix, TEMPORARY_SUFFIX) != 0) {
        return false;
    }
    // PID-N between the stem and the suffix, both decimal.
    const std::string numbers =
        entryName.substr(stem.size(), entryName.size() - stem.size() - suffix);
    const size_t dash = numbers.find('-');
    return dash != std::string::npos && isNumber(numbers.substr(0, dash)) &&
           isNumber(numbers.substr(dash + 1));
}

std::vector<std::string> AtomicFile::temporariesBeside(const std::string& target) {
    std::vector<std::string> found;
    DIR* folder = ::opendir(directoryOf(target).c_str());
    if (folder == nullptr) {
        return found;
    }
    while (const dirent* entry = ::readdir(folder)) {
        if (!isTemporaryNameFor(target, entry->d_name)) {
            continue;
        }
        const std::string path =
            std::filesystem::path(target).replace_filename(entry->d_name).string();
        struct stat info;
        if (::lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
            info.st_uid == ::geteuid()) {
            found.push_back(path);
        }
    }
    ::closedir(folder);
    std::sort(found.begin(), found.end());
    return found;
}

bool AtomicFile::writerHasEnded(const std::string& temporary) {
    // "...vaultrix-PID-N.tmp": the id between the last mark and the next dash.
    const std::string name = std::filesystem::path(temporary).filename().string();
    const size_t mark = name.rfind(TEMPORARY_MARK);
    if (mark == std::string::npos) {
        return false;
    }
    const size_t begin = mark + std::strlen(TEMPORARY_MARK);
    const std::string digits = name.substr(begin, name.find('-', begin) - begin);
    if (!isNumber(digits) || digits.size() > 9) {
        return false;
    }
    const pid_t writer = pid_t(std::stol(digits));
    return writer > 0 && writer != ::getpid() && ::kill(writer, 0) != 0 && errno == ESRCH;
}

}  // namespace platform
