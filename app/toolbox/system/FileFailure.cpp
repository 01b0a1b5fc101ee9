/*
 * Records what went wrong with a file and words it as one line built from string-list items.
 * MakeFileFailure stores the action, path, part and code; the wording comes later, when
 * FileFailureLine calls FileFailureCause. For a missing item the cause is then worked out by
 * looking at the disk, so it tells the state of the folders at that moment, not at the moment of
 * the failure.
 */
#include "toolbox/system/FileFailure.h"

#include <kzmac/Files.h>
#include <kzmac/Resources.h>
#include <sys/stat.h>

#include <cstdio>

namespace {

// Items of the causes.
constexpr int16_t kCauseMissing = 21;
// The texts of this item and the next are filled through ItemWith, with the quoted folder in place
// of ^0.
constexpr int16_t kCauseMissingFolder = 22;
constexpr int16_t kCauseNotFolder = 23;
constexpr int16_t kCausePermission = 24;
constexpr int16_t kCauseReadOnlyVolume = 25;
constexpr int16_t kCauseDiskFull = 26;
constexpr int16_t kCauseLocked = 27;
constexpr int16_t kCauseBusy = 28;
constexpr int16_t kCauseInputOutput = 29;
constexpr int16_t kCauseMemory = 30;
constexpr int16_t kCauseBadName = 31;
constexpr int16_t kCauseDamaged = 32;
constexpr int16_t kCauseEndsInside = 33;
constexpr int16_t kCausePartDamaged = 34;
constexpr int16_t kCauseNotRegularFile = 35;
constexpr int16_t kCauseSystem = 36;

std::string Item(int16_t item) {
    // A Pascal string: byte 0 holds the length and the characters start at byte 1. Zeroed, it
    // reads as empty if nothing is stored.
    Str255 text = {0};
    GetIndString(text, kFileFailureList, item);
    return std::string(reinterpret_cast<const char*>(text + 1), text[0]);
}

// The item's text with ^0 replaced by value.
std::string ItemWith(int16_t item, const std::string& value) {
    std::string text = Item(item);
    // Only the first ^0 is replaced; a text without one is returned as it stands.
    const size_t at = text.find("^0");
    if (at != std::string::npos) text.replace(at, 2, value);
    return text;
}

std::string Quoted(const std::string& text) {
    return "\"" + text + "\"";
}

// The path without its last component ("" for a bare name, "/" for one at the root).
std::string ParentOf(const std::string& path) {
    size_t end = path.size();
    // Trailing slashes do not count as a component: "/a/b/" is cut to "/a/b", whose last slash is
    // at 2, which gives "/a". The root is its own parent, so loops that climb must stop at "/"
    // themselves.
    while (end > 1 && path[end - 1] == '/')
        --end;
    const size_t slash = path.rfind('/', end - 1);
    if (slash == std::string::npos) return std::string();
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

// For a file that could not be found: the words of the first folder of its path that is
// missing, or of the item on its path that is not a folder; "it does not exist" when its folder
// is there.
std::string MissingCause(const std::string& path) {
    std::string missing;
    // Climbs from the nearest folder upwards, overwriting missing each time, so the topmost
    // missing folder remains. For "/a/b/c/f" with only "/a" present, it holds "/a/b/c", then
    // "/a/b", and stops at "/a".
    for (std::string folder = ParentOf(path); !folder.empty(); folder = ParentOf(folder)) {
        struct stat st;
        if (::stat(folder.c_str(), &st) == 0) {
            if (!S_ISDIR(st.st_mode)) return ItemWith(kCauseNotFolder, Quoted(folder));
            break;
        }
        missing = folder;
        if (folder == "/") break;
    }
    if (!missing.empty()) return ItemWith(kCauseMissingFolder, Quoted(missing));
    struct stat st;
    // Reached when no folder was found missing. The item itself may exist and still be, say, a
    // folder where a file was expected.
    if (!path.empty() && ::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode))
        return Item(kCauseNotRegularFile);
    return Item(kCauseMissing);
}

// The words of a code of the file system or memory; 0 when the code is none of them.
int16_t SystemCauseItem(OSErr code) {
    switch (code) {
    case fnfErr:
    case dirNFErr:
    case nsvErr:
        return kCauseMissing;
    case permErr:
    case wrPermErr:
    case afpAccessDenied:
        return kCausePermission;
    case wPrErr:
    case vLckdErr:
        return kCauseReadOnlyVolume;
    case dskFulErr:
        return kCauseDiskFull;
    case fLckdErr:
        return kCauseLocked;
    case fBsyErr:
        return kCauseBusy;
    case ioErr:
        return kCauseInputOutput;
    case memFullErr:
        return kCauseMemory;
    case bdNamErr:
        return kCauseBadName;
    case notAFileErr:
        return kCauseNotRegularFile;
    // eofErr ends up here too, which lets FileFailureCause word it by the damaged part.
    default:
        return 0;
    }
}

} // namespace

bool PosixFolderMissing(const std::string& path) {
    // A colon without a leading slash marks a path that is not POSIX, which stat could not judge,
    // so it is not reported as missing.
    if (path.empty() || (path[0] != '/' && path.find(':') != std::string::npos)) return false;
    std::string folder = ParentOf(path);
    // A bare name lies in the current directory.
    if (folder.empty()) folder = ".";
    struct stat st;
    return ::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode);
}

std::string FileFailurePath(const FSSpec& spec) {
    const std::string name(reinterpret_cast<const char*>(spec.name + 1), spec.name[0]);
    uint8_t path[4096] = {0};
    if (FSpMakePath(&spec, path, sizeof path) == noErr) return reinterpret_cast<const char*>(path);
    FSSpec folder;
    // An empty name makes FSMakeFSSpec describe the folder parID itself, whose path can be had
    // even when the file does not exist.
    const unsigned char none[1] = {0};
    if (FSMakeFSSpec(spec.vRefNum, spec.parID, none, &folder) == noErr &&
        FSpMakePath(&folder, path, sizeof path) == noErr) {
        std::string text = reinterpret_cast<const char*>(path);
        // The root's path already ends in a slash, so none is added there.
        if (text.empty() || text.back() != '/') text += '/';
        return text + name;
    }
    return name;
}

FileFailure MakeFileFailure(FileAction action, const FSSpec& spec, OSErr code, FilePart part) {
    FileFailure failure;
    // fCause keeps its default kFromCode; a caller with a more exact cause sets it afterwards.
    failure.fAction = action;
    failure.fPath = FileFailurePath(spec);
    failure.fPart = part;
    failure.fCode = code;
    return failure;
}

std::string FileFailureCause(const FileFailure& failure) {
    // The order decides: a file system code wins over a given cause, and that over the part. An
    // ioErr found in the header is thus told as item 29, while eofErr with kHeader gives item 33
    // with the text of item 41 filled in.
    const int16_t system = SystemCauseItem(failure.fCode);
    if (system == kCauseMissing) return MissingCause(failure.fPath);
    if (system != 0) return Item(system);
    // The enum values are themselves item numbers of the list, so the cast needs no table.
    if (failure.fCause != FileCause::kFromCode) return Item(int16_t(failure.fCause));
    if (failure.fPart != FilePart::kNone) {
        const std::string part = Item(int16_t(failure.fPart));
        return ItemWith(failure.fCode == eofErr ? kCauseEndsInside : kCausePartDamaged, part);
    }
    if (failure.fCode == eofErr) return Item(kCauseDamaged);
    return Item(kCauseSystem);
}

std::string FileFailureLine(const FileFailure& failure) {
    std::string line = Item(int16_t(failure.fAction));
    if (!failure.fPath.empty()) line += " " + Quoted(failure.fPath);
    line += ": " + FileFailureCause(failure);
    // Large enough for every 16-bit code: " (error -32768)" takes 15 characters and the
    // terminator.
    char code[32];
    std::snprintf(code, sizeof code, " (error %d)", int(failure.fCode));
    return line + code;
}
