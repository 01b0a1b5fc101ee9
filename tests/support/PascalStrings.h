// Pascal strings (a length byte, then at most 255 bytes) for calls that take them.
#pragma once

#include <cstring>
#include <string>

namespace kztest {

struct PStr {
    // Longer texts are cut at 255 bytes.
    explicit PStr(const std::string& text) {
        const size_t n = text.size() < 255 ? text.size() : 255;
        buf[0] = static_cast<unsigned char>(n);
        std::memcpy(buf + 1, text.data(), n);
    }
    explicit PStr(const char* text) : PStr(std::string(text ? text : "")) {}
    operator const unsigned char*() const { return buf; }
    operator unsigned char*() { return buf; }

    unsigned char buf[256] = {};
};

// Writes the text as a Pascal string into a buffer of 256 bytes (cut at 255).
inline void SetPascal(unsigned char* out, const std::string& text) {
    const size_t n = text.size() < 255 ? text.size() : 255;
    out[0] = static_cast<unsigned char>(n);
    std::memcpy(out + 1, text.data(), n);
}

// The bytes of a Pascal string as a std::string ("" for null).
inline std::string PascalText(const unsigned char* s) {
    return s ? std::string(reinterpret_cast<const char*>(s + 1), s[0]) : std::string();
}

} // namespace kztest
