#include "forms/execution/FormValidation.h"

#include "access/ProcessTableState.h"
#include "access/RecordBuffers.h"
#include "forms/execution/saisierec.h"
#include "forms/objects/VFormObject.h"
#include "storage/file/DataFileContext.h"
#include "storage/services/StorageProcessState.h"
#include "storage/tables/TableList.h"

namespace {

constexpr int32_t kLastTable = 255;

// The descriptor of table t of the open data file, or null.
Handle DescriptorOf(int32_t t) {
    const DataFileContext* db = GetOpenDataFile();
    return db && db->fTableList ? TableDescriptorOf(*db, t) : nullptr;
}

bool RelatedTableBit(const saisierec* context, int32_t table) {
    return (context->relatedTables[31 - table / 8] >> (table % 8) & 1) != 0;
}

void ClearCurrentRecordMarks(int32_t table) {
    const ProcessTableState* state = GetCurrentTableState(int16_t(table));
    if (!state) return;
    const Handle buffer = HandleFromRef(state->fRecord.fBuffer);
    if (buffer) ClearRecordChangeBits(DescriptorOf(table), buffer);
}

} // namespace

bool ValidateRecordEntry(saisierec*) {
    return false;
}

void ClearFormChangeMarks(Handle table, Handle record, saisierec* context) {
    if (!gCurrentTableStates) return;
    if (record) ClearRecordChangeBits(table, record);
    if (!context) return;
    ClearCurrentRecordMarks(context->tableNumber);
    for (int32_t t = 1; t <= kLastTable; ++t) {
        if (!RelatedTableBit(context, t)) continue;
        const ProcessTableState* state = GetCurrentTableState(int16_t(t));
        if (state && state->fRecord.fLoaded) ClearCurrentRecordMarks(t);
    }
}
