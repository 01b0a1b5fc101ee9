// What the storage engine asks of the layers above, installed by them at start-up: processes and
// yields, alerts, progress, files, the flush window, and the lock-bit arrays; the engine's
// per-process and process-wide state as the shell and start-up see it; which characters make up
// words.
// Part of the storage engine's face (README.md): the layers above include only these headers.
#pragma once

#include <kzmac/MacTypes.h>

#include <cstddef>
#include <cstdint>

#include "storage/DataFile.h"
#include "storage/StorageErrors.h"

// What the storage engine asks of the layers above it, each through an interface with safe
// defaults that the owner installs at start-up:
// - the database files layer (app/dbfiles): the volume of the open structure file, log lines,
//   preference bytes, volume free space and new data segments;
// - the application shell (app/shell): lock bits, the transaction state, memory without the
//   reserve and the cache process;
// - the built-in dialogs (app/dialogs): the error alerts.
// (The application's folders by kind come through the system services' folder services,
// toolbox/system/AppFolders.h.)

struct DataFileContext;

// --- the database files (app/dbfiles) ---

// The database files layer installs its services at start-up (InstallFolderServices in
// dbfiles/SpecialFolders.h); until then no structure volume is known, log lines go to standard
// error, every preference reads as its default, no volume's free space is known and no segment
// can be added.

class IStorageFileServices {
public:
    // The volume of the open structure file; false when none is open (the default).
    virtual bool GetStructureVolume(int16_t* volume);
    // One line of the engine's log, without its line end. The default writes it to standard
    // error.
    virtual void LogLine(const char* text);
    // The preference byte (type, id: negative ids are the structure's), or dflt.
    virtual uint8_t GetPrefByte(ResType type, int16_t id, uint8_t dflt);
    // The free bytes of a volume, at most 0x7FFFFFFE; the file system's error (the default
    // answers nsvErr: not known).
    [[nodiscard]] virtual OSErr GetVolumeFreeBytes(int16_t volume, int32_t* bytes);
    // Creates, opens and lays out the next segment of the data file (previous count segments
    // so far), without dialogs when silent; true when one was added (the default adds none).
    virtual bool AddDataSegment(DataFileContext& db, int32_t previousCount, bool silent);

protected:
    ~IStorageFileServices() = default;
};

// Null puts the defaults back. The services must outlive every call made while installed.
void SetStorageFileServices(IStorageFileServices* services);
// The installed services, or the defaults; never null.
IStorageFileServices& StorageFileServices();

// --- the application shell (app/shell) ---

// The lock-bit arrays of the global work block that the engine uses. A process sets a bit
// before it uses the structure the bit guards and waits, yielding, while another process has
// it set; the cache process passes freely.
enum class StorageLockArray : uint8_t {
    kFlushTables,       // 256 bits by table: the flush's walk over record tables
    kFlushDirectories,  // 256 bits by address-directory page
    kFlushPageGroups,   // 256 bits by group of 256 address pages
    kIndex,             // by index number: held for a whole index operation
    kFlushIndexWalk,    // by index number: the flush walks the index's page tree
    kRecordAddress,     // by table number: held with kRecordAddress2 while a record address
    kRecordAddress2,    //   entry is read or written
    kIndexPageAddress,  // by index number: held with kIndexPageAddress2 while a page-address
    kFlushNodeWalk,     // by level-1 node (page / 512) of an index page tree walked by the flush
    kIndexPageAddress2, //   entry is read or written
    kBTree,             // by index number: B-tree access
    kFlushIndexPages,   // by flush unit
    kSegment,           // by segment number: allocation and freeing in the segment
    kSingle,            // single locks; bit 2 guards the creation of the index page table
    kCount
};
// Bytes of each array, in the order above (the order of the global work block).
constexpr int32_t kStorageLockArrayBytes[] = {32,   32, 32,   1024, 64,  544, 32,
                                              1024, 64, 1024, 1024, 512, 10,  2};
static_assert(sizeof kStorageLockArrayBytes / sizeof kStorageLockArrayBytes[0] ==
              static_cast<size_t>(StorageLockArray::kCount));
// Bit 2 of the single locks.
constexpr int32_t kSingleLockIndexPageTable = 2;

// What the engine asks of the application shell: the lock bits, the running process's
// transaction state, memory that may not spend the grow-zone reserve, the cache process, the
// yields and the running process's own settings. The shell installs its services at start-up;
// until then the engine runs as a single process: the arrays are the engine's own, a bit is
// taken at once (taking a bit that is already set is a fault of the engine's own and
// asserted), a transaction is open while the process's in-transaction flag is set
// (gInTransaction, storage/StorageServices.h), handles come from the Memory Manager,
// there is no cache process (waking it does nothing), a delay does nothing, and no other process
// can be given a turn.
class IStorageProcessServices {
public:
    // The array's bytes (kStorageLockArrayBytes of them).
    virtual uint8_t* LockBits(StorageLockArray array);
    virtual void WaitAndSetLockBit(StorageLockArray array, int32_t bit);
    virtual void ClearLockBit(StorageLockArray array, int32_t bit);
    // The running process has a transaction open, or is committing one.
    virtual bool TransactionOpen();
    virtual bool CommittingTransaction();
    // The temporary record numbers of table that the running process's transaction has handed
    // out (numbers 18,000,000 to 18,000,000 + this are its own). The default reads the count
    // kept in the running process's table state (storage/Records.h), -1 without one.
    virtual int32_t TransactionRecordCounter(int16_t table);
    // A heap handle that may not spend the grow-zone procedure's emergency reserve.
    virtual Handle NewHandleNoReserve(int32_t size);
    // Wakes the cache process so that its next flush runs at once.
    virtual void WakeCacheProcess();
    // The running process's number (the default: 1, the only process).
    virtual int16_t CurrentProcessNumber();
    // Gives the other processes a turn at once; false when there is none that could run (the
    // default), so that a waiter does not wait for ever.
    virtual bool YieldNow();
    // Gives the other processes a turn only when the time slice is used up (the default
    // returns at once).
    virtual void YieldIfSliceUsed();
    // Raises or lowers the count that blocks event callbacks into the running process.
    virtual void ChangeCallbackInhibit(bool raise);
    // Yields while the cache flush writes the block (the default: the flush never runs in
    // another process).
    virtual void WaitWhileFlushing(Handle block);
    // Keeps the running process from its next turn for ticks.
    virtual void DelayCurrentProcess(uint32_t ticks);
    // Makes word (a 16-bit word on the running process's stack; null: none) the word the running
    // process waits on: the scheduler runs it again only once the word is 0 or its delay
    // (DelayCurrentProcess, the wait's timeout) has passed. Another thread may clear the word,
    // through std::atomic_ref. The default does nothing (nothing waits).
    virtual void SetProcessWaitWord(int16_t* word);
    // Counts the running process among those waiting on record locks, and back (the default
    // counts nothing).
    virtual void EnterLockWait();
    virtual void LeaveLockWait();
    // Processes alive (the default: one, the engine's caller).
    virtual int32_t LiveProcessCount();
    // The cache process exists; the running process is it; it is paused.
    virtual bool CacheProcessExists();
    virtual bool InCacheProcess();
    virtual bool CacheProcessPaused();
    // Suspends the scheduler's exclusive process, answering what RestoreExclusiveProcess puts
    // back.
    virtual int32_t SuspendExclusiveProcess();
    virtual void RestoreExclusiveProcess(int32_t saved);
    // Calls visit for every process that has not ended, with that process made the running one
    // for the engine (its record, number and table states; the running one is put back
    // afterwards), until visit answers false. The default visits the engine's caller once.
    virtual void ForEachLiveProcess(bool (*visit)(void* context), void* context);
    // A database (structure and data file) is open; the default: a data file is named
    // (SetOpenDataFile, storage/StorageServices.h).
    virtual bool DatabaseOpen();

    // The running process's all-relations-automatic switches (the default: both off).
    virtual bool AllRelationsManyToOne();
    virtual bool AllRelationsOneToMany();
    // The running process's set of 256 table bits that record loads receive (32 bytes; the
    // default is the engine's own).
    virtual uint8_t* RecordLoadTables();
    // The cache process: its start (its creator may go on), whether it may leave its loop now
    // (the default: at once, there is no scheduler to keep it), its wait between two looks (the
    // default returns at once) and its end, which closes its own process record and ends its
    // fiber (the default returns).
    virtual void CacheProcessStarted();
    virtual bool CacheProcessMayEnd();
    // The application shuts down (quits or closes its database; the default: never).
    virtual bool ApplicationShuttingDown();
    virtual void WaitForNextCacheLook();
    virtual void EndCacheProcess();
    // The index builder: creates the index-building process (its body IndexBuilderMain,
    // storage/internal/btree/IndexBuilder.h) and answers its number, 0 when none could be made (the
    // default: there are no processes); whether process number is alive (the default: no); whether
    // the running process is asked to quit (the default: no); and the builder's end, which closes
    // its own process record and ends its fiber (the default returns).
    virtual int16_t StartIndexBuilder();
    // The builder's body has started: its creator may go on (the default does nothing).
    virtual void IndexBuilderStarted();
    virtual bool ProcessAlive(int16_t number);
    virtual bool ProcessAskedToQuit();
    virtual void EndIndexBuilder();
    // Sorted index builds are allowed: the start-up preferences hold no 'insy' 1 (the default:
    // allowed).
    virtual bool SortedIndexBuildsAllowed();
    // Gives the running process a turn only every other scheduler pass (1) or in every pass (0);
    // other values are limited to that range (the default does nothing).
    virtual void SetEveryOtherPass(int16_t value);
    // Takes the running process's quit request away for a step that must not be cut short,
    // answering what RestoreQuitRequest puts back (the default: there is none, 0).
    virtual int32_t SuspendQuitRequest();
    virtual void RestoreQuitRequest(int32_t saved);

protected:
    ~IStorageProcessServices() = default;
};

void SetStorageProcessServices(IStorageProcessServices* services);
IStorageProcessServices& StorageProcessServices();

// Clears the default record-load table set (the reset between tests).
void ResetDefaultRecordLoadTables();

// Takes and releases a bit through the installed services; a bit outside its array is refused
// (asserted: the engine computes every bit number).
void TakeStorageLock(StorageLockArray array, int32_t bit);
void ReleaseStorageLock(StorageLockArray array, int32_t bit);
// True when the bit is set (false outside the array).
bool StorageLockIsSet(StorageLockArray array, int32_t bit);
// Bits set in every array of the engine's own (the defaults'); the tests check that every
// operation gives back what it took.
int32_t CountDefaultStorageLocksHeld();
// Clears the engine's own arrays (the reset between tests).
void ResetDefaultStorageLocks();

// --- the built-in dialogs (app/dialogs) ---

// Contexts passed to the alerts (where in the engine the error arose).
constexpr int16_t kAlertContextRead = 20;
constexpr int16_t kAlertContextWrite = 21;
constexpr int16_t kAlertContextIndexPageSpace = 11;
constexpr int16_t kAlertContextAllocation = 59;
constexpr int16_t kAlertContextRecordLoad = 22;

// The error alerts the engine shows. The dialogs install theirs at start-up; until then an
// alert writes one log line (StorageFileServices().LogLine) and stores the error as the last
// error.
class IStorageAlertServices {
public:
    // The generic alert of an operating-system or engine error.
    virtual void ErrorAlertOS(int16_t context, OSErr err);
    // The database alert: table t and, for record >= 0, the record number.
    virtual void ErrorAlertDatabase(int16_t context, OSErr err, int16_t table, int32_t record);
    // The record alert, with its action text.
    virtual void ErrorAlertRecordAction(int16_t context, OSErr err, int16_t table, int32_t record);
    // The index page alert for the running process's current index.
    virtual void ErrorAlertIndexPage(int16_t context, OSErr err, bool withAction);
    // The index alert of a record: table t and, for record >= 0, the record number.
    virtual void ErrorAlertIndex(int16_t context, OSErr err, int16_t table, int32_t record);

protected:
    ~IStorageAlertServices() = default;
};

void SetStorageAlertServices(IStorageAlertServices* services);
IStorageAlertServices& StorageAlertServices();

// --- the progress window and sizes (app/dialogs) ---

// The process's progress window and the size texts. The dialogs install theirs at start-up;
// until then there is no window (opening, texts and closing do nothing, setting a value only
// yields when the slice is used, nothing is ever stopped) and a size reads as the number of
// bytes followed by " bytes", or from 10,240 on the number of kilobytes followed by " KB".
class IStorageProgressServices {
public:
    // Opens (or nests) the progress window with a title.
    virtual void ProgressOpen(ConstStr255Param title);
    // The same for a window of a kind (kProgressKind…); the default opens it as ProgressOpen.
    virtual void ProgressOpenKind(ConstStr255Param title, int16_t kind);
    // value of maximum (-1: the maximum unchanged; keepValues: neither changes, the window is
    // still redrawn when due); yields to the other processes.
    virtual void ProgressSetValue(int32_t value, int32_t maximum, bool keepValues);
    virtual void ProgressSetText(ConstStr255Param text);
    // The interrupt flag is raised (the stop button sets it) while a thermometer is in use.
    virtual bool ProgressIsStopped();
    // Lowers the nesting and closes the window at zero.
    virtual void ProgressClose();
    // A byte count as a size text: below 10,240 the number and 'STR#' 852 item 12, otherwise the
    // number / 1024 and item 13.
    virtual void SizeText(int64_t bytes, Str255 out);

protected:
    ~IStorageProgressServices() = default;
};

// Progress window kinds: an ordered index walk; a query's scan and the query itself
// (kProgressKindQueryScan and kProgressKindQuery, access/QueryExecution.h).
constexpr int16_t kProgressKindIndexWalk = 6;

// The size texts' list and items.
constexpr int16_t kSizeTextList = 852;
constexpr int16_t kSizeTextBytes = 12;
constexpr int16_t kSizeTextKilobytes = 13;
constexpr int64_t kSizeKilobyteThreshold = 10240;

void SetStorageProgressServices(IStorageProgressServices* services);
IStorageProgressServices& StorageProgressServices();

// --- the flush window (app/ui) ---

// The window the cache flush shows while it runs. The framework installs it at start-up;
// until then (and in a headless run) no window opens.
class IStorageFlushWindow {
public:
    // Opens the window: its picture, 5 pixels from the left and bottom of the usable main
    // screen. False when no window shows (the default).
    virtual bool OpenFlushWindow();
    virtual void RedrawFlushWindow();
    // Whether the statistics lines are wanted (the switch of the scheduler's CPU meter).
    virtual bool StatisticsShown();
    // The picture and the three statistics lines: the step title, "Flushed: " and the bytes,
    // "Bytes/s: " and the rate.
    virtual void DrawFlushStatistics(ConstStr255Param title, ConstStr255Param flushed,
                                     ConstStr255Param rate);
    virtual void CloseFlushWindow();

protected:
    ~IStorageFlushWindow() = default;
};

void SetStorageFlushWindow(IStorageFlushWindow* window);
IStorageFlushWindow& StorageFlushWindow();

// The storage engine's state that the scheduler saves per process or reads on every pass: the
// engine error and flag (storage/StorageErrors.h), the current segment of the open data
// file, the cache flush state, and the count of processes waiting in a modal dialog.

struct DataFileContext;

// The open database's data file, whose current segment and file belong to the running process;
// the open code names it, null when no data file is open. It is part of this layer's entry of
// the process-wide table (reset with it). Only what runs for the whole process finds the
// database here (the cache process, the purge, the index builder, and the entries that take no
// database of their own: a plug-in's request, the storage engine's alerts, a process's end);
// every other job takes the database from where it starts and passes it down.
void SetOpenDataFile(DataFileContext* db);
DataFileContext* GetOpenDataFile();
// The open data file's current segment file (0: none) and number (1 to 64), as the scheduler
// saves them; 0 without an open data file. Setting them without one does nothing.
int16_t CurrentDataFile();
uint16_t CurrentDataSegment();
void SetCurrentDataFile(int16_t file, uint16_t segment);

// The cache flush: set while a flush runs (the scheduler counts the application as busy then),
// and the block the flush is writing now (null: none).
extern bool gCacheFlushInProgress;
extern Handle gFlushBlockBeingWritten;

// The running process's in-transaction flag (the transaction code owns it; tests set it
// themselves): nonzero while the process has a transaction open.
extern uint8_t gInTransaction;

// The engine's per-process globals beyond the engine error and flag: the index state
// (storage/internal/btree/IndexPageAccess.h), the in-transaction flag and the search state
// (found-records bitmaps and search limit, storage/internal/btree/IndexSearches.h). The shell
// registers each with the scheduler's registry of per-process globals, so that every process keeps
// its own copy.
struct StorageProcessGlobal {
    void* fAddress;
    size_t fSize;
};
const StorageProcessGlobal* StorageProcessGlobals(size_t* count);

// The mark that a process waits in a modal dialog lives in its process record, which the shell
// keeps: the shell installs the locator that answers the mark's byte of process n (0: the
// current process), or null for a number outside the table or a free record. Without one no
// mark can be set.
using ModalDialogMarkLocator = uint8_t* (*)(int16_t processNumber);
void SetModalDialogMarkLocator(ModalDialogMarkLocator locator);

// Marks or clears process n as waiting in a modal dialog; the count of marked processes changes
// only when the mark does. Nothing for a number below 0 or past the process table.
void SetProcessInModalDialog(int16_t processNumber, bool on);
int16_t CountProcessesInModalDialog();

// Back to the start state (no open data file, no flush, no marks, no error flag, no
// transaction, no index held); the locator stays.
void ResetStorageProcessState();

// The storage engine's entries of the process-wide table (toolbox/core/ProcessWideState.h).

// kStorage: its process state and the loaded swap templates. A second call changes nothing.
void RegisterStorageState();

// Which characters make up words, for the word steps of text editing.

// Whether the character belongs to a word: a digit or a letter of the system's one-byte set
// (accented letters and ligatures included), or, with twoByte, the two-byte character that
// starts at the pointer (ideographs and kana run on as words). False for a null pointer.
bool IsWordCharacter(const uint8_t* character, bool twoByte);
