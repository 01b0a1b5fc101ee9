// The data file's fixed layout: data addresses, the 64-byte header, the segment table, the
// table directory and the allocation bitmap pages.
//
// Byte order: every 16- and 32-bit field of the data file and of its segment files is in the
// order of the machine that created the data file; bytes and strings are stored as they are.
// The records below are converted between that order and the host's by swap templates 44
// (header), 45 (segment table entry), 46 (directory header) and 48 (directory with entries).
// The Load/Store functions here read and write the host-order form, field by field.
//
// Data address: a signed 32-bit number. Bits 6 and up hold a byte offset inside a segment file
// (a multiple of 64), the low 6 bits the 0-based segment index; address = offset + segment
// number - 1. -1 is no address. A negative address, or a segment index not below the segment
// count, is invalid.
//
// Segment 1 (the data file), block size B (128, or 64 in an older segment 1):
//   0        64 bytes     DataFileHeader
//   64       B - 64       unused rest of block 0
//   B        512          reserved
//   B + 512  16,384       bitmap page table: 4096 data addresses, one per bitmap page
//   B+16,896 512          first allocation bitmap page
//   next block boundary   segment table: count x 326 bytes, rounded up to blocks
//   next block boundary   table directory: 42 + 32 x tables, rounded up to blocks
//   then                  allocated space
// A new one-segment file (B = 128): bitmap page table 640, first bitmap page 17,024, segment
// table 17,536, table directory 17,920, segment end 18,048, blocks 0 to 140 in use.
//
// Segment files 2 to 64 (B = 128): 0 the segment number (16-bit), 512 the bitmap page table,
// 16,896 the first bitmap page (data address 16,896 + number - 1), 17,408 allocated space; a
// new segment ends at 17,408 with blocks 0 to 135 in use.
//
// DataFileHeader (64 bytes): 0 byte-order mark (int32, -1 in the writer's order, always
// negative), 4 consistency state (byte: 0, 6, 7, 8), 5 unused byte, 6 reserved (int16, -1),
// 8 table directory address, 12 segment count (int32, 1 to 64), 16 segment table address (-1
// until placed), 20 open state (int16, 1), 22 format version (int16, 3; 0 to 2 are older
// formats), 24 preferences size (int32), 28 preferences address (-1: none), 32 eight reserved
// 32-bit words kept as they are.
//
// SegmentTableEntry (326 bytes, one per segment in segment order): 0 segment end (int32, the
// first free byte after the highest allocated block), 40 path (length-byte string in 256
// bytes), 300 block size (int32, 64 or 128), 304 block shift (int16, 6 or 7), 322 maximum size
// (int32, 0 or less: no limit); every other byte 0.
//
// TableDirectory: a 42-byte header, then one 32-byte TableDirectoryEntry per table (table n at
// 42 + 32 x (n - 1)). Header: 0 table count (int16), 2 index table address, 6 index count
// (int16), 8 identity stamp (32-bit), 12 sort order (int16), 14 change counter (two 32-bit
// words, high first), 22 unused 32-bit, 26 renew flag (byte), 27 unchanged flag (byte), 28
// unused 16-bit, 30 twelve unused bytes. Entry: 0 record slots (int32), 4 address directory
// address, 8 address page count (int32), 12 free chain head (int32, 17,000,000 = empty), 16
// record count (int32), 20 segment selector (int32, low 16 bits used, 0 = any), 24 changed
// (byte), 25 unused byte, 26 unused 16-bit, 28 unused 32-bit.
//
// AllocationBitmapPage (512 bytes): bit k (least significant first) of byte j is block
// 8j + k of the page's range; page p covers blocks 4096p to 4096p + 4095; set = in use. A
// segment of end E has ((E + B - 1) / B + 4095) / 4096 pages; only that many entries of its
// bitmap page table are meaningful.
//
// Rules (checked by CheckDataFileLayout, DataFileContext.h):
//   H1 the mark is negative, the version 0 to 3, the segment count 1 to 64.
//   H2 the table directory, segment table and preferences addresses are -1 or valid.
//   S1 segment 1 has B/shift 128/7 or 64/6; every other segment 128/7.
//   S2 a segment's end lies between 0 and 2,147,479,552, so it needs at most 4096 bitmap pages.
//   D1 the directory holds exactly 42 + 32 x table count bytes, the table count is not negative.
//   D2 an entry's slots, page count (at most 4096) and record count are not negative, its
//      record count is at most its slots, and its free chain head is 17,000,000 or a slot.
#pragma once

#include <kzmac/MacTypes.h>

#include <cstdint>

using DataAddress = int32_t;

constexpr DataAddress kNoDataAddress = -1;
constexpr int32_t kMaxDataSegments = 64;
// The low bits of an address that hold the segment index.
constexpr int32_t kSegmentIndexMask = 63;

// The segment index of a valid address; the caller has checked that it is not negative.
constexpr int32_t DataAddressSegmentIndex(DataAddress address) {
    return address & kSegmentIndexMask;
}
// The byte offset inside the segment file.
constexpr int32_t DataAddressOffset(DataAddress address) {
    return address & ~kSegmentIndexMask;
}
// Offset: a multiple of 64; number: 1 to 64.
constexpr DataAddress MakeDataAddress(int32_t offset, int32_t segmentNumber) {
    return offset + segmentNumber - 1;
}
// Not negative and naming one of count segments.
constexpr bool IsValidDataAddress(DataAddress address, int32_t segmentCount) {
    return address >= 0 && DataAddressSegmentIndex(address) < segmentCount;
}

// Blocks.
constexpr int32_t kBlockSize128 = 128;
constexpr int32_t kBlockShift128 = 7;
constexpr int32_t kBlockSize64 = 64;
constexpr int32_t kBlockShift64 = 6;
// A segment never uses more bytes than this (2^31 - 4096).
constexpr int32_t kMaxSegmentEnd = 2147479552;

// Allocation bitmaps.
constexpr int32_t kBitmapPageSize = 512;
constexpr int32_t kBlocksPerBitmapPage = 4096;
constexpr int32_t kMaxBitmapPages = 4096;
constexpr int32_t kBitmapPageTableSize = kMaxBitmapPages * 4;

// Segment 1.
constexpr int32_t kDataFileHeaderSize = 64;
constexpr int32_t kSegment1ReservedSize = 512;
// Offsets from the block size B.
constexpr int32_t BitmapPageTableOffset1(int32_t blockSize) {
    return blockSize + kSegment1ReservedSize;
}
constexpr int32_t FirstBitmapPageOffset1(int32_t blockSize) {
    return BitmapPageTableOffset1(blockSize) + kBitmapPageTableSize;
}

// Segments 2 to 64.
constexpr int32_t kSegmentNumberSize = 2;
constexpr int32_t kSegmentBitmapPageTableOffset = 512;
constexpr int32_t kSegmentFirstBitmapPageOffset = 16896;
constexpr int32_t kNewSegmentEnd = 17408;
// A new segment file is first written as 18 blocks of 1024 zero bytes.
constexpr int32_t kSegmentZeroFillBlock = 1024;
constexpr int32_t kSegmentZeroFillBlocks = 18;

// Header values.
constexpr int32_t kNativeByteOrderMark = -1;
constexpr int16_t kCurrentFormatVersion = 3;
constexpr int16_t kMaxFormatVersion = 3;
constexpr int16_t kHeaderReservedWord = -1;
constexpr int16_t kOpenStateOpened = 1;
constexpr int32_t kHeaderReservedWords = 8;

// Consistency states.
constexpr uint8_t kStateConsistent = 0;
constexpr uint8_t kStateFlushing = 6;
constexpr uint8_t kStateFlushingInCommit = 7;
constexpr uint8_t kStateFlushedInCommit = 8;

// Segment table.
constexpr int32_t kSegmentTableEntrySize = 326;

// Table directory.
constexpr int32_t kTableDirectoryHeaderSize = 42;
constexpr int32_t kTableDirectoryEntrySize = 32;
constexpr int32_t kFreeChainEnd = 17000000;
// A table's record address directory: 4096 address page addresses.
constexpr int32_t kAddressDirectorySize = 16384;
constexpr int32_t kMaxAddressPages = 4096;

// Swap templates of these records.
constexpr int16_t kSwapTemplateDataFileHeader = 44;
constexpr int16_t kSwapTemplateSegmentTableEntry = 45;
constexpr int16_t kSwapTemplateDirectoryHeader = 46;
constexpr int16_t kSwapTemplateDirectory = 48;

struct DataFileHeader {
    int32_t fByteOrderMark = kNativeByteOrderMark;
    uint8_t fConsistencyState = kStateConsistent;
    uint8_t fUnused5 = 0;
    int16_t fReserved6 = kHeaderReservedWord;
    DataAddress fTableDirectory = kNoDataAddress;
    int32_t fSegmentCount = 0;
    DataAddress fSegmentTable = kNoDataAddress;
    int16_t fOpenState = kOpenStateOpened;
    int16_t fFormatVersion = kCurrentFormatVersion;
    int32_t fPreferencesSize = 0;
    DataAddress fPreferences = kNoDataAddress;
    uint32_t fReserved[kHeaderReservedWords] = {};
};

// 64 bytes in host order.
void LoadDataFileHeader(const uint8_t* bytes, DataFileHeader* header);
void StoreDataFileHeader(const DataFileHeader& header, uint8_t* bytes);

// Decides the byte order of a header as read from the file (64 bytes), converts it in place
// to host order when it is the other order, and loads it. 0, or 3 (not a data file: a mark of
// 0 or more, or a version outside 0 to 3). A mark of -1 reads alike in both orders: then a
// version 1 to 3 as read means the host's order, a version 0 as read lets the segment count
// (1 to 64 as read) decide, and anything else means the other order.
[[nodiscard]] OSErr DecodeDataFileHeader(uint8_t* bytes, DataFileHeader* header, bool* native);

struct SegmentTableEntry {
    int32_t fEnd = 0;
    Str255 fPath = {0};
    int32_t fBlockSize = kBlockSize128;
    int16_t fBlockShift = kBlockShift128;
    int32_t fMaximumSize = 0;
};

// 326 bytes in host order; the store zero-fills the entry first.
void LoadSegmentTableEntry(const uint8_t* bytes, SegmentTableEntry* entry);
void StoreSegmentTableEntry(const SegmentTableEntry& entry, uint8_t* bytes);

// Whether segment number (1 to 64) may have this block size and shift: 128/7, or 64/6 for
// segment 1.
bool IsAcceptedBlockSize(int32_t segmentNumber, int32_t blockSize, int32_t blockShift);

// Bitmap pages needed by a segment end, computed without overflow; more than 4096 when the
// end cannot be described.
int64_t BitmapPageCount(int64_t end, int32_t blockSize);

struct TableDirectoryHeader {
    int16_t fTableCount = 0;
    DataAddress fIndexTable = kNoDataAddress;
    int16_t fIndexCount = 0;
    uint32_t fIdentityStamp = 0;
    int16_t fSortOrder = 0;
    uint32_t fChangeHigh = 0;
    uint32_t fChangeLow = 0;
    uint8_t fRenew = 0;
    uint8_t fUnchanged = 1;
};

struct TableDirectoryEntry {
    int32_t fRecordSlots = 0;
    DataAddress fAddressDirectory = 0;
    int32_t fAddressPageCount = 0;
    int32_t fFreeChainHead = kFreeChainEnd;
    int32_t fRecordCount = 0;
    int32_t fSegmentSelector = 0;
    uint8_t fChanged = 0;
};

// Host order. The stores write only the named fields; unused bytes stay as they are.
void LoadTableDirectoryHeader(const uint8_t* bytes, TableDirectoryHeader* header);
void StoreTableDirectoryHeader(const TableDirectoryHeader& header, uint8_t* bytes);
void LoadTableDirectoryEntry(const uint8_t* bytes, TableDirectoryEntry* entry);
void StoreTableDirectoryEntry(const TableDirectoryEntry& entry, uint8_t* bytes);

// Bytes of a directory of count tables.
constexpr int32_t TableDirectorySize(int32_t tableCount) {
    return kTableDirectoryHeaderSize + kTableDirectoryEntrySize * tableCount;
}
// Offset of table n (1-based) in the directory.
constexpr int32_t TableDirectoryEntryOffset(int32_t table) {
    return kTableDirectoryHeaderSize + kTableDirectoryEntrySize * (table - 1);
}

// n rounded up to a multiple of the block size (a power of two), in 64 bits.
constexpr int64_t RoundUpToBlock(int64_t n, int32_t blockSize) {
    return (n + blockSize - 1) & ~int64_t(blockSize - 1);
}
