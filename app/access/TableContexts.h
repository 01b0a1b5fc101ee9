// Table contexts: the object through which list forms, subforms and included lists walk and
// edit the records of a table, or the sub-records of a subtable field, without knowing which of
// the two they have. A table context works on the current selection and current record of the
// table in the process that made it; a subtable context on the sub-selection chain and current
// sub-record of its subtable field in whatever record of the parent table is current at the
// moment of each call. Contexts are counted (made with one reference, destroyed with the last)
// and own no records: positions, current records and stamps live in the table state and in the
// per-field information (storage/Tables.h).
//
// Positions are 0-based; -1 is "none". A position outside the selection or the sub-selection
// answers 0 (or -1 from the position queries) and changes nothing.
//
// The alerts (through AccessServices.h): a locked record that a context could not delete
// (kTableContextMessages item 2), a user without the create right (kRecordEntryMessages item
// 5), a deletion of highlighted records of which some failed (kTableContextMessages item 1).
#pragma once

#include <kzmac/MacTypes.h>

#include <cstdint>

#include "toolbox/core/VObject.h"

class VUserSet;
struct DataFileContext;

// The message items the contexts show.
constexpr int16_t kTableContextMessages = 154;
constexpr int16_t kSomeRecordsNotDeletedItem = 1;
constexpr int16_t kRecordInUseItem = 2;
constexpr int16_t kRecordEntryMessages = 160;
constexpr int16_t kNoCreateRightItem = 5;
// The kind of the progress window of a deletion of highlighted records.
constexpr int16_t kProgressKindDeletion = 27;

class VDBTableContext : public VObject, public IRefCountable {
public:
    using VObject::operator new;
    using VObject::operator delete;

    ~VDBTableContext() override = default;
    VDBTableContext(const VDBTableContext&) = delete;
    VDBTableContext& operator=(const VDBTableContext&) = delete;

    // The records of the selection (or sub-records of the sub-selection).
    virtual int32_t CountRecords() = 0;
    // A stamp that changes whenever the selection or the current record does.
    virtual int32_t SelectionStamp() = 0;
    // The current record buffer; null when none.
    virtual Handle CurrentRecordBuffer() = 0;
    virtual int32_t CurrentPosition() = 0;
    // Makes n the position without loading the record.
    virtual void SetCurrentPosition(int32_t n) = 0;
    // Makes the record at position n current, loaded with the options (lock, skip); 1 when a
    // record buffer is then current.
    virtual int16_t GotoPosition(int32_t n, bool lock, bool skip) = 0;
    // Unloads the current record; without keepPosition no position is current afterwards.
    virtual int16_t UnloadCurrent(bool keepPosition) = 0;
    // Deletes the record at position n; the flag empties the selection (drops the whole
    // sub-selection) instead of removing the one position. 1 when deleted.
    virtual int16_t DeleteAtPosition(int32_t n, bool flag) = 0;
    // A new record, saved and appended to the selection (a new sub-record appended to both
    // chains) and made current at its position: the last one, or in a bitmap selection the one
    // its number gives. 0 when none could be made: nothing is linked and the position stays.
    virtual int16_t CreateRecord() = 0;
    // A subtable context's per-field information handle of the table that holds the field, and
    // the field's number (1); both 0 for a table context (0).
    virtual int16_t GetSubtableLink(Handle* link, int16_t* field);
    virtual bool HasPrevious() = 0;
    virtual bool HasNext() = 0;

    // The database whose table the context walks (null: none, and then no record is loaded,
    // saved or deleted through it); it outlives the context.
    DataFileContext* Database() const { return fDb; }
    Handle Descriptor() const { return fDescriptor; }
    int16_t TopTable() const { return fTopTable; }
    // The table number, or the subtable field's number in the table that holds it.
    int16_t Number() const { return fNumber; }

protected:
    VDBTableContext(DataFileContext* db, Handle descriptor, int16_t topTable, void* stateLink,
                    int16_t number)
        : fDb(db), fDescriptor(descriptor), fTopTable(topTable), fStateLink(stateLink),
          fNumber(number) {}

    DataFileContext* fDb;
    Handle fDescriptor;
    int16_t fTopTable;
    // A table's ProcessTableState in the process that made the context; for a subtable the
    // per-field information handle of the table that holds the field.
    void* fStateLink;
    int16_t fNumber;
};

class VDBTableContext_Table final : public VDBTableContext {
public:
    // The context of table t's descriptor of the database for the running process.
    VDBTableContext_Table(DataFileContext* db, Handle descriptor, int16_t t);

    int32_t CountRecords() override;
    int32_t SelectionStamp() override;
    Handle CurrentRecordBuffer() override;
    int32_t CurrentPosition() override;
    void SetCurrentPosition(int32_t n) override;
    int16_t GotoPosition(int32_t n, bool lock, bool skip) override;
    int16_t UnloadCurrent(bool keepPosition) override;
    int16_t DeleteAtPosition(int32_t n, bool emptySelection) override;
    int16_t CreateRecord() override;
    bool HasPrevious() override;
    bool HasNext() override;
};

class VDBTableContext_SubTable final : public VDBTableContext {
public:
    // The context of a subtable descriptor; its link and field number stay 0 when no table of
    // the database holds it (the context then counts no records).
    VDBTableContext_SubTable(DataFileContext* db, Handle descriptor);

    int32_t CountRecords() override;
    int32_t SelectionStamp() override;
    Handle CurrentRecordBuffer() override;
    int32_t CurrentPosition() override;
    void SetCurrentPosition(int32_t n) override;
    int16_t GotoPosition(int32_t n, bool lock, bool skip) override;
    int16_t UnloadCurrent(bool keepPosition) override;
    int16_t DeleteAtPosition(int32_t n, bool dropSubselection) override;
    int16_t CreateRecord() override;
    int16_t GetSubtableLink(Handle* link, int16_t* field) override;
    bool HasPrevious() override;
    bool HasNext() override;
};

// A table context for a descriptor with a table number, else a subtable context, on the
// database the descriptor belongs to; null for no descriptor or when memory runs short.
VDBTableContext* MakeTableContext(DataFileContext* db, Handle descriptor);
// The serial of the context's current record buffer; 0 when there is none.
uint16_t TableContextRecordSerial(VDBTableContext* context);
// Appends record r to the selection of a table context (in bitmap form in record order; a
// temporary record inside a transaction turns the selection into a list first). 1 when
// appended; 0 when the selection could not grow (it is then as it was) or r cannot be held. The
// selection is sized for the table of the context's database: a context without one appends
// nothing.
int16_t AppendRecord(VDBTableContext* context, int32_t r);
// The position of record r in the selection of a table context; -1 when absent (and in a bitmap
// form for a context without a database).
int32_t PositionOfRecord(VDBTableContext* context, int32_t r);
// Deletes the records of the selection that are members of the set, from the last position to
// the first, with the progress shown, until a stop is requested; the set is emptied.
void DeleteHighlightedRecords(VDBTableContext* context, VUserSet* set);
// Fills the fields of table t's current record that take their value from an automatic
// many-to-one relation: each from the related field of the related table's current record.
void CopyAutomaticRelatedValues(DataFileContext& db, int16_t t);
