/*
 * Keeps a set of record numbers of one table as two bitmaps, one for ordinary records and one for
 * temporary records, whose numbers start at kTemporaryRecordBase. Adding a record grows the right
 * bitmap as needed; reading past its end just finds no member. Temporary records join the count,
 * the saved set and the step from main to temporary members only while a transaction is open.
 * Methods that alter the bitmaps advance fChangeCount, which is what tells the member count that
 * its cached value is stale.
 */
#include "access/VUserSet.h"

#include <kzmac/MacMemory.h>
#include <kzmac/StoredFields.h>

#include <algorithm>
#include <cstring>

#include "access/NamedSets.h"
#include "access/ProcessTableState.h"
#include "access/RecordSets.h"
#include "access/Selections.h"
#include "storage/DataFile.h"
#include "storage/StorageServices.h"
#include "toolbox/core/BitUtils.h"

namespace {

bool InTransaction() {
    return StorageProcessServices().TransactionOpen();
}

int32_t Bytes(int32_t bits) {
    // Rounds up: 9 bits take 2 bytes. The sum is made in 64 bits so that a count near INT32_MAX
    // does not overflow.
    return static_cast<int32_t>((int64_t{std::max(bits, 0)} + 7) / 8);
}

// Bits below count of the bitmap, no more than it holds.
int32_t Limit(Handle bitmap, int32_t count) {
    if (!bitmap || !*bitmap) return 0;
    // The handle may be shorter than the count claims, so the smaller of the two bounds every
    // read.
    return static_cast<int32_t>(std::min<int64_t>(int64_t{GetHandleSize(bitmap)} * 8, count));
}

bool TestBit(Handle bitmap, int32_t count, int32_t i) {
    if (i < 0 || i >= Limit(bitmap, count)) return false;
    return (reinterpret_cast<const uint8_t*>(*bitmap)[i / 8] >> (i % 8)) & 1;
}

// The smallest growth that holds bit i: a multiple of 256 with at least 16 spare bits, else
// exactly i + 1.
bool GrowFor(Handle* bitmap, int32_t* bits, int32_t i) {
    if (*bits >= i + 1) return true;
    // Bit 239 gives 256 bits, with 16 to spare; bit 240 gives 512. The spare room saves a resize
    // for each record when records are added in ascending order.
    const int64_t roomy = (int64_t{i} + 272) / 256 * 256;
    if (roomy <= INT32_MAX && GrowUserSetBitmap(bitmap, bits, static_cast<int32_t>(roomy)))
        return true;
    // Reached when the roomy size is too large or memory is short; the exact size may still fit.
    return GrowUserSetBitmap(bitmap, bits, i + 1);
}

// Copies a bitmap of count bits into the named set after its header.
bool CopyIntoNamedSet(Handle set, int16_t table, Handle bitmap, int32_t count) {
    const int32_t bytes = Bytes(count);
    // Two zero bytes follow the bits, so 9 bits take the header plus 4 bytes.
    SetHandleSize(set, kNamedSetHeaderSize + bytes + 2);
    if (MemError() != noErr) return false;
    std::memset(*set + kNamedSetHeaderSize, 0, static_cast<size_t>(bytes + 2));
    // A missing or short bitmap is no error: the bytes it lacks stay zero from the clearing above.
    const int32_t have = bitmap && *bitmap ? std::min(GetHandleSize(bitmap), bytes) : 0;
    if (have > 0) std::memcpy(*set + kNamedSetHeaderSize, *bitmap, static_cast<size_t>(have));
    auto* header = reinterpret_cast<uint8_t*>(*set);
    Store16Native(header + kNamedSetTable, static_cast<uint16_t>(table));
    Store32Native(header + kNamedSetBitCount, static_cast<uint32_t>(count));
    return true;
}

} // namespace

// Makes or enlarges a bitmap, with the added bits zero. On failure it returns false and leaves the
// handle and the count as they were, so the set keeps its members. A null bitmap is created even
// when the count would not grow.
bool GrowUserSetBitmap(Handle* bitmap, int32_t* bits, int32_t newBits) {
    const int32_t old = std::max(*bits, 0);
    if (newBits <= old && *bitmap) return true;
    const int32_t bytes = Bytes(newBits);
    if (!*bitmap) {
        Handle made = NewHandleClear(bytes);
        if (!made) return false;
        *bitmap = made;
        *bits = newBits;
        return true;
    }
    const int32_t had = GetHandleSize(*bitmap);
    SetHandleSize(*bitmap, bytes);
    // MemError tells about the latest Memory Manager call, so it must be read before another one
    // is made.
    if (MemError() != noErr) return false;
    // The pointer is taken after the resize, which may have moved the block.
    auto* p = reinterpret_cast<uint8_t*>(**bitmap);
    // SetHandleSize does not clear the bytes it adds; left as they are, they would show up as
    // random members.
    if (bytes > had) std::memset(p + had, 0, static_cast<size_t>(bytes - had));
    // The bits after the old count in its last byte were never meaningful.
    if (old % 8 && old / 8 < bytes) p[old / 8] &= static_cast<uint8_t>((1u << (old % 8)) - 1);
    *bits = newBits;
    return true;
}

VUserSet::VUserSet(int16_t table) : fTable(table) {}

VUserSet::~VUserSet() {
    if (fMainBitmap) DisposeHandle(fMainBitmap);
    if (fTemporaryBitmap) DisposeHandle(fTemporaryBitmap);
}

void VUserSet::FreeBitmaps() {
    if (fMainBitmap) DisposeHandle(fMainBitmap);
    if (fTemporaryBitmap) DisposeHandle(fTemporaryBitmap);
    // Nulled so that the destructor does not dispose the handles a second time.
    fMainBitmap = fTemporaryBitmap = nullptr;
    fMainBits = fTemporaryBits = 0;
    ++fChangeCount;
}

// The caller now owns the returned bitmap, which may be null, and must dispose it. The set goes on
// with an empty handle and stays usable. A null bitCount is allowed.
Handle VUserSet::DetachMainBitmap(int32_t* bitCount) {
    Handle bitmap = fMainBitmap;
    if (bitCount) *bitCount = fMainBits;
    fMainBitmap = NewHandle(0);
    fMainBits = 0;
    ++fChangeCount;
    return bitmap;
}

// The set takes ownership of the handle. The bitmap must really hold bitCount bits, since
// AddRecord writes below that count without asking for the handle's size. Attaching the handle
// already held only changes the count.
void VUserSet::AttachMainBitmap(Handle bitmap, int32_t bitCount) {
    if (fMainBitmap && fMainBitmap != bitmap) DisposeHandle(fMainBitmap);
    fMainBitmap = bitmap;
    fMainBits = bitmap ? bitCount : 0;
    ++fChangeCount;
}

// Sizes and bit counts stay, so the set can be filled again without new memory.
void VUserSet::ClearRecordBitmaps() {
    for (Handle h : {fMainBitmap, fTemporaryBitmap})
        if (h && *h) std::memset(*h, 0, static_cast<size_t>(GetHandleSize(h)));
    ++fChangeCount;
}

bool VUserSet::RecordBitmapContains(int32_t record) const {
    if (record < 0) return false;
    // Temporary record kTemporaryRecordBase + 5 is bit 5 of the temporary bitmap.
    if (record >= kTemporaryRecordBase)
        return TestBit(fTemporaryBitmap, fTemporaryBits, record - kTemporaryRecordBase);
    return TestBit(fMainBitmap, fMainBits, record);
}

// Searches the main bitmap first, then the temporary one from its beginning. A result at or above
// kTemporaryRecordBase, used for the next start, continues in the temporary bitmap, where
// includeTemporaries is no longer asked. A negative start counts as 0, and -1 means no further
// member.
int32_t VUserSet::NextMember(int32_t start, bool includeTemporaries) const {
    if (start >= kTemporaryRecordBase) {
        const int32_t limit = Limit(fTemporaryBitmap, fTemporaryBits);
        const int32_t i =
            limit ? FindNextSetBit(*fTemporaryBitmap, start - kTemporaryRecordBase, limit) : -1;
        return i < 0 ? -1 : kTemporaryRecordBase + i;
    }
    const int32_t limit = Limit(fMainBitmap, fMainBits);
    const int32_t n = limit ? FindNextSetBit(*fMainBitmap, std::max(start, 0), limit) : -1;
    if (n >= 0) return n;
    if (!includeTemporaries || !InTransaction()) return -1;
    const int32_t tlimit = Limit(fTemporaryBitmap, fTemporaryBits);
    const int32_t i = tlimit ? FindNextSetBit(*fTemporaryBitmap, 0, tlimit) : -1;
    return i < 0 ? -1 : kTemporaryRecordBase + i;
}

void VUserSet::AddRecord(int32_t record) {
    ++fChangeCount;
    if (record < 0) return;
    const bool temporary = record >= kTemporaryRecordBase;
    Handle* bitmap = temporary ? &fTemporaryBitmap : &fMainBitmap;
    int32_t* bits = temporary ? &fTemporaryBits : &fMainBits;
    const int32_t i = temporary ? record - kTemporaryRecordBase : record;
    // When memory fails the record is left out and the caller is not told; RecordBitmapContains
    // shows whether it went in.
    if (!GrowFor(bitmap, bits, i)) return;
    reinterpret_cast<uint8_t*>(**bitmap)[i / 8] |= static_cast<uint8_t>(1u << (i % 8));
}

void VUserSet::RemoveRecord(int32_t record) {
    ++fChangeCount;
    if (record < 0) return;
    const bool temporary = record >= kTemporaryRecordBase;
    Handle bitmap = temporary ? fTemporaryBitmap : fMainBitmap;
    const int32_t bits = temporary ? fTemporaryBits : fMainBits;
    const int32_t i = temporary ? record - kTemporaryRecordBase : record;
    // A bit beyond the bitmap is already no member, so removing never grows it.
    if (i >= Limit(bitmap, bits)) return;
    reinterpret_cast<uint8_t*>(*bitmap)[i / 8] &= static_cast<uint8_t>(~(1u << (i % 8)));
}

// Adds the selected records between the given record's place and position, both included, and
// returns the lower of the two places. With 10 selected, the record at 6 and position 2, it adds
// places 2 to 6 and returns 2; position 12 is cut to 9 for the adding. A record not in the
// selection counts as place 0. Members already in the set stay.
int32_t VUserSet::AddSelectionRange(const DataFileContext& db, int32_t record, int32_t position) {
    const ProcessTableState* state = GetCurrentTableState(fTable);
    const int32_t size = state ? state->fRecord.fSelectionSize : 0;
    if (size <= 0) return 0;
    const int32_t slots = RecordSetBitCount(db, fTable);
    // Growing once to the table's size spares AddRecord repeated resizes. The larger of both
    // counts is asked for, so existing members are kept.
    if (!GrowUserSetBitmap(&fMainBitmap, &fMainBits, std::max(slots, fMainBits))) return 0;
    if (InTransaction()) {
        const int32_t temporaries = RecordSetBitCount(db, static_cast<int16_t>(-fTable));
        // AddRecord grows the bitmap again for each record
        (void)GrowUserSetBitmap(&fTemporaryBitmap, &fTemporaryBits,
                                std::max(temporaries, fTemporaryBits));
    } else if (fTemporaryBitmap) {
        // Outside a transaction the temporary bitmap is dropped, so earlier temporary members
        // leave the set.
        DisposeHandle(fTemporaryBitmap);
        fTemporaryBitmap = nullptr;
        fTemporaryBits = 0;
    }
    int32_t at = 0;
    for (int32_t p = 0; p < size; ++p)
        if (GetSelectedRecordNumber(p, fTable) == record) {
            at = p;
            break;
        }
    const int32_t low = std::max(std::min(at, position), 0);
    const int32_t high = std::min(std::max(at, position), size - 1);
    for (int32_t p = low; p <= high; ++p)
        AddRecord(GetSelectedRecordNumber(p, fTable));
    return std::min(at, position);
}

int32_t VUserSet::CountMembers() {
    // The cached count holds until fChangeCount moves, so new code that alters a bitmap must
    // advance it too.
    if (fCachedAt == fChangeCount) return fCachedCount;
    int32_t count = 0;
    if (int32_t limit = Limit(fMainBitmap, fMainBits)) count += CountSetBits(*fMainBitmap, limit);
    if (InTransaction())
        if (int32_t limit = Limit(fTemporaryBitmap, fTemporaryBits))
            count += CountSetBits(*fTemporaryBitmap, limit);
    fCachedCount = count;
    fCachedAt = fChangeCount;
    return count;
}

bool VUserSet::SaveAsNamedSet(const uint8_t* name) {
    Handle set = GetOrCreateNamedSet(name);
    if (!set || !CopyIntoNamedSet(set, fTable, fMainBitmap, fMainBits)) return false;
    if (!InTransaction()) return true;
    // With the switch on, the same name leads to the companion set, which takes the temporary
    // records. The former value must be put back on success and failure alike, so do not return
    // between here and that step.
    const bool outer = gNamedSetCompanionSwitch;
    gNamedSetCompanionSwitch = true;
    Handle companion = GetOrCreateNamedSet(name);
    const bool copied =
        companion && CopyIntoNamedSet(companion, fTable, fTemporaryBitmap, fTemporaryBits);
    gNamedSetCompanionSwitch = outer;
    // False here means that just the companion failed; the main set has already been written under
    // the name.
    return copied;
}

// Starts with an empty handle and no bits, discarding earlier temporary members; AddRecord grows
// it when the first temporary record arrives.
void VUserSet::AddTemporaryBitmap() {
    if (fTemporaryBitmap) DisposeHandle(fTemporaryBitmap);
    fTemporaryBitmap = NewHandle(0);
    fTemporaryBits = 0;
    ++fChangeCount;
}

// Leaves no handle at all, which the readers treat as an empty bitmap; a later AddRecord of a
// temporary record creates a new one.
void VUserSet::DropTemporaryBitmap() {
    if (fTemporaryBitmap) DisposeHandle(fTemporaryBitmap);
    fTemporaryBitmap = nullptr;
    fTemporaryBits = 0;
    ++fChangeCount;
}
