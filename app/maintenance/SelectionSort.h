// The selection sort of the maintenance tools and the renumbering of a table's records in
// selection order.
//
// A sort orders the running process's current selection of a table by the sort items of the
// table state (the table state's sort criteria: 6-byte SortItems). Each item keeps an array of
// n keys with a bitmap of the keys already loaded, so that every record is loaded at most once
// per item. When one item's keys can all be read in one pass in data-file order, the key array
// is sorted together with the array of record numbers by a typed quicksort and no record is
// loaded again.
//
// A sort by one indexed field of a selection holding a large share of the table walks the
// field's index instead (IndexPathApplies). A table state that asks for record-by-record loading
// (fRecordByRecordSort) is sorted by comparisons that load each record as they need it, without
// the pass that reads every key, and hands no keys back (the index builder then builds record by
// record). Items that are not fields (formulas) get a 4-byte key slot and no value: evaluating
// them belongs to the language, a layer above this one.
//
// Key order: every comparison is the index's exact one (alpha keys by the database's text
// comparison in its sort mode, reals exactly, dates, integers and 64-bit integers as numbers),
// so that the keys IndexSortKeys hands back stand in the order of the field's index: by key,
// then by record number.
//
// Keys (one slot per record and item): alpha a length byte and the characters, in the field's
// declared length + 2 rounded down to even bytes (IndexSortKeys: at most 82, the 80 characters
// an index keeps); real an 8-byte double; 64-bit integer two 32-bit words, high word first; date
// three 16-bit words (day, month, year); long integer and time a 32-bit word; boolean, integer
// and every other type a 16-bit word; an item that is not a field a 4-byte slot. All in host
// order.
//
// Renumbering (RenumberRecordsBySelection) gives record p of the sorted selection the number
// p: a new address directory and new address pages are filled in selection order while the old
// ones stay in the data file; only once the new table is complete are the record headers
// rewritten (the key of each record, in that record's own byte order, and today's date), then
// the table directory names the new directory and the old directory and pages are freed. Any
// failure before that point gives the old table back and every header its old bytes.
#pragma once

#include <kzmac/Files.h>
#include <kzmac/MacTypes.h>

#include <cstdint>
#include <vector>

struct DataFileContext;
struct ProcessTableState;
class IndexRebuildFlags;

// Not enough stack left for the recursion of a sort.
constexpr OSErr kErrSortStack = -9996;
// Below this many bytes of stack a sort stops.
constexpr int32_t kSortStackReserve = 4000;

// 'STR#' 8020 item 1: the selection does not hold every record of the table.
constexpr int16_t kSortTextList = 8020;
constexpr int16_t kSortTextNotAllRecords = 1;
// 'STR#' 152 items 2 and 3: the two passes of the renumbering.
constexpr int16_t kRenumberTextList = 152;
constexpr int16_t kRenumberFirstPass = 2;
constexpr int16_t kRenumberSecondPass = 3;
// The temporary file of the renumbering's entries (type '....').
constexpr const unsigned char kTempAddressFileName[] = "\x08"
                                                       "tempaddr";
constexpr OSType kTempAddressFileType = 0x2E2E2E2E; // '....'
// The bytes of one kept entry: address, size, the header's byte order and its date word.
constexpr int32_t kRenumberEntrySize = 12;

// One sort item (6 bytes, the table state's sort criterion; fields in order, host order).
#pragma pack(push, 2)
struct SortItem {
    // 1 ascending, 0 descending.
    uint8_t ascending;
    // 1 a field, 0 a formula (then field and table hold the formula's handle).
    uint8_t isField;
    int16_t field;
    // 0 or the sorted table's number: the sorted table itself.
    int16_t table;
};
#pragma pack(pop)
static_assert(sizeof(SortItem) == 6, "a sort item");

// The keys of one item during a sort.
struct SortItemKeys {
    // n keys of fKeySize bytes (in application memory, or a cache block), or null: fetched on
    // demand.
    Handle fKeys = nullptr;
    bool fInMemory = true;
    // n bits: the key of position p is loaded.
    Handle fLoaded = nullptr;
    int32_t fKeySize = 2;
    // The field's type as a key type, and the table the field belongs to.
    uint8_t fType = 0;
    int16_t fTable = 0;
    int16_t fField = 0;
    bool fAscending = true;
    bool fIsField = true;
};

constexpr int32_t kMaxSortItems = 32;
constexpr int32_t kSortPivotKeySize = 86;

// One sort, on the caller's stack.
struct SortContext {
    DataFileContext* fDb = nullptr;
    int32_t fProgress = 1;
    int32_t fProgressMaximum = 1;
    int32_t fCount = 0;
    int16_t fTable = 0;
    Handle fDescriptor = nullptr;
    // The record loader's options: load related records; a formula item.
    bool fLoadRelated = false;
    bool fHasFormula = false;
    int32_t fItemCount = 0;
    SortItemKeys fItems[kMaxSortItems];
    bool fStillEqual = false;
    // The pivot's keys, one per item, and its record number.
    uint8_t fPivot[kMaxSortItems][kSortPivotKeySize] = {};
    int32_t fPivotRecord = -1;
    // The caller wants the first item's keys back (index building).
    bool fKeysWanted = false;
    // The alpha keys are cut to the 80 characters of an index.
    bool fIndexKeys = false;
    Handle fKeysOut = nullptr;
    bool fKeysOutInMemory = true;
    int32_t fKeySizeOut = 0;
    // The record numbers being sorted (the selection as a flat list while sorting).
    Handle fRecords = nullptr;
    // The process's mask of tables not to load, as it was (32 bytes).
    uint8_t fSavedMask[32] = {};
    bool fMaskSaved = false;
    // Scratch keys of the two sides of a comparison (2 x kMaxSortItems keys of 256 bytes), made
    // at the first comparison.
    std::vector<uint8_t> fScratchKeys;
};

// --- the process's sort words (saved per process) ---

// The sort result word (1 while the sort goes well), the nesting count and the size of the last
// sort's selection.
int16_t GetSortResultWord();
int32_t GetLastSortSize();
// Registers the words as per-process globals (with the maintenance engine's state).
void RegisterSelectionSortGlobals();
void ResetSelectionSortGlobals();
bool SelectionSortGlobalsAtStart();

// --- the sort editor (the built-in dialogs install it) ---

class ISortEditorServices {
public:
    // Lets the user set the sort items of the table in its table state; false when cancelled
    // (the default: there is no editor, the sort is cancelled).
    virtual bool EditSortItems(int16_t table);

protected:
    ~ISortEditorServices() = default;
};
void SetSortEditorServices(ISortEditorServices* services);
ISortEditorServices& SortEditorServices();

// --- the operations ---

// The whole operation on the running process's selection of the database's table: sorts by the
// table state's items (asking them with the sort editor when there are none or askOrder is set)
// and, with renumber, first selects all records and afterwards renumbers them in the sorted
// order. True when sorted and the sort result word is still 1. `unused` is not read.
[[nodiscard]] bool SortTableSelection(DataFileContext& db, int16_t table, uint8_t unused,
                                      bool renumber, bool askOrder);
// Sorts the selection with the items of the context (fDb, fTable, the items set).
void SortSelection(SortContext& context);
// Sorts the running process's selection of the database's table by one field ascending and hands
// back its keys in the sorted order: *keys (n keys of *keySize bytes; in application memory when
// *inMemory, else a cache block), the selection then holding the record numbers in key order.
// False when nothing is handed back: an empty table, a stop, an error (nothing is left allocated
// then).
[[nodiscard]] bool IndexSortKeys(DataFileContext& db, int16_t table, int16_t field, Handle* keys,
                                 bool* inMemory, int32_t* keySize);
// Makes the current selection all live records of the table (a record bitmap); false, with
// the selection emptied, when the bitmap cannot be made or the table's chain of free numbers is
// damaged (-10503).
[[nodiscard]] bool SelectAllRecords(SortContext& context);
// Rebuilds the table's record address table in selection order (see the header's note);
// answers the error that stopped it (0 on success; 1 when the selection does not hold every
// record, after the alert 8020/1).
[[nodiscard]] OSErr RenumberRecordsBySelection(SortContext& context);

// --- inner operations ---

// Fetches the key of item `item` of the record at position p (record number n; position -1 the
// pivot, whose keys LoadPivotKeys loaded)
// into slot (1 or 2) of the context's scratch keys; answers its bytes.
const uint8_t* LoadSortKey(SortContext& context, int32_t p, int32_t n, int32_t item, int slot);
// Loads every item's key of the record at position p into the pivot keys.
void LoadPivotKeys(SortContext& context, int32_t p);
// Whether the record at position a (number ra; position -1 the pivot) sorts after the one at b.
bool CompareSortRecords(SortContext& context, int32_t a, int32_t ra, int32_t b, int32_t rb);
// Works out the tables the items need loaded and saves the process's mask of tables not to load.
void PrepareRelatedTables(SortContext& context);
// Reads every key of the items that are fields of the sorted table in one pass in data-file
// order; true when every key of the one item was loaded.
[[nodiscard]] bool LoadSortKeysByScan(SortContext& context);
// The quicksort over the positions first .. last of the selection, and over a plain array of
// record numbers; both stop on the stop request.
void QuickSortSelection(SortContext& context, int32_t first, int32_t last);
void QuickSortRecordArray(SortContext& context, int32_t* records, int32_t first, int32_t last);
// The typed key sorts over keys[first .. last] with the parallel record numbers, ascending by
// (key, record number).
void SortLongKeys(SortContext& context, int32_t first, int32_t last, int32_t* keys,
                  int32_t* records);
void SortShortKeys(SortContext& context, int32_t first, int32_t last, int16_t* keys,
                   int32_t* records);
void SortRealKeys(SortContext& context, int32_t first, int32_t last, double* keys,
                  int32_t* records);
void SortDateKeys(SortContext& context, int32_t first, int32_t last, int16_t* keys,
                  int32_t* records);
void SortTextKeys(SortContext& context, int32_t first, int32_t last, uint8_t* keys, int32_t keySize,
                  int32_t* records);
// The place of the renumbering's temporary file "tempaddr": the run's private folder for
// temporary files (made 0700 for this run), never the database's own folder.
[[nodiscard]] OSErr TempAddressFileSpec(FSSpec* spec);
// The index path of a sort: one item, a field of the sorted table of a sortable type, indexed
// and not being indexed, and a selection of h records holding more than the table state's index
// sort threshold (its first table value) in 100,000ths of the table's live records. The
// selection is then put in order by walking the field's index.
constexpr int32_t kIndexSortThresholdValue = 0;
bool IndexPathApplies(const SortContext& context, const ProcessTableState* state, int32_t h);
// Marks every index of the table and of its subtables for rebuilding.
void FlagTableIndexes(DataFileContext& db, int16_t table, IndexRebuildFlags& flags);
