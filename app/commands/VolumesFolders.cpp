#include "commands/VolumesFolders.h"

#include <kzmac/PathNames.h>

#include <cstring>
#include <memory>

#include "commands/BlobParameters.h"
#include "commands/CommandDialogs.h"
#include "commands/DocumentPaths.h"
#include "commands/TextCells.h"
#include "dbfiles/SpecialFolders.h"
#include "language/ParameterAccess.h"
#include "language/RuntimeErrors.h"
#include "language/VariableRefs.h"
#include "shell/globals/MemoryHelpers.h"
#include "toolbox/core/VUniString.h"
#include "toolbox/system/VFolder.h"

namespace {

// The catalogue items read from a folder at a time.
constexpr ItemCount kItemsPerRead = 64;

void CopyPString(ConstStr255Param from, Str255 to) {
    std::memcpy(to, from, size_t(from[0]) + 1);
}

// Appends one character; false when the text already holds 255.
bool AppendChar(Str255 text, uint8_t c) {
    if (text[0] == 255) return false;
    text[++text[0]] = c;
    return true;
}

// The whole name of the item in the system script, in place of the FSSpec's own.
OSErr WholeNameOf(const FSSpec& spec, Str255 name) {
    Str255 whole;
    const OSErr err = FSpGetFullName(&spec, whole);
    if (err == noErr) CopyPString(whole, name);
    return err;
}

// The default folder's full path, ending in one ":", in the Mac character set; -37 when it
// passes 255 bytes, -43 when there is no default folder.
OSErr DefaultFolderPath(Str255 out) {
    out[0] = 0;
    static const uint8_t kColon[] = {1, ':'};
    int16_t volume = 0;
    int32_t folder = 0;
    GetPathDefaultDir(kColon, &volume, &folder);
    if (volume == 0) return fnfErr;
    VFolder place(volume, folder, nullptr);
    VText path;
    if (!place.GetFullPath(path) || path.GetLength() == 0) return fnfErr;
    if (path.GetLength() > 255) return bdNamErr;
    path.ToPString(out, 255, kCharSetMac);
    if (out[0] == 0) return fnfErr;
    if (out[out[0]] != ':' && !AppendChar(out, ':')) return bdNamErr;
    return noErr;
}

// The default folder's path, the path (its leading ":" dropped: the folder's path ends in
// one) and a ":" at the end unless the path ends in one.
OSErr JoinWithDefaultFolder(ConstStr255Param path, Str255 out) {
    OSErr err = DefaultFolderPath(out);
    if (err != noErr) return err;
    const int from = path[0] > 0 && path[1] == ':' ? 2 : 1;
    for (int i = from; i <= path[0]; ++i)
        if (!AppendChar(out, path[i])) return bdNamErr;
    if (out[out[0]] != ':' && !AppendChar(out, ':')) return bdNamErr;
    return noErr;
}

// Where the item of a path lies: a name right after the volume's name lies in the volume's
// root folder, any other as the document commands find it.
OSErr PlaceOfItem(ConstStr255Param path, DocumentPlace* place) {
    const uint8_t* colon = static_cast<const uint8_t*>(std::memchr(path + 1, ':', path[0]));
    const int at = colon ? static_cast<int>(colon - path) : 0;
    if (at < 2 || std::memchr(path + at + 1, ':', size_t(path[0] - at)))
        return PlaceOfDocument(path, place);
    Str255 volumeName;
    volumeName[0] = static_cast<uint8_t>(at);
    std::memcpy(volumeName + 1, path + 1, size_t(at));
    FSVolumeRefNum volume = 0;
    const OSErr err = KzVolumeOfName(volumeName, &volume);
    if (err != noErr) return err == nsvErr ? OSErr(fnfErr) : err;
    place->volume = volume;
    place->folder = fsRtDirID;
    place->name[0] = static_cast<uint8_t>(path[0] - at);
    std::memcpy(place->name + 1, path + at + 1, place->name[0]);
    return noErr;
}

// The FSSpec of an existing item: a volume name followed by ":" names the volume's root, any
// other path its last name (a final ":" ignored) in the folder before it, or a bare name in
// the default folder. A name the classic calls refuse or do not find is looked up again by its
// long name.
OSErr ItemOfPath(ConstStr255Param path, FSSpec* spec) {
    Str255 p;
    CopyPString(path, p);
    const bool trailing = p[0] > 1 && p[p[0]] == ':';
    if (trailing) --p[0];
    if (trailing && !std::memchr(p + 1, ':', p[0])) {
        FSVolumeRefNum volume = 0;
        const OSErr err = KzVolumeOfName(path, &volume);
        static const uint8_t kNoName[] = {0};
        return err != noErr ? err : FSMakeFSSpec(volume, fsRtDirID, kNoName, spec);
    }
    DocumentPlace place;
    OSErr err = PlaceOfItem(p, &place);
    if (err != noErr) return err;
    err = FSMakeFSSpec(place.volume, place.folder, place.name, spec);
    if (err != bdNamErr && err != fnfErr) return err;
    FSSpec byLongName{};
    const OSErr again = CommandDialogs().MakeFSSpecFromLongName(place.volume, place.folder,
                                                                place.name, &byLongName);
    if (again == noErr) *spec = byLongName;
    return again == noErr ? again : err == bdNamErr ? again : err;
}

// The item's reference and whether it is a folder.
OSErr CatalogOf(const FSSpec& spec, FSRef* ref, bool* folder) {
    FSCatalogInfo info{};
    OSErr err = FSpMakeFSRef(&spec, ref);
    if (err == noErr)
        err = FSGetCatalogInfo(ref, kFSCatInfoNodeFlags, &info, nullptr, nullptr, nullptr);
    *folder = err == noErr && (info.nodeFlags & kFSNodeIsDirectoryMask) != 0;
    return err;
}

// The volume part of a listing path: up to and including its first ":" that is not its last
// character, with a ":" after it; the whole path when it has no such ":".
bool VolumePartOf(ConstStr255Param path, Str255 volume) {
    int end = 0;
    for (int i = 1; i < path[0] && end == 0; ++i)
        if (path[i] == ':') end = i;
    volume[0] = static_cast<uint8_t>(end ? end : path[0]);
    std::memcpy(volume + 1, path + 1, volume[0]);
    if (volume[0] == 0 || volume[volume[0]] != ':') (void)AppendChar(volume, ':');
    return end == 0;
}

// The folder a listing path names; *document when it names a document instead.
OSErr FolderToList(ConstStr255Param path, FSRef* folder, bool* document) {
    *document = false;
    Str255 volumeName, full;
    const bool wholeIsVolume = VolumePartOf(path, volumeName);
    FSVolumeRefNum volume = 0;
    OSErr err = KzVolumeOfName(volumeName, &volume);
    CopyPString(path, full);
    if (err == nsvErr || (path[0] > 0 && path[1] == ':')) {
        err = JoinWithDefaultFolder(path, full);
        if (err != noErr) return err;
    } else if (err != noErr) {
        return err;
    } else if (wholeIsVolume) {
        FSSpec root{};
        static const uint8_t kNoName[] = {0};
        err = FSMakeFSSpec(volume, fsRtDirID, kNoName, &root);
        return err != noErr ? err : FSpMakeFSRef(&root, folder);
    }
    FSSpec spec{};
    bool isFolder = false;
    err = ItemOfPath(full, &spec);
    if (err == noErr) err = CatalogOf(spec, folder, &isFolder);
    *document = err == noErr && !isFolder;
    return err;
}

// Appends the folder's folders (or documents) to the text-array result, each by its whole
// name; false on a memory error (shown).
bool AppendFolderItems(const FSRef& folder, bool folders) {
    FSIterator iterator = nullptr;
    if (FSOpenIterator(&folder, kFSIterateFlat, &iterator) != noErr) return true;
    auto infos = std::make_unique<FSCatalogInfo[]>(kItemsPerRead);
    auto specs = std::make_unique<FSSpec[]>(kItemsPerRead);
    bool appended = true;
    OSErr err = noErr;
    while (appended && err == noErr) {
        ItemCount count = 0;
        err = FSGetCatalogInfoBulk(iterator, kItemsPerRead, &count, nullptr, kFSCatInfoNodeFlags,
                                   infos.get(), nullptr, specs.get(), nullptr);
        if (count == 0 && err == noErr) break;
        for (ItemCount i = 0; i < count && appended; ++i) {
            if (((infos[i].nodeFlags & kFSNodeIsDirectoryMask) != 0) != folders) continue;
            Str255 name;
            CopyPString(specs[i].name, name);
            (void)WholeNameOf(specs[i], name);
            appended = AppendTextArrayResult(name) || gLastError == noErr;
        }
    }
    (void)FSCloseIterator(iterator);
    if (!appended) CommandDialogs().ErrorAlertOS(kAlertNoMemoryForArray, gLastError);
    return appended;
}

// A count into the variable of parameter n: a long variable receives it truncated and held to
// the long range, any other a real.
void StoreCount(const CommandCall* call, int16_t n, double value) {
    const CommandParameters p = ParametersOf(call);
    const ParsedParameter parsed =
        n <= p.count ? ReadParameterRecord(p.parameters[n - 1]) : ParsedParameter{};
    if (parsed.kind != kParameterVariable || GetParamValueType(p, n) == ValueKind::kLongint) {
        SetParamLong(p, n, TruncateToLong(value));
        return;
    }
    VariableRef ref = MakeVariableRef(parsed.name, parsed.element, parsed.scope, parsed.frame);
    ValueCell cell{};
    cell.fType = ValueKind::kReal;
    cell.uValue.fReal = value;
    SetVariableThroughRef(ref, cell);
}

} // namespace

OSErr LongNameInSystemScript(int16_t volume, int32_t folder, Str255 name) {
    FSSpec spec{};
    const OSErr err = FSMakeFSSpec(volume, folder, name, &spec);
    return err != noErr ? err : WholeNameOf(spec, name);
}

OSErr FullFolderPathText(ConstStr255Param path, Str255 full) {
    if (path[0] > 0 && path[1] == ':') return JoinWithDefaultFolder(path, full);
    CopyPString(path, full);
    return noErr;
}

void ListVolumesCommand(CommandCall* call) {
    gLastError = noErr;
    ResizeTextArrayResult(ParametersOf(call), 1, 0);
    for (int16_t index = 1;; ++index) {
        Str255 name = {0};
        HParamBlockRec block{};
        block.volumeParam.ioNamePtr = name;
        block.volumeParam.ioVolIndex = index;
        if (PBHGetVInfoSync(&block) != noErr || !AppendTextArrayResult(name)) break;
    }
    if (gLastError != noErr) CommandDialogs().ErrorAlertOS(kAlertNoMemoryForArray, gLastError);
}

void VolumeSpaceCommand(CommandCall* call) {
    Str255 name;
    (void)DocumentNameParameter(call, 1, name);
    if (name[0] == 0 || name[name[0]] != ':') (void)AppendChar(name, ':');
    FSVolumeRefNum volume = 0;
    FSVolumeInfo info{};
    OSErr err = KzVolumeOfName(name, &volume);
    if (err == noErr)
        err = FSGetVolumeInfo(volume, 0, nullptr, kFSVolInfoGettableInfo, &info, nullptr, nullptr);
    gLastError = err;
    double size = 0, free = 0;
    if (err == noErr) {
        size = static_cast<double>(info.totalBytes);
        free = static_cast<double>(info.freeBytes);
        SetCommandOK(1);
    } else {
        CommandDialogs().ErrorAlertFile(kFolderListAlert, err, name);
    }
    StoreCount(call, 2, size);
    StoreCount(call, 3, size - free);
    StoreCount(call, 4, free);
    StoreCommandOK();
}

void ListFolderItemsCommand(CommandCall* call) {
    SetCommandOK(0);
    Str255 path;
    (void)DocumentNameParameter(call, 1, path);
    FSRef folder{};
    bool document = false;
    const OSErr err = FolderToList(path, &folder, &document);
    if (err != noErr) {
        CommandDialogs().ErrorAlertFile(kFolderListAlert, err, path);
        StoreCommandOK();
        return;
    }
    gLastError = noErr;
    ResizeTextArrayResult(ParametersOf(call), 2, 0);
    if (!document) (void)AppendFolderItems(folder, call->commandNumber == kListFoldersCommand);
    SetCommandOK(1);
    StoreCommandOK();
}

void CreateFolderCommand(CommandCall* call) {
    SetCommandOK(0);
    Str255 path, full;
    (void)DocumentNameParameter(call, 1, path);
    OSErr err = FullFolderPathText(path, full);
    // A final ":" is ignored after a folder's name, not after a volume's.
    if (full[0] > 1 && full[full[0]] == ':' && std::memchr(full + 1, ':', full[0] - 1u)) --full[0];
    DocumentPlace place;
    if (err == noErr) err = PlaceOfItem(full, &place);
    if (err == noErr)
        err = CommandDialogs().CreateFolderWithLongName(place.volume, place.folder, place.name);
    if (err != noErr)
        CommandDialogs().ErrorAlertFile(kFolderCreateAlert, err, path);
    else
        SetCommandOK(1);
    StoreCommandOK();
}

void PathKindCommand(CommandCall* call) {
    Str255 path, full;
    (void)DocumentNameParameter(call, 1, path);
    FSSpec spec{};
    FSRef ref{};
    bool folder = false;
    OSErr err = FullFolderPathText(path, full);
    if (err == noErr) err = ItemOfPath(full, &spec);
    if (err == noErr) err = CatalogOf(spec, &ref, &folder);
    const int32_t kind = err != noErr ? err : folder ? kPathIsFolder : kPathIsDocument;
    StoreNumberResult(*call->result, kind);
    gLastError = noErr;
}
