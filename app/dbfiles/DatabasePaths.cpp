#include "dbfiles/DatabasePaths.h"

#include <kzmac/Script.h>

#include <cstring>

#include "toolbox/system/PathForms.h"

namespace {

constexpr size_t kMaxShortPath = 254;
constexpr OSType kTextKind = 0x54455854; // 'TEXT'
constexpr OSType kNoCreator = 0x20202020;

void ToPascal(const char* text, size_t length, Str255 out) {
    out[0] = static_cast<unsigned char>(length);
    std::memcpy(out + 1, text, length);
}

} // namespace

OSErr MakeFSSpecFromPath(const char* path, FSSpec* out, bool create) {
    if (!out) return paramErr;
    std::memset(out, 0, sizeof *out);
    if (!path) return bdNamErr;
    const size_t length = std::strlen(path);
    if (length == 0 || length > kMaxShortPath) return bdNamErr;
    const char* colon = std::strrchr(path, ':');
    OSErr err = noErr;
    Str255 name;
    if (!colon) {
        ToPascal(path, length, name);
        err = FSMakeFSSpec(0, 0, name, out);
    } else {
        // The folder part names the folder; the last part is the file's name in it.
        Str255 folder;
        ToPascal(path, size_t(colon - path) + 1, folder);
        ToPascal(colon + 1, length - size_t(colon - path) - 1, name);
        FSRef ref;
        FSCatalogInfo info;
        if (!HFSPathToFSRefByPosix(folder, &ref, nullptr)) return fnfErr;
        err = FSGetCatalogInfo(&ref, kFSCatInfoVolume | kFSCatInfoNodeID, &info, nullptr, nullptr,
                               nullptr);
        if (err != noErr) return err;
        err = FSMakeFSSpec(info.volume, static_cast<int32_t>(info.nodeID), name, out);
    }
    if ((err == fnfErr || err == bdNamErr) && create && out->name[0] > 0)
        FSpCreate(out, kNoCreator, kTextKind, smSystemScript);
    return err;
}
