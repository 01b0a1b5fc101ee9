#include "dbfiles/DatabasePaths.h"

#include <kzmac/PathNames.h>
#include <kzmac/Resources.h>
#include <kzmac/Script.h>
#include <kzmac/TextUtils.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "storage/StorageErrors.h"
#include "toolbox/system/ResourceForkHelpers.h"

namespace {

// A name of a colon path holds at most this many characters (Mac Roman, one byte each).
constexpr size_t kMaxPathName = 255;
// The scan for an extension looks at this many characters from the end.
constexpr size_t kExtensionScan = 4;

// The volume and node of an item.
OSErr FolderIds(const FSRef& ref, FSVolumeRefNum* volume, uint32_t* node) {
    FSCatalogInfo info;
    OSErr err = FSGetCatalogInfo(&ref, kFSCatInfoVolume | kFSCatInfoNodeID, &info, nullptr, nullptr,
                                 nullptr);
    if (err != noErr) return err;
    *volume = info.volume;
    *node = info.nodeID;
    return noErr;
}

// The folder that the names of a colon path from at on lead to from the folder ref, looked up one
// name at a time, so that a name in another case or form than its on-disk name finds it.
OSErr WalkColonPathNames(const std::string& folder, size_t at, FSRef* ref) {
    while (at < folder.size()) {
        const size_t end = folder.find(':', at);
        const std::string name = folder.substr(at, end - at);
        // An empty name would climb to the parent: not a path of ours.
        if (name.empty() || name.size() > kMaxPathName) return bdNamErr;
        FSVolumeRefNum volume = 0;
        uint32_t node = 0;
        OSErr err = FolderIds(*ref, &volume, &node);
        if (err != noErr) return err;
        Str255 pascal;
        PStringOfText(name, pascal);
        FSSpec spec;
        err = FSMakeFSSpec(volume, static_cast<int32_t>(node), pascal, &spec);
        if (err == fnfErr) return dirNFErr;
        if (err == noErr) err = FSpMakeFSRef(&spec, ref);
        if (err != noErr) return err;
        at = end + 1;
    }
    return noErr;
}

// The folder a colon path ending in ":" names, every name reaching the file system whole (also one
// longer than an FSSpec holds, or a stand-in of one). A path beginning with ":" starts in
// the current folder; any other begins with its volume's name. Names that are their on-disk names
// exactly (the common case) are checked in one pass; any other path is looked up name by name.
OSErr FolderOfColonPath(const std::string& folder, FSRef* ref) {
    if (folder.empty() || folder.back() != ':') return bdNamErr;
    size_t at = 0;
    if (folder[0] == ':') {
        if (FSPathMakeRef(reinterpret_cast<const uint8_t*>("."), ref, nullptr) != noErr)
            return fnfErr;
        at = 1;
    } else {
        // The volume of that name, and its root folder.
        const size_t end = folder.find(':');
        if (end > kMaxPathName) return bdNamErr;
        Str255 name;
        PStringOfText(folder.substr(0, end), name);
        FSVolumeRefNum volume = 0;
        FSSpec root;
        if (KzVolumeOfName(name, &volume) != noErr ||
            FSMakeFSSpec(volume, fsRtDirID, nullptr, &root) != noErr ||
            FSpMakeFSRef(&root, ref) != noErr)
            return fnfErr;
        at = end + 1;
    }
    // A name that is no name (empty, which would climb to the parent, or too long) is refused
    // by the walk, where the names before it have been looked up.
    std::vector<std::array<unsigned char, 256>> names;
    bool plain = true;
    for (size_t from = at; plain && from < folder.size();) {
        const size_t end = folder.find(':', from);
        plain = end != from && end - from <= kMaxPathName;
        if (plain) PStringOfText(folder.substr(from, end - from), names.emplace_back().data());
        from = end + 1;
    }
    std::vector<const unsigned char*> pointers;
    for (const auto& name : names)
        pointers.push_back(name.data());
    FSRef exact;
    if (plain && KzFolderOfExactNames(ref, pointers.data(), static_cast<uint32_t>(pointers.size()),
                                      &exact) == noErr) {
        *ref = exact;
        return noErr;
    }
    return WalkColonPathNames(folder, at, ref);
}

// The file spec of a name in the folder that a colon path names.
OSErr SpecInFolder(const std::string& folder, const std::string& name, FSSpec* out) {
    if (name.empty() || name.size() > kMaxPathName) return bdNamErr;
    FSRef ref;
    OSErr err = FolderOfColonPath(folder, &ref);
    if (err != noErr) return err == dirNFErr ? OSErr(fnfErr) : err;
    FSVolumeRefNum volume = 0;
    uint32_t node = 0;
    err = FolderIds(ref, &volume, &node);
    if (err != noErr) return err;
    Str255 pascal;
    PStringOfText(name, pascal);
    return FSMakeFSSpec(volume, static_cast<int32_t>(node), pascal, out);
}

// One name of a full path, and whether it is the name itself (false: the stand-in of a name
// that Mac Roman cannot hold).
struct PathName {
    std::string text;
    bool exact = true;
};

void AppendPathName(ConstStr255Param name, Boolean exact, void* names) {
    static_cast<std::vector<PathName>*>(names)->push_back(
        PathName{TextOfPString(name), exact != 0});
}

// The names of the full colon path of spec's item, the volume's first, each name whole. A stand-in
// leads to its file again in this run, but is not a name to store. The file system looks the item
// up once and names the folders of its path from there.
bool PathNamesOfSpec(const FSSpec& spec, std::vector<PathName>& out) {
    out.clear();
    if (spec.name[0] == 0) return false;
    if (KzGetPathNames(&spec, AppendPathName, &out) == noErr) return true;
    out.clear();
    return false;
}

std::string JoinNames(const std::vector<PathName>& names, size_t from) {
    std::string path;
    for (size_t i = from; i < names.size(); ++i) {
        if (i > from) path += ':';
        path += names[i].text;
    }
    return path;
}

bool AllExact(const std::vector<PathName>& names, size_t from) {
    return std::all_of(names.begin() + long(from), names.end(),
                       [](const PathName& n) { return n.exact; });
}

} // namespace

bool SameName(ConstStr255Param a, ConstStr255Param b) {
    return a[0] == b[0] && RelString(a, b, false, true) == 0;
}

OSType DatabaseCreator() {
    return kDatabaseCreator;
}

std::string TextOfPString(ConstStr255Param text) {
    if (!text) return std::string();
    return std::string(reinterpret_cast<const char*>(text + 1), text[0]);
}

void PStringOfText(const std::string& text, Str255 out) {
    const size_t n = std::min<size_t>(text.size(), 255);
    out[0] = static_cast<unsigned char>(n);
    std::memcpy(out + 1, text.data(), n);
}

OSErr MakeFSSpecFromPath(const std::string& path, FSSpec* out, bool create) {
    if (!out) return paramErr;
    std::memset(out, 0, sizeof *out);
    if (path.empty() || path.find('\0') != std::string::npos) return bdNamErr;
    const size_t colon = path.rfind(':');
    OSErr err = noErr;
    if (colon == std::string::npos) {
        // A bare name: the item of that name in the default folder.
        if (path.size() > kMaxPathName) return bdNamErr;
        Str255 name;
        PStringOfText(path, name);
        err = FSMakeFSSpec(0, 0, name, out);
    } else if (colon + 1 == path.size()) {
        // A folder itself.
        const std::string folder = path.substr(0, colon);
        const size_t parentColon = folder.rfind(':');
        if (parentColon == std::string::npos) return bdNamErr;
        err = SpecInFolder(folder.substr(0, parentColon + 1), folder.substr(parentColon + 1), out);
    } else {
        // Long paths and short ones alike: the folder part names the folder, the last part is
        // the name in it.
        err = SpecInFolder(path.substr(0, colon + 1), path.substr(colon + 1), out);
    }
    if ((err == fnfErr || err == bdNamErr) && create && out->name[0] > 0)
        FSpCreate(out, kNoCreator, kPlainTextKind, smSystemScript);
    return err;
}

OSErr MakeFSSpecFromPath(const char* path, FSSpec* out, bool create) {
    if (!out) return paramErr;
    if (!path) {
        std::memset(out, 0, sizeof *out);
        return bdNamErr;
    }
    return MakeFSSpecFromPath(std::string(path), out, create);
}

std::string FullPathOfSpec(const FSSpec& spec) {
    std::vector<PathName> names;
    return PathNamesOfSpec(spec, names) ? JoinNames(names, 0) : std::string();
}

std::string StorablePathOfSpec(const FSSpec& spec) {
    std::vector<PathName> names;
    return PathNamesOfSpec(spec, names) && AllExact(names, 0) ? JoinNames(names, 0) : std::string();
}

std::string FolderPathOfSpec(const FSSpec& spec) {
    const std::string path = FullPathOfSpec(spec);
    const size_t colon = path.rfind(':');
    return colon == std::string::npos ? std::string() : path.substr(0, colon + 1);
}

std::string CompanionPath(const std::string& path, const char* extension) {
    std::string text = path;
    for (size_t back = 1; back <= kExtensionScan && back <= text.size(); ++back) {
        const char c = text[text.size() - back];
        if (c == ':') break;
        if (c == '.') {
            text.resize(text.size() - back);
            break;
        }
    }
    text += '.';
    text += extension ? extension : "";
    return text;
}

void BuildCompanionFileSpec(const FSSpec& spec, const char* extension, FSSpec* out) {
    if (!out) return;
    const std::string path = FullPathOfSpec(spec);
    if (path.empty()) {
        std::memset(out, 0, sizeof *out);
        return;
    }
    // A companion that does not exist is a spec of a missing file
    const std::string companion = CompanionPath(path, extension);
    // It lies in the folder of spec's item, which the walk up to the volume has just passed and
    // numbered: its name is looked up there rather than through every folder of the path again
    // from the volume down. (An item that is a volume has no such folder: a bare name.)
    const size_t colon = companion.rfind(':');
    if (colon != std::string::npos && colon + 1 < companion.size() &&
        static_cast<uint32_t>(spec.parID) != fsRtParID &&
        companion.size() - colon - 1 <= kMaxPathName && companion.find('\0') == std::string::npos) {
        std::memset(out, 0, sizeof *out);
        Str255 name;
        PStringOfText(companion.substr(colon + 1), name);
        (void)FSMakeFSSpec(spec.vRefNum, spec.parID, name, out);
        return;
    }
    (void)MakeFSSpecFromPath(companion, out, false);
}

void GetItemNameCString(const FSSpec& spec, char* buffer, size_t size) {
    if (!buffer || size == 0) return;
    buffer[0] = 0;
    if (spec.name[0] == 0 || spec.name[0] > 63) return;
    // The whole name, or the stand-in of one that Mac Roman cannot hold.
    Str255 name;
    const OSErr err = FSpGetFullName(&spec, name);
    if (err != noErr && err != bdNamErr) return;
    const size_t n = std::min(size_t(name[0]), size - 1);
    std::memcpy(buffer, name + 1, n);
    buffer[n] = 0;
}

OSErr CreateDataResourceFile(const FSSpec& dataSpec) {
    FSSpec companion;
    BuildCompanionFileSpec(dataSpec, kDataCompanionExtension, &companion);
    if (companion.name[0] == 0) return SetEngineError(bdNamErr);
    return SetEngineError(CreateResourceFileOfSpec(&companion, DatabaseCreator(), kDataFileKind,
                                                   smSystemScript, true));
}

OSErr CreateStructureResourceFile(const FSSpec& structureSpec, OSType kind) {
    FSSpec companion;
    BuildCompanionFileSpec(structureSpec, kStructureCompanionExtension, &companion);
    if (companion.name[0] == 0) return SetEngineError(bdNamErr);
    return SetEngineError(
        CreateResourceFileOfSpec(&companion, DatabaseCreator(), kind, smSystemScript, true));
}

namespace {

// The map of spec's file, and the resource manager's code of the attempt.
int16_t OpenMap(const FSSpec& spec, SignedByte permission, OSErr* err) {
    if (spec.name[0] == 0) {
        *err = bdNamErr;
        return -1;
    }
    const int16_t ref = OpenResourceFileOfSpec(&spec, permission);
    *err = ResError();
    if (ref == -1 && *err == noErr) *err = resFNotFound;
    return ref;
}

} // namespace

int16_t OpenDataResourceFile(const FSSpec& dataSpec, SignedByte permission) {
    FSSpec companion;
    BuildCompanionFileSpec(dataSpec, kDataCompanionExtension, &companion);
    OSErr err = noErr;
    int16_t ref = OpenMap(companion, permission, &err);
    if (ref == -1) ref = OpenMap(dataSpec, permission, &err);
    SetEngineError(err);
    return ref;
}

int16_t OpenStructureResourceFile(const FSSpec& structureSpec, SignedByte permission) {
    FSSpec companion;
    BuildCompanionFileSpec(structureSpec, kStructureCompanionExtension, &companion);
    OSErr err = noErr;
    int16_t ref = OpenMap(companion, permission, &err);
    SetEngineError(err);
    if (ref != -1) return ref;
    OSErr own = noErr;
    ref = OpenMap(structureSpec, permission, &own);
    if (ref != -1) SetEngineError(own);
    return ref;
}

void DefaultDataFileName(ConstStr255Param structureName, bool forCompaction, Str255 out) {
    if (!out) return;
    out[0] = 0;
    if (!structureName) return;
    std::string name = TextOfPString(structureName);
    if (!forCompaction) {
        PStringOfText(name, out);
        ReplaceFileExtension(out, kDataFileExtension);
        return;
    }
    const size_t ending = std::strlen(kStructureExtension);
    Str255 tail = {0}, want = {0};
    if (name.size() >= ending) {
        PStringOfText(name.substr(name.size() - ending), tail);
        PStringOfText(kStructureExtension, want);
    }
    if (name.size() >= ending && SameName(tail, want)) {
        name.resize(name.size() - ending);
        if (name.size() >= size_t(kCompactionOverwriteLength))
            name.replace(name.size() - 2, 2, kCompactionSuffix);
        else
            name += kCompactionSuffix;
        name += '.';
        name += kDataFileExtension;
    } else {
        const size_t compiled = std::strlen(kCompiledStructureExtension);
        if (name.size() > compiled &&
            name.compare(name.size() - compiled, compiled, kCompiledStructureExtension) == 0)
            name.resize(name.size() - compiled);
        const size_t room = 255 - std::strlen(kCompactionPlainSuffix);
        if (name.size() > room) name.resize(room);
        name += kCompactionPlainSuffix;
    }
    PStringOfText(name, out);
}

std::string ColonPathFromStored(const std::string& stored) {
    if (stored.empty() || stored[0] != '\\') return stored;
    std::string path = stored;
    std::replace(path.begin(), path.end(), '\\', ':');
    return path;
}

OSErr MakeSpecRelativeToFolder(const std::string& stored, const std::string& folderPath,
                               FSSpec* out) {
    if (!out) return paramErr;
    const std::string path = ColonPathFromStored(stored);
    if (path.empty()) {
        std::memset(out, 0, sizeof *out);
        return bdNamErr;
    }
    if (path[0] == ':') return MakeFSSpecFromPath(folderPath + path.substr(1), out, false);
    if (path.find(':') == std::string::npos)
        return MakeFSSpecFromPath(folderPath + path, out, false);
    return MakeFSSpecFromPath(path, out, false);
}

bool RelativePathToFolder(const FSSpec& spec, const std::string& folderPath, Str255 out) {
    out[0] = 0;
    std::vector<PathName> names;
    if (!PathNamesOfSpec(spec, names)) return false;
    // Below the folder, only the names from there on are stored.
    std::string prefix;
    for (size_t i = 0; i + 1 < names.size(); ++i) {
        prefix += names[i].text + ":";
        if (!folderPath.empty() && prefix == folderPath) {
            if (!AllExact(names, i + 1)) return false;
            const std::string path = ":" + JoinNames(names, i + 1);
            if (path.size() > 255) return false;
            PStringOfText(path, out);
            return true;
        }
    }
    if (!AllExact(names, 0)) return false;
    const std::string path = JoinNames(names, 0);
    if (path.size() > 255) return false;
    PStringOfText(path, out);
    return true;
}

void DataFileRecordPath(const FSSpec& spec, Str255 out) {
    out[0] = 0;
    const std::string path = StorablePathOfSpec(spec);
    if (!path.empty() && path.size() <= 255)
        PStringOfText(path, out);
    else if (!RelativePathToFolder(spec, FolderPathOfSpec(spec), out))
        out[0] = 0;
}

bool SameFile(const FSSpec& a, const FSSpec& b) {
    if (a.name[0] == 0 || b.name[0] == 0) return false;
    if (a.vRefNum == b.vRefNum && a.parID == b.parID && SameName(a.name, b.name)) return true;
    const ResolvedFile ia = ResolveFile(a);
    return ia.found && SameFile(ia, ResolveFile(b));
}

ResolvedFile ResolveFile(const FSSpec& spec) {
    ResolvedFile id;
    id.spec = spec;
    FSRef ref;
    FSCatalogInfo info;
    if (spec.name[0] != 0 && FSpMakeFSRef(&spec, &ref) == noErr &&
        FSGetCatalogInfo(&ref, kFSCatInfoVolume | kFSCatInfoNodeID, &info, nullptr, nullptr,
                         nullptr) == noErr) {
        id.found = true;
        id.volume = info.volume;
        id.node = info.nodeID;
    }
    return id;
}

bool SameFile(const ResolvedFile& a, const ResolvedFile& b) {
    if (a.spec.name[0] == 0 || b.spec.name[0] == 0) return false;
    if (a.spec.vRefNum == b.spec.vRefNum && a.spec.parID == b.spec.parID &&
        SameName(a.spec.name, b.spec.name))
        return true;
    return a.found && b.found && a.volume == b.volume && a.node == b.node;
}

void StripFileExtension(Str255 name) {
    if (!name) return;
    const int32_t length = name[0];
    for (int32_t i = length; i >= 1 && i > length - 4; --i) {
        if (name[i] == '.') {
            name[0] = static_cast<unsigned char>(i - 1);
            return;
        }
    }
}

void ReplaceFileExtension(Str255 name, const char* extension) {
    if (!name || !extension) return;
    StripFileExtension(name);
    if (name[0] > kMaxNameForExtension) return;
    const size_t added = std::min<size_t>(std::strlen(extension), 3);
    name[name[0] + 1] = '.';
    std::memcpy(name + name[0] + 2, extension, added);
    name[0] = static_cast<unsigned char>(name[0] + 1 + added);
}
