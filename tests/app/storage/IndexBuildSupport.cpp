/*
 * Lays out one-field tables by hand: it composes the table descriptor byte by byte and stores
 * records as finished blocks, a header followed by the record image. The two bulk writers first
 * set the table's slot count and attach the descriptor, then write the records in order from
 * number 0 and stop at the first failure. The table entry refers to the caller's descriptor
 * handle, so the handle must outlive the table's use, and the caller disposes of it.
 */
#include "IndexBuildSupport.h"

#include <kzmac/MacMemory.h>

#include <algorithm>
#include <cstring>

#include "storage/DataFile.h"
#include "storage/Records.h"
#include "storage/Tables.h"
#include "storage/internal/tables/SpaceAllocation.h"
#include "toolbox/core/Ref32.h"

namespace kzstoragetest {

namespace {

// Used for both the descriptor's fixed size and the alpha data written, so the two agree. Types
// other than alpha get 4 bytes whatever they are.
int16_t FixedSize(FieldType type, int16_t alphaLength) {
    return type == FieldType::kAlpha ? int16_t(AlphaRoom(alphaLength)) : int16_t(4);
}

// Writes record n of table t: one field of the type at offset 0 holding the data bytes.
bool PutRecord(DataFileContext& db, int16_t t, int32_t n, FieldType type, const uint8_t* data,
               int16_t dataSize) {
    // The image: a record follows, the data size, one field (the type at offset 0), the data.
    std::vector<uint8_t> image(size_t(12 + dataSize), 0);
    // Numbers are copied in host order, unlike the descriptor's. A long value has a data size of 4
    // and so a 16-byte image; bytes 6, 7 and 9 to 11 stay zero.
    const int16_t one = 1, fields = 1;
    std::memcpy(image.data(), &one, 2);
    std::memcpy(image.data() + 2, &dataSize, 2);
    std::memcpy(image.data() + 4, &fields, 2);
    image[8] = uint8_t(type);
    std::memcpy(image.data() + 12, data, size_t(dataSize));
    std::vector<uint8_t> block(kRecordBlockHeaderSize + image.size());
    const uint16_t tag = kRecordTagWritten;
    // The checksum covers the image without the header, so the image must be complete by now.
    const uint16_t checksum =
        RecordImageChecksum(image.data(), int32_t(image.size()), RecordBlockOrder::kHost);
    const uint16_t date = RecordBlockDate(1, 1, 2020);
    const uint32_t key = RecordBlockKey(n, t);
    // The stored length leaves out the header, while the space allocated and the size recorded
    // with the address include it.
    const int32_t length = int32_t(image.size());
    std::memcpy(block.data(), &tag, 2);
    std::memcpy(block.data() + 2, &checksum, 2);
    std::memcpy(block.data() + 4, &date, 2);
    std::memcpy(block.data() + 6, &key, 4);
    std::memcpy(block.data() + 10, &length, 4);
    std::memcpy(block.data() + kRecordBlockHeaderSize, image.data(), image.size());
    const int32_t size = int32_t(block.size());
    const DataAddress a = AllocateDataSpace(db, size, 0, 0);
    // The tests run left to right: a negative address is never sought, and fCurrentFile is read
    // only after the seek.
    if (a < 0 || SeekDataAddress(db, a, 0) != noErr ||
        DataFileWrite(db, block.data(), size, db.fCurrentFile) != noErr)
        return false;
    // Reached only after a successful write, so a failed one leaves the record's address as it
    // was.
    SetRecordAddress(db, n, t, a, size);
    return true;
}

bool GiveSlots(DataFileContext& db, int16_t t, Handle descriptor, int32_t slots) {
    TableDirectoryEntry e;
    if (!GetTableDirectoryEntry(db, t, &e)) return false;
    e.fRecordSlots = slots;
    if (!SetTableDirectoryEntry(db, t, e)) return false;
    TableEntry* entry = GetTableEntry(db.fTableList, t);
    if (!entry) return false;
    entry->fDescriptor = ToRef32(descriptor);
    entry->fCachedRecordCount = -1;
    return true;
}

} // namespace

Handle OneFieldTableDescriptor(FieldType type, int16_t alphaLength) {
    // The offset where a second field would start is the exact size for one field. Cleared bytes
    // leave whatever is not set below at zero.
    Handle d = NewHandleClear(FieldDescriptorOffset(2));
    uint8_t* b = reinterpret_cast<uint8_t*>(*d);
    const int16_t fixed = FixedSize(type, alphaLength);
    b[kTdFieldCount + 1] = 1;
    // High byte first: a size of 4 is stored as 0, 4.
    b[kTdFixedSize] = uint8_t(fixed >> 8);
    b[kTdFixedSize + 1] = uint8_t(fixed);
    uint8_t* f = b + FieldDescriptorOffset(1);
    // The name is a Pascal string, its length byte before the characters.
    f[0] = 2;
    f[1] = 'F';
    f[2] = '1';
    f[kFdType] = uint8_t(type);
    f[kFdAlphaLength] = uint8_t(alphaLength >> 8);
    f[kFdAlphaLength + 1] = uint8_t(alphaLength);
    return d;
}

bool PutLongRecord(DataFileContext& db, int16_t t, int32_t n, int32_t value) {
    uint8_t data[4];
    std::memcpy(data, &value, 4);
    return PutRecord(db, t, n, FieldType::kLongInteger, data, 4);
}

bool PutLongRecords(DataFileContext& db, int16_t t, Handle descriptor,
                    const std::vector<int32_t>& values) {
    // With no values the table gets zero slots and the result is still true.
    if (!GiveSlots(db, t, descriptor, int32_t(values.size()))) return false;
    for (size_t n = 0; n < values.size(); ++n)
        if (!PutLongRecord(db, t, int32_t(n), values[n])) return false;
    return true;
}

bool PutAlphaRecords(DataFileContext& db, int16_t t, Handle descriptor, int16_t alphaLength,
                     const std::vector<std::string>& values) {
    if (!GiveSlots(db, t, descriptor, int32_t(values.size()))) return false;
    const int16_t room = FixedSize(FieldType::kAlpha, alphaLength);
    for (size_t n = 0; n < values.size(); ++n) {
        std::vector<uint8_t> data(size_t(room), 0);
        // Longer text is cut: with a declared length of 10, a 12-character string stores the
        // length byte 10 and its first ten characters. Shorter text is followed by zeros.
        const size_t length = std::min<size_t>(values[n].size(), size_t(alphaLength));
        data[0] = uint8_t(length);
        std::memcpy(data.data() + 1, values[n].data(), length);
        if (!PutRecord(db, t, int32_t(n), FieldType::kAlpha, data.data(), room)) return false;
    }
    return true;
}

} // namespace kzstoragetest
