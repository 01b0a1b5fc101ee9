// What the engine's descriptors and record loading ask of the layers above it, each through an
// interface with safe defaults that its owner installs at start-up:
// - the database access layer (app/access): the running process's table states, the record
//   buffer operations, and the read right of a table;
// - the application shell (app/shell): the running process's number, its yields, its
//   relation switches and its set of tables for record loads;
// - the database files (app/dbfiles): the writes of structure resources;
// - the maintenance window (app/maintenancewindow): the register of damaged records;
// - the built-in dialogs (app/dialogs): the hierarchical lists that field lists are built in.
//
// Lifetime: each Set… call takes a pointer that must outlive every call made while it is
// installed; null puts the defaults back. The defaults are those of an engine with no layer above
// it: no table states (so no record is loaded), no buffers, reading and creating refused, one
// process that never yields, every relation switch off, structure writes refused, nothing
// registered, no list.
#pragma once

#include <kzmac/MacTypes.h>

#include <cstdint>

#include "storage/records/TableRecordState.h"

struct DataFileContext;

// --- the database access layer (app/access) ---

// The parts of one table state of the running process that the engine reads and writes; null
// members are parts the state does not have.
struct StorageTableState {
    TableRecordState* fRecord = nullptr;
    // The per-field information block (storage/descriptors/FieldInfo.h), a 32-bit handle reference.
    uint32_t* fFieldInfo = nullptr;
    TableSortCriteria* fSort = nullptr;
    // The transaction's two trees: changed existing records, new records (32-bit references).
    uint32_t* fTransactionTrees = nullptr;
    // The temporary record numbers the running transaction handed out in the table (numbers
    // 18,000,000 to 18,000,000 + this - 1 are its own): the bytes of a signed 32-bit field in
    // host order, at any address (read and written through the byte routines).
    uint8_t* fTemporaryRecords = nullptr;
    // The transaction's net record count (signed 32-bit: records added less those deleted), the
    // table-state stack (a 32-bit handle reference of 24-byte entries,
    // storage/transactions/Transactions.h) and its entry count (signed 16-bit): the bytes of each
    // field, read and written through the byte routines.
    uint8_t* fNetCount = nullptr;
    uint8_t* fStateStack = nullptr;
    uint8_t* fStateStackCount = nullptr;
};

class IStorageAccessServices {
public:
    // The running process's state of table t (1 to 255); false without one (the default).
    virtual bool CurrentTableState(int16_t t, StorageTableState* out);
    // A new buffer for the descriptor's current definition (RecordBuffer.h), or null when memory
    // is short (the default always answers null); with a database given, the loaded sub-record
    // state of the table's subtables in it is reset afterwards (null: no reset).
    virtual Handle NewRecordBuffer(Handle descriptor, const DataFileContext* resetSubtablesIn);
    // Frees the buffer and everything it owns. descriptor may be null or the as-stored marker;
    // the default frees by the types held in the slots (FreeRecordBuffer).
    virtual void DisposeRecordBuffer(Handle descriptor, Handle buffer);
    // Whether the current user may read table t (the default refuses).
    virtual bool MayReadTable(int16_t t);
    // Whether the current user may create records in table t (the default refuses).
    virtual bool MayCreateRecords(int16_t t);
    // Whether the current user may change records of table t (the default refuses).
    virtual bool MayModifyRecords(int16_t t);
    // The cache purge's last resort, for the running process: writes the changed pages of its
    // paged selections back to their spill files and frees the pages, then spills its flat
    // selections of 1025 entries or more, adding the footprints freed to *freed while it falls
    // short of wanted (a spill counts the purge satisfied: *freed becomes wanted + 100). The
    // default has no selections.
    virtual void PurgeSelections(int32_t* freed, int32_t wanted);
    // The transactions (storage/transactions/Transactions.h): table t's transaction record set (the
    // temporary bitmap of its highlighted records) made when a transaction starts (false
    // without memory) and freed when it ends; the emptying of table t's current selection; and
    // the deletion of record n of table t as a validation replays it, true when deleted. The
    // defaults make and free nothing, empty nothing and delete nothing (a deletion fails).
    virtual bool MakeTransactionRecordSet(int16_t t);
    virtual void DisposeTransactionRecordSet(int16_t t);
    virtual void EmptyTableSelection(DataFileContext& db, int16_t t);
    virtual bool DeleteRecordOfTransaction(DataFileContext& db, int16_t t, int32_t n);

protected:
    ~IStorageAccessServices() = default;
};

void SetStorageAccessServices(IStorageAccessServices* services);
IStorageAccessServices& StorageAccessServices();

// --- the database files (app/dbfiles) ---

// The structure-file calls that the descriptors' writes make. Every answer is the pseudo
// resource file's result; the default has no structure file and answers kNoStructureFile.
constexpr OSErr kNoStructureFile = -4;

class IStorageStructureServices {
public:
    // Marks a structure resource changed.
    [[nodiscard]] virtual OSErr ChangedResource(Handle data);
    // Writes the map and header of the file that holds data (the structure file for null).
    [[nodiscard]] virtual OSErr UpdateResourceFile(Handle data);
    // Makes the structure file current and answers the file that was current.
    virtual int16_t UseStructureFile(OSErr* err);
    virtual void UseResourceFile(int16_t file);
    // Resource (type, id) of the current file, or null.
    virtual Handle GetCurrentFileResource(ResType type, int16_t id);
    // Adds the handle as resource (type, id) of the current file; the handle passes to the
    // file on success and stays the caller's on failure.
    [[nodiscard]] virtual OSErr AddCurrentFileResource(Handle data, ResType type, int16_t id);
    // The structure editing calls' reach into any pseudo resource file: the current file (0 and
    // kNoStructureFile in err when there is none); making a file current (kNoStructureFile when
    // it is not an open file of the chain); a free id of a type, the count of a type's
    // resources (hidden ones included) and the index-th of them (1-based) in the current file;
    // a resource's id; the writing of a file's map and header.
    virtual int16_t CurrentResourceFile(OSErr* err);
    [[nodiscard]] virtual OSErr MakeResourceFileCurrent(int16_t file);
    virtual int16_t UniqueCurrentFileId(ResType type, OSErr* err);
    virtual int16_t CountCurrentFileResources(ResType type);
    virtual Handle GetCurrentFileIndResource(ResType type, int16_t index);
    virtual bool GetResourceId(Handle data, int16_t* id);
    [[nodiscard]] virtual OSErr UpdateFile(int16_t file);
    // The error of the last call above that answered a null handle or false (kNoStructureFile
    // by default).
    virtual OSErr LastError();

protected:
    ~IStorageStructureServices() = default;
};

void SetStorageStructureServices(IStorageStructureServices* services);
IStorageStructureServices& StorageStructureServices();

// --- the maintenance window (app/maintenancewindow) ---

class IStorageDamageServices {
public:
    // Notes record n of table t of data file db as damaged (the default notes nothing).
    virtual void RegisterDamagedRecord(const DataFileContext* db, int32_t t, int32_t n);

protected:
    ~IStorageDamageServices() = default;
};

void SetStorageDamageServices(IStorageDamageServices* services);
IStorageDamageServices& StorageDamageServices();

// --- the built-in dialogs (app/dialogs) ---

// A hierarchical list and its items are 32-bit references the list services hand out; 0 is
// none. The defaults make no list.
class IStorageListServices {
public:
    virtual int32_t HListNew();
    // Appends an item (length-byte text, 32-bit reference, icon id or 0) under parent (0: the
    // top level); answers the item, 0 on failure.
    virtual int32_t HListAppendItem(int32_t list, int32_t parent, const uint8_t* text,
                                    int32_t reference, int16_t icon);
    virtual void HListDispose(int32_t list);
    virtual void HListSetIconColumnWidth(int32_t list, int16_t width);
    // The size of icon (or picture) id; false when there is none.
    virtual bool GetIconOrPictureSize(int16_t id, int16_t* width, int16_t* height);

protected:
    ~IStorageListServices() = default;
};

void SetStorageListServices(IStorageListServices* services);
IStorageListServices& StorageListServices();
