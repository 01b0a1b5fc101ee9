/*
 * Keeps objects in an array as 32-bit references and, when it owns them, disposes an object before
 * its reference is removed. Deleting an item, a run or the whole array goes through DisposeItem
 * first and the VArray method second. Saving writes the negated version, the count, then per item
 * its kind (typed arrays only) and its own data; loading reads in the same order and asks
 * CreateItem for each object to fill. A load that fails among the items leaves the array empty.
 */
#include "toolbox/core/VObjectPtrArray.h"

#include "toolbox/core/RecordStream.h"
#include "toolbox/core/Ref32.h"
#include "toolbox/core/SwappedLong.h"

#include <kzmac/MacTypes.h>

#include <cstdint>
#include <cstring>

VObjectPtrArray::VObjectPtrArray(int16_t growStep, uint16_t flags, bool ownsItems, bool typed)
    : VArray(4, growStep, flags), fOwnsItems(ownsItems ? 1 : 0), fTyped(typed ? 1 : 0) {}

VObjectPtrArray::~VObjectPtrArray() {
    if (!fOwnsItems) return;
    // Virtual calls made here no longer reach a derived class, so a class with its own DisposeItem
    // has to empty the array in its own destructor.
    for (int32_t i = fCount - 1; i >= 0; --i)
        delete GetObjectAt(i);
}

VObject* VObjectPtrArray::GetObjectAt(int32_t index) const {
    uint32_t ref = 0;
    if (!GetItem(index, &ref)) return nullptr;
    return FromRef32As<VObject>(ref);
}

void VObjectPtrArray::DisposeRange(int32_t first, int32_t end) {
    for (int32_t i = end - 1; i >= first; --i) {
        // DisposeItem runs while the slot still holds its reference; the zero written afterwards
        // keeps the slot from naming a deleted object.
        DisposeItem(i, GetObjectAt(i));
        uint32_t none = 0;
        std::memcpy(ElementAt(i), &none, sizeof none);
    }
}

void VObjectPtrArray::DeleteItem(int32_t index) {
    if (index < 0 || index >= fCount) return;
    if (fOwnsItems) DisposeItem(index, GetObjectAt(index));
    VArray::DeleteItem(index);
}

void VObjectPtrArray::DeleteItems(int32_t index, int32_t n) {
    if (index < 0 || index >= fCount) return;
    // Compared by subtraction, so that index + n cannot overflow: with 10 items, index 7 and n 5
    // give the range [7, 10).
    if (n > fCount - index) n = fCount - index;
    if (n <= 0) return;
    if (fOwnsItems) DisposeRange(index, index + n);
    VArray::DeleteItems(index, n);
}

void VObjectPtrArray::RemoveAll() {
    if (fOwnsItems) DisposeRange(0, fCount);
    VArray::RemoveAll();
}

bool VObjectPtrArray::CopyFrom(VArray* other) {
    // An owning array copied onto itself already holds what was asked for, which counts as
    // success.
    if (fOwnsItems) return other == this;
    return VArray::CopyFrom(other);
}

VStreamableObject* VObjectPtrArray::CreateItem(int32_t) {
    return nullptr;
}

int32_t VObjectPtrArray::GetItemKind(VObject*) {
    return 0;
}

void VObjectPtrArray::DisposeItem(int32_t, VObject* object) {
    delete object;
}

bool VObjectPtrArray::GetVersion(int32_t* version) {
    if (version) *version = kObjectArrayVersion;
    return true;
}

int32_t VObjectPtrArray::SaveToRecordStream(RecordStream* stream, int32_t argument) {
    int32_t version = 0;
    GetVersion(&version);
    int32_t header = -version;
    int32_t result = WriteSwappedLong(stream, &header);
    if (result == 0) result = WriteSwappedLong(stream, &fCount);
    for (int32_t i = 0; result == 0 && i < fCount; ++i) {
        VObject* object = GetObjectAt(i);
        // Only objects that know the record-stream form can be written.
        auto* item = dynamic_cast<VStreamableObject*>(object);
        if (!item) return kErrNotSupported;
        if (fTyped) {
            int32_t kind = GetItemKind(object);
            result = WriteSwappedLong(stream, &kind);
            if (result != 0) break;
        }
        result = item->SaveToRecordStream(stream, argument);
    }
    return result;
}

// The header and the count are checked before the array is touched, so a stream that cannot
// be right leaves the array as it was and allocates nothing.
int32_t VObjectPtrArray::LoadFromRecordStream(RecordStream* stream, int32_t argument) {
    if (!stream) return kErrRecordStreamParam;
    int32_t header = 0;
    int32_t result = ReadSwappedLong(stream, &header);
    if (result != 0) return result;
    // INT32_MIN has no positive counterpart in 32 bits, so it is refused before the negation; a
    // header of -1 gives version 1.
    if (header >= 0 || header == INT32_MIN) return kErrObjectArrayFormat;
    int32_t version = -header;
    if (!GetVersion(&version)) return kErrObjectArrayFormat;
    int32_t count = 0;
    result = ReadSwappedLong(stream, &count);
    if (result != 0) return result;
    if (count < 0) return kErrObjectArrayFormat;
    // Widened to 64 bits because a count of 0x40000000 times 4 does not fit in 32.
    if (fTyped && static_cast<int64_t>(count) * kObjectArrayKindSize > stream->GetRemainingBytes())
        return kErrObjectArrayFormat;

    RemoveAll();
    // Untyped objects may be empty, so their count only hints at the room to reserve.
    int32_t remaining = stream->GetRemainingBytes();
    // An untyped count of 1000 with 20 bytes left reserves 20 elements, while the loop still goes
    // for all 1000.
    Reserve(fTyped || count <= remaining ? count : remaining, false);
    for (int32_t i = 0; i < count; ++i) {
        int32_t kind = 0;
        if (fTyped) {
            result = ReadSwappedLong(stream, &kind);
            if (result != 0) break;
        }
        VStreamableObject* item = CreateItem(kind);
        if (!item) {
            result = memFullErr;
            break;
        }
        result = item->LoadFromRecordStream(stream, argument);
        if (result == 0) {
            uint32_t ref = ToRef32(item);
            if (ref == 0 || Add(&ref) < 0) result = memFullErr;
        }
        if (result != 0) {
            // The failed item is not in the array, so the clean-up below would not reach it.
            delete item;
            break;
        }
    }
    if (result != 0) {
        // These objects were created by this load, so they are disposed even when the array does
        // not own its items.
        DisposeRange(0, fCount);
        VArray::RemoveAll();
    }
    return result;
}
