/*
 * Turns document names into paths under savePathIs, then lists, tests, removes and replaces files
 * there with POSIX calls and platform::AtomicFile. The operations that change files first ask
 * whether the target is kept unchanged, then whether this account may replace it, and only then
 * act; a directory sync follows a successful rename. deleteFile and replaceFile answer false and
 * leave the reason to errno, while writeThroughLink hands back a text and an error number.
 */
#include "java/io/FileSystem.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "java/io/AppPaths.h"
#include "java/io/FileFaults.h"
#include "java/lang/String.h"
#include "platform/AtomicFile.h"
#include "platform/Log.h"

namespace java::io {

StaticHolder<FileSystem> FileSystem::fileSystem;

namespace {

JavaPtr<java::lang::String> documentsPath(const JavaPtr<java::lang::String>& name) {
    return mapUnderRoot(savePathIs, name, false);
}

bool isAscii(const char* name) {
    for (const char* c = name; *c != '\0'; ++c) {
        // The cast is needed where char is signed: a byte such as 0xC3 would be negative there and
        // never reach 0x80.
        if (static_cast<unsigned char>(*c) >= 0x80) {
            return false;
        }
    }
    return true;
}

bool isRealDirectory(const std::string& path, const dirent* entry) {
    if (entry->d_type == DT_DIR) {
        return true;
    }
    // Some file systems leave the type unknown, and only then is the entry itself asked. lstat
    // does not follow links, so a link to a directory is not descended into, which also keeps link
    // loops out of the listing.
    if (entry->d_type != DT_UNKNOWN) {
        return false;
    }
    struct stat info;
    return lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Appends the entries under dir (relative to the listing's root, as prefix +
// name), descending into real directories but not through symbolic links.
void listInto(const std::string& dir, const std::string& prefix, std::vector<std::string>& out) {
    // A directory that cannot be opened adds nothing, and the listing goes on with its siblings.
    DIR* handle = opendir(dir.c_str());
    if (handle == nullptr) {
        return;
    }
    while (const dirent* entry = readdir(handle)) {
        const char* name = entry->d_name;
        // Following "." or ".." would recurse without end. A directory whose name is not ASCII is
        // left out together with everything in it.
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0 || !isAscii(name)) {
            continue;
        }
        // A directory is listed before its contents: a folder "a" holding "b" gives "a", then
        // "a/b".
        out.push_back(prefix + name);
        std::string full = dir + "/" + name;
        if (isRealDirectory(full, entry)) {
            listInto(full, prefix + name + "/", out);
        }
    }
    closedir(handle);
}

// A failed sync after the rename is only logged: the new file is in place.
void syncDirectoryOf(const char* path) {
    std::string error;
    if (FileFaults::shouldFail(FileFaults::DIR_FSYNC)) {
        platform::Log::write("cannot sync the directory of %s: injected failure", path);
    } else if (!platform::AtomicFile::syncDirectoryOf(path, error)) {
        platform::Log::write("%s", error.c_str());
    }
}

}  // namespace

FileSystem* FileSystem::getFileSystem() {
    return &fileSystem.create();
}

bool FileSystem::renameFile(const JavaPtr<java::lang::String>&,
                            const JavaPtr<java::lang::String>&) {
    return false;
}

JavaPtr<FileSystem::Names> FileSystem::listFilenames() {
    // The names are gathered first because the array needs its length when it is made. Without a
    // documents folder the result is an empty array, not null.
    std::vector<std::string> names;
    if (savePathIs != nullptr) {
        listInto(savePathIs, "", names);
    }
    JavaPtr<Names> result(new Names(static_cast<int32_t>(names.size())));
    for (size_t i = 0; i < names.size(); ++i) {
        (*result)[static_cast<int32_t>(i)] =
            JavaPtr<java::lang::String>(new java::lang::String(names[i].c_str()));
    }
    return result;
}

bool FileSystem::fileExists(const JavaPtr<java::lang::String>& name) {
    JavaPtr<java::lang::String> path = documentsPath(name);
    if (path == nullptr) {
        return false;
    }
    // Asked of the directory, never by opening: opening a FIFO would block,
    // and a file that cannot be read still exists (and must not be taken).
    // A name whose state cannot be told counts as taken.
    struct stat info;
    // lstat looks at the name itself, so a link whose target is gone still counts as existing.
    return lstat(path->val(), &info) == 0 || errno != ENOENT;
}

namespace {

// Whether this account may replace or remove the file at path; EACCES when
// not (another account's file in a folder that is not this account's).
bool mayChange(const char* path) {
    std::string why;
    // The text in why is dropped, since the callers of this helper report through errno alone.
    if (platform::AtomicFile::mayReplace(path, why)) {
        return true;
    }
    errno = EACCES;
    return false;
}

}  // namespace

bool FileSystem::deleteFile(const JavaPtr<java::lang::String>& name) {
    JavaPtr<java::lang::String> path = documentsPath(name);
    if (documentsKept_ || (path != nullptr && !mayChange(path->val()))) {
        errno = EACCES;
        return false;
    }
    // The order of the tests matters: a null path never reaches remove, and an armed fault answers
    // before it, leaving the file in place.
    return path != nullptr && !FileFaults::shouldFail(FileFaults::REMOVE) &&
           std::remove(path->val()) == 0;
}

bool FileSystem::replaceFile(const JavaPtr<java::lang::String>& from,
                             const JavaPtr<java::lang::String>& to) {
    JavaPtr<java::lang::String> fromPath = documentsPath(from);
    JavaPtr<java::lang::String> toPath = documentsPath(to);
    std::string error;
    if (documentsKept_) {
        errno = EACCES;
        return false;
    }
    // Both ends are tested because a rename takes the source name away as well as replacing the
    // target. mayChange has already set errno when it refuses, and the null tests come first
    // because it is given the text of each path.
    if (fromPath != nullptr && toPath != nullptr &&
        (!mayChange(fromPath->val()) || !mayChange(toPath->val()))) {
        return false;
    }
    if (fromPath == nullptr || toPath == nullptr || FileFaults::shouldFail(FileFaults::RENAME) ||
        !platform::AtomicFile::replace(fromPath->val(), toPath->val(), error)) {
        return false;
    }
    syncDirectoryOf(toPath->val());
    return true;
}

bool FileSystem::writeThroughLink(const JavaPtr<java::lang::String>& name, const void* data,
                                  size_t size, std::string& resolved, std::string& error,
                                  int& errorNumber) {
    // The outputs are cleared first, so an early return cannot leave values from an earlier call
    // in them.
    resolved.clear();
    error.clear();
    errorNumber = 0;
    JavaPtr<java::lang::String> path = documentsPath(name);
    unsigned mode = 0;
    std::string temporary;
    if (path == nullptr) {
        errorNumber = ENOENT;
        error = "(no documents folder): cannot be written";
        return false;
    }
    // From here on the checks and the write use the resolved file, not the link's name, as
    // renaming over the link would replace the link itself. mode is carried to writeTemporary for
    // the new file.
    if (!platform::AtomicFile::resolveLink(path->val(), resolved, mode, error, errorNumber)) {
        return false;
    }
    if (isKeptUnchanged(resolved)) {
        errorNumber = EACCES;
        error = resolved + ": kept unchanged in this run (" + std::strerror(errorNumber) + ")";
        return false;
    }
    if (!platform::AtomicFile::mayReplace(resolved, error)) {
        errorNumber = EACCES;
        return false;
    }
    // The bytes go into a separate temporary, which takes the file's name only by the rename
    // below, so a failed write leaves the old contents in place.
    if (!platform::AtomicFile::writeTemporary(resolved, data, size, mode, temporary, error,
                                              errorNumber)) {
        return false;
    }
    if (FileFaults::shouldFail(FileFaults::RENAME) ||
        !platform::AtomicFile::replace(temporary, resolved, error)) {
        // errno is copied before the unlink below can change it, and 0 becomes EIO so that a
        // failure never reports 0. When an armed fault stops the rename, replace has not run to
        // fill error, so the text is built here.
        errorNumber = errno != 0 ? errno : EIO;
        if (error.empty()) {
            error = resolved + ": cannot be written (rename: " + std::strerror(errorNumber) + ")";
        }
        ::unlink(temporary.c_str());  // made by this save: ours to remove
        return false;
    }
    syncDirectoryOf(resolved.c_str());
    return true;
}

void FileSystem::keepDocumentsUnchanged() {
    documentsKept_ = true;
}

void FileSystem::keepUnchanged(const std::string& target) {
    // The test keeps duplicates out. While the whole documents folder is kept it is true for any
    // target, so none is added then; allowChanges lifts both kinds together.
    if (!isKeptUnchanged(target)) {
        targetsKept_.push_back(target);
    }
}

void FileSystem::allowChanges() {
    documentsKept_ = false;
    targetsKept_.clear();
}

bool FileSystem::isKeptUnchanged(const std::string& target) const {
    // Targets are compared as exact strings, so another spelling of the same path does not match.
    // Both sides must be in the resolved form.
    return documentsKept_ ||
           std::find(targetsKept_.begin(), targetsKept_.end(), target) != targetsKept_.end();
}

}  // namespace java::io
