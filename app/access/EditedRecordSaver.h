// The current record of a table parked while something else loads records of that table, and
// put back afterwards exactly as it was: its buffer (with its changes), its changed, locked and
// loaded flags, its record number, the word that travels with it, and the current sub-record of
// every subtable field at every depth.
//
// Ownership: while parked, the buffer belongs to the saver; RestoreEditedRecord hands it back to
// the table state. A saver destroyed without being restored frees nothing of the record (the
// caller restores first); its sub-record savers are deleted with it.
#pragma once

#include <kzmac/MacTypes.h>

#include <cstdint>

#include "toolbox/core/VChainList.h"
#include "toolbox/core/VObject.h"

struct DataFileContext;

// The parked current sub-record of one subtable field: the constructor takes it out of the
// per-field information block (the field's current sub-record becomes none).
class SubRecordSaver : public VObject {
public:
    // info: the per-field information block of the table or subtable that holds the field;
    // field: the field's index, 0-based.
    SubRecordSaver(Handle info, int16_t field);
    // Puts the parked sub-record back as the field's current one.
    void RestoreSubRecord();

private:
    Handle fFieldInfo;
    int16_t fField;
    uint32_t fSubRecord = 0;
};

// The parked current record of table t of the running process: the constructor leaves the
// table without a current record (not loaded, no buffer, not changed, record -1, not locked).
class EditedRecordSaver : public VObject {
public:
    EditedRecordSaver(const DataFileContext& db, int16_t table);
    ~EditedRecordSaver() override;
    EditedRecordSaver(const EditedRecordSaver&) = delete;
    EditedRecordSaver& operator=(const EditedRecordSaver&) = delete;

    int16_t Table() const { return fTable; }
    // Unloads whatever is current in the table now and puts the parked record back; once only.
    void RestoreEditedRecord(DataFileContext& db);

private:
    void ParkSubRecords(const DataFileContext& db, Handle descriptor, Handle info);

    int16_t fTable;
    uint32_t fBuffer = 0;
    uint8_t fChanged = 0;
    int32_t fCurrentRecord = -1;
    uint8_t fLocked = 0;
    int32_t fRecordWord = 0;
    uint8_t fLoaded = 0;
    bool fRestored = false;
    VChainListPtrOf<VObject*> fSubRecords;
};
