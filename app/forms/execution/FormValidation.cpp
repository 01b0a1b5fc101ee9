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

bool IsFormEventEnabled(FormRecordHandle record, int32_t event, uint8_t* run) {
    if (run) *run = uint8_t(event);
    if (event == 0 || event == 2) return true;
    if (!record || !*record) return false;
    FormEventMask mask{};
    if ((*record)->type == kFormHeaderRecordType) {
        mask = RecordAs<FormHeaderRecord>(record)->eventMask;
    } else {
        auto* object = reinterpret_cast<VFormObject*>(FromRef32((*record)->runtimeObject));
        if (!object || !object->GetEventMask(&mask)) return false;
    }
    if (event < 0 || event > 63) return false;
    if (mask.Has(event)) return true;
    if (event == 13) {
        if (run) *run = 4;
        return mask.Has(4);
    }
    return false;
}

bool IsFormHeaderEventEnabled(FormRecordHandle record, int32_t event) {
    if (event == 0 || event == 2) return true;
    if (!record || !*record) return false;
    if ((*record)->type != kFormHeaderRecordType) return true;
    return IsFormEventEnabled(record, event, nullptr);
}
