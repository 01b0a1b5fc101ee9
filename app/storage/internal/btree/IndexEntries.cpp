/*
 * Reads, adds, replaces and removes the entries of an index page in the cache, and orders a search
 * key against an entry. A change that needs space first enlarges the block, then takes its
 * pointers afresh, shifts the following entries, corrects the alpha offset slots, writes the entry
 * and sets the changed mark. The header's data size and key count describe the packed entries, and
 * for alpha keys the slots must agree with them, since entries are found through those slots.
 * Entries are numbered from 1, and a position past the last one means append.
 */
#include "storage/internal/btree/IndexEntries.h"

#include <kzmac/MacFP.h>

#include <algorithm>
#include <cstring>

#include "storage/DataFile.h"
#include "storage/Indexes.h"
#include "storage/StorageErrors.h"
#include "storage/StorageServices.h"
#include "storage/internal/btree/IndexPageAccess.h"
#include "toolbox/core/ExtendedReals.h"
#include "toolbox/core/StoredFields.h"

namespace {

// Sizes, copies and comparisons take the length from here, so a length byte above 80 is cut the
// same way in each of them.
int32_t AlphaLength(const uint8_t* alpha) {
    return std::min<int32_t>(alpha[0], kIndexAlphaKeyMax);
}

// Rounds up to whole blocks: 513 bytes become 1024, while 512 stay 512.
int32_t RoundToBlock(int32_t bytes) {
    return (bytes + kIndexPageBlock - 1) / kIndexPageBlock * kIndexPageBlock;
}

// Makes the block hold at least bytes, in 512-byte steps.
OSErr EnsureBlock(Handle page, int32_t bytes) {
    // The block is never made smaller here; space freed by deletions stays for later entries.
    if (CacheGetHandleSize(page) >= bytes) return noErr;
    return CacheSetHandleSize(page, RoundToBlock(bytes));
}

// The start of the entries depends on the table size, so a pointer from here is out of date once
// the table grows.
uint8_t* EntryData(Handle page) {
    return IndexPageEntryArea(page) + IndexPageTableSize(page);
}

// Slot 0 holds the table's size, which is why entry n can use slot n without subtracting one.
void SetSlot(Handle page, int32_t n, int32_t offset) {
    Store16Native(IndexPageEntryArea(page) + 2 * n, static_cast<uint16_t>(offset));
}

// Writes r as the stored entry at an address: a real key in its 10-byte form, an alpha key with
// at most 80 characters, every other key as the first size bytes of the record.
void WriteEntry(uint8_t* at, const IndexKeyRecord& r, uint8_t keyType, int32_t size) {
    // The record holds a real as a double but the page as an 80-bit extended, so its bytes cannot
    // simply be copied.
    if (keyType == kKeyTypeReal) {
        Store32Native(at, static_cast<uint32_t>(r.fRecord));
        Store32Native(at + 4, static_cast<uint32_t>(r.fChild));
        extended80 x;
        DoubleToX80(r.fKey.fReal, &x);
        std::memcpy(at + kIndexEntryHeadSize, x.bytes, sizeof x.bytes);
        return;
    }
    // The length byte is cut in a copy because size was computed from the cut length; the stored
    // byte must not announce more characters than the entry holds.
    IndexKeyRecord copy = r;
    if (keyType == kKeyTypeAlpha)
        copy.fKey.fAlpha[0] = static_cast<uint8_t>(AlphaLength(r.fKey.fAlpha));
    std::memcpy(at, &copy, size_t(size));
    if (keyType == kKeyTypeAlpha) {
        // The byte that rounds the entry to even holds nothing of the key: it is written as
        // zero, never as what the record held past its characters.
        const int32_t used = kIndexEntryHeadSize + 1 + copy.fKey.fAlpha[0];
        if (size > used) std::memset(at + used, 0, size_t(size - used));
    }
}

void Failed(OSErr err) {
    ReportIndexError(err, false);
}

} // namespace

// Gives the size WriteEntry will fill for this record. A type without a layout takes just the
// record number and child.
int32_t IndexRecordEntrySize(const IndexKeyRecord& r, uint8_t keyType) {
    if (keyType == kKeyTypeAlpha) return IndexAlphaEntrySize(AlphaLength(r.fKey.fAlpha));
    const int32_t e = IndexFixedEntrySize(keyType);
    return e > 0 ? e : kIndexEntryHeadSize;
}

// The cut changes the alpha length byte alone; characters beyond it may remain in the record, and
// WriteEntry does not store them.
void MakeIndexKeyRecord(const IndexKeyValue& value, int32_t record, int32_t child,
                        IndexKeyRecord* out) {
    std::memset(out, 0, sizeof *out);
    out->fRecord = record;
    out->fChild = child;
    out->fKey = value.fKey;
    if (value.fType == kKeyTypeAlpha)
        out->fKey.fAlpha[0] = static_cast<uint8_t>(AlphaLength(value.fKey.fAlpha));
}

// A key record does not carry its type, so the caller supplies it, normally the page's. The record
// number and child are dropped.
void IndexKeyValueOfRecord(const IndexKeyRecord& r, uint8_t keyType, IndexKeyValue* out) {
    std::memset(out, 0, sizeof *out);
    out->fType = keyType;
    out->fKey = r.fKey;
}

// n must lie between 1 and the key count; it is not checked.
void GetIndexEntry(Handle page, int32_t n, IndexKeyRecord* r) {
    DecodeIndexEntry(IndexEntryAddress(page, n), IndexPageHead(page)->fKeyType, r);
}

// The entry must be in host order. Besides record number and child, just the key member of this
// type is set, so other bytes of r keep what they held; for alpha that includes the bytes past the
// length.
void DecodeIndexEntry(const uint8_t* at, uint8_t keyType, IndexKeyRecord* r) {
    r->fRecord = LoadS32Native(at);
    r->fChild = LoadS32Native(at + 4);
    const uint8_t* key = at + kIndexEntryHeadSize;
    switch (keyType) {
    case kKeyTypeAlpha: {
        const int32_t length = AlphaLength(key);
        r->fKey.fAlpha[0] = static_cast<uint8_t>(length);
        std::memcpy(r->fKey.fAlpha + 1, key + 1, size_t(length));
        break;
    }
    case kKeyTypeReal: {
        extended80 x;
        std::memcpy(x.bytes, key, sizeof x.bytes);
        double value = 0;
        X80ToDouble(&x, &value);
        r->fKey.fReal = value;
        break;
    }
    case kKeyTypeDate:
        r->fKey.fDate.day = LoadS16Native(key);
        r->fKey.fDate.month = LoadS16Native(key + 2);
        r->fKey.fDate.year = LoadS16Native(key + 4);
        break;
    case kKeyTypeBoolean:
    case kKeyTypeInteger:
        r->fKey.fShort = LoadS16Native(key);
        break;
    case kKeyTypeLongInteger:
    case kKeyTypeTime:
        r->fKey.fLong = LoadS32Native(key);
        break;
    case kKeyTypeInteger64:
        r->fKey.fLong64[0] = LoadS32Native(key);
        r->fKey.fLong64[1] = LoadS32Native(key + 4);
        break;
    default:
        break;
    }
}

// Makes space without adding anything: data size and key count stay as they are for the caller to
// update. The block is resized before bytes move, so a failure leaves the existing entries in
// place.
OSErr MakeRoomForIndexEntry(Handle page, const IndexKeyRecord& r, int32_t* size) {
    const IndexPageHeader* h = IndexPageHead(page);
    const uint8_t keyType = h->fKeyType;
    const int32_t entrySize = IndexRecordEntrySize(r, keyType);
    const int32_t d = h->fDataSize;
    const int32_t n = h->fKeyCount;
    int32_t table = IndexPageTableSize(page);
    // One slot is taken by the size, so a table of 20 bytes serves nine entries; adding a tenth
    // makes 10 >= 20 / 2 true and the table grows.
    if (keyType == kKeyTypeAlpha && n + 1 >= table / 2) {
        // The new size is a multiple of the step and greater than table + 2, so at least one slot
        // is gained.
        const int32_t grown = kIndexAlphaTableStep * ((table + 2) / kIndexAlphaTableStep + 1);
        const OSErr err = EnsureBlock(page, kIndexPageHeaderSize + grown + d + entrySize);
        if (err != noErr) return SetEngineError(err);
        // The resize may have moved the block, so the address is taken again. The entries move up
        // as a whole, and their slots stay valid because offsets count from the first entry.
        uint8_t* area = IndexPageEntryArea(page);
        std::memmove(area + grown, area + table, size_t(d));
        Store16Native(area, static_cast<uint16_t>(grown));
        table = grown;
    } else {
        const OSErr err = EnsureBlock(page, kIndexPageHeaderSize + table + d + entrySize);
        if (err != noErr) return SetEngineError(err);
    }
    *size = entrySize;
    return noErr;
}

bool AppendIndexEntry(Handle page, const IndexKeyRecord& r) {
    int32_t size = 0;
    const OSErr err = MakeRoomForIndexEntry(page, r, &size);
    if (err != noErr) {
        Failed(err);
        return false;
    }
    // The header is fetched after making room, as a pointer from before could refer to the block's
    // old place.
    IndexPageHeader* h = IndexPageHead(page);
    const int32_t d = h->fDataSize;
    const int32_t n = h->fKeyCount;
    // The new entry starts where the data ended, so its offset is the old data size.
    if (h->fKeyType == kKeyTypeAlpha) SetSlot(page, n + 1, d);
    h->fDataSize = static_cast<int16_t>(d + size);
    h->fKeyCount = static_cast<int16_t>(n + 1);
    h->fChanged = 1;
    WriteEntry(EntryData(page) + d, r, h->fKeyType, size);
    return true;
}

// Entry n and those after it move up by one; n must be at least 1. When room cannot be made the
// error is reported, false is returned and the entries are unchanged.
bool InsertIndexEntry(Handle page, int32_t n, const IndexKeyRecord& r) {
    const int32_t count = IndexPageHead(page)->fKeyCount;
    if (n > count) return AppendIndexEntry(page, r);
    int32_t size = 0;
    const OSErr err = MakeRoomForIndexEntry(page, r, &size);
    if (err != noErr) {
        Failed(err);
        return false;
    }
    IndexPageHeader* h = IndexPageHead(page);
    const int32_t d = h->fDataSize;
    const int32_t at = IndexEntryOffset(page, n);
    uint8_t* data = EntryData(page);
    std::memmove(data + at + size, data + at, size_t(d - at));
    // Slots are filled from the last down, so each is read before it is overwritten. Inserting 14
    // bytes at position 2 of entries at 0, 12 and 26 gives 0, 12, 26 and 40; slot n keeps its
    // value, as the new entry starts there.
    if (h->fKeyType == kKeyTypeAlpha)
        for (int32_t i = count + 1; i >= n + 1; --i)
            SetSlot(page, i, IndexEntryOffset(page, i - 1) + size);
    WriteEntry(data + at, r, h->fKeyType, size);
    h->fChanged = 1;
    h->fKeyCount = static_cast<int16_t>(count + 1);
    h->fDataSize = static_cast<int16_t>(d + size);
    return true;
}

// Replaces entry n. Fixed-size keys, and alpha keys of equal stored size, are written over the old
// entry without moving others.
bool SetIndexEntry(Handle page, int32_t n, const IndexKeyRecord& r) {
    IndexPageHeader* h = IndexPageHead(page);
    const int32_t count = h->fKeyCount;
    if (n > count) return AppendIndexEntry(page, r);
    h->fChanged = 1;
    const uint8_t keyType = h->fKeyType;
    const int32_t size = IndexRecordEntrySize(r, keyType);
    if (keyType == kKeyTypeAlpha) {
        const int32_t old = IndexStoredEntrySize(IndexEntryAddress(page, n), keyType);
        // Sizes are even, so keys of 4 and 5 characters both take 14 bytes and give 0. Going from
        // 3 to 6 characters means 12 to 16 bytes, a delta of 4.
        const int32_t delta = size - old;
        if (delta != 0) {
            const int32_t d = h->fDataSize;
            const int32_t table = IndexPageTableSize(page);
            if (delta > 0) {
                const OSErr err = EnsureBlock(page, kIndexPageHeaderSize + table + d + delta);
                if (err != noErr) {
                    SetEngineError(err);
                    Failed(err);
                    return false;
                }
            }
            // The block may have moved while growing, so header and data pointers are taken again
            // before use.
            h = IndexPageHead(page);
            uint8_t* data = EntryData(page);
            const int32_t at = IndexEntryOffset(page, n);
            // The tail moves before the new entry is written; a longer key would otherwise run
            // over the start of the next entry. Entry n keeps its offset, and the later slots
            // shift by delta.
            std::memmove(data + at + size, data + at + old, size_t(d - at - old));
            for (int32_t i = n + 1; i <= count; ++i)
                SetSlot(page, i, IndexEntryOffset(page, i) + delta);
            WriteEntry(data + at, r, keyType, size);
            h->fDataSize = static_cast<int16_t>(d + delta);
            return true;
        }
    }
    WriteEntry(IndexEntryAddress(page, n), r, keyType, size);
    return true;
}

// Closes the gap left by entry n; a number out of range does nothing. Neither the block nor the
// alpha table shrinks.
void DeleteIndexEntry(Handle page, int32_t n) {
    IndexPageHeader* h = IndexPageHead(page);
    const int32_t count = h->fKeyCount;
    if (n < 1 || n > count) return;
    const uint8_t keyType = h->fKeyType;
    const int32_t d = h->fDataSize;
    const int32_t at = IndexEntryOffset(page, n);
    uint8_t* data = EntryData(page);
    // The size must be read before the move, which overwrites the entry it is measured from.
    const int32_t size = IndexStoredEntrySize(data + at, keyType);
    // The last entry needs no move, just smaller totals. Otherwise slots are taken over in rising
    // order: deleting the first of entries at 0, 12 and 26 leaves 0 and 14.
    if (n < count) {
        std::memmove(data + at, data + at + size, size_t(d - at - size));
        if (keyType == kKeyTypeAlpha)
            for (int32_t i = n; i <= count - 1; ++i)
                SetSlot(page, i, IndexEntryOffset(page, i + 1) - size);
    }
    h->fDataSize = static_cast<int16_t>(d - size);
    h->fKeyCount = static_cast<int16_t>(count - 1);
    h->fChanged = 1;
}

// Keeps the first count entries. A count that is negative or not below the present one leaves the
// page alone, without marking it changed; this also guarantees that entry count + 1 exists when
// its offset is read as the new data size.
void TruncateIndexPage(Handle page, int32_t count) {
    IndexPageHeader* h = IndexPageHead(page);
    if (count < 0 || count >= h->fKeyCount) return;
    h->fDataSize = static_cast<int16_t>(
        count == 0 ? 0 : IndexEntryOffset(page, count + 1) - IndexEntryOffset(page, 1));
    h->fKeyCount = static_cast<int16_t>(count);
    h->fChanged = 1;
}

// The answer places the value relative to the entry: kKeyGreater means the value sorts after it.
// exact selects the strict comparison for alpha and real keys; the other types ignore it. An
// unknown type counts as equal, leaving the decision to the record number.
uint8_t CompareKeyWithEntry(const IndexKeyValue& value, const IndexKeyRecord& entry, int32_t record,
                            bool exact) {
    uint8_t result = kKeyEqual;
    switch (value.fType) {
    case kKeyTypeAlpha: {
        // Both texts at most 80 characters, whatever their length bytes say.
        Str255 a, b;
        a[0] = static_cast<uint8_t>(AlphaLength(value.fKey.fAlpha));
        std::memcpy(a + 1, value.fKey.fAlpha + 1, a[0]);
        b[0] = static_cast<uint8_t>(AlphaLength(entry.fKey.fAlpha));
        std::memcpy(b + 1, entry.fKey.fAlpha + 1, b[0]);
        if (exact) {
            result = IndexTextServices().CompareKeyTexts(a, b, 0);
        } else {
            // The entry is passed first here, so the answer is turned round afterwards to speak of
            // the value again.
            result = IndexTextServices().CompareNameStrings(b, a);
            if (result == kKeyGreater)
                result = kKeySmaller;
            else if (result == kKeySmaller)
                result = kKeyGreater;
        }
        break;
    }
    case kKeyTypeReal: {
        const double v = value.fKey.fReal;
        const double e = entry.fKey.fReal;
        // Without exact, equality is left to the service and tested first, so two reals it takes
        // as equal are not ordered by a small difference.
        if (exact)
            result = v < e ? kKeySmaller : v > e ? kKeyGreater : kKeyEqual;
        else
            result = IndexValueServices().RealsAreEqual(v, e) ? kKeyEqual
                     : v > e                                  ? kKeyGreater
                                                              : kKeySmaller;
        break;
    }
    case kKeyTypeDate:
        // With equal dates ruled out, on or after can just mean after.
        if (IndexValueServices().DatesEqual(value.fKey.fDate, entry.fKey.fDate))
            result = kKeyEqual;
        else
            result = IndexValueServices().DateOnOrAfter(value.fKey.fDate, entry.fKey.fDate)
                         ? kKeyGreater
                         : kKeySmaller;
        break;
    case kKeyTypeBoolean:
    case kKeyTypeInteger: {
        const int16_t v = value.fKey.fShort;
        const int16_t e = entry.fKey.fShort;
        result = v == e ? kKeyEqual : v > e ? kKeyGreater : kKeySmaller;
        break;
    }
    case kKeyTypeLongInteger:
    case kKeyTypeTime: {
        const int32_t v = value.fKey.fLong;
        const int32_t e = entry.fKey.fLong;
        result = v == e ? kKeyEqual : v > e ? kKeyGreater : kKeySmaller;
        break;
    }
    case kKeyTypeInteger64:
        result = IndexValueServices().CompareInteger64(IndexKeyInteger64(value.fKey),
                                                       IndexKeyInteger64(entry.fKey));
        break;
    default:
        break;
    }
    // Entries with the same key are ordered by record number: for equal keys, record 5 against an
    // entry of record 7 gives kKeySmaller. A record of -1 compares the keys alone.
    if (result == kKeyEqual && record != -1 && record != entry.fRecord)
        result = record < entry.fRecord ? kKeySmaller : kKeyGreater;
    return result;
}
