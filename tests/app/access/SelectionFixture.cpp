/*
 * Sets up what the selection tests run on and takes it down again: a data file, table states for
 * two simulated processes, and selections of known content. Selection calls act on the table
 * states gCurrentTableStates points to, so switching process moves that pointer and the process
 * number together. Make stores the numbers RecordAt gives and ExpectPositions reads them back
 * against the same function, so the two need no stored list. TearDown empties both processes'
 * selections while the services are still installed.
 */
#include "SelectionFixture.h"

#include <kzmac/MacMemory.h>
#include <kzmac/Test.h>

#include "ByValue.h"
#include "access/NamedSelections.h"
#include "access/NamedSets.h"
#include "access/RecordSets.h"
#include "access/Selections.h"
#include "storage/Selections.h"
#include "storage/StorageErrors.h"
#include "storage/StorageServices.h"
#include "storage/internal/cache/CacheMemory.h"
#include "storage/internal/file/SwapTemplates.h"
#include "toolbox/core/Ref32.h"

namespace kzaccesstest {

const char* NameOf(Form f) {
    return f == Form::kFlat ? "flat" : f == Form::kBitmap ? "bitmap" : "paged";
}

// Position 64 gives 65, 65 gives 67 and 2999 gives 5935. Position 4031 gives 7999, the last record
// of 8000 slots, so a longer selection needs a larger table or other numbers.
int32_t RecordAt(int32_t i) {
    return i < 64 ? i : 64 + 2 * (i - 64) + 1;
}

// The answer comes from opening the file, so any error counts as no file.
bool SpillFileExists(int16_t table, int16_t process) {
    int32_t folder = 0;
    FindTempVolume(&folder);
    return OpenSpillFileOf(table, process, 0, folder) == noErr;
}

// The running process and its table states are put back even when visit stops the walk early, so
// the caller goes on as the process it was.
void TwoProcesses::ForEachLiveProcess(bool (*visit)(void*), void* context) {
    ProcessTableStateArray* saved = gCurrentTableStates;
    const int16_t was = current;
    for (int16_t n = 1; n <= 2; ++n) {
        current = n;
        gCurrentTableStates = states[n - 1];
        if (!visit(context)) break;
    }
    current = was;
    gCurrentTableStates = saved;
}

void TwoProcesses::Use(int16_t n) {
    current = n;
    gCurrentTableStates = states[n - 1];
}

void SelectionFixture::SetUp() {
    kzplat::ResetForTest();
    ResetDefaultStorageLocks();
    ASSERT_TRUE(region.Ok());
    ASSERT_TRUE(kzstoragetest::LoadInstalledTemplates());
    paths = kzstoragetest::DataFilePaths(folder.Path(), 1);
    ASSERT_TRUE(kzstoragetest::LayOutNewFiles(open, paths, true));
    ASSERT_TRUE(kzstoragetest::AddTables(open.db, 2));
    SetSlots(1, kSlots);
    SetSlots(2, kSlots);
    SetOpenDataFile(&open.db);
    InstallAccessStorageServices();
    for (auto*& states : processes.states) {
        states = NewProcessTableStateArray();
        for (int16_t t = 1; t <= 2; ++t)
            states[t - 1].set(NewProcessTableState(&open.db, t));
    }
    SetStorageProcessServices(&processes);
    SetAccessProcessServices(&processes);
    // This must follow the loop that fills processes.states, since Use copies the array pointer
    // into gCurrentTableStates.
    processes.Use(1);
    gLastError = 0;
}

void SelectionFixture::TearDown() {
    kzplat::InjectFileFault(kzplat::FileFault::None, 0);
    // Each process has to be the running one while its selections are emptied, because the resize
    // to 0 reaches only the current table states.
    for (int16_t n = 1; n <= 2; ++n) {
        processes.Use(n);
        ResizeTableSelection(open.db, 0, 0);
        DisposeProcessTableStates(processes.states[n - 1]);
        for (uint32_t& chain : processes.chains[n - 1]) {
            DisposeNamedSetChain(chain);
            chain = 0;
        }
        DisposeNamedSelectionChain(processes.selectionChains[n - 1]);
        processes.selectionChains[n - 1] = 0;
    }
    gCurrentTableStates = nullptr;
    gInTransaction = 0;
    ResetNamedSets();
    ResetNamedSelections();
    SetAccessProcessServices(nullptr);
    SetStorageProcessServices(nullptr);
    RemoveAccessStorageServices();
    ResetSelectionSpillState();
    SetOpenDataFile(nullptr);
    open.Close();
    DisposeSwapTemplates();
    ResetDefaultStorageLocks();
    gLastError = 0;
}

// Leaving freeHead out also resets the chain of free numbers to empty, whatever it was before.
void SelectionFixture::SetSlots(int16_t t, int32_t slots, int32_t freeHead) {
    TableDirectoryEntry e = kzstoragetest::DirectoryEntryOf(open.db, t);
    e.fRecordSlots = slots;
    e.fFreeChainHead = freeHead;
    kzstoragetest::StoreDirectoryEntry(open.db, t, e);
}

void SelectionFixture::Make(Form form, int32_t n, int16_t t) {
    ResizeTableSelection(open.db, t, 0);
    if (form == Form::kBitmap) {
        Handle bitmap = NewHandle(0);
        ASSERT_EQ(ResizeRecordSetBitmap(open.db, bitmap, t), noErr);
        // Record r is bit r % 8 of byte r / 8, lowest bit first: record 65 is bit 1 of byte 8.
        for (int32_t i = 0; i < n; ++i)
            (*bitmap)[RecordAt(i) / 8] |= char(1 << (RecordAt(i) % 8));
        // The state takes over the new bitmap, so the flat block it held is disposed first and the
        // bitmap is not disposed here.
        CacheDisposeHandle(FromRef32As<char*>(State(t)->fSelection));
        State(t)->fSelection = ToRef32(bitmap);
        State(t)->fBitmap = 1;
        // The run of selected records from 0 is rounded down to a multiple of 32: n = 40 gives 32,
        // n = 1 gives 0, and 64 is the most, as record 64 is never selected.
        State(t)->fLeadingRun = std::min(n, 64) / 32 * 32;
        State(t)->fRecord.fSelectionSize = n;
        return;
    }
    ResizeTableSelection(open.db, t, n);
    ASSERT_EQ(kztest::ByValue(State(t)->fRecord.fSelectionSize), n);
    for (int32_t i = 0; i < n; ++i)
        ASSERT_EQ(SetSelectedRecordNumber(i, t, RecordAt(i)), 1) << i;
    if (form == Form::kPaged) {
        ASSERT_EQ(SpillSelectionToFile(t, -1), noErr);
        ASSERT_EQ(State(t)->fPaged, 1);
    }
}

void SelectionFixture::ExpectPositions(int32_t n, const std::string& label, int16_t t) {
    EXPECT_EQ(GetSelectedRecordNumber(-1, t), -1) << label;
    for (int32_t p = 0; p < n; ++p)
        ASSERT_EQ(GetSelectedRecordNumber(p, t), RecordAt(p)) << label << " at " << p;
    EXPECT_EQ(GetSelectedRecordNumber(n, t), -1) << label;
    EXPECT_EQ(GetSelectedRecordNumber(n + 1, t), -1) << label;
}

} // namespace kzaccesstest
