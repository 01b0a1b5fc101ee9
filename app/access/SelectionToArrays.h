// The values of fields of a range of a table's current selection copied into arrays, one
// element per selected record, for the language's command and for plug-ins. A target list
// names, per target, the field (or the record number) and the array that receives the values.
// A fast path reads the stored images of the records in the order they lie in the data file,
// without loading them, and puts each value at its selection position; the general path loads
// each record as the current record, so that the relations bring the related records along.
//
// Target item (64 bytes in the list's block, host order, packed to 2 bytes):
//   0   the variable (AccessTargetVariable, 46 bytes): an empty name for a target without one
//   46  the array's value cell (a short value cell, 12 bytes)
//   58  table number (int16), 60 field number (int16, 0: the record number)
//   62  prepared (byte): the cell holds the array to fill; 63 spare
// The arrays keep the language's layouts (language/LanguageArrays.h): elements 0 to the count,
// the values of the range in elements 1 to the range's length, in selection order.
//
// Ownership: a target without a variable fills the caller's cell, which stays the caller's.
// A target with a variable of kind kTargetVariableOwned fills a deep copy of the variable's
// value, which goes back into the variable (the old value released) once the walk has run; a
// walk refused (no right to read the table) or stopped by arrays that could not be resized
// writes no variable back and releases the copies, so that no variable changes. Parked current
// records are put back when the walk ends, and at the latest when the list is destroyed.
#pragma once

#include <kzmac/MacTypes.h>

#include <cstdint>

#include "access/AccessServices.h"
#include "storage/Tables.h"
#include "toolbox/core/VArray.h"
#include "toolbox/core/VChainList.h"
#include "toolbox/core/ValueCell.h"

struct DataFileContext;
struct FieldReference;

constexpr int16_t kTargetItemSize = 64;
constexpr int16_t kTargetListGrowth = 5;
// The walks yield when the time slice is used, every so many records.
constexpr int32_t kGeneralPathYieldEvery = 10;
constexpr int32_t kFastPathYieldEvery = 20;
// The database error alert of a table the user may not read, and the memory alert of a value
// that could not be copied.
constexpr int16_t kAlertContextSelectionRead = 66;
constexpr int16_t kAlertContextValueMemory = 62;

#pragma pack(push, 2)
struct TargetItem {
    AccessTargetVariable fVariable;
    ShortValueCell fCell;
    int16_t fTable;
    int16_t fField;
    uint8_t fPrepared;
    uint8_t fSpare;
};
#pragma pack(pop)
static_assert(sizeof(TargetItem) == kTargetItemSize, "a selection-to-arrays target");

class ACVCritArray : public VArray {
public:
    ACVCritArray(DataFileContext& db, int16_t defaultTable);
    ~ACVCritArray() override;

    DataFileContext& Database() const { return fDatabase; }
    int16_t DefaultTable() const { return fDefaultTable; }
    int16_t TableOverride() const { return fTableOverride; }
    void SetTableOverride(int16_t table) { fTableOverride = table; }
    // Set before the targets are added: each target's table then has its current record parked
    // until the walk ends.
    void SetKeepCurrentRecords(bool keep) { fKeepCurrentRecords = keep ? 1 : 0; }
    bool KeepsCurrentRecords() const { return fKeepCurrentRecords != 0; }
    TargetItem GetTarget(int32_t index) const;
    void SetTarget(int32_t index, const TargetItem& item);
    // Parks the table's current record unless it has none or is parked already.
    void ParkTable(int16_t table);
    // Puts every parked record back and empties the saver list.
    void RestoreParkedRecords();

private:
    DataFileContext& fDatabase;
    int16_t fDefaultTable;
    int16_t fTableOverride = 0;
    VChainListPtrOf<VObject*> fSavers;
    uint8_t fKeepCurrentRecords = 0;
};

// Appends a target without variable over the caller's cell, prepared (table 0: the default
// table). False when memory fails.
[[nodiscard]] bool AddFieldTarget(ACVCritArray& list, const ShortValueCell& cell, int16_t table,
                                  int16_t field);
// Appends a target of the variable for the field the reference names (table 0: the list's
// default table), its cell undefined and not prepared. Negative (nothing appended) for a field
// that does not resolve, one inside a subtable or a subtable field itself, or memory.
[[nodiscard]] int16_t AddVariableTarget(ACVCritArray& list, const AccessTargetVariable& variable,
                                        const FieldReference& field);

// The table the walk reads: the override, else the first target's table, else the default.
int16_t TargetWalkTable(const ACVCritArray& list);
// The mask of the tables whose records the walk's loads must bring along (a clear bit: load it),
// in the layout of SetBitInMask: every bit set but the targets' tables and the tables from
// which a target's table is reached along relations from t. Answers whether a target names a
// table other than t.
bool TargetTableMask(const ACVCritArray& list, int16_t t, uint8_t mask[kTableMaskBytes]);
// Fills the arrays with the values of the records at positions first to last (0-based) of the
// current selection of the walk's table; see the header's note. Answers the outcome: 0, -9991
// without the right to read the table, memFullErr when the arrays could not be resized.
OSErr SelectionRangeToArrays(ACVCritArray& list, int32_t first, int32_t last, bool quiet);
// Loads record r of table t as the current record (read-only for this load) and stores each
// target's value as element e; the load option is the record-load table set (null: none).
// False once a command error is pending (the arrays' counts then cut to what was filled).
bool CopyRecordValues(ACVCritArray& list, int16_t t, int32_t r, uint8_t* loadTables, int32_t e,
                      bool quiet);
// A new handle: the target count (int16), then per target its array kind (int16), element count
// (int32) and elements handle (32-bit reference); null when memory fails.
Handle ExportTargetArrays(const ACVCritArray& list);
