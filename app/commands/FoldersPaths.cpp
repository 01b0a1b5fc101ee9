/*
 * Turns folders, files and data segments into Pascal strings of at most 255 bytes and stores them
 * as command results. Most helpers clear their destination first and leave it empty on failure, so
 * a command can store what it finds there without a separate error path. Folder objects come back
 * as owned pointers and are released when the helper returns. Text passes through PathText, which
 * checks the length and adds the closing separator, before StoreText or the array append hands it
 * on.
 */
#include "commands/FoldersPaths.h"

#include <kzmac/Folders.h>

#include <cstring>
#include <iterator>
#include <memory>

#include "commands/BlobParameters.h"
#include "commands/CommandDialogs.h"
#include "commands/TextCells.h"
#include "dbfiles/SpecialFolders.h"
#include "language/ParameterAccess.h"
#include "language/RuntimeErrors.h"
#include "language/ValueCells.h"
#include "shell/globals/MemoryHelpers.h"
#include "shell/globals/StartupValues.h"
#include "storage/DataFile.h"
#include "storage/StorageServices.h"
#include "toolbox/core/VUniString.h"
#include "toolbox/system/PathForms.h"
#include "toolbox/system/VFolder.h"

namespace {

// The folder kinds the host's selectors and the application path stand on.
constexpr int32_t kHostActiveFolderKind = kFolderKindAppData;

// The one-letter name that stands for an item of the structure's folder.
constexpr uint8_t kStandInName[] = {1, 'a'};

// The path in the Mac character set, with the separator at its end when asked (0: none);
// empty when it would pass 255 bytes.
void PathText(const VString& path, Str255 out, uint8_t separator) {
    out[0] = 0;
    const int32_t length = path.GetLength();
    // Counts characters before the conversion, so that a path too long for the buffer is refused
    // and not cut by ToPString.
    if (length <= 0 || length > 255) return;
    path.ToPString(out, 255, kCharSetMac);
    if (out[0] == 0 || separator == 0 || out[out[0]] == separator) return;
    // With 255 bytes in use there is no room for the separator, and adding one would wrap the
    // length byte to 0 and overwrite it.
    if (out[0] == 255) {
        out[0] = 0;
        return;
    }
    // The length grows first and then serves as the index: "Disk:Work" goes from 9 to 10 and byte
    // 10 becomes ":".
    out[++out[0]] = separator;
}

// The file's full colon path; empty when it cannot be had or passes 255 bytes.
void SpecPathText(const FSSpec& spec, Str255 out) {
    VText path;
    out[0] = 0;
    if (GetItemNameFromFSSpec(spec, path) == noErr) PathText(path, out, 0);
}

// Ends the folder's path in exactly one ":".
void FolderPathText(VFolder& folder, Str255 out) {
    VText path;
    out[0] = 0;
    if (!folder.GetFullPath(path)) return;
    PathText(path, out, ':');
    // Drops surplus colons one by one: "Disk:Work::" has length 11 and byte 10 is ":", so the
    // length becomes 10, and byte 9, "k", ends the loop. The test for more than 1 keeps the index
    // off the length byte.
    while (out[0] > 1 && out[out[0] - 1] == ':')
        --out[0];
}

// The platform's special folder of the type in the domain; empty when it cannot be found.
void FoundFolderPath(int16_t domain, OSType type, bool create, Str255 out) {
    out[0] = 0;
    int16_t volume = 0;
    int32_t directory = 0;
    if (FindFolder(domain, type, create ? kCreateFolder : kDontCreateFolder, &volume, &directory) !=
        noErr)
        return;
    std::unique_ptr<VFolder> folder(new VFolder(volume, directory, nullptr));
    FolderPathText(*folder, out);
}

struct SpecialFolder {
    OSType type;
    bool create;
    bool userDomain; // the user domain on systems that have domains
};
constexpr OSType kSystemFolderType = 0x6D616373;     // 'macs'
constexpr OSType kFontsFolderType = 0x666F6E74;      // 'font'
constexpr OSType kStartupItemsType = 0x73747274;     // 'strt'
constexpr OSType kShutdownItemsType = 0x73686466;    // 'shdf'
constexpr OSType kMenuItemsType = 0x616D6E75;        // 'amnu'
constexpr OSType kSystemExtensionsType = 0x6578746E; // 'extn'
constexpr OSType kControlPanelsType = 0x6374726C;    // 'ctrl'
constexpr OSType kOldPreferencesType = 0x73707266;   // 'sprf'
// By selector 0 to 11; selector 2's type is 'sprf' on systems without domains.
constexpr int32_t kSharedPreferencesSelector = 2;
// The position in the table is the selector, so rows must keep their order. Without domains the
// user rows 5 and 7 find the same folders as 4 and 6, while 2 and 3 still differ by the replaced
// type. Rows 8 and 9 are equal.
constexpr SpecialFolder kSpecialFolders[] = {
    {kSystemFolderType, false, false},     {kFontsFolderType, false, false},
    {kPreferencesFolderType, true, false}, {kPreferencesFolderType, true, true},
    {kStartupItemsType, true, false},      {kStartupItemsType, true, true},
    {kShutdownItemsType, true, false},     {kShutdownItemsType, true, true},
    {kMenuItemsType, false, false},        {kMenuItemsType, false, false},
    {kSystemExtensionsType, false, false}, {kControlPanelsType, false, false},
};

int16_t SystemDomain() {
    return gRunningOnMacOSX ? int16_t(kLocalDomain) : int16_t(kOnSystemDisk);
}

void SpecialFolderPath(int32_t selector, Str255 out) {
    out[0] = 0;
    if (selector < 0 || selector >= static_cast<int32_t>(std::size(kSpecialFolders))) return;
    const SpecialFolder& folder = kSpecialFolders[selector];
    // The user domain needs both the row's flag and a system that has domains; otherwise the
    // search goes to the shared domain of SystemDomain.
    const int16_t domain =
        folder.userDomain && gRunningOnMacOSX ? int16_t(kUserDomain) : SystemDomain();
    const OSType type = selector == kSharedPreferencesSelector && !gRunningOnMacOSX
                            ? kOldPreferencesType
                            : folder.type;
    FoundFolderPath(domain, type, folder.create, out);
}

// The open data file's segment (from 1) path; empty outside 1 to the segment count.
void SegmentPath(int32_t number, Str255 out) {
    out[0] = 0;
    const DataFileContext* data = GetOpenDataFile();
    // The range is tested before GetDataSegment is asked; no open data file, 0 or count + 1 leave
    // the text empty.
    if (!data || number < 1 || number > DataSegmentCount(*data)) return;
    if (const DataSegment* segment = GetDataSegment(*data, number))
        SpecPathText(segment->fSpec, out);
}

// Skips the length byte and passes it as the count. The call must have a result cell, since it is
// dereferenced here untested.
void StoreText(CommandCall* call, ConstStr255Param text) {
    StoreTextResult(*call->result, text + 1, text[0]);
}

} // namespace

void GetFolderPathOfKind(Str255 destination, int32_t kind, bool create, bool posix) {
    destination[0] = 0;
    std::unique_ptr<VFolder> folder(GetFolderOfKind(kind, create));
    if (!folder) return;
    VText path;
    // One flag picks both the form of the path and its separator, so a colon path cannot end in
    // "/" or a POSIX path in ":".
    if (posix ? folder->GetPosixPath(path) : folder->GetFullPath(path))
        PathText(path, destination, posix ? '/' : ':');
}

void GetHostFolderPath(Str255 destination, int32_t selector, bool create) {
    switch (selector) {
    case kHostFolderActive:
        GetFolderPathOfKind(destination, kHostActiveFolderKind, create, false);
        break;
    case kHostFolderExtras:
        GetFolderPathOfKind(destination, kFolderKindExtras, true, false);
        break;
    case kHostFolderStructure:
        GetFolderPathOfKind(destination, kFolderKindStructure, create, false);
        break;
    case kHostFolderStructurePosix:
        GetFolderPathOfKind(destination, kFolderKindStructure, create, true);
        break;
    default:
        break;
    }
}

void GetStructureFolderPath(Str255 destination) {
    destination[0] = 0;
    FSSpec spec{};
    if (!GetOpenStructureFileSpec(&spec)) return;
    // Puts a one-letter name in place of the structure file's, so that exactly one byte follows
    // the folder's path: "Disk:Work:a" loses its last byte and leaves "Disk:Work:".
    std::memcpy(spec.name, kStandInName, sizeof kStandInName);
    SpecPathText(spec, destination);
    // An empty path stays empty; without the test the length byte would wrap from 0 to 255.
    if (destination[0] > 0) --destination[0];
}

void GetApplicationPath(Str255 destination) {
    destination[0] = 0;
    std::unique_ptr<VFolder> executable(GetFolderOfKind(kFolderKindApplication, false));
    // A missing folder at one step makes the next pointer null too, so the climb ends with an
    // empty text.
    std::unique_ptr<VFolder> contents(executable ? executable->GetParentFolder() : nullptr);
    std::unique_ptr<VFolder> package(contents ? contents->GetParentFolder() : nullptr);
    if (package) FolderPathText(*package, destination);
}

void HostFolderPathCommand(CommandCall* call) {
    // Must start empty, because GetHostFolderPath does not write for a selector it does not serve;
    // such a selector then gives OK 0 and an empty text.
    Str255 path = {0};
    GetHostFolderPath(path, NumberParameter(call, 1, kHostFolderActive), false);
    SetCommandOK(path[0] > 0 ? 1 : 0);
    StoreCommandOK();
    StoreText(call, path);
}

void PlatformFolderCommand(CommandCall* call) {
    Str255 path = {0};
    if (call->commandNumber == kTemporaryFolderCommand) {
        FoundFolderPath(SystemDomain(), kTemporaryFolderType, true, path);
    } else {
        const ValueCell* selector = ValueParameter(call, 1);
        // A missing selector counts as 0, the system folder.
        SpecialFolderPath(selector ? ValueToLong(*selector) : 0, path);
    }
    StoreText(call, path);
}

void DatabasePathCommand(CommandCall* call) {
    Str255 path = {0};
    FSSpec spec{};
    if (call->commandNumber == kStructurePathCommand) {
        if (GetOpenStructureFileSpec(&spec)) SpecPathText(spec, path);
    } else if (call->commandNumber == kSegmentPathCommand) {
        SegmentPath(NumberParameter(call, 1, 1), path);
    } else {
        GetApplicationPath(path);
    }
    StoreText(call, path);
}

void SegmentPathsCommand(CommandCall* call) {
    // Cleared before the array work, so that the test in the loop does not see an error left by an
    // earlier command.
    gLastError = noErr;
    ResizeTextArrayResult(ParametersOf(call), 1, 0);
    const DataFileContext* data = GetOpenDataFile();
    const int32_t count = data ? DataSegmentCount(*data) : 0;
    for (int32_t k = 1; k <= count; ++k) {
        Str255 path;
        // A segment without a usable path still gives an empty element, which keeps element k in
        // step with segment k.
        SegmentPath(k, path);
        // Stops only for a failed append that left an error code; the elements added so far stay
        // in the array.
        if (!AppendTextArrayResult(path) && gLastError != noErr) {
            CommandDialogs().ErrorAlertOS(kAlertNoMemoryForArray, gLastError);
            return;
        }
    }
}
