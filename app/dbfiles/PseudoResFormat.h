// The stored layout of a pseudo resource file: the structure file (and its companion) keeps its
// typed resources in its data fork, with a block allocator of its own.
//
// All offsets count bytes from the start of the data fork; integers are two's complement. A file
// is written wholly in one byte order: big-endian ("native") or little-endian ("swapped"); in a
// swapped file every integer field below is stored byte-reversed and each resource's data is
// converted by its type (PseudoResSwap.h).
//
// Blocks: the file is cut into 64-byte blocks, block n covering bytes 64n to 64n + 63. Space is
// handed out in whole blocks. The used end is a multiple of 64; bytes past it carry nothing.
//
// Header (PseudoResFileHeader, block 0, 36 of its 64 bytes defined):
//    0  4  version 'DDUU' … 'DDUY' (new files 'DDUX')
//    4  4  used end
//    8  4  map offset
//   12  4  allocation table offset
//   16  4  map size (bytes of the map's content)
//   20  4  flags: bit 0 in use
//   24  4  magic 'Mgic'; a header without it keeps no flags (taken as 0)
//   28  8  reserved, 0
// Byte-order probe: the first four bytes read big-endian lie in 'DDUU'..'DDUY' for a native
// file; otherwise the header is taken as swapped and reversed field by field; a version still
// out of range is no pseudo resource file.
//
// Allocation bitmap pages: 512 bytes, 4096 bits, one per block of 256 KB of file: the bit of
// block b is bit (b mod 8), from the least significant, of byte (b mod 4096) / 8 of page
// b / 4096; 1 is in use. A page occupies 8 blocks of its own wherever the allocation table
// says (page 0 of a new file at 4160; pages added later at multiples of 512). Pages are byte
// arrays and are never swapped.
//
// Allocation table: one 32-bit offset per page, page 0 first, ceil(used end / 262144) entries;
// its region is 4096 bytes at offset 64 in a new file and moves once, to a region of 32768
// bytes, when the table has 1023 entries or more.
//
// Resource map: at the map offset, map size bytes; its region is the map size rounded up to a
// multiple of 1024. Type count T (2), then T type lists: entry count n (2), type (4), n entries
// of 20 bytes (PseudoResMapEntry). Map size = 2 + sum of (6 + 20 n).
//
// Map entry (PseudoResMapEntry):
//    0  4  reserved, 0 on disk (the data handle in memory)
//    4  4  offset of the data block
//    8  4  block size: data length + 8; 0 for an entry without data
//   12  2  attributes: only 0x2000 changed, 0x0800 scrambled and 0x0400 key variant are kept
//          from one opening to the next
//   14  2  id
//   16  4  date, seconds since 1904 local; -1 unknown (the time of opening when read)
//
// Data block: marker 0x4446 (2), type (4), id (2), then block size - 8 bytes of data (in a
// swapped file converted by type; for a scrambled resource the scrambled image).
//
// Names live in resource 'NAM#' 128 of the same file: group count G (4), then per group: type
// (4), record count c (4), c records of 34 bytes: id (2) and a 32-byte length-prefixed name of
// at most 31 characters.
//
// A new file is 6208 bytes: header (used end 5696, map 4672, allocation table 64, map size 2),
// the allocation table region 64..4159 (first entry 4160), bitmap page 0 at 4160 with blocks
// 0 to 88 in use, the map region 4672..5695 (type count 0), and 512 zero bytes past the used end.
#pragma once

#include <kzmac/MacTypes.h>

#include <cstdint>

constexpr int32_t kPseudoBlockSize = 64;
constexpr int32_t kPseudoHeaderSize = 36;
constexpr int32_t kPseudoHeaderBlockSize = 64;

constexpr uint32_t kPseudoVersionFirst = 0x44445555; // 'DDUU'
constexpr uint32_t kPseudoVersionLast = 0x44445559;  // 'DDUY'
constexpr uint32_t kPseudoVersionNew = 0x44445558;   // 'DDUX'
constexpr uint32_t kPseudoMagic = 0x4D676963;        // 'Mgic'
constexpr uint32_t kPseudoFlagInUse = 1;

constexpr int32_t kPseudoPageBytes = 512;
constexpr int32_t kPseudoBlocksPerPage = kPseudoPageBytes * 8;
constexpr int32_t kPseudoBytesPerPage = kPseudoBlocksPerPage * kPseudoBlockSize; // 256 KB
// A page in memory: its 512 bytes, a byte whose bit 0 marks it changed, a spare byte.
constexpr int32_t kPseudoPageRecordSize = kPseudoPageBytes + 2;
constexpr int32_t kPseudoPageChangedByte = kPseudoPageBytes;
// Pages start at multiples of this when they are added.
constexpr int32_t kPseudoPageAlignment = 512;

constexpr int32_t kPseudoFirstAllocTableOffset = 64;
constexpr int32_t kPseudoFirstAllocTableRegion = 4096;  // 1024 entries
constexpr int32_t kPseudoMovedAllocTableRegion = 32768; // 8192 entries, 2 GB of file
constexpr int32_t kPseudoAllocTableMoveCount = 1023;
// Offsets are signed 32-bit numbers and the largest table holds 8192 entries.
constexpr int32_t kPseudoMaxPages = kPseudoMovedAllocTableRegion / 4;

constexpr int32_t kPseudoMapRounding = 1024;
constexpr int32_t kPseudoMapEntrySize = 20;
constexpr int32_t kPseudoTypeListHeaderSize = 6;
constexpr int32_t kPseudoEmptyMapSize = 2;

constexpr uint16_t kPseudoBlockMarker = 0x4446; // "DF"
constexpr int32_t kPseudoBlockHeaderSize = 8;

// Attribute word: in-memory state, and the three bits kept on disk.
constexpr uint16_t kPseudoAttrLocked = 0x8000;
constexpr uint16_t kPseudoAttrPurge = 0x4000;
constexpr uint16_t kPseudoAttrChanged = 0x2000;
constexpr uint16_t kPseudoAttrFresh = 0x1000;
constexpr uint16_t kPseudoAttrScrambled = 0x0800;
constexpr uint16_t kPseudoAttrKeyVariant = 0x0400;
constexpr uint16_t kPseudoAttrCounterMask = 0x03FF;
constexpr uint16_t kPseudoAttrKeptOnDisk = 0x2C00;
// The access counter after data is read from the file.
constexpr uint16_t kPseudoCounterLoaded = 254;

constexpr uint32_t kPseudoUnknownDate = 0xFFFFFFFF;

// The layout of a new file.
constexpr int32_t kPseudoNewPage0Offset = 4160;
constexpr int32_t kPseudoNewMapOffset = 4672;
constexpr int32_t kPseudoNewUsedEnd = 5696;
constexpr int32_t kPseudoNewFileSize = 6208;
// A position below used end + this may be made by lengthening the file with zeros.
constexpr int32_t kPseudoExtendSlack = 512;

// Names.
constexpr ResType kPseudoNamesType = 0x4E414D23; // 'NAM#'
constexpr int16_t kPseudoNamesId = 128;
constexpr int32_t kPseudoNameFieldSize = 32;
constexpr int32_t kPseudoNameMaxLength = 31;
constexpr int32_t kPseudoNameRecordSize = 2 + kPseudoNameFieldSize;
constexpr int32_t kPseudoNameGroupHeaderSize = 8;

// The 36 defined bytes of block 0, as values.
struct PseudoResFileHeader {
    uint32_t version = 0;
    int32_t usedEnd = 0;
    int32_t mapOffset = 0;
    int32_t allocTableOffset = 0;
    int32_t mapSize = 0;
    uint32_t flags = 0;
    uint32_t magic = 0;
    uint32_t reserved[2] = {0, 0};
};

// One map entry, as values.
struct PseudoResMapEntry {
    uint32_t handle = 0; // 32-bit reference of the data handle (memory only)
    int32_t offset = 0;
    int32_t blockSize = 0;
    uint16_t attributes = 0;
    int16_t id = 0;
    uint32_t date = 0;
};

constexpr bool IsPseudoVersion(uint32_t version) {
    return version >= kPseudoVersionFirst && version <= kPseudoVersionLast;
}

// Reads the 36 header bytes: native is set when they are big-endian. False when the version is
// outside the range in both orders.
bool LoadPseudoResFileHeader(const uint8_t* bytes, PseudoResFileHeader* header, bool* native);
// Writes the 36 header bytes in the given order.
void StorePseudoResFileHeader(const PseudoResFileHeader& header, uint8_t* bytes, bool bigEndian);

PseudoResMapEntry LoadPseudoResMapEntry(const uint8_t* bytes, bool bigEndian);
void StorePseudoResMapEntry(const PseudoResMapEntry& entry, uint8_t* bytes, bool bigEndian);

// Bytes of a map of these type lists, and of its region on disk.
constexpr int64_t PseudoMapRegionSize(int64_t mapSize) {
    return (mapSize + kPseudoMapRounding - 1) / kPseudoMapRounding * kPseudoMapRounding;
}
// Bitmap pages a file of this used end has.
constexpr int32_t PseudoPageCount(int64_t usedEnd) {
    return static_cast<int32_t>((usedEnd + kPseudoBytesPerPage - 1) / kPseudoBytesPerPage);
}
// Blocks a run of length bytes takes.
constexpr int64_t PseudoBlockCount(int64_t length) {
    return (length + kPseudoBlockSize - 1) / kPseudoBlockSize;
}

// The bytes of a new file, kPseudoNewFileSize of them, in big-endian order.
void BuildNewPseudoResFile(uint8_t* bytes);
