#include "shell/lifecycle/StartFiles.h"

#include <kzmac/CFURL.h>
#include <kzmac/Resources.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <memory>
#include <string>

#include "dbfiles/DatabasePaths.h"
#include "dbfiles/PseudoResFormat.h"
#include "shell/globals/AppState.h"
#include "shell/globals/ShellDatabase.h"
#include "shell/globals/ShellMaintenance.h"
#include "shell/globals/ShellServices.h"
#include "shell/lifecycle/BundleInfo.h"
#include "shell/lifecycle/CommandLine.h"
#include "shell/lifecycle/Quit.h"
#include "shell/lifecycle/RunStatus.h"
#include "shell/processes/ProcessRecords.h"
#include "shell/processes/ProcessSavedGlobals.h"
#include "shell/processes/Scheduler.h"
#include "shell/windows/AppleEventHandlers.h"
#include "shell/windows/ToolBarKz.h"
#include "shell/windows/WindowTable.h"
#include "storage/StorageErrors.h"
#include "toolbox/core/Ref32.h"
#include "toolbox/system/FileFailure.h"

namespace {

// The start's own state: the pending open-document file (an empty name: none), the structure's
// localised resource file of a package, and the count of ChooseAndOpenDatabase calls.
struct StartFilesState {
    FSSpec pendingOpenDocument = {};
    FSSpec structureLocalizedFile = {};
    int32_t chooseAndOpenCount = 0;
};
StartFilesState gStart;

constexpr CFIndex kMaxColonPathBytes = 2048;
constexpr uint32_t kMaxPosixPath = 4096;
constexpr size_t kMaxFileNameBytes = 255;
constexpr OSErr kUserCanceled = -128;
const unsigned char kPackageSuffix[] = "\x04.KzC";
const unsigned char kServerSuffix[] = "\x04.kzc";
const unsigned char kLocalizedSuffix[] = "\x04.RSR";

std::string PathOfSpec(const FSSpec& spec) {
    uint8_t path[kMaxPosixPath] = {0};
    if (FSpMakePath(&spec, path, sizeof path) == noErr) return reinterpret_cast<const char*>(path);
    return std::string(reinterpret_cast<const char*>(spec.name + 1), spec.name[0]);
}

OSType FileTypeOf(const FSSpec& spec, OSErr* err) {
    FInfo info{};
    *err = FSpGetFInfo(&spec, &info);
    return *err == noErr ? info.fdType : 0;
}

bool IsStructureType(OSType type) {
    return type == kStructureFileType || type == kOldStructureFileType;
}

void ReportPathFailure(const char* what, const std::string& path, OSErr err) {
    const std::string cause = std::string(what) + " \"" + path + "\"";
    ReportRunFailure(cause.c_str(), err);
}

void ReportFileFailure(FileAction action, const std::string& path, OSErr err) {
    FileFailure failure;
    failure.fAction = action;
    failure.fPath = path;
    failure.fCode = err;
    ReportFileFailure(failure);
}

// Why the open of the structure spec failed: the file and cause the open recorded (the data file
// or a segment when it was theirs), else the structure with the open's last error.
void ReportOpenFailure(const FSSpec& spec) {
    FileFailure failure = ShellDatabase().LastOpenFailure();
    if (!failure.IsSet()) {
        failure.fAction = FileAction::kOpenStructure;
        failure.fPath = PathOfSpec(spec);
        failure.fCode = gLastError != noErr ? gLastError : OSErr(-1);
    }
    ReportFileFailure(failure);
}

bool EndsWith(ConstStr255Param name, ConstStr255Param suffix, bool ignoreCase) {
    if (name[0] < suffix[0]) return false;
    for (int i = 0; i < suffix[0]; ++i) {
        unsigned char a = name[name[0] - suffix[0] + 1 + i];
        unsigned char b = suffix[1 + i];
        if (ignoreCase) {
            a = static_cast<unsigned char>(std::tolower(a));
            b = static_cast<unsigned char>(std::tolower(b));
        }
        if (a != b) return false;
    }
    return true;
}

bool IsFolder(const FSSpec& spec, FSRef* ref) {
    FSCatalogInfo info;
    return FSpMakeFSRef(&spec, ref) == noErr &&
           FSGetCatalogInfo(ref, kFSCatInfoNodeFlags, &info, nullptr, nullptr, nullptr) == noErr &&
           (info.nodeFlags & kFSNodeIsDirectoryMask);
}

// The item of that name inside a folder given by its reference.
bool ItemIn(const FSRef& folder, ConstStr255Param name, FSSpec* out) {
    FSCatalogInfo info;
    if (FSGetCatalogInfo(&folder, kFSCatInfoNodeID | kFSCatInfoVolume, &info, nullptr, nullptr,
                         nullptr) != noErr)
        return false;
    return FSMakeFSSpec(info.volume, int32_t(info.nodeID), name, out) == noErr;
}

bool SubfolderRef(const FSRef& folder, const char* relative, FSRef* out) {
    uint8_t path[kMaxPosixPath] = {0};
    if (FSRefMakePath(&folder, path, sizeof path) != noErr) return false;
    const std::string full = std::string(reinterpret_cast<const char*>(path)) + "/" + relative;
    Boolean isDirectory = false;
    return FSPathMakeRef(reinterpret_cast<const uint8_t*>(full.c_str()), out, &isDirectory) ==
               noErr &&
           isDirectory;
}

// The structure of a package folder; false when the package holds none.
bool StructureOfPackage(const FSSpec& package, const FSRef& packageRef, FSSpec* spec) {
    Str255 name;
    std::memcpy(name, package.name, size_t{package.name[0]} + 1);
    if (CFDictionaryRef list = LoadInfoPlist(package)) {
        Str255 bundleName;
        if (CopyInfoPlistString(list, CFSTR("CFBundleName"), bundleName) && bundleName[0] > 0)
            std::memcpy(name, bundleName, size_t{bundleName[0]} + 1);
        CFRelease(list);
    }
    if (name[0] + kPackageSuffix[0] > 255) return false;
    std::memcpy(name + 1 + name[0], kPackageSuffix + 1, kPackageSuffix[0]);
    name[0] = static_cast<unsigned char>(name[0] + kPackageSuffix[0]);
    FSRef folder;
    if (SubfolderRef(packageRef, "Contents/Database", &folder)) {
        FSSpec candidate;
        OSErr err = noErr;
        if (!ItemIn(folder, name, &candidate) || (FileTypeOf(candidate, &err), err != noErr))
            return false;
        *spec = candidate;
    } else if (SubfolderRef(packageRef, "Contents/Server Database", &folder)) {
        FSIterator iterator = nullptr;
        if (FSOpenIterator(&folder, kFSIterateFlat, &iterator) != noErr) return false;
        bool found = false;
        for (;;) {
            ItemCount got = 0;
            FSSpec item;
            if (FSGetCatalogInfoBulk(iterator, 1, &got, nullptr, kFSCatInfoNone, nullptr, nullptr,
                                     &item, nullptr) != noErr ||
                got == 0)
                break;
            if (EndsWith(item.name, kServerSuffix, false)) {
                *spec = item;
                found = true;
                break;
            }
        }
        FSCloseIterator(iterator);
        if (!found) return false;
    } else {
        return false;
    }
    // A companion resource file named like the structure with ".RSR".
    Str255 companion;
    std::memcpy(companion, spec->name, size_t{spec->name[0]} + 1);
    if (EndsWith(companion, kServerSuffix, false))
        companion[0] = static_cast<unsigned char>(companion[0] - 4);
    if (companion[0] + kLocalizedSuffix[0] <= 255) {
        std::memcpy(companion + 1 + companion[0], kLocalizedSuffix + 1, kLocalizedSuffix[0]);
        companion[0] = static_cast<unsigned char>(companion[0] + kLocalizedSuffix[0]);
        FSSpec rsr;
        if (FSMakeFSSpec(spec->vRefNum, spec->parID, companion, &rsr) == noErr)
            gStart.structureLocalizedFile = rsr;
    }
    return true;
}

// A POSIX path with its symbolic links resolved: the item's own real path when it is there and
// item is set (a link to a file stands for the file), else its folder's real path and its last
// name (no link at the name itself is followed); the text as given for a colon path or when the
// folder cannot be resolved.
std::string RealPathOf(const std::string& path, bool item) {
    if (path.empty() || (path[0] != '/' && path.find(':') != std::string::npos)) return path;
    char real[kMaxPosixPath];
    if (item && ::realpath(path.c_str(), real)) return real;
    const size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "."
                               : slash == 0               ? "/"
                                                          : path.substr(0, slash);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (name.empty() || !::realpath(folder.c_str(), real)) return path;
    const std::string base = real;
    return (base == "/" ? base : base + "/") + name;
}

// Whether path names an item that is there and is no regular file (a folder, a pipe, a socket,
// a device); the file's action is then reported with the cause.
bool RefusedAsSpecial(const std::string& path, FileAction action) {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0 || S_ISREG(st.st_mode)) return false;
    ReportFileFailure(action, path, notAFileErr);
    return true;
}

// Whether the file begins as a structure does (the header of its resource format).
bool HoldsStructureHeader(const FSSpec& spec) {
    int16_t ref = 0;
    if (FSpOpenDF(&spec, fsRdPerm, &ref) != noErr) return false;
    uint8_t bytes[kPseudoHeaderSize];
    int32_t count = kPseudoHeaderSize;
    const bool read = FSRead(ref, &count, bytes) == noErr && count == kPseudoHeaderSize;
    FSClose(ref);
    PseudoResFileHeader header;
    bool native = true;
    return read && LoadPseudoResFileHeader(bytes, &header, &native);
}

// Whether spec (at path) has a structure's file type; otherwise false with the cause reported:
// for a structure without its companion ("._" + its name, which holds its type), that the
// companion is missing.
bool HasStructureType(const FSSpec& spec, const std::string& path) {
    OSErr err = noErr;
    if (IsStructureType(FileTypeOf(spec, &err))) return true;
    const size_t slash = path.rfind('/');
    const std::string companion = slash == std::string::npos
                                      ? "._" + path
                                      : path.substr(0, slash + 1) + "._" + path.substr(slash + 1);
    struct stat st;
    const bool posix = path.find(':') == std::string::npos;
    if (posix && ::lstat(companion.c_str(), &st) != 0 && HoldsStructureHeader(spec)) {
        const std::string cause = "Not a structure file \"" + path + "\": its companion \"" +
                                  companion + "\", which holds its file type, is missing";
        ReportRunFailure(cause.c_str(), fnfErr);
        return false;
    }
    if (posix && ::lstat(companion.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        ReportFileFailure(FileAction::kOpenStructureCompanion, companion, notAFileErr);
        return false;
    }
    ReportPathFailure("Not a structure file", path, err != noErr ? err : -1);
    return false;
}

// The spec of the command line's structure path; false with the error when it names no file.
bool ResolveCommandLinePath(const std::string& path, FSSpec* spec, OSErr* err) {
    *err = MakeFSSpecFromPathText(path, spec);
    return *err == noErr;
}

} // namespace

void ClearPendingOpenDocument() {
    gStart.pendingOpenDocument = FSSpec{};
}

bool PosixPathToHfsPath(std::string* text) {
    if (!text || text->empty()) return false;
    std::string absolute = *text;
    if (absolute[0] != '/') {
        char cwd[kMaxPosixPath];
        if (!::getcwd(cwd, sizeof cwd)) return false;
        absolute = std::string(cwd) + "/" + absolute;
    }
    CFStringRef posix =
        CFStringCreateWithCString(kCFAllocatorDefault, absolute.c_str(), kCFStringEncodingUTF8);
    if (!posix) return false;
    CFURLRef url =
        CFURLCreateWithFileSystemPath(kCFAllocatorDefault, posix, kCFURLPOSIXPathStyle, false);
    CFRelease(posix);
    if (!url) return false;
    CFStringRef hfs = CFURLCopyFileSystemPath(url, kCFURLHFSPathStyle);
    CFRelease(url);
    if (!hfs) return false;
    char buffer[kMaxColonPathBytes];
    const bool ok = CFStringGetCString(hfs, buffer, sizeof buffer, kCFStringEncodingUTF8);
    CFRelease(hfs);
    if (!ok) return false;
    *text = buffer;
    return true;
}

OSErr MakeFSSpecFromPathText(const std::string& path, FSSpec* spec) {
    if (!spec || path.empty()) return paramErr;
    *spec = FSSpec{};
    const bool colon = path.find(':') != std::string::npos && path[0] != '/';
    if (colon) return MakeFSSpecFromPath(path.c_str(), spec, false);
    // A POSIX path goes to the file system as the bytes given; a name too long for the
    // FSSpec gets its stand-in.
    const OSErr err = FSPathMakeFSSpec(reinterpret_cast<const uint8_t*>(path.c_str()), spec);
    return err == dirNFErr ? OSErr(fnfErr) : err;
}

bool FindStructureOfDataFile(FSSpec* spec) {
    if (!spec) return false;
    std::string path;
    const bool read = ShellDatabase().ReadStructurePathOfDataFile(*spec, &path);
    gLastError = noErr;
    if (!read || path.empty()) return false;
    FSSpec structure;
    if (MakeFSSpecFromPathText(path, &structure) != noErr) return false;
    OSErr err = noErr;
    if (!IsStructureType(FileTypeOf(structure, &err))) return false;
    *spec = structure;
    return true;
}

// Whether a file of that FSSpec leaves room for its companion "._" + name (and, when
// companion is set, for "<name>.KzR" and its own "._"), or the cause in words.
bool NameHasRoomForCompanion(const FSSpec& file, bool companion, std::string* cause) {
    uint8_t path[kMaxPosixPath] = {0};
    if (FSpMakePath(&file, path, sizeof path) != noErr) {
        *cause = "its folder cannot be read";
        return false;
    }
    const std::string posix = reinterpret_cast<const char*>(path);
    const std::string name = posix.substr(posix.rfind('/') + 1);
    const size_t longest =
        companion ? std::max(name.size(), CompanionPath(name, kDataCompanionExtension).size())
                  : name.size();
    if (longest + 2 > kMaxFileNameBytes) {
        *cause = "the name is too long: with the companion's \"._\" it passes the " +
                 std::to_string(kMaxFileNameBytes) + " bytes of a file name";
        return false;
    }
    return true;
}

// Whether a new data file of that FSSpec can be made beside its companions, or the cause
// in words.
bool NewDataFileNameFits(const FSSpec& data, std::string* cause) {
    // No FSSpec: its folder is missing, which the compaction refuses, naming it. Whether
    // the structure can keep its path is the compaction's to tell.
    if (data.name[0] == 0) return true;
    return NameHasRoomForCompanion(data, true, cause);
}

namespace {

// Whether each segment path of the compaction can go into the new file's segment table (Mac
// characters, 255 at most, relative to the new file's folder); false with the failure
// reported. A path whose folder is missing is the compaction's to refuse.
bool SegmentPathsFit(const CompactionRequest& paths, const FSSpec& target) {
    for (const std::string& given : paths.segmentPaths) {
        FSSpec segment;
        const OSErr found = MakeFSSpecFromPathText(RealPathOf(given, false), &segment);
        // A segment in a missing folder has no FSSpec: the compaction refuses it.
        if ((found != noErr && found != fnfErr) || segment.name[0] == 0) continue;
        Str255 stored;
        std::string cause;
        if (!NameHasRoomForCompanion(segment, false, &cause)) {
            // cause says why
        } else if (!RelativePathToFolder(segment, FolderPathOfSpec(target), stored)) {
            cause = "the data file keeps its segments' paths in the Mac character set, in " +
                    std::to_string(kMaxFileNameBytes) +
                    " characters at most, which cannot hold this path";
        } else {
            continue;
        }
        const std::string text = "Cannot make the data segment \"" + given + "\": " + cause;
        ReportRunFailure(text.c_str(), bdNamErr);
        return false;
    }
    return true;
}

// The compaction's three paths and its segments resolved into the request; false with the
// failure reported.
bool ResolveCompaction(const CompactionRequest& paths, DatabaseRequest* request) {
    FSSpec structure, data, target;
    // Links stand for what they name; the new files go beside their folders' real paths.
    const std::string structurePath = RealPathOf(paths.structurePath, true);
    const std::string dataPath = RealPathOf(paths.dataPath, true);
    const std::string newDataPath = RealPathOf(paths.newDataPath, false);
    if (RefusedAsSpecial(structurePath, FileAction::kOpenStructure) ||
        RefusedAsSpecial(dataPath, FileAction::kOpenData))
        return false;
    OSErr err = MakeFSSpecFromPathText(structurePath, &structure);
    if (err != noErr) {
        ReportFileFailure(FileAction::kFindStructure, paths.structurePath, err);
        return false;
    }
    if (!HasStructureType(structure, structurePath)) return false;
    err = MakeFSSpecFromPathText(dataPath, &data);
    if (err != noErr) {
        ReportFileFailure(FileAction::kFindData, paths.dataPath, err);
        return false;
    }
    err = MakeFSSpecFromPathText(newDataPath, &target);
    // A folder of the path that is missing, or an item on it that is not a folder, is named as
    // such, before the name itself is looked at.
    if (err == fnfErr && PosixFolderMissing(paths.newDataPath)) err = dirNFErr;
    if (err != noErr && err != fnfErr) {
        ReportFileFailure(FileAction::kMakeNewData, paths.newDataPath, err);
        return false;
    }
    std::string cause;
    if (!NewDataFileNameFits(target, &cause)) {
        const std::string text =
            "Cannot make the new data file \"" + paths.newDataPath + "\": " + cause;
        ReportRunFailure(text.c_str(), bdNamErr);
        return false;
    }
    if (!SegmentPathsFit(paths, target)) return false;
    request->structure = structure;
    request->dataFile = data;
    request->compaction = true;
    request->paths = paths;
    for (std::string& segment : request->paths.segmentPaths)
        segment = RealPathOf(segment, false);
    request->newDataFile = target;
    return true;
}

// The structure path of the command line as the pending open-document file; false when it
// names no file (reported).
bool TakeStructurePathAsDocument(const RunRequest& run, bool* fromCommandLine) {
    if (gStart.pendingOpenDocument.name[0] != 0 || !run.structurePath) return true;
    FSSpec structure;
    OSErr err = noErr;
    // A link to the structure stands for it.
    const std::string path = RealPathOf(*run.structurePath, true);
    if (RefusedAsSpecial(path, FileAction::kOpenStructure)) return false;
    if (!ResolveCommandLinePath(path, &structure, &err)) {
        ReportFileFailure(FileAction::kFindStructure, *run.structurePath, err);
        return false;
    }
    gStart.pendingOpenDocument = structure;
    *fromCommandLine = true;
    return true;
}

} // namespace

StartChoice FindStructureFromCommandLine(const RunRequest& run, DatabaseRequest* request) {
    DatabaseRequest chosen;
    const int16_t answer = HandleCompactionCommandLine(run);
    if (answer == kCompactionRequestHandled) return StartChoice::kEnd;
    if (answer == kCompactionRequestStored) {
        if (!ResolveCompaction(run.compaction, &chosen)) return StartChoice::kEnd;
        if (request) *request = chosen;
        return StartChoice::kOpen;
    }
    // Not a compaction: the structure path of the command line stands for an open-document file.
    bool fromCommandLine = false;
    if (!TakeStructurePathAsDocument(run, &fromCommandLine)) return StartChoice::kEnd;
    if (gStart.pendingOpenDocument.name[0] == 0) return StartChoice::kDialog;
    const FSSpec pending = gStart.pendingOpenDocument;
    ClearPendingOpenDocument();
    OSErr err = noErr;
    const OSType type = FileTypeOf(pending, &err);
    if (IsStructureType(type)) {
        chosen.structure = pending;
        if (request) *request = chosen;
        return StartChoice::kOpen;
    }
    if (type == kDataFileType) {
        FSSpec structure = pending;
        if (FindStructureOfDataFile(&structure)) {
            chosen.structure = structure;
            chosen.dataFile = pending;
            if (request) *request = chosen;
            return StartChoice::kOpen;
        }
    }
    if (!fromCommandLine) return StartChoice::kDialog;
    if (type == kDataFileType)
        ReportPathFailure("No structure is recorded for the data file", PathOfSpec(pending),
                          err != noErr ? err : -1);
    else
        HasStructureType(pending, PathOfSpec(pending));
    return StartChoice::kEnd;
}

bool ChooseStructureByDialog(FSSpec* spec) {
    CloseSplashWindow();
    const unsigned char empty[1] = {0};
    FSSpec chosen{};
    if (!ShellDialogs().GetFileDialog(empty, kStructureFileSelector, &chosen)) return false;
    FSRef ref;
    if (IsFolder(chosen, &ref)) {
        if (!StructureOfPackage(chosen, ref, spec)) return false;
        return true;
    }
    OSErr err = noErr;
    if (FileTypeOf(chosen, &err) == kApplicationFileType) {
        const int16_t previous = CurResFile();
        SetResLoad(false);
        const int16_t fork = FSpOpenResFile(&chosen, fsRdPerm);
        SetResLoad(true);
        if (fork != -1 && fork != AppState().applicationResFileRef) {
            UseResFile(fork);
            const bool own = Get1Resource(kOwnStructureResType, kOwnStructureResId) != nullptr;
            CloseResFile(fork);
            UseResFile(previous);
            if (!own) {
                gLastError = -1;
                return false;
            }
        } else {
            UseResFile(previous);
        }
    }
    if (spec) *spec = chosen;
    return true;
}

bool ChooseAndOpenDatabase(const RunRequest& run, DatabaseRequest* request) {
    ++gStart.chooseAndOpenCount;
    DatabaseRequest chosen;
    ShellMaintenance().LoadToolsSettings();
    // The command line is read by the first call only; after it, a compaction or its usage
    // still opens no dialog.
    const StartChoice choice = gStart.chooseAndOpenCount == 1
                                   ? FindStructureFromCommandLine(run, &chosen)
                               : run.mode != RunMode::kOpen ? StartChoice::kEnd
                                                            : StartChoice::kDialog;
    bool stop = choice == StartChoice::kEnd;
    auto noUser = [] {
        return AppState().databaseOpen &&
               (!gCurrentProcessRecord || !gCurrentProcessRecord->securityToken);
    };
    if (choice == StartChoice::kOpen) {
        ShellDatabase().OpenStructure(chosen);
        if (noUser()) stop = true;
        if (!AppState().databaseOpen) ReportOpenFailure(chosen.structure);
    } else if (choice == StartChoice::kDialog) {
        for (;;) {
            chosen = DatabaseRequest{};
            if (!ChooseStructureByDialog(&chosen.structure)) {
                if (!AppState().databaseOpen)
                    ReportRunFailure("No structure file was chosen", kUserCanceled);
                break;
            }
            ShellDatabase().OpenStructure(chosen);
            if (noUser()) stop = true;
            if (AppState().databaseOpen || stop) break;
        }
    }
    if (stop && AppState().databaseOpen && noUser())
        ReportPathFailure("Nobody is logged in to the structure", PathOfSpec(chosen.structure), -1);
    if (request) *request = chosen;
    return AppState().databaseOpen && !stop;
}

namespace {

// The database chosen and opened, then the session on it. Its own function: the first
// process's body never returns, so what it holds on its stack would never be released.
void OpenDatabaseAndRunSession() {
    // The run's request, kept by start-up: the first process's body takes no arguments.
    DatabaseRequest request;
    if (ChooseAndOpenDatabase(KeptRunRequest(), &request))
        ShellMaintenance().MaintenanceEventLoop(request);
}

} // namespace

void FirstProcessMain() {
    taskuser* record = gCurrentProcessRecord;
    if (record) {
        record->startPending = 0;
        record->currentFormWindow = ToRef32(gHiddenMainWindow);
    }
    SetSavedGlobalPointer(SavedGlobal::kCurrentFormWindow, gHiddenMainWindow);
    YieldNow();
    CloseSplashWindow();
    OpenDatabaseAndRunSession();
    SetProcessMenuBar(GetCurrentProcessSlot(), nullptr);
    AppState().shuttingDown = true;
    if (gToolBar) gToolBar->CloseWindow();
    ShellDatabase().FlushDatabaseCache(false);
    AppState().firstProcessDone = true;
    if (gCurrentProcessRecord) CloseProcessRecord(gCurrentProcessRecord->processNumber);
    EndCurrentProcess();
}

void ResetStartFiles() {
    gStart.pendingOpenDocument = FSSpec{};
    gStart.structureLocalizedFile = FSSpec{};
    gStart.chooseAndOpenCount = 0;
}
