/*
 * Builds, grows, copies, checks and frees record buffers, each a block with a header and the
 * record's data, joined to a second block of field slots. Handles are kept inside these blocks as
 * 32-bit references, which Ref turns back. The word fLoadedValues either refers to another buffer,
 * freed along with this one, or carries a mark that makes the block a placeholder, so it is tested
 * before slots are used. Freeing descends through sub-record lists, and CheckRecordBuffer follows
 * the same links to verify the structure.
 */
#include "storage/Records.h"

#include <kzmac/MacMemory.h>

#include <cstring>
#include <set>

#include "storage/DataFile.h"
#include "toolbox/core/NumericUtils.h"
#include "toolbox/core/Ref32.h"
#include "toolbox/core/StoredFields.h"

namespace {

Handle Ref(uint32_t ref) {
    return FromRef32As<char*>(ref);
}

void FreeChain(Handle head) {
    while (head) {
        // The link lies in the block about to be freed, so it is read first. A placeholder or a
        // block too short for a header has no link to follow, and the list ends there.
        Handle next =
            IsPlaceholderBuffer(head) || CacheGetHandleSize(head) < kRecordBufferHeaderSize
                ? nullptr
                : Ref(BufferHeader(head)->fAllLink);
        FreeRecordBuffer(head);
        head = next;
    }
}

// Answers false so that a check can return it directly; found may be null when the verdict is
// enough.
bool Broken(BufferRuleBreak* found, const char* rule, const std::string& where) {
    if (found) {
        found->fRule = rule;
        found->fWhere = where;
    }
    return false;
}

// Checks one buffer and, through its subtable fields, the buffers below it, stopping at the first
// broken rule. The order matters: kind and size of the block come before its header is read, and
// the header's sizes before slots and data are used.
bool CheckLevel(Handle buffer, const std::string& where, std::set<Handle>& seen,
                BufferRuleBreak* found) {
    if (!buffer || !IsCacheHandle(buffer) || CacheGetBlockKind(buffer) != kCacheKindRecordBuffer)
        return Broken(found, "B1", where + ": not a record buffer block");
    const int32_t size = CacheGetHandleSize(buffer);
    if (size < kRecordBufferHeaderSize) return Broken(found, "B1", where + ": a short block");
    const RecordBufferHeader h = *BufferHeader(buffer);
    if (h.fFieldCount < 0 || h.fFieldCount > kMaxFieldCount || h.fDataSize < 0 ||
        kRecordBufferHeaderSize + h.fDataSize + 2 > size)
        return Broken(found, "B1", where + ": the header's sizes do not fit the block");
    Handle slots = Ref(h.fSlots);
    const int32_t slotBytes = slots ? CacheGetHandleSize(slots) : 0;
    // Without a slots block the field count must be 0.
    if (slotBytes != h.fFieldCount * kFieldSlotSize)
        return Broken(found, "B1", where + ": not one slot per field");
    for (int32_t n = 1; n <= h.fFieldCount; ++n) {
        const FieldSlot s = *BufferSlot(buffer, n);
        const std::string at = where + " field " + std::to_string(n);
        const auto type = static_cast<FieldType>(s.fType);
        if (s.fOwned && !s.fValue) return Broken(found, "B3", at + ": owned without a handle");
        // An owned alpha lives in its own handle, so its offset is not tested. For the others the
        // offset is checked before the length byte at that place is read.
        if (type == FieldType::kAlpha && !s.fOwned) {
            if (s.fOffset < 0 || s.fOffset >= h.fDataSize ||
                s.fOffset + AlphaRoom(BufferData(buffer)[s.fOffset]) > h.fDataSize)
                return Broken(found, "B2", at + ": an alpha outside the data");
        } else if (const int32_t bytes = FixedFieldSize(type, 0);
                   bytes > 0 && type != FieldType::kAlpha) {
            if (s.fOffset < 0 || s.fOffset + bytes > h.fDataSize)
                return Broken(found, "B2", at + ": a value outside the data");
        }
        if (type != FieldType::kSubtable) continue;
        const uint8_t* words = BufferData(buffer) + s.fOffset;
        // A subtable field heads two lists, one from its slot and one from the word 4 bytes into
        // its data. FreeRecordBuffer releases both.
        const uint32_t heads[2] = {s.fValue, LoadU32Native(words + 4)};
        for (uint32_t head : heads) {
            int32_t i = 0;
            for (Handle sub = Ref(head); sub; ++i) {
                // A buffer reached twice would be freed twice, and a link backwards would keep
                // this loop running. One set serves all levels, so repeats are found across lists
                // too.
                if (!seen.insert(sub).second)
                    return Broken(found, "B4", at + ": a sub-record met twice");
                if (!CheckLevel(sub, at + " sub-record " + std::to_string(i + 1), seen, found))
                    return false;
                // The link is read after CheckLevel has accepted the block it lies in.
                sub = Ref(BufferHeader(sub)->fAllLink);
            }
        }
    }
    return true;
}

} // namespace

Handle BufferSlots(Handle buffer) {
    if (!buffer || !*buffer) return nullptr;
    return Ref(BufferHeader(buffer)->fSlots);
}

// Slots are numbered from 1. The pointer goes straight into the slots block, so it must be fetched
// again after anything that may move that block.
FieldSlot* BufferSlot(Handle buffer, int32_t n) {
    if (n < 1 || n > BufferSlotCount(buffer)) return nullptr;
    return reinterpret_cast<FieldSlot*>(*BufferSlots(buffer)) + (n - 1);
}

// Not the opposite of IsPlaceholderBuffer: a null, empty or short handle fails both tests.
bool IsRecordBuffer(Handle buffer) {
    // IsPlaceholderBuffer's test without its second look at the size (every field access
    // passes here).
    if (!buffer || !*buffer || CacheGetHandleSize(buffer) < kRecordBufferHeaderSize) return false;
    const int32_t mark = BufferHeader(buffer)->fLoadedValues;
    return mark != kPlaceholderMark2 && mark != kPlaceholderMark4;
}

int32_t BufferSlotCount(Handle buffer) {
    if (!IsRecordBuffer(buffer)) return 0;
    Handle slots = BufferSlots(buffer);
    if (!slots) return 0;
    // The smaller of the header's count and the slots that fit is used: a count of 5 with room for
    // 3 gives 3, so BufferSlot does not point past the block.
    const int32_t held = CacheGetHandleSize(slots) / kFieldSlotSize;
    const int32_t count = BufferHeader(buffer)->fFieldCount;
    return count < 0 ? 0 : count < held ? count : held;
}

bool IsPlaceholderBuffer(Handle buffer) {
    if (!buffer || !*buffer || CacheGetHandleSize(buffer) < kRecordBufferHeaderSize) return false;
    const int32_t mark = BufferHeader(buffer)->fLoadedValues;
    return mark == kPlaceholderMark2 || mark == kPlaceholderMark4;
}

Handle LoadedValuesOf(Handle buffer) {
    if (!buffer || !*buffer || CacheGetHandleSize(buffer) < kRecordBufferHeaderSize) return nullptr;
    const int32_t word = BufferHeader(buffer)->fLoadedValues;
    // The word can be 0, a mark or a reference, so the first two are ruled out before it is turned
    // into a handle.
    if (word == 0 || word == kPlaceholderMark2 || word == kPlaceholderMark4) return nullptr;
    return Ref(static_cast<uint32_t>(word));
}

// Bits run from the lowest of each byte: n = 10 sets the bit of value 4 in byte 1. Numbers outside
// 0 to 511 are ignored, so bits must have 64 bytes.
void SetBufferBit(uint8_t* bits, int32_t n) {
    if (n >= 0 && n < 512) bits[n / 8] |= static_cast<uint8_t>(1u << (n % 8));
}

void ClearBufferBit(uint8_t* bits, int32_t n) {
    if (n >= 0 && n < 512) bits[n / 8] &= static_cast<uint8_t>(~(1u << (n % 8)));
}

bool TestBufferBit(const uint8_t* bits, int32_t n) {
    return n >= 0 && n < 512 && (bits[n / 8] & (1u << (n % 8))) != 0;
}

Handle AllocateRecordBuffer(int32_t fieldCount, int32_t dataSize) {
    // fDataSize is a 16-bit field, hence the upper bound on dataSize.
    if (fieldCount < 0 || fieldCount > kMaxFieldCount || dataSize < 0 || dataSize > INT16_MAX)
        return nullptr;
    Handle buffer = CacheNewHandle(RecordBufferBlockSize(dataSize), kCacheKindRecordBuffer);
    if (!buffer) return nullptr;
    Handle slots = CacheNewHandle(fieldCount * kFieldSlotSize, kCacheKindRecordBuffer);
    if (!slots) {
        CacheDisposeHandle(buffer);
        return nullptr;
    }
    // Zeroed slots hold no value and own nothing, so a buffer filled in part can be handed to
    // FreeRecordBuffer.
    std::memset(*buffer, 0, CacheGetHandleSize(buffer));
    std::memset(*slots, 0, CacheGetHandleSize(slots));
    RecordBufferHeader* h = BufferHeader(buffer);
    h->fFieldCount = static_cast<int16_t>(fieldCount);
    h->fDataSize = static_cast<int16_t>(dataSize);
    h->fSerial = NextBufferSerial();
    h->fSlots = ToRef32(slots);
    return buffer;
}

// Makes room and no more: fDataSize is left as it is, and a block already large enough is not
// shrunk.
bool GrowRecordBuffer(Handle buffer, int32_t dataSize) {
    if (dataSize < 0 || dataSize > INT16_MAX) return false;
    const int32_t wanted = RecordBufferBlockSize(dataSize);
    const int32_t size = CacheGetHandleSize(buffer);
    if (wanted <= size) return true;
    if (CacheSetHandleSize(buffer, wanted) != noErr) return false;
    // The old contents stay; the added tail alone is cleared.
    std::memset(*buffer + size, 0, wanted - size);
    return true;
}

// Frees the buffer with its loaded values, field values and sub-records. The buffer's own fAllLink
// is not followed; FreeRecordBufferChain does that for a whole list.
void FreeRecordBuffer(Handle buffer) {
    if (!buffer) return;
    if (IsPlaceholderBuffer(buffer) || CacheGetHandleSize(buffer) < kRecordBufferHeaderSize) {
        CacheDisposeHandle(buffer);
        return;
    }
    CacheHLock(buffer);
    if (Handle loaded = LoadedValuesOf(buffer)) FreeRecordBuffer(loaded);
    const int32_t count = BufferSlotCount(buffer);
    for (int32_t n = 1; n <= count; ++n) {
        const FieldSlot s = *BufferSlot(buffer, n);
        const auto type = static_cast<FieldType>(s.fType);
        Handle value = Ref(s.fValue);
        switch (type) {
        case FieldType::kAlpha:
            // An alpha that is not owned lies in the buffer's data and goes with the block.
            if (s.fOwned && value) CacheDisposeHandle(value);
            break;
        case FieldType::kText:
            if (value) CacheDisposeHandle(value);
            break;
        case FieldType::kPicture:
        case FieldType::kBlob:
            // Pictures and blobs are released through the Memory Manager, unlike texts, which go
            // back to the cache.
            if (value) DisposeHandle(value);
            break;
        case FieldType::kSubtable: {
            FreeChain(value);
            const int32_t dataSize = BufferHeader(buffer)->fDataSize;
            // The second head occupies the bytes from offset + 4 to offset + 8, so these must lie
            // within the data before it is read.
            if (s.fOffset >= 0 && s.fOffset + 8 <= dataSize)
                FreeChain(Ref(LoadU32Native(BufferData(buffer) + s.fOffset + 4)));
            break;
        }
        default:
            break;
        }
    }
    // The loop above reads the slots, so they are released after it.
    CacheDisposeHandle(BufferSlots(buffer));
    CacheHUnlock(buffer);
    CacheDisposeHandle(buffer);
}

void FreeRecordBufferChain(Handle head) {
    FreeChain(head);
}

// Makes an independent buffer with the data bytes, slot types and offsets, and duplicates of owned
// alphas. Text, picture and blob slots keep a zero fValue, and sub-records are not copied. Answers
// null for a placeholder or when memory runs out.
Handle CopyLoadedValues(Handle buffer) {
    if (!buffer || !*buffer || IsPlaceholderBuffer(buffer) ||
        CacheGetHandleSize(buffer) < kRecordBufferHeaderSize)
        return nullptr;
    const int32_t count = BufferSlotCount(buffer);
    const int32_t dataSize = BufferHeader(buffer)->fDataSize;
    Handle copy = AllocateRecordBuffer(count, dataSize < 0 ? 0 : dataSize);
    if (!copy) return nullptr;
    {
        const RecordBufferHeader* s = BufferHeader(buffer);
        RecordBufferHeader* h = BufferHeader(copy);
        h->fVariableData = s->fVariableData;
        h->fHasSubtables = s->fHasSubtables;
        h->fPackedSize = s->fPackedSize;
        if (h->fDataSize > 0) std::memcpy(BufferData(copy), BufferData(buffer), h->fDataSize);
    }
    for (int32_t n = 1; n <= count; ++n) {
        const FieldSlot s = *BufferSlot(buffer, n);
        FieldSlot* c = BufferSlot(copy, n);
        c->fType = s.fType;
        c->fOffset = s.fOffset;
        const auto type = static_cast<FieldType>(s.fType);
        // The copied data still holds references to the original's sub-records. Left in place,
        // they would make both buffers free the same list.
        if (type == FieldType::kSubtable && s.fOffset >= 0 && s.fOffset + 8 <= dataSize)
            std::memset(BufferData(copy) + s.fOffset, 0, 8);
        if (type != FieldType::kAlpha || !s.fOwned || !s.fValue) continue;
        Handle value = Ref(s.fValue);
        const int32_t size = CacheGetHandleSize(value);
        Handle dup = CacheNewHandle(size, kCacheKindFieldValue);
        if (!dup) {
            // This slot is not marked as owned yet, so the call releases the duplicates made so
            // far and nothing of the original.
            FreeRecordBuffer(copy);
            return nullptr;
        }
        std::memcpy(*dup, *value, size);
        // Fetched again because an allocation lies between, and a raw pointer into a handle's
        // block holds only while the block stays put.
        c = BufferSlot(copy, n);
        c->fOwned = 1;
        c->fValue = ToRef32(dup);
    }
    return copy;
}

bool CheckRecordBuffer(Handle buffer, BufferRuleBreak* found) {
    // Starting with the buffer itself in the set catches a sub-record that links back to it.
    std::set<Handle> seen{buffer};
    return CheckLevel(buffer, "buffer", seen, found);
}
