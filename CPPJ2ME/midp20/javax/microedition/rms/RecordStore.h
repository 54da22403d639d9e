// javax::microedition::rms::RecordStore: a named, persistent list of byte-array
// records with rising integer ids, kept in one documents file "rs_" + N in the
// format of RecordStoreFormat. Every operation reads the file; every change
// builds the whole new file in memory and commits it atomically (temporary
// "rs_tmp" + M, fsync, rename over the store file, directory fsync; through a
// store file that is a symbolic link, a temporary of our own beside the file
// it leads to), so a kill or a full disk leaves either the old file or the
// new one, never a mix. The
// in-memory version, last modified and next id change only once a commit
// succeeded. Within a run there is one store object per name (a registry).
// No locking: the game uses its stores from one thread at a time.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "JArray.h"
#include "JavaPtr.h"
#include "StaticHolder.h"
#include "java/lang/Object.h"
#include "javax/microedition/rms/RecordStoreFormat.h"

namespace java::lang {
class String;
}

namespace javax::microedition::rms {

class RecordComparator;
class RecordEnumeration;
class RecordFilter;
class RecordListener;

class RecordStore : public java::lang::Object {
  public:
    using Names = JArray<JavaPtr<java::lang::String>>;
    // Milliseconds since 1970-01-01 UTC.
    using Clock = int64_t (*)();

    VX_CLASS(RecordStore, Object, "javax.microedition.rms.RecordStore")
    ~RecordStore() override;

    // Builds the object for a found file (its header is read and verified) or,
    // when none was found, creates a new file. valid tells the outcome.
    RecordStore* VELMinvokeconstructor(const JavaPtr<java::lang::String>& name, bool found,
                                       const JavaPtr<java::lang::String>& fileName);

    // The store's new id. RecordStoreFullException when the change could not be
    // written; ArrayIndexOutOfBoundsException for a range outside data.
    virtual int32_t addRecord(const JavaPtr<JArray<signed char>>& data, int32_t offset,
                              int32_t numBytes);
    // Registers once; told in registration order.
    virtual void addRecordListener(const JavaPtr<RecordListener>& listener);
    virtual void closeRecordStore();
    // RecordStoreException when the change could not be written.
    virtual void deleteRecord(int32_t recordId);
    virtual JavaPtr<RecordEnumeration> enumerateRecords(const JavaPtr<RecordFilter>& filter,
                                                        const JavaPtr<RecordComparator>& comparator,
                                                        bool keepUpdated);
    virtual int64_t getLastModified();
    virtual JavaPtr<java::lang::String> getName();
    virtual int32_t getNextRecordID();
    virtual int32_t getNumRecords();
    // A new copy of the record's data; InvalidRecordIDException when no record
    // with that id reads back whole with a matching check.
    virtual JavaPtr<JArray<signed char>> getRecord(int32_t recordId);
    // Copies the data into buffer from offset and returns its length;
    // ArrayIndexOutOfBoundsException when it does not fit (buffer unchanged).
    virtual int32_t getRecord(int32_t recordId, const JavaPtr<JArray<signed char>>& buffer,
                              int32_t offset);
    virtual int32_t getRecordSize(int32_t recordId);
    // Length of the store file in bytes.
    virtual int32_t getSize();
    // Always 0.
    virtual int32_t getSizeAvailable();
    virtual int32_t getVersion();
    virtual void removeRecordListener(const JavaPtr<RecordListener>& listener);
    // No effect: stores are never shared between applications.
    virtual void setMode(int32_t authmode, bool writable);
    // Replaces the record in place. RecordStoreFullException when the change
    // could not be written.
    virtual void setRecord(int32_t recordId, const JavaPtr<JArray<signed char>>& newData,
                           int32_t offset, int32_t numBytes);

    // The store of that name, opened. IllegalArgumentException for a name of 0
    // or more than 32 units or one holding U+0000; RecordStoreNotFoundException
    // without create when no file holds the name; RecordStoreFullException when
    // a new file cannot be written or (without create) the file's header is
    // damaged. The first open of a name in a run tidies the documents first
    // (tidyDocuments): a file with a damaged header or name is kept aside under
    // a "damaged_" name, and an open of its store without create goes on
    // answering RecordStoreFullException until a fresh store of the name is
    // made; a store whose records are damaged opens, and a copy is kept aside.
    // RecordStoreException when no readable file holds the name while a store
    // file that cannot be read is there (it may hold the store: nothing is
    // made beside it).
    static JavaPtr<RecordStore> openRecordStore(const JavaPtr<java::lang::String>& name,
                                                bool createIfNecessary);
    // Removes the store's file(s). RecordStoreException when the store is open
    // or a file cannot be removed; RecordStoreNotFoundException when none exists.
    static void deleteRecordStore(const JavaPtr<java::lang::String>& name);
    // The registered store object of that name, or null.
    static JavaPtr<RecordStore> recordStoreIsReferenced(const JavaPtr<java::lang::String>& name);

    // Every record id in file order, damaged records included (no guard).
    JavaPtr<JArray<int32_t>> getRecordIDs();
    // Tells each registered listener: type 0 added, 1 changed, 2 deleted.
    void recordChanged(int32_t type, int32_t recordId);

    // File level: the store name a documents file holds, or the empty string.
    static JavaPtr<java::lang::String> getRecordStoreName(
        const JavaPtr<java::lang::String>& fileName);
    // Every store file and the name it holds: "rs_" + N files first, then
    // "rs_tmp" + N leftovers, each group in order of N.
    static void getFilenamesAndRecordStoreNames(JavaPtr<Names>& fileNames, JavaPtr<Names>& names);
    // The file that holds the store name, or null.
    static JavaPtr<java::lang::String> getExistingRecordFilename(
        const JavaPtr<java::lang::String>& name);
    // A store file of the documents folder that is a symbolic link to a
    // regular file: the saves made through it land in target.
    struct LinkedFile {
        std::string file;    // the link's path
        std::string target;  // the file it leads to, absolute, links resolved
        // target is named as a store file ("rs_" + N): another documents
        // folder's store, which that folder's lock guards.
        bool targetNamedAsStore = false;
    };
    // Every such link, in order of N, for the launch that locks their targets.
    static std::vector<LinkedFile> linkedStoreFiles();

    // Seams: the clock stamped into headers (null restores the wall clock), and
    // forgetting every store object as a fresh start of the application would.
    static void setClock(Clock clock);
    static void forgetAllStores();
    // Why the last change that was tried was not written.
    struct ChangeFailure {
        bool failed = false;
        // The disk or the user's quota is full (ENOSPC, EDQUOT); nothing else is.
        bool full = false;
        // Already said in the log (once a run): the documents folder, or the
        // folder a linked store file leads to, cannot be written, or the
        // launch keeps it unchanged (java::io::FileSystem).
        bool said = false;
        // "PATH: why" (the store file's path and strerror), for the log.
        std::string reason;
    };
    static ChangeFailure lastChangeFailure();

    JavaPtr<java::lang::String> name;
    bool open = false;
    bool deleted = false;
    bool valid = false;
    int64_t lastModified = 0;
    int32_t nextRecordId = 0;
    int32_t version = 0;
    int32_t formatVersion = 0;
    JavaPtr<java::lang::String> fileName;
    std::vector<JavaPtr<RecordListener>> listeners;
    // Set when a found file's header failed its checks (the file is kept as is).
    bool damagedHeader = false;

  private:
    struct Statics;
    static StaticHolder<Statics> statics;
    static Statics& theStatics();

    // The store file read whole, with its records located.
    struct Image {
        RecordStoreFormat::Bytes bytes;
        RecordStoreFormat::Scan scan;
    };

    void guard();
    bool readHeader(const JavaPtr<java::lang::String>& file);
    bool createFile();
    // False when the file is missing or shorter than its header.
    bool loadImage(Image& image);
    // The first extent of that id, or null.
    static const RecordStoreFormat::Extent* findRecord(const Image& image, int32_t recordId);
    // Commits the file with [pos, pos + len) replaced by bytes and the header
    // patched (version + 1, now, nextId). False (nothing changed) on failure.
    bool replaceRSFileChunk(const Image& image, size_t pos, size_t len,
                            const RecordStoreFormat::Bytes& bytes, int32_t nextId);
    // Before a store is first opened in a run: every "rs_" file whose header
    // or name is damaged is kept aside as "damaged_rs_N" (setAside, logged,
    // once); files that are not ours are left alone (logged once); our
    // temporaries beside linked files' targets are settled; then the store's
    // leftover temporaries are settled.
    static void tidyDocuments(const JavaPtr<java::lang::String>& storeName);
    // Keeps a store file whose header or name is damaged out of its store's
    // way (logged): a plain file is moved aside; a link (the user's way to a
    // save kept elsewhere) stays, the damaged bytes it leads to are copied
    // aside into a regular file, and the link awaits the fresh store of name
    // (of any store when name is empty), which is saved through it.
    static bool setAside(const JavaPtr<java::lang::String>& file, const std::string& why,
                         const RecordStoreFormat::Units& name);
    // The link awaiting a fresh store of that name (or of any name), or null.
    static JavaPtr<java::lang::String> linkAwaitingFreshStore(const RecordStoreFormat::Units& name);
    static bool isAwaitingFreshStore(const JavaPtr<java::lang::String>& file);
    // The link's target holds a whole store of that name again.
    static void noteLinkRepaired(const JavaPtr<java::lang::String>& file,
                                 const RecordStoreFormat::Units& name);
    // Settles our temporaries beside the file a linked store file leads to
    // (nothing for a plain file, or a file kept unchanged in this run);
    // target is what that file was found to be.
    static void settleTemporariesBesideTarget(const JavaPtr<java::lang::String>& file,
                                              RecordStoreFormat::Diagnosis target);
    static void completeOrRemoveTemporaries(
        const JavaPtr<java::lang::String>& storeName,
        const JavaPtr<JArray<JavaPtr<java::lang::String>>>& listing);
    // The "rs_" file (never a temporary) that holds the store name, or null.
    static JavaPtr<java::lang::String> storeFileHolding(const JavaPtr<java::lang::String>& name);
    // A store file whose records are damaged is copied aside (logged); stray
    // bytes behind sound records are then cut from the store.
    void keepCopyOfDamagedRecords(const JavaPtr<java::lang::String>& file);
    // Commits a new file under target (through it, when it is a symbolic
    // link); on failure lastChangeFailure tells why, and a folder that cannot
    // be written is logged once a run.
    static bool commitChange(const JavaPtr<java::lang::String>& target,
                             const RecordStoreFormat::Bytes& bytes);
    // A change refused before any commit was tried: reason is "PATH: why".
    static void noteFailedChange(const std::string& reason);
    // A listed "rs_" file that did not read: a regular file is logged with
    // its path and why, once a run, and blocks new stores; anything else is
    // not a store (logged once a run).
    static void noteUnreadableFile(const JavaPtr<java::lang::String>& file);
    static void noteForeignFile(const std::string& fileName, const std::string& why);
    // Names an entry of the documents folder once a run: "record store file
    // NAME: WHAT; left alone".
    static void noteOddFile(const std::string& fileName, const std::string& what);
    // Whether the documents folder is kept unchanged in this run: a damaged
    // store file is then named once (why) and neither copied nor moved.
    static bool leftAsItIs(const JavaPtr<java::lang::String>& file, const std::string& why);
    // A "rs_tmp" entry is ours to settle only when it is a regular file; a
    // FIFO, a directory or a link there is named (once a run) and left alone.
    static bool isTemporaryOfOurs(const JavaPtr<java::lang::String>& temporary);
    // Removes "rs_tmp" files that hold the store name (but keep) and those that
    // hold no name: leftovers of a rewrite that never reached its rename.
    static void removeLeftoverTemporaries(const JavaPtr<java::lang::String>& storeName,
                                          const JavaPtr<java::lang::String>& keep);
    RecordStoreFormat::Units nameUnits() const;
};

}  // namespace javax::microedition::rms
