/*
 * Converts the fixed records of a data file between raw bytes and structs: the file header, the
 * segment table entries, and the header and entries of the table directory. Fields are moved one
 * by one at fixed byte offsets in the host's order, so struct padding and alignment play no part.
 * DecodeDataFileHeader settles the byte order: it turns a header of the other order in place,
 * loads it and reports which order it found. The other loaders expect bytes already in the host's
 * order and check nothing. Two more functions judge a segment's block size and the bitmap pages it
 * needs.
 */
#include "storage/DataFile.h"

#include <cstring>

#include "storage/StorageErrors.h"
#include "toolbox/core/StoredFields.h"

namespace {

// Header offsets.
constexpr int kMarkAt = 0;
constexpr int kStateAt = 4;
// Carried through load and store like the reserved fields, so that rewriting a header keeps the
// bytes that stood there.
constexpr int kUnused5At = 5;
constexpr int kReserved6At = 6;
constexpr int kDirectoryAt = 8;
constexpr int kSegmentCountAt = 12;
constexpr int kSegmentTableAt = 16;
constexpr int kOpenStateAt = 20;
constexpr int kVersionAt = 22;
constexpr int kPreferencesSizeAt = 24;
constexpr int kPreferencesAt = 28;
constexpr int kReservedAt = 32;

// Segment table entry offsets.
constexpr int kEntryEndAt = 0;
// The room is that of a Pascal string: a length byte and up to 255 characters, bytes 40 to 295 of
// the entry.
constexpr int kEntryPathAt = 40;
constexpr int kEntryPathRoom = 256;
constexpr int kEntryBlockSizeAt = 300;
constexpr int kEntryBlockShiftAt = 304;
constexpr int kEntryMaximumAt = 322;

// Directory header offsets.
constexpr int kTableCountAt = 0;
// 32-bit fields sit at offsets 2, 14 and 18 here, where a plain struct laid over the bytes would
// put padding.
constexpr int kIndexTableAt = 2;
constexpr int kIndexCountAt = 6;
constexpr int kIdentityAt = 8;
constexpr int kSortOrderAt = 12;
constexpr int kChangeHighAt = 14;
constexpr int kChangeLowAt = 18;
constexpr int kRenewAt = 26;
constexpr int kUnchangedAt = 27;

// Directory entry offsets.
constexpr int kSlotsAt = 0;
constexpr int kAddressDirectoryAt = 4;
constexpr int kPageCountAt = 8;
constexpr int kFreeChainAt = 12;
constexpr int kRecordCountAt = 16;
constexpr int kSelectorAt = 20;
constexpr int kChangedAt = 24;

// Version 0 counts as known, which is why MinusOneMarkIsNative needs a second test for it.
bool IsKnownVersion(int16_t version) {
    return version >= 0 && version <= kMaxFormatVersion;
}

// Also serves as a byte order test: a count of 1 stored in the other order reads as 16777216.
bool IsSegmentCount(int32_t count) {
    return count >= 1 && count <= kMaxDataSegments;
}

// Whether a header whose mark reads -1 either way is in the host's order.
bool MinusOneMarkIsNative(const uint8_t* bytes) {
    // A mark of -1 is FF in all four bytes and says nothing about the order, so the version must.
    // Version 1 stored in the other order reads as 256.
    const int16_t version = LoadS16Native(bytes + kVersionAt);
    if (version >= 1 && version <= kMaxFormatVersion) return true;
    // Zero reads the same in both orders too, so version 0 leaves the decision to the segment
    // count.
    if (version != 0) return false;
    return IsSegmentCount(LoadS32Native(bytes + kSegmentCountAt));
}

} // namespace

// The buffer must hold the reserved words as well: 32 + 4 * kHeaderReservedWords bytes.
void LoadDataFileHeader(const uint8_t* bytes, DataFileHeader* header) {
    header->fByteOrderMark = LoadS32Native(bytes + kMarkAt);
    header->fConsistencyState = LoadU8(bytes + kStateAt);
    header->fUnused5 = LoadU8(bytes + kUnused5At);
    header->fReserved6 = LoadS16Native(bytes + kReserved6At);
    header->fTableDirectory = LoadS32Native(bytes + kDirectoryAt);
    header->fSegmentCount = LoadS32Native(bytes + kSegmentCountAt);
    header->fSegmentTable = LoadS32Native(bytes + kSegmentTableAt);
    header->fOpenState = LoadS16Native(bytes + kOpenStateAt);
    header->fFormatVersion = LoadS16Native(bytes + kVersionAt);
    header->fPreferencesSize = LoadS32Native(bytes + kPreferencesSizeAt);
    header->fPreferences = LoadS32Native(bytes + kPreferencesAt);
    for (int i = 0; i < kHeaderReservedWords; ++i)
        header->fReserved[i] = LoadU32Native(bytes + kReservedAt + 4 * i);
}

// Writes the host's order whatever order the header was read in, so the order reported by
// DecodeDataFileHeader is not restored here.
void StoreDataFileHeader(const DataFileHeader& header, uint8_t* bytes) {
    Store32Native(bytes + kMarkAt, static_cast<uint32_t>(header.fByteOrderMark));
    StoreU8(bytes + kStateAt, header.fConsistencyState);
    StoreU8(bytes + kUnused5At, header.fUnused5);
    Store16Native(bytes + kReserved6At, static_cast<uint16_t>(header.fReserved6));
    Store32Native(bytes + kDirectoryAt, static_cast<uint32_t>(header.fTableDirectory));
    Store32Native(bytes + kSegmentCountAt, static_cast<uint32_t>(header.fSegmentCount));
    Store32Native(bytes + kSegmentTableAt, static_cast<uint32_t>(header.fSegmentTable));
    Store16Native(bytes + kOpenStateAt, static_cast<uint16_t>(header.fOpenState));
    Store16Native(bytes + kVersionAt, static_cast<uint16_t>(header.fFormatVersion));
    Store32Native(bytes + kPreferencesSizeAt, static_cast<uint32_t>(header.fPreferencesSize));
    Store32Native(bytes + kPreferencesAt, static_cast<uint32_t>(header.fPreferences));
    for (int i = 0; i < kHeaderReservedWords; ++i)
        Store32Native(bytes + kReservedAt + 4 * i, header.fReserved[i]);
}

// Changes the caller's bytes when they are in the other order; on success they are in the host's.
// After an error *native is untouched, while *header may already be filled, as with an unknown
// version.
OSErr DecodeDataFileHeader(uint8_t* bytes, DataFileHeader* header, bool* native) {
    const int32_t mark = LoadS32Native(bytes + kMarkAt);
    // A header of zeros ends here, its mark being 0.
    if (mark >= 0) return kErrNotDataFile;
    const bool isNative = mark == kNativeByteOrderMark && MinusOneMarkIsNative(bytes);
    // Reached by a negative mark other than the native one, and by a native mark whose version and
    // segment count do not fit the host's order.
    if (!isNative && SwapRecordToNative(kSwapTemplateDataFileHeader, bytes, -1, nullptr,
                                        kDataFileHeaderSize) != noErr)
        return kErrNotDataFile;
    LoadDataFileHeader(bytes, header);
    // Tested after the swap, when the version can be read in either case; a negative one is
    // refused as well.
    if (!IsKnownVersion(header->fFormatVersion)) return kErrNotDataFile;
    *native = isNative;
    return noErr;
}

// Copies the whole path room, including whatever follows the name's characters; the length byte
// tells what counts.
void LoadSegmentTableEntry(const uint8_t* bytes, SegmentTableEntry* entry) {
    entry->fEnd = LoadS32Native(bytes + kEntryEndAt);
    std::memcpy(entry->fPath, bytes + kEntryPathAt, kEntryPathRoom);
    entry->fBlockSize = LoadS32Native(bytes + kEntryBlockSizeAt);
    entry->fBlockShift = LoadS16Native(bytes + kEntryBlockShiftAt);
    entry->fMaximumSize = LoadS32Native(bytes + kEntryMaximumAt);
}

void StoreSegmentTableEntry(const SegmentTableEntry& entry, uint8_t* bytes) {
    // Bytes 4 to 39, 296 to 299 and 306 to 321 have no field in the struct. They become 0 here, so
    // loading an entry and storing it again does not keep what they held.
    std::memset(bytes, 0, kSegmentTableEntrySize);
    Store32Native(bytes + kEntryEndAt, static_cast<uint32_t>(entry.fEnd));
    // The length byte and its characters; the rest of the room stays 0.
    std::memcpy(bytes + kEntryPathAt, entry.fPath, size_t(entry.fPath[0]) + 1);
    Store32Native(bytes + kEntryBlockSizeAt, static_cast<uint32_t>(entry.fBlockSize));
    Store16Native(bytes + kEntryBlockShiftAt, static_cast<uint16_t>(entry.fBlockShift));
    Store32Native(bytes + kEntryMaximumAt, static_cast<uint32_t>(entry.fMaximumSize));
}

// Size and shift must fit as a pair. Segment numbers start at 1, and the first segment alone may
// have the smaller blocks.
bool IsAcceptedBlockSize(int32_t segmentNumber, int32_t blockSize, int32_t blockShift) {
    if (blockSize == kBlockSize128 && blockShift == kBlockShift128) return true;
    return segmentNumber == 1 && blockSize == kBlockSize64 && blockShift == kBlockShift64;
}

// Bad input gives one page more than the maximum, so that a caller's comparison with
// kMaxBitmapPages refuses it without a separate error.
int64_t BitmapPageCount(int64_t end, int32_t blockSize) {
    if (end < 0 || blockSize <= 0) return int64_t{kMaxBitmapPages} + 1;
    // Both divisions round up: an end of 129 with blocks of 128 gives (129 + 127) / 128 = 2
    // blocks, and a started bitmap page counts whole. An end of 0 needs no page.
    const int64_t blocks = (end + blockSize - 1) / blockSize;
    return (blocks + kBlocksPerBitmapPage - 1) / kBlocksPerBitmapPage;
}

void LoadTableDirectoryHeader(const uint8_t* bytes, TableDirectoryHeader* header) {
    header->fTableCount = LoadS16Native(bytes + kTableCountAt);
    header->fIndexTable = LoadS32Native(bytes + kIndexTableAt);
    header->fIndexCount = LoadS16Native(bytes + kIndexCountAt);
    header->fIdentityStamp = LoadU32Native(bytes + kIdentityAt);
    header->fSortOrder = LoadS16Native(bytes + kSortOrderAt);
    header->fChangeHigh = LoadU32Native(bytes + kChangeHighAt);
    header->fChangeLow = LoadU32Native(bytes + kChangeLowAt);
    header->fRenew = LoadU8(bytes + kRenewAt);
    header->fUnchanged = LoadU8(bytes + kUnchangedAt);
}

// Bytes 22 to 25 belong to no field and stay as the buffer has them, unlike in
// StoreSegmentTableEntry; a fresh buffer has to be cleared first.
void StoreTableDirectoryHeader(const TableDirectoryHeader& header, uint8_t* bytes) {
    Store16Native(bytes + kTableCountAt, static_cast<uint16_t>(header.fTableCount));
    Store32Native(bytes + kIndexTableAt, static_cast<uint32_t>(header.fIndexTable));
    Store16Native(bytes + kIndexCountAt, static_cast<uint16_t>(header.fIndexCount));
    Store32Native(bytes + kIdentityAt, header.fIdentityStamp);
    Store16Native(bytes + kSortOrderAt, static_cast<uint16_t>(header.fSortOrder));
    Store32Native(bytes + kChangeHighAt, header.fChangeHigh);
    Store32Native(bytes + kChangeLowAt, header.fChangeLow);
    StoreU8(bytes + kRenewAt, header.fRenew);
    StoreU8(bytes + kUnchangedAt, header.fUnchanged);
}

void LoadTableDirectoryEntry(const uint8_t* bytes, TableDirectoryEntry* entry) {
    entry->fRecordSlots = LoadS32Native(bytes + kSlotsAt);
    entry->fAddressDirectory = LoadS32Native(bytes + kAddressDirectoryAt);
    entry->fAddressPageCount = LoadS32Native(bytes + kPageCountAt);
    entry->fFreeChainHead = LoadS32Native(bytes + kFreeChainAt);
    entry->fRecordCount = LoadS32Native(bytes + kRecordCountAt);
    entry->fSegmentSelector = LoadS32Native(bytes + kSelectorAt);
    entry->fChanged = LoadU8(bytes + kChangedAt);
}

// Writes nothing past byte 24, so the rest of a longer entry is left to the caller.
void StoreTableDirectoryEntry(const TableDirectoryEntry& entry, uint8_t* bytes) {
    Store32Native(bytes + kSlotsAt, static_cast<uint32_t>(entry.fRecordSlots));
    Store32Native(bytes + kAddressDirectoryAt, static_cast<uint32_t>(entry.fAddressDirectory));
    Store32Native(bytes + kPageCountAt, static_cast<uint32_t>(entry.fAddressPageCount));
    Store32Native(bytes + kFreeChainAt, static_cast<uint32_t>(entry.fFreeChainHead));
    Store32Native(bytes + kRecordCountAt, static_cast<uint32_t>(entry.fRecordCount));
    Store32Native(bytes + kSelectorAt, static_cast<uint32_t>(entry.fSegmentSelector));
    StoreU8(bytes + kChangedAt, entry.fChanged);
}
