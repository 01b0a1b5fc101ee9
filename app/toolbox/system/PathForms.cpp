/*
 * Converts between FSSpec, FSRef, colon paths and POSIX paths, and cuts names and parents out of
 * path texts. An item that exists goes through its FSRef and a CFURL; one that does not is
 * described by its parent folder plus the name in its FSSpec. Colon texts that CFURL cannot
 * resolve are rewritten as POSIX paths, which needs the startup volume's name, the state shared
 * between calls. Names are joined as UTF-16 units, and functions that build such strings turn
 * exceptions into a failure result.
 */
#include "toolbox/system/PathForms.h"

#include <kzmac/CFDate.h>
#include <kzmac/CFString.h>
#include <kzmac/CFURL.h>
#include <kzmac/PathNames.h>

#include <cstring>
#include <string>
#include <vector>

#include "toolbox/core/StringScratch.h"
#include "toolbox/core/VDate.h"
#include "toolbox/core/VScalar.h"
#include "toolbox/core/VString.h"
#include "toolbox/system/SystemVersion.h"

namespace {

constexpr int32_t kMaxPascalChars = 255;
constexpr int32_t kMaxSpecNameChars = 63;
// Bounds the walk up the catalog should a parent chain ever loop.
constexpr int32_t kMaxFolderDepth = 4096;
// Put before a path on another volume: "Disk2:a" becomes ":Volumes:Disk2:a" and then
// "/Volumes/Disk2/a".
constexpr char kVolumesPrefix[] = ":Volumes:";

using Units = std::u16string;

// The startup volume's name, learnt at the first conversion through a POSIX path.
struct {
    Str255 name = {0};
    bool known = false;
} gStartupVolume;

// Only a success is remembered. After a failure the empty name is returned, which matches no path,
// and the next call tries again.
const uint8_t* StartupVolumeName() {
    if (gStartupVolume.known) return gStartupVolume.name;
    FSRef root;
    FSSpec spec;
    if (FSPathMakeRef(reinterpret_cast<const uint8_t*>("/"), &root, nullptr) != noErr ||
        FSGetCatalogInfo(&root, kFSCatInfoNone, nullptr, nullptr, &spec, nullptr) != noErr)
        return gStartupVolume.name;
    // The name is read into a local buffer and copied on success, so a failed call cannot leave
    // half a name in the shared one.
    Str255 name = {0};
    HParamBlockRec pb;
    std::memset(&pb, 0, sizeof pb);
    pb.volumeParam.ioNamePtr = name;
    // The volume index stays 0 from the memset, which makes the call go by this reference number.
    pb.volumeParam.ioVRefNum = spec.vRefNum;
    if (PBHGetVInfoSync(&pb) != noErr || name[0] == 0) return gStartupVolume.name;
    std::memcpy(gStartupVolume.name, name, sizeof name);
    gStartupVolume.known = true;
    return gStartupVolume.name;
}

bool IsDotName(const std::string& name) {
    return name == "." || name == "..";
}

// The POSIX form of a colon text whose leading ':' (if any) stands for the start: each name's
// '/' becomes ':', each ':' a '/'. Empty names inside the text (a colon path's way to climb)
// and "." or ".." are refused, so the result never leaves the folders the text names.
bool ColonTextToPosix(const std::string& colon, std::string& posix) {
    posix.clear();
    if (colon.empty()) return false;
    size_t at = 0;
    // A leading ':' gives an absolute result, no leading ':' a relative one. ":Users:a/b:" becomes
    // "/Users/a:b", and ":" alone becomes "/".
    const bool rooted = colon[0] == ':';
    if (rooted) {
        posix = "/";
        at = 1;
    }
    bool first = true;
    while (at < colon.size()) {
        // A final ':' puts the position at the end of the text and stops the loop, so it does not
        // count as an empty name, whereas "a::b" does and is refused.
        const size_t end = colon.find(':', at);
        std::string name = colon.substr(at, end == std::string::npos ? end : end - at);
        if (name.empty() || IsDotName(name)) return false;
        // The colon was the separator here and cannot be part of a name, so a '/' inside a name
        // can take it over without ambiguity.
        for (char& c : name)
            if (c == '/') c = ':';
        if (!first) posix += '/';
        posix += name;
        first = false;
        if (end == std::string::npos) break;
        at = end + 1;
    }
    // A trailing ':' only marks a folder.
    if (posix.size() > 1 && posix.back() == '/') posix.pop_back();
    return !posix.empty();
}

// The caller releases the result, which may be null.
CFStringRef NewCFString(const Units& units) {
    return CFStringCreateWithCharacters(nullptr, reinterpret_cast<const UniChar*>(units.data()),
                                        static_cast<CFIndex>(units.size()));
}

// Null answers false, so callers can hand over the result of a create or copy call unchecked. It
// does not release the string.
bool UnitsOfCFString(CFStringRef cf, Units& out) {
    if (!cf) return false;
    const CFIndex n = CFStringGetLength(cf);
    out.assign(static_cast<size_t>(n), u'\0');
    if (n > 0) CFStringGetCharacters(cf, CFRange{0, n}, reinterpret_cast<UniChar*>(out.data()));
    return true;
}

// A length-byte name in the system encoding as UTF-16.
bool UnitsOfPascal(const uint8_t* pascal, Units& out) {
    CFStringRef cf = CFStringCreateWithPascalString(nullptr, pascal, CFStringGetSystemEncoding());
    const bool ok = UnitsOfCFString(cf, out);
    if (cf) CFRelease(cf);
    return ok;
}

// A catalog name as the system encoding gives it back; a name that encoding cannot hold
// stays as the catalog has it.
Units CatalogName(const HFSUniStr255& name) {
    // The name is taken to the system encoding and back, so that it has the same form as a name
    // read from an FSSpec by UnitsOfPascal and the two can stand in one path. If either step
    // fails, the catalog's own units are kept.
    Units units(reinterpret_cast<const char16_t*>(name.unicode), name.length);
    CFStringRef cf = NewCFString(units);
    if (!cf) return units;
    Str255 pascal = {0};
    Units back;
    if (CFStringGetPascalString(cf, pascal, sizeof pascal, CFStringGetSystemEncoding()) &&
        UnitsOfPascal(pascal, back))
        units = back;
    CFRelease(cf);
    return units;
}

// Sets out in normalisation form C.
bool SetFromUnits(VString& out, const Units& units) {
    CFStringRef cf = NewCFString(units);
    if (!cf) return false;
    const bool ok = out.FromCFString(cf);
    CFRelease(cf);
    return ok;
}

bool CopyURLPath(const FSRef& ref, VString& out, CFURLPathStyle style) {
    // Cleared before the first step that can fail, so an early failure does not leave an old path
    // behind.
    out.ClearChars(false);
    CFURLRef url = CFURLCreateFromFSRef(nullptr, &ref);
    if (!url) return false;
    CFStringRef path = CFURLCopyFileSystemPath(url, style);
    CFRelease(url);
    if (!path) return false;
    const bool ok = out.FromCFString(path);
    CFRelease(path);
    return ok;
}

// The name of an FSSpec as it stands, checked: a name longer than the record holds,
// or one with ':', is not a name of one item.
OSErr SpecName(const FSSpec& spec, Units& name) {
    if (spec.name[0] > kMaxSpecNameChars) return bdNamErr;
    for (int i = 1; i <= spec.name[0]; ++i)
        if (spec.name[i] == ':') return bdNamErr;
    if (!UnitsOfPascal(spec.name, name)) return bdNamErr;
    return noErr;
}

bool IsDotUnits(const Units& name) {
    return name == u"." || name == u"..";
}

// The catalog names of a walk up from an item, the item's first, each as the system encoding
// gives it back.
struct NamesUp {
    std::vector<Units> names;
    static void Add(const HFSUniStr255* name, void* refCon) {
        static_cast<NamesUp*>(refCon)->names.push_back(CatalogName(*name));
    }
};

// Builds the full colon path of an item from its FSSpec, whether or not the item exists, by
// walking up from it and putting each folder's name in front.
OSErr BuildItemPath(const FSSpec& spec, Units& path) {
    path.clear();
    // The path starts as the FSSpec's own name, which is what stays when the item is missing.
    OSErr err = SpecName(spec, path);
    if (err != noErr) return err;
    // The walk starts at the item when it is there, at its folder when it is not (the item then
    // named by its FSSpec).
    FSRef start;
    err = FSpMakeFSRef(&spec, &start);
    const bool found = err == noErr;
    // Only a missing item falls back to its folder; other errors are returned as they are. The
    // name must then be a real one, as it is joined to the path without the file system having
    // confirmed it.
    if (err == fnfErr) {
        if (path.empty() || IsDotUnits(path)) return bdNamErr;
        FSSpec parent;
        // With a null name, the parent ID itself is looked up, giving the folder's own FSSpec.
        err = FSMakeFSSpec(spec.vRefNum, spec.parID, nullptr, &parent);
        if (err == noErr) err = FSpMakeFSRef(&parent, &start);
        if (err != noErr) return err;
    } else if (err != noErr) {
        return err;
    }
    // Every name of the walk from one look-up of where it starts, not one of each folder.
    NamesUp up;
    err = KzGetCatalogNamesUp(&start, NamesUp::Add, &up);
    if (err != noErr) return err;
    size_t k = 0;
    // For an item that was found, the first name of the walk is its own and replaces the one from
    // the FSSpec; k then skips it. For a missing item the walk begins with the folder, so k stays
    // 0.
    if (found && !up.names.empty()) path = up.names[k++];
    // Too deep a chain is an error rather than a shortened path, which would name something else.
    if (up.names.size() - k > size_t(kMaxFolderDepth)) return dirNFErr;
    // Names come from the item upward, so each goes in front: c.txt, Docs, Disk grow to
    // "Docs:c.txt" and then "Disk:Docs:c.txt".
    for (; k < up.names.size(); ++k)
        path = up.names[k] + u":" + path;
    return noErr;
}

} // namespace

// Tries the path as a CFURL first, then through its POSIX form. The second try needs the text to
// fit a Pascal string in the system encoding, so a longer or unencodable path has just the first.
bool HFSPathToFSRef(const VString& path, FSRef* ref) {
    try {
        // A clipped path would name some other item.
        if (!ref || path.GetLength() <= 0 || path.GetLength() > kMaxURLPathUnits) return false;
        CFStringRef text = path.CreateCFString();
        if (!text) return false;
        bool found = false;
        Str255 pascal = {0};
        bool asPascal = false;
        if (CFStringGetLength(text) > 0) {
            if (CFURLRef url =
                    CFURLCreateWithFileSystemPath(nullptr, text, kCFURLHFSPathStyle, false)) {
                found = CFURLGetFSRef(url, ref);
                CFRelease(url);
            }
            if (!found)
                asPascal = CFStringGetPascalString(text, pascal, sizeof pascal,
                                                   CFStringGetSystemEncoding());
        }
        // Both tries read the text, the second through its Pascal copy, so it is released after
        // that copy is made.
        CFRelease(text);
        if (found) return true;
        return asPascal && HFSPathToFSRefByPosix(pascal, ref, nullptr);
    } catch (...) {
        return false;
    }
}

// Resolves a colon path by rewriting it as POSIX. isFolder may be null and is written on success
// alone.
bool HFSPathToFSRefByPosix(const uint8_t* path, FSRef* ref, bool* isFolder) {
    try {
        if (!path || path[0] == 0) return false;
        if (GetSystemVersion() < kFirstPosixSystemVersion) return false;
        const uint8_t* volume = StartupVolumeName();
        std::string text(reinterpret_cast<const char*>(path + 1), path[0]);
        // A zero byte would end the C string early and make the path name another item.
        if (text.find('\0') != std::string::npos) return false;
        const size_t volumeLength = volume[0];
        // The volume's name must be the whole first name: "Disk2:" is not on "Disk".
        const bool onStartup =
            volumeLength > 0 &&
            text.compare(0, volumeLength, reinterpret_cast<const char*>(volume + 1),
                         volumeLength) == 0 &&
            (text.size() == volumeLength || text[volumeLength] == ':');
        const size_t firstColon = text.find(':');
        std::string colon;
        bool relative = false;
        // The three cases: ":a:b" is relative and becomes "a/b"; with the startup volume "Disk",
        // "Disk:a:b" becomes "/a/b" and "Disk" alone "/"; another volume's path goes under
        // "/Volumes/".
        if (firstColon == 0) {
            colon = text.substr(1);
            relative = true;
        } else if (onStartup) {
            colon = firstColon == std::string::npos ? ":" : text.substr(firstColon);
        } else {
            colon = kVolumesPrefix + text;
        }
        std::string posixMac;
        if (!ColonTextToPosix(colon, posixMac)) return false;
        // "::a" loses one colon and would come out as "/a", so a climb from the current folder
        // would turn into an absolute path. It is refused instead.
        if (relative && posixMac[0] == '/') return false;
        // The bytes are still in the system encoding, while FSPathMakeRef takes UTF-8, hence the
        // way through a CFString.
        CFStringRef cf = CFStringCreateWithBytes(
            nullptr, reinterpret_cast<const uint8_t*>(posixMac.data()),
            static_cast<CFIndex>(posixMac.size()), CFStringGetSystemEncoding(), false);
        if (!cf) return false;
        char buffer[kPosixPathBufferBytes] = {0};
        const bool fits = CFStringGetCString(cf, buffer, sizeof buffer, kCFStringEncodingUTF8);
        CFRelease(cf);
        // A path too long for the buffer fails here instead of being cut to another item's path.
        if (!fits) return false;
        Boolean folder = false;
        if (FSPathMakeRef(reinterpret_cast<const uint8_t*>(buffer), ref, &folder) != noErr)
            return false;
        if (isFolder) *isFolder = folder != 0;
        return true;
    } catch (...) {
        return false;
    }
}

bool FSRefToHFSPath(const FSRef& ref, VString& out) {
    return CopyURLPath(ref, out, kCFURLHFSPathStyle);
}

bool FSRefToPosixPath(const FSRef& ref, VString& out) {
    return CopyURLPath(ref, out, kCFURLPOSIXPathStyle);
}

bool FSSpecToFSRef(const FSSpec& spec, FSRef* ref) {
    return ref && FSpMakeFSRef(&spec, ref) == noErr;
}

// Gives the whole colon path, not just the last name. The output is cleared on each failure, and
// an exception is reported as memFullErr.
OSErr GetItemNameFromFSSpec(const FSSpec& spec, VString& out) {
    try {
        Units path;
        OSErr err = BuildItemPath(spec, path);
        if (err == noErr && !SetFromUnits(out, path)) err = memFullErr;
        if (err != noErr) out.ClearChars(false);
        return err;
    } catch (...) {
        out.ClearChars(false);
        return memFullErr;
    }
}

bool FSSpecToHFSPath(const FSSpec& spec, VString& out) {
    FSRef ref;
    // The walk up the catalog is left for an item that has no FSRef, which includes one not
    // created yet.
    if (FSpMakeFSRef(&spec, &ref) == noErr) return FSRefToHFSPath(ref, out);
    return GetItemNameFromFSSpec(spec, out) == noErr;
}

bool FSSpecToPosixPath(const FSSpec& spec, VString& out) {
    try {
        FSRef ref;
        if (FSpMakeFSRef(&spec, &ref) == noErr) return FSRefToPosixPath(ref, out);
        out.ClearChars(false);
        Units name;
        // A missing item's name is appended unconfirmed, so an empty or dot name, which would
        // stand for a folder, is refused.
        if (SpecName(spec, name) != noErr || name.empty() || IsDotUnits(name)) return false;
        // A '/' in a Mac name is written ':' in a POSIX path: "a/b" in /Users becomes
        // "/Users/a:b".
        for (char16_t& c : name)
            if (c == u'/') c = u':';
        FSSpec parentSpec;
        FSRef parent;
        if (FSMakeFSSpec(spec.vRefNum, spec.parID, nullptr, &parentSpec) != noErr ||
            FSpMakeFSRef(&parentSpec, &parent) != noErr)
            return false;
        CFURLRef url = CFURLCreateFromFSRef(nullptr, &parent);
        if (!url) return false;
        CFStringRef folder = CFURLCopyFileSystemPath(url, kCFURLPOSIXPathStyle);
        CFRelease(url);
        Units path;
        const bool ok = UnitsOfCFString(folder, path);
        if (folder) CFRelease(folder);
        if (!ok) return false;
        // The root path already ends in its slash; adding another would give "//name".
        if (path != u"/") path += u'/';
        path += name;
        return SetFromUnits(out, path);
    } catch (...) {
        out.ClearChars(false);
        return false;
    }
}

// Takes the text after the last ':'. "Disk:Docs:" gives "Docs" when the trailing colon is ignored
// and an empty name when it is not; one such colon is dropped at most. The path is copied out
// before the output is written, so both may be the same string.
void GetLastPathComponent(const VString& path, VString& out, bool ignoreTrailingColon) {
    const int32_t length = path.GetLength();
    ScratchBuffer<UniChar, kLastComponentStackUnits> units(length > 0 ? length : 0);
    if (length <= 0 || !units.Data()) {
        out.ClearChars(false);
        return;
    }
    int32_t counted = path.ToUniBlock(units.Data(), 0, length, nullptr);
    if (ignoreTrailingColon && counted > 0 && units.Data()[counted - 1] == ':') --counted;
    int32_t start = counted;
    while (start > 0 && units.Data()[start - 1] != ':')
        --start;
    if (!out.SetFromUniBlock(units.Data(), start, counted - start, nullptr)) out.ClearChars(false);
}

void GetNameFromPath(const VString& path, VString& out) {
    const int32_t length = path.GetLength();
    // Character positions count from 1 here, so the length is the position of the last character.
    GetLastPathComponent(path, out, length > 0 && path.GetUniChar(length) == ':');
}

// A separator kind other than colon or slash means the backslash.
void GetParentPath(const VString& path, VString& out, int32_t separatorKind) {
    const UniChar separator = separatorKind == kColonSeparator   ? ':'
                              : separatorKind == kSlashSeparator ? '/'
                                                                 : '\\';
    const int32_t length = path.GetLength();
    ScratchBuffer<UniChar, kLastComponentStackUnits> units(length > 0 ? length : 0);
    if (length <= 0 || !units.Data()) {
        out.ClearChars(false);
        return;
    }
    const int32_t count = path.ToUniBlock(units.Data(), 0, length, nullptr);
    int32_t keep = count;
    // The scan starts one before the last unit, so a trailing separator is not taken for the
    // split: "/a/b/" is cut at index 2 and gives "/a". When the only separator found is the first
    // character, or there is none, the whole path is returned.
    for (int32_t i = count - 2; i >= 0; --i) {
        if (units.Data()[i] != separator) continue;
        if (i > 0) keep = i;
        break;
    }
    if (!out.SetFromUniBlock(units.Data(), 0, keep, nullptr)) out.ClearChars(false);
}

// Asks for the node flags alone, enough to prove the item is there. isFolder may be null and is
// left as it was when the item is not found.
bool FSRefExists(const FSRef& ref, bool* isFolder) {
    FSCatalogInfo info;
    if (FSGetCatalogInfo(&ref, kFSCatInfoNodeFlags, &info, nullptr, nullptr, nullptr) != noErr)
        return false;
    if (isFolder) *isFolder = (info.nodeFlags & kFSNodeIsDirectoryMask) != 0;
    return true;
}

// Returns the long date-time in seconds, or 0 when the date cannot be converted, in which case
// date and time are not written. localTime affects those two outputs, not the returned value.
int64_t UTCDateTimeToDateAndTime(const UTCDateTime& catalogDate, VDate* date, VHour* time,
                                 bool localTime) {
    CFAbsoluteTime at = 0;
    LongDateTime seconds = 0;
    if (UCConvertUTCDateTimeToCFAbsoluteTime(&catalogDate, &at) != noErr ||
        UCConvertCFAbsoluteTimeToLongDateTime(at, &seconds) != noErr)
        return 0;
    if (date || time) {
        // A null zone makes the calendar fields come out in GMT. The copied zone must be released,
        // but null must not be passed to CFRelease.
        CFTimeZoneRef zone = localTime ? CFTimeZoneCopySystem() : nullptr;
        const CFGregorianDate g = CFAbsoluteTimeGetGregorianDate(at, zone);
        if (zone) CFRelease(zone);
        if (date)
            date->FromDate(DateRecord{g.day, g.month, static_cast<int16_t>(g.year)},
                           kCurrentElement);
        // The time is seconds since midnight with the fraction dropped: 13:45:30.7 gives 46800 +
        // 2700 + 30 = 49530.
        if (time)
            time->FromHour(g.hour * 3600 + g.minute * 60 + static_cast<int32_t>(g.second),
                           kCurrentElement);
    }
    return seconds;
}
