/*
 * Converts between byte vectors, hex text, strings, files and Memory Manager handles for the
 * tests. The text variants go through the byte variants, so both treat missing files and empty
 * handles alike. Malformed hex and a missing fixture are reported as test failures here, while
 * file and handle errors are left to the caller through the returned value.
 */
#include "Bytes.h"

#include <gtest/gtest.h>
#include <kzmac/MacMemory.h>

#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

namespace kztest {

Bytes Hex(const std::string& text) {
    Bytes out;
    // Holds the high digit of an unfinished pair, or -1 between pairs. Blanks and comments leave
    // it alone, so "1 A" gives the single byte 0x1A.
    int pending = -1;
    bool comment = false;
    for (char c : text) {
        if (c == '\n') comment = false;
        if (comment || c == ' ' || c == '\t' || c == '\r' || c == '\n') continue;
        if (c == '#') {
            comment = true;
            continue;
        }
        const int d = c >= '0' && c <= '9'   ? c - '0'
                      : c >= 'a' && c <= 'f' ? c - 'a' + 10
                      : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                             : -1;
        if (d < 0) {
            ADD_FAILURE() << "bad hex character '" << c << "'";
            return {};
        }
        if (pending < 0) {
            pending = d;
        } else {
            // For "1A" the pending digit is 1 and d is 10, which gives 1 * 16 + 10 = 26.
            out.push_back(static_cast<uint8_t>(pending * 16 + d));
            pending = -1;
        }
    }
    if (pending >= 0) {
        ADD_FAILURE() << "odd number of hex digits";
        return {};
    }
    return out;
}

std::string ToHex(const void* data, size_t count) {
    static const char kDigits[] = "0123456789ABCDEF";
    const auto* p = static_cast<const uint8_t*>(data);
    std::string out;
    for (size_t i = 0; i < count; ++i) {
        if (i) out += ' ';
        out += kDigits[p[i] >> 4];
        out += kDigits[p[i] & 15];
    }
    return out;
}

std::string ToHex(const Bytes& bytes) {
    return ToHex(bytes.data(), bytes.size());
}

Bytes BytesOf(const std::string& text) {
    return Bytes(text.begin(), text.end());
}

std::string StringOf(const Bytes& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

Bytes ReadFileBytes(const std::string& path) {
    // A stream that did not open reads as empty, so this cannot tell a missing file from an empty
    // one; ReadIfPresent can.
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string ReadFileText(const std::string& path) {
    return StringOf(ReadFileBytes(path));
}

std::optional<Bytes> ReadIfPresent(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool WriteFileBytes(const std::string& path, const Bytes& bytes, unsigned mode) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // Closed whether or not the write succeeded, so the file is not left open. Closing also
    // flushes the buffer, so a full disk may show only here.
    const bool closed = std::fclose(f) == 0;
    // The mode is set explicitly because the one fopen gives depends on the umask, and an existing
    // file would keep its old one.
    return ok && closed && ::chmod(path.c_str(), mode) == 0;
}

bool WriteFileText(const std::string& path, const std::string& text, unsigned mode) {
    return WriteFileBytes(path, BytesOf(text), mode);
}

Bytes HandleBytes(Handle h) {
    // A purged handle is itself valid but its master pointer is null, so both levels are tested
    // before the bytes are read.
    if (!h || !*h) return {};
    const auto* p = reinterpret_cast<const uint8_t*>(*h);
    return Bytes(p, p + GetHandleSize(h));
}

std::string HandleText(Handle h) {
    return StringOf(HandleBytes(h));
}

Handle NewHandleWith(const Bytes& bytes) {
    Handle h = NewHandle(static_cast<Size>(bytes.size()));
    if (h && !bytes.empty()) std::memcpy(*h, bytes.data(), bytes.size());
    return h;
}

Handle NewHandleWith(const std::string& text) {
    return NewHandleWith(BytesOf(text));
}

Handle NewHandleWith(std::initializer_list<uint8_t> bytes) {
    return NewHandleWith(Bytes(bytes));
}

Bytes FixtureHexAt(const std::string& fixturesDir, const std::string& relativePath) {
    const std::string text = ReadFileText(fixturesDir + "/" + relativePath);
    // An empty fixture file is reported as missing too, since both read as empty text.
    if (text.empty()) {
        ADD_FAILURE() << "missing fixture " << relativePath;
        return {};
    }
    return Hex(text);
}

} // namespace kztest
