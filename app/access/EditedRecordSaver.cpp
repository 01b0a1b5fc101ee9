/*
 * Takes a table's current record out of the process table state without unloading it, so that
 * other records can be loaded, and later puts the same buffer back. The constructor copies the
 * state's fields and clears them, then walks the subtable fields and makes a SubRecordSaver for
 * each, which does the same with that field's current sub-record. RestoreEditedRecord reverses
 * this, the table's own fields first and the sub-records after them.
 */
#include "access/EditedRecordSaver.h"

#include "access/ProcessTableState.h"
#include "storage/Records.h"
#include "storage/Tables.h"
#include "toolbox/core/Ref32.h"

SubRecordSaver::SubRecordSaver(Handle info, int16_t field) : fFieldInfo(info), fField(field) {
    // fField is 0-based and GetFieldInfoEntry counts from 1, so field 0 is entry 1. Without an
    // entry, fSubRecord stays 0.
    if (FieldInfoEntry* entry = GetFieldInfoEntry(fFieldInfo, fField + 1)) {
        fSubRecord = entry->fCurrentSubrecord;
        entry->fCurrentSubrecord = 0;
    }
}

void SubRecordSaver::RestoreSubRecord() {
    if (FieldInfoEntry* entry = GetFieldInfoEntry(fFieldInfo, fField + 1))
        entry->fCurrentSubrecord = fSubRecord;
}

EditedRecordSaver::EditedRecordSaver(const DataFileContext& db, int16_t table) : fTable(table) {
    ProcessTableState* state = GetCurrentTableState(table);
    if (!state) return;
    TableRecordState& record = state->fRecord;
    fBuffer = record.fBuffer;
    fChanged = record.fChanged;
    fCurrentRecord = record.fCurrentRecord;
    fLocked = record.fLocked;
    fRecordWord = state->fRecordWord;
    fLoaded = record.fLoaded;
    // The references are cleared rather than freed: a later load or unload of this table no longer
    // finds the parked buffer.
    record.fLoaded = 0;
    record.fBuffer = 0;
    record.fChanged = 0;
    record.fCurrentRecord = kNoCurrentRecord;
    record.fLocked = 0;
    Handle descriptor = TableDescriptorOf(db, table);
    if (descriptor && DescriptorHasSubtables(descriptor))
        ParkSubRecords(db, descriptor, GetTableFieldInfo(db, descriptor));
}

// Every subtable field of the descriptor, from the last field to the first, descending into
// each subtable that has subtables of its own.
void EditedRecordSaver::ParkSubRecords(const DataFileContext& db, Handle descriptor, Handle info) {
    if (!info) return;
    for (int32_t n = DescriptorFieldCount(descriptor); n >= 1; --n) {
        if (GetFieldType(descriptor, n) != FieldType::kSubtable) continue;
        auto* saver = new SubRecordSaver(info, static_cast<int16_t>(n - 1));
        if (saver) fSubRecords.AddTail(saver);
        Handle subtable = SubtableDescriptor(descriptor, n);
        const FieldInfoEntry* entry = GetFieldInfoEntry(info, n);
        if (subtable && entry && DescriptorHasSubtables(subtable))
            ParkSubRecords(db, subtable, FromRef32As<char*>(entry->fSubtableInfo));
    }
}

EditedRecordSaver::~EditedRecordSaver() {
    fSubRecords.DeleteAll(false);
}

void EditedRecordSaver::RestoreEditedRecord(DataFileContext& db) {
    if (fRestored) return;
    // Set before any work, so that a second call cannot unload the record just put back.
    fRestored = true;
    // This must come before the fields are written back; afterwards it would unload the parked
    // record itself.
    UnloadCurrentRecord(db, fTable);
    ProcessTableState* state = GetCurrentTableState(fTable);
    if (!state) return;
    TableRecordState& record = state->fRecord;
    record.fBuffer = fBuffer;
    record.fChanged = fChanged;
    record.fCurrentRecord = fCurrentRecord;
    record.fLocked = fLocked;
    state->fRecordWord = fRecordWord;
    record.fLoaded = fLoaded;
    for (int32_t i = 1; i <= fSubRecords.GetCount(); ++i)
        static_cast<SubRecordSaver*>(fSubRecords.GetItem(i))->RestoreSubRecord();
    fSubRecords.DeleteAll(false);
}
