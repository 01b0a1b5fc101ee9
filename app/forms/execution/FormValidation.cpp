#include "forms/execution/FormValidation.h"

#include <cstring>

#include "access/ProcessTableState.h"
#include "forms/execution/saisierec.h"
#include "forms/objects/VFormObject.h"
#include "storage/records/RecordBuffer.h"

namespace {

constexpr int32_t kLastTable = 255;

void ClearChangeBits(Handle buffer) {
    if (!buffer || !IsRecordBuffer(buffer)) return;
    RecordBufferHeader* header = BufferHeader(buffer);
    // Bit 0 (a new record never stored) and the sub-record marks of the last byte stay.
    const uint8_t keptFirst = header->fChangeBits[0] & 0x01;
    const uint8_t keptLast = header->fChangeBits[63] & 0xC0;
    std::memset(header->fChangeBits, 0, sizeof header->fChangeBits);
    header->fChangeBits[0] = keptFirst;
    header->fChangeBits[63] = keptLast;
}

Handle CurrentBufferOf(int16_t table) {
    const ProcessTableState* state = GetCurrentTableState(table);
    return state ? HandleFromRef(state->fRecord.fBuffer) : nullptr;
}

bool RelatedTableBit(const saisierec* context, int32_t table) {
    return (context->relatedTables[31 - table / 8] >> (table % 8) & 1) != 0;
}

} // namespace

bool ValidateRecordEntry(saisierec*) {
    return false;
}

void ClearFormChangeMarks(Handle, Handle record, saisierec* context) {
    if (!gCurrentTableStates) return;
    ClearChangeBits(record);
    if (!context) return;
    ClearChangeBits(CurrentBufferOf(int16_t(context->tableNumber)));
    for (int32_t t = 1; t <= kLastTable; ++t) {
        if (!RelatedTableBit(context, t)) continue;
        const ProcessTableState* state = GetCurrentTableState(int16_t(t));
        if (state && state->fRecord.fLoaded) ClearChangeBits(HandleFromRef(state->fRecord.fBuffer));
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
