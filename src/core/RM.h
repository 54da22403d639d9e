// core::RM: every piece of game data by resource id (0 to 470). Owns the
// resource slots (object, type byte, width, height), the incremental loader of
// the main pack /res.bin, the sub-packs /g<n>.bin (one resident at a time,
// each starting with its own index, so one may load before the main pack; an
// index that differs from the resident one is refused), the own-file resources
// /r<id>.bin, LZ-compressed bodies, and the typed-table reads with their
// one-entry cache. Only class statics; never instantiated.
//
// Type byte: bits 0-4 element type, bit 5 compressed body, bit 6 member of
// sub-pack (type & 31), bit 7 in its own file. Multi-byte numbers are
// big-endian. Bad data never crashes: a damaged main pack stops loading with
// a message on standard error (load() false, loadFailed() true); a damaged
// sub-pack or own file leaves its resources absent (null, cells read 0); ids
// outside 0 to 470 give null or 0.
//
// Threads: no locks. Start-up runs on the service thread, then the game loop
// thread alone uses it.
//
// Saved-data mirror: stores 0 to 31, named by initRMS, each one byte blob held
// as the single record of its record store. A store is read once (lazily, on
// its first getRMS), kept in memory and written back by saveStore only when it
// is dirty. The mirror owns its blobs: setRMS keeps a copy of the caller's
// array and every getRMS hands out a copy, so a change reaches the mirror only
// through setRMS. Nothing throws: failures become the code of getRMSError (0
// ok, 1 store missing or without records, 2 what the record store reports as
// full: a write that failed, or a read of a file whose header is damaged, 3
// any other failure, including a store number outside 0 to 31 or beyond the
// names). The log says which, and "full" only when the disk or quota is. A failed read
// leaves the store unmirrored; a failed write or delete leaves the store and
// its mirror as they were (still dirty), so a later saveStore writes again.
#pragma once

#include <cstdint>
#include <string>

#include "JArray.h"
#include "JavaPtr.h"
#include "java/io/DataInputStream.h"
#include "java/io/InputStream.h"
#include "java/io/OutputStream.h"
#include "java/lang/Object.h"
#include "java/lang/String.h"
#include "packformat/PackFormat.h"

namespace core {

class RM : public java::lang::Object {
  public:
    using ObjectRef = JavaPtr<java::lang::Object>;
    using StringRef = JavaPtr<java::lang::String>;
    using Stream = JavaPtr<java::io::DataInputStream>;
    using Bytes = JavaPtr<JArray<signed char>>;
    using Shorts = JavaPtr<JArray<short>>;
    using Ints = JavaPtr<JArray<int>>;

    VX_CLASS(RM, Object, "core.RM")

    // The bundle's layout (packformat::PackFormat, shared with the builder).
    using Format = packformat::PackFormat;
    static constexpr int MAX_RESOURCES = Format::MAX_RESOURCES;
    static constexpr int MAX_INDEX_ID = Format::MAX_INDEX_ID;
    // Largest body (in bytes) a header may announce; larger ones are refused.
    static constexpr int32_t MAX_BODY_BYTES = Format::MAX_BODY_BYTES;

    static constexpr int FLAG_COMPRESSED = Format::FLAG_COMPRESSED;
    static constexpr int FLAG_SUBPACK = Format::FLAG_SUBPACK;
    static constexpr int FLAG_OWN_FILE = Format::FLAG_OWN_FILE;
    static constexpr int TYPE_IMAGE = Format::TYPE_IMAGE;
    static constexpr int TYPE_BYTES = Format::TYPE_BYTES;
    static constexpr int TYPE_SHORTS = Format::TYPE_SHORTS;
    static constexpr int TYPE_INTS = Format::TYPE_INTS;
    static constexpr int TYPE_UBYTES = Format::TYPE_UBYTES;
    static constexpr int TYPE_INDEX = Format::TYPE_INDEX;
    static constexpr int TYPE_USHORTS = Format::TYPE_USHORTS;
    static constexpr int TYPE_BLOB = Format::TYPE_BLOB;
    static constexpr int TYPE_TEXTURE_565 = Format::TYPE_TEXTURE_565;
    static constexpr int TYPE_TEXTURE_PALETTED = Format::TYPE_TEXTURE_PALETTED;
    static constexpr int TYPE_FRAMED_BLOB = Format::TYPE_FRAMED_BLOB;

    // Static set-up: path names, the LZ answer cell, sprite and cache state.
    static void RM_globalStaticCreate();
    // Forgets every resource and all loader state, as before the first load
    // (tests, and a process that switches bundles).
    static void dropAll();

    // Incremental main-pack loading: one resource per call, true while work
    // remains; false when done or when the pack failed (see loadFailed).
    static bool load();
    static bool loadFailed();
    // Why the main pack failed ("truncated", "damaged", ...); "" otherwise.
    static const char* loadFailureReason();
    // The first bundle file (main pack, sub-pack or own file) that did not
    // open or read whole since the start or dropAll, with why
    // ("/g0.bin: it ends inside a resource"); "" while every file read.
    static const std::string& firstFileFailure();
    // The own file of id read, but what it holds cannot be used (why says
    // what is wrong): logged once and kept as a file failure, as one that
    // did not read.
    static void refuseOwnFile(int id, const std::string& why);
    static bool isLoaded();
    static bool isLoaded(int id);

    static ObjectRef get(int id);
    static Bytes getBytes(int id);
    static Bytes getBytes(int id, signed char ignored);
    static Bytes getUBytes(int id);
    static Shorts getShorts(int id);
    static Shorts getUShorts(int id);
    static Ints getInts(int id);
    static Bytes getOGLTexture(int id);
    static int getType(int id);
    static int getWidth(int id);
    static int getHeight(int id);
    static int getLength(int id);

    // Reads the own file of id when the slot is empty, then get(id).
    static ObjectRef load(int id);
    // Reads the own file of id again (when it opens), replacing the slot.
    static void reload(int id);
    static void unload(int id);
    static void preloadPack(int n);
    // Stores a run-time resource in the next free slot and returns its id;
    // -1 (and a message) when every slot up to 470 is taken.
    static int addResource(const ObjectRef& object, signed char type, int width, int height);

    static void initSprites(int id);
    static Shorts getSpriteCache();
    static JavaPtr<JArray<ObjectRef>> getSpriteCacheImages();

    // Typed tables: cell (row, column) of a width x height table, converted by
    // the element type; 0 for a missing table, another type or a cell outside
    // the array.
    static int getValue(int id, int row, int column);
    static int getValue(int id, int index);
    static int getValue(int type, const ObjectRef& array, int index);
    static int getLink(int id, int column, int value);
    static int getNumChildren(int id, int row);
    static void setValue(int id, int row, int column, int value);

    // Loader internals (kept public: tests and tools drive them directly).
    static void initialize();
    static void loadPack(int n);
    static void loadPackIndex(const Stream& stream, int id);
    static void unloadPack(int n);
    static void handlePackedID(int id);
    static void load(const Stream& stream, int id, signed char type);
    static void load(const StringRef& name, int id);
    static int readHeader(const Stream& stream, int id);
    static int readHeader(const Stream& stream);
    static int decodeHeaderLength(int a, int b);
    // Opens a bundle file ("/res.bin") through the class resource lookup and
    // wraps it in a data stream; null when it does not open.
    static Stream getNamedResource(const StringRef& name);
    static StringRef getResfileName(int id);
    static StringRef getResfileName(int id, const StringRef& extension);
    static StringRef getSubPackfileName(int n);
    static StringRef getChunkfileName(int n);
    static StringRef RESPACK();

    // LZ-compressed bodies (see core::LZ). Errors throw java::io::IOException.
    static Bytes decompressBytes(const Stream& stream, const Bytes& target);
    static Shorts decompressShorts(const Stream& stream, const Shorts& target);
    static Ints decompressInts(const Stream& stream, const Ints& target);
    // Variable-size numbers; the value goes to ret[0] (LZ_RET by default).
    static int _LZ_ReadVarSize(const Ints& ret, int firstByte, const Stream& stream);
    static int _LZ_ReadVarSize(const Ints& ret, const Stream& stream);
    static Ints LZ_RET();
    // Byte i of the big-endian image of a short or int array; reads
    // sign-extend, writes replace that byte only.
    static void writeByteToShorts(const Shorts& a, int i, int b);
    static int readByteFromShorts(const Shorts& a, int i);
    static void writeByteToInts(const Ints& a, int i, int b);
    static int readByteFromInts(const Ints& a, int i);

    // Byte, array and bit utilities.
    static int getShortFromBytes(const Bytes& a, int off);
    static int getIntFromBytes(const Bytes& a, int off);
    static void writeIntToBytes(const Bytes& a, int off, int v);
    static int swapIntEndianess(int v);
    // Fill the whole array with big-endian values; EOFException when the
    // stream ends first.
    static void getShorts(const Stream& stream, const Shorts& a);
    static void getInts(const Stream& stream, const Ints& a);
    static int getBytes(const Stream& stream, const Bytes& a);
    // Reads into a[from..to) until to is reached or a read gives -1; returns
    // the position reached.
    static int getBytes(const Stream& stream, const Bytes& a, int from, int to);
    static void skipBytes(const Stream& stream, int n);
    static void fill(const Ints& a, int v);
    static void fill(const Bytes& a, int v);
    static void fill(const Ints& a, int from, int to, int v);
    static void fill(const Bytes& a, int from, int to, int v);
    static Ints createBitfield(int n, bool set);
    static bool isBitSet(const Ints& bits, int n);
    static void setBit(const Ints& bits, int n, bool on);
    static void closeInputStream(const JavaPtr<java::io::InputStream>& stream);
    static void closeOutputStream(const JavaPtr<java::io::OutputStream>& stream);

    // ---------------------------------------------------- saved-data mirror
    using Names = JArray<StringRef>;

    static constexpr int MAX_STORES = 32;
    static constexpr int RMS_OK = 0;
    static constexpr int RMS_MISSING = 1;
    static constexpr int RMS_FULL = 2;
    static constexpr int RMS_FAILED = 3;

    // Names the stores (store i is names[i]) and forgets every mirrored blob;
    // the loaded and dirty marks are kept.
    static void initRMS(const JavaPtr<Names>& names);
    static JavaPtr<Names> getStoreNames();
    // A copy of store i's blob, read from its record store on first use; null
    // when missing or unreadable (see getRMSError). Editing the copy changes
    // nothing: hand it back with setRMS. markDirty marks the store for writing
    // (isDirty only once it is mirrored).
    static Bytes getRMS(int i, bool markDirty);
    // A data stream over the blob, or null.
    static Stream getRMS(int i);
    // The blob as big-endian ints (length / 4 of them, a short tail unread), or
    // null. The mirror then drops its blob: the store stays mirrored, and
    // getRMS answers null until setRMS gives it new content.
    static Ints getRMSInts(int i);
    // Mirrors a copy of data; the store becomes dirty only when the bytes
    // differ from the mirrored ones. Null data empties the mirror (nothing is
    // written while it is null).
    static void setRMS(int i, const Bytes& data);
    static void setRMS(int i, const Ints& data);
    // Writes a dirty store into its record store's first record (adding one to
    // an empty store); it stays dirty when the write fails or its mirror is
    // null.
    static void saveStore(int i);
    static bool isDirty(int i);
    static void setStoreDirty(int i);
    // The code of the last failure or of the last read, write or delete, then
    // reset to 0.
    static int getRMSError();
    // Deletes store i and forgets its mirror. A store that does not exist
    // counts as deleted; a failed delete (the store held open elsewhere, a file
    // that cannot be removed) gives 3 and keeps store and mirror.
    static void deleteRecordStore(int i);
    // A data stream over the bytes themselves; null for null.
    static Stream getDataInput(const Bytes& bytes);
    // Big-endian bytes of the ints (4 each); null for null.
    static Bytes intsToBytes(const Ints& data);
    // Record-store access; each sets the error code and closes what it opened.
    static Bytes getRMSBytes(const StringRef& name);
    static void writeRMSBytes(const StringRef& name, const Bytes& data);
    // True when the store is gone (or never existed, or the name is null).
    static bool deleteStore(const StringRef& name);
    // Forgets names, blobs, marks and the error, as at process start (tests
    // restart the game over the same documents this way).
    static void forgetRMS();
};

}  // namespace core
