#include "commands/FieldStatistics.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "access/CurrentRecords.h"
#include "access/ProcessTableState.h"
#include "access/RecordBuffers.h"
#include "access/RecordSets.h"
#include "access/Selections.h"
#include "language/FieldValues.h"
#include "language/MethodContext.h"
#include "language/NumberTexts.h"
#include "language/ParameterAccess.h"
#include "language/ProcessLanguageGlobals.h"
#include "language/RuntimeErrors.h"
#include "storage/DataFile.h"
#include "storage/Indexes.h"
#include "storage/Records.h"
#include "storage/StorageServices.h"
#include "storage/Tables.h"
#include "toolbox/core/NumericUtils.h"
#include "toolbox/core/Ref32.h"
#include "toolbox/core/ValueCell.h"

namespace {

using K = ValueKind;
using F = FieldType;

constexpr int16_t kErrorNotNumericField = 3;
constexpr int16_t kStandardDeviation = 26;
constexpr int16_t kVariance = 27;
constexpr double kSquareRootPower = 0.5;

// The field reference of parameter 1; false for any other kind of parameter.
bool FieldParameter(const CommandCall* call, FieldReference* out) {
    if (!call || !call->parameters || call->parameterCount < 1 || !call->parameters[0])
        return false;
    const ParsedParameter p = ReadParameterRecord(call->parameters[0]);
    if (p.kind != kParameterField) return false;
    *out = p.field;
    return true;
}

Handle DefaultTableDescriptor() {
    const MethodContext* context = CurrentMethodContext();
    return context ? static_cast<Handle>(context->defaultTableContext) : nullptr;
}

bool IsAggregateType(F type) {
    return type == F::kReal || type == F::kInteger || type == F::kLongInteger || type == F::kTime ||
           type == F::kInteger64;
}

bool IsSpreadType(F type) {
    return type == F::kReal || type == F::kInteger || type == F::kLongInteger;
}

// Field n of the buffer as a real, by the descriptor's type.
double RealOfField(Handle descriptor, Handle buffer, int32_t n) {
    uint8_t block[kFieldValueBlockSize] = {};
    GetFieldValue(descriptor, buffer, n, block);
    return NumericBlockAsReal(GetFieldType(descriptor, n), block);
}

// The sub-records a reference through a subtable field runs over: the subtable's descriptor,
// the first sub-record of the current record's chain (null: none) and the field inside.
struct Subrecords {
    bool found = false;
    Handle descriptor = nullptr;
    Handle first = nullptr;
    int16_t field = 0;
};

Subrecords SubrecordsOf(const FieldReference& reference) {
    Subrecords run;
    if (reference.fDepth < 1 || reference.fDepth > kMaxSubtableDepth) return run;
    FieldReference owner = reference;
    owner.fDepth = int16_t(reference.fDepth - 1);
    Handle descriptor = nullptr;
    Handle buffer = nullptr;
    const int16_t holder = ResolveFieldReference(GetOpenDataFile(), owner, &descriptor, &buffer,
                                                 DefaultTableDescriptor());
    if (holder == 0 || GetFieldType(descriptor, holder) != F::kSubtable) return run;
    run.found = true;
    run.descriptor = SubtableDescriptor(descriptor, holder);
    run.first = GetSubrecordChain(descriptor, buffer, holder);
    run.field = reference.fPath[reference.fDepth - 1];
    return run;
}

Handle NextSubrecord(Handle sub) {
    return FromRef32As<std::remove_pointer_t<Handle>>(BufferHeader(sub)->fSubselectionLink);
}

// Sum, average, maximum or minimum of values added one by one, from the starting points the
// form gives (the sub-records' -1e50 and 1e50, or nothing found for a selection).
struct Aggregate {
    int16_t mode = kIndexStatisticSum;
    double value = 0;
    int32_t count = 0;

    void Add(double v) {
        if (mode == kIndexStatisticMaximum) {
            if (RealGreaterOrEqual(&v, &value)) value = v;
        } else if (mode == kIndexStatisticMinimum) {
            if (RealLessOrEqual(&v, &value)) value = v;
        } else {
            value += v;
        }
        ++count;
    }
    double Result() const {
        if (mode == kIndexStatisticAverage) return count > 0 ? value / count : 0;
        return value;
    }
};

Aggregate SubrecordStart(int16_t mode) {
    Aggregate a;
    a.mode = mode;
    if (mode == kIndexStatisticMaximum) a.value = kNoMaximum;
    if (mode == kIndexStatisticMinimum) a.value = kNoMinimum;
    return a;
}

// The result of 1 to 4 into the preset cell, by its kind.
void StoreAggregate(ValueCell* result, double value, bool timeField) {
    if (!result) return;
    if (result->fType == K::kUndefined) result->fType = timeField ? K::kTime : K::kReal;
    if (result->fType == K::kTime)
        result->uValue.fLongint = RoundToLong(&value);
    else if (result->fType == K::kReal)
        result->uValue.fReal = value;
}

void StoreReal(ValueCell* result, double value) {
    if (!result) return;
    result->fType = K::kReal;
    result->uValue.fReal = value;
}

void AggregateSubrecords(CommandCall* call, const Subrecords& run) {
    const F type = GetFieldType(run.descriptor, run.field);
    if (!IsAggregateType(type)) {
        RaiseRuntimeErrorAtLine(kErrorNotNumericField);
        return;
    }
    Aggregate a = SubrecordStart(call->commandNumber);
    for (Handle sub = run.first; sub; sub = NextSubrecord(sub))
        a.Add(RealOfField(run.descriptor, sub, run.field));
    StoreAggregate(call->result, a.Result(), type == F::kTime);
}

// What the table form reads of the running process's state of the table.
struct TableField {
    DataFileContext* db = nullptr;
    Handle descriptor = nullptr;
    int16_t table = 0;
    int16_t field = 0;
    F type = F::kUndefined;
    ProcessTableState* state = nullptr;
    int32_t current = -1;
    double currentValue = 0;
};

bool TableFieldOf(const FieldReference& reference, TableField* out) {
    TableField f;
    f.db = GetOpenDataFile();
    f.table = reference.fTable;
    f.field = reference.fField;
    if (!f.db || f.table < 1 || f.table > TableListCount(f.db->fTableList) || f.field < 1)
        return false;
    f.descriptor = TableDescriptorOf(*f.db, f.table);
    f.state = GetCurrentTableState(f.table);
    if (!f.descriptor || !f.state || f.field > DescriptorFieldCount(f.descriptor)) return false;
    f.type = GetFieldType(f.descriptor, f.field);
    if (!IsAggregateType(f.type)) return false;
    Handle buffer = FromRef32As<std::remove_pointer_t<Handle>>(f.state->fRecord.fBuffer);
    if (f.state->fRecord.fLoaded && f.state->fRecord.fCurrentRecord >= 0 && buffer) {
        f.current = f.state->fRecord.fCurrentRecord;
        f.currentValue = RealOfField(f.descriptor, buffer, f.field);
    }
    *out = f;
    return true;
}

// Whether the field's index answers the statistic: indexed, not being built, and the selection
// more than 1 % of the table's records.
bool TakesIndexRoute(const TableField& f) {
    const uint8_t attributes = FieldAttributes(f.descriptor, f.field);
    if (!(attributes & kFieldIndexed) || (attributes & kFieldIndexBeingBuilt)) return false;
    if (FieldIndexNumber(f.descriptor, f.field) == -1) return false;
    const int32_t records = CountTableRecords(*f.db, f.table);
    const double share =
        records > 0 ? double(f.state->fRecord.fSelectionSize) / double(records) : 0;
    return share > kIndexRouteShare;
}

double IndexAggregate(const TableField& f, int16_t mode) {
    IndexKey key{};
    uint8_t block[kFieldValueBlockSize] = {};
    if (f.current >= 0) {
        Handle buffer = FromRef32As<std::remove_pointer_t<Handle>>(f.state->fRecord.fBuffer);
        GetFieldValue(f.descriptor, buffer, f.field, block);
        std::memcpy(&key, block, sizeof key);
    }
    return IndexStatistic(*f.db, FieldIndexNumber(f.descriptor, f.field), mode,
                          static_cast<uint8_t>(f.type), f.table, f.current, &key);
}

// Field f of selected record n as the running process sees it (inside a transaction, as the
// transaction holds it); false for a number the load finds free. The table state's record part,
// which a load updates, is put back.
bool SelectedValue(const TableField& f, int32_t n, double* value) {
    if (n == f.current) {
        *value = f.currentValue;
        return true;
    }
    const TableRecordState kept = f.state->fRecord;
    Handle buffer = nullptr;
    LoadRecord(*f.db, f.descriptor, &buffer, n, f.table, false);
    const bool free = f.state->fRecord.fNewRecord != 0;
    f.state->fRecord = kept;
    if (!buffer) return false;
    *value = RealOfField(f.descriptor, buffer, f.field);
    DisposeRecordBuffer(f.descriptor, buffer);
    return !free;
}

// The next selected record after position p (or after record n in a bitmap selection, walked
// bit by bit rather than position by position); -1 at the end.
int32_t NextSelected(const TableField& f, int32_t position, int32_t after) {
    if (position >= f.state->fRecord.fSelectionSize) return -1;
    if (!f.state->fBitmap) return GetSelectedRecordNumber(position, f.table);
    Handle bitmap = FromRef32As<std::remove_pointer_t<Handle>>(f.state->fSelection);
    return RecordSetNextRecord(*f.db, bitmap, after + 1, f.table);
}

// The statistic read record by record over the current selection; 0 over no record.
double SelectionAggregate(const TableField& f, int16_t mode) {
    Aggregate a;
    a.mode = mode;
    int32_t n = -1;
    for (int32_t position = 0; (n = NextSelected(f, position, n)) >= 0; ++position) {
        double v = 0;
        if (!SelectedValue(f, n, &v)) continue;
        if (a.count == 0 && mode != kIndexStatisticSum && mode != kIndexStatisticAverage)
            a.value = v;
        a.Add(v);
    }
    return a.Result();
}

} // namespace

void FieldAggregateCommand(CommandCall* call) {
    FieldReference reference;
    if (!FieldParameter(call, &reference)) return;
    const int16_t mode = call->commandNumber;
    if (reference.fDepth > 0) {
        const Subrecords run = SubrecordsOf(reference);
        if (run.found) AggregateSubrecords(call, run);
        return;
    }
    TableField f;
    if (!TableFieldOf(reference, &f)) return;
    const double value = TakesIndexRoute(f) ? IndexAggregate(f, mode) : SelectionAggregate(f, mode);
    StoreAggregate(call->result, value, f.type == F::kTime);
}

void FieldSpreadCommand(CommandCall* call) {
    FieldReference reference;
    if (!FieldParameter(call, &reference) || reference.fDepth < 1) return;
    const Subrecords run = SubrecordsOf(reference);
    if (!run.found) return;
    if (!IsSpreadType(GetFieldType(run.descriptor, run.field))) {
        RaiseRuntimeErrorAtLine(kErrorNotNumericField);
        return;
    }
    double n = 0, sum = 0, squares = 0;
    for (Handle sub = run.first; sub; sub = NextSubrecord(sub)) {
        const double v = RealOfField(run.descriptor, sub, run.field);
        sum += v;
        squares = std::fma(v, v, squares);
        ++n;
    }
    if (call->commandNumber != kStandardDeviation && call->commandNumber != kVariance) {
        StoreReal(call->result, squares);
        return;
    }
    double variance = std::fma(n, squares, -sum * sum) / (n * (n - 1));
    if (call->commandNumber == kStandardDeviation) {
        const double power = kSquareRootPower;
        variance = RaiseToPower(&variance, &power);
    }
    StoreReal(call->result, variance);
}
