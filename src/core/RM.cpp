/*
 * Keeps a table of numbered resources and, in its last part, a memory mirror of the record stores.
 * Repeated load() calls read the main pack one record at a time; a record carries a body or just
 * declares that the body lives in a sub-pack or a file of its own, and get() fetches such a body
 * on demand. Readers report bad data by throwing through refuse, and the pack and file loaders
 * catch that, log it and record the first failure. Single slots change through setSlot, which
 * keeps the one-entry table cache behind getValue valid. The mirror has its own statics, with a
 * loaded and a dirty bit per store and an error code that lasts until it is read.
 */
#include "core/RM.h"

#include <algorithm>
#include <cstdio>
#include <set>

#include "StaticHolder.h"
#include "core/LZ.h"
#include "java/io/ByteArrayInputStream.h"
#include "java/io/EOFException.h"
#include "java/io/IOException.h"
#include "java/lang/Class.h"
#include "java/lang/Exception.h"
#include "java/lang/OutOfMemoryError.h"
#include "java/lang/System.h"
#include "javax/microedition/rms/RecordEnumeration.h"
#include "javax/microedition/rms/RecordStore.h"
#include "javax/microedition/rms/RecordStoreFullException.h"
#include "javax/microedition/rms/RecordStoreNotFoundException.h"
#include "platform/Log.h"

namespace core {

namespace {

using java::lang::Object;

enum class PackState { NotStarted, Reading, Finished, Failed };

struct RMStatics {
    // Resource slots, created together by initialize().
    JavaPtr<JArray<RM::ObjectRef>> resources;
    // The type byte of each id. Its low five bits are the element type, or the sub-pack's number
    // while FLAG_SUBPACK is set; 0 means not declared yet.
    RM::Bytes resTypes;
    // Width and height as the two header shorts. A negative width means that the pair holds one
    // long length, see decodeHeaderLength.
    RM::Shorts resWidths;
    RM::Shorts resHeights;
    int maxResources = 0;

    // Main-pack loader. numResources grows with addResource; packCount is the
    // count the main pack declared and is what "loaded" compares against.
    int numResources = 0;
    int packCount = 0;
    // The id of the main-pack record that is read next.
    int currentLoading = 0;
    // The sub-pack that handlePackedID loaded last and will unload before the next one; -1 before
    // the first.
    int currentSubPack = -1;
    int currentChunk = 0;
    int currentChunkNumRes = 0;
    int currentChunkOffset = 0;
    // Open from the first step of load() until the pack is finished or has failed.
    RM::Stream dinPackage;
    PackState packState = PackState::NotStarted;
    const char* failureReason = "";  // a literal of failPack
    // The first bundle file that did not read ("/g0.bin: why"), "" while none;
    // the last refusal's text, for the file that it stops.
    std::string firstFileFailure;
    const char* lastRefusal = "";
    // Lines about a bundle file already logged: a file asked for again and
    // again (a missing one) is named once a run.
    std::set<std::string> fileLinesLogged;

    RM::StringRef RESPATH;
    RM::StringRef DEFAULT_RESFILE_EXTENSION;
    RM::StringRef RESPACK;
    RM::StringRef RESPREFIX;
    RM::StringRef SUBPACKPREFIX;
    RM::StringRef CHUNKPREFIX;

    int sDataSprites = -1;
    RM::Shorts sSpriteCache;
    JavaPtr<JArray<RM::ObjectRef>> sSpriteCacheImages;

    RM::Ints LZ_RET;

    // One-entry table cache; lastAccessedId -1 means empty.
    int lastAccessedId = -1;
    int lastAccessedType = 0;
    int lastAccessedWidth = 0;
    RM::Bytes cachedBytes;
    RM::Shorts cachedShorts;
    RM::Ints cachedInts;
};

StaticHolder<RMStatics> rmStatics;

// Creates the statics on first use, so any entry point may be called first. RM_globalStaticCreate
// must therefore not call S() itself before they exist.
RMStatics& S() {
    if (!rmStatics.exists()) {
        RM::RM_globalStaticCreate();
    }
    return rmStatics.get();
}

bool validId(int id) {
    return id >= 0 && id < RM::MAX_RESOURCES;
}

// One array answers for all the slot arrays, because initialize() creates them together.
bool slotsExist() {
    return S().resTypes != nullptr;
}

// The mask undoes sign extension: a stored -128 reads as 128, so flag tests and & 31 work on a
// non-negative number. The id must be valid and the slots must exist.
int typeByte(int id) {
    return S().resTypes->data[id] & 0xff;
}

// One unsigned comparison covers both ends of the range: an index of -1 turns into 4294967295 and
// fails against the length. A null array counts as having no elements.
template <class A>
bool inside(const A& array, int index) {
    return array != nullptr && static_cast<uint32_t>(index) < static_cast<uint32_t>(array->length);
}

// Every change of a slot goes through here, so the table cache never serves
// an array that is no longer the resident one.
void setSlot(int id, const RM::ObjectRef& object) {
    RMStatics& s = S();
    (*s.resources)[id] = object;
    if (id == s.lastAccessedId) {
        s.lastAccessedId = -1;
    }
}

// Leaves the table cache alone. Callers pair it with setSlot on the same id, which drops the
// cached type and width.
void declare(int id, int type, int width, int height) {
    RMStatics& s = S();
    (*s.resTypes)[id] = static_cast<signed char>(type);
    (*s.resWidths)[id] = static_cast<short>(width);
    (*s.resHeights)[id] = static_cast<short>(height);
}

// The exception carries no text, so the reason waits in lastRefusal for the loader that catches
// it. Just the pointer is kept, so what has to be a string literal.
[[noreturn]] void refuse(int id, const char* what) {
    platform::Log::write("RM: resource %d: %s", id, what);
    S().lastRefusal = what;
    throw java::io::IOException();
}

// Only readByte and readFully of a data stream detect the end of the data,
// so every number is read through them.
int readSignedByte(const RM::Stream& in) {
    return in->readByte();
}

int readUnsignedByte(const RM::Stream& in) {
    return in->readByte() & 0xff;
}

int readUnsignedShort(const RM::Stream& in) {
    // Read in a statement of its own because C++ does not fix the order in which the operands of |
    // are evaluated; in one expression the two bytes could change places.
    int high = readUnsignedByte(in);
    return (high << 8) | readUnsignedByte(in);
}

int readSignedShort(const RM::Stream& in) {
    return static_cast<short>(readUnsignedShort(in));
}

void readFully(const RM::Stream& in, const RM::Bytes& a, int off, int len) {
    in->readFully(a, off, len);
}

// Reads count big-endian elements of the given width into dst through a
// bounded staging array (bodies may be large; no full-size copy).
template <class T>
void readElements(const RM::Stream& in, T* dst, int count) {
    constexpr int WIDTH = static_cast<int>(sizeof(T));
    constexpr int STAGE_ELEMENTS = 4096;
    // At most 8192 bytes for shorts and 16384 for ints, and less when the whole body is smaller.
    RM::Bytes stage(new JArray<signed char>(std::min(count, STAGE_ELEMENTS) * WIDTH));
    int done = 0;
    while (done < count) {
        int n = std::min(count - done, STAGE_ELEMENTS);
        readFully(in, stage, 0, n * WIDTH);
        const uint8_t* b = reinterpret_cast<const uint8_t*>(stage->data);
        for (int i = 0; i < n; ++i, b += WIDTH) {
            uint32_t v = 0;
            for (int k = 0; k < WIDTH; ++k) {
                v = (v << 8) | b[k];
            }
            // The value is gathered unsigned and gets its sign from the cast: the bytes FF FE
            // become 0xfffe and, as a short, -2.
            dst[done + i] = static_cast<T>(v);
        }
        done += n;
    }
}

// The product is taken in 64 bits: 0x40000000 ints are 2^32 bytes, which would wrap to 0 in 32
// bits and pass the limit.
void checkBodyLength(int id, int length, int elementBytes) {
    if (length < 0 ||
        static_cast<int64_t>(length) * elementBytes > static_cast<int64_t>(RM::MAX_BODY_BYTES)) {
        refuse(id, "body longer than the loader accepts");
    }
}

// Turns an exhausted heap into a refusal. An OutOfMemoryError is not an Exception, so without this
// it would run past the handlers in loadPack and load(name, id) that clean up.
template <class T>
JavaPtr<JArray<T>> allocate(int id, int length) {
    try {
        return JavaPtr<JArray<T>>(new JArray<T>(length));
    } catch (java::lang::OutOfMemoryError&) {
        refuse(id, "no memory for the body");
    }
}

// Runs an LZ decode and names the refusal in the log.
template <class F>
void decoding(int id, F&& decode) {
    try {
        decode();
    } catch (java::io::IOException&) {
        // lastRefusal is not set here, so the decoder's reason appears in this line while the
        // summary for the file says "damaged".
        platform::Log::write("RM: resource %d: %s", id, LZ::lastError());
        throw;
    }
}

// The length is the decoded size in bytes; a compressed body may take a different number of bytes
// in the stream.
RM::Bytes readByteBody(const RM::Stream& in, int id, int length, bool compressed) {
    checkBodyLength(id, length, 1);
    RM::Bytes a = allocate<signed char>(id, length);
    if (compressed) {
        decoding(id, [&] { LZ::decompressBytes(*in, a); });
    } else {
        readFully(in, a, 0, length);
    }
    return a;
}

// A body of length shorts or ints: LZ-compressed, or stored as big-endian
// values.
template <class T>
JavaPtr<JArray<T>> readElementBody(const RM::Stream& in, int id, int length, bool compressed) {
    static_assert(sizeof(T) == 2 || sizeof(T) == 4);
    checkBodyLength(id, length, static_cast<int>(sizeof(T)));
    JavaPtr<JArray<T>> a = allocate<T>(id, length);
    if (compressed) {
        decoding(id, [&] {
            if constexpr (sizeof(T) == 2) {
                LZ::decompressShorts(*in, *a);
            } else {
                LZ::decompressInts(*in, *a);
            }
        });
    } else {
        readElements(in, a->data, length);
    }
    return a;
}

// Needs both the type and a resident list, since a slot can be declared as an index before its
// list has been read. The slots must exist.
bool isIndex(int id) {
    RMStatics& s = S();
    return id >= 0 && id <= RM::MAX_INDEX_ID && typeByte(id) == RM::TYPE_INDEX &&
           RM::Shorts((*s.resources)[id]) != nullptr;
}

RM::Shorts residentIndex(int n) {
    return RM::Shorts((*S().resources)[n]);
}

// Joins path, prefix, number and extension, so sub-pack 0 gives "/g0.bin". Text beyond 63
// characters is cut off.
RM::StringRef fileName(const RM::StringRef& prefix, int number, const RM::StringRef& extension) {
    RMStatics& s = S();
    char text[64];
    std::snprintf(text, sizeof text, "%s%s%d%s", s.RESPATH->val(), prefix->val(), number,
                  extension->val());
    return RM::StringRef(new java::lang::String(text));
}

// Logs "RM: NAME: what" the first time only.
void logFileOnce(const RM::StringRef& name, const char* what) {
    std::string line = std::string("RM: ") + name->val() + ": " + what;
    if (S().fileLinesLogged.insert(line).second) {
        platform::Log::write("%s", line.c_str());
    }
}

// Keeps the first file failure: the one a launch that cannot go on names.
void noteFileFailure(const RM::StringRef& name, const std::string& why) {
    RMStatics& s = S();
    if (s.firstFileFailure.empty()) {
        s.firstFileFailure = std::string(name->val()) + ": " + why;
    }
}

// Why reading a file stopped at an exception: the end of the data, or the
// refusal that threw.
std::string readFailure(bool endOfData) {
    RMStatics& s = S();
    std::string why = endOfData ? "truncated" : s.lastRefusal;
    if (why.empty()) {
        why = "damaged";
    }
    // Cleared once used, so that a later failure without a reason of its own does not report this
    // one.
    s.lastRefusal = "";
    return why;
}

// Ends main-pack loading for good: in the Failed state load() does nothing more and isLoaded()
// stays false until dropAll(). The bodies read so far stay in their slots. The constant false lets
// load() return the call directly.
bool failPack(const char* what) {
    RMStatics& s = S();
    platform::Log::write("RM: %s: %s; loading stopped", s.RESPACK->val(), what);
    noteFileFailure(s.RESPACK, what);
    RM::closeInputStream(s.dinPackage);
    s.dinPackage = nullptr;
    s.packState = PackState::Failed;
    s.failureReason = what;
    return false;
}

void refreshCache(RMStatics& s, int id) {
    // Must come first: get() may read an own file or swap a sub-pack, and the type and width
    // copied below are right only after that.
    RM::ObjectRef object = RM::get(id);
    s.lastAccessedType = typeByte(id) & 31;
    s.lastAccessedWidth = (*s.resWidths)[id] & 0xffff;
    s.cachedBytes = nullptr;
    s.cachedShorts = nullptr;
    s.cachedInts = nullptr;
    switch (s.lastAccessedType) {
        case RM::TYPE_BYTES:
        case RM::TYPE_UBYTES:
            s.cachedBytes = object;
            break;
        case RM::TYPE_SHORTS:
        case RM::TYPE_USHORTS:
            s.cachedShorts = object;
            break;
        case RM::TYPE_INTS:
            s.cachedInts = object;
            break;
        default:
            break;
    }
    // Set last, because a load inside get() passes through setSlot, which may clear this field.
    s.lastAccessedId = id;
}

}  // namespace

// ---------------------------------------------------------------- set-up

void RM::RM_globalStaticCreate() {
    // Can be called again: the strings exist after the first call, so a second one returns at the
    // check and the loaded resources survive.
    RMStatics& s = rmStatics.create();
    if (s.RESPATH != nullptr) {
        return;
    }
    s.RESPATH = StringRef(new java::lang::String("/"));
    s.DEFAULT_RESFILE_EXTENSION = StringRef(new java::lang::String(".bin"));
    s.RESPACK = s.RESPATH + StringRef(new java::lang::String("res")) + s.DEFAULT_RESFILE_EXTENSION;
    s.RESPREFIX = StringRef(new java::lang::String("r"));
    s.SUBPACKPREFIX = StringRef(new java::lang::String("g"));
    s.CHUNKPREFIX = StringRef(new java::lang::String("c"));
    s.LZ_RET = Ints(new JArray<int>(1));
}

// Closes a half-read pack and returns to the state before the first load(), keeping the name
// strings and LZ_RET. The slot arrays go too, so slotsExist() is false until initialize() runs
// again. Assigning into the existing object keeps references obtained from S() valid.
void RM::dropAll() {
    RMStatics& s = S();
    closeInputStream(s.dinPackage);
    RMStatics fresh;
    fresh.RESPATH = s.RESPATH;
    fresh.DEFAULT_RESFILE_EXTENSION = s.DEFAULT_RESFILE_EXTENSION;
    fresh.RESPACK = s.RESPACK;
    fresh.RESPREFIX = s.RESPREFIX;
    fresh.SUBPACKPREFIX = s.SUBPACKPREFIX;
    fresh.CHUNKPREFIX = s.CHUNKPREFIX;
    fresh.LZ_RET = s.LZ_RET;
    s = fresh;
}

void RM::initialize() {
    RMStatics& s = S();
    s.maxResources = MAX_RESOURCES;
    s.resources = JavaPtr<JArray<ObjectRef>>(new JArray<ObjectRef>(MAX_RESOURCES));
    s.resTypes = Bytes(new JArray<signed char>(MAX_RESOURCES));
    s.resWidths = Shorts(new JArray<short>(MAX_RESOURCES));
    s.resHeights = Shorts(new JArray<short>(MAX_RESOURCES));
    s.currentLoading = 0;
    // The cached arrays belong to the slots that were just replaced, so the cache entry has to go
    // with them.
    s.lastAccessedId = -1;
}

// ---------------------------------------------------------------- main pack

bool RM::load() {
    // Does one step per call, so the caller can do other work between records. It returns true
    // while it should be called again; after false, loadFailed() tells failure from success. A
    // pack of 3 resources takes one call for the count, three for the records and a last one,
    // returning false, that checks for the end of the data and closes the stream.
    RMStatics& s = S();
    try {
        switch (s.packState) {
            case PackState::Finished:
            case PackState::Failed:
                return false;
            case PackState::NotStarted: {
                Stream in = getNamedResource(s.RESPACK);
                if (in == nullptr) {
                    return failPack("cannot open the main pack");
                }
                s.dinPackage = in;
                // A sub-pack read earlier may have created and filled slots already; creating them
                // again would throw its members away.
                if (s.resTypes == nullptr) {
                    initialize();
                }
                int count = readSignedShort(in);
                if (count < 0 || count > MAX_RESOURCES) {
                    return failPack("resource count outside 0 to 471");
                }
                s.numResources = count;
                s.packCount = count;
                s.currentChunkNumRes = count;
                s.currentChunkOffset = 0;
                s.currentLoading = 0;
                s.packState = PackState::Reading;
                return true;
            }
            case PackState::Reading:
                // Compared with packCount and not numResources, because addResource() raises the
                // latter while the pack may still be loading.
                if (s.currentLoading < s.packCount) {
                    signed char type = static_cast<signed char>(readSignedByte(s.dinPackage));
                    load(s.dinPackage, s.currentLoading, type);
                    // Advanced only after the record is complete, so the handler for a truncated
                    // pack names the record that broke off.
                    ++s.currentLoading;
                    ++s.currentChunkOffset;
                    return true;
                }
                // Data behind the last counted resource: the count is damaged,
                // and the resources it leaves out would be missing.
                if (s.dinPackage->read() != -1) {
                    return failPack("it holds more data than its resource count says");
                }
                closeInputStream(s.dinPackage);
                s.dinPackage = nullptr;
                s.packState = PackState::Finished;
                java::lang::System::gc();
                return false;
        }
    } catch (java::io::EOFException&) {
        platform::Log::write("RM: resource %d: the main pack ends inside it", s.currentLoading);
        return failPack("truncated");
    } catch (java::lang::Exception&) {
        // The refusal that threw says what is wrong (a literal).
        const char* why = *s.lastRefusal != '\0' ? s.lastRefusal : "damaged";
        s.lastRefusal = "";
        return failPack(why);
    } catch (java::lang::OutOfMemoryError&) {
        return failPack("out of memory");
    }
    return false;
}

bool RM::loadFailed() {
    return S().packState == PackState::Failed;
}

const char* RM::loadFailureReason() {
    return S().failureReason;
}

const std::string& RM::firstFileFailure() {
    return S().firstFileFailure;
}

// Logs the problem and may record it as the first failure, under the name of the id's own file.
// The slot keeps whatever it holds.
void RM::refuseOwnFile(int id, const std::string& why) {
    if (!validId(id)) {
        return;
    }
    StringRef name = getResfileName(id);
    logFileOnce(name, why.c_str());
    noteFileFailure(name, why);
}

// False for a pack that is not started or declares no resources, since at least one record must
// have been read. It turns true with the last record, one call before load() checks for data
// behind it; a failure in that check makes it false again.
bool RM::isLoaded() {
    RMStatics& s = S();
    return s.packState != PackState::Failed && s.currentLoading >= 1 &&
           s.currentLoading == s.packCount;
}

bool RM::isLoaded(int id) {
    return validId(id) && slotsExist() && (*S().resources)[id] != nullptr;
}

// ---------------------------------------------------------------- one resource

void RM::load(const Stream& stream, int id, signed char type) {
    if (!validId(id)) {
        refuse(id, "id outside 0 to 470");
    }
    RMStatics& s = S();
    int t = type & 0xff;
    // A placement bit marks a declaration: no body follows in the stream. A slot that is already
    // filled, by a sub-pack read before the main pack, keeps its plain type, because with
    // FLAG_SUBPACK set handlePackedID would treat it as absent and load the pack again.
    if ((t & FLAG_SUBPACK) != 0) {
        if ((*s.resources)[id] == nullptr) {
            (*s.resTypes)[id] = type;
        }
        return;
    }
    if ((t & FLAG_OWN_FILE) != 0) {
        // An id that already has a type keeps it.
        if ((*s.resTypes)[id] == 0) {
            (*s.resTypes)[id] = type;
        }
        return;
    }
    bool compressed = (t & FLAG_COMPRESSED) != 0;
    int elementType = t & 31;
    ObjectRef data;
    switch (elementType) {
        case TYPE_BYTES:
        case TYPE_UBYTES:
            data = readByteBody(stream, id, readHeader(stream, id), compressed);
            break;
        case TYPE_SHORTS:
        case TYPE_USHORTS:
            data = readElementBody<short>(stream, id, readHeader(stream, id), compressed);
            break;
        case TYPE_INTS:
            data = readElementBody<int>(stream, id, readHeader(stream, id), compressed);
            break;
        case TYPE_BLOB:
        case TYPE_TEXTURE_565:
        case TYPE_TEXTURE_PALETTED: {
            // This overload does not store the header pair. Width and height come from the body's
            // first four bytes, which also stay in the data and count toward the length, so the
            // shortest legal blob has 4 bytes.
            int length = readHeader(stream);
            if (length < 4) {
                refuse(id, "blob shorter than its four dimension bytes");
            }
            Bytes a = readByteBody(stream, id, length, compressed);
            (*s.resWidths)[id] = static_cast<short>(getShortFromBytes(a, 0));
            (*s.resHeights)[id] = static_cast<short>(getShortFromBytes(a, 2));
            data = a;
            break;
        }
        case TYPE_FRAMED_BLOB: {
            // Unlike the blobs above, the two dimension words are taken out of the stream: a
            // length of 104 leaves a body of 100 bytes. They also replace the header pair that
            // readHeader stored for this id.
            int length = readHeader(stream, id);
            if (length < 4) {
                refuse(id, "framed blob shorter than its two dimension words");
            }
            (*s.resWidths)[id] = static_cast<short>(readSignedShort(stream));
            (*s.resHeights)[id] = static_cast<short>(readSignedShort(stream));
            data = readByteBody(stream, id, length - 4, compressed);
            break;
        }
        case TYPE_INDEX: {
            // A sub-pack read before (the bootstrap pack) brought its own
            // index; another list here would unload and reload the wrong
            // members for ever.
            Shorts before = isIndex(id) ? residentIndex(id) : nullptr;
            loadPackIndex(stream, id);
            Shorts read = residentIndex(id);
            if (before != nullptr && !std::equal(before->data, before->data + before->length,
                                                 read->data, read->data + read->length)) {
                // loadPackIndex has already replaced the resident list, so the earlier one goes
                // back into the slot before the refusal.
                setSlot(id, before);
                refuse(id, "its index differs from the one its sub-pack holds");
            }
            break;
        }
        default:
            break;
    }
    // Still null after an index, which loadPackIndex has stored by itself.
    if (data != nullptr) {
        setSlot(id, data);
    }
    // An undeclared slot takes the type just read, without the compressed bit, since the resident
    // body is plain. An own-file resource keeps its declared byte, and with it the flag that lets
    // get() read the file again after unload().
    if ((*s.resTypes)[id] == 0) {
        (*s.resTypes)[id] = static_cast<signed char>(t & ~FLAG_COMPRESSED);
    }
}

// Stores the raw pair before decoding it, so getLength() can work out the same length later.
int RM::readHeader(const Stream& stream, int id) {
    int a = readSignedShort(stream);
    int b = readSignedShort(stream);
    (*S().resWidths)[id] = static_cast<short>(a);
    (*S().resHeights)[id] = static_cast<short>(b);
    return decodeHeaderLength(a, b);
}

int RM::readHeader(const Stream& stream) {
    int a = readSignedShort(stream);
    int b = readSignedShort(stream);
    return decodeHeaderLength(a, b);
}

// A non-negative a is a width and b a height, and the length is their product: 20 and 30 give 600.
// A negative a has its top bit set as a mark, and its other 15 bits are the high part of one long
// length: the words 0x8001 and 0x0002 give 65536 + 2 = 65538.
int RM::decodeHeaderLength(int a, int b) {
    // Both forms stay below 2^31: a long length has 15 + 16 bits, and a
    // non-negative a is at most 0x7fff.
    if (a < 0) {
        return ((a & 0x7fff) << 16) | (b & 0xffff);
    }
    return (a & 0xffff) * (b & 0xffff);
}

// ---------------------------------------------------------------- sub-packs

void RM::loadPackIndex(const Stream& stream, int id) {
    // A member names its sub-pack in the five low bits of its type byte, so a higher index id
    // could not be referred to.
    if (id < 0 || id > MAX_INDEX_ID) {
        refuse(id, "index id above 31");
    }
    int k = readUnsignedShort(stream);
    if (k > MAX_RESOURCES) {
        refuse(id, "index lists more members than there are resources");
    }
    Shorts members = allocate<short>(id, k);
    readElements(stream, members->data, k);
    for (int i = 0; i < k; ++i) {
        int member = members->data[i];
        // An index that listed itself would have its own type reset and its list overwritten in
        // the member loop of loadPack.
        if (!validId(member) || member == id) {
            refuse(id, "index lists a member id outside 0 to 470 or itself");
        }
    }
    // Stored only after all member ids have passed, so a refused index leaves the earlier list in
    // place. Width 1 and height k below describe it as a table of one column.
    setSlot(id, members);
    (*S().resWidths)[id] = 1;
    (*S().resHeights)[id] = static_cast<short>(k);
}

// The file holds an index and then, in the order of its list, a type byte and a body for each
// member. The members load together or not at all: after a failure they are declared as absent
// members of sub-pack n again. There is no return value; a failure shows in the log, in
// firstFileFailure() and in the members' empty slots.
void RM::loadPack(int n) {
    if (n < 0 || n > MAX_INDEX_ID) {
        platform::Log::write("RM: sub-pack %d: outside 0 to 31", n);
        return;
    }
    StringRef name = getSubPackfileName(n);
    Stream in = getNamedResource(name);
    if (in == nullptr) {
        logFileOnce(name, "cannot open");
        noteFileFailure(name, "it cannot be opened");
        return;
    }
    if (!slotsExist()) {
        initialize();
    }
    RMStatics& s = S();
    Shorts members;
    try {
        // Every sub-pack starts with its own index: read it each time; a
        // resident index (from the main pack, or an earlier read) must agree.
        Shorts before = residentIndex(n);
        int type = typeByte(n);
        loadPackIndex(in, n);
        Shorts read = residentIndex(n);
        // loadPackIndex has overwritten the resident list, so the earlier one and its type are
        // restored before the comparison and survive a mismatch.
        if (before != nullptr) {
            setSlot(n, before);
            (*s.resTypes)[n] = static_cast<signed char>(type);
            bool same = before->length == read->length &&
                        std::equal(before->data, before->data + before->length, read->data);
            if (!same) {
                refuse(n, "the sub-pack's index differs from the resident one");
            }
        } else if (type == 0) {
            (*s.resTypes)[n] = static_cast<signed char>(TYPE_INDEX);  // declared by its pack
        }
        Shorts listed = residentIndex(n);
        for (int i = 0; i < listed->length; ++i) {
            // Loading the members would reset that index's type and replace the list on which
            // another sub-pack depends.
            if (typeByte(listed->data[i]) == TYPE_INDEX) {
                refuse(n, "sub-pack lists an index as a member");
            }
        }
        // Null until the list has passed its checks, so the handler below resets no slots for a
        // failure before this point.
        members = listed;
        for (int i = 0; i < members->length; ++i) {
            int member = members->data[i];
            (*s.resTypes)[member] = 0;
            // The member's type was set to 0 just above so that load() records the type read here.
            // Without that the FLAG_SUBPACK declaration would remain, and handlePackedID would
            // reload the pack at each request for the member.
            signed char type = static_cast<signed char>(readSignedByte(in));
            int t = type & 0xff;
            if ((t & (FLAG_SUBPACK | FLAG_OWN_FILE)) != 0 || (t & 31) == TYPE_INDEX) {
                refuse(member, "sub-pack record with a placement bit or an index type");
            }
            load(in, member, type);
        }
    } catch (java::lang::Exception& e) {
        logFileOnce(name, "not loaded");
        noteFileFailure(name, readFailure(dynamic_cast<java::io::EOFException*>(&e) != nullptr));
        // Nothing of a damaged sub-pack stays: its members are declared again.
        if (members != nullptr) {
            for (int i = 0; i < members->length; ++i) {
                int member = members->data[i];
                setSlot(member, nullptr);
                declare(member, n | FLAG_SUBPACK, 0, 0);
            }
        }
    }
    closeInputStream(in);
}

// Puts the members back to declared but absent, so the next request for one loads the pack again
// from its file; values written with setValue are lost. The index stays resident, because
// handlePackedID refuses to load a sub-pack without one.
void RM::unloadPack(int n) {
    if (n < 0 || n > MAX_INDEX_ID || !slotsExist()) {
        return;
    }
    Shorts members = residentIndex(n);
    if (members == nullptr) {
        return;
    }
    for (int i = 0; i < members->length; ++i) {
        int member = members->data[i];
        if (validId(member) && member != n && typeByte(member) != TYPE_INDEX) {
            setSlot(member, nullptr);
            declare(member, n | FLAG_SUBPACK, 0, 0);
        }
    }
    java::lang::System::gc();
}

void RM::preloadPack(int n) {
    loadPack(n);
}

// Brings in the sub-pack of an absent member. FLAG_SUBPACK is set just while the member is absent,
// so requests for a resident one return early. The pack that an earlier call loaded is emptied
// first, so alternating between members of two packs reads a file at each change. Packs loaded
// directly through loadPack() are not noted in currentSubPack and are not emptied on this path.
void RM::handlePackedID(int id) {
    if (!validId(id) || !slotsExist()) {
        return;
    }
    int t = typeByte(id);
    if ((t & FLAG_SUBPACK) == 0) {
        return;
    }
    int p = t & 31;
    if (!isIndex(p)) {
        platform::Log::write("RM: resource %d: its sub-pack %d has no loaded index", id, p);
        return;
    }
    RMStatics& s = S();
    if (s.currentSubPack >= 0) {
        unloadPack(s.currentSubPack);
    }
    // Set before the load and kept if it fails. The member then still carries its flag, so the
    // next request tries the file again.
    s.currentSubPack = p;
    loadPack(p);
}

// ---------------------------------------------------------------- getters

RM::ObjectRef RM::get(int id) {
    // Returns the resident body and fetches it if needed: from a sub-pack through handlePackedID,
    // or from the id's own file when the slot is empty. The answer is null for a bad id, before
    // the slots exist, and when loading fails.
    if (!validId(id) || !slotsExist()) {
        return nullptr;
    }
    handlePackedID(id);
    RMStatics& s = S();
    if ((*s.resources)[id] == nullptr &&
        (typeByte(id) & (FLAG_SUBPACK | FLAG_OWN_FILE)) == FLAG_OWN_FILE) {
        load(getResfileName(id), id);
    }
    return (*s.resources)[id];
}

RM::Bytes RM::getBytes(int id) {
    return Bytes(get(id));
}
// The second argument is ignored.
RM::Bytes RM::getBytes(int id, signed char) {
    return Bytes(get(id));
}
RM::Bytes RM::getUBytes(int id) {
    return Bytes(get(id));
}
RM::Shorts RM::getShorts(int id) {
    return Shorts(get(id));
}
RM::Shorts RM::getUShorts(int id) {
    return Shorts(get(id));
}
RM::Ints RM::getInts(int id) {
    return Ints(get(id));
}
RM::Bytes RM::getOGLTexture(int id) {
    return Bytes(get(id));
}

int RM::getType(int id) {
    if (!validId(id) || !slotsExist()) {
        return 0;
    }
    // For an absent member the low five bits are its sub-pack's number, so the pack has to be
    // loaded before they can be read as an element type. Asking for a type can therefore swap
    // sub-packs.
    handlePackedID(id);
    return typeByte(id) & 31;
}

int RM::getWidth(int id) {
    if (!validId(id) || !slotsExist()) {
        return 0;
    }
    handlePackedID(id);
    return (*S().resWidths)[id] & 0xffff;
}

int RM::getHeight(int id) {
    if (!validId(id) || !slotsExist()) {
        return 0;
    }
    handlePackedID(id);
    return (*S().resHeights)[id] & 0xffff;
}

int RM::getLength(int id) {
    if (!validId(id) || !slotsExist()) {
        return 0;
    }
    handlePackedID(id);
    // Decodes the stored pair as the loader did. For blobs that pair holds their own dimensions,
    // so the result is width times height and not the number of bytes.
    return decodeHeaderLength((*S().resWidths)[id], (*S().resHeights)[id]);
}

// ---------------------------------------------------------------- own files

void RM::load(const StringRef& name, int id) {
    if (!validId(id)) {
        return;
    }
    Stream in = getNamedResource(name);
    if (in == nullptr) {
        logFileOnce(name, "cannot open");
        noteFileFailure(name, "it cannot be opened");
        return;
    }
    try {
        signed char type = static_cast<signed char>(readSignedByte(in));
        int declared = typeByte(id);
        // A placement bit would make load() below take the byte for a declaration and return
        // without reading the body.
        if ((type & (FLAG_SUBPACK | FLAG_OWN_FILE)) != 0) {
            refuse(id, "own file's type byte has a placement bit");
        }
        // The declared byte stays in force after loading, so a body of another element type would
        // afterwards be read with the wrong width or sign.
        if ((declared & FLAG_OWN_FILE) != 0 && (declared & 31) != (type & 31)) {
            refuse(id, "own file holds another element type than declared");
        }
        load(in, id, type);
    } catch (java::lang::Exception& e) {
        logFileOnce(name, "not read");
        // load() fills the slot as its last step with the body, so after a broken-off read there
        // is no partial array to remove.
        noteFileFailure(name, readFailure(dynamic_cast<java::io::EOFException*>(&e) != nullptr));
    }
    closeInputStream(in);
}

RM::ObjectRef RM::load(int id) {
    if (!validId(id)) {
        return nullptr;
    }
    if (!slotsExist()) {
        initialize();
    }
    // FLAG_OWN_FILE is not required here, unlike in get(): an undeclared id is read from its file
    // as well and takes its type from there.
    if ((*S().resources)[id] == nullptr) {
        load(getResfileName(id), id);
    }
    return get(id);
}

void RM::reload(int id) {
    if (!validId(id)) {
        return;
    }
    if (!slotsExist()) {
        initialize();
    }
    StringRef name = getResfileName(id);
    // Opened before the old body is dropped, so a missing file leaves the resource as it was. A
    // failure later on leaves the slot empty.
    Stream in = getNamedResource(name);
    if (in == nullptr) {
        return;
    }
    try {
        unload(id);
        // Masking the flag lets a body follow: with the bit set, load() would see just a
        // declaration.
        signed char type = static_cast<signed char>(readSignedByte(in) & ~FLAG_OWN_FILE);
        if ((type & FLAG_SUBPACK) != 0) {
            refuse(id, "own file's type byte has a placement bit");
        }
        load(in, id, type);
    } catch (java::lang::Exception&) {
        platform::Log::write("RM: %s: not read", name->val());
    }
    closeInputStream(in);
}

// Drops the body and keeps the declaration. An own-file resource comes back at the next get(),
// while one from the main pack stays null.
void RM::unload(int id) {
    if (validId(id) && slotsExist()) {
        setSlot(id, nullptr);
        java::lang::System::gc();
    }
}

// Hands out the next free id and returns -1 when the slots are used up. Call it after the first
// step of load(), which sets numResources to the pack's count; ids handed out earlier would fall
// among the pack's own. packCount does not change, so isLoaded() is not affected.
int RM::addResource(const ObjectRef& object, signed char type, int width, int height) {
    if (!slotsExist()) {
        initialize();
    }
    RMStatics& s = S();
    if (s.numResources < 0 || s.numResources >= MAX_RESOURCES) {
        platform::Log::write("RM: addResource: all %d resource slots are taken", MAX_RESOURCES);
        return -1;
    }
    int id = s.numResources;
    setSlot(id, object);
    declare(id, type, width, height);
    ++s.numResources;
    return id;
}

void RM::initSprites(int id) {
    RMStatics& s = S();
    s.sDataSprites = id;
    // A negative id is stored but leaves the array of an earlier call in place.
    if (s.sDataSprites >= 0) {
        s.sSpriteCache = getShorts(s.sDataSprites);
    }
}

RM::Shorts RM::getSpriteCache() {
    return S().sSpriteCache;
}

JavaPtr<JArray<RM::ObjectRef>> RM::getSpriteCacheImages() {
    return S().sSpriteCacheImages;
}

// ---------------------------------------------------------------- names

RM::Stream RM::getNamedResource(const StringRef& name) {
    // The lookup goes through the class of a plain object, so a name with a leading slash is
    // resolved from the root of the bundle. The result is null when there is no such file.
    JavaPtr<java::io::InputStream> in = jnew<Object>()->getClass()->getResourceAsStream(name);
    if (in == nullptr) {
        return nullptr;
    }
    return jnew<java::io::DataInputStream>(in);
}

RM::StringRef RM::getResfileName(int id) {
    return fileName(S().RESPREFIX, id, S().DEFAULT_RESFILE_EXTENSION);
}

RM::StringRef RM::getResfileName(int id, const StringRef& extension) {
    return fileName(S().RESPREFIX, id, extension);
}

RM::StringRef RM::getSubPackfileName(int n) {
    return fileName(S().SUBPACKPREFIX, n, S().DEFAULT_RESFILE_EXTENSION);
}

RM::StringRef RM::getChunkfileName(int n) {
    return fileName(S().CHUNKPREFIX, n, S().DEFAULT_RESFILE_EXTENSION);
}

RM::StringRef RM::RESPACK() {
    return S().RESPACK;
}

// ---------------------------------------------------------------- tables

int RM::getValue(int id, int row, int column) {
    // Reads one table cell, with the arrays and width of the last table kept so that a run of
    // reads skips get(). A bad id, a cell outside the array and a type that is no table all give
    // 0, which a caller cannot tell from a stored 0.
    RMStatics& s = S();
    if (!validId(id) || s.resTypes == nullptr) {
        return 0;
    }
    // Comes before the cache test, because the swap may empty the cached slot, and setSlot then
    // clears lastAccessedId.
    if ((s.resTypes->data[id] & FLAG_SUBPACK) != 0) {
        handlePackedID(id);
    }
    if (id != s.lastAccessedId) {
        refreshCache(s, id);
    }
    // With a width of 4, row 2 and column 1 give index 9. A column beyond the width reaches into
    // the following row, since just the whole array is checked.
    int index = column + s.lastAccessedWidth * row;
    switch (s.lastAccessedType) {
        case TYPE_BYTES:
            return inside(s.cachedBytes, index) ? s.cachedBytes->data[index] : 0;
        case TYPE_UBYTES:
            return inside(s.cachedBytes, index) ? s.cachedBytes->data[index] & 0xff : 0;
        case TYPE_SHORTS:
            return inside(s.cachedShorts, index) ? s.cachedShorts->data[index] : 0;
        case TYPE_USHORTS:
            return inside(s.cachedShorts, index) ? s.cachedShorts->data[index] & 0xffff : 0;
        case TYPE_INTS:
            return inside(s.cachedInts, index) ? s.cachedInts->data[index] : 0;
        default:
            return 0;
    }
}

int RM::getValue(int id, int index) {
    ObjectRef array = get(id);
    return getValue(getType(id), array, index);
}

// The type decides how the element is widened: the byte F0 gives -16 as TYPE_BYTES and 240 as
// TYPE_UBYTES. The index counts elements of the whole array, not rows.
int RM::getValue(int type, const ObjectRef& array, int index) {
    switch (type) {
        case TYPE_BYTES: {
            Bytes a(array);
            return inside(a, index) ? a->data[index] : 0;
        }
        case TYPE_UBYTES: {
            Bytes a(array);
            return inside(a, index) ? a->data[index] & 0xff : 0;
        }
        case TYPE_SHORTS: {
            Shorts a(array);
            return inside(a, index) ? a->data[index] : 0;
        }
        case TYPE_USHORTS: {
            Shorts a(array);
            return inside(a, index) ? a->data[index] & 0xffff : 0;
        }
        case TYPE_INTS: {
            Ints a(array);
            return inside(a, index) ? a->data[index] : 0;
        }
        default:
            return 0;
    }
}

// Searches one column from row 0 down and returns the first row that holds the value, or -1.
// Shorts and ints scan the array directly; the other types go through getValue, so an unsigned
// short stored as FFFF matches 65535 and not -1.
int RM::getLink(int id, int column, int value) {
    int height = getHeight(id);
    int width = getWidth(id);
    switch (getType(id)) {
        case TYPE_SHORTS: {
            Shorts a = getShorts(id);
            for (int r = 0; r < height; ++r) {
                int index = column + r * width;
                if (inside(a, index) && a->data[index] == value) {
                    return r;
                }
            }
            return -1;
        }
        case TYPE_INTS: {
            Ints a = getInts(id);
            for (int r = 0; r < height; ++r) {
                int index = column + r * width;
                if (inside(a, index) && a->data[index] == value) {
                    return r;
                }
            }
            return -1;
        }
        default:
            for (int r = 0; r < height; ++r) {
                if (getValue(id, r, column) == value) {
                    return r;
                }
            }
            return -1;
    }
}

// Column 1 of a row links to its first child, column 2 to the next sibling, and a negative link
// ends the chain. If row 0 links to child 3, row 3 to sibling 5 and row 5 to -1, the count for row
// 0 is 2.
int RM::getNumChildren(int id, int row) {
    int child = getValue(id, row, 1);
    // A tree of h rows gives a row fewer than h children; a link outside the
    // table or a longer sibling chain (a cycle) is damaged data: stop there.
    int height = getHeight(id);
    int count = 0;
    while (child >= 0) {
        if (child >= height || count >= height) {
            // With height 0 there is no table and the first link was the default 0, so no damage
            // is logged.
            if (height > 0) {
                platform::Log::write("RM: resource %d: damaged child links from row %d", id, row);
            }
            return count;
        }
        ++count;
        child = getValue(id, child, 2);
    }
    return count;
}

// Writes into the resident array, so readers that share it, the table cache among them, see the
// change; unloading discards it. The value is cut to the element size: 300 stored in a byte
// becomes 44. An index outside the array is ignored.
void RM::setValue(int id, int row, int column, int value) {
    int type = getType(id);
    int index = column + row * getWidth(id);
    ObjectRef array = get(id);
    switch (type) {
        case TYPE_BYTES:
        case TYPE_UBYTES: {
            Bytes a(array);
            if (inside(a, index)) {
                a->data[index] = static_cast<signed char>(value);
            }
            break;
        }
        case TYPE_SHORTS:
        case TYPE_USHORTS: {
            Shorts a(array);
            if (inside(a, index)) {
                a->data[index] = static_cast<short>(value);
            }
            break;
        }
        case TYPE_INTS: {
            Ints a(array);
            if (inside(a, index)) {
                a->data[index] = value;
            }
            break;
        }
        default:
            break;
    }
}

// ---------------------------------------------------------------- LZ

RM::Bytes RM::decompressBytes(const Stream& stream, const Bytes& target) {
    return LZ::decompressBytes(*stream, target);
}

RM::Shorts RM::decompressShorts(const Stream& stream, const Shorts& target) {
    LZ::decompressShorts(*stream, *target);
    return target;
}

RM::Ints RM::decompressInts(const Stream& stream, const Ints& target) {
    LZ::decompressInts(*stream, *target);
    return target;
}

int RM::_LZ_ReadVarSize(const Ints& ret, int firstByte, const Stream& stream) {
    int32_t value = 0;
    int n = LZ::readVarSize(&value, firstByte, *stream);
    (*ret)[0] = value;
    return n;
}

int RM::_LZ_ReadVarSize(const Ints& ret, const Stream& stream) {
    int32_t value = 0;
    int n = LZ::readVarSize(&value, *stream);
    (*ret)[0] = value;
    return n;
}

RM::Ints RM::LZ_RET() {
    return S().LZ_RET;
}

// Treats the shorts as one big-endian run of bytes, where an even i is the high half: i = 3
// replaces the low half of a[1] and keeps the high one.
void RM::writeByteToShorts(const Shorts& a, int i, int b) {
    short& e = (*a)[i >> 1];
    e = (i & 1) == 0 ? static_cast<short>((e & 0x00ff) | ((b & 0xff) << 8))
                     : static_cast<short>((e & 0xff00) | (b & 0xff));
}

// The result is signed: a stored byte FF reads as -1.
int RM::readByteFromShorts(const Shorts& a, int i) {
    short e = (*a)[i >> 1];
    return static_cast<signed char>((i & 1) == 0 ? (e >> 8) : e);
}

void RM::writeByteToInts(const Ints& a, int i, int b) {
    // Byte 0 of an int is its highest: i = 5 is in a[1] at shift 16. The work is done unsigned, so
    // a byte put at shift 24 does not overflow into the sign.
    int shift = 24 - 8 * (i & 3);
    uint32_t e = static_cast<uint32_t>((*a)[i >> 2]);
    e = (e & ~(0xffu << shift)) | (static_cast<uint32_t>(b & 0xff) << shift);
    (*a)[i >> 2] = static_cast<int>(e);
}

int RM::readByteFromInts(const Ints& a, int i) {
    return static_cast<signed char>(static_cast<uint32_t>((*a)[i >> 2]) >> (24 - 8 * (i & 3)));
}

// ---------------------------------------------------------------- utilities

int RM::getShortFromBytes(const Bytes& a, int off) {
    return static_cast<short>(((*a)[off] & 0xff) << 8 | ((*a)[off + 1] & 0xff));
}

int RM::getIntFromBytes(const Bytes& a, int off) {
    uint32_t v = 0;
    for (int k = 0; k < 4; ++k) {
        // Without the cast to uint8_t a negative byte would be sign-extended and set the higher
        // bytes already gathered to ones.
        v = (v << 8) | static_cast<uint8_t>((*a)[off + k]);
    }
    return static_cast<int>(v);
}

// The inverse of getIntFromBytes, highest byte first. Int data in the record stores depends on the
// two agreeing.
void RM::writeIntToBytes(const Bytes& a, int off, int v) {
    for (int k = 0; k < 4; ++k) {
        (*a)[off + k] = static_cast<signed char>(static_cast<uint32_t>(v) >> (24 - 8 * k));
    }
}

int RM::swapIntEndianess(int v) {
    return static_cast<int>(__builtin_bswap32(static_cast<uint32_t>(v)));
}

void RM::getShorts(const Stream& stream, const Shorts& a) {
    readElements(stream, a->data, a->length);
}

void RM::getInts(const Stream& stream, const Ints& a) {
    readElements(stream, a->data, a->length);
}

int RM::getBytes(const Stream& stream, const Bytes& a) {
    return getBytes(stream, a, 0, a->length);
}

// Stops at the end of the data without an exception and returns the position reached, not a count:
// from = 10 with 5 bytes left gives 15. A result below to means that the stream was too short.
int RM::getBytes(const Stream& stream, const Bytes& a, int from, int to) {
    int pos = from;
    while (pos < to) {
        int n = stream->read(a, pos, to - pos);
        if (n < 0) {
            break;
        }
        pos += n;
    }
    return pos;
}

void RM::skipBytes(const Stream& stream, int n) {
    int64_t skipped = 0;
    while (skipped < n) {
        // skip may pass over fewer bytes than asked, so the rest is requested again.
        int64_t step = stream->skip(n - skipped);
        if (step <= 0) {
            // skip may answer 0 for ever at the end: probe with a read.
            if (stream->read() < 0) {
                throw java::io::EOFException();
            }
            // The probing read has consumed one byte.
            step = 1;
        }
        skipped += step;
    }
}

void RM::fill(const Ints& a, int v) {
    std::fill(a->data, a->data + std::max(a->length, 0), v);
}

void RM::fill(const Bytes& a, int v) {
    std::fill(a->data, a->data + std::max(a->length, 0), static_cast<signed char>(v));
}

// The end is exclusive, and an empty or reversed range writes nothing.
void RM::fill(const Ints& a, int from, int to, int v) {
    for (int i = to - 1; i >= from; --i) {
        (*a)[i] = v;
    }
}

void RM::fill(const Bytes& a, int from, int to, int v) {
    for (int i = to - 1; i >= from; --i) {
        (*a)[i] = static_cast<signed char>(v);
    }
}

// Rounds up to whole words, so 33 bits take 2 ints. With set, the unused bits behind n are ones as
// well, which matters to code that compares or counts whole words.
RM::Ints RM::createBitfield(int n, bool set) {
    Ints bits(new JArray<int>((n + 31) / 32));
    if (set) {
        fill(bits, -1);
    }
    return bits;
}

// Bit 37 is bit 5 of word 1.
bool RM::isBitSet(const Ints& bits, int n) {
    return (((*bits)[n >> 5] >> (n & 31)) & 1) != 0;
}

void RM::setBit(const Ints& bits, int n, bool on) {
    uint32_t mask = 1u << (n & 31);
    uint32_t word = static_cast<uint32_t>((*bits)[n >> 5]);
    (*bits)[n >> 5] = static_cast<int>(on ? word | mask : word & ~mask);
}

// Accepts null and swallows a failing close, so cleanup code can call it without hiding the
// failure that it is handling.
void RM::closeInputStream(const JavaPtr<java::io::InputStream>& stream) {
    if (stream == nullptr) {
        return;
    }
    try {
        stream->close();
    } catch (java::lang::Exception&) {
    }
}

void RM::closeOutputStream(const JavaPtr<java::io::OutputStream>& stream) {
    if (stream == nullptr) {
        return;
    }
    try {
        stream->close();
    } catch (java::lang::Exception&) {
    }
}

// ---------------------------------------------------------------- saved data

namespace {

using javax::microedition::rms::RecordEnumeration;
using javax::microedition::rms::RecordStore;

// A store is written back only when its loaded and dirty bits are both set, so marking a store
// that was not read yet does not by itself cause a write.
struct MirrorStatics {
    JavaPtr<RM::Names> storeNames;
    // One blob per store, null when not read or not set.
    JavaPtr<JArray<RM::Bytes>> stores;
    // Bit i: store i is mirrored (read, or set by the game).
    uint32_t rmsLoaded = 0;
    // Bit i: the mirror of store i differs from the store.
    uint32_t rmsDirty = 0;
    // The result of the last store read, write or delete. getRMSError() hands it out and resets
    // it.
    int lastRMSError = RM::RMS_OK;
    // Failure lines already written: a store that fails the same way at every
    // save is named once a run.
    std::set<std::string> linesLogged;
};

StaticHolder<MirrorStatics> mirrorStatics;

MirrorStatics& M() {
    return mirrorStatics.create();
}

// The number must be 0 to 31, since a longer shift is undefined; callers check it first with
// refused() or isStoreNumber().
uint32_t bit(int i) {
    return 1u << i;
}

bool isStoreNumber(int i) {
    return i >= 0 && i < RM::MAX_STORES;
}

// True (and error 3) for a store number outside 0 to 31 or beyond the names.
bool refused(int i) {
    MirrorStatics& m = M();
    // Also refuses each store before initRMS() has run, while both arrays are null.
    if (isStoreNumber(i) && m.storeNames != nullptr && i < m.storeNames->length &&
        m.stores != nullptr && i < m.stores->length) {
        return false;
    }
    platform::Log::write("RM: record store %d: no such store", i);
    m.lastRMSError = RM::RMS_FAILED;
    return true;
}

RM::StringRef nameOf(int i) {
    return (*M().storeNames)[i];
}

// Returns a reference to the array's entry, so assigning to the result changes the mirror.
RM::Bytes& blobOf(int i) {
    return (*M().stores)[i];
}

// Callers get and hand over copies. With a shared array they could change the mirror without its
// dirty bit being set.
RM::Bytes copyOf(const RM::Bytes& a) {
    if (a == nullptr) {
        return nullptr;
    }
    RM::Bytes copy(new JArray<signed char>(a->length));
    std::copy(a->data, a->data + a->length, copy->data);
    return copy;
}

// Null equals just null, so a missing blob and an empty one count as different.
bool sameBytes(const RM::Bytes& a, const RM::Bytes& b) {
    if (a == nullptr || b == nullptr) {
        return a == nullptr && b == nullptr;
    }
    return a->length == b->length && std::equal(a->data, a->data + a->length, b->data);
}

const char* printable(const RM::StringRef& name) {
    return name == nullptr || name->val() == nullptr ? "(null)" : name->val();
}

// Records the code of a failed store operation, with a line on standard error
// (once a run) for the failures that are not a plain missing store.
void fail(int code, const RM::StringRef& name, const char* what) {
    MirrorStatics& m = M();
    m.lastRMSError = code;
    if (code == RM::RMS_MISSING) {
        return;
    }
    const std::string line = std::string("RM: record store ") + printable(name) + ": " + what +
                             " (error " + std::to_string(code) + ")";
    if (m.linesLogged.insert(line).second) {
        platform::Log::write("%s", line.c_str());
    }
}

// What the log says of a write that failed: "full" only when the disk or the
// quota is, otherwise the file and why.
std::string notWritten(const RecordStore::ChangeFailure& failure) {
    if (!failure.failed) {
        return "not written";
    }
    return (failure.full ? "full, not written (" : "not written (") + failure.reason + ")";
}

// Closes the store when the scope ends, whichever way it ends: an open store
// cannot be deleted.
class ClosingStore {
  public:
    ~ClosingStore() {
        if (store == nullptr) {
            return;
        }
        // An exception that left this destructor while another was on its way would end the
        // program.
        try {
            store->closeRecordStore();
        } catch (...) {
        }
    }
    JavaPtr<RecordStore> store;
};

// The id of the store's first record in enumeration order: the record the
// mirror reads and rewrites. The enumeration is destroyed on every path.
int32_t firstRecordId(const JavaPtr<RecordStore>& store) {
    struct Destroying {
        ~Destroying() {
            if (enumeration == nullptr) {
                return;
            }
            try {
                enumeration->destroy();
            } catch (...) {
            }
        }
        JavaPtr<RecordEnumeration> enumeration;
    } scope;
    scope.enumeration = store->enumerateRecords(nullptr, nullptr, false);
    // The caller checks that the store has records first, since an empty enumeration has no next
    // id.
    return scope.enumeration->nextRecordId();
}

}  // namespace

// Needed before the other calls that take a store number. The position of a name is its number,
// and the length of the list limits which numbers are accepted.
void RM::initRMS(const JavaPtr<Names>& names) {
    MirrorStatics& m = M();
    m.storeNames = names;
    m.stores = JavaPtr<JArray<Bytes>>(new JArray<Bytes>(names == nullptr ? 0 : names->length));
}

JavaPtr<RM::Names> RM::getStoreNames() {
    return M().storeNames;
}

// Drops the names and unsaved changes along with the mirror, so initRMS() has to run again before
// a store can be used by number.
void RM::forgetRMS() {
    M() = MirrorStatics();
}

// Reads the store on first use and answers from the mirror afterwards, with a copy. The loaded bit
// is set only after a good read, so a missing or unreadable store is tried again at the next call.
// A store that is already mirrored leaves the error code untouched.
RM::Bytes RM::getRMS(int i, bool markDirty) {
    if (refused(i)) {
        return nullptr;
    }
    MirrorStatics& m = M();
    if ((m.rmsLoaded & bit(i)) == 0) {
        blobOf(i) = getRMSBytes(nameOf(i));
        if (m.lastRMSError == RMS_OK) {
            m.rmsLoaded |= bit(i);
        }
    }
    if (markDirty) {
        m.rmsDirty |= bit(i);
    }
    return copyOf(blobOf(i));
}

RM::Stream RM::getRMS(int i) {
    return getDataInput(getRMS(i, false));
}

RM::Ints RM::getRMSInts(int i) {
    // A present blob is good data whatever an earlier, unread failure left in
    // the error code.
    Bytes blob = getRMS(i, false);
    if (blob == nullptr) {
        return nullptr;
    }
    // Bytes beyond the last full group of four are ignored: a blob of 10 bytes gives 2 ints.
    Ints ints(new JArray<int>(blob->length / 4));
    for (int k = 0; k < ints->length; ++k) {
        (*ints)[k] = getIntFromBytes(blob, 4 * k);
    }
    blobOf(i) = nullptr;
    return ints;
}

void RM::setRMS(int i, const Bytes& data) {
    if (refused(i)) {
        return;
    }
    MirrorStatics& m = M();
    // Compared before the mirror is replaced, so that setting the same bytes again causes no
    // write. An unread store has a null mirror, so data for it counts as a change.
    bool same = sameBytes(blobOf(i), data);
    blobOf(i) = copyOf(data);
    if (!same) {
        m.rmsDirty |= bit(i);
    }
    m.rmsLoaded |= bit(i);
}

void RM::setRMS(int i, const Ints& data) {
    setRMS(i, intsToBytes(data));
}

void RM::saveStore(int i) {
    if (refused(i) || !isDirty(i)) {
        return;
    }
    Bytes blob = blobOf(i);
    // The result comes back through lastRMSError. The dirty bit falls just on success, so a failed
    // save is repeated at the next call.
    writeRMSBytes(nameOf(i), blob);
    // A null mirror writes nothing and so stays dirty.
    if (blob != nullptr && M().lastRMSError == RMS_OK) {
        M().rmsDirty &= ~bit(i);
    }
}

bool RM::isDirty(int i) {
    MirrorStatics& m = M();
    return isStoreNumber(i) && (m.rmsLoaded & m.rmsDirty & bit(i)) != 0;
}

void RM::setStoreDirty(int i) {
    if (!refused(i)) {
        M().rmsDirty |= bit(i);
    }
}

// Reading the code resets it, so a second call returns RMS_OK until another operation fails.
int RM::getRMSError() {
    MirrorStatics& m = M();
    int code = m.lastRMSError;
    m.lastRMSError = RMS_OK;
    return code;
}

// The mirror is cleared only after the store itself is gone; if deletion fails, data and dirty bit
// are kept. A store that did not exist counts as deleted.
void RM::deleteRecordStore(int i) {
    if (refused(i) || !deleteStore(nameOf(i))) {
        return;
    }
    MirrorStatics& m = M();
    blobOf(i) = nullptr;
    m.rmsLoaded &= ~bit(i);
    m.rmsDirty &= ~bit(i);
}

RM::Stream RM::getDataInput(const Bytes& bytes) {
    if (bytes == nullptr) {
        return nullptr;
    }
    return jnew<java::io::DataInputStream>(jnew<java::io::ByteArrayInputStream>(bytes));
}

// Writes four bytes per int, highest first, the layout that getRMSInts() reads back.
RM::Bytes RM::intsToBytes(const Ints& data) {
    if (data == nullptr) {
        return nullptr;
    }
    Bytes bytes(new JArray<signed char>(4 * data->length));
    for (int k = 0; k < data->length; ++k) {
        writeIntToBytes(bytes, 4 * k, (*data)[k]);
    }
    return bytes;
}

// Returns the first record, or null with the reason in lastRMSError. RMS_MISSING covers both an
// absent store and one without records, and is not logged.
RM::Bytes RM::getRMSBytes(const StringRef& name) {
    MirrorStatics& m = M();
    m.lastRMSError = RMS_OK;
    ClosingStore open;
    try {
        // With false, reading does not create a missing store. The holder is declared outside the
        // try, so the store is closed on each way out.
        open.store = RecordStore::openRecordStore(name, false);
        if (open.store == nullptr || open.store->getNumRecords() == 0) {
            fail(RMS_MISSING, name, "no record");
            return nullptr;
        }
        return open.store->getRecord(firstRecordId(open.store));
    } catch (javax::microedition::rms::RecordStoreNotFoundException&) {
        fail(RMS_MISSING, name, "missing");
    } catch (javax::microedition::rms::RecordStoreFullException&) {
        // Opening without create is refused so only for a store file whose
        // header does not read back (the record store logs the file); the
        // code stays the one a full store has.
        fail(RMS_FULL, name, "header damaged, not read");
    } catch (java::lang::Exception&) {
        fail(RMS_FAILED, name, "not read");
    }
    return nullptr;
}

void RM::writeRMSBytes(const StringRef& name, const Bytes& data) {
    M().lastRMSError = RMS_OK;
    // Nothing is written, yet the code says RMS_OK, which is why saveStore() checks the blob for
    // null itself.
    if (data == nullptr) {
        return;
    }
    ClosingStore open;
    try {
        open.store = RecordStore::openRecordStore(name, true);
        // The first save adds a record and later ones replace that record, so repeated saves do
        // not make the store grow by a record each time.
        if (open.store->getNumRecords() == 0) {
            open.store->addRecord(data, 0, data->length);
        } else {
            open.store->setRecord(firstRecordId(open.store), data, 0, data->length);
        }
    } catch (javax::microedition::rms::RecordStoreFullException&) {
        const RecordStore::ChangeFailure failure = RecordStore::lastChangeFailure();
        if (failure.said) {
            M().lastRMSError = RMS_FULL;  // the folder is named once, whatever the store
        } else {
            fail(RMS_FULL, name, notWritten(failure).c_str());
        }
    } catch (java::lang::Exception&) {
        fail(RMS_FAILED, name, "not written");
    }
}

// A null name and a store that does not exist both give true: there is nothing left to delete, and
// the caller may clear its mirror.
bool RM::deleteStore(const StringRef& name) {
    M().lastRMSError = RMS_OK;
    if (name == nullptr) {
        return true;
    }
    try {
        RecordStore::deleteRecordStore(name);
    } catch (javax::microedition::rms::RecordStoreNotFoundException&) {
        // Nothing to delete.
    } catch (java::lang::Exception&) {
        fail(RMS_FAILED, name, "not deleted");
        return false;
    }
    return true;
}

}  // namespace core
