// The pixels of a PNG file as libpng reads them back, for tests of what was written. Callers
// link libpng.
#pragma once

#include <png.h>

#include <cstdint>
#include <string>
#include <vector>

namespace kztest {

// The file's size and its pixels row by row as 0x00RRGGBB; false when libpng cannot read it.
inline bool ReadPNG(const std::string& path, int* width, int* height,
                    std::vector<uint32_t>& pixels) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
    image.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> bytes(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, bytes.data(), 0, nullptr)) return false;
    *width = static_cast<int>(image.width);
    *height = static_cast<int>(image.height);
    pixels.clear();
    for (size_t i = 0; i + 2 < bytes.size(); i += 3)
        pixels.push_back(uint32_t{bytes[i]} << 16 | uint32_t{bytes[i + 1]} << 8 | bytes[i + 2]);
    return true;
}

} // namespace kztest
