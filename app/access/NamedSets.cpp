/*
 * Keeps sets of record numbers under names, as bitmaps in which bit n stands for record n of one
 * table. Each set is a memory handle: a header with the link, name, table, current record and bit
 * count, then the bits. Public calls expand the name, ChainOf picks one of three chains from it
 * and from the companion switch, and Find walks that chain. Record numbers from
 * kTemporaryRecordBase up go into a second set of the same name, the companion, at index record
 * minus base. Sets are filled from a selection, an array or a query result, and UseNamedSet turns
 * one back into the table's selection.
 */
#include "access/NamedSets.h"

#include <kzmac/MacMemory.h>
#include <kzmac/Resources.h>
#include <kzmac/StoredFields.h>

#include <algorithm>
#include <cstring>

#include "access/AccessServices.h"
#include "access/ProcessTableState.h"
#include "access/RecordSets.h"
#include "access/Selections.h"
#include "storage/DataFile.h"
#include "storage/Indexes.h"
#include "storage/StorageErrors.h"
#include "storage/StorageServices.h"
#include "toolbox/core/Ref32.h"

// Length byte first, then the characters. It decides both how a leading "<>" is expanded and which
// names ChainOf sends to the interprocess chain, so changing it while sets exist changes where
// their names are looked up.
Str255 gInterprocessPrefix = {2, '<', '>'};
// While true, ChainOf sends every name to the process's companion chain. It is global state read
// deep inside the lookups, so whoever sets it must put the former value back.
bool gNamedSetCompanionSwitch = false;
Str255 gQueryDestinationName = {0};

namespace {

// The interprocess chain's head (a 32-bit handle reference).
uint32_t gInterprocessChain = 0;

// Length byte 9, then the characters. It goes through the same lookup as other set names, so a set
// made elsewhere under this name is the same set.
const uint8_t kLockedSetName[] = {9, 'L', 'o', 'c', 'k', 'e', 'd', 'S', 'e', 't'};

Handle Ref(uint32_t ref) {
    return FromRef32As<char*>(ref);
}

// The pointer holds until the block is resized or moved, so callers ask for it again instead of
// keeping it across calls that allocate.
uint8_t* Header(Handle set) {
    return reinterpret_cast<uint8_t*>(*set);
}

// A stored link of 0 ends the chain.
Handle NextOf(Handle set) {
    return Ref(LoadU32Native(Header(set) + kNamedSetNext));
}

void SetNext(Handle set, Handle next) {
    Store32Native(Header(set) + kNamedSetNext, ToRef32(next));
}

void SetFields(Handle set, int32_t current, int16_t table, int32_t bits) {
    Store32Native(Header(set) + kNamedSetCurrentRecord, static_cast<uint32_t>(current));
    Store16Native(Header(set) + kNamedSetTable, static_cast<uint16_t>(table));
    Store32Native(Header(set) + kNamedSetBitCount, static_cast<uint32_t>(bits));
}

uint8_t* Bits(Handle set) {
    return Header(set) + kNamedSetHeaderSize;
}

// Bytes allotted for bits, spare bytes included. This is the storage limit; the bit count in the
// header is the separate limit of meaningful bits.
int32_t BitBytes(Handle set) {
    return std::max(GetHandleSize(set) - kNamedSetHeaderSize, 0);
}

bool InTransaction() {
    return StorageProcessServices().TransactionOpen();
}

// The name as the chains know it: copied, at most 255 characters, "<>" expanded.
void Normalize(const uint8_t* name, uint8_t out[256]) {
    // A null name becomes the empty name. The buffer must have 256 bytes because the expansion can
    // lengthen the name up to 255 characters.
    const uint8_t length = name ? name[0] : 0;
    out[0] = length;
    if (length) std::memcpy(out + 1, name + 1, length);
    ExpandInterprocessPrefix(out);
}

bool IsInterprocess(const uint8_t* name) {
    const uint8_t n = gInterprocessPrefix[0];
    // The test for n > 0 matters: with an empty prefix the comparison of zero bytes would succeed
    // and every name would count as interprocess.
    return n > 0 && name[0] >= n && std::memcmp(name + 1, gInterprocessPrefix + 1, n) == 0;
}

// The head of the chain the (normalized) name selects.
uint32_t* ChainOf(const uint8_t* name) {
    // The process services give two adjacent heads: the first for main sets, the second for
    // companions.
    uint32_t* process = AccessProcessServices().NamedSetChains();
    // Tested before the prefix, so the companion of an interprocess set lies on the running
    // process's own chain and is not shared with other processes.
    if (gNamedSetCompanionSwitch) return process + 1;
    return IsInterprocess(name) ? &gInterprocessChain : process;
}

bool SameName(Handle set, const uint8_t* name) {
    uint8_t stored[kNamedSetNameMax + 1];
    std::memcpy(stored, Header(set) + kNamedSetName, sizeof stored);
    // Clamping the length on the local copy keeps the comparison within the copied bytes, whatever
    // length byte the header holds.
    stored[0] = std::min<uint8_t>(stored[0], kNamedSetNameMax);
    return IndexTextServices().CompareNameStrings(stored, name) == 0;
}

// Answers the first match from the head. The previous set is reported on a match alone, and is
// null when the match is the head itself, which tells Unlink to change the chain's head instead of
// a link.
Handle Find(const uint8_t* normalized, Handle* previous = nullptr) {
    Handle before = nullptr;
    // A chain can hold no more sets than memory does; a cycle would be a fault of our own.
    for (Handle set = Ref(*ChainOf(normalized)); set; set = NextOf(set)) {
        if (SameName(set, normalized)) {
            if (previous) *previous = before;
            return set;
        }
        before = set;
    }
    return nullptr;
}

void Unlink(const uint8_t* normalized) {
    Handle previous = nullptr;
    Handle set = Find(normalized, &previous);
    if (!set) return;
    if (previous)
        SetNext(previous, NextOf(set));
    else
        *ChainOf(normalized) = ToRef32(NextOf(set));
    // Freed last, since the link to the next set is read from this block just before.
    DisposeHandle(set);
}

// Sizes the set to the header, bytes of bits and spare bytes; the new bytes are cleared.
bool SizeSet(Handle set, int32_t bytes, int32_t spare) {
    const int32_t had = GetHandleSize(set);
    const int32_t size = kNamedSetHeaderSize + bytes + spare;
    SetHandleSize(set, size);
    if (MemError() != noErr) return false;
    // Bytes past the old size are cleared, but bits already there stay. A caller that reuses a
    // found set must clear it itself. The block is reached through the handle again because
    // resizing may have moved it.
    if (size > had) std::memset(*set + had, 0, static_cast<size_t>(size - had));
    return true;
}

void SetBit(Handle set, int32_t i) {
    // A number outside the storage or the bit count is ignored without an error, so a set must be
    // grown before a record added later can be put in.
    if (i < 0 || i / 8 >= BitBytes(set) || i >= NamedSetBitCount(set)) return;
    // Bits count from the low end of each byte: record 10 is bit 2 of byte 1, mask 0x04.
    Bits(set)[i / 8] |= static_cast<uint8_t>(1u << (i % 8));
}

void ClearBit(Handle set, int32_t i) {
    if (i < 0 || i / 8 >= BitBytes(set)) return;
    Bits(set)[i / 8] &= static_cast<uint8_t>(~(1u << (i % 8)));
}

bool TestBit(Handle set, int32_t i) {
    // Spare bytes beyond the bit count read as not in the set, even when they hold set bits.
    if (i < 0 || i >= NamedSetBitCount(set) || i / 8 >= BitBytes(set)) return false;
    return (Bits(set)[i / 8] >> (i % 8)) & 1;
}

int32_t Ceil8(int32_t bits) {
    // Rounds up: 17 bits need (17 + 7) / 8 = 3 bytes. The sum is made in 64 bits so that a count
    // near the 32-bit limit does not overflow, and a negative count gives 0.
    return static_cast<int32_t>((int64_t{std::max(bits, 0)} + 7) / 8);
}

int32_t TemporaryCount(const DataFileContext& db, int16_t table) {
    // The negated table number selects the count for temporary records: table 5 is asked for as
    // -5.
    return RecordSetBitCount(db, static_cast<int16_t>(-table));
}

// A set found or made under the companion switch.
Handle CompanionOf(const uint8_t* name, bool create) {
    // The former value is restored rather than false, so a call made while the switch is already
    // on leaves it on.
    const bool outer = gNamedSetCompanionSwitch;
    gNamedSetCompanionSwitch = true;
    Handle set = create ? GetOrCreateNamedSet(name) : FindNamedSet(name);
    gNamedSetCompanionSwitch = outer;
    return set;
}

void DeleteCompanion(const uint8_t* name) {
    const bool outer = gNamedSetCompanionSwitch;
    gNamedSetCompanionSwitch = true;
    DeleteNamedSet(name);
    gNamedSetCompanionSwitch = outer;
}

// A set for table t of bits meaningful bits, made or found, current record current, sized to
// ceil(bits / 8) bytes and spare; a memory failure deletes it and answers null.
Handle MakeSized(const uint8_t* name, int32_t current, int16_t t, int32_t bits, int32_t spare,
                 bool companion) {
    Handle set = companion ? CompanionOf(name, true) : GetOrCreateNamedSet(name);
    if (!set) return nullptr;
    // The fields are written after the sizing succeeds, so the bit count never promises bits that
    // could not be allotted. A set that already existed is also deleted on failure.
    if (!SizeSet(set, Ceil8(bits), spare)) {
        if (companion)
            DeleteCompanion(name);
        else
            DeleteNamedSet(name);
        return nullptr;
    }
    SetFields(set, current, t, bits);
    return set;
}

// The selected record at the table's current position, -1 when it is outside the selection.
int32_t RecordAtPosition(int16_t table) {
    const ProcessTableState* state = GetCurrentTableState(table);
    if (!state) return -1;
    // Positions count from 0, so the size itself is already outside the selection.
    const int32_t p = state->fRecord.fPosition;
    if (p < 0 || p >= state->fRecord.fSelectionSize) return -1;
    return GetSelectedRecordNumber(p, table);
}

// Grows a set to hold count bits, the new bits cleared.
bool GrowSet(Handle set, int32_t count) {
    // A set never loses bits here: a smaller or equal count changes nothing.
    if (NamedSetBitCount(set) >= count) return true;
    const int32_t old = NamedSetBitCount(set);
    // The division rounds down, and the spare bytes take the remainder: 20 bits give 2 + 4 = 6
    // bytes, and bits 16 to 19 lie in the first spare byte. When the old count is not a multiple
    // of 8, the loop below clears the rest of its last byte, for instance bits 20 to 23 after a
    // count of 20.
    if (!SizeSet(set, count / 8, 4)) return false;
    // The bits after the old count were never meaningful.
    for (int32_t i = std::max(old, 0); i < count && i / 8 < BitBytes(set) && i % 8; ++i)
        ClearBit(set, i);
    Store32Native(Header(set) + kNamedSetBitCount, static_cast<uint32_t>(count));
    return true;
}

} // namespace

void LoadInterprocessPrefix() {
    Str255 item = {0};
    GetIndString(item, kInterprocessPrefixList, kInterprocessPrefixItem);
    // An empty item leaves the present prefix in place.
    if (item[0] > 0) std::memcpy(gInterprocessPrefix, item, size_t(item[0]) + 1);
}

void ExpandInterprocessPrefix(uint8_t* name) {
    // A bare "<>" is left alone; at least one character must follow it. The buffer must hold 256
    // bytes.
    if (!name || name[0] <= 2 || name[1] != '<' || name[2] != '>') return;
    const int32_t rest = name[0] - 2;
    const int32_t prefix = gInterprocessPrefix[0];
    // The rest is cut so that prefix and rest together fit the length byte.
    const int32_t kept = std::min(rest, 255 - prefix);
    // The rest is moved before the prefix is written, or a prefix longer than two characters would
    // overwrite it. With the prefix "ABC", "<>X1" has a rest of 2, which moves from offset 3 to
    // offset 4, and the result is "ABCX1" with length 5.
    std::memmove(name + 1 + prefix, name + 3, static_cast<size_t>(std::max(kept, 0)));
    std::memcpy(name + 1, gInterprocessPrefix + 1, static_cast<size_t>(prefix));
    name[0] = static_cast<uint8_t>(prefix + std::max(kept, 0));
}

int32_t NamedSetCurrentRecord(Handle set) {
    return LoadS32Native(Header(set) + kNamedSetCurrentRecord);
}

int16_t NamedSetTable(Handle set) {
    return LoadS16Native(Header(set) + kNamedSetTable);
}

int32_t NamedSetBitCount(Handle set) {
    return LoadS32Native(Header(set) + kNamedSetBitCount);
}

void NamedSetClearAll(const DataFileContext& db, Handle set, int16_t t) {
    if (!set || GetHandleSize(set) <= kNamedSetHeaderSize) return;
    const int64_t limit = std::min<int64_t>(int64_t{BitBytes(set)} * 8, RecordSetBitCount(db, t));
    // Clears whole 16-bit words, but never past the storage: a limit of 20 bits gives (20 + 15) /
    // 16 * 2 = 4 bytes. The bit count and the other header fields stay as they are.
    const int64_t bytes = std::min<int64_t>((limit + 15) / 16 * 2, BitBytes(set));
    std::memset(Bits(set), 0, static_cast<size_t>(bytes));
}

Handle FindNamedSet(const uint8_t* name) {
    uint8_t normalized[256];
    Normalize(name, normalized);
    return Find(normalized);
}

// Links an existing set in at the head of the chain its stored name selects; the chain then owns
// the handle. No search for an equal name is made, so an older set of that name stays linked but
// is hidden from Find.
void InsertNamedSet(Handle set) {
    if (!set) return;
    uint8_t name[256];
    std::memcpy(name, Header(set) + kNamedSetName, kNamedSetNameMax + 1);
    uint32_t* chain = ChainOf(name);
    SetNext(set, Ref(*chain));
    *chain = ToRef32(set);
}

void DeleteNamedSet(const uint8_t* name) {
    uint8_t normalized[256];
    Normalize(name, normalized);
    Unlink(normalized);
}

Handle GetOrCreateNamedSet(const uint8_t* name) {
    uint8_t normalized[256];
    Normalize(name, normalized);
    if (Handle set = Find(normalized)) return set;
    // A new set has no table, no current record and a bit count of 0, so SetBit ignores everything
    // until the caller sizes the set and fills in its fields.
    Handle set = NewHandleClear(kNamedSetHeaderSize + 2);
    if (!set) {
        // The alert is shown here, so callers just pass memFullErr on when they get null.
        StorageAlertServices().ErrorAlertOS(kAlertContextNamedSet, memFullErr);
        return nullptr;
    }
    SetFields(set, -1, 0, 0);
    const uint8_t length = std::min<uint8_t>(normalized[0], kNamedSetNameMax);
    Header(set)[kNamedSetName] = length;
    std::memcpy(Header(set) + kNamedSetName + 1, normalized + 1, length);
    uint32_t* chain = ChainOf(normalized);
    SetNext(set, Ref(*chain));
    *chain = ToRef32(set);
    return set;
}

int32_t IsInNamedSet(const uint8_t* name, int32_t record) {
    Handle set = FindNamedSet(name);
    if (!set) {
        SetEngineError(kErrNamedSetMissing);
        return 0;
    }
    // The record number -1 asks for the record at the current position of the set's own table;
    // without one the answer is 0.
    if (record == -1) record = RecordAtPosition(NamedSetTable(set));
    if (record < 0) return 0;
    if (record >= kTemporaryRecordBase) {
        // The companion is looked up but not created, so a missing one means that the temporary
        // record is not in the set.
        Handle companion = CompanionOf(name, false);
        return companion && TestBit(companion, record - kTemporaryRecordBase) ? 1 : 0;
    }
    return TestBit(set, record) ? 1 : 0;
}

OSErr CreateNamedSet(const DataFileContext& db, const uint8_t* name, int16_t table,
                     int32_t position) {
    TableSetHook(table);
    const ProcessTableState* state = GetCurrentTableState(table);
    const int32_t size = state ? state->fRecord.fSelectionSize : 0;
    // A position outside the selection stores -1, which UseNamedSet takes as no record to look
    // for.
    const int32_t current =
        position >= 0 && position < size ? GetSelectedRecordNumber(position, table) : -1;
    const int32_t slots = RecordSetBitCount(db, table);
    Handle set = MakeSized(name, current, table, slots, 4, false);
    if (!set) return memFullErr;
    // A bitmap selection uses the same bit order, so its bytes are copied directly. The smallest
    // of the three sizes keeps the copy inside both blocks.
    if (state && state->fBitmap) {
        Handle bitmap = FromRef32As<char*>(state->fSelection);
        const int32_t bytes =
            std::min({CacheGetHandleSize(bitmap), BitBytes(set), Ceil8(slots) + 4});
        std::memset(Bits(set), 0, static_cast<size_t>(BitBytes(set)));
        if (bytes > 0) std::memcpy(Bits(set), *bitmap, static_cast<size_t>(bytes));
    } else {
        std::memset(Bits(set), 0, static_cast<size_t>(BitBytes(set)));
        // The other forms are read one position at a time, so the order of the selection is not
        // kept in the set.
        for (int32_t p = 0; p < size; ++p) {
            const int32_t n = GetSelectedRecordNumber(p, table);
            if (n >= 0 && n < kTemporaryRecordBase) SetBit(set, n);
        }
    }
    // Temporary records get their own pass and their own set. If this fails, the main set is
    // already stored.
    if (InTransaction()) {
        Handle companion = MakeSized(name, current, table, TemporaryCount(db, table), 4, true);
        if (!companion) return memFullErr;
        std::memset(Bits(companion), 0, static_cast<size_t>(BitBytes(companion)));
        for (int32_t p = 0; p < size; ++p) {
            const int32_t n = GetSelectedRecordNumber(p, table);
            if (n >= kTemporaryRecordBase) SetBit(companion, n - kTemporaryRecordBase);
        }
    }
    return noErr;
}

OSErr CreateEmptyNamedSet(const DataFileContext& db, const uint8_t* name, int16_t table) {
    // The current record is 0 here, not -1. UseNamedSet then searches for record 0 and falls back
    // to position 0 when it is not selected.
    Handle set = MakeSized(name, 0, table, RecordSetBitCount(db, table), 4, false);
    if (!set) return memFullErr;
    std::memset(Bits(set), 0, static_cast<size_t>(BitBytes(set)));
    return noErr;
}

int16_t ChangeNamedSetMembership(const DataFileContext& db, const uint8_t* name, int16_t table,
                                 bool add) {
    Handle set = FindNamedSet(name);
    if (!set) return kErrNamedSetMissing;
    int32_t record = GetCurrentRecordNumber(table);
    if (record < 0) record = RecordAtPosition(table);
    // Having no record, or a set that belongs to another table, counts as success and changes
    // nothing.
    if (record < 0 || NamedSetTable(set) != table) return noErr;
    if (record < kTemporaryRecordBase) {
        // The table may have gained records since the set was made, and SetBit would ignore a
        // number beyond the old count.
        if (!GrowSet(set, RecordSetBitCount(db, table))) return memFullErr;
        add ? SetBit(set, record) : ClearBit(set, record);
        return noErr;
    }
    Handle companion = CompanionOf(name, true);
    if (!companion) return memFullErr;
    // A companion made just now has table 0, so the table is written before the set is grown and
    // used.
    Store16Native(Header(companion) + kNamedSetTable, static_cast<uint16_t>(table));
    if (!GrowSet(companion, TemporaryCount(db, table))) return memFullErr;
    const int32_t i = record - kTemporaryRecordBase;
    add ? SetBit(companion, i) : ClearBit(companion, i);
    return noErr;
}

void ClearNamedSet(const uint8_t* name) {
    DeleteNamedSet(name);
    if (InTransaction()) DeleteCompanion(name);
}

int16_t UseNamedSet(DataFileContext& db, const uint8_t* name, int16_t* table, int32_t* position) {
    // Cleared first, so a missing set or a memory failure leaves both results at 0.
    if (table) *table = 0;
    if (position) *position = 0;
    Handle set = FindNamedSet(name);
    if (!set) return kErrNamedSetMissing;
    const int16_t t = NamedSetTable(set);
    const int32_t current = NamedSetCurrentRecord(set);
    const int32_t slots = RecordSetBitCount(db, t);
    // Sized by the table's present count, not the set's, and cleared, so records added after the
    // set was made start out unselected. At least one byte is allotted, even for a table without
    // records.
    Handle bitmap = NewHandleClear(std::max(Ceil8(slots), 1));
    if (!bitmap) return memFullErr;
    const int32_t count = std::max(NamedSetBitCount(set), 0);
    const int32_t bytes = std::min({Ceil8(count), BitBytes(set), GetHandleSize(bitmap)});
    std::memcpy(*bitmap, Bits(set), static_cast<size_t>(std::max(bytes, 0)));
    auto* bits = reinterpret_cast<uint8_t*>(*bitmap);
    // The bits from the set's count to the end of the last copied byte were never meaningful.
    if (count % 8 && count / 8 < bytes)
        bits[count / 8] &= static_cast<uint8_t>((1u << (count % 8)) - 1);
    // Deleted records are never selected: the chain of free numbers is walked with the shared,
    // bounded walker.
    const int32_t limit = GetHandleSize(bitmap) * 8;
    // An error from the walk does not stop the work: the selection is still made, table and
    // position are filled in, and the error is returned at the end. The block is reached through
    // the handle at each link.
    const OSErr err = WalkFreeRecordChain(db, t, [bitmap, limit](const FreeRecordLink& link) {
        if (link.fNumber >= 0 && link.fNumber < limit)
            reinterpret_cast<uint8_t*>(*bitmap)[link.fNumber / 8] &=
                static_cast<uint8_t>(~(1u << (link.fNumber % 8)));
        return true;
    });
    SelectionFromRecordSet(db, bitmap, t);
    DisposeHandle(bitmap);
    // Without a remembered record, or when it is no longer in the selection, the position is the
    // first one, 0.
    int32_t at = 0;
    if (current != -1) {
        const ProcessTableState* state = GetCurrentTableState(t);
        const int32_t size = state ? state->fRecord.fSelectionSize : 0;
        for (int32_t p = 0; p < size; ++p)
            if (GetSelectedRecordNumber(p, t) == current) {
                at = p;
                break;
            }
    }
    if (table) *table = t;
    if (position) *position = at;
    return err;
}

OSErr CreateNamedSetFromArray(const DataFileContext& db, int16_t table, const uint8_t* name,
                              int32_t count, const int32_t* records) {
    // No name means that no set is wanted, which is not an error.
    if (!name || name[0] == 0) return noErr;
    uint8_t cut[kNamedSetNameMax + 1];
    cut[0] = std::min<uint8_t>(name[0], kNamedSetNameMax);
    std::memcpy(cut + 1, name + 1, cut[0]);
    TableSetHook(table);
    Handle set = MakeSized(cut, -1, table, RecordSetBitCount(db, table), 4, false);
    if (!set) return memFullErr;
    std::memset(Bits(set), 0, static_cast<size_t>(BitBytes(set)));
    bool temporaries = false;
    // A null array gives an empty set. Duplicates set the same bit again, and negative numbers or
    // numbers past the bit count are ignored by SetBit.
    for (int32_t k = 0; k < count && records; ++k) {
        if (records[k] >= kTemporaryRecordBase)
            temporaries = true;
        else
            SetBit(set, records[k]);
    }
    // Outside a transaction, temporary records are left out. The flag is true only if the array
    // was read, so the loop below needs no null test of its own.
    if (temporaries && InTransaction()) {
        Handle companion = MakeSized(cut, -1, table, TemporaryCount(db, table), 4, true);
        if (!companion) return memFullErr;
        std::memset(Bits(companion), 0, static_cast<size_t>(BitBytes(companion)));
        for (int32_t k = 0; k < count; ++k)
            if (records[k] >= kTemporaryRecordBase)
                SetBit(companion, records[k] - kTemporaryRecordBase);
    }
    return noErr;
}

OSErr MakeLockedSet(const DataFileContext& db, int16_t table, int32_t count,
                    const int32_t* records) {
    if (count > 0) return CreateNamedSetFromArray(db, table, kLockedSetName, count, records);
    // With nothing to list, both old sets go first, so no earlier member survives. The new set
    // keeps a bit count of 0 and records just its table.
    DeleteNamedSet(kLockedSetName);
    DeleteCompanion(kLockedSetName);
    Handle set = GetOrCreateNamedSet(kLockedSetName);
    if (!set) return memFullErr;
    Store16Native(Header(set) + kNamedSetTable, static_cast<uint16_t>(table));
    return noErr;
}

OSErr StoreQueryResultInNamedSet(const DataFileContext& db, Handle main, Handle temporary,
                                 int16_t table) {
    const int32_t slots = RecordSetBitCount(db, table);
    // Fills a set from a result bitmap, or with zeros when there is none. The source is copied and
    // not freed, so it stays the caller's. The current record becomes -1 because a query result
    // has no remembered position.
    const auto fill = [table](Handle set, Handle from, int32_t bits) {
        if (from && *from) {
            const int32_t bytes = GetHandleSize(from);
            if (!SizeSet(set, bytes, 4)) return false;
            std::memcpy(Bits(set), *from, static_cast<size_t>(bytes));
        } else {
            if (!SizeSet(set, Ceil8(bits) + 2, 4)) return false;
            std::memset(Bits(set), 0, static_cast<size_t>(Ceil8(bits) + 2));
        }
        SetFields(set, -1, table, bits);
        return true;
    };
    Handle set = GetOrCreateNamedSet(gQueryDestinationName);
    if (!set) return memFullErr;
    if (!fill(set, main, slots)) {
        DeleteNamedSet(gQueryDestinationName);
        return memFullErr;
    }
    // The temporary result is stored during a transaction only; otherwise that handle is ignored.
    if (!InTransaction()) return noErr;
    Handle companion = CompanionOf(gQueryDestinationName, true);
    if (!companion) return memFullErr;
    if (!fill(companion, temporary, TemporaryCount(db, table))) {
        DeleteCompanion(gQueryDestinationName);
        return memFullErr;
    }
    return noErr;
}

void DisposeNamedSetChain(uint32_t head) {
    for (Handle set = Ref(head); set;) {
        // The link is read before the set that holds it is freed. The head comes by value, so the
        // caller must clear its own copy afterwards, as ResetNamedSets does.
        Handle next = NextOf(set);
        DisposeHandle(set);
        set = next;
    }
}

void ResetNamedSets() {
    DisposeNamedSetChain(gInterprocessChain);
    gInterprocessChain = 0;
    // The sets a run without the shell's process services left on the defaults' chains.
    for (uint32_t& chain : DefaultProcessValues().namedSetChains) {
        DisposeNamedSetChain(chain);
        chain = 0;
    }
    gNamedSetCompanionSwitch = false;
    gQueryDestinationName[0] = 0;
    gInterprocessPrefix[0] = 2;
    gInterprocessPrefix[1] = '<';
    gInterprocessPrefix[2] = '>';
}

bool NamedSetsAtStart() {
    const uint32_t* defaults = DefaultProcessValues().namedSetChains;
    // Checks the same state that ResetNamedSets restores; a global added to one must be added to
    // the other.
    return gInterprocessChain == 0 && defaults[0] == 0 && defaults[1] == 0 &&
           !gNamedSetCompanionSwitch && gQueryDestinationName[0] == 0 &&
           gInterprocessPrefix[0] == 2 && gInterprocessPrefix[1] == '<' &&
           gInterprocessPrefix[2] == '>';
}
