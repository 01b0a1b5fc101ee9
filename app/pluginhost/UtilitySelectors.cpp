// The host's utilities for plug-ins: the plug-in list, the users and groups of the open
// structure, the thermometer's place, the table check, the tool bar, and project methods by
// name and by id (117 answers a method's number, the one 118 runs; 508 its 'CCKz' id).
#include <kzmac/MacMemory.h>
#include <kzmac/MacWindows.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "access/PasswordTables.h"
#include "access/VSecurityManager.h"
#include "language/MethodLookup.h"
#include "pluginhost/PluginTables.h"
#include "pluginhost/SelectorHandlers.h"
#include "shell/globals/MemoryHelpers.h"
#include "shell/processes/ProcessRecords.h"
#include "shell/windows/ToolBarKz.h"
#include "storage/DataFile.h"
#include "storage/StorageServices.h"
#include "storage/Tables.h"

namespace {

// Every table, for the table check.
constexpr int16_t kAllTables = -1;
// The tool bar requests of 179.
constexpr int32_t kToolBarHide = 0;
constexpr int32_t kToolBarShow = 1;
constexpr int32_t kToolBarToggle = 2;
// A name in the users' and groups' arrays: a length-byte string in 32 bytes.
constexpr int32_t kArrayNameSize = 32;
// The first process, whose lock waits hold the table check back.
constexpr int16_t kFirstProcess = 1;

// The names of both lists, the first list's first: counts in fParam1 and fParam2, a new handle
// of 32-byte names in fHandle. `record` gives the record of list l's entry k (1-based).
using ListRecord = Handle (*)(const PasswordTables& tables, int list, int16_t k);
using RecordName = void (*)(Handle record, unsigned char* name);
void AnswerNameArrays(EngineBlock& block, const int16_t* counts, ListRecord record,
                      RecordName name) {
    const PasswordTables* tables = gSecurityManager ? gSecurityManager->GetTables() : nullptr;
    const int16_t first = tables ? std::max<int16_t>(counts[0], 0) : 0;
    const int16_t second = tables ? std::max<int16_t>(counts[1], 0) : 0;
    block.fParam1 = first;
    block.fParam2 = second;
    block.fHandle = nullptr;
    Handle names = NewHandleClear(Size{first + second} * kArrayNameSize);
    if (!names) {
        block.fError = MemError() != noErr ? MemError() : OSErr(memFullErr);
        return;
    }
    int32_t slot = 0;
    for (int list = 0; list < 2; ++list) {
        for (int16_t k = 1; k <= (list == 0 ? first : second); ++k, ++slot) {
            unsigned char text[kArrayNameSize] = {0};
            name(record(*tables, list, k), text);
            std::memcpy(*names + size_t(slot) * kArrayNameSize, text, size_t{text[0]} + 1);
        }
    }
    block.fHandle = reinterpret_cast<PA_Handle>(names);
}

Handle UserRecord(const PasswordTables& tables, int list, int16_t k) {
    return GetUserRecordById(tables, list == 0 ? k : static_cast<int16_t>(-(10 + k)));
}

Handle GroupRecord(const PasswordTables& tables, int list, int16_t k) {
    const int32_t id = kGroupIdBase + k;
    return GetGroupRecordById(tables, list == 0 ? id : -id);
}

bool ToolBarShown() {
    WindowRef window = gToolBar ? gToolBar->GetWindow() : nullptr;
    return window && IsValidWindowPtr(window) && IsWindowVisible(window);
}

} // namespace

void FindPackageOp(EngineBlock& block) {
    const auto id = static_cast<int16_t>(block.fParam1 & 0xFFFF);
    block.fParam2 = 0;
    for (int16_t n = CountPluginEntries(); n >= 1; --n) {
        const PluginEntry* entry = GetPluginEntry(n);
        if (!entry || entry->fPluginId != id) continue;
        block.fParam2 = n;
        block.fHandle = reinterpret_cast<PA_Handle>(entry->fDataSlot);
        return;
    }
}

void PackageInfoOp(EngineBlock& block) {
    const PluginEntry* entry = block.fParam1 >= 1 && block.fParam1 <= CountPluginEntries()
                                   ? GetPluginEntry(static_cast<int16_t>(block.fParam1))
                                   : nullptr;
    block.fParam2 = 0;
    block.fHandle = nullptr;
    block.fParam3 = 0;
    block.fParam4 = 0;
    block.fName[0] = 0;
    if (!entry) return;
    // An old code resource is never loaded by this host: it has no code to give.
    if (entry->fBundle) block.fParam2 = reinterpret_cast<intptr_t>(entry->fEntryPoint);
    block.fHandle = reinterpret_cast<PA_Handle>(entry->fDataSlot);
    block.fParam3 = entry->fCodeKind;
    block.fParam4 = entry->fResourceFile;
    block.fParam1 = entry->fPluginId;
    CopyPString(block.fName, sizeof block.fName, entry->fName);
}

void UsersArrayOp(EngineBlock& block) {
    const PasswordTables* tables = gSecurityManager ? gSecurityManager->GetTables() : nullptr;
    const int16_t none[2] = {0, 0};
    AnswerNameArrays(block, tables ? tables->userCounts : none, UserRecord, GetUserRecordName);
}

void GroupsArrayOp(EngineBlock& block) {
    const PasswordTables* tables = gSecurityManager ? gSecurityManager->GetTables() : nullptr;
    const int16_t none[2] = {0, 0};
    AnswerNameArrays(block, tables ? tables->groupCounts : none, GroupRecord, GetGroupRecordName);
}

void SetThermometerRectOp(EngineBlock& block) {
    taskuser* record = gCurrentProcessRecord;
    if (!record) return;
    record->progressLastRect.top = static_cast<int16_t>(block.fParam1);
    record->progressLastRect.left = static_cast<int16_t>(block.fParam2);
    record->progressLastRect.bottom = static_cast<int16_t>(block.fParam3);
    record->progressLastRect.right = static_cast<int16_t>(block.fParam4);
}

void CheckTableOrAllOp(EngineBlock& block) {
    // The first process waiting for a record lock takes no database call.
    if (gCurrentProcessRecord && gCurrentProcessRecord->processNumber == kFirstProcess &&
        gLockWaitCount > 0)
        return;
    if (block.fTable == kAllTables) return;
    const DataFileContext* db = GetOpenDataFile();
    if (!db || block.fTable < 1 || !TableDescriptorOf(*db, block.fTable))
        block.fError = eER_InvalidFileNumber;
}

void ToolBarInfoOp(EngineBlock& block) {
    block.fParam1 = ToolBarShown() ? 1 : 0;
    block.fParam2 = gToolBar ? gToolBar->GetHeight(-1) : 0;
}

// The tool bar is made by no part of this program: showing shows the one there is, hiding
// closes it.
void ShowHideToolBarOp(EngineBlock& block) {
    if (!gToolBar) return;
    const bool shown = ToolBarShown();
    const bool show = block.fParam1 == kToolBarShow || (block.fParam1 == kToolBarToggle && !shown);
    const bool hide = block.fParam1 == kToolBarHide || (block.fParam1 == kToolBarToggle && shown);
    WindowRef window = gToolBar->GetWindow();
    // The tool bar's window belongs to no process's windows: it is shown as it stands.
    if (show && window && IsValidWindowPtr(window)) ShowWindow(window);
    if (hide) gToolBar->CloseWindow();
}

void MethodIdOp(EngineBlock& block) {
    block.fParam1 = MethodNumberOfName(block.fName);
}

int16_t MethodNumberOfName(const uint8_t* given) {
    Str255 name;
    CopyPString(name, kProjectMethodNameMax + 1, given);
    return FindProjectMethodByName(ProjectMethodList(), ProjectMethodCount(), name, false);
}

void MethodNameOfNumber(int32_t number, uint8_t* name) {
    name[0] = 0;
    if (number >= 1 && number <= ProjectMethodCount())
        GetProjectMethodName(ProjectMethodList(), ProjectMethodCount(),
                             static_cast<int16_t>(number), name);
}

int32_t MethodIdOfName(const uint8_t* name) {
    return ProjectMethodResourceId(ProjectMethodList(), ProjectMethodCount(),
                                   MethodNumberOfName(name));
}

void MethodNameOfId(int16_t id, uint8_t* name) {
    const int16_t method =
        FindProjectMethodByResourceId(ProjectMethodList(), ProjectMethodCount(), id);
    GetProjectMethodName(ProjectMethodList(), ProjectMethodCount(), method, name);
}

void MethodIdByNameOp(EngineBlock& block) {
    block.fParam1 = MethodIdOfName(block.fName);
}

void MethodNameByIdOp(EngineBlock& block) {
    Str255 name;
    MethodNameOfId(block.fShort, name);
    CopyPString(block.fString, sizeof block.fString, name);
}
