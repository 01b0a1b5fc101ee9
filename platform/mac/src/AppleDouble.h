// AppleDouble v2 companions ("._" + name beside the file): Finder information, the resource fork
// and the file dates. Internal to the stand-in layer; the Resource Manager reads and writes the
// resource fork through ReadResourceFork/WriteResourceFork.
//
// Layout (every number big-endian; offsets in bytes):
//   header, 26 bytes at 0: magic 0x00051607 (4), version 0x00020000 (4), filler (16, zeros
//     written, not read), number of entries (2).
//   descriptors, 12 bytes each, right after the header: entry id (4), offset of the entry's
//     bytes from the start of the file (4), their length (4).
//   entry 9, Finder information: 32 bytes, FInfo then FXInfo as the File Manager stores them;
//     bytes past 32 that another writer left are kept.
//   entry 2, the resource fork: the bytes of a standard resource fork (ResourceFormat.h).
//   entry 8, file dates: creation, modification, backup, access (4 each), signed seconds from
//     2000-01-01 GMT, INT32_MIN for "not known".
//   other entries are kept as found and written back after these three.
// Rules (Parse refuses a companion that breaks one, which reads as ioErr): the magic and the
// version match; the descriptors fit the file; every entry's offset plus length stays inside
// the file. Written companions hold entries 9, 2, 8 in that order, packed after the
// descriptors, and always replace the old companion whole (a new file renamed over it).
#pragma once

#include <kzmac/MacTypes.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace kzplat::appledouble {

enum : uint32_t { kMagic = 0x00051607u, kVersion2 = 0x00020000u };
enum : uint32_t { kEntryResourceFork = 2, kEntryFileDates = 8, kEntryFinderInfo = 9 };
constexpr size_t kHeaderSize = 26;
constexpr size_t kDescriptorSize = 12;
constexpr size_t kFinderInfoSize = 32;
constexpr size_t kFileDatesSize = 16;
// File dates count seconds from 2000-01-01 GMT; this one means "not known".
constexpr int32_t kUnknownDate = INT32_MIN;
// Seconds from 1904-01-01 to 2000-01-01.
constexpr int64_t kSeconds1904To2000 = 3029529600;

struct Entry {
    uint32_t id = 0;
    std::vector<uint8_t> bytes;
};

struct Companion {
    bool hasFinderInfo = false;
    uint8_t finderInfo[kFinderInfoSize] = {}; // FInfo + FXInfo, big-endian as stored
    std::vector<uint8_t> finderInfoTail;      // bytes past the 32 that another writer left
    bool hasResourceFork = false;
    std::vector<uint8_t> resourceFork;
    bool hasDates = false;
    int32_t createDate = kUnknownDate;
    int32_t modifyDate = kUnknownDate;
    int32_t backupDate = kUnknownDate;
    int32_t accessDate = kUnknownDate;
    std::vector<Entry> others; // unknown entries, kept as found

    bool Empty() const { return !hasFinderInfo && !hasResourceFork && !hasDates && others.empty(); }
};

// False when the bytes are not a well-formed AppleDouble v2 file.
bool Parse(const uint8_t* bytes, size_t count, Companion& out);
// Entries 9, 2 and 8 (those present), then the unknown ones, right after the descriptors.
std::vector<uint8_t> Build(const Companion& c);

std::string CompanionPath(const std::string& filePath);
bool IsCompanionName(const std::string& name);
// The longest name a file system item may have, in bytes.
constexpr size_t kMaxNameBytes = 255;
// Whether the file's name leaves room for its companion's "._" (a name of 254 or 255 bytes has
// no companion: reading one finds none, writing one answers -37).
bool HasRoomForCompanion(const std::string& filePath);

// A missing companion reads as empty; a malformed one answers ioErr.
OSErr Read(const std::string& filePath, Companion& out);
// Writes (or, when empty, removes) the companion; the old one stays when the write fails.
OSErr Write(const std::string& filePath, const Companion& c);

// Entry 2 of the companion of the file at this POSIX path: a missing companion or entry reads
// as an empty fork. Writing keeps the other entries.
OSErr ReadResourceFork(const std::string& filePath, std::vector<uint8_t>& out);
OSErr WriteResourceFork(const std::string& filePath, const std::vector<uint8_t>& bytes);

} // namespace kzplat::appledouble
