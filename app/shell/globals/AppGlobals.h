// The application globals that start-up makes before the first process runs and that the quit
// steps release: the interprocess variable table, the constants table, the engine's error
// message buffer, the lock-mode handle, the localised and extension resource files, the
// plug-in folder names and the start menu bar.
#pragma once

#include <kzmac/Dialogs.h>
#include <kzmac/Files.h>
#include <kzmac/MacTypes.h>
#include <kzmac/QuickDraw.h>

#include <cstdint>

class VKzVariables;

// The host version stamp sent in the plug-in handshake and compared with a structure's
// version range.
constexpr uint32_t kHostVersionStamp = 0xF0030807;
// The creator of structures made by this program.
constexpr OSType kDefaultStructureCreator = 0x4B7A3036; // 'Kz06'
// The size of the engine's error message buffer.
constexpr int32_t kErrorMessageBufferSize = 10000;
// The lock-mode handle: 10 bytes, its first byte 5 on Mac OS X (the default that a structure's
// 'Look' resource replaces).
constexpr int32_t kLockModeHandleSize = 10;
constexpr uint8_t kDefaultLockMode = 5;

// The globals themselves, one state of the shell's entry of the process-wide table: made by
// the start-up's steps below, released by the quit's, brought back by ResetAppGlobals.
struct ApplicationGlobals {
    uint32_t hostVersionStamp = 0;
    OSType structureCreator = kDefaultStructureCreator;
    // The interprocess variable table (counted; null before the start-up and after a final
    // quit).
    VKzVariables* interprocessVariables = nullptr;
    // The constants table of the open structure ('KzK#' resources), null while none is loaded.
    VKzVariables* constantTable = nullptr;
    Handle errorMessageBuffer = nullptr;
    Handle lockModeHandle = nullptr;
    // The message library's buffer.
    Handle messageLibraryBuffer = nullptr;
    // The application's localised resource file, -1 when none opened.
    int16_t localizedResFile = -1;
    // The first 60 bytes of 'w2mT' 128 (empty when missing), the 'ISLA' 128 flag, the
    // double-click time, the item counts of STR# 8 and STR# 104.
    uint8_t w2mtTable[60] = {};
    int32_t w2mtLength = 0;
    bool hasIslaResource = false;
    uint32_t doubleClickTime = 0;
    int16_t commandNameCount = 0;
    int16_t scriptNameCount = 0;
    // The application's and the structure's FSSpecs, and the application bundle's.
    FSSpec applicationFileSpec = {};
    FSSpec applicationBundleSpec = {};
    FSSpec structureFileSpec = {};
};

// The process's one.
ApplicationGlobals& AppGlobals();
// Whether they are as ResetAppGlobals leaves them (the built-in values above).
bool AppGlobalsAtStart();

// Keeps the application's file, its bundle (three folders up: "MacOS", "Contents", the
// bundle) and the structure file spec (the application's until a structure is chosen).
void InitApplicationIdentity();
// Makes, once each, the user-item procedures of classic dialogs: the ring around item 1 and
// the hierarchical list item.
void InstallDialogUserItemProcs();
extern UserItemUPP gDefaultButtonRingProc;
extern UserItemUPP gHierarchicalListItemProc;

// The localised resource file: STR# 2 item 2 with its extension replaced by ".RSR", opened
// read-only from the extensions folder, else the preferences folder, else the application's
// folder. It stays open until the final quit.
void OpenLocalizedResourceFile();
void CloseLocalizedResourceFile();
// The extensions folder's resource files (type 'KzRS' or a name ending in ".kzr", folders
// left out) opened in reverse name order, each becoming the application resource file, so
// that the first name in sort order is searched first.
void OpenExtensionResourceFiles();

// Sets the application globals, once per run, in their order.
void InitApplicationGlobals();

// The default lock mode back in the lock-mode handle (the quit, after a structure replaced it).
void RestoreDefaultLockMode();
// Frees the error message buffer and the emergency reserve (final), or makes them again when
// missing.
void ReleaseOrRemakeEngineBuffers(bool final);
// The interprocess variable table forgotten (final) or replaced by a new, empty one.
void ReleaseOrRemakeInterprocessVariables(bool final);
// Releases the constants table.
void ReleaseConstantTable();
// The message library buffer (the final quit).
void DisposeMessageLibraryBuffer();

void ResetAppGlobals();
