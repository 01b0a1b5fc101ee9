// A current record for the record form tests: the fixture's table (its descriptor kept in place)
// given fields, the process's state of table 1 holding a new record buffer as its current
// record, and the record form context made again on them (a context takes its table's context
// while a structure is open and its process has table states).
#pragma once

#include <gtest/gtest.h>
#include <kzmac/MacMemory.h>
#include <kzmac/StoredFields.h>

#include <cstring>
#include <vector>

#include "FormEventFixture.h"
#include "TableDescriptorBytes.h"
#include "access/AccessProcessState.h"
#include "access/ProcessTableState.h"
#include "access/RecordBuffers.h"
#include "forms/execution/VFormWindow.h"
#include "shell/globals/AppState.h"
#include "shell/processes/ProcessRecords.h"
#include "storage/Records.h"
#include "toolbox/core/Ref32.h"

namespace kztest {

// The descriptor becomes table 1 with the fields, its forms list kept (call it under
// ASSERT_NO_FATAL_FAILURE).
inline void GiveTableFields(Handle descriptor, const std::vector<DescriptorField>& fields,
                            int16_t fixedSize) {
    const int16_t formsList = LoadS16BE(reinterpret_cast<const uint8_t*>(*descriptor) + 4);
    Handle table = MakeTableDescriptor(fields, fixedSize);
    ASSERT_NE(table, nullptr);
    SetHandleSize(descriptor, GetHandleSize(table));
    ASSERT_EQ(noErr, MemError());
    std::memcpy(*descriptor, *table, size_t(GetHandleSize(table)));
    DisposeHandle(table);
    auto* bytes = reinterpret_cast<uint8_t*>(*descriptor);
    Store16BE(bytes + kTdDisplayInfoId, uint16_t(formsList));
    Store16BE(bytes + kTdTableNumber, 1);
}

// Table 1's state with a new, loaded record buffer of the descriptor; the buffer is the state's
// (UnloadCurrentRecord frees both). Null when either cannot be made.
inline Handle LoadCurrentRecord(ProcessTableStateArray* states, Handle descriptor) {
    Handle buffer = nullptr;
    NewRecordBuffer(descriptor, &buffer, nullptr);
    if (!buffer) return nullptr;
    ProcessTableState* state = NewProcessTableState(nullptr, 1);
    if (!state) {
        FreeRecordBuffer(buffer);
        return nullptr;
    }
    states[0].set(state);
    state->fRecord.fBuffer = ToRef32(buffer);
    state->fRecord.fLoaded = 1;
    return buffer;
}

inline void UnloadCurrentRecord(ProcessTableStateArray* states) {
    if (!states || !states[0].get()) return;
    DisposeProcessTableState(states[0].get());
    states[0].set(nullptr);
}

// The record form context made again on the descriptor, the process's table states bound.
inline void RemakeRecordForm(TestRecordForm*& context, taskuser* process,
                             ProcessTableStateArray* states, Handle descriptor, WindowRef window) {
    delete context;
    process->tableStates = states;
    AppState().databaseOpen = true;
    context = new TestRecordForm(descriptor);
    AppState().databaseOpen = false;
    context->window = window;
    context->formNumber = 1;
    context->SetWindow(new VFormWindow(window));
}

} // namespace kztest
