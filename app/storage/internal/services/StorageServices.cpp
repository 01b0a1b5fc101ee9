/*
 * Supplies the default behaviour of the services that storage asks of the layers above it, and the
 * functions that install and fetch them. Each getter answers from one slot object, so a call
 * reaches the installed service or the default written here. The defaults describe an engine
 * running as a single process without a shell: they log to stderr, never yield, and keep the lock
 * bits and load tables in one static block. TakeStorageLock, ReleaseStorageLock and
 * StorageLockIsSet test the range of a bit before they go through the process service.
 */
#include "storage/StorageServices.h"

#include <kzmac/Files.h>
#include <kzmac/KzAssert.h>
#include <kzmac/MacMemory.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "storage/Records.h"
#include "storage/StorageErrors.h"
#include "storage/internal/services/StorageServiceSlots.h"
#include "toolbox/core/StoredFields.h"

namespace {

StorageServiceSlots gSlots;

} // namespace

StorageServiceSlots& StorageSlots() {
    return gSlots;
}

bool IStorageFileServices::GetStructureVolume(int16_t*) {
    return false;
}

void IStorageFileServices::LogLine(const char* text) {
    std::fprintf(stderr, "%s\n", text ? text : "");
}

uint8_t IStorageFileServices::GetPrefByte(ResType, int16_t, uint8_t dflt) {
    return dflt;
}

OSErr IStorageFileServices::GetVolumeFreeBytes(int16_t, int32_t* bytes) {
    // The output is cleared even though the call fails, so a caller that ignores the error reads
    // zero free bytes.
    if (bytes) *bytes = 0;
    return nsvErr;
}

bool IStorageFileServices::AddDataSegment(DataFileContext&, int32_t, bool) {
    return false;
}

void SetStorageFileServices(IStorageFileServices* services) {
    StorageSlots().files.Install(services);
}

IStorageFileServices& StorageFileServices() {
    return StorageSlots().files.Get();
}

// --- the application shell ---

namespace {

constexpr size_t kLockArrays = static_cast<size_t>(StorageLockArray::kCount);

// The arrays lie end to end in one buffer, so array 2 starts at the sum of the sizes of arrays 0
// and 1.
constexpr int32_t LockArrayOffset(size_t array) {
    int32_t offset = 0;
    for (size_t i = 0; i < array; ++i)
        offset += kStorageLockArrayBytes[i];
    return offset;
}
// Asked for one past the last array, the offset is the total size of the buffer.
constexpr int32_t kAllLockBytes = LockArrayOffset(kLockArrays);

// What the single process of an engine without a shell keeps: its lock arrays and its
// record-load table set.
struct {
    uint8_t lockBits[kAllLockBytes];
    uint8_t loadTables[32];
} gSingleProcess;

// A 32-byte array takes bits 0 to 255: bit 255 falls in byte 31 and passes, bit 256 falls in byte
// 32 and fails.
bool InArray(StorageLockArray array, int32_t bit) {
    const auto index = static_cast<size_t>(array);
    return index < kLockArrays && bit >= 0 && bit / 8 < kStorageLockArrayBytes[index];
}

} // namespace

uint8_t* IStorageProcessServices::LockBits(StorageLockArray array) {
    const auto index = static_cast<size_t>(array);
    KZ_ASSERT(index < kLockArrays, "a lock-bit array of the engine");
    return gSingleProcess.lockBits + LockArrayOffset(index);
}

void IStorageProcessServices::WaitAndSetLockBit(StorageLockArray array, int32_t bit) {
    uint8_t* bits = LockBits(array);
    // Bit 10 is byte 1, mask 0x04. The same split is used to clear and to test a bit, and the
    // three must stay in step.
    const auto mask = static_cast<uint8_t>(1u << (bit % 8));
    // A single process never finds a bit set by another one.
    KZ_ASSERT(!(bits[bit / 8] & mask), "a lock bit is taken while already held");
    bits[bit / 8] |= mask;
}

void IStorageProcessServices::ClearLockBit(StorageLockArray array, int32_t bit) {
    LockBits(array)[bit / 8] &= static_cast<uint8_t>(~(1u << (bit % 8)));
}

bool IStorageProcessServices::TransactionOpen() {
    return gInTransaction != 0;
}

bool IStorageProcessServices::CommittingTransaction() {
    return false;
}

int32_t IStorageProcessServices::TransactionRecordCounter(int16_t table) {
    StorageTableState state;
    // -1 stands for no temporary records. Zero would not do, because GetRecordAddress accepts the
    // first temporary number when the counter is 0.
    if (!StorageAccessServices().CurrentTableState(table, &state) || !state.fTemporaryRecords)
        return -1;
    return LoadS32Native(state.fTemporaryRecords);
}

Handle IStorageProcessServices::NewHandleNoReserve(int32_t size) {
    // A negative size is taken as an empty block.
    return NewHandle(size < 0 ? 0 : size);
}

void IStorageProcessServices::WakeCacheProcess() {}

int16_t IStorageProcessServices::CurrentProcessNumber() {
    return 1;
}

bool IStorageProcessServices::YieldNow() {
    return false;
}

void IStorageProcessServices::YieldIfSliceUsed() {}

void IStorageProcessServices::ChangeCallbackInhibit(bool) {}

void IStorageProcessServices::WaitWhileFlushing(Handle) {}

void IStorageProcessServices::DelayCurrentProcess(uint32_t) {}
void IStorageProcessServices::SetProcessWaitWord(int16_t*) {}
void IStorageProcessServices::EnterLockWait() {}
void IStorageProcessServices::LeaveLockWait() {}

int32_t IStorageProcessServices::LiveProcessCount() {
    return 1;
}

bool IStorageProcessServices::CacheProcessExists() {
    return false;
}

bool IStorageProcessServices::InCacheProcess() {
    return false;
}

bool IStorageProcessServices::CacheProcessPaused() {
    return false;
}

int32_t IStorageProcessServices::SuspendExclusiveProcess() {
    return 0;
}

void IStorageProcessServices::RestoreExclusiveProcess(int32_t) {}

void IStorageProcessServices::ForEachLiveProcess(bool (*visit)(void*), void* context) {
    // There is one process, so one visit covers them all and its answer decides nothing.
    visit(context);
}

bool IStorageProcessServices::DatabaseOpen() {
    return GetOpenDataFile() != nullptr;
}

bool IStorageProcessServices::AllRelationsManyToOne() {
    return false;
}

bool IStorageProcessServices::AllRelationsOneToMany() {
    return false;
}

uint8_t* IStorageProcessServices::RecordLoadTables() {
    return gSingleProcess.loadTables;
}

void IStorageProcessServices::CacheProcessStarted() {}

bool IStorageProcessServices::CacheProcessMayEnd() {
    return true;
}

bool IStorageProcessServices::ApplicationShuttingDown() {
    return false;
}

void IStorageProcessServices::WaitForNextCacheLook() {}

void IStorageProcessServices::EndCacheProcess() {}

int16_t IStorageProcessServices::StartIndexBuilder() {
    return 0;
}

void IStorageProcessServices::IndexBuilderStarted() {}

bool IStorageProcessServices::ProcessAlive(int16_t) {
    return false;
}

bool IStorageProcessServices::ProcessAskedToQuit() {
    return false;
}

void IStorageProcessServices::EndIndexBuilder() {}

bool IStorageProcessServices::SortedIndexBuildsAllowed() {
    return true;
}

void IStorageProcessServices::SetEveryOtherPass(int16_t) {}

int32_t IStorageProcessServices::SuspendQuitRequest() {
    return 0;
}

void IStorageProcessServices::RestoreQuitRequest(int32_t) {}

void SetStorageProcessServices(IStorageProcessServices* services) {
    StorageSlots().process.Install(services);
}

IStorageProcessServices& StorageProcessServices() {
    return StorageSlots().process.Get();
}

void ResetDefaultRecordLoadTables() {
    for (uint8_t& b : gSingleProcess.loadTables)
        b = 0;
}

void TakeStorageLock(StorageLockArray array, int32_t bit) {
    KZ_ASSERT(InArray(array, bit), "a lock bit inside its array");
    // The range is tested apart from the assertion, so an out-of-range bit never reaches the
    // service, whatever the assertion does.
    if (InArray(array, bit)) StorageProcessServices().WaitAndSetLockBit(array, bit);
}

void ReleaseStorageLock(StorageLockArray array, int32_t bit) {
    KZ_ASSERT(InArray(array, bit), "a lock bit inside its array");
    if (InArray(array, bit)) StorageProcessServices().ClearLockBit(array, bit);
}

bool StorageLockIsSet(StorageLockArray array, int32_t bit) {
    if (!InArray(array, bit)) return false;
    // Read through the service, so the answer comes from the installed shell's lock arrays when it
    // has its own.
    return (StorageProcessServices().LockBits(array)[bit / 8] >> (bit % 8)) & 1;
}

// Counts the bits of the default arrays only. Locks that an installed service keeps elsewhere do
// not show here.
int32_t CountDefaultStorageLocksHeld() {
    int32_t count = 0;
    for (uint8_t byte : gSingleProcess.lockBits)
        count += __builtin_popcount(byte);
    return count;
}

void ResetDefaultStorageLocks() {
    for (uint8_t& byte : gSingleProcess.lockBits)
        byte = 0;
}

// --- the built-in dialogs ---

namespace {

// Table 0 and record -1 mean that there is none, and the line then leaves them out. Record 0 is a
// real number and is printed.
void LogAlert(const char* what, int16_t context, OSErr err, int32_t table, int32_t record) {
    std::string line = std::string(what) + " alert: error " + std::to_string(err) + ", context " +
                       std::to_string(context);
    if (table > 0) line += ", table " + std::to_string(table);
    if (record >= 0) line += ", record " + std::to_string(record);
    StorageFileServices().LogLine(line.c_str());
    // Set after the line is logged, so the error word ends as err even if the log service changes
    // it.
    SetEngineError(err);
}

} // namespace

void IStorageAlertServices::ErrorAlertOS(int16_t context, OSErr err) {
    LogAlert("Engine", context, err, 0, -1);
}

void IStorageAlertServices::ErrorAlertDatabase(int16_t context, OSErr err, int16_t table,
                                               int32_t record) {
    // A positive 9999 from a caller is logged and stored as -9999; other codes pass unchanged.
    LogAlert("Database", context, err == 9999 ? OSErr(-9999) : err, table, record);
}

void IStorageAlertServices::ErrorAlertRecordAction(int16_t context, OSErr err, int16_t table,
                                                   int32_t record) {
    LogAlert("Record", context, err, table, record);
}

void IStorageAlertServices::ErrorAlertIndexPage(int16_t context, OSErr err, bool) {
    LogAlert("Index page", context, err, 0, -1);
}

void IStorageAlertServices::ErrorAlertIndex(int16_t context, OSErr err, int16_t table,
                                            int32_t record) {
    LogAlert("Index", context, err, table, record);
}

void SetStorageAlertServices(IStorageAlertServices* services) {
    StorageSlots().alerts.Install(services);
}

IStorageAlertServices& StorageAlertServices() {
    return StorageSlots().alerts.Get();
}

// --- the progress window and sizes ---

namespace {

// Builds a Pascal string, whose length byte cannot exceed 255: of a text of 300 characters the
// first 255 are kept.
void SetPString(Str255 out, const std::string& text) {
    const size_t n = text.size() > 255 ? 255 : text.size();
    out[0] = static_cast<unsigned char>(n);
    std::memcpy(out + 1, text.data(), n);
}

} // namespace

void IStorageProgressServices::ProgressOpen(ConstStr255Param) {}

void IStorageProgressServices::ProgressOpenKind(ConstStr255Param title, int16_t) {
    // A service that overrides ProgressOpen alone still gets the windows opened by kind, without
    // the kind.
    ProgressOpen(title);
}

void IStorageProgressServices::ProgressSetValue(int32_t, int32_t, bool) {
    // Even with no window to draw, a progress step is the place where a long loop gives time to
    // other processes.
    StorageProcessServices().YieldIfSliceUsed();
}

void IStorageProgressServices::ProgressSetText(ConstStr255Param) {}

bool IStorageProgressServices::ProgressIsStopped() {
    return false;
}

void IStorageProgressServices::ProgressClose() {}

// From the threshold on, sizes are whole kilobytes rounded down: 1,048,575 bytes read 1023 KB if
// the threshold lies at or below that.
void IStorageProgressServices::SizeText(int64_t bytes, Str255 out) {
    if (bytes < kSizeKilobyteThreshold)
        SetPString(out, std::to_string(bytes) + " bytes");
    else
        SetPString(out, std::to_string(bytes / 1024) + " KB");
}

void SetStorageProgressServices(IStorageProgressServices* services) {
    StorageSlots().progress.Install(services);
}

IStorageProgressServices& StorageProgressServices() {
    return StorageSlots().progress.Get();
}

// --- the flush window ---

bool IStorageFlushWindow::OpenFlushWindow() {
    return false;
}

void IStorageFlushWindow::RedrawFlushWindow() {}

bool IStorageFlushWindow::StatisticsShown() {
    return false;
}

void IStorageFlushWindow::DrawFlushStatistics(ConstStr255Param, ConstStr255Param,
                                              ConstStr255Param) {}

void IStorageFlushWindow::CloseFlushWindow() {}

void SetStorageFlushWindow(IStorageFlushWindow* window) {
    StorageSlots().flushWindow.Install(window);
}

IStorageFlushWindow& StorageFlushWindow() {
    return StorageSlots().flushWindow.Get();
}
