/*
 * Keeps the names one side of a drag offers or accepts, with margins and attribute bits, in a
 * single memory block. Entries are numbered from 1, and lookups answer 0 for none. A target's
 * AcceptsOffer matches its accepted names against those the source offers. AddEntry may replace
 * the block through Grow, and a successful SetFromBlock does replace it, so entry pointers must
 * not be kept across either. Without a block the queries answer 0 or false.
 */
#include "ui/VDragDropProperties.h"

#include <cstring>

#include "toolbox/core/StoredFields.h"
#include "toolbox/core/VMemoryMgr.h"
#include "toolbox/core/VString.h"

namespace {

constexpr int32_t kVersionAt = 0;
// Four 32-bit margins fill bytes 2 to 17, so the attributes start at 18. Neither field lies on a
// 4-byte boundary, and both go through the load and store helpers.
constexpr int32_t kMarginsAt = 2;
constexpr int32_t kAttributesAt = 18;
constexpr int32_t kCapacityAt = 22;
constexpr int32_t kCountAt = 24;
// Within an entry.
constexpr int32_t kOfferedAt = 0;
constexpr int32_t kAcceptedAt = 1;
constexpr int32_t kNameLengthAt = 2;
constexpr int32_t kNameAt = 4;

int32_t BlockSize(int32_t capacity) {
    return kDragDropBlockHeaderSize + kDragDropEntrySize * capacity;
}

// The name's units, cut to the entry's room.
int32_t NameUnits(const VString& name, uint16_t units[kDragDropNameMax + 1]) {
    units[0] = 0;
    name.ToUniPString(units, kDragDropNameMax);
    const int32_t length = units[0];
    // The name arrives with its length in units[0]; the move drops it, so 3, a, b, c becomes a, b,
    // c and 3 is returned. The ranges overlap, hence memmove.
    std::memmove(units, units + 1, sizeof(uint16_t) * size_t(length));
    return length;
}

bool SameName(const uint8_t* entry, const uint16_t* units, int32_t length) {
    if (LoadU16Native(entry + kNameLengthAt) != length) return false;
    for (int32_t i = 0; i < length; ++i)
        if (LoadU16Native(entry + kNameAt + 2 * i) != units[i]) return false;
    return true;
}

void StoreName(uint8_t* entry, const uint16_t* units, int32_t length) {
    Store16Native(entry + kNameLengthAt, uint16_t(length));
    for (int32_t i = 0; i <= kDragDropNameMax; ++i) // the units, then 0 to the terminator
        Store16Native(entry + kNameAt + 2 * i, i < length ? units[i] : 0);
}

} // namespace

VDragDropProperties::VDragDropProperties() {
    fBlock = reinterpret_cast<uint8_t*>(gMemoryMgr->NewPtrClear(kDragDropNewBlockSize));
    if (!fBlock) return;
    Store16Native(fBlock + kVersionAt, kDragDropVersion);
    // The cleared block already means no entries, no attributes and zero margins; only the version
    // and room for one entry are set.
    Store16Native(fBlock + kCapacityAt, 1);
}

VDragDropProperties::~VDragDropProperties() {
    if (fBlock) gMemoryMgr->DisposePtr(fBlock);
}

int32_t VDragDropProperties::Count() const {
    return fBlock ? LoadS16Native(fBlock + kCountAt) : 0;
}

int32_t VDragDropProperties::Capacity() const {
    return fBlock ? LoadS16Native(fBlock + kCapacityAt) : 0;
}

int32_t VDragDropProperties::GetBlockSize() const {
    return fBlock ? BlockSize(Capacity()) : 0;
}

uint8_t* VDragDropProperties::Entry(int32_t index) const {
    return fBlock + kDragDropBlockHeaderSize + kDragDropEntrySize * (index - 1);
}

void VDragDropProperties::AddAttributes(uint32_t bits) {
    if (fBlock) Store32Native(fBlock + kAttributesAt, GetAttributes() | bits);
}

bool VDragDropProperties::HasAttributes(uint32_t bits) const {
    // One shared bit is enough: attributes 1 against bits 3 gives true. Bits 0 never match.
    return (GetAttributes() & bits) != 0;
}

void VDragDropProperties::ClearAttributes() {
    if (fBlock) Store32Native(fBlock + kAttributesAt, 0);
}

uint32_t VDragDropProperties::GetAttributes() const {
    return fBlock ? LoadU32Native(fBlock + kAttributesAt) : 0;
}

int32_t VDragDropProperties::FindUnits(const uint16_t* units, int32_t length) const {
    const int32_t count = Count();
    for (int32_t i = 1; i <= count; ++i)
        if (SameName(Entry(i), units, length)) return i;
    return 0;
}

int32_t VDragDropProperties::FindEntry(const VString& name) const {
    uint16_t units[kDragDropNameMax + 1];
    const int32_t length = NameUnits(name, units);
    return FindUnits(units, length);
}

// Room for one more entry: a new block of count + 1 entries takes the old bytes, and the old
// block goes. On failure the old block stays as it was.
bool VDragDropProperties::Grow() {
    const int32_t count = Count();
    // The count is stored in 16 bits and read back signed, so 32767 is the highest it can hold.
    if (count >= INT16_MAX) return false;
    auto* bigger = reinterpret_cast<uint8_t*>(gMemoryMgr->NewPtrClear(BlockSize(count + 1)));
    if (!bigger) return false;
    std::memcpy(bigger, fBlock, size_t(BlockSize(count)));
    // The copied header still carries the old capacity; a full block for 1 entry becomes a block
    // for 2.
    Store16Native(bigger + kCapacityAt, uint16_t(count + 1));
    gMemoryMgr->DisposePtr(fBlock);
    fBlock = bigger;
    return true;
}

bool VDragDropProperties::AddEntry(bool offered, bool accepted, const VString& name) {
    if (!fBlock) return false;
    uint16_t units[kDragDropNameMax + 1];
    const int32_t length = NameUnits(name, units);
    // A known name gains flags and never loses them here: an entry only offered is both offered
    // and accepted after AddEntry(false, true, name).
    if (const int32_t found = FindUnits(units, length)) {
        uint8_t* entry = Entry(found);
        entry[kOfferedAt] = uint8_t(entry[kOfferedAt] | (offered ? 1 : 0));
        entry[kAcceptedAt] = uint8_t(entry[kAcceptedAt] | (accepted ? 1 : 0));
        return true;
    }
    if (Count() >= Capacity() && !Grow()) return false;
    const int32_t count = Count();
    uint8_t* entry = Entry(count + 1);
    entry[kOfferedAt] = offered ? 1 : 0;
    entry[kAcceptedAt] = accepted ? 1 : 0;
    StoreName(entry, units, length);
    Store16Native(fBlock + kCountAt, uint16_t(count + 1));
    return true;
}

uint8_t VDragDropProperties::GetOfferFlag(const VString& name) const {
    const int32_t found = FindEntry(name);
    return found ? Entry(found)[kOfferedAt] : 0;
}

uint8_t VDragDropProperties::GetAcceptFlag(const VString& name) const {
    const int32_t found = FindEntry(name);
    return found ? Entry(found)[kAcceptedAt] : 0;
}

int32_t VDragDropProperties::CountEntries(bool offered, bool accepted) const {
    int32_t n = 0;
    const int32_t count = Count();
    for (int32_t i = 1; i <= count; ++i) {
        const uint8_t* entry = Entry(i);
        // Each flag is a demand, not a value to match: with one entry only offered and one both,
        // (true, false) counts 2, (true, true) counts 1 and (false, false) counts 2.
        if (offered && !entry[kOfferedAt]) continue;
        if (accepted && !entry[kAcceptedAt]) continue;
        ++n;
    }
    return n;
}

void VDragDropProperties::DeleteEntry(int32_t n) {
    const int32_t count = Count();
    if (n < 1 || n > count) return;
    // Deleting entry 1 of 3 moves two entries down, clears the third and leaves a count of 2; for
    // the last entry nothing moves. The capacity stays, so the next new name reuses the room.
    std::memmove(Entry(n), Entry(n + 1), size_t(kDragDropEntrySize) * size_t(count - n));
    std::memset(Entry(count), 0, kDragDropEntrySize);
    Store16Native(fBlock + kCountAt, uint16_t(count - 1));
}

void VDragDropProperties::ClearOffers() {
    // Backwards, because DeleteEntry moves later entries down: going up would skip the one that
    // fills the gap. An entry that is also accepted stays and just loses its offer.
    for (int32_t i = Count(); i >= 1; --i) {
        uint8_t* entry = Entry(i);
        if (!entry[kOfferedAt]) continue;
        if (entry[kAcceptedAt])
            entry[kOfferedAt] = 0;
        else
            DeleteEntry(i);
    }
}

void VDragDropProperties::ClearAccepts() {
    // The mirror of ClearOffers: an entry still offered stays, one only accepted goes.
    for (int32_t i = Count(); i >= 1; --i) {
        uint8_t* entry = Entry(i);
        if (!entry[kAcceptedAt]) continue;
        if (entry[kOfferedAt])
            entry[kAcceptedAt] = 0;
        else
            DeleteEntry(i);
    }
}

void VDragDropProperties::GetMargins(int32_t margins[4]) const {
    for (int32_t i = 0; i < 4; ++i)
        margins[i] = fBlock ? LoadS32Native(fBlock + kMarginsAt + 4 * i) : 0;
}

bool VDragDropProperties::AcceptsOffer(uint32_t kindBits, const VDragDropProperties* source) const {
    // The kind bits are tested before the names: without a shared bit no name can help.
    if (!fBlock || !source || !HasAttributes(kindBits)) return false;
    const int32_t count = Count();
    for (int32_t i = 1; i <= count; ++i) {
        const uint8_t* entry = Entry(i);
        if (!entry[kAcceptedAt]) continue;
        const int32_t length = LoadU16Native(entry + kNameLengthAt);
        uint16_t units[kDragDropNameMax];
        for (int32_t k = 0; k < length; ++k)
            units[k] = LoadU16Native(entry + kNameAt + 2 * k);
        const int32_t found = source->FindUnits(units, length);
        if (found && source->Entry(found)[kOfferedAt]) return true;
    }
    return false;
}

// Checks and copying come before the old block is disposed of, so a refusal leaves the properties
// as they were. The given block stays the caller's.
bool VDragDropProperties::SetFromBlock(const void* block, int32_t size) {
    const auto* bytes = static_cast<const uint8_t*>(block);
    if (!bytes || size < kDragDropBlockHeaderSize) return false;
    if (LoadU16Native(bytes + kVersionAt) != kDragDropVersion) return false;
    const int32_t count = LoadS16Native(bytes + kCountAt);
    if (count < 0 || BlockSize(count) > size) return false;
    for (int32_t i = 0; i < count; ++i) {
        const uint8_t* entry = bytes + kDragDropBlockHeaderSize + kDragDropEntrySize * i;
        // AcceptsOffer copies names into a buffer of kDragDropNameMax units, which a longer length
        // would overrun.
        if (LoadU16Native(entry + kNameLengthAt) > kDragDropNameMax) return false;
    }
    const int32_t capacity = count;
    auto* copy = reinterpret_cast<uint8_t*>(gMemoryMgr->NewPtrClear(BlockSize(capacity)));
    if (!copy) return false;
    std::memcpy(copy, bytes, size_t(BlockSize(count)));
    // The capacity stated in the given block is not used: spare room is not copied, so the next
    // new name grows the block.
    Store16Native(copy + kCapacityAt, uint16_t(capacity));
    if (fBlock) gMemoryMgr->DisposePtr(fBlock);
    fBlock = copy;
    return true;
}
