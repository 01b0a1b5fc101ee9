#include "dbfiles/DatabasePaths.h"

#include <kzmac/Resources.h>
#include <kzmac/Script.h>
#include <kzmac/TextUtils.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "dbfiles/PreferenceResources.h"
#include "storage/StorageErrors.h"
#include "toolbox/core/VUniString.h"
#include "toolbox/system/PathForms.h"
#include "toolbox/system/ResourceForkHelpers.h"

namespace {

// A file specification holds at most this many characters of a name.
constexpr size_t kMaxSpecName = 63;
// The scan for an extension looks at this many characters from the end.
constexpr size_t kExtensionScan = 4;

std::string MacText(const VString& text) {
    const int32_t length = text.GetLength();
    if (length <= 0) return std::string();
    // Characters outside the Mac set take no more than one byte each.
    std::vector<char> bytes(size_t(length) + 1, 0);
    const int32_t n = text.ToBlock(bytes.data(), length, kCharSetMac);
    return std::string(bytes.data(), size_t(std::max(n, 0)));
}

// The file spec of a name in the folder that a colon path names.
OSErr SpecInFolder(const std::string& folder, const std::string& name, FSSpec* out) {
    if (name.empty() || name.size() > kMaxSpecName) return bdNamErr;
    FSRef ref;
    if (folder.size() <= 255) {
        Str255 pascal;
        PStringOfText(folder, pascal);
        if (!HFSPathToFSRefByPosix(pascal, &ref, nullptr)) return fnfErr;
    } else {
        VText folderText;
        if (!folderText.FromCString(folder.c_str(), kCharSetMac)) return memFullErr;
        if (!HFSPathToFSRef(folderText, &ref)) return fnfErr;
    }
    FSCatalogInfo info;
    OSErr err = FSGetCatalogInfo(&ref, kFSCatInfoVolume | kFSCatInfoNodeID, &info, nullptr, nullptr,
                                 nullptr);
    if (err != noErr) return err;
    Str255 pascal;
    PStringOfText(name, pascal);
    return FSMakeFSSpec(info.volume, static_cast<int32_t>(info.nodeID), pascal, out);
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
        if (path.size() > kMaxSpecName) return bdNamErr;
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
    VText path;
    if (GetItemNameFromFSSpec(spec, path) != noErr) return std::string();
    return MacText(path);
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
    MakeFSSpecFromPath(CompanionPath(path, extension), out, false);
}

void GetItemNameCString(const FSSpec& spec, char* buffer, size_t size) {
    if (!buffer || size == 0) return;
    buffer[0] = 0;
    if (spec.name[0] == 0) return;
    std::string name;
    FSRef ref;
    HFSUniStr255 unicode;
    if (FSpMakeFSRef(&spec, &ref) == noErr &&
        FSGetCatalogInfo(&ref, kFSCatInfoNone, nullptr, &unicode, nullptr, nullptr) == noErr) {
        VText text;
        std::vector<UniChar> units(unicode.unicode, unicode.unicode + unicode.length);
        units.push_back(0);
        if (text.FromUniCString(units.data())) name = MacText(text);
    } else if (spec.name[0] > 0 && spec.name[0] <= kMaxSpecName) {
        name = TextOfPString(spec.name);
    }
    const size_t n = std::min(name.size(), size - 1);
    std::memcpy(buffer, name.data(), n);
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
    std::string path = FullPathOfSpec(spec);
    if (path.empty()) return false;
    if (!folderPath.empty() && path.size() > folderPath.size() &&
        path.compare(0, folderPath.size(), folderPath) == 0)
        path = ":" + path.substr(folderPath.size());
    if (path.size() > 255) return false;
    PStringOfText(path, out);
    return true;
}

bool SameFile(const FSSpec& a, const FSSpec& b) {
    if (a.name[0] == 0 || b.name[0] == 0) return false;
    if (a.vRefNum == b.vRefNum && a.parID == b.parID && SameName(a.name, b.name)) return true;
    FSRef ra, rb;
    FSCatalogInfo ia, ib;
    if (FSpMakeFSRef(&a, &ra) != noErr || FSpMakeFSRef(&b, &rb) != noErr) return false;
    if (FSGetCatalogInfo(&ra, kFSCatInfoVolume | kFSCatInfoNodeID, &ia, nullptr, nullptr,
                         nullptr) != noErr ||
        FSGetCatalogInfo(&rb, kFSCatInfoVolume | kFSCatInfoNodeID, &ib, nullptr, nullptr,
                         nullptr) != noErr)
        return false;
    return ia.volume == ib.volume && ia.nodeID == ib.nodeID;
}
