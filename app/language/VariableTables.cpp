/*
 * Keeps each variable in a Handle of its own: name, flags and change stamp, then a value cell cut
 * to the bytes its kind needs. A table's fRecords lists these handles in the order that
 * FindPosition works with. A plain store overwrites the old cell without releasing what it owned,
 * while AssignVariable converts, duplicates and releases. GetVariable, SetVariable and
 * AssignVariableInScope ask the compiled code first and then turn to the table of the scope and
 * context. The last part turns compiled variable names into storage references and back.
 */
#include "language/VariableTables.h"

#include <kzmac/MacMemory.h>

#include <algorithm>
#include <cstring>

#include "access/NamedSets.h"
#include "language/CompiledMode.h"
#include "language/Integer64.h"
#include "language/ProcessLanguageGlobals.h"
#include "language/RuntimeErrors.h"
#include "language/ValueCells.h"
#include "shell/globals/AppGlobals.h"
#include "shell/globals/MemoryHelpers.h"
#include "shell/helpers/StringHelpers.h"
#include "shell/helpers/TextComparison.h"
#include "shell/processes/ProcessRecords.h"
#include "shell/processes/Scheduler.h"
#include "toolbox/core/Ref32.h"
#include "toolbox/core/StoredFields.h"

namespace {

using K = ValueKind;

// The payload bytes that CopyValueCell writes for the cell's kind. Kinds copied as a whole
// short payload (compound blocks, 64-bit integer and BLOB arrays, unknown kinds) keep all ten.
int32_t PayloadBytes(const ValueCell& cell) {
    const int32_t kind = static_cast<int32_t>(cell.fType);
    switch (cell.fType) {
    case K::kStringField:
        // The length byte plus the characters: "abc" takes 4 bytes.
        return std::min<int32_t>(cell.uValue.fStringField.fString[0], kStringFieldMax) + 1;
    case K::kString:
        // The 3 stands for the two-byte capacity and the length byte, so "abc" takes 6 bytes.
        return std::min<int32_t>(cell.uValue.fString.fString[0], 255) + 3;
    case K::kReal:
    case K::kPicture:
    case K::kInteger64:
    case K::kBlob:
        return 8;
    case K::kText:
    case K::kDate:
        return 6;
    case K::kLongint:
    case K::kTime:
    case K::kPointer:
        return 4;
    case K::kBoolean:
    case K::kInteger:
        return 2;
    case K::kUndefined:
        return 0;
    default:
        break;
    }
    if ((kind >= 13 && kind <= 22) || kind == 32) return sizeof(CellArray);
    return kShortCellPayload;
}

Handle RecordAt(const VKzVariables& table, int32_t position) {
    return table.RecordAt(position);
}

void SetRecordAt(VKzVariables& table, int32_t position, Handle record) {
    // Positions count from 1 and an entry is a four-byte reference, so position 3 lies at byte 8.
    Store32Native(reinterpret_cast<uint8_t*>(*table.fRecords) +
                      4 * static_cast<size_t>(position - 1),
                  ToRef32(record));
}

// The entries the records array holds.
int32_t Entries(const VKzVariables& table) {
    // A missing or emptied array counts as zero entries.
    return table.fRecords && *table.fRecords ? GetHandleSize(table.fRecords) / 4 : 0;
}

// The pointer leads into a relocatable block and holds only until a call that may move or resize
// memory, so the code here fetches it anew for each access.
VariableRecord* RecordOf(Handle record) {
    return reinterpret_cast<VariableRecord*>(*record);
}

uint8_t* RecordFlags(Handle record) {
    return &RecordOf(record)->flags;
}

int32_t RecordStamp(Handle record) {
    return RecordOf(record)->stamp;
}

void SetRecordStamp(Handle record, int32_t stamp) {
    RecordOf(record)->stamp = stamp;
}

// The record's value cell; the bytes the record does not hold read as zeros.
ValueCell RecordCell(Handle record) {
    // A raw copy that shares the variable's handles: disposing it releases the variable's own
    // value, which DeleteVariable relies on.
    ValueCell cell{};
    cell.fType = K::kUndefined;
    const int32_t size = GetHandleSize(record);
    if (size > kVariableCellOffset)
        std::memcpy(&cell, *record + kVariableCellOffset,
                    std::min<size_t>(sizeof cell, static_cast<size_t>(size - kVariableCellOffset)));
    return cell;
}

// Writes the cell's copy into the record, which holds VariableRecordSize(cell) bytes or more.
void WriteRecordCell(Handle record, const ValueCell& cell) {
    // Starts as zeros, so bytes that CopyValueCell leaves unwritten do not carry stack contents
    // into the record.
    ValueCell copy{};
    CopyValueCell(cell, copy);
    copy.fFiller = cell.fFiller;
    const int32_t room = GetHandleSize(record) - kVariableCellOffset;
    // The smaller of the record's room and the cell's stored size, so the copy stays inside the
    // block even when the record is larger or smaller than the cell needs.
    const int32_t n = std::min<int32_t>(room, VariableRecordSize(cell) - kVariableCellOffset);
    if (n > 0) std::memcpy(*record + kVariableCellOffset, &copy, static_cast<size_t>(n));
}

// Equal values for the change stamp; texts, pictures, arrays and the like always changed.
bool CompareValueCells(const ValueCell& a, const ValueCell& b) {
    if (a.fType != b.fType) return false;
    const auto& x = a.uValue;
    const auto& y = b.uValue;
    switch (a.fType) {
    case K::kStringField:
        // Compares the length byte and the characters exactly, so a change of case alone counts as
        // a new value.
        return std::memcmp(x.fStringField.fString, y.fStringField.fString,
                           static_cast<size_t>(
                               std::min<int32_t>(x.fStringField.fString[0], kStringFieldMax)) +
                               1) == 0;
    // A NaN is not equal to itself, so storing one again counts as a change.
    case K::kReal:
        return x.fReal == y.fReal;
    case K::kDate:
        return x.fDate.fDay == y.fDate.fDay && x.fDate.fMonth == y.fDate.fMonth &&
               x.fDate.fYear == y.fDate.fYear;
    case K::kBoolean:
        return x.fBoolean == y.fBoolean;
    case K::kLongint:
    case K::kTime:
        return x.fLongint == y.fLongint;
    case K::kString:
        // The capacity is not compared: the same characters with another fSize count as equal.
        return std::memcmp(x.fString.fString, y.fString.fString,
                           static_cast<size_t>(x.fString.fString[0]) + 1) == 0;
    case K::kInteger64:
        return x.fInteger64.fHigh == y.fInteger64.fHigh && x.fInteger64.fLow == y.fInteger64.fLow;
    // Integers, pointers and two undefined cells land here too, so storing them raises the stamp
    // even when nothing differs.
    default:
        return false;
    }
}

void Undefined(ValueCell* cell) {
    if (!cell) return;
    *cell = ValueCell{};
    cell->fType = K::kUndefined;
}

} // namespace

// For strings the size follows the value and not just the kind: "abc" and "abcd" need records one
// byte apart.
int32_t VariableRecordSize(const ValueCell& cell) {
    return kVariableCellOffset + kCellHeadSize + PayloadBytes(cell);
}

Handle FindVariable(VKzVariables& table, ConstStr255Param name) {
    bool found = false;
    const int32_t position = table.FindPosition(name, &found);
    return found ? RecordAt(table, position) : nullptr;
}

bool GetTableVariableValue(VKzVariables& table, ConstStr255Param name, ValueCell* out) {
    return GetTableVariableValue(table, name, out, nullptr, nullptr, nullptr);
}

bool GetTableVariableValue(VKzVariables& table, ConstStr255Param name, ValueCell* out,
                           uint8_t* declared, uint8_t* mark, int32_t* stamp) {
    // Outputs are cleared before any test, so each failing return leaves an undefined cell and
    // zeros.
    Undefined(out);
    if (declared) *declared = 0;
    if (mark) *mark = 0;
    if (stamp) *stamp = 0;
    if (!name || name[0] == 0) return false;
    Handle record = FindVariable(table, name);
    if (!record || !*record) return false;
    if (out) {
        // The copy shares the variable's handles. A caller that needs a value of its own has to
        // duplicate it, as AssignVariable does with its input.
        CopyValueCell(RecordCell(record), *out);
        out->fFiller = 0;
    }
    const uint8_t flags = *RecordFlags(record);
    if (declared) *declared = (flags & kVariableDeclaredBit) ? 1 : 0;
    if (mark) *mark = (flags & kVariableMarkBit) ? 1 : 0;
    if (stamp) *stamp = RecordStamp(record);
    return true;
}

bool StoreVariableValue(Handle record, const ValueCell* cell, bool force) {
    return StoreVariableValue(record, cell, force, std::nullopt, std::nullopt);
}

// Writes into an existing record, which takes over the cell's handles; releasing the old value is
// the caller's task. A null cell changes only mark and stamp. When the record is too small or
// cannot be resized, the answer is false and neither flags, stamp nor cell have been written.
bool StoreVariableValue(Handle record, const ValueCell* cell, bool force, std::optional<bool> mark,
                        std::optional<int32_t> stamp) {
    if (!record || !*record || GetHandleSize(record) < kVariableCellOffset + kCellHeadSize)
        return false;
    const bool marked = (*RecordFlags(record) & kVariableMarkBit) != 0;
    const bool markChanges = mark.has_value() && *mark != marked;
    if (!cell) {
        // The bit is known to differ here, so flipping it sets the requested state.
        if (markChanges) *RecordFlags(record) ^= kVariableMarkBit;
        if (stamp)
            SetRecordStamp(record, *stamp);
        else if (markChanges)
            SetRecordStamp(record, RecordStamp(record) + 1);
        return true;
    }
    // Copied out before the resize, which may move the block or cut off the end of the old value;
    // the comparison below still needs it.
    const ValueCell old = RecordCell(record);
    // Other kinds have a fixed size, so a long stored over a long needs no resize and cannot fail
    // for lack of memory.
    if (old.fType != cell->fType || cell->fType == K::kStringField || cell->fType == K::kString) {
        const OSErr err = SetHandleSizeChecked(record, VariableRecordSize(*cell));
        if (err != noErr) {
            LanguageAlerts().ErrorAlertLanguage(kAlertNoMemoryForValue, err);
            return false;
        }
    }
    // A given stamp is taken as it is. Otherwise one store raises the stamp by one at most, even
    // when both the mark and the value change.
    if (stamp)
        SetRecordStamp(record, *stamp);
    else if (markChanges || force || !CompareValueCells(old, *cell))
        SetRecordStamp(record, RecordStamp(record) + 1);
    if (markChanges) *RecordFlags(record) ^= kVariableMarkBit;
    WriteRecordCell(record, *cell);
    return true;
}

bool FindOrCreateVariable(VKzVariables& table, ConstStr255Param name, const ValueCell* cell) {
    return FindOrCreateVariable(table, name, cell, std::nullopt, std::nullopt);
}

// Creates the variable or stores into the one that exists, without conversion. On success the
// record owns the cell's handles; on failure they remain the caller's.
bool FindOrCreateVariable(VKzVariables& table, ConstStr255Param name, const ValueCell* cell,
                          std::optional<bool> mark, std::optional<int32_t> stamp) {
    if (!name) return false;
    bool found = false;
    // When the name is not found, the position is the place where the new record will be inserted.
    const int32_t position = table.FindPosition(name, &found);
    // Stored with force, so a value equal to the old one still raises the stamp unless a stamp is
    // given.
    if (found) return StoreVariableValue(RecordAt(table, position), cell, true, mark, stamp);
    // The insertion shifts later positions, so a remembered one could point to the wrong record.
    table.fCachedPosition = 0;
    ValueCell undefined{};
    undefined.fType = K::kUndefined;
    // The new record, filled before it joins the table: a failure disposes it alone (the cell
    // stays its caller's).
    Handle record = NewHandleChecked(VariableRecordSize(cell ? *cell : undefined));
    if (!record) {
        LanguageAlerts().ErrorAlertLanguage(kAlertNoMemoryForVariable, gLastError);
        return false;
    }
    // A new handle's contents are not defined; the zeros clear flags, stamp and the rest of the
    // name field.
    std::memset(*record, 0, static_cast<size_t>(GetHandleSize(record)));
    // One byte of the name field is the length, so a longer name is cut to what remains.
    const uint8_t length = std::min<uint8_t>(name[0], kVariableNameSize - 1);
    (*record)[0] = static_cast<char>(length);
    std::memcpy(*record + 1, name + 1, length);
    (*record)[kVariableCellOffset] = static_cast<char>(K::kUndefined);
    if (cell) {
        WriteRecordCell(record, *cell);
        SetRecordStamp(record, 1); // the forced store of the creation
    }
    if (mark && *mark) *RecordFlags(record) |= kVariableMarkBit;
    // A given stamp replaces the 1 that storing the value has just set.
    if (stamp) SetRecordStamp(record, *stamp);
    // Without a value the stamp stays 0, except that setting the mark counts as one change, just
    // as it does for an existing record.
    if (!cell && mark && *mark && !stamp) SetRecordStamp(record, 1);
    // Room in the records array.
    const int32_t count = table.CountWithin();
    if (!table.fRecords) {
        table.fRecords = NewHandleChecked(kVariableFirstCapacity * 4);
        if (!table.fRecords) {
            LanguageAlerts().ErrorAlertLanguage(kAlertNoMemoryForVariable, gLastError);
            DisposeHandleChecked(record);
            return false;
        }
    } else if (count >= Entries(table)) {
        // Rounds up to the next multiple above count, so there is room for at least one more
        // entry: if the step were 10, both 20 and 25 entries would grow to 30.
        const int32_t capacity =
            (count + kVariableCapacityStep) / kVariableCapacityStep * kVariableCapacityStep;
        const OSErr err = SetHandleSizeChecked(table.fRecords, capacity * 4);
        if (err != noErr) {
            LanguageAlerts().ErrorAlertLanguage(kAlertNoMemoryForVariable, err);
            DisposeHandleChecked(record);
            return false;
        }
    }
    // Taken only after the last resize, which may have moved the array.
    char* entries = *table.fRecords;
    // Opens a gap at the position: with 5 entries and position 3, entries 3 to 5 (12 bytes) move
    // up by one. The ranges overlap, hence memmove.
    std::memmove(entries + 4 * position, entries + 4 * (position - 1),
                 4 * static_cast<size_t>(count - (position - 1)));
    SetRecordAt(table, position, record);
    table.fCount = count + 1;
    return true;
}

// Stores a value in the variable's present kind where it converts. A missing variable is created
// from a duplicate; an undeclared one that cannot hold the value takes the new kind; a declared
// one refuses it. The cell stays the caller's in all these cases.
bool AssignVariable(VKzVariables& table, ConstStr255Param name, const ValueCell* cell, bool convert,
                    bool force, std::optional<bool> mark, std::optional<int32_t> stamp) {
    // With no cell there is nothing to convert: the variable is created undefined if missing, and
    // only its mark and stamp are updated.
    if (!cell) return FindOrCreateVariable(table, name, nullptr, mark, stamp);
    if (!name) return false;
    Handle record = FindVariable(table, name);
    if (!record || !*record) {
        ValueCell copy{};
        copy.fType = K::kUndefined;
        DuplicateValue(*cell, copy);
        // An undefined copy of a defined value means the duplication failed, so nothing is stored.
        if (copy.fType == K::kUndefined && cell->fType != K::kUndefined) return false;
        if (FindOrCreateVariable(table, name, &copy, mark, stamp)) return true;
        // The table did not take the copy, so its handles would otherwise be lost.
        DisposeValue(copy);
        return false;
    }
    // A copy that shares the variable's handles, converted in place: the conversion itself
    // releases what it replaces.
    ValueCell current = RecordCell(record);
    current.fFiller = 0;
    if (ConvertValueToKind(*cell, current, convert))
        return StoreVariableValue(record, &current, force, mark, stamp);
    // A declared variable keeps its kind, so a value that does not convert is refused.
    if (*RecordFlags(record) & kVariableDeclaredBit) return false;
    // The variable takes the new kind: the old value goes only once the new one is stored.
    ValueCell copy{};
    copy.fType = K::kUndefined;
    DuplicateValue(*cell, copy);
    if (copy.fType == K::kUndefined && cell->fType != K::kUndefined) return false;
    if (!StoreVariableValue(record, &copy, force, mark, stamp)) {
        DisposeValue(copy);
        return false;
    }
    // This cell still holds the handles the record had before the store, so disposing it releases
    // the old value and not the new one.
    DisposeValue(current);
    return true;
}

bool DeleteVariable(VKzVariables& table, ConstStr255Param name) {
    bool found = false;
    const int32_t position = table.FindPosition(name, &found);
    // Entries behind the deleted one move down, so a remembered position would no longer fit.
    table.fCachedPosition = 0;
    if (!found) return false;
    Handle record = RecordAt(table, position);
    if (record && *record) {
        // The value's handles must go before the record, which holds the only references to them
        // in the table.
        ValueCell value = RecordCell(record);
        DisposeValue(value);
    }
    if (record) DisposeHandleChecked(record);
    const int32_t count = table.CountWithin();
    char* entries = *table.fRecords;
    // Closes the gap: with 5 entries and position 3, entries 4 and 5 (8 bytes) move down by one.
    // The array keeps its size, so the freed room serves later insertions.
    std::memmove(entries + 4 * (position - 1), entries + 4 * position,
                 4 * static_cast<size_t>(count - position));
    table.fCount = count - 1;
    return true;
}

bool MarkVariableDeclared(VKzVariables& table, ConstStr255Param name) {
    // The bit makes AssignVariable refuse values that do not convert. It leaves the stamp alone
    // and does not create a missing variable.
    Handle record = FindVariable(table, name);
    if (!record || !*record) return false;
    *RecordFlags(record) |= kVariableDeclaredBit;
    return true;
}

int32_t GetVariableStamp(VKzVariables& table, ConstStr255Param name) {
    Handle record = FindVariable(table, name);
    // A variable created without value or mark also has stamp 0, so 0 does not prove that the
    // variable is missing.
    return record && *record ? RecordStamp(record) : 0;
}

VKzVariables* GetVariableTable(int16_t scope) {
    switch (scope) {
    case kVariableScopeLocal:
        return gLocalVariables;
    case kVariableScopeProcess:
        // There may be no current process record, so callers have to expect null here as well as
        // for an unknown scope.
        return gCurrentProcessRecord ? gCurrentProcessRecord->processVariables : nullptr;
    case kVariableScopeInterprocess:
        return AppGlobals().interprocessVariables;
    default:
        return nullptr;
    }
}

// Finds the record by address: the pointer must be the very start of a cell inside a record, not
// of a copy, and memory must not have moved since it was taken. Searches the tables reachable from
// the running process one record at a time.
Handle FindVariableRecordOfCell(const void* cell) {
    if (!cell) return nullptr;
    for (int16_t scope = kVariableScopeLocal; scope <= kVariableScopeInterprocess; ++scope) {
        VKzVariables* table = GetVariableTable(scope);
        for (int32_t n = 1; table && n <= table->CountWithin(); ++n) {
            Handle record = table->RecordAt(n);
            if (record && *record && GetHandleSize(record) > kVariableCellOffset &&
                *record + kVariableCellOffset == cell)
                return record;
        }
    }
    return nullptr;
}

// Expects a live record and a non-null output, as neither is tested. The value shares the
// variable's handles.
void ReadVariableRecord(Handle record, ValueCell* out) {
    CopyValueCell(RecordCell(record), *out);
    out->fFiller = 0;
}

VKzVariables* GetVariableTable(IVariableContext* context, int16_t scope) {
    if (!context) return GetVariableTable(scope);
    if (scope < kVariableScopeLocal || scope > kVariableScopeInterprocess) return nullptr;
    // A table that the context keeps for itself comes before those of any process.
    if (VKzVariables* own = context->OwnVariableTable(scope)) return own;
    taskuser* owner = GetSlotProcessRecord(context->OwnerFiberSlot());
    // With no owner, or when the owner is the running process, the ordinary lookup applies, and
    // that includes the local table.
    if (!owner || owner == gCurrentProcessRecord) return GetVariableTable(scope);
    // Another process's local table is not reachable while it does not run.
    if (scope == kVariableScopeProcess) return owner->processVariables;
    if (scope == kVariableScopeInterprocess) return AppGlobals().interprocessVariables;
    return nullptr;
}

namespace {

// The compiled-variable block that the compiled code is asked with for the scope, or null when
// it is not asked: interpreted, the local scope, or a context that keeps the scope's table of
// its own.
void* CompiledBlockFor(IVariableContext* context, int16_t scope) {
    if (!IsCompiledMode()) return nullptr;
    if (scope != kVariableScopeProcess && scope != kVariableScopeInterprocess) return nullptr;
    // Null here sends the access to the context's own table, which would otherwise be bypassed by
    // the compiled code.
    if (context && context->OwnVariableTable(scope)) return nullptr;
    if (scope == kVariableScopeInterprocess) return gCompiledInterprocessBlock;
    if (!context) return gCompiledVariableBlock;
    const int16_t slot = context->OwnerFiberSlot();
    // The globals describe the running process only; the block of another process is found through
    // its slot.
    return slot == GetCurrentProcessSlot() ? gCompiledVariableBlock : GetProcessVariableBlock(slot);
}

} // namespace

bool GetVariable(IVariableContext* context, int16_t scope, ConstStr255Param name, ValueCell* out,
                 uint8_t* declared, uint8_t* mark, int32_t* stamp) {
    Undefined(out);
    if (declared) *declared = 0;
    if (mark) *mark = 0;
    if (stamp) *stamp = 0;
    if (!name || name[0] == 0) return false;
    // The compiled code is asked first. A name it does not know falls through to the table, so
    // variables outside the compiled set still work in compiled mode.
    if (void* block = CompiledBlockFor(context, scope)) {
        if (CompiledVariables().GetCompiledVariable(scope, name, block, out, mark, stamp)) {
            // Any variable that the compiled code knows counts as declared.
            if (declared) *declared = 1;
            return true;
        }
    }
    VKzVariables* table = GetVariableTable(context, scope);
    return table && GetTableVariableValue(*table, name, out, declared, mark, stamp);
}

bool SetVariable(IVariableContext* context, int16_t scope, ConstStr255Param name,
                 const ValueCell* cell, std::optional<bool> mark, std::optional<int32_t> stamp) {
    if (!name || name[0] == 0) return false;
    // Same order as in GetVariable, so that a write reaches the storage the next read will use.
    if (void* block = CompiledBlockFor(context, scope)) {
        if (CompiledVariables().SetCompiledVariable(scope, name, block, cell, mark, stamp))
            return true;
    }
    VKzVariables* table = GetVariableTable(context, scope);
    return table && FindOrCreateVariable(*table, name, cell, mark, stamp);
}

bool AssignVariableInScope(IVariableContext* context, int16_t scope, ConstStr255Param name,
                           const ValueCell* cell, bool convert, bool force,
                           std::optional<bool> mark, std::optional<int32_t> stamp) {
    if (!name || name[0] == 0) return false;
    if (void* block = CompiledBlockFor(context, scope)) {
        // The call's answer says whether the compiled code handled the variable; `stored` says
        // whether the value was accepted. A refused value therefore ends here and does not create
        // a table variable of the same name.
        bool stored = false;
        if (CompiledVariables().SetCompiledVariableConverted(scope, name, block, cell, convert,
                                                             force, mark, stamp, &stored))
            return stored;
    }
    VKzVariables* table = GetVariableTable(context, scope);
    return table && AssignVariable(*table, name, cell, convert, force, mark, stamp);
}

bool GetVariableValueByName(int16_t scope, ConstStr255Param name, ValueCell* cell) {
    uint8_t declared = 0;
    const bool found = GetVariable(nullptr, scope, name, cell, &declared);
    // Set on a failed lookup too, where it becomes 0, so it describes the latest call only.
    gLastVariableDeclared = declared;
    return found;
}

void SetVariableValueByName(int16_t scope, ConstStr255Param name, const ValueCell* cell) {
    SetVariable(nullptr, scope, name, cell);
}

// A long or 64-bit integer error variable keeps its kind; in any other kind, or while undefined,
// it becomes a real.
void SetErrorVariable(int32_t code) {
    StoreLongKeepingKind(kVariableScopeProcess, kErrorVariable, code);
}

void LongToValue(ValueCell& cell, int32_t value) {
    switch (cell.fType) {
    case K::kLongint:
        cell.uValue.fLongint = value;
        break;
    case K::kInteger64:
        cell.uValue.fInteger64 = Int64Halves(value);
        break;
    // Undefined and integer cells come here too. A real holds every 32-bit value exactly, so the
    // number does not change.
    default:
        // The cell may share a variable's handles: the old value goes before the new kind.
        DisposeValue(cell);
        cell.fType = K::kReal;
        cell.fFiller = 0;
        cell.uValue.fReal = value;
        break;
    }
}

void StoreLongKeepingKind(int16_t scope, ConstStr255Param name, int32_t code) {
    ValueCell cell{};
    // The cell shares the variable's handles, and LongToValue may release them, so the store has
    // to follow directly to replace what the variable still names.
    GetVariableValueByName(scope, name, &cell);
    LongToValue(cell, code);
    SetVariableValueByName(scope, name, &cell);
}

namespace {

void NameCell(ConstStr255Param name, ValueCell* out) {
    const uint8_t length = std::min<uint8_t>(name[0], 31);
    out->uValue.fBytes[0] = length;
    std::memcpy(out->uValue.fBytes + 1, name + 1, length);
}

// The kind stays undefined; the filler alone marks the payload as a storage reference, and
// UnresolveCompiledVariable checks both.
void PointerCell(uint32_t storage, ValueCell* out) {
    out->fFiller = kCompiledRefPointer;
    Store32Native(out->uValue.fBytes, storage);
}

// The area of an offset reference of the code (1 interprocess, 7 the process's).
void CompiledArea(uint8_t code, uint8_t** base, int32_t* size) {
    // Any code other than the interprocess one selects the process's area. The base may be null or
    // the size zero, which callers must test.
    const bool interprocess = code == kCompiledRefInterprocess;
    *base =
        static_cast<uint8_t*>(interprocess ? gCompiledInterprocessBlock : gCompiledVariableBlock);
    *size = interprocess ? gCompiledInterprocessBlockSize : gCompiledVariableBlockSize;
}

// The storage of a plain name, as the compiled code answers it (0: none). The compiled code
// knows an interprocess variable by its name with the interprocess prefix in front, as methods
// write it; a name that has the prefix already keeps it, and one it would push past 255
// characters is no variable.
uint32_t LookUpCompiledName(ConstStr255Param name, bool forWrite, bool interprocess) {
    const int16_t request =
        forWrite ? kCompiledRequestFindVariableToWrite : kCompiledRequestFindVariable;
    const uint8_t prefix = gInterprocessPrefix[0];
    if (!interprocess || prefix == 0 ||
        (name[0] >= prefix && std::memcmp(name + 1, gInterprocessPrefix + 1, prefix) == 0))
        return AskCompiledVariableStorage(name, request);
    if (name[0] + prefix > 255) return 0;
    Str255 prefixed = {0};
    prefixed[0] = static_cast<uint8_t>(prefix + name[0]);
    std::memcpy(prefixed + 1, gInterprocessPrefix + 1, prefix);
    std::memcpy(prefixed + 1 + prefix, name + 1, name[0]);
    return AskCompiledVariableStorage(prefixed, request);
}

VariableLookupHook gVariableLookupHook = nullptr;

} // namespace

uint32_t AskCompiledVariableStorage(ConstStr255Param name, int16_t request) {
    if (!name) return 0;
    CompiledVariableRequest asked;
    // A private copy, because the name is changed in place below and the caller's must stay as it
    // was.
    std::memcpy(asked.name, name, static_cast<size_t>(name[0]) + 1);
    // The compiled code receives names in upper case and without diacritics, so spellings that
    // differ only in these find the same variable.
    UppercaseStripDiacriticsText(reinterpret_cast<Ptr>(asked.name + 1), asked.name[0]);
    // The previous request is put back after the call, so that an outer call still finds its data
    // and the global does not keep pointing to this local block.
    void* const keptData = gCompiledCodeData;
    gCompiledCodeData = &asked;
    CallCompiledCode(request);
    gCompiledCodeData = keptData;
    return ToRef32(asked.address);
}

bool ResolveCompiledVariable(ConstStr255Param name, ValueCell* out, bool forWrite,
                             bool interprocess) {
    if (!out) return false;
    Undefined(out);
    if (!name) return false;
    // The first character decides the form: above 7 it begins a plain name, while 1 and 7
    // introduce an offset into the interprocess or process area. Other low codes, an empty name
    // and interpreted mode yield a cell holding the name itself, which also counts as success.
    const uint8_t code = name[0] > 0 ? name[1] : 0;
    if (!IsCompiledMode() || name[0] == 0 ||
        (code <= 7 && code != kCompiledRefInterprocess && code != kCompiledRefProcess)) {
        NameCell(name, out);
        return true;
    }
    if (code > 7) {
        const uint32_t storage = LookUpCompiledName(name, forWrite, interprocess);
        if (storage == 0) return false;
        PointerCell(storage, out);
        return true;
    }
    // The offset comes from the name, which a method or a plug-in may have made: it must fall
    // inside its area before an address is formed from it.
    if (name[0] < kCompiledRefNameLength) return false;
    // The four bytes after the code hold the offset in native byte order.
    const uint32_t offset = LoadU32Native(name + 2);
    uint8_t* base = nullptr;
    int32_t size = 0;
    CompiledArea(code, &base, &size);
    // The size is tested before the cast, as a negative one would become a huge limit. With a size
    // of 100, offset 99 passes and 100 is refused.
    if (!base || size <= 0 || offset >= static_cast<uint32_t>(size)) return false;
    const uint32_t storage = ToRef32(base + offset);
    if (storage == 0) return false;
    PointerCell(storage, out);
    return true;
}

// The reverse of the offset case above: turns a storage reference back into area code and offset,
// which stay valid if the block moves. The cell is left unchanged when the answer is false.
bool UnresolveCompiledVariable(ValueCell* cell) {
    if (!cell || !IsCompiledMode() || cell->fType != K::kUndefined ||
        cell->fFiller != kCompiledRefPointer)
        return false;
    // The cell does not record its area, so gVariableRefState must still hold the scope of the
    // reference it came from.
    const uint8_t code = gVariableRefState.scope == kVariableScopeInterprocess
                             ? kCompiledRefInterprocess
                             : kCompiledRefProcess;
    uint8_t* base = nullptr;
    int32_t size = 0;
    CompiledArea(code, &base, &size);
    const auto* storage =
        static_cast<const uint8_t*>(FromRef32(LoadU32Native(cell->uValue.fBytes)));
    if (!base || size <= 0 || !storage || storage < base || storage >= base + size) return false;
    cell->fFiller = code;
    // Storage 40 bytes past the base is stored as 40.
    Store32Native(cell->uValue.fBytes, static_cast<uint32_t>(storage - base));
    return true;
}

void SetVariableLookupHook(VariableLookupHook hook) {
    gVariableLookupHook = hook;
}

VariableLookupHook GetVariableLookupHook() {
    return gVariableLookupHook;
}

void SetDelimiterVariables(uint8_t fieldDelimiter, uint8_t recordDelimiter) {
    // The literal is split because a hexadecimal escape takes in every hex digit that follows:
    // joined, the F of the name would become part of the length byte. The length is 10.
    static const uint8_t kField[] = "\x0A"
                                    "FLDdelimit";
    static const uint8_t kRecord[] = "\x0A"
                                     "RECdelimit";
    const std::pair<const uint8_t*, uint8_t> variables[] = {{kField, fieldDelimiter},
                                                            {kRecord, recordDelimiter}};
    for (const auto& [name, code] : variables) {
        ValueCell cell{};
        // The cell shares the variable's handles, so the text case below edits the variable's own
        // block and has nothing to release.
        GetVariableValueByName(kVariableScopeProcess, name, &cell);
        auto& v = cell.uValue;
        switch (cell.fType) {
        case ValueKind::kText: {
            Handle h = v.fText.fHandle.get();
            if (h) {
                // If the resize fails, the cell keeps its handle and only the size is set to 0, so
                // the variable reads as empty text.
                if (SetHandleSizeChecked(h, 1) != noErr) h = nullptr;
            } else {
                h = NewHandleChecked(1);
                v.fText.fHandle = h;
            }
            if (h) {
                **h = static_cast<char>(code);
                v.fText.fSize = 1;
            } else {
                v.fText.fSize = 0;
            }
            break;
        }
        case ValueKind::kString:
            // A string of capacity 0 stays empty, since its length byte remains 0.
            v.fString.fString[0] = v.fString.fSize >= 1 ? 1 : 0;
            v.fString.fString[1] = code;
            break;
        case ValueKind::kReal:
            // Number kinds receive the character's code: a tab delimiter gives 9.
            v.fReal = code;
            break;
        case ValueKind::kInteger64:
            v.fInteger64 = Int64Halves(code);
            break;
        case ValueKind::kLongint:
            v.fLongint = code;
            break;
        case ValueKind::kUndefined:
            cell.fType = ValueKind::kLongint;
            cell.fFiller = 0;
            v.fLongint = code;
            break;
        // Dates, Booleans, arrays and other kinds that can hold neither the character nor its code
        // are released and replaced by a one-character string of capacity 80.
        default:
            DisposeValue(cell);
            cell.fType = ValueKind::kString;
            cell.fFiller = 0;
            v.fString.fSize = 80;
            v.fString.fString[0] = 1;
            v.fString.fString[1] = code;
            break;
        }
        SetVariableValueByName(kVariableScopeProcess, name, &cell);
    }
}
