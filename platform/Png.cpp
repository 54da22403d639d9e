/*
 * Converts between PNG data and RGBA8 pixels in memory, with libpng reporting failure by a longjmp
 * back into the function that called it. Reading loads a whole file and hands its bytes to decode;
 * writing encodes into a vector and passes the finished bytes to AtomicFile. The callbacks find
 * their caller's data through the two pointers libpng carries, one for errors and one for I/O.
 * Both directions keep their vectors in a heap state created before setjmp, which the error branch
 * and the normal path each delete.
 */
#include "platform/Png.h"

#include <png.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <new>

#include "platform/AtomicFile.h"
#include "platform/RegularFile.h"

namespace platform {

namespace {

// The most deflate can shrink data: 1032 bytes into 1.
constexpr uint64_t DEFLATE_MAX_RATIO = 1032;

// A cursor over bytes owned by decode's caller. The read position never passes size, so the
// subtraction in readFromMemory cannot wrap.
struct ReadSource {
    const uint8_t* data;
    size_t size;
    size_t at;
};

struct ErrorSlot {
    char message[256] = "";
};

// libpng does not allow an error handler to return, so this jumps to the setjmp in decode or
// write. The text is copied first, cut to 255 characters.
void onPngError(png_structp png, png_const_charp message) {
    auto* slot = static_cast<ErrorSlot*>(png_get_error_ptr(png));
    std::snprintf(slot->message, sizeof slot->message, "%s", message);
    png_longjmp(png, 1);
}

struct DecodeState {
    Png::Pixels pixels;
    std::vector<png_bytep> rows;
};

void onPngWarning(png_structp, png_const_charp) {}

struct EncodeState {
    std::vector<uint8_t> bytes;
    std::vector<png_bytep> rows;
};

void writeToMemory(png_structp png, png_bytep data, png_size_t count) {
    auto* bytes = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    try {
        bytes->insert(bytes->end(), data, data + count);
    } catch (const std::bad_alloc&) {
        png_error(png, "out of memory");  // no C++ exception may cross libpng
    }
}

void readFromMemory(png_structp png, png_bytep out, png_size_t count) {
    auto* source = static_cast<ReadSource*>(png_get_io_ptr(png));
    // Comparing with what is left avoids overflow in at + count: with size 100 and at 90, a
    // request for 10 is served and one for 11 fails.
    if (count > source->size - source->at) {
        png_error(png, "file ends early");
    }
    std::memcpy(out, source->data + source->at, count);
    source->at += count;
}

}  // namespace

std::optional<Png::Pixels> Png::decode(const uint8_t* data, size_t size, const std::string& name,
                                       std::string& error) {
    // The length test must come first, since png_sig_cmp reads 8 bytes.
    if (size < 8 || png_sig_cmp(data, 0, 8) != 0) {
        error = name + ": not a PNG file";
        return std::nullopt;
    }
    ErrorSlot slot;
    png_structp png =
        png_create_read_struct(PNG_LIBPNG_VER_STRING, &slot, onPngError, onPngWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // A null info covers failure of either creation; the destroy call accepts a null png.
    if (info == nullptr) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        error = name + ": out of memory";
        return std::nullopt;
    }
    ReadSource source{data, size, 0};
    // Locals changed after setjmp lose their value on a longjmp: everything the
    // error path frees hangs off this one pointer, set before it.
    auto* state = new DecodeState();
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        delete state;
        error = name + ": " + slot.message;
        return std::nullopt;
    }
    png_set_user_limits(png, MAX_SIDE, MAX_SIDE);
    png_set_chunk_malloc_max(png, 8 * 1024 * 1024);
    png_set_read_fn(png, &source, readFromMemory);
    png_read_info(png, info);
    png_uint_32 width = png_get_image_width(png, info);
    png_uint_32 height = png_get_image_height(png, info);
    int depth = png_get_bit_depth(png, info);
    int colour = png_get_color_type(png, info);
    // The header's size is checked before anything that size is allocated:
    // against the cap, and against the data there is, which deflate shrinks
    // at most 1032 to 1 (a 69-byte file claiming 4096 x 4096 cannot hold it).
    if (uint64_t(width) * height * 4 > MAX_PIXEL_BYTES) {
        png_error(png, "image too large");
    }
    // Row bytes are still the file's own here, before any transform. A 4096 x 4096 image at 1 bit
    // per pixel has 512-byte rows, 2097152 bytes in all, so it needs at least 2033 bytes of data.
    if (uint64_t(height) * png_get_rowbytes(png, info) > uint64_t(size) * DEFLATE_MAX_RATIO) {
        png_error(png, "image data too short for its size");
    }
    if (depth == 16) {
        png_set_strip_16(png);
    }
    if (colour == PNG_COLOR_TYPE_PALETTE) {
        png_set_palette_to_rgb(png);
    }
    if (colour == PNG_COLOR_TYPE_GRAY && depth < 8) {
        png_set_expand_gray_1_2_4_to_8(png);
    }
    if (png_get_valid(png, info, PNG_INFO_tRNS)) {
        png_set_tRNS_to_alpha(png);
    }
    if (colour == PNG_COLOR_TYPE_GRAY || colour == PNG_COLOR_TYPE_GRAY_ALPHA) {
        png_set_gray_to_rgb(png);
    }
    // Adds an opaque fourth byte only to rows without alpha; alpha from the file or from tRNS is
    // kept.
    png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    // The row pointers below are width * 4 bytes apart, so a longer row would run into the next
    // and past the end of rgba.
    if (png_get_rowbytes(png, info) != size_t(width) * 4) {
        png_error(png, "unexpected row layout");
    }
    state->pixels.width = int(width);
    state->pixels.height = int(height);
    state->pixels.rgba.resize(size_t(width) * height * 4);
    state->rows.resize(height);
    for (png_uint_32 y = 0; y < height; ++y) {
        // These pointers lead into rgba, which must not be resized until reading is done.
        state->rows[y] = state->pixels.rgba.data() + size_t(y) * width * 4;
    }
    png_read_image(png, state->rows.data());
    // Reads on to the end chunk, so a file cut off after its last row still fails.
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    Pixels pixels = std::move(state->pixels);
    delete state;
    return pixels;
}

std::optional<Png::Pixels> Png::read(const std::string& path, std::string& error) {
    std::string bytes;
    if (!RegularFile::readAll(path, bytes, error)) {
        return std::nullopt;
    }
    return decode(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), path, error);
}

bool Png::write(const std::string& path, int width, int height, const uint8_t* rgba,
                std::string& error) {
    if (width <= 0 || height <= 0 || width > MAX_SIDE || height > MAX_SIDE) {
        error = path + ": bad image size";
        return false;
    }
    // Encoded in memory first, so the file is written by the one routine that
    // replaces files whole.
    ErrorSlot slot;
    png_structp png =
        png_create_write_struct(PNG_LIBPNG_VER_STRING, &slot, onPngError, onPngWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    auto* state = new EncodeState();  // see decode on setjmp
    state->rows.resize(size_t(height));
    // The null test precedes setjmp because a null png has no jump buffer.
    if (info == nullptr || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        delete state;
        // The slot is still blank when creation failed without reporting an error.
        error = path + ": " + (slot.message[0] ? slot.message : "out of memory");
        return false;
    }
    png_set_write_fn(png, &state->bytes, writeToMemory, nullptr);
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, PNG_COLOR_TYPE_RGB_ALPHA,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // Fast settings: frames are written by the hundred in test runs.
    png_set_compression_level(png, 1);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y) {
        // libpng's row type is not const, but writing only reads the pixels.
        state->rows[y] = const_cast<png_bytep>(rgba + size_t(y) * width * 4);
    }
    png_write_image(png, state->rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    bool written = AtomicFile::write(path, state->bytes.data(), state->bytes.size(), error);
    delete state;
    return written;
}

}  // namespace platform
