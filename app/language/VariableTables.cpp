#include "language/VariableTables.h"

#include <kzmac/MacMemory.h>

#include <algorithm>
#include <cstring>

#include "language/ValueCells.h"
#include "shell/globals/MemoryHelpers.h"
#include "shell/helpers/TextComparison.h"
#include "shell/processes/ProcessRecords.h"
#include "toolbox/core/Ref32.h"
#include "toolbox/core/StoredFields.h"

namespace {

using K = ValueKind;

int32_t PayloadBytes(const ValueCell& cell) {
    const int32_t kind = static_cast<int32_t>(cell.fType);
    switch (cell.fType) {
    case K::kStringField:
        return std::min<int32_t>(cell.uValue.fStringField.fString[0], 255) + 1;
    case K::kString:
        return std::min<int32_t>(cell.uValue.fString.fString[0], 255) + 3;
    case K::kReal:
    case K::kPicture:
    case K::kInteger64:
    case K::kBlob:
        return 8;
    case K::kText:
    case K::kDate:
        return 6;
    case K::kCompound:
    case K::kLongint:
    case K::kTime:
    case K::kPointer:
        return 4;
    case K::kBoolean:
    case K::kInteger:
        return 2; // an integer keeps its value
    default:
        break;
    }
    if (kind == 12) return 4;
    // Every array keeps its count, handle and current element.
    if ((kind >= 13 && kind <= 22) || kind == 26 || kind == 31 || kind == 32) return 10;
    return 0;
}

Handle RecordAt(const VKzVariables& table, int32_t position) {
    return static_cast<Handle>(
        FromRef32(LoadU32Native(reinterpret_cast<const uint8_t*>(*table.fRecords) +
                                4 * static_cast<size_t>(position - 1))));
}

void SetRecordAt(VKzVariables& table, int32_t position, Handle record) {
    Store32Native(reinterpret_cast<uint8_t*>(*table.fRecords) +
                      4 * static_cast<size_t>(position - 1),
                  ToRef32(record));
}

void RecordName(Handle record, uint8_t* name) {
    std::memcpy(name, *record, kVariableNameSize);
    name[0] = std::min<uint8_t>(name[0], kVariableNameSize - 1);
}

// The record's value cell; the bytes the record does not hold read as zeros.
ValueCell RecordCell(Handle record) {
    ValueCell cell{};
    cell.fType = K::kUndefined;
    const int32_t size = GetHandleSize(record);
    if (size > kVariableCellOffset)
        std::memcpy(&cell, *record + kVariableCellOffset,
                    std::min<size_t>(sizeof cell, static_cast<size_t>(size - kVariableCellOffset)));
    return cell;
}

// Equal values for the change stamp; texts, pictures, arrays and the like always changed.
bool SameValue(const ValueCell& a, const ValueCell& b) {
    if (a.fType != b.fType) return false;
    const auto& x = a.uValue;
    const auto& y = b.uValue;
    switch (a.fType) {
    case K::kStringField:
        return std::memcmp(x.fStringField.fString, y.fStringField.fString,
                           static_cast<size_t>(x.fStringField.fString[0]) + 1) == 0;
    case K::kReal:
        return x.fReal == y.fReal;
    case K::kDate:
        return x.fDate.fDay == y.fDate.fDay && x.fDate.fMonth == y.fDate.fMonth &&
               x.fDate.fYear == y.fDate.fYear;
    case K::kBoolean:
        return x.fBoolean == y.fBoolean;
    case K::kInteger:
        return x.fInteger == y.fInteger;
    case K::kLongint:
    case K::kTime:
        return x.fLongint == y.fLongint;
    case K::kString:
        return std::memcmp(x.fString.fString, y.fString.fString,
                           static_cast<size_t>(x.fString.fString[0]) + 1) == 0;
    case K::kInteger64:
        return x.fInteger64.fHigh == y.fInteger64.fHigh && x.fInteger64.fLow == y.fInteger64.fLow;
    default:
        return false;
    }
}

} // namespace

int32_t VariableRecordSize(const ValueCell& cell) {
    return kVariableCellOffset + kCellHeadSize + PayloadBytes(cell);
}

int32_t FindVariablePosition(VKzVariables& table, ConstStr255Param name, bool* found) {
    if (found) *found = false;
    if (!name) return 1;
    if (table.fCachedPosition > 0 && table.fCachedPosition <= table.fCount &&
        std::memcmp(table.fCachedName, name, static_cast<size_t>(name[0]) + 1) == 0) {
        if (found) *found = true;
        return table.fCachedPosition;
    }
    int32_t low = 0, high = table.fRecords && *table.fRecords ? table.fCount : 0;
    while (low < high) {
        const int32_t middle = (low + high) / 2;
        uint8_t recordName[kVariableNameSize];
        RecordName(RecordAt(table, middle + 1), recordName);
        const uint8_t order = CompareTextsWithSortOrder(recordName + 1, name + 1, recordName[0],
                                                        name[0], kCompareModeLanguage);
        if (order == kCompareGreater) {
            high = middle;
        } else if (order == kCompareSmaller) {
            low = middle + 1;
        } else {
            if (found) *found = true;
            table.fCachedPosition = middle + 1;
            std::memcpy(table.fCachedName, name, static_cast<size_t>(name[0]) + 1);
            return middle + 1;
        }
    }
    return low + 1;
}

Handle FindVariable(VKzVariables& table, ConstStr255Param name) {
    bool found = false;
    const int32_t position = FindVariablePosition(table, name, &found);
    return found ? RecordAt(table, position) : nullptr;
}

bool GetTableVariableValue(VKzVariables& table, ConstStr255Param name, ValueCell* out) {
    if (out) {
        *out = ValueCell{};
        out->fType = K::kUndefined;
    }
    if (!name || name[0] == 0) return false;
    Handle record = FindVariable(table, name);
    if (!record) return false;
    if (out) {
        CopyValueCell(RecordCell(record), *out);
        out->fFiller = 0;
    }
    return true;
}

bool StoreVariableValue(Handle record, const ValueCell* cell, bool force) {
    if (!record || !*record) return false;
    if (!cell) return true;
    const ValueCell old = RecordCell(record);
    if (old.fType != cell->fType || cell->fType == K::kStringField || cell->fType == K::kString) {
        if (SetHandleSizeChecked(record, VariableRecordSize(*cell)) != noErr) return false;
    }
    const bool changed = force || !SameValue(old, *cell);
    if (changed) {
        uint8_t* stamp = reinterpret_cast<uint8_t*>(*record) + kVariableStampOffset;
        Store32Native(stamp, LoadU32Native(stamp) + 1);
    }
    const int32_t size = GetHandleSize(record);
    std::memcpy(*record + kVariableCellOffset, cell,
                static_cast<size_t>(std::min<int32_t>(size - kVariableCellOffset, sizeof *cell)));
    return true;
}

bool FindOrCreateVariable(VKzVariables& table, ConstStr255Param name, const ValueCell* cell) {
    if (!name) return false;
    bool found = false;
    const int32_t position = FindVariablePosition(table, name, &found);
    if (found) return StoreVariableValue(RecordAt(table, position), cell, true);
    table.fCachedPosition = 0;
    ValueCell undefined{};
    undefined.fType = K::kUndefined;
    Handle record = NewHandleChecked(VariableRecordSize(cell ? *cell : undefined));
    if (!record) return false;
    std::memset(*record, 0, static_cast<size_t>(GetHandleSize(record)));
    std::memcpy(*record, name,
                std::min<size_t>(static_cast<size_t>(name[0]) + 1, kVariableNameSize));
    (*record)[0] = static_cast<char>(std::min<uint8_t>(name[0], kVariableNameSize - 1));
    (*record)[kVariableCellOffset] = static_cast<char>(K::kUndefined);
    // Room in the records array.
    if (!table.fRecords) {
        table.fRecords = NewHandleChecked(kVariableFirstCapacity * 4);
        if (!table.fRecords) {
            DisposeHandleChecked(record);
            return false;
        }
        table.fCount = 0;
    } else if (table.fCount >= GetHandleSize(table.fRecords) / 4) {
        const int32_t capacity =
            (table.fCount + kVariableCapacityStep) / kVariableCapacityStep * kVariableCapacityStep;
        if (SetHandleSizeChecked(table.fRecords, capacity * 4) != noErr) {
            DisposeHandleChecked(record);
            return false;
        }
    }
    char* entries = *table.fRecords;
    std::memmove(entries + 4 * position, entries + 4 * (position - 1),
                 4 * static_cast<size_t>(table.fCount - (position - 1)));
    SetRecordAt(table, position, record);
    ++table.fCount;
    if (!StoreVariableValue(record, cell, true)) return false;
    return true;
}

int32_t GetVariableStamp(VKzVariables& table, ConstStr255Param name) {
    Handle record = FindVariable(table, name);
    return record ? static_cast<int32_t>(
                        LoadU32Native(reinterpret_cast<uint8_t*>(*record) + kVariableStampOffset))
                  : 0;
}

VKzVariables* GetVariableTable(int16_t scope) {
    if (scope == kVariableScopeProcess && gCurrentProcessRecord)
        return gCurrentProcessRecord->processVariables;
    return nullptr;
}

bool GetVariableValueByName(int16_t scope, ConstStr255Param name, ValueCell* cell) {
    if (cell) {
        *cell = ValueCell{};
        cell->fType = K::kUndefined;
    }
    if (!name || name[0] == 0) return false;
    VKzVariables* table = GetVariableTable(scope);
    return table && GetTableVariableValue(*table, name, cell);
}

void SetVariableValueByName(int16_t scope, ConstStr255Param name, const ValueCell* cell) {
    if (!name || name[0] == 0) return;
    if (VKzVariables* table = GetVariableTable(scope)) FindOrCreateVariable(*table, name, cell);
}

namespace {
VariableLookupHook gVariableLookupHook = nullptr;
} // namespace

void SetVariableLookupHook(VariableLookupHook hook) {
    gVariableLookupHook = hook;
}

VariableLookupHook GetVariableLookupHook() {
    return gVariableLookupHook;
}
