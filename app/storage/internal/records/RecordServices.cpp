/*
 * Gives the base-class answers of four storage service interfaces and the functions that install
 * and fetch their current implementation. Each SetStorage... function puts a pointer in a slot of
 * StorageSlots(), and the matching getter reads the same slot. A derived class that leaves a
 * method alone gets the answer here: lookups find nothing, permission questions are refused, and
 * structure file calls that give an error give kNoStructureFile. Output pointers may be null, and
 * are filled otherwise.
 */
#include "storage/Records.h"
#include "storage/internal/services/StorageServiceSlots.h"

// --- the database access layer ---

bool IStorageAccessServices::CurrentTableState(int16_t, StorageTableState* out) {
    // The state is reset even though the answer is false, so a caller that skips the result reads
    // an empty state and not leftovers.
    if (out) *out = StorageTableState();
    return false;
}

Handle IStorageAccessServices::NewRecordBuffer(Handle, const DataFileContext*) {
    return nullptr;
}

// Frees the buffer even though NewRecordBuffer above hands out none: a buffer obtained elsewhere
// is still released. The first handle plays no part.
void IStorageAccessServices::DisposeRecordBuffer(Handle, Handle buffer) {
    FreeRecordBuffer(buffer);
}

bool IStorageAccessServices::MayReadTable(int16_t) {
    return false;
}

bool IStorageAccessServices::MayCreateRecords(int16_t) {
    return false;
}

bool IStorageAccessServices::MayModifyRecords(int16_t) {
    return false;
}

void IStorageAccessServices::PurgeSelections(int32_t*, int32_t) {}

// Reports success without making anything, so a caller that tests the result can go on; the
// matching dispose has nothing to undo.
bool IStorageAccessServices::MakeTransactionRecordSet(int16_t) {
    return true;
}

void IStorageAccessServices::DisposeTransactionRecordSet(int16_t) {}

void IStorageAccessServices::EmptyTableSelection(DataFileContext&, int16_t) {}

bool IStorageAccessServices::DeleteRecordOfTransaction(DataFileContext&, int16_t, int32_t) {
    return false;
}

void SetStorageAccessServices(IStorageAccessServices* services) {
    StorageSlots().access.Install(services);
}

IStorageAccessServices& StorageAccessServices() {
    return StorageSlots().access.Get();
}

// --- the database files ---

OSErr IStorageStructureServices::ChangedResource(Handle) {
    return kNoStructureFile;
}

OSErr IStorageStructureServices::UpdateResourceFile(Handle) {
    return kNoStructureFile;
}

// The return value 0 carries no reason; a caller that wants one must pass err.
int16_t IStorageStructureServices::UseStructureFile(OSErr* err) {
    if (err) *err = kNoStructureFile;
    return 0;
}

void IStorageStructureServices::UseResourceFile(int16_t) {}

Handle IStorageStructureServices::GetCurrentFileResource(ResType, int16_t) {
    return nullptr;
}

OSErr IStorageStructureServices::AddCurrentFileResource(Handle, ResType, int16_t) {
    return kNoStructureFile;
}

int16_t IStorageStructureServices::CurrentResourceFile(OSErr* err) {
    if (err) *err = kNoStructureFile;
    return 0;
}

OSErr IStorageStructureServices::MakeResourceFileCurrent(int16_t) {
    return kNoStructureFile;
}

int16_t IStorageStructureServices::UniqueCurrentFileId(ResType, OSErr* err) {
    if (err) *err = kNoStructureFile;
    return 0;
}

// Agrees with GetCurrentFileIndResource, which gives null for whatever index: a loop bounded by
// this count does not run.
int16_t IStorageStructureServices::CountCurrentFileResources(ResType) {
    return 0;
}

Handle IStorageStructureServices::GetCurrentFileIndResource(ResType, int16_t) {
    return nullptr;
}

bool IStorageStructureServices::GetResourceId(Handle, int16_t* id) {
    if (id) *id = 0;
    return false;
}

OSErr IStorageStructureServices::UpdateFile(int16_t) {
    return kNoStructureFile;
}

// Does not depend on an earlier call. It supplies the reason that the handle getters, which return
// a bare null, cannot give.
OSErr IStorageStructureServices::LastError() {
    return kNoStructureFile;
}

void SetStorageStructureServices(IStorageStructureServices* services) {
    StorageSlots().structure.Install(services);
}

IStorageStructureServices& StorageStructureServices() {
    return StorageSlots().structure.Get();
}

// --- the maintenance window ---

void IStorageDamageServices::RegisterDamagedRecord(const DataFileContext*, int32_t, int32_t) {}

void SetStorageDamageServices(IStorageDamageServices* services) {
    StorageSlots().damage.Install(services);
}

IStorageDamageServices& StorageDamageServices() {
    return StorageSlots().damage.Get();
}

// --- the built-in dialogs ---

int32_t IStorageListServices::HListNew() {
    return 0;
}

int32_t IStorageListServices::HListAppendItem(int32_t, int32_t, const uint8_t*, int32_t, int16_t) {
    return 0;
}

int32_t IStorageListServices::HListAppendFieldItem(int32_t, int32_t, const uint8_t*, int16_t,
                                                   uint32_t, uint8_t, int16_t) {
    return 0;
}

void IStorageListServices::HListDispose(int32_t) {}

int32_t IStorageListServices::HListGiveOver(int32_t) {
    return 0;
}

void IStorageListServices::HListSetIconColumnWidth(int32_t, int16_t) {}

// Both sizes are zeroed before the refusal, so layout arithmetic on them stays defined if the
// result is ignored.
bool IStorageListServices::GetIconOrPictureSize(int16_t, int16_t* width, int16_t* height) {
    if (width) *width = 0;
    if (height) *height = 0;
    return false;
}

void SetStorageListServices(IStorageListServices* services) {
    StorageSlots().lists.Install(services);
}

IStorageListServices& StorageListServices() {
    return StorageSlots().lists.Get();
}
