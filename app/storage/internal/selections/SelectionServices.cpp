/*
 * Gives the base-class answers for table selections, the slot functions that install and fetch the
 * current implementation, and two working helpers. By default a table has an empty selection that
 * cannot grow, while SelectionFromRecordSet, CountTableRecords and GetFieldValue do real work. The
 * first builds on the class's own resize and set calls; the other two pass on to
 * CountStoredRecords, which caches its result in the table entry, and to ReadSlotFieldValue, which
 * decodes a record buffer.
 */
#include "storage/Selections.h"

#include <kzmac/MacMemory.h>
#include <kzmac/StoredFields.h>

#include <bit>
#include <cstring>

#include "storage/DataFile.h"
#include "storage/Records.h"
#include "storage/Tables.h"
#include "storage/internal/services/StorageServiceSlots.h"
#include "toolbox/core/BitUtils.h"
#include "toolbox/core/Ref32.h"

int32_t IStorageSelectionServices::CountTableRecords(DataFileContext& db, int16_t t) {
    return CountStoredRecords(db, t);
}

int32_t IStorageSelectionServices::SelectionSize(int16_t) {
    return 0;
}

// -1 stands for no record because 0 is a valid number: SelectionFromRecordSet starts counting at
// bit 0.
int32_t IStorageSelectionServices::GetSelectedRecordNumber(int32_t, int16_t) {
    return -1;
}

void IStorageSelectionServices::SetSelectedRecordNumber(int32_t, int16_t, int32_t) {}

bool IStorageSelectionServices::ResizeTableSelection(DataFileContext&, int16_t, int32_t) {
    return false;
}

Handle IStorageSelectionServices::TakeSelectionBitmap(int16_t, int32_t* size) {
    if (size) *size = 0;
    return nullptr;
}

void IStorageSelectionServices::GiveBackSelectionBitmap(DataFileContext&, int16_t, Handle,
                                                        int32_t) {}

bool IStorageSelectionServices::SelectionIsPaged(int16_t) {
    return false;
}

void IStorageSelectionServices::SelectionChanged(int16_t) {}

void IStorageSelectionServices::SetTableBeingIndexed(int16_t, bool) {}

bool IStorageSelectionServices::SelectAllRecords(DataFileContext&, int16_t) {
    return false;
}

// A derived class that overrides ResizeTableSelection and SetSelectedRecordNumber can inherit this
// as it is. The bitmap is only read and stays the caller's.
void IStorageSelectionServices::SelectionFromRecordSet(DataFileContext& db, Handle bitmap,
                                                       int16_t t) {
    // Emptying comes first, so a null or empty bitmap, or a failed resize below, does not go on to
    // fill anything.
    ResizeTableSelection(db, t, 0);
    if (!bitmap || !*bitmap) return;
    const int32_t bytes = GetHandleSize(bitmap);
    const int32_t count = CountSetBits(*bitmap, bytes * 8);
    if (count == 0 || !ResizeTableSelection(db, t, count)) return;
    int32_t p = 0;
    // Records are stored in rising order: bytes 0x05, 0x01 give records 0, 2 and 8 at positions 0,
    // 1 and 2. The handle is dereferenced anew for each bit, so its block may move during the
    // calls.
    for (int32_t n = 0; n < bytes * 8 && p < count; ++n)
        if (static_cast<uint8_t>((*bitmap)[n / 8]) & (1u << (n % 8)))
            SetSelectedRecordNumber(p++, t, n);
}

void IStorageSelectionServices::ChangeBusyCount(bool) {}

void IStorageSelectionServices::GetFieldValue(Handle, Handle buffer, int32_t n, void* value) {
    ReadSlotFieldValue(buffer, n, value);
}

bool IStorageSelectionServices::CurrentUserIsDesignerOrAdmin() {
    return false;
}

// Grants the lock without recording it, which is why the release below has nothing to do.
bool IStorageSelectionServices::TryRecordLock(int16_t, int32_t) {
    return true;
}

void IStorageSelectionServices::ReleaseRecordLock(int16_t, int32_t) {}

void SetStorageSelectionServices(IStorageSelectionServices* services) {
    StorageSlots().selections.Install(services);
}

IStorageSelectionServices& StorageSelectionServices() {
    return StorageSlots().selections.Get();
}

// Free slots are counted out of the total, so the first call walks the whole free chain; later
// ones use the cached count.
int32_t CountStoredRecords(DataFileContext& db, int16_t t) {
    TableDirectoryEntry entry;
    if (!GetTableDirectoryEntry(db, t, &entry)) return 0;
    TableEntry* cached = GetTableEntry(db.fTableList, t);
    // A negative cached count means not counted yet; 0 is a real result.
    if (cached && cached->fCachedRecordCount >= 0) return cached->fCachedRecordCount;
    int32_t count = entry.fRecordSlots;
    // With 10 slots and 3 free links the count ends at 7. The guard keeps a chain longer than the
    // table from pushing it below 0.
    WalkFreeRecordChain(db, t, [&count](const FreeRecordLink&) {
        if (count > 0) --count;
        return count > 0;
    });
    // The entry is looked up again, since the pointer from before the walk may no longer hold.
    if ((cached = GetTableEntry(db.fTableList, t))) cached->fCachedRecordCount = count;
    return count;
}

// The caller's space must suit the field type, up to 81 bytes for an alpha. With no buffer, slot
// or known type the output is left untouched; a fixed-size value that does not fit the data reads
// as zero.
void ReadSlotFieldValue(Handle buffer, int32_t n, void* value) {
    if (!buffer || !value) return;
    const FieldSlot* s = BufferSlot(buffer, n);
    if (!s) return;
    const int32_t dataSize = BufferHeader(buffer)->fDataSize;
    auto fits = [&](int32_t bytes) { return s->fOffset >= 0 && s->fOffset + bytes <= dataSize; };
    // A negative offset is replaced by 0 just to form a valid pointer; fits refuses such a slot
    // before anything is read.
    const uint8_t* at = BufferData(buffer) + (s->fOffset > 0 ? s->fOffset : 0);
    uint8_t* out = static_cast<uint8_t*>(value);
    switch (static_cast<FieldType>(s->fType)) {
    case FieldType::kAlpha: {
        out[0] = 0;
        const uint8_t* text = nullptr;
        int32_t room = 0;
        if (s->fOwned) {
            Handle h = FromRef32As<char*>(s->fValue);
            // Room leaves out the length byte. An empty handle gives -1, so no text is set and the
            // result is the empty string written above.
            room = h ? CacheGetHandleSize(h) - 1 : 0;
            if (room >= 0 && h) text = reinterpret_cast<const uint8_t*>(*h);
        } else if (fits(1)) {
            text = at;
            room = dataSize - s->fOffset - 1;
        }
        if (!text) return;
        int32_t length = text[0];
        // Cut first to what is stored, then to 80: a length byte of 100 with room for 90 gives 90,
        // then 80.
        if (length > room) length = room;
        if (length > 80) length = 80;
        out[0] = uint8_t(length);
        std::memcpy(out + 1, text + 1, size_t(length));
        return;
    }
    case FieldType::kReal: {
        const double real = fits(kExtendedRealSize) ? LoadX80(at) : 0.0;
        std::memcpy(out, &real, sizeof real);
        return;
    }
    case FieldType::kDate:
        if (fits(6))
            std::memcpy(out, at, 6);
        else
            std::memset(out, 0, 6);
        return;
    case FieldType::kBoolean:
    case FieldType::kInteger:
        if (fits(2))
            std::memcpy(out, at, 2);
        else
            std::memset(out, 0, 2);
        return;
    case FieldType::kLongInteger:
    case FieldType::kTime:
        if (fits(4))
            std::memcpy(out, at, 4);
        else
            std::memset(out, 0, 4);
        return;
    case FieldType::kInteger64:
        if (fits(8))
            std::memcpy(out, at, 8);
        else
            std::memset(out, 0, 8);
        return;
    case FieldType::kSubtable:
        // Copies the slot's 4-byte value itself, not what it refers to, so the data size does not
        // matter here.
        std::memcpy(out, &s->fValue, 4);
        return;
    default:
        return;
    }
}
