#include "javax/microedition/rms/RecordStore.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>

#include "java/io/AppPaths.h"
#include "java/io/File.h"
#include "java/io/FileInputStream.h"
#include "java/io/FileOutputStream.h"
#include "java/io/FileSystem.h"
#include "java/lang/ArrayIndexOutOfBoundsException.h"
#include "java/lang/IllegalArgumentException.h"
#include "java/lang/NullPointerException.h"
#include "java/lang/String.h"
#include "java/lang/System.h"
#include "javax/microedition/rms/InvalidRecordIDException.h"
#include "javax/microedition/rms/RecordEnumerationImp.h"
#include "javax/microedition/rms/RecordListener.h"
#include "javax/microedition/rms/RecordStoreFullException.h"
#include "javax/microedition/rms/RecordStoreNotFoundException.h"
#include "javax/microedition/rms/RecordStoreNotOpenException.h"
#include "platform/AtomicFile.h"
#include "platform/Log.h"
#include "platform/RegularFile.h"

namespace javax::microedition::rms {

using java::lang::String;
using Format = RecordStoreFormat;

struct RecordStore::Statics {
    // Grows by one slot per store object; a deleted store's slot is emptied.
    std::vector<JavaPtr<RecordStore>> referencedRecordStores;
    Clock clock = nullptr;
    // Files that are not stores of ours, each logged once a run.
    std::vector<std::string> foreignFilesLogged;
    // Names whose file was set aside with a damaged header in this run, until
    // a fresh store of the name is made.
    std::vector<Format::Units> namesSetAside;
    // A store file the last tidying found but could not read (its path), ""
    // when none: any store may be the one it holds.
    std::string unreadableStoreFile;
    // Store files that could not be read, each logged once a run.
    std::vector<std::string> unreadableLogged;
    // Why the last change that was tried was not written.
    ChangeFailure lastFailure;
    // The documents folder was said to be unwritable in this run.
    bool folderUnwritableLogged = false;
    // Store files said to be unwritable: a linked one's target's folder, or
    // the file itself (another account's).
    std::vector<std::string> unwritableLinksLogged;
    // Linked store files whose damaged target was copied aside in this run:
    // the fresh store of the name their header held (any store's, when none
    // read) is saved through the link.
    struct AwaitingLink {
        std::string file;
        Format::Units name;
    };
    std::vector<AwaitingLink> linksAwaitingFreshStore;
};

StaticHolder<RecordStore::Statics> RecordStore::statics;

namespace {

constexpr const char* STORE_PREFIX = "rs_";
constexpr const char* TEMP_PREFIX = "rs_tmp";
constexpr const char* DAMAGED_PREFIX = "damaged_";
constexpr size_t READ_CHUNK = 4096;
// Numbered names tried before a free one is given up for.
constexpr int MAX_NAME_TRIES = 10000;

enum ChangeType { ADDED = 0, CHANGED = 1, DELETED = 2 };

// The time stamped into a header: the clock seam when set.
int64_t currentTime(RecordStore::Clock clock) {
    return clock != nullptr ? clock() : java::lang::System::currentTimeMillis();
}

JavaPtr<String> text(const std::string& bytes) {
    return JavaPtr<String>(new String(bytes.c_str()));
}

std::string bytesOf(const JavaPtr<String>& s) {
    return s == nullptr || s->val() == nullptr ? std::string() : std::string(s->val());
}

java::io::FileSystem& fileSystem() {
    return *java::io::FileSystem::getFileSystem();
}

std::string documentsPathOf(const JavaPtr<String>& fileName) {
    return bytesOf(jnew<java::io::File>(fileName)->path);
}

// Whether a regular file is at the path (through a link); asked without
// opening it.
bool isRegularFile(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// Up to limit bytes from the start of a documents file; false when it is not
// a regular file (never opened then) or does not open.
bool readFile(const JavaPtr<String>& fileName, size_t limit, Format::Bytes& out) {
    out.clear();
    JavaPtr<java::io::File> file = jnew<java::io::File>(fileName);
    if (file->path == nullptr || !isRegularFile(file->path->val())) {
        return false;
    }
    JavaPtr<java::io::FileInputStream> in = jnew<java::io::FileInputStream>(file);
    if (!in->opened) {
        return false;
    }
    JavaPtr<JArray<signed char>> chunk(new JArray<signed char>(READ_CHUNK));
    while (out.size() < limit) {
        int32_t want = static_cast<int32_t>(std::min(limit - out.size(), READ_CHUNK));
        int32_t got = in->read(chunk, 0, want);
        if (got <= 0) {
            break;
        }
        const auto* from = reinterpret_cast<const uint8_t*>(chunk->data);
        out.insert(out.end(), from, from + got);
    }
    in->close();
    return true;
}

// Writes a whole documents file and makes it durable; false on any failure,
// with openError set when the file could not even be made and errorNumber
// telling why it failed.
bool writeFile(const JavaPtr<String>& fileName, const Format::Bytes& bytes, int& openError,
               int& errorNumber) {
    JavaPtr<JArray<signed char>> data(new JArray<signed char>(static_cast<int32_t>(bytes.size())));
    if (!bytes.empty()) {
        std::memcpy(data->data, bytes.data(), bytes.size());
    }
    JavaPtr<java::io::FileOutputStream> out = jnew<java::io::FileOutputStream>(fileName);
    out->write(data, 0, data->length);
    out->close();
    openError = out->openErrorNumber();
    errorNumber = out->writeErrorNumber();
    return !out->writeErrorOccurred();
}

// Whether a regular file itself (not a link to one) is at the path.
bool isPlainFile(const std::string& path) {
    struct stat info;
    return lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool isSymbolicLink(const std::string& path) {
    struct stat info;
    return lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

// Where a symbolic link leads (its own text), "" when it cannot be read.
std::string linkText(const std::string& path) {
    std::string target(4096, '\0');
    ssize_t n = readlink(path.c_str(), target.data(), target.size());
    return n > 0 ? target.substr(0, static_cast<size_t>(n)) : std::string();
}

// prefix + the first N from `first` at which nothing is (of whatever kind), or
// null when none is free within MAX_NAME_TRIES (a folder whose names cannot
// be told).
JavaPtr<String> firstFreeName(const char* prefix, int first) {
    for (int n = first; n < first + MAX_NAME_TRIES; ++n) {
        JavaPtr<String> candidate = text(prefix + std::to_string(n));
        if (!fileSystem().fileExists(candidate)) {
            return candidate;
        }
    }
    return nullptr;
}

// How a commit went: on failure, the errno value that tells why, whether the
// folder refused the temporary (not writable), and the file the failure
// concerns. A store file that is a link names the file it leads to.
struct Commit {
    int errorNumber = 0;
    bool temporaryRefused = false;
    bool notOurs = false;    // the file is one this account may not replace
    std::string path;        // the store file (a documents path)
    std::string linkTarget;  // the file a linked store file leads to, "" for none
    std::string reason;      // "PATH: why", for the log
};

// Whether an errno value says a folder refuses new files (as opposed to a
// full disk or a failing device).
bool refusesWriting(int errorNumber) {
    return errorNumber == EACCES || errorNumber == EPERM || errorNumber == EROFS;
}

bool failedCommit(Commit& commit, int errorNumber) {
    commit.errorNumber = errorNumber != 0 ? errorNumber : EIO;
    commit.reason = commit.path + ": " + std::strerror(commit.errorNumber);
    return false;
}

// A store file that is a symbolic link (a save kept in a synced folder, say)
// is saved through it: the file it leads to is replaced by a temporary of our
// own beside that file, so the link stays and leads to the new save.
bool commitThroughLink(const JavaPtr<String>& link, const Format::Bytes& bytes, Commit& commit) {
    std::string error;
    int errorNumber = 0;
    if (fileSystem().writeThroughLink(link, bytes.data(), bytes.size(), commit.linkTarget, error,
                                      errorNumber)) {
        return true;
    }
    commit.errorNumber = errorNumber != 0 ? errorNumber : EIO;
    if (commit.linkTarget.empty()) {
        commit.reason = commit.path + ": a link to " + linkText(commit.path) +
                        ", which leads nowhere (" + std::strerror(commit.errorNumber) + ")";
        return false;
    }
    // The error names the file the link leads to, then why.
    std::string notOurs;
    commit.notOurs = !platform::AtomicFile::mayReplace(commit.linkTarget, notOurs);
    commit.temporaryRefused = !commit.notOurs && refusesWriting(errorNumber);
    commit.reason = commit.path + ", a link to " + (commit.notOurs ? notOurs : error);
    return false;
}

// Puts bytes under target atomically: a fresh temporary is written, synced and
// renamed over target. On failure target is untouched, no temporary stays and
// commit tells why.
bool commitFile(const JavaPtr<String>& target, const Format::Bytes& bytes, Commit& commit) {
    commit = Commit{};
    commit.path = documentsPathOf(target);
    if (isSymbolicLink(commit.path)) {
        return commitThroughLink(target, bytes, commit);
    }
    std::string notOurs;
    if (!fileSystem().documentsKeptUnchanged() &&
        !platform::AtomicFile::mayReplace(commit.path, notOurs)) {
        failedCommit(commit, EACCES);
        commit.notOurs = true;
        commit.reason = notOurs;
        return false;
    }
    JavaPtr<String> temporary = firstFreeName(TEMP_PREFIX, 0);
    if (temporary == nullptr) {
        return failedCommit(commit, EEXIST);  // every temporary name is taken
    }
    int openError = 0;
    int errorNumber = 0;
    if (!writeFile(temporary, bytes, openError, errorNumber)) {
        commit.temporaryRefused = refusesWriting(openError);
        if (openError == 0) {
            fileSystem().deleteFile(temporary);  // made, so ours to remove
        }
        return failedCommit(commit, errorNumber);
    }
    if (!fileSystem().replaceFile(temporary, target)) {
        errorNumber = errno;
        fileSystem().deleteFile(temporary);
        return failedCommit(commit, errorNumber);
    }
    return true;
}

bool commitFile(const JavaPtr<String>& target, const Format::Bytes& bytes) {
    Commit ignored;
    return commitFile(target, bytes, ignored);
}

// The digits after prefix when the name is prefix followed by digits only.
bool digitsAfter(const std::string& name, const char* prefix, std::string& digits) {
    size_t n = std::strlen(prefix);
    if (name.size() <= n || name.compare(0, n, prefix) != 0) {
        return false;
    }
    digits = name.substr(n);
    return std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Orders numbered files by N (of any length), then by name.
struct Numbered {
    std::string name;
    std::string number;  // without leading zeros
};

bool byNumber(const Numbered& a, const Numbered& b) {
    if (a.number.size() != b.number.size()) {
        return a.number.size() < b.number.size();
    }
    return a.number != b.number ? a.number < b.number : a.name < b.name;
}

std::vector<Numbered> numberedFiles(const JavaPtr<java::io::FileSystem::Names>& listing,
                                    const char* prefix) {
    std::vector<Numbered> files;
    for (int32_t i = 0; i < listing->length; ++i) {
        std::string name = bytesOf((*listing)[i]);
        std::string digits;
        if (digitsAfter(name, prefix, digits)) {
            digits.erase(0, std::min(digits.find_first_not_of('0'), digits.size()));
            files.push_back({name, digits});
        }
    }
    std::sort(files.begin(), files.end(), byNumber);
    return files;
}

Format::Units unitsOf(const JavaPtr<String>& s) {
    Format::Units units;
    for (int32_t i = 0; s != nullptr && i < s->length(); ++i) {
        units.push_back(s->charAt(i));
    }
    return units;
}

JavaPtr<String> stringOf(const Format::Units& units) {
    return JavaPtr<String>(new String(units.data(), static_cast<int32_t>(units.size())));
}

// Names of 1 to 32 units without U+0000 (which would end the name on disk).
void requireValidName(const JavaPtr<String>& name) {
    if (name == nullptr || name->length() < 1 || name->length() > Format::MAX_NAME_UNITS) {
        throw java::lang::IllegalArgumentException();
    }
    for (int32_t i = 0; i < name->length(); ++i) {
        if (name->charAt(i) == 0) {
            throw java::lang::IllegalArgumentException();
        }
    }
}

// Throws unless [offset, offset + numBytes) lies inside data; a null array
// stands for an empty record.
void requireRange(const JavaPtr<JArray<signed char>>& data, int32_t offset, int32_t numBytes) {
    if (data == nullptr) {
        if (numBytes != 0) {
            throw java::lang::NullPointerException();
        }
        return;
    }
    if (offset < 0 || numBytes < 0 || offset > data->length - numBytes) {
        throw java::lang::ArrayIndexOutOfBoundsException();
    }
}

const uint8_t* bytesAt(const JavaPtr<JArray<signed char>>& data, int32_t offset) {
    return data == nullptr ? nullptr : reinterpret_cast<const uint8_t*>(data->data) + offset;
}

// "damaged_" + the file's name, or with "_k" added when that is taken.
JavaPtr<String> asideName(const JavaPtr<String>& fileName, int k) {
    std::string base = DAMAGED_PREFIX + bytesOf(fileName);
    return text(k == 0 ? base : base + "_" + std::to_string(k));
}

// The first aside name that is free or whose file `keep` accepts as the copy
// already wanted there; null when none is within MAX_NAME_TRIES.
JavaPtr<String> firstAsideName(const JavaPtr<String>& fileName,
                               const std::function<bool(const JavaPtr<String>&)>& keep) {
    for (int k = 0; k < MAX_NAME_TRIES; ++k) {
        JavaPtr<String> target = asideName(fileName, k);
        if (!fileSystem().fileExists(target) || keep(target)) {
            return target;
        }
    }
    return nullptr;
}

// Moves a damaged store file out of the "rs_" pattern, keeping it whole.
bool moveAside(const JavaPtr<String>& fileName, const std::string& why) {
    JavaPtr<String> target = firstAsideName(fileName, [](const JavaPtr<String>&) { return false; });
    if (target == nullptr || !fileSystem().replaceFile(fileName, target)) {
        platform::Log::write("record store file %s: %s; it cannot be moved aside",
                             bytesOf(fileName).c_str(), why.c_str());
        return false;
    }
    platform::Log::write("record store file %s: %s; kept as %s", bytesOf(fileName).c_str(),
                         why.c_str(), bytesOf(target).c_str());
    return true;
}

// Whether a regular file (not a link) under the documents name holds exactly
// these bytes.
bool holdsBytes(const JavaPtr<String>& fileName, const Format::Bytes& bytes) {
    Format::Bytes kept;
    return isPlainFile(documentsPathOf(fileName)) && readFile(fileName, SIZE_MAX, kept) &&
           kept == bytes;
}

// Copies the damaged bytes a linked store file leads to into the documents
// folder, a regular file "damaged_" + its name (or with "_k"). One damage gets
// one copy: a copy already holding these bytes is kept as it is.
bool copyLinkedAside(const JavaPtr<String>& fileName, const Format::Bytes& bytes,
                     const std::string& why) {
    JavaPtr<String> target = firstAsideName(
        fileName, [&](const JavaPtr<String>& kept) { return holdsBytes(kept, bytes); });
    if (target == nullptr || (!fileSystem().fileExists(target) && !commitFile(target, bytes))) {
        platform::Log::write("record store file %s: %s; no copy can be kept",
                             bytesOf(fileName).c_str(), why.c_str());
        return false;
    }
    platform::Log::write("record store file %s: %s; kept as %s", bytesOf(fileName).c_str(),
                         why.c_str(), bytesOf(target).c_str());
    return true;
}

// Whether a kept copy holds every damaged piece of a store file's bytes: the
// same damage, though saves have changed the header and sound records since.
bool keepsDamageOf(const Format::Bytes& kept, const Format::Bytes& bytes, int formatVersion) {
    Format::Header keptHeader;
    if (!Format::readHeader(kept.data(), kept.size(), keptHeader)) {
        return false;
    }
    const std::vector<Format::Bytes> keptPieces =
        Format::damagedPieces(kept.data(), kept.size(), keptHeader.formatVersion);
    for (const Format::Bytes& piece :
         Format::damagedPieces(bytes.data(), bytes.size(), formatVersion)) {
        if (std::find(keptPieces.begin(), keptPieces.end(), piece) == keptPieces.end()) {
            return false;
        }
    }
    return true;
}

// Keeps a copy of a store file whose records are damaged (the store itself
// stays, its sound records readable): once for one damage, however often it
// is opened and saved. True when a copy of this damage is kept.
bool copyAside(const JavaPtr<String>& fileName, const Format::Bytes& bytes, int formatVersion,
               const std::string& why) {
    JavaPtr<String> target = firstAsideName(fileName, [&](const JavaPtr<String>& copy) {
        Format::Bytes kept;
        return readFile(copy, SIZE_MAX, kept) && keepsDamageOf(kept, bytes, formatVersion);
    });
    if (target == nullptr || (!fileSystem().fileExists(target) && !commitFile(target, bytes))) {
        platform::Log::write("record store file %s: %s; no copy can be kept",
                             bytesOf(fileName).c_str(), why.c_str());
        return false;
    }
    platform::Log::write("record store file %s: %s; a copy is kept as %s",
                         bytesOf(fileName).c_str(), why.c_str(), bytesOf(target).c_str());
    return true;
}

bool contains(const std::vector<Format::Units>& all, const Format::Units& name) {
    return std::find(all.begin(), all.end(), name) != all.end();
}

// The regular file a store file that is a symbolic link leads to, in
// target; false for a plain file, or a link that leads nowhere or elsewhere.
bool linkedTargetOf(const JavaPtr<String>& fileName, std::string& target) {
    const std::string path = documentsPathOf(fileName);
    unsigned mode = 0;
    std::string error;
    int errorNumber = 0;
    return isSymbolicLink(path) &&
           platform::AtomicFile::resolveLink(path, target, mode, error, errorNumber);
}

// A whole file outside the documents folder (a regular file only).
bool readPath(const std::string& path, Format::Bytes& out) {
    std::string bytes;
    std::string error;
    if (!platform::RegularFile::readAll(path, bytes, error)) {
        return false;
    }
    out.assign(bytes.begin(), bytes.end());
    return true;
}

// Renames a whole save left beside a linked store's target over it (logged).
// One that cannot be renamed stays for a later launch: it may be the newest
// save there is.
bool completeTemporary(const std::string& temporary, const std::string& target) {
    std::string error;
    if (!platform::AtomicFile::replace(temporary, target, error)) {
        platform::Log::write(
            "record store file %s: a save stopped before its rename; it cannot be completed (%s); "
            "left as it is",
            temporary.c_str(), error.c_str());
        return false;
    }
    if (!platform::AtomicFile::syncDirectoryOf(target, error)) {
        platform::Log::write("%s", error.c_str());  // in place; only its durability in doubt
    }
    platform::Log::write("record store file %s: a save stopped before its rename; completed as %s",
                         temporary.c_str(), target.c_str());
    return true;
}

}  // namespace

RecordStore::Statics& RecordStore::theStatics() {
    return statics.create();
}

RecordStore::~RecordStore() = default;

RecordStore* RecordStore::VELMinvokeconstructor(const JavaPtr<String>& storeName, bool found,
                                                const JavaPtr<String>& file) {
    Object::VELMinvokeconstructor();
    name = storeName;
    fileName = file;
    valid = found ? readHeader(file) : createFile();
    open = valid;
    deleted = false;
    listeners.clear();
    return this;
}

Format::Units RecordStore::nameUnits() const {
    return unitsOf(name);
}

bool RecordStore::readHeader(const JavaPtr<String>& file) {
    Format::Bytes bytes;
    Format::Header header;
    if (!readFile(file, Format::headerLength(1), bytes)) {
        return false;
    }
    if (!Format::readHeader(bytes.data(), bytes.size(), header)) {
        damagedHeader = true;
        return false;
    }
    if (header.formatVersion > 0 &&
        header.check != Format::headerCheck(nameUnits(), header.nextRecordId, header.lastModified,
                                            header.version)) {
        damagedHeader = true;
        return false;
    }
    formatVersion = header.formatVersion;
    version = header.version;
    lastModified = header.lastModified;
    nextRecordId = header.nextRecordId;
    return true;
}

bool RecordStore::createFile() {
    int64_t now = currentTime(theStatics().clock);
    // A link whose damaged target was kept aside gets the fresh store, so the
    // save stays where the link leads.
    JavaPtr<String> link = linkAwaitingFreshStore(nameUnits());
    JavaPtr<String> file = link != nullptr ? link : firstFreeName(STORE_PREFIX, 1);
    if (file == nullptr || !commitChange(file, Format::newFile(nameUnits(), 0, now, 1))) {
        return false;
    }
    if (link != nullptr) {
        noteLinkRepaired(link, nameUnits());
    }
    fileName = file;
    formatVersion = Format::CURRENT_FORMAT;
    version = 0;
    lastModified = now;
    nextRecordId = 1;
    return true;
}

void RecordStore::guard() {
    if (!open) {
        throw RecordStoreNotOpenException();
    }
    if (deleted) {
        throw RecordStoreException();
    }
}

bool RecordStore::commitChange(const JavaPtr<String>& target, const Format::Bytes& bytes) {
    Statics& st = theStatics();
    Commit commit;
    st.lastFailure = ChangeFailure{};
    if (commitFile(target, bytes, commit)) {
        return true;
    }
    ChangeFailure& failure = st.lastFailure;
    failure.failed = true;
    failure.full = commit.errorNumber == ENOSPC || commit.errorNumber == EDQUOT;
    failure.reason = commit.reason;
    const bool keptByLaunch =
        (commit.temporaryRefused || commit.notOurs) &&
        (commit.linkTarget.empty() ? fileSystem().documentsKeptUnchanged()
                                   : fileSystem().isKeptUnchanged(commit.linkTarget));
    if (keptByLaunch) {
        failure.said = true;  // the launch named what is kept unchanged, and why
    } else if (commit.notOurs) {
        failure.said = true;
        auto& logged = st.unwritableLinksLogged;
        if (std::find(logged.begin(), logged.end(), commit.path) == logged.end()) {
            logged.push_back(commit.path);
            platform::Log::write("saves: %s; nothing is saved in it", commit.reason.c_str());
        }
    } else if (commit.temporaryRefused && commit.linkTarget.empty()) {
        failure.said = true;
        if (!st.folderUnwritableLogged) {
            st.folderUnwritableLogged = true;
            platform::Log::write(
                "saves: the documents folder %s cannot be written (%s); nothing is saved",
                savePathIs != nullptr ? savePathIs : "(none)", std::strerror(commit.errorNumber));
        }
    } else if (commit.temporaryRefused) {
        failure.said = true;
        auto& logged = st.unwritableLinksLogged;
        if (std::find(logged.begin(), logged.end(), commit.path) == logged.end()) {
            logged.push_back(commit.path);
            const std::string folder = commit.linkTarget.substr(0, commit.linkTarget.rfind('/'));
            platform::Log::write(
                "saves: record store file %s is a link to %s, whose folder %s cannot be written "
                "(%s); nothing is saved in it",
                commit.path.c_str(), commit.linkTarget.c_str(),
                folder.empty() ? "/" : folder.c_str(), std::strerror(commit.errorNumber));
        }
    }
    return false;
}

void RecordStore::noteFailedChange(const std::string& reason) {
    ChangeFailure& failure = theStatics().lastFailure;
    failure = ChangeFailure{};
    failure.failed = true;
    failure.reason = reason;
}

RecordStore::ChangeFailure RecordStore::lastChangeFailure() {
    return theStatics().lastFailure;
}

bool RecordStore::loadImage(Image& image) {
    if (!readFile(fileName, SIZE_MAX, image.bytes) ||
        image.bytes.size() < Format::headerLength(formatVersion)) {
        image.bytes.clear();
        image.scan = {};
        return false;
    }
    image.scan = Format::scanRecords(image.bytes.data(), image.bytes.size(), formatVersion);
    return true;
}

const RecordStoreFormat::Extent* RecordStore::findRecord(const Image& image, int32_t recordId) {
    for (const auto& extent : image.scan.extents) {
        if (extent.id == recordId) {
            return &extent;
        }
    }
    return nullptr;
}

bool RecordStore::replaceRSFileChunk(const Image& image, size_t pos, size_t len,
                                     const Format::Bytes& bytes, int32_t nextId) {
    const Format::Bytes& old = image.bytes;
    if (old.size() < Format::headerLength(formatVersion)) {
        // Never a header-less file under a store file name.
        noteFailedChange(documentsPathOf(fileName) + ": it is gone or no longer reads");
        return false;
    }
    // Stray bytes behind the last record are not carried into the new file:
    // the open that found them kept a copy aside.
    size_t end = image.scan.recordsEnd;
    if (end < Format::headerLength(formatVersion) || end > old.size()) {
        end = old.size();
    }
    pos = std::min(pos, end);
    len = std::min(len, end - pos);
    Format::Bytes fresh;
    fresh.reserve(end - len + bytes.size());
    fresh.insert(fresh.end(), old.begin(), old.begin() + static_cast<ptrdiff_t>(pos));
    fresh.insert(fresh.end(), bytes.begin(), bytes.end());
    fresh.insert(fresh.end(), old.begin() + static_cast<ptrdiff_t>(pos + len),
                 old.begin() + static_cast<ptrdiff_t>(end));

    int32_t newVersion = version + 1;
    int64_t now = currentTime(theStatics().clock);
    Format::patchHeader(fresh, formatVersion, nameUnits(), newVersion, now, nextId);
    if (!commitChange(fileName, fresh)) {
        return false;
    }
    version = newVersion;
    lastModified = now;
    nextRecordId = nextId;
    return true;
}

int32_t RecordStore::addRecord(const JavaPtr<JArray<signed char>>& data, int32_t offset,
                               int32_t numBytes) {
    guard();
    requireRange(data, offset, numBytes);
    Image image;
    if (!loadImage(image)) {
        noteFailedChange(documentsPathOf(fileName) + ": it is gone or no longer reads");
        throw RecordStoreFullException();
    }
    // A damaged or hand-made header may hold a next id that a record already
    // has; the new record would then hide behind it, unreadable.
    int32_t id = nextRecordId;
    while (findRecord(image, id) != nullptr) {
        ++id;
    }
    Format::Bytes record =
        Format::record(id, bytesAt(data, offset), static_cast<size_t>(numBytes), formatVersion);
    // Appended behind the last whole record: a damaged tail (a length running
    // past the end of the file) would otherwise swallow every later record.
    size_t end = image.scan.cleanEnd;
    if (!replaceRSFileChunk(image, end, image.bytes.size() - end, record, id + 1)) {
        throw RecordStoreFullException();
    }
    recordChanged(ADDED, id);
    return id;
}

void RecordStore::setRecord(int32_t recordId, const JavaPtr<JArray<signed char>>& newData,
                            int32_t offset, int32_t numBytes) {
    guard();
    requireRange(newData, offset, numBytes);
    Image image;
    loadImage(image);
    // Located by id and length only, so a record with a failed check can still
    // be overwritten with good data.
    const Format::Extent* extent = findRecord(image, recordId);
    if (extent == nullptr) {
        throw InvalidRecordIDException();
    }
    Format::Bytes record = Format::record(recordId, bytesAt(newData, offset),
                                          static_cast<size_t>(numBytes), formatVersion);
    if (!replaceRSFileChunk(image, extent->offset, extent->size, record, nextRecordId)) {
        throw RecordStoreFullException();
    }
    recordChanged(CHANGED, recordId);
}

void RecordStore::deleteRecord(int32_t recordId) {
    guard();
    Image image;
    loadImage(image);
    const Format::Extent* extent = findRecord(image, recordId);
    if (extent == nullptr) {
        throw InvalidRecordIDException();
    }
    if (!replaceRSFileChunk(image, extent->offset, extent->size, {}, nextRecordId)) {
        throw RecordStoreException();
    }
    recordChanged(DELETED, recordId);
}

JavaPtr<JArray<signed char>> RecordStore::getRecord(int32_t recordId) {
    guard();
    Image image;
    loadImage(image);
    const Format::Extent* extent = findRecord(image, recordId);
    if (extent == nullptr ||
        !Format::recordVerified(image.bytes.data(), image.bytes.size(), *extent, formatVersion)) {
        throw InvalidRecordIDException();
    }
    size_t overhead = formatVersion > 0 ? Format::RECORD_OVERHEAD_V1 : Format::RECORD_OVERHEAD_V0;
    int32_t length = static_cast<int32_t>(extent->size - overhead);
    JavaPtr<JArray<signed char>> data(new JArray<signed char>(length));
    if (length > 0) {
        std::memcpy(data->data, image.bytes.data() + extent->offset + 8,
                    static_cast<size_t>(length));
    }
    return data;
}

int32_t RecordStore::getRecord(int32_t recordId, const JavaPtr<JArray<signed char>>& buffer,
                               int32_t offset) {
    JavaPtr<JArray<signed char>> data = getRecord(recordId);
    if (buffer == nullptr) {
        throw java::lang::NullPointerException();
    }
    if (offset < 0 || offset > buffer->length || buffer->length - offset < data->length) {
        throw java::lang::ArrayIndexOutOfBoundsException();
    }
    if (data->length > 0) {
        std::memcpy(buffer->data + offset, data->data, static_cast<size_t>(data->length));
    }
    return data->length;
}

int32_t RecordStore::getRecordSize(int32_t recordId) {
    return getRecord(recordId)->length;
}

JavaPtr<JArray<int32_t>> RecordStore::getRecordIDs() {
    Image image;
    loadImage(image);
    const auto& extents = image.scan.extents;
    JavaPtr<JArray<int32_t>> ids(new JArray<int32_t>(static_cast<int32_t>(extents.size())));
    for (size_t i = 0; i < extents.size(); ++i) {
        (*ids)[static_cast<int32_t>(i)] = extents[i].id;
    }
    return ids;
}

int32_t RecordStore::getNumRecords() {
    guard();
    return getRecordIDs()->length;
}

int32_t RecordStore::getNextRecordID() {
    guard();
    return nextRecordId;
}

void RecordStore::closeRecordStore() {
    guard();
    open = false;
}

int64_t RecordStore::getLastModified() {
    return lastModified;
}

JavaPtr<String> RecordStore::getName() {
    return name;
}

int32_t RecordStore::getVersion() {
    return version;
}

int32_t RecordStore::getSize() {
    JavaPtr<java::io::File> file = jnew<java::io::File>(fileName);
    return static_cast<int32_t>(std::min<int64_t>(file->length(), INT32_MAX));
}

int32_t RecordStore::getSizeAvailable() {
    return 0;
}

void RecordStore::setMode(int32_t, bool) {}

void RecordStore::addRecordListener(const JavaPtr<RecordListener>& listener) {
    if (listener == nullptr) {
        return;
    }
    for (const auto& registered : listeners) {
        if (registered == listener) {
            return;
        }
    }
    listeners.push_back(listener);
}

void RecordStore::removeRecordListener(const JavaPtr<RecordListener>& listener) {
    listeners.erase(std::remove(listeners.begin(), listeners.end(), listener), listeners.end());
}

void RecordStore::recordChanged(int32_t type, int32_t recordId) {
    // Listeners may add or remove listeners (an enumeration destroyed by one of
    // them): walk a copy, which keeps each one alive, and skip those removed
    // meanwhile.
    std::vector<JavaPtr<RecordListener>> snapshot = listeners;
    JavaPtr<RecordStore> self(this);
    for (const auto& listener : snapshot) {
        if (std::find(listeners.begin(), listeners.end(), listener) == listeners.end()) {
            continue;
        }
        switch (type) {
            case ADDED:
                listener->recordAdded(self, recordId);
                break;
            case CHANGED:
                listener->recordChanged(self, recordId);
                break;
            default:
                listener->recordDeleted(self, recordId);
                break;
        }
    }
}

JavaPtr<RecordEnumeration> RecordStore::enumerateRecords(
    const JavaPtr<RecordFilter>& filter, const JavaPtr<RecordComparator>& comparator,
    bool keepUpdated) {
    JavaPtr<RecordEnumerationImp> enumeration =
        jnew<RecordEnumerationImp>(JavaPtr<RecordStore>(this), filter, comparator);
    enumeration->keepUpdated(keepUpdated);
    return enumeration;
}

JavaPtr<String> RecordStore::getRecordStoreName(const JavaPtr<String>& file) {
    Format::Bytes prefix;
    Format::Units units;
    if (!readFile(file, Format::NAME_PREFIX_BYTES, prefix) ||
        !Format::readName(prefix.data(), prefix.size(), units)) {
        return JavaPtr<String>(new String());
    }
    return stringOf(units);
}

void RecordStore::getFilenamesAndRecordStoreNames(JavaPtr<Names>& fileNames,
                                                  JavaPtr<Names>& names) {
    JavaPtr<java::io::FileSystem::Names> listing = fileSystem().listFilenames();
    std::vector<JavaPtr<String>> files;
    std::vector<JavaPtr<String>> held;
    for (const char* prefix : {STORE_PREFIX, TEMP_PREFIX}) {
        for (const Numbered& entry : numberedFiles(listing, prefix)) {
            JavaPtr<String> file = text(entry.name);
            // A store file may be a link (saved through it); a temporary is
            // only ever a regular file of ours. A link whose damaged target
            // was kept aside is out of the way, as a moved file would be,
            // until its fresh store is made.
            if ((prefix == TEMP_PREFIX && !isPlainFile(documentsPathOf(file))) ||
                (prefix == STORE_PREFIX && isAwaitingFreshStore(file))) {
                continue;
            }
            JavaPtr<String> storeName = getRecordStoreName(file);
            if (storeName->length() > 0) {
                files.push_back(file);
                held.push_back(storeName);
            }
        }
    }
    fileNames = JavaPtr<Names>(new Names(static_cast<int32_t>(files.size())));
    names = JavaPtr<Names>(new Names(static_cast<int32_t>(held.size())));
    for (size_t i = 0; i < files.size(); ++i) {
        (*fileNames)[static_cast<int32_t>(i)] = files[i];
        (*names)[static_cast<int32_t>(i)] = held[i];
    }
}

JavaPtr<String> RecordStore::getExistingRecordFilename(const JavaPtr<String>& storeName) {
    JavaPtr<Names> files;
    JavaPtr<Names> names;
    getFilenamesAndRecordStoreNames(files, names);
    for (int32_t i = 0; i < names->length; ++i) {
        if ((*names)[i]->equals(storeName)) {
            return (*files)[i];
        }
    }
    return nullptr;
}

void RecordStore::removeLeftoverTemporaries(const JavaPtr<String>& storeName,
                                            const JavaPtr<String>& keep) {
    JavaPtr<java::io::FileSystem::Names> listing = fileSystem().listFilenames();
    for (const Numbered& entry : numberedFiles(listing, TEMP_PREFIX)) {
        JavaPtr<String> file = text(entry.name);
        if (keep != nullptr && file->equals(keep)) {
            continue;
        }
        // Only a regular file is a temporary of ours: a FIFO, a directory or
        // a link under such a name is someone else's.
        if (!isTemporaryOfOurs(file)) {
            continue;
        }
        JavaPtr<String> held = getRecordStoreName(file);
        if (held->length() == 0 || held->equals(storeName)) {
            fileSystem().deleteFile(file);
        }
    }
}

void RecordStore::noteForeignFile(const std::string& fileName, const std::string& why) {
    noteOddFile(fileName, "not a record store (" + why + ")");
}

void RecordStore::noteOddFile(const std::string& fileName, const std::string& what) {
    auto& logged = theStatics().foreignFilesLogged;
    if (std::find(logged.begin(), logged.end(), fileName) == logged.end()) {
        logged.push_back(fileName);
        platform::Log::write("record store file %s: %s; left alone", fileName.c_str(),
                             what.c_str());
    }
}

bool RecordStore::isTemporaryOfOurs(const JavaPtr<String>& temporary) {
    const std::string path = documentsPathOf(temporary);
    struct stat info;
    if (lstat(path.c_str(), &info) != 0 || S_ISREG(info.st_mode)) {
        return true;  // a regular file, or gone since the listing
    }
    if (S_ISLNK(info.st_mode)) {
        const bool leads = stat(path.c_str(), &info) == 0;
        noteOddFile(bytesOf(temporary),
                    "a link to " + linkText(path) +
                        (leads ? ", never a temporary of ours" : ", which leads nowhere"));
    } else {
        noteForeignFile(bytesOf(temporary), "it is not a regular file");
    }
    return false;
}

void RecordStore::noteUnreadableFile(const JavaPtr<String>& file) {
    Statics& st = theStatics();
    const std::string path = documentsPathOf(file);
    struct stat info;
    if (lstat(path.c_str(), &info) != 0) {
        return;  // gone since the listing
    }
    if (S_ISLNK(info.st_mode) && stat(path.c_str(), &info) != 0) {
        const int why = errno;
        noteOddFile(bytesOf(file), "a link to " + linkText(path) + ", which " +
                                       (why == ENOENT ? std::string("leads nowhere")
                                                      : std::string("cannot be followed (") +
                                                            std::strerror(why) + ")"));
        return;
    }
    if (!isRegularFile(path)) {
        noteForeignFile(bytesOf(file), "it is not a regular file");
        return;
    }
    std::string reason;
    if (std::FILE* readable = platform::RegularFile::openForReading(path, &reason)) {
        std::fclose(readable);  // readable again since
        return;
    }
    if (st.unreadableStoreFile.empty()) {
        st.unreadableStoreFile = path;
    }
    auto& logged = st.unreadableLogged;
    if (std::find(logged.begin(), logged.end(), path) == logged.end()) {
        logged.push_back(path);
        std::string folder = savePathIs != nullptr ? savePathIs : "";
        platform::Log::write(
            "record store file %s %s; left alone: no save is made in %s until it can be read",
            path.c_str(), reason.c_str(), folder.c_str());
    }
}

void RecordStore::tidyDocuments(const JavaPtr<String>& storeName) {
    Statics& st = theStatics();
    st.unreadableStoreFile.clear();
    JavaPtr<java::io::FileSystem::Names> listing = fileSystem().listFilenames();
    for (const Numbered& entry : numberedFiles(listing, STORE_PREFIX)) {
        JavaPtr<String> file = text(entry.name);
        Format::Bytes bytes;
        if (!readFile(file, SIZE_MAX, bytes)) {
            noteUnreadableFile(file);
            continue;
        }
        Format::Diagnosis d = Format::diagnose(bytes.data(), bytes.size());
        if (d.kind == Format::Diagnosis::FOREIGN) {
            noteForeignFile(entry.name, d.why);
            continue;
        }
        if (d.kind == Format::Diagnosis::DAMAGED_HEADER) {
            if (setAside(file, d.why, d.name) && !d.name.empty() &&
                !contains(st.namesSetAside, d.name)) {
                st.namesSetAside.push_back(d.name);
            }
        }
        settleTemporariesBesideTarget(file, d);
    }
    completeOrRemoveTemporaries(storeName, listing);
}

bool RecordStore::setAside(const JavaPtr<String>& file, const std::string& why,
                           const Format::Units& name) {
    if (leftAsItIs(file, why)) {
        return false;
    }
    if (!isSymbolicLink(documentsPathOf(file))) {
        return moveAside(file, why);
    }
    auto& awaiting = theStatics().linksAwaitingFreshStore;
    const std::string fileName = bytesOf(file);
    for (const Statics::AwaitingLink& link : awaiting) {
        if (link.file == fileName) {
            return true;  // its copy is kept already
        }
    }
    Format::Bytes bytes;
    if (!readFile(file, SIZE_MAX, bytes) || !copyLinkedAside(file, bytes, why)) {
        return false;
    }
    awaiting.push_back({fileName, name});
    return true;
}

bool RecordStore::leftAsItIs(const JavaPtr<String>& file, const std::string& why) {
    // The launch keeps the documents folder unchanged: no copy of a damaged
    // store is made, nor is anything saved over it; it is named once.
    if (!fileSystem().documentsKeptUnchanged()) {
        return false;
    }
    noteOddFile(bytesOf(file), why + ", and nothing is saved in " +
                                   (savePathIs != nullptr ? savePathIs : "(none)"));
    return true;
}

JavaPtr<String> RecordStore::linkAwaitingFreshStore(const Format::Units& name) {
    const Statics::AwaitingLink* found = nullptr;
    for (const Statics::AwaitingLink& link : theStatics().linksAwaitingFreshStore) {
        if (link.name == name || (link.name.empty() && found == nullptr)) {
            found = &link;
        }
    }
    return found != nullptr ? text(found->file) : nullptr;
}

bool RecordStore::isAwaitingFreshStore(const JavaPtr<String>& file) {
    const std::string fileName = bytesOf(file);
    const auto& awaiting = theStatics().linksAwaitingFreshStore;
    return std::any_of(awaiting.begin(), awaiting.end(),
                       [&](const Statics::AwaitingLink& link) { return link.file == fileName; });
}

void RecordStore::noteLinkRepaired(const JavaPtr<String>& file, const Format::Units& name) {
    Statics& st = theStatics();
    const std::string fileName = bytesOf(file);
    auto& awaiting = st.linksAwaitingFreshStore;
    awaiting.erase(
        std::remove_if(awaiting.begin(), awaiting.end(),
                       [&](const Statics::AwaitingLink& link) { return link.file == fileName; }),
        awaiting.end());
    st.namesSetAside.erase(std::remove(st.namesSetAside.begin(), st.namesSetAside.end(), name),
                           st.namesSetAside.end());
}

// A temporary of ours beside a linked store file's target is a save through
// the link that a kill stopped before its rename (the lock on the target
// rules out a writer at work): a whole one newer than the target, or one
// standing in for a damaged target whose copy is kept, is renamed into place
// (or left, when it cannot be); any other is removed. One line each. Nothing
// that is not ours is touched.
void RecordStore::settleTemporariesBesideTarget(const JavaPtr<String>& file,
                                                Format::Diagnosis target) {
    std::string targetPath;
    if (!linkedTargetOf(file, targetPath) || fileSystem().isKeptUnchanged(targetPath)) {
        return;
    }
    for (const std::string& temporary : platform::AtomicFile::temporariesBeside(targetPath)) {
        Format::Bytes bytes;
        if (!readPath(temporary, bytes)) {
            continue;  // gone since the listing
        }
        const Format::Diagnosis d = Format::diagnose(bytes.data(), bytes.size());
        const bool whole = d.kind == Format::Diagnosis::WHOLE;
        const bool targetSound = target.kind == Format::Diagnosis::WHOLE ||
                                 target.kind == Format::Diagnosis::DAMAGED_RECORDS;
        if (whole && !targetSound && !isAwaitingFreshStore(file)) {
            continue;  // no copy of the damaged target is kept yet: both wait
        }
        const bool newer =
            !targetSound || (d.name == target.name && d.header.version > target.header.version);
        if (whole && newer) {
            if (completeTemporary(temporary, targetPath)) {
                noteLinkRepaired(file, d.name);
                target = d;
            }
            continue;
        }
        const std::string why = !whole ? d.why : "not newer than " + targetPath;
        if (::unlink(temporary.c_str()) == 0) {
            platform::Log::write("record store file %s: an unfinished save (%s); removed",
                                 temporary.c_str(), why.c_str());
        }
    }
}

// A temporary is never a store: one that holds this store whole and is newer
// than its file (or the store has none) is the save a kill stopped before its
// rename, and is renamed into place; any other of this store, and any without
// a name (cut short before it), is removed.
void RecordStore::completeOrRemoveTemporaries(const JavaPtr<String>& storeName,
                                              const JavaPtr<java::io::FileSystem::Names>& listing) {
    const Format::Units units = unitsOf(storeName);
    for (const Numbered& entry : numberedFiles(listing, TEMP_PREFIX)) {
        JavaPtr<String> temporary = text(entry.name);
        Format::Bytes bytes;
        if (!isTemporaryOfOurs(temporary) || !readFile(temporary, SIZE_MAX, bytes)) {
            continue;
        }
        Format::Diagnosis d = Format::diagnose(bytes.data(), bytes.size());
        if (!d.name.empty() && d.name != units) {
            continue;  // another store's: its own open settles it
        }
        JavaPtr<String> current = storeFileHolding(storeName);
        Format::Bytes head;
        Format::Header currentHeader;
        const bool newer =
            current == nullptr || (readFile(current, Format::headerLength(1), head) &&
                                   Format::readHeader(head.data(), head.size(), currentHeader) &&
                                   d.header.version > currentHeader.version);
        if (d.kind == Format::Diagnosis::WHOLE && newer) {
            JavaPtr<String> target = current != nullptr ? current : firstFreeName(STORE_PREFIX, 1);
            if (fileSystem().replaceFile(temporary, target)) {
                platform::Log::write(
                    "record store file %s: a save stopped before its rename; "
                    "completed as %s",
                    entry.name.c_str(), bytesOf(target).c_str());
                continue;
            }
        }
        const std::string why = d.kind != Format::Diagnosis::WHOLE ? d.why
                                : newer                            ? "it cannot be renamed"
                                        : "not newer than " + bytesOf(current);
        if (fileSystem().deleteFile(temporary)) {
            platform::Log::write("record store file %s: an unfinished save (%s); removed",
                                 entry.name.c_str(), why.c_str());
        }
    }
}

JavaPtr<String> RecordStore::storeFileHolding(const JavaPtr<String>& storeName) {
    JavaPtr<java::io::FileSystem::Names> listing = fileSystem().listFilenames();
    for (const Numbered& entry : numberedFiles(listing, STORE_PREFIX)) {
        JavaPtr<String> file = text(entry.name);
        if (!isAwaitingFreshStore(file) && getRecordStoreName(file)->equals(storeName)) {
            return file;
        }
    }
    return nullptr;
}

void RecordStore::keepCopyOfDamagedRecords(const JavaPtr<String>& file) {
    Format::Bytes bytes;
    if (!readFile(file, SIZE_MAX, bytes)) {
        return;
    }
    Format::Diagnosis d = Format::diagnose(bytes.data(), bytes.size());
    if (d.kind != Format::Diagnosis::DAMAGED_RECORDS || leftAsItIs(file, d.why) ||
        !copyAside(file, bytes, formatVersion, d.why)) {
        return;
    }
    // A damaged tail (stray bytes, a record running past the end of the file,
    // records failing their checks with no sound one after them: what an
    // interrupted or damaged write leaves) goes once its copy is kept. Left in
    // the store, every save would carry it and every launch find it again.
    // Damaged records followed by sound ones stay where they are.
    const size_t soundEnd = Format::soundEnd(bytes.data(), bytes.size(), formatVersion);
    if (soundEnd < bytes.size()) {
        Format::Bytes kept(bytes.begin(), bytes.begin() + static_cast<ptrdiff_t>(soundEnd));
        if (!commitChange(file, kept)) {
            platform::Log::write("record store file %s: its damaged tail cannot be removed",
                                 bytesOf(file).c_str());
        }
    }
}

JavaPtr<RecordStore> RecordStore::recordStoreIsReferenced(const JavaPtr<String>& storeName) {
    for (const auto& store : theStatics().referencedRecordStores) {
        if (store != nullptr && store->name->equals(storeName)) {
            return store;
        }
    }
    return nullptr;
}

JavaPtr<RecordStore> RecordStore::openRecordStore(const JavaPtr<String>& storeName,
                                                  bool createIfNecessary) {
    requireValidName(storeName);
    if (JavaPtr<RecordStore> registered = recordStoreIsReferenced(storeName)) {
        registered->open = true;
        return registered;
    }
    tidyDocuments(storeName);
    Statics& st = theStatics();
    const Format::Units units = unitsOf(storeName);
    JavaPtr<String> file = getExistingRecordFilename(storeName);
    // The store may be the one a file that cannot be read holds: a new file
    // beside it would hide it, so none is made (and it is not reported missing).
    if (file == nullptr && !st.unreadableStoreFile.empty()) {
        throw RecordStoreException();
    }
    if (file == nullptr && !createIfNecessary) {
        // A store whose header was found damaged is reported so, also once
        // its file is aside.
        if (contains(st.namesSetAside, units)) {
            throw RecordStoreFullException();
        }
        throw RecordStoreNotFoundException();
    }
    JavaPtr<RecordStore> store = jnew<RecordStore>(storeName, file != nullptr, file);
    bool fresh = file == nullptr;
    // A header damaged since the tidying would block the name for good: with
    // create, keep it aside (a link stays, awaiting the fresh store) and start
    // afresh.
    if (!store->valid && store->damagedHeader && createIfNecessary &&
        setAside(file, "its header does not read back", units)) {
        store = jnew<RecordStore>(storeName, false, JavaPtr<String>());
        fresh = true;
    }
    if (!store->valid) {
        if (store->damagedHeader) {
            noteFailedChange(documentsPathOf(file) + ": its header is damaged");
        }
        throw RecordStoreFullException();
    }
    st.referencedRecordStores.push_back(store);
    if (fresh) {
        st.namesSetAside.erase(std::remove(st.namesSetAside.begin(), st.namesSetAside.end(), units),
                               st.namesSetAside.end());
    } else {
        store->keepCopyOfDamagedRecords(file);
    }
    return store;
}

void RecordStore::deleteRecordStore(const JavaPtr<String>& storeName) {
    requireValidName(storeName);
    for (auto& slot : theStatics().referencedRecordStores) {
        if (slot != nullptr && slot->name->equals(storeName)) {
            if (slot->open) {
                throw RecordStoreException();
            }
            slot->deleted = true;
            slot = nullptr;
        }
    }
    JavaPtr<String> file = getExistingRecordFilename(storeName);
    if (file == nullptr) {
        throw RecordStoreNotFoundException();
    }
    // Every file holding the name goes (a leftover temporary or a second copy
    // would otherwise bring the store back), then nameless temporaries.
    while (file != nullptr) {
        if (!fileSystem().deleteFile(file)) {
            throw RecordStoreException();
        }
        file = getExistingRecordFilename(storeName);
    }
    removeLeftoverTemporaries(storeName, nullptr);
}

void RecordStore::setClock(Clock clock) {
    theStatics().clock = clock;
}

void RecordStore::forgetAllStores() {
    Statics& st = theStatics();
    st.referencedRecordStores.clear();
    st.foreignFilesLogged.clear();
    st.namesSetAside.clear();
    st.unreadableStoreFile.clear();
    st.unreadableLogged.clear();
    st.lastFailure = ChangeFailure{};
    st.folderUnwritableLogged = false;
    st.unwritableLinksLogged.clear();
    st.linksAwaitingFreshStore.clear();
}

std::vector<RecordStore::LinkedFile> RecordStore::linkedStoreFiles() {
    std::vector<LinkedFile> links;
    JavaPtr<java::io::FileSystem::Names> listing = fileSystem().listFilenames();
    for (const Numbered& entry : numberedFiles(listing, STORE_PREFIX)) {
        LinkedFile link;
        if (!linkedTargetOf(text(entry.name), link.target)) {
            continue;
        }
        link.file = documentsPathOf(text(entry.name));
        std::string digits;
        link.targetNamedAsStore = digitsAfter(
            std::filesystem::path(link.target).filename().string(), STORE_PREFIX, digits);
        links.push_back(link);
    }
    return links;
}

}  // namespace javax::microedition::rms
