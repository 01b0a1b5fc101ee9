#include "shell/globals/ShellDatabase.h"
#include "storage/StorageErrors.h"

namespace {

// Can be empty because the base class defines its virtual methods instead of leaving them pure.
class NoDatabase final : public IShellDatabase {};
NoDatabase gNoDatabase;
IShellDatabase* gDatabase = nullptr;

} // namespace

void IShellDatabase::OpenStructure(const DatabaseRequest&) {
    gLastError = fnfErr;
}

FileFailure IShellDatabase::LastOpenFailure() {
    return FileFailure{};
}

bool IShellDatabase::ReadStructurePathOfDataFile(const FSSpec&, std::string* path) {
    // Cleared so the caller cannot mistake an old path for an answer.
    if (path) path->clear();
    return false;
}

void IShellDatabase::FlushDatabaseCache(bool) {}
void IShellDatabase::PurgeDatabaseCache(int32_t) {}
void IShellDatabase::MakeCacheFlushDue() {}

int32_t IShellDatabase::CountQueuedIndexJobs() {
    return 0;
}

void IShellDatabase::DropQueuedIndexJobs() {}

int16_t IShellDatabase::GetIndexBuilderProcess() {
    return 0;
}

void IShellDatabase::ReleaseProcessDatabaseState(taskuser*) {}
void IShellDatabase::CloseDatabase(bool) {}
void IShellDatabase::LogOutAllUsers() {}
OSErr IShellDatabase::FlushDatabaseVolumes() {
    return noErr;
}

void SetShellDatabase(IShellDatabase* database) {
    gDatabase = database;
}

IShellDatabase& ShellDatabase() {
    // Chosen at each call, so a reference kept from before an install still names the former
    // object.
    return gDatabase ? *gDatabase : gNoDatabase;
}
