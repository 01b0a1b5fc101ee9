// What the tests that run the application whole in their own process share: its surroundings
// (preferences in the test's folder, a fake identity, the application's file and resources),
// the database open as installed with the test's loop in place of the maintenance window once
// the structure is open, and the run over a structure.
#pragma once

#include <gtest/gtest.h>
#include <kzmac/Resources.h>
#include <kzmac/Test.h>

#include <string>
#include <vector>

#include "PrivateDomains.h"
#include "dbfiles/SpecialFolders.h"
#include "shell/globals/ShellDatabase.h"
#include "shell/globals/ShellMaintenance.h"
#include "startup/Application.h"
#include "startup/DatabaseOpening.h"

namespace kzstartuptest {

class WiredDatabase final : public IShellDatabase {
public:
    void OpenStructure(const DatabaseRequest& r) override {
        real->OpenStructure(r);
        SetShellMaintenance(loop);
    }
    bool ReadStructurePathOfDataFile(const FSSpec& d, std::string* p) override {
        return real->ReadStructurePathOfDataFile(d, p);
    }
    void FlushDatabaseCache(bool forced) override { real->FlushDatabaseCache(forced); }
    void PurgeDatabaseCache(int32_t bytes) override { real->PurgeDatabaseCache(bytes); }
    void MakeCacheFlushDue() override { real->MakeCacheFlushDue(); }
    int32_t CountQueuedIndexJobs() override { return real->CountQueuedIndexJobs(); }
    void DropQueuedIndexJobs() override { real->DropQueuedIndexJobs(); }
    int16_t GetIndexBuilderProcess() override { return real->GetIndexBuilderProcess(); }
    void ReleaseProcessDatabaseState(taskuser* r) override { real->ReleaseProcessDatabaseState(r); }
    void CloseDatabase(bool final) override { real->CloseDatabase(final); }
    void LogOutAllUsers() override { real->LogOutAllUsers(); }
    OSErr FlushDatabaseVolumes() override { return real->FlushDatabaseVolumes(); }
    IShellDatabase* real = nullptr;
    IShellMaintenance* loop = nullptr;
};

// The run reads and writes its preferences in the folder given, never the machine's.
inline void EnterWholeRun(const std::string& domainsFolder) {
    kztest::UsePrivateDomains(domainsFolder);
    ResetSpecialFolders();
    kzplat::FakeIdentity identity;
    kzplat::UseFakeIdentity(identity);
    kzplat::SetApplicationFile((std::string(KZ_APP_BUNDLE) + "/Contents/MacOS/KzMender").c_str());
    ASSERT_GE(kzplat::OpenResFileAtPath(KZ_APP_RESOURCES, fsRdPerm), 0);
}

inline void LeaveWholeRun() {
    ResetSpecialFolders();
    kztest::UseDefaultDomains();
}

// The database open installed and wired to the loop.
inline void WireDatabase(WiredDatabase& wired, IShellMaintenance* loop) {
    InstallDatabaseOpening();
    wired.real = &ShellDatabase();
    wired.loop = loop;
    SetShellDatabase(&wired);
}

inline void UnwireDatabase() {
    SetShellDatabase(nullptr);
    SetShellMaintenance(nullptr);
    RemoveDatabaseOpening();
}

// The application run over the structure, as from the command line; its exit status.
inline int RunApplicationOn(const std::string& structurePath) {
    std::vector<std::string> args = {"KzMender", structurePath};
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    return RunApplication(static_cast<int>(args.size()), argv.data());
}

} // namespace kzstartuptest
