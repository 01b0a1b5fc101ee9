/*
 * Builds, holds and tears down the one ApplicationGlobals object of the process, which
 * AppGlobals() hands out by reference. InitApplicationGlobals fills it from resources, system
 * calls and new handles, in an order where later steps rely on earlier ones. The functions for the
 * quit free single members and null them, so a repeated call finds nothing left to free. Several
 * steps change which resource file is current, and that decides where the reads after them look
 * first. ResetAppGlobals frees what is still owned and puts back the built-in values, the state
 * AppGlobalsAtStart tests for.
 */
#include "shell/globals/AppGlobals.h"

#include <kzmac/Events.h>
#include <kzmac/MacMemory.h>
#include <kzmac/Processes.h>
#include <kzmac/Resources.h>

#include <algorithm>
#include <cfenv>
#include <cstring>
#include <memory>
#include <vector>

#include "access/NamedSets.h"
#include "dbfiles/DatabasePaths.h"
#include "dbfiles/PreferenceResources.h"
#include "dbfiles/SpecialFolders.h"
#include "shell/globals/AppSettings.h"
#include "shell/globals/AppState.h"
#include "shell/globals/ApplicationTextGlobals.h"
#include "shell/globals/GrowZone.h"
#include "shell/globals/MemoryHelpers.h"
#include "shell/globals/ScriptDirection.h"
#include "shell/globals/ShellMaintenance.h"
#include "shell/globals/ShellServices.h"
#include "shell/globals/StartupValues.h"
#include "shell/helpers/SortTableChoice.h"
#include "shell/helpers/StringHelpers.h"
#include "shell/lifecycle/CommandLists.h"
#include "shell/lifecycle/RunStatus.h"
#include "shell/lifecycle/StartupPreferences.h"
#include "shell/processes/GlobalWorkBlock.h"
#include "shell/processes/ProcessRecords.h"
#include "shell/processes/VKzVariables.h"
#include "shell/windows/AppWindows.h"
#include "shell/windows/DialogHelpers.h"
#include "toolbox/system/ResourceForkHelpers.h"
#include "toolbox/system/VFolder.h"

UserItemUPP gDefaultButtonRingProc = nullptr;
UserItemUPP gHierarchicalListItemProc = nullptr;

namespace {

ApplicationGlobals gGlobals;

// Compares the whole name buffer, so bytes beyond the Pascal length count too: two specs that read
// the same but hold different leftovers are unequal.
bool SameSpec(const FSSpec& a, const FSSpec& b) {
    return a.vRefNum == b.vRefNum && a.parID == b.parID &&
           std::memcmp(a.name, b.name, sizeof a.name) == 0;
}

constexpr ResType kW2mtType = 0x77326D54;         // 'w2mT'
constexpr ResType kStringListType = 0x53545223;   // 'STR#'
constexpr ResType kIslaType = 0x49534C41;         // 'ISLA'
constexpr ResType kResourceFileType = 0x4B7A5253; // 'KzRS'
constexpr int16_t kW2mtId = 128;
constexpr int16_t kIslaId = 128;
constexpr int16_t kAppNameList = 2;
constexpr int16_t kLocalizedNameItem = 2;
constexpr int16_t kCommandNamesList = 8;
constexpr int16_t kScriptNamesList = 104;
constexpr int32_t kMessageLibraryBufferSize = 1024;
constexpr int32_t kW2mtBytes = 60;
constexpr char kLocalizedExtension[] = "RSR";
// A Pascal string: \x04 is the length byte, and the escape ends there because '.' is no hex digit.
const unsigned char kExtensionSuffix[] = "\x04.kzr";

// The count word of a string list of the resource chain (0 when missing).
int16_t CountOfStringList(int16_t id) {
    // The count is the list's first word, high byte first, and is put together byte by byte so
    // that host order plays no part: bytes 01 04 give 260. The handle belongs to the resource
    // chain and is not disposed of here.
    Handle h = GetResource(kStringListType, id);
    if (!h || !*h || GetHandleSize(h) < 2) return 0;
    return static_cast<int16_t>((uint8_t(**h) << 8) | uint8_t((*h)[1]));
}

// Both are Pascal strings, compared from the suffix's first character on. With "abc.KZR" (length
// 7) and a suffix of length 4 the first index is 7 - 4 + 1 = 4, the full stop. The bytes stay
// unsigned because tolower is undefined for negative values other than EOF.
bool EndsWithIgnoringCase(ConstStr255Param name, ConstStr255Param suffix) {
    if (name[0] < suffix[0]) return false;
    for (int i = 0; i < suffix[0]; ++i) {
        const unsigned char a = name[name[0] - suffix[0] + 1 + i];
        const unsigned char b = suffix[1 + i];
        if (std::tolower(a) != std::tolower(b)) return false;
    }
    return true;
}

// The file of that name in the folder, opened read-only as a resource file; -1 when it does not
// open.
int16_t OpenResourceFileIn(VFolder* folder, ConstStr255Param name) {
    // A null folder is accepted, so callers can pass on a failed folder lookup unchecked and go on
    // to the next place.
    if (!folder) return -1;
    FSSpec spec;
    if (FileSpecInFolder(*folder, name, &spec) != noErr) return -1;
    return OpenResourceFileOfSpec(&spec, fsRdPerm);
}

void FrameDefaultButton(DialogRef dialog, DialogItemIndex item) {
    DrawDefaultButtonRing(dialog, item);
}

void DrawHierarchicalListItem(DialogRef, DialogItemIndex) {}

} // namespace

// The three specs first get the application file, so a failure on the way up still leaves a filled
// bundle spec. If the process lookup itself fails, none of them is touched.
void InitApplicationIdentity() {
    ProcessSerialNumber psn;
    FSSpec app{};
    ProcessInfoRec info{};
    // The call reads the record's length and writes the file spec through this pointer, so both
    // must be set beforehand; the zeroed record leaves the name pointer null, which asks for no
    // name.
    info.processInfoLength = sizeof info;
    info.processAppSpec = &app;
    if (GetCurrentProcess(&psn) != noErr || GetProcessInformation(&psn, &info) != noErr) return;
    gGlobals.applicationFileSpec = app;
    gGlobals.structureFileSpec = app;
    gGlobals.applicationBundleSpec = app;
    FSRef ref;
    if (FSpMakeFSRef(&app, &ref) != noErr) return;
    // For X.app/Contents/MacOS/X the three passes reach MacOS, Contents and then X.app.
    for (int up = 0; up < 3; ++up) {
        FSRef parent;
        if (FSGetCatalogInfo(&ref, kFSCatInfoNone, nullptr, nullptr, nullptr, &parent) != noErr)
            return;
        ref = parent;
    }
    FSSpec bundle;
    if (FSGetCatalogInfo(&ref, kFSCatInfoNone, nullptr, nullptr, &bundle, nullptr) == noErr)
        gGlobals.applicationBundleSpec = bundle;
}

void InstallDialogUserItemProcs() {
    if (!gDefaultButtonRingProc) gDefaultButtonRingProc = NewUserItemUPP(FrameDefaultButton);
    if (!gHierarchicalListItemProc)
        gHierarchicalListItemProc = NewUserItemUPP(DrawHierarchicalListItem);
}

void OpenLocalizedResourceFile() {
    // An open file is kept, so a second call neither opens it twice nor loses the reference needed
    // to close it.
    if (gGlobals.localizedResFile != -1) return;
    Str255 name;
    GetIndString(name, kAppNameList, kLocalizedNameItem);
    if (name[0] == 0) return;
    ReplaceFileExtension(name, kLocalizedExtension);
    if (std::memchr(name + 1, ':', name[0])) return; // one name, never a path
    // Opening a resource file makes it current, so the previous one is remembered and put back,
    // whether or not a folder had the file. The first folder whose file opens wins.
    const int16_t previous = CurResFile();
    for (int32_t kind : {kFolderKindExtensions, kFolderKindAppData, kFolderKindApplication}) {
        std::unique_ptr<VFolder> folder(GetFolderOfKind(kind, false));
        const int16_t ref = OpenResourceFileIn(folder.get(), name);
        if (ref != -1) {
            gGlobals.localizedResFile = ref;
            break;
        }
    }
    UseResFile(previous);
}

void CloseLocalizedResourceFile() {
    if (gGlobals.localizedResFile != -1) CloseResFile(gGlobals.localizedResFile);
    gGlobals.localizedResFile = -1;
}

// Works in two passes: the names are gathered and sorted first, then the files are opened, because
// the order of opening decides the order of searching and the iterator promises no useful order.
void OpenExtensionResourceFiles() {
    std::unique_ptr<VFolder> folder(GetFolderOfKind(kFolderKindExtensions, false));
    if (!folder) return;
    FSSpec folderSpec;
    folder->GetFSSpec(&folderSpec);
    FSRef folderRef;
    FSIterator iterator = nullptr;
    if (FSpMakeFSRef(&folderSpec, &folderRef) != noErr ||
        FSOpenIterator(&folderRef, kFSIterateFlat, &iterator) != noErr)
        return;
    std::vector<FSSpec> files;
    for (;;) {
        ItemCount got = 0;
        FSCatalogInfo info;
        FSSpec spec;
        if (FSGetCatalogInfoBulk(iterator, 1, &got, nullptr,
                                 kFSCatInfoNodeFlags | kFSCatInfoFinderInfo, &info, nullptr, &spec,
                                 nullptr) != noErr ||
            got == 0)
            break;
        // Folders must go before the type test: their Finder information has another layout, so
        // reading it as FInfo would give a meaningless type.
        if (info.nodeFlags & kFSNodeIsDirectoryMask) continue;
        FInfo finder;
        std::memcpy(&finder, info.finderInfo, sizeof finder);
        if (finder.fdType == kResourceFileType || EndsWithIgnoringCase(spec.name, kExtensionSuffix))
            files.push_back(spec);
    }
    FSCloseIterator(iterator);
    // Orders by raw bytes, so capitals come before small letters: "B.kzr" sorts ahead of "a.kzr".
    std::sort(files.begin(), files.end(), [](const FSSpec& a, const FSSpec& b) {
        return std::lexicographical_compare(a.name + 1, a.name + 1 + a.name[0], b.name + 1,
                                            b.name + 1 + b.name[0]);
    });
    // With A.kzr and B.kzr, B is opened first and A last, so A's reference is the one kept. A file
    // that does not open leaves the earlier reference in place.
    for (auto it = files.rbegin(); it != files.rend(); ++it) {
        const int16_t ref = OpenResourceFileOfSpec(&*it, fsRdPerm);
        if (ref != -1) AppState().applicationResFileRef = ref;
    }
    if (AppState().applicationResFileRef >= 0) UseResFile(AppState().applicationResFileRef);
}

// Handles and the variable table are made where missing, while counts, flags and stamps are set
// afresh. A handle that cannot be made stays null without stopping the start-up.
void InitApplicationGlobals() {
    // The lock-mode block.
    if (!gGlobals.lockModeHandle) gGlobals.lockModeHandle = NewHandleClear(kLockModeHandleSize);
    RestoreDefaultLockMode();

    // Whether the system is Mac OS X and 10.3 or later.
    SetSystemVersionFlags();

    // Quartz text rendering, and the extensions folder's resource files on the chain.
    SetQuartzTextRendering(true, false);
    // Comes before the resource reads below, so that they can also find what the extension files
    // supply.
    OpenExtensionResourceFiles();

    // The system's click and key timings.
    gGlobals.doubleClickTime = GetDblTime();
    gGlobals.w2mtLength = 0;
    if (Handle h = GetResource(kW2mtType, kW2mtId); h && *h) {
        // Copies at most the table's size: a 100-byte resource gives length 60, a 24-byte one
        // gives 24. Without the limit a longer resource would overrun w2mtTable.
        gGlobals.w2mtLength = std::min<int32_t>(kW2mtBytes, GetHandleSize(h));
        std::memcpy(gGlobals.w2mtTable, *h, size_t(gGlobals.w2mtLength));
    }
    gGlobals.hasIslaResource = GetResource(kIslaType, kIslaId) != nullptr;

    // The plug-in folders' names.
    ReadPluginFolderNames();

    // No quit under way.
    AppState().quitInProgress = false;
    AppState().finalQuit = false;
    AppState().shuttingDown = false;
    AppState().firstProcessDone = false;
    if (!gProcessTable) gProcessTable = NewHandle(0);
    gCurrentProcessRecord = nullptr;
    gGlobals.hostVersionStamp = kHostVersionStamp;
    // The grow-zone procedure gives nothing back until this stamp is stored, so it is set before
    // that procedure is installed further down.
    gAppGlobalsStamp = kAppGlobalsStamp;
    gGlobals.structureCreator = kDefaultStructureCreator;

    // The global work block, empty.
    ClearGlobalWorkBlock();

    // The start menu bar.
    BuildStartMenuBar();
    InitWindowKindRegistry();
    // Without the whole look manager no form object could be drawn: the run ends here.
    if (!ShellDrawing().MakeLookManager()) {
        ReportRunFailure("The look manager cannot be made", memFullErr);
        ShutdownAndExit(kRunFailed);
    }
    ShellFormObjects().MakePictureCache();

    // Whether text is two-byte, and the interface font settings.
    InitTwoByteTextFlag();
    InitRightToLeftScripts();
    LoadInterfaceFontSettings();

    // Reals round to nearest.
    std::fesetround(FE_TONEAREST);

    // The command names.
    gGlobals.commandNameCount = CountOfStringList(kCommandNamesList);
    gGlobals.scriptNameCount = CountOfStringList(kScriptNamesList);

    // The interprocess variables.
    if (!gGlobals.interprocessVariables) gGlobals.interprocessVariables = new VKzVariables;

    // The character and sort tables, the command and theme lists, the format characters, the
    // separators, the epsilon, the grow-zone procedure and the font metrics. A job that shows
    // nothing offers no command to choose before its database is open, and the open builds the
    // command and theme lists anew: they wait for it.
    {
        // The lists are read with the application's resource file in front; the caller's current
        // file comes back at the end of the block.
        const int16_t previous = CurResFile();
        if (AppState().applicationResFileRef >= 0) UseResFile(AppState().applicationResFileRef);
        InitApplicationTextGlobals();
        LoadInterprocessPrefix();
        LoadSeparatorStrings();
        if (!ShellMaintenance().ShowsNothing()) BuildCommandAndThemeLists();
        BuildScriptNameLists();
        // Reads gTwoByteText, so the flag must have been settled by the earlier two-byte step.
        if (!gTwoByteText) SelectSortTable(false);
        UseResFile(previous);
    }
    InstallGrowZoneProcedure();
    ComputeInterfaceFontMetrics();

    // The engine's error message buffer and the message library's buffer; no offscreen drawing.
    if (!gGlobals.errorMessageBuffer)
        gGlobals.errorMessageBuffer = NewHandleClear(kErrorMessageBufferSize);
    if (!gGlobals.messageLibraryBuffer)
        gGlobals.messageLibraryBuffer = NewHandleClear(kMessageLibraryBufferSize);
    ShellDrawing().SetOffscreenBufferMode(kOffscreenOff);
}

// Writes the first byte alone; the other nine keep what they hold. Without the handle it does
// nothing.
void RestoreDefaultLockMode() {
    if (gGlobals.lockModeHandle && *gGlobals.lockModeHandle)
        **gGlobals.lockModeHandle = static_cast<char>(kDefaultLockMode);
}

// The non-final call fills in what is missing and keeps existing buffers; one that cannot be made
// stays null, and the next such call tries again.
void ReleaseOrRemakeEngineBuffers(bool final) {
    if (final) {
        if (gGlobals.errorMessageBuffer) DisposeHandle(gGlobals.errorMessageBuffer);
        gGlobals.errorMessageBuffer = nullptr;
        if (gEmergencyReserve) DisposeHandle(gEmergencyReserve);
        gEmergencyReserve = nullptr;
        return;
    }
    if (!gGlobals.errorMessageBuffer)
        gGlobals.errorMessageBuffer = NewHandleNoReserve(kErrorMessageBufferSize);
    if (!gEmergencyReserve) gEmergencyReserve = NewHandleNoReserve(kEmergencyReserveSize);
}

// The old table is let go in both cases, so its values do not carry over into the new one. Release
// drops this object's count, and the pointer must be replaced at once.
void ReleaseOrRemakeInterprocessVariables(bool final) {
    if (gGlobals.interprocessVariables) gGlobals.interprocessVariables->Release();
    gGlobals.interprocessVariables = final ? nullptr : new VKzVariables;
}

void ReleaseConstantTable() {
    if (gGlobals.constantTable) gGlobals.constantTable->Release();
    gGlobals.constantTable = nullptr;
}

void DisposeMessageLibraryBuffer() {
    if (gGlobals.messageLibraryBuffer) DisposeHandle(gGlobals.messageLibraryBuffer);
    gGlobals.messageLibraryBuffer = nullptr;
}

// Everything owned is freed before the assignment, which overwrites the pointers and would
// otherwise leak what they refer to. The loop works on copies of the handles, so the members stay
// stale until that assignment clears them. The dialog procedures, the emergency reserve and
// gAppGlobalsStamp lie outside the object and are not reset by it.
void ResetAppGlobals() {
    CloseLocalizedResourceFile();
    ReleaseConstantTable();
    if (gGlobals.interprocessVariables) gGlobals.interprocessVariables->Release();
    for (Handle h :
         {gGlobals.errorMessageBuffer, gGlobals.lockModeHandle, gGlobals.messageLibraryBuffer}) {
        if (h) DisposeHandle(h);
    }
    gGlobals = ApplicationGlobals();
    ResetStartupValues();
}

ApplicationGlobals& AppGlobals() {
    return gGlobals;
}

bool AppGlobalsAtStart() {
    // A fresh object supplies the expected values, so a changed default for the stamp, creator or
    // specs is followed here. A member added to ApplicationGlobals is checked only once it gets
    // its own term below.
    const ApplicationGlobals start;
    const ApplicationGlobals& g = gGlobals;
    return g.hostVersionStamp == start.hostVersionStamp &&
           g.structureCreator == start.structureCreator && !g.interprocessVariables &&
           !g.constantTable && !g.errorMessageBuffer && !g.lockModeHandle &&
           !g.messageLibraryBuffer && g.localizedResFile == start.localizedResFile &&
           std::memcmp(g.w2mtTable, start.w2mtTable, sizeof g.w2mtTable) == 0 &&
           g.w2mtLength == 0 && !g.hasIslaResource && g.doubleClickTime == 0 &&
           g.commandNameCount == 0 && g.scriptNameCount == 0 &&
           SameSpec(g.applicationFileSpec, start.applicationFileSpec) &&
           SameSpec(g.applicationBundleSpec, start.applicationBundleSpec) &&
           SameSpec(g.structureFileSpec, start.structureFileSpec);
}
