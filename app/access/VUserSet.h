// The record set object of one table: the records of a set as two bitmaps (access/RecordSets.h
// bit order), one for the records below 18,000,000 and, inside a transaction, one for the
// temporary records (bit i: record 18,000,000 + i), each with its count of meaningful bits and
// sized to exactly ceil(count / 8) bytes. Every table state owns one, the table's highlighted
// records (ProcessTableState::fUserSet). Every change raises the change count, which keeps the
// cached member count honest.
#pragma once

#include <kzmac/MacTypes.h>

#include <cstdint>

#include "toolbox/core/VObject.h"

struct DataFileContext;

class VUserSet : public VObject, public IRefCountable {
public:
    using VObject::operator new;
    using VObject::operator delete;

    // An empty set: no bitmaps, counts 0.
    explicit VUserSet(int16_t table);
    // Frees both bitmaps.
    ~VUserSet() override;
    VUserSet(const VUserSet&) = delete;
    VUserSet& operator=(const VUserSet&) = delete;

    // Frees both bitmaps, counts 0.
    void FreeBitmaps();
    // Answers the main bitmap and its count and leaves an empty main bitmap (size 0).
    Handle DetachMainBitmap(int32_t* bitCount);
    // Takes the bitmap (freeing the old one when it differs) and its count.
    void AttachMainBitmap(Handle bitmap, int32_t bitCount);
    // Zeroes the bytes of both bitmaps.
    void ClearRecordBitmaps();
    // Negative numbers and numbers beyond a bit count are no members.
    bool RecordBitmapContains(int32_t record) const;
    // The first member at or after start, -1 when none; from a number below 18,000,000 with
    // includeTemporaries set and inside a transaction, the temporary members follow.
    int32_t NextMember(int32_t start, bool includeTemporaries) const;
    // Makes the record a member; a bitmap too short grows first to ((i + 272) / 256) x 256 bits
    // (i the bit's number), else to exactly i + 1, else the bit is not set.
    void AddRecord(int32_t record);
    void RemoveRecord(int32_t record);
    // Adds the records of the table's selection from the position of record to position (either
    // order), the main bitmap first grown to the slots of the table of the database; answers the
    // lower position (0 for an empty selection).
    int32_t AddSelectionRange(const DataFileContext& db, int32_t record, int32_t position);
    int32_t CountMembers();
    // Copies the set into the named set (and, inside a transaction, the temporary records into
    // its companion); false when memory fails.
    [[nodiscard]] bool SaveAsNamedSet(const uint8_t* name);
    // An empty temporary bitmap (size 0), and its freeing (count 0).
    void AddTemporaryBitmap();
    void DropTemporaryBitmap();

    Handle MainBitmap() const { return fMainBitmap; }
    int32_t MainBitCount() const { return fMainBits; }
    Handle TemporaryBitmap() const { return fTemporaryBitmap; }
    int32_t TemporaryBitCount() const { return fTemporaryBits; }
    int32_t ChangeCount() const { return fChangeCount; }
    int16_t Table() const { return fTable; }

private:
    Handle fMainBitmap = nullptr;
    int32_t fMainBits = 0;
    Handle fTemporaryBitmap = nullptr;
    int32_t fTemporaryBits = 0;
    int32_t fChangeCount = 0;
    int32_t fCachedCount = 0;
    int32_t fCachedAt = -1;
    int16_t fTable;
    uint8_t fMade = 1;
};

// Grows a set's bitmap of *bits meaningful bits to newBits, sized ceil(newBits / 8) bytes (made
// when missing); the new bytes and the unused bits of the old last byte are cleared. False
// without memory (nothing changes).
[[nodiscard]] bool GrowUserSetBitmap(Handle* bitmap, int32_t* bits, int32_t newBits);
