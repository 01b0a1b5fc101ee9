// PNG files of a port's pixels, for tests and for people to look at.
#include <kzmac/Files.h>
#include <kzmac/QDPorts.h>

#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

#include "../os/posix/SharedLibraries.h"
#include "WindowPorts.h"

namespace kzplat {

namespace {

constexpr int kCompressionLevel = 9;

// The libpng functions used here, bound when the first PNG file is written: a program that writes
// none does not load the library.
struct PngCalls {
    decltype(&::png_create_write_struct) png_create_write_struct = nullptr;
    decltype(&::png_create_info_struct) png_create_info_struct = nullptr;
    decltype(&::png_destroy_write_struct) png_destroy_write_struct = nullptr;
    decltype(&::png_set_longjmp_fn) png_set_longjmp_fn = nullptr;
    decltype(&::png_init_io) png_init_io = nullptr;
    decltype(&::png_set_compression_level) png_set_compression_level = nullptr;
    decltype(&::png_set_filter) png_set_filter = nullptr;
    decltype(&::png_set_IHDR) png_set_IHDR = nullptr;
    decltype(&::png_write_info) png_write_info = nullptr;
    decltype(&::png_write_image) png_write_image = nullptr;
    decltype(&::png_write_end) png_write_end = nullptr;
    // Every function was found; otherwise no file is written.
    bool complete = false;
};

// Bound once, on first use, and unchanged after.
const PngCalls& Png() {
    static const PngCalls calls = [] {
        PngCalls bound;
        const os::SharedLibrary library(KZ_PNG_SONAME);
        bound.complete =
            library.Bind(bound.png_create_write_struct, "png_create_write_struct") &&
            library.Bind(bound.png_create_info_struct, "png_create_info_struct") &&
            library.Bind(bound.png_destroy_write_struct, "png_destroy_write_struct") &&
            library.Bind(bound.png_set_longjmp_fn, "png_set_longjmp_fn") &&
            library.Bind(bound.png_init_io, "png_init_io") &&
            library.Bind(bound.png_set_compression_level, "png_set_compression_level") &&
            library.Bind(bound.png_set_filter, "png_set_filter") &&
            library.Bind(bound.png_set_IHDR, "png_set_IHDR") &&
            library.Bind(bound.png_write_info, "png_write_info") &&
            library.Bind(bound.png_write_image, "png_write_image") &&
            library.Bind(bound.png_write_end, "png_write_end");
        return bound;
    }();
    return calls;
}

// libpng reports errors through longjmp; the writing stays in this one function, whose only
// objects are trivially destructible or made before the jump point.
bool WriteRows(std::FILE* file, int32_t width, int32_t height, std::vector<png_bytep>& rows) {
    const PngCalls& lib = Png();
    if (!lib.complete) return false;
    png_structp png = lib.png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png) return false;
    png_infop info = lib.png_create_info_struct(png);
    if (!info) {
        lib.png_destroy_write_struct(&png, nullptr);
        return false;
    }
    // What png_jmpbuf gives, through the bound function.
    if (setjmp(*lib.png_set_longjmp_fn(png, longjmp, sizeof(jmp_buf)))) {
        lib.png_destroy_write_struct(&png, &info);
        return false;
    }
    lib.png_init_io(png, file);
    lib.png_set_compression_level(png, kCompressionLevel);
    lib.png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    lib.png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height),
                     8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_BASE,
                     PNG_FILTER_TYPE_BASE);
    lib.png_write_info(png, info);
    lib.png_write_image(png, rows.data());
    lib.png_write_end(png, nullptr);
    lib.png_destroy_write_struct(&png, &info);
    return true;
}

} // namespace

OSErr WritePortPNG(CGrafPtr port, const char* path) {
    if (!path) return paramErr;
    raster::Surface s;
    if (!ports::PortPixels(port, s)) return paramErr;
    const int32_t width = s.bounds.right - s.bounds.left;
    const int32_t height = s.bounds.bottom - s.bounds.top;
    std::vector<uint8_t> bytes;
    std::vector<png_bytep> rows;
    try {
        bytes.resize(static_cast<size_t>(width) * height * 3);
        rows.resize(static_cast<size_t>(height));
    } catch (...) {
        return memFullErr;
    }
    for (int32_t y = 0; y < height; ++y) {
        uint8_t* row = bytes.data() + static_cast<size_t>(y) * width * 3;
        rows[static_cast<size_t>(y)] = row;
        for (int32_t x = 0; x < width; ++x) {
            const uint32_t pixel = s.Get(s.bounds.left + x, s.bounds.top + y);
            row[3 * x] = static_cast<uint8_t>(pixel >> 16);
            row[3 * x + 1] = static_cast<uint8_t>(pixel >> 8);
            row[3 * x + 2] = static_cast<uint8_t>(pixel);
        }
    }
    // Written beside the target and renamed over it, so that a failure leaves any file
    // already at path as it was.
    std::string temp;
    try {
        temp = std::string(path) + ".XXXXXX";
    } catch (...) {
        return memFullErr;
    }
    const int fd = mkstemp(temp.data());
    if (fd < 0) return ioErr;
    std::FILE* file = fdopen(fd, "wb");
    if (!file) {
        close(fd);
        unlink(temp.c_str());
        return ioErr;
    }
    const bool written = WriteRows(file, width, height, rows);
    const bool closed = std::fclose(file) == 0;
    if (!written || !closed || std::rename(temp.c_str(), path) != 0) {
        unlink(temp.c_str());
        return ioErr;
    }
    return noErr;
}

} // namespace kzplat
