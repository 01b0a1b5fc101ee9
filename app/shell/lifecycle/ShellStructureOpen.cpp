/*
 * Connects the structure open to the shell through one static object, whose methods pass each
 * request on to shell functions and services. The object has no fields: what it reads or changes
 * lives in shared state such as gToolBar and AppState(). Installing registers the object and the
 * start-up password provider together, and removing takes both out.
 */
#include "shell/lifecycle/ShellStructureOpen.h"

#include <kzmac/QDCursors.h>

#include "access/Login.h"
#include "dbfiles/StructureOpen.h"
#include "shell/globals/AppState.h"
#include "shell/globals/ShellMaintenance.h"
#include "shell/globals/ShellServices.h"
#include "shell/lifecycle/CommandLinePassword.h"
#include "shell/lifecycle/CommandLists.h"
#include "shell/lifecycle/DatabaseCache.h"
#include "shell/lifecycle/OpenPreferences.h"
#include "shell/lifecycle/StartupPreferences.h"
#include "shell/processes/CacheProcess.h"
#include "shell/processes/Scheduler.h"
#include "shell/windows/AppleEventHandlers.h"
#include "shell/windows/InputHelpers.h"
#include "shell/windows/PaletteColors.h"
#include "shell/windows/ToolBarKz.h"

namespace {

constexpr int16_t kStructureSchedulerId = 1;
constexpr int16_t kDefaultSchedulerPreset = 1;

class ShellForStructureOpen final : public IStructureOpenShell {
public:
    // The leading :: is needed: without it the name would mean this method, which would call
    // itself without end.
    void CloseSplashWindow() override { ::CloseSplashWindow(); }
    void SetToolBarBusy(bool busy) override {
        if (gToolBar) gToolBar->SetBusy(busy);
    }
    void SetCursorWatch(bool watch) override {
        CursHandle cursor = watch ? GetCursor(watchCursor) : nullptr;
        // Both the handle and the pointer in it are tested, so a cursor that cannot be had gives
        // the same null as watch being false.
        SetCursorForProcess(cursor && *cursor ? *cursor : nullptr, nullptr);
    }
    // The method editor's menus read the lists; a run that shows nothing has none and leaves
    // them to their first use.
    void BuildCommandNameTables() override {
        if (ShellMaintenance().ShowsNothing())
            ForgetCommandAndThemeLists();
        else
            BuildCommandAndThemeLists();
    }
    void ReplacePalette(Handle palette) override { ReplaceApplicationPalette(palette); }
    bool AllocateDatabaseCache() override { return ::AllocateDatabaseCache(); }
    void FreeDatabaseCache() override { FreeCacheMemory(); }
    void LoadPluginFolderNames() override { ReadPluginFolderNames(); }
    bool EnsureProcessTableStates() override { return ::EnsureProcessTableStates(); }
    void FillStartupSettingsBlock() override { ::FillStartupSettingsBlock(); }
    // The look byte as stored: the look number, 0xFF (-1) the default look.
    void SetCurrentLook(uint8_t look) override {
        // The step through int8_t keeps the sign: 0xFF becomes -1, where a direct cast to int16_t
        // would give 255.
        ShellDrawing().SetCurrentLook(int16_t(int8_t(look)));
    }
    void LoadSchedulerSettings() override {
        int16_t interval = 0, minSleep = 0, maxSleep = 0;
        // The three values read are dropped; only the result counts. When the load fails, the
        // default preset is saved under the same id, and without a preset nothing is saved.
        if (::LoadSchedulerSettings(kStructureSchedulerId, &interval, &minSleep, &maxSleep) ==
            noErr)
            return;
        SchedulerPreset preset;
        if (GetSchedulerPreset(kDefaultSchedulerPreset, &preset))
            SaveSchedulerSettings(kStructureSchedulerId, preset.interval, preset.minSleep,
                                  preset.maxSleep);
    }
    void LoadFontSettings() override {
        if (LoadFontPreferences() != noErr) SaveFontPreferences();
    }
    // The quit sets this number back to 0 once its wait for the cache process is over.
    bool CacheProcessExists() override { return AppState().cacheProcessNumber != 0; }
    void CreateCacheProcess() override { StartCacheProcess(); }
};

ShellForStructureOpen gShell;

} // namespace

void InstallShellStructureOpen() {
    SetStructureOpenShell(&gShell);
    SetStartupPasswordProvider(ProvideCommandLinePassword);
}

void RemoveShellStructureOpen() {
    // Another shell installed since then stays in place, while the password provider is cleared in
    // either case.
    if (&StructureOpenShell() == &gShell) SetStructureOpenShell(nullptr);
    SetStartupPasswordProvider(nullptr);
}
