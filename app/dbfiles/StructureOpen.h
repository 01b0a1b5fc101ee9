// Opening a structure: the structure file as a pseudo resource file with its companion, the
// version, rights and settings checks, the login, the database cache, the data file
// (dbfiles/DataFileOpen.h), the table definitions, project methods and menu bars
// (dbfiles/TableDefinitions.h), the settings read from the structure, and the cache process.
// The outcome is the state's database-open flag; a failure on the way undoes what was done
// and leaves no database open: no user token, no security provider, no segment, no structure
// file, no table list.
//
// The open calls up into the layers above the database files only through the interfaces
// below and IDbFilesSecurity, IDbFilesLanguage and IDbFilesServices (DbFilesServices.h). Each
// owner installs its part (null puts the defaults back). The defaults are those of no
// application around the database: no cache can be allocated (so no structure opens), the
// structure check at open is off, nothing is shown, and no process is made.
#pragma once

#include <kzmac/Files.h>
#include <kzmac/MacTypes.h>

#include <cstdint>
#include <functional>

struct DatabaseOpenState;

// Texts.
constexpr int16_t kOldStructureList = 8011;
constexpr int16_t kOpenRightsList = 8007;
constexpr int16_t kPrefsMissingItem = 1;    // of list 400
constexpr int16_t kVersionRefusedItem = 10; // of list 400
constexpr int16_t kOtherVersionItem = 13;   // of list 400
// The application's version word that ('VEKz', 128) brackets.
constexpr uint16_t kApplicationVersionWord = 0x0807;
constexpr ResType kVersionRangeType = 0x56454B7A; // 'VEKz'
constexpr int16_t kVersionRangeId = 128;
// The creator the structure file is given.
constexpr OSType kStructureCreator = 0x4B7A3036; // 'Kz06'
constexpr OSType kApplicationKind = 0x4150504C;  // 'APPL'
// The structure preferences record ('PRKz', 0) and its fields.
constexpr int32_t kPrefsTableCountAt = 0;
constexpr int32_t kPrefsFlagsAt = 2;
constexpr int32_t kPrefsVersionAt = 4;
constexpr int32_t kPrefsFormByteAt = 9;
constexpr int32_t kPrefsMagicAt = 10;
// Table n (from 1) has its 14-byte entry at 64 + 14 x n, its 'FIKz' id first (the bytes from
// 64 to 77 are the record's own).
constexpr int32_t kPrefsTablesAt = 64;
constexpr int32_t kPrefsTableEntrySize = 14;
constexpr int32_t PrefsTableEntryAt(int32_t n) {
    return kPrefsTablesAt + kPrefsTableEntrySize * n;
}
constexpr uint8_t kCurrentStructureVersion = 15;
constexpr uint8_t kOlderStructureVersion = 9;
constexpr int16_t kStructureMagic = 4444;
constexpr int32_t kMaxStructureTables = 255;
// Errors of the open.
constexpr OSErr kErrStructureRefused = 4;
constexpr OSErr kErrOtherByteOrderVersion = 5;
constexpr OSErr kErrBadMagic = -9989;
// Results of the structure check at open that mean nobody was logged in.
constexpr int16_t kCheckNoLogin = 128;
constexpr int16_t kCheckNoLoginOther = 50;
// The structure check's answer for a structure it does not check (another format): the open
// goes on as after a sound check.
constexpr int16_t kCheckRefused = 40;
// Offscreen buffering off.
constexpr int16_t kOffscreenBufferingOff = -3;

// The shell's part (application shell, its scheduler and its cache).
class IStructureOpenShell {
public:
    virtual void CloseSplashWindow();
    virtual void SetToolBarBusy(bool busy);
    // Reads the item count of the current language's string list into the shell's global.
    virtual void ReadLanguageStringCount();
    // The database cache (frees the previous region first); false when none was made or the
    // user refused a smaller one. Default: false.
    virtual bool AllocateDatabaseCache();
    virtual void FreeDatabaseCache();
    virtual void LoadPluginFolderNames();
    virtual void SetCursorWatch(bool watch);
    // The per-table state arrays of the current process and of the first process. Default:
    // true (there are none to make).
    virtual bool EnsureProcessTableStates();
    virtual void FillStartupSettingsBlock();
    virtual void SetCurrentLook(uint8_t look);
    // The scheduler settings of the structure (preset 1 saved when they cannot be read) and
    // its interface fonts ('xfon' 0, the values in force written when missing).
    virtual void LoadSchedulerSettings();
    virtual void LoadFontSettings();
    virtual void BuildCommandNameTables();
    // Palette resource 1000 of the structure replaces the application's palette.
    virtual void ReplacePalette(Handle palette);
    // The cache process: whether it runs, and its creation.
    virtual bool CacheProcessExists();
    virtual void CreateCacheProcess();

protected:
    ~IStructureOpenShell() = default;
};

// The display's part: the framework's host information, drawing's buffering and text.
class IStructureOpenDisplay {
public:
    virtual void RefreshHostInfo();
    virtual void CreateDesignTipsManager();
    virtual void SetOffscreenBufferMode(int16_t mode);
    // smooth: the system's smooth text rendering is switched on.
    virtual void SetSmoothTextRendering(bool smooth);

protected:
    ~IStructureOpenDisplay() = default;
};

// The maintenance engine's part: the structure check at open.
class IStructureOpenMaintenance {
public:
    // The maintenance settings' check-at-open word (after loading them). Default: 0.
    virtual int16_t CheckAtOpenSetting();
    // The check of the open structure's resources with the options of a check at open (a
    // check with a login first): 0 sound, kCheckRefused, or what ended it (-1 damage, -128,
    // the login's 50 or 128, 2, 3, or a system error). Default: 0.
    virtual int16_t CheckStructureResources();

protected:
    ~IStructureOpenMaintenance() = default;
};

void SetStructureOpenShell(IStructureOpenShell* shell);
IStructureOpenShell& StructureOpenShell();
void SetStructureOpenDisplay(IStructureOpenDisplay* display);
IStructureOpenDisplay& StructureOpenDisplay();
void SetStructureOpenMaintenance(IStructureOpenMaintenance* maintenance);
IStructureOpenMaintenance& StructureOpenMaintenance();

// Opens the structure spec (see the file comment); state.fDatabaseOpen tells the outcome.
void OpenStructure(DatabaseOpenState& state, const FSSpec& spec);
// Undoes an open: the user token, the security provider, the segments, the table list, the
// definitions, the structure's companion and its pseudo resource file (written first).
void CloseStructure(DatabaseOpenState& state);

// The 32-bit counter of ('KzKz', 2) of the current pseudo resource file: incremented (made 4
// bytes first) or added as 0, then written.
void IncrementStructureCounter();

// Asks holds of the structure as the file stands, with the structure current: the open one when
// it was opened for writing (the file is what its writes make it), else the file opened once
// more, only for reading, made the structure for the question alone. False when there is no
// structure or the file cannot be opened. Lets a caller spare WriteIntoStructureFile's copy,
// and the syncs that put it in place, when the file holds what it would write already.
bool StructureFileHolds(DatabaseOpenState& state, const std::function<bool()>& holds);

// Runs write on the structure file with it current and writable, and answers write's error or
// that of writing the file. A structure opened for writing is used as it is. One opened only
// for reading (DatabaseOpenState::fReadOnly) keeps its changes in memory, which are never
// written: the structure file is opened once more for writing, on a copy of it
// (PseudoOpenResFileToReplace), made the structure file for write alone and closed again, so
// that only what write changes reaches the file, in one step and on the disk once the answer is
// noErr (and not at all otherwise). The compaction of the command line stores its new data
// file's path this way.
[[nodiscard]] OSErr WriteIntoStructureFile(DatabaseOpenState& state,
                                           const std::function<OSErr()>& write);
