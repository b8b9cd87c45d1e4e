/*
 * Runs libpng's writer into the caller's string. One PngOut serves as both I/O and error pointer,
 * so the callbacks append output to that string and keep a failure's message. EncodePng checks the
 * frame, sets the jump target, then writes; a libpng error jumps back there for cleanup.
 */
#include "platform/PngWrite.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <vector>

namespace {

struct PngOut {
    std::string* bytes;
    char error[200];
};

void PngWriteBytes(png_structp png, png_bytep data, png_size_t size) {
    static_cast<PngOut*>(png_get_io_ptr(png))->bytes->append(reinterpret_cast<char*>(data), size);
}

void PngFlush(png_structp) {}

// libpng's error handler must not return, so the message is copied, cut to 199 characters, before
// the jump.
[[noreturn]] void PngFailed(png_structp png, png_const_charp message) {
    auto* out = static_cast<PngOut*>(png_get_error_ptr(png));
    std::snprintf(out->error, sizeof out->error, "%s", message);
    png_longjmp(png, 1);
}

void PngWarning(png_structp, png_const_charp) {}

} // namespace

bool EncodePng(const ImageFrame& frame, std::string& bytes, std::string& why) {
    bytes.clear();
    // Widening to size_t first keeps the product out of int; 600 x 720 needs 1,728,000 bytes.
    if (frame.width < 1 || frame.height < 1 ||
        frame.pixels.size() < size_t(frame.width) * frame.height * 4) {
        why = "no picture to encode";
        return false;
    }
    PngOut out{&bytes, {}};
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &out, &PngFailed, &PngWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        why = "cannot encode the PNG: out of memory";
        return false;
    }
    // Built before setjmp, so a jump back skips no destructor and the vector is freed on return.
    std::vector<png_bytep> rows(size_t(frame.height));
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        why = std::string("cannot encode the PNG: ") + out.error;
        // Output appended before the error is dropped.
        bytes.clear();
        return false;
    }
    png_set_write_fn(png, &out, &PngWriteBytes, &PngFlush);
    png_set_IHDR(png, info, png_uint_32(frame.width), png_uint_32(frame.height), 8,
                 PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    for (int y = 0; y < frame.height; ++y)
        rows[size_t(y)] = const_cast<png_bytep>(&frame.pixels[size_t(y) * frame.width * 4]);
    png_set_rows(png, info, rows.data());
    png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}
