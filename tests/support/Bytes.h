// Bytes for golden fixtures and file contents: hex texts, files, handles.
#pragma once

#include <kzmac/MacTypes.h>

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

namespace kztest {

using Bytes = std::vector<uint8_t>;

// Hex pairs; white space is ignored and '#' starts a comment to the end of the line. A
// character that is not a hex digit, or an odd count of digits, fails the test and answers
// no bytes.
Bytes Hex(const std::string& text);
// Upper-case pairs separated by spaces: "00 1A FF".
std::string ToHex(const Bytes& bytes);
std::string ToHex(const void* data, size_t count);

Bytes BytesOf(const std::string& text);
std::string StringOf(const Bytes& bytes);

// The whole file; empty when it cannot be read.
Bytes ReadFileBytes(const std::string& path);
std::string ReadFileText(const std::string& path);
// The whole file, or nothing when it does not exist (or cannot be read).
std::optional<Bytes> ReadIfPresent(const std::string& path);
// Replaces the file's contents; false when it cannot be written.
bool WriteFileBytes(const std::string& path, const Bytes& bytes, unsigned mode = 0644);
bool WriteFileText(const std::string& path, const std::string& text, unsigned mode = 0644);

// The bytes a handle holds (none for null or a purged handle), and a new handle holding
// bytes (null when memory runs out).
Bytes HandleBytes(Handle h);
std::string HandleText(Handle h);
Handle NewHandleWith(const Bytes& bytes);
Handle NewHandleWith(const std::string& text);
Handle NewHandleWith(std::initializer_list<uint8_t> bytes);

} // namespace kztest

#ifdef KZ_FIXTURES_DIR
namespace kztest {
// A hex fixture of tests/fixtures/ (relative path), parsed with Hex.
Bytes FixtureHexAt(const std::string& fixturesDir, const std::string& relativePath);
inline Bytes FixtureHex(const std::string& relativePath) {
    return FixtureHexAt(KZ_FIXTURES_DIR, relativePath);
}
} // namespace kztest
#endif
