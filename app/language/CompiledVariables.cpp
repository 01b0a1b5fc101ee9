/*
 * Finds the storage of a compiled variable inside its area and reads or changes the value cell
 * there in place. The ICompiledVariables methods turn a scope and a name into a CompiledStorage
 * through FindCompiledVariable, either from an offset encoded in the name or by a binary search of
 * the sorted table. The bounds travel with the storage: `room` limits what is read or written from
 * the cell on, and `before` tells whether a header can precede it. A store updates the header
 * first, since it compares the new value with the one still stored.
 */
#include "language/CompiledVariables.h"

#include <kzmac/MacMemory.h>

#include <algorithm>
#include <cstring>

#include "language/CompiledMode.h"
#include "language/ProcessLanguageGlobals.h"
#include "language/ValueCells.h"
#include "shell/helpers/StringHelpers.h"
#include "shell/processes/ProcessTable.h"
#include "shell/processes/Scheduler.h"
#include "toolbox/core/StoredFields.h"

namespace {

using K = ValueKind;

// First characters of encoded names, each followed by a 32-bit number.
constexpr uint8_t kNameInterprocessOffset = 1;
constexpr uint8_t kNameAbsoluteAddress = 3;
constexpr uint8_t kNameProcessOffset = 7;
constexpr uint8_t kEncodedNameLength = 5;
constexpr int32_t kEntryNameMax = 31;

// The array kinds the compiled layout knows (13 to 22): fewer than the interpreter's.
bool IsCompiledArrayKind(uint8_t kind) {
    return kind >= static_cast<uint8_t>(K::kArrayOfArray) &&
           kind <= static_cast<uint8_t>(K::kArrayBoolean);
}

// The payload bytes a read copies by the stored kind, and those a store copies by the new
// kind; `payload` is the cell's payload, of which at least 3 bytes can be read.
int32_t PayloadSize(uint8_t kind, const uint8_t* payload, bool reading) {
    // Only kinds 0 and 5 depend on the direction. A kind 0 value whose first payload byte is 5
    // stores 6 bytes, the length byte included, while a read takes 2.
    switch (kind) {
    case 0:
        return reading ? 2 : payload[0] + 1;
    case 1:
    case 10:
    case 25:
    case 30:
        return 8;
    case 2:
    case 4:
        return 6;
    case 3:
    case 9:
    case 11:
    case 12:
    case 23:
        return 4;
    case 5:
        return reading ? 4 : 2;
    case 6:
        return 2;
    case 24:
        // The third payload byte is a length, which is why 3 readable bytes are required: a 10
        // there gives 13 bytes.
        return payload[2] + 3;
    default:
        // An unlisted kind has no payload, so only the cell's head is copied for it.
        return kind >= 13 && kind <= 22 ? 10 : 0;
    }
}

// A place of `size` bytes in the area [base, base + areaSize): none when it does not lie inside.
CompiledStorage StorageInArea(uint8_t* base, int32_t areaSize, uint32_t offset) {
    // The comparison is unsigned, so a negative offset from a table entry becomes a huge one and
    // is refused. In an area of 100 bytes, offset 40 gives 40 bytes before and 60 of room, and
    // offset 100 gives none.
    if (!base || areaSize <= 0 || offset >= static_cast<uint32_t>(areaSize)) return {};
    const auto at = static_cast<int32_t>(offset);
    return CompiledStorage{base + at, at, areaSize - at};
}

const CompiledVariableTable* TableOfArea() {
    // The area must hold the whole 16-byte table before its counts and handles are read.
    if (!gCompiledInterprocessBlock ||
        gCompiledInterprocessBlockSize < static_cast<int32_t>(sizeof(CompiledVariableTable)))
        return nullptr;
    return static_cast<const CompiledVariableTable*>(gCompiledInterprocessBlock);
}

// The entry of the name in the sorted entries, or null; the count is held to the handle.
const CompiledVariableEntry* SearchEntries(ConstStr255Param name, Handle entries, int32_t count) {
    if (!entries || count <= 0) return nullptr;
    // A count of 50 over a handle of 400 bytes is cut to 10 entries, so the search stays inside
    // the block.
    const auto held = static_cast<int32_t>(GetHandleSize(entries) /
                                           static_cast<Size>(sizeof(CompiledVariableEntry)));
    const auto* first = reinterpret_cast<const CompiledVariableEntry*>(*entries);
    int32_t low = 0;
    int32_t high = std::min(count, held);
    while (low < high) {
        const int32_t middle = (low + high) / 2;
        const int32_t order = CompareCompiledName(name, first[middle]);
        if (order == 0) return &first[middle];
        // A positive order means that the name comes before the middle entry, so the search goes
        // on in the lower half. The half-open range [low, high) shrinks at each step and ends
        // empty when the name is absent.
        if (order > 0)
            high = middle;
        else
            low = middle + 1;
    }
    return nullptr;
}

CompiledStorage FindByName(int16_t scope, ConstStr255Param name, void* block) {
    const CompiledVariableTable* table = TableOfArea();
    if (!table) return {};
    // The conversion works in place, so it gets a copy and the caller's name stays as it was. The
    // table's names are already upper case and stripped, and the comparison is by bytes.
    Str255 key = {0};
    key[0] = name[0];
    std::memcpy(key + 1, name + 1, name[0]);
    UppercaseStripDiacriticsText(reinterpret_cast<Ptr>(key + 1), key[0]);
    if (scope == 1) {
        if (!block) return {};
        const CompiledVariableEntry* e =
            SearchEntries(key, table->processEntries, table->processCount);
        // The entry points into the handle's block, so its offset is taken at once and the pointer
        // is not kept.
        return e ? StorageInArea(static_cast<uint8_t*>(block), gCompiledVariableBlockSize,
                                 static_cast<uint32_t>(e->offset))
                 : CompiledStorage{};
    }
    const CompiledVariableEntry* e =
        SearchEntries(key, table->interprocessEntries, table->interprocessCount);
    return e ? StorageInArea(static_cast<uint8_t*>(gCompiledInterprocessBlock),
                             gCompiledInterprocessBlockSize, static_cast<uint32_t>(e->offset))
             : CompiledStorage{};
}

// The room check comes first because it makes reading the flag byte possible. A cell less than 6
// bytes from the start of its area counts as having no header, whatever its flag says.
bool HasHeader(const CompiledStorage& s) {
    return s.room >= kCellHeadSize && s.cell[1] != kCompiledNoHeaderFlag &&
           s.before >= kCompiledHeaderSize;
}

uint8_t* HeaderOf(const CompiledStorage& s) {
    return s.cell - kCompiledHeaderSize;
}

// The stored cell, its type, flag and the payload bytes a read takes; false when the area does
// not hold them.
bool ReadStoredCell(const CompiledStorage& s, ValueCell* out) {
    std::memset(out, 0, sizeof *out);
    if (s.room < kCellHeadSize) return false;
    uint8_t payload[3] = {0, 0, 0};
    // Kind 24 needs its third payload byte to tell its size, so up to 3 bytes are peeked at first.
    // Near the end of the area fewer exist, and the missing ones count as 0.
    std::memcpy(payload, s.cell + kCellHeadSize, std::min<int32_t>(3, s.room - kCellHeadSize));
    const int32_t size = PayloadSize(s.cell[0], payload, true);
    if (kCellHeadSize + size > s.room) return false;
    std::memcpy(out, s.cell, static_cast<size_t>(kCellHeadSize + size));
    return true;
}

// The marker and counter part of a store.
void StoreMarkAndCount(const CompiledStorage& s, const ValueCell* value, bool countAlways,
                       std::optional<bool> mark, std::optional<int32_t> stamp) {
    if (!HasHeader(s)) return;
    uint8_t* header = HeaderOf(s);
    bool markChanged = false;
    // An absent mark leaves the bit alone, and setting the mark it already has is no change. The
    // other seven bits of the byte are kept.
    if (mark && *mark != ((header[0] & kCompiledMarkerBit) != 0)) {
        header[0] = static_cast<uint8_t>(*mark ? header[0] | kCompiledMarkerBit
                                               : header[0] & ~kCompiledMarkerBit);
        markChanged = true;
    }
    // A given counter replaces the stored one exactly, with no increment on top, even when the
    // marker changed.
    if (stamp) {
        Store32Native(header + 2, static_cast<uint32_t>(*stamp));
        return;
    }
    bool count = markChanged || (countAlways && value);
    // The cells are compared only when nothing else has already decided to count. A stored cell
    // that cannot be read counts as different.
    if (!count && value) {
        ValueCell stored{};
        count = !ReadStoredCell(s, &stored) || ValuesDiffer(stored, *value);
    }
    // The addition is unsigned, so the counter wraps from its highest value to 0.
    if (count) Store32Native(header + 2, LoadU32Native(header + 2) + 1);
}

// An undefined value: an array variable becomes undefined keeping its array type (and, for an
// array of strings, the word the compiled code answers).
void StoreUndefined(const CompiledStorage& s) {
    const uint8_t former = s.cell[0];
    // Three payload bytes are needed: one for the former array type and two for the word that an
    // array of strings keeps.
    if (!IsCompiledArrayKind(former) || s.room < kCellHeadSize + 3) return;
    s.cell[0] = static_cast<uint8_t>(K::kUndefined);
    s.cell[kCellHeadSize] = former;
    if (former != static_cast<uint8_t>(K::kArrayString)) return;
    int32_t answer = 0;
    // The data pointer is lent to the request and put back afterwards, so a caller in the middle
    // of its own request keeps its arguments. The answer starts at 0 and stays so if the callback
    // leaves it alone; its low 16 bits are stored.
    void* const keptData = gCompiledCodeData;
    gCompiledCodeData = &answer;
    CallCompiledCode(kCompiledRequestUndefinedStringArray);
    gCompiledCodeData = keptData;
    Store16Native(s.cell + kCellHeadSize + 1, static_cast<uint16_t>(answer & 0xFFFF));
}

} // namespace

int32_t CompareCompiledName(ConstStr255Param name, const CompiledVariableEntry& entry) {
    const int32_t nameLength = name[0];
    // The name field has room for 31 characters after its length byte, so a larger length is cut.
    // "AB" against the entry "ABC" gives 1, and "B" against "ABC" gives -1.
    const int32_t entryLength = std::min<int32_t>(entry.name[0], kEntryNameMax);
    for (int32_t i = 1; i <= std::min(nameLength, entryLength); ++i) {
        if (name[i] != entry.name[i]) return name[i] < entry.name[i] ? 1 : -1;
    }
    if (nameLength == entryLength) return 0;
    return nameLength < entryLength ? 1 : -1;
}

CompiledStorage FindCompiledVariable(int16_t scope, ConstStr255Param name, void* block) {
    if (!name || name[0] == 0 || !IsCompiledMode()) return {};
    if (scope != 1 && scope != 2) return {};
    const uint8_t code = name[1];
    if (code == kNameInterprocessOffset || code == kNameProcessOffset ||
        code == kNameAbsoluteAddress) {
        // An encoded name: the number comes from a method or a plug-in, so an offset must fall
        // inside its area, and an address is never followed.
        if (name[0] < kEncodedNameLength || code == kNameAbsoluteAddress) return {};
        // The number is characters 2 to 5 in native byte order, hence the length check above.
        const uint32_t offset = LoadU32Native(name + 2);
        if (code == kNameInterprocessOffset)
            return StorageInArea(static_cast<uint8_t*>(gCompiledInterprocessBlock),
                                 gCompiledInterprocessBlockSize, offset);
        // With the interprocess code the scope plays no part; with the process code it chooses
        // between the caller's block and the running process's.
        void* processBlock = scope == 1 ? block : gCompiledVariableBlock;
        return StorageInArea(static_cast<uint8_t*>(processBlock), gCompiledVariableBlockSize,
                             offset);
    }
    return FindByName(scope, name, block);
}

void StoreCompiledValue(const CompiledStorage& storage, const ValueCell* value, bool countAlways,
                        std::optional<bool> mark, std::optional<int32_t> stamp) {
    if (!storage.cell || storage.room < kCellHeadSize) return;
    // Must come before the value is written: afterwards the stored and the new value would be
    // equal and no difference would be counted.
    StoreMarkAndCount(storage, value, countAlways, mark, stamp);
    if (!value) return;
    const uint8_t stored = storage.cell[0];
    const auto kind = static_cast<uint8_t>(value->fType);
    if (value->fType == K::kUndefined) {
        StoreUndefined(storage);
        return;
    }
    // A stored kind 3 refuses a kind 1 value, but an array variable takes either. An array
    // variable that became undefined has type 5, so of the defined values it then takes only
    // arrays.
    if (!IsCompiledArrayKind(stored) && !IsCompiledArrayKind(kind) && stored != kind) return;
    const int32_t size = PayloadSize(kind, value->uValue.fBytes, false);
    if (kCellHeadSize + size > storage.room) return;
    // Only the payload and the type byte are written. The flag byte stays, because it tells
    // whether a header precedes the cell.
    std::memcpy(storage.cell + kCellHeadSize, value->uValue.fBytes, static_cast<size_t>(size));
    storage.cell[0] = kind;
}

void RequestCompiledProcessStop(int16_t n) {
    if (!IsCompiledMode() || n < 1 || n > gProcessRecordCount) return;
    const TaskUserBasic* record = GetProcessRecord(n);
    if (!record || record->free) return;
    auto* block = static_cast<uint8_t*>(GetProcessVariableBlock(record->fiberSlot));
    // The running process's block size serves for process n too, since these blocks have the same
    // size in every process. Byte 20 needs a block of at least 21 bytes.
    if (!block || gCompiledVariableBlockSize <= kCompiledStopRequestAt) return;
    block[kCompiledStopRequestAt] = 1;
}

bool ICompiledVariables::GetCompiledVariable(int16_t scope, ConstStr255Param name, void* block,
                                             ValueCell* out, uint8_t* mark, int32_t* stamp) {
    const CompiledStorage s = FindCompiledVariable(scope, name, block);
    ValueCell read{};
    // A cell that does not fit its area is reported as not found, like an unknown name. The
    // counter is left untouched on this path, so a caller must not take it for a fresh value.
    if (!s.cell || !ReadStoredCell(s, &read)) {
        if (out) {
            std::memset(out, 0, sizeof *out);
            out->fType = K::kUndefined;
            out->uValue.fBytes[0] = static_cast<uint8_t>(K::kUndefined);
        }
        if (mark) *mark = 0;
        return false;
    }
    const bool header = HasHeader(s);
    if (mark) *mark = header && (HeaderOf(s)[0] & kCompiledMarkerBit) ? 1 : 0;
    if (stamp) *stamp = header ? static_cast<int32_t>(LoadU32Native(HeaderOf(s) + 2)) : 0;
    if (out) *out = read;
    return true;
}

bool ICompiledVariables::SetCompiledVariable(int16_t scope, ConstStr255Param name, void* block,
                                             const ValueCell* cell, std::optional<bool> mark,
                                             std::optional<int32_t> stamp) {
    const CompiledStorage s = FindCompiledVariable(scope, name, block);
    // True means that the variable exists, not that the value was taken: StoreCompiledValue may
    // refuse it by kind or size.
    if (!s.cell) return false;
    StoreCompiledValue(s, cell, true, mark, stamp);
    return true;
}

bool ICompiledVariables::SetCompiledVariableConverted(int16_t scope, ConstStr255Param name,
                                                      void* block, const ValueCell* cell,
                                                      bool convert, bool force,
                                                      std::optional<bool> mark,
                                                      std::optional<int32_t> stamp, bool* stored) {
    if (stored) *stored = false;
    const CompiledStorage s = FindCompiledVariable(scope, name, block);
    ValueCell current{};
    if (!s.cell || !ReadStoredCell(s, &current)) return false;
    // From here on the variable is found, so the answer is true even when nothing is stored; a
    // failed conversion shows only in `stored`. Answering false would send the caller on to the
    // interpreted tables.
    if (!cell) return true;
    ValueCell converted{};
    // The conversion target starts as a copy of the current cell, which gives it the variable's
    // kind.
    CopyValueCell(current, converted);
    if (!ConvertValueToKind(*cell, converted, convert)) return true;
    // Without `force`, storing an equal value leaves the counter as it was, unless the marker
    // changes or a counter is given.
    StoreCompiledValue(s, &converted, force, mark, stamp);
    if (stored) *stored = true;
    return true;
}
