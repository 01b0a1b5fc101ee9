/*
 * Reads and writes small values as resources, in the open structure's pseudo resource file or in
 * the application's preferences file. The typed getters and setters convert between values and
 * bytes, choose the file by the sign of the id, and go through ReadPrefValue and WritePrefValue.
 * For the preferences file these work between BeginPrefsResFile and EndPrefsResFile, which share
 * the location, reference and nesting count in gPrefs. Reads of it search down the resource chain,
 * while writes look only at the file's own resources.
 */
#include "dbfiles/PreferenceResources.h"

#include <kzmac/MacMemory.h>
#include <kzmac/Processes.h>
#include <kzmac/Resources.h>
#include <kzmac/Script.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "dbfiles/DbFilesServices.h"
#include "dbfiles/PrefsFileLocation.h"
#include "dbfiles/PseudoResFile.h"
#include "dbfiles/PseudoResManager.h"
#include "dbfiles/PseudoResources.h"
#include "dbfiles/SpecialFolders.h"
#include "toolbox/core/ProcessWideState.h"
#include "toolbox/core/StoredFields.h"
#include "toolbox/system/ResourceForkHelpers.h"
#include "toolbox/system/VFolder.h"
#include "toolbox/system/VSystem.h"

#include <sys/stat.h>

namespace {

// The group's write bit: the shared setting adds it; nobody else ever gets one.
constexpr mode_t kGroupWrite = 0020;

// The spec counts only while located is true, and refNum only while openCount is above 0.
// EndPrefsResFile leaves located and previous set, so after a use only ResetPreferenceResources
// brings the defaults back.
struct PrefsFileState {
    bool located = false;
    FSSpec spec{};
    int32_t openCount = 0;
    int16_t refNum = -1;
    int16_t previous = -1;
};
PrefsFileState gPrefs;

// The FSSpec of the preferences file in the application data folder; false when the
// folder or the name is missing.
bool PrefsFileSpec(FSSpec* spec, bool makeFolder) {
    std::unique_ptr<VFolder> folder(GetFolderOfKind(kFolderKindAppData, makeFolder));
    if (!folder) return false;
    Str255 name;
    GetIndString(name, kPrefsFileNameList, kPrefsFileNameItem);
    // A colon separates the parts of a Mac path, so a name holding one could lead out of the
    // folder.
    if (name[0] == 0 || std::memchr(name + 1, ':', name[0])) return false;
    const OSErr err = FileSpecInFolder(*folder, name, spec);
    // A file that is not there yet is fine: the spec is what it will be created from.
    return err == noErr || err == fnfErr;
}

// Adds the group's write bit to the file (the shared setting).
void ShareWithGroup(const FSSpec& spec) {
    FSRef ref;
    FSCatalogInfo info;
    if (FSpMakeFSRef(&spec, &ref) != noErr ||
        FSGetCatalogInfo(&ref, kFSCatInfoPermissions, &info, nullptr, nullptr, nullptr) != noErr)
        return;
    FSPermissionInfo permissions;
    std::memcpy(&permissions, info.permissions, sizeof permissions);
    // Only one bit is added and the others are kept: 0600 becomes 0620. If a step fails, the file
    // simply keeps its permissions.
    permissions.mode = uint16_t(permissions.mode | kGroupWrite);
    std::memcpy(info.permissions, &permissions, sizeof permissions);
    FSSetCatalogInfo(&ref, kFSCatInfoPermissions, &info);
}

// All checks come before the copy, so a failure leaves the buffer alone. With n = 4, a 6-byte
// resource gives its first 4 bytes and a 2-byte one gives kPrefTooShort.
int16_t CopyBytes(Handle h, void* buffer, int32_t n) {
    if (!h || !*h) return kPrefMissing;
    if (n < 0 || GetHandleSize(h) < n) return kPrefTooShort;
    if (n > 0) std::memcpy(buffer, *h, size_t(n));
    return kPrefRead;
}

// The structure's own resource (hidden ones are not settings).
Handle StructureResource(ResType type, int16_t id) {
    CPseudoResFile* structure = GetPseudoStructureFile();
    return structure ? structure->Get1Resource(type, id, false) : nullptr;
}

// Where the preferences file lies: found (its FSSpec kept), not made yet (its folder is
// there), or nowhere (no folder, or a file that could not be made).
enum class PrefsPlace { kFound, kNotMade, kNone };
PrefsPlace FindPrefsFile(bool create) {
    // Once found, the file is not looked for on disk again until its location is forgotten or the
    // state is reset.
    if (gPrefs.located) return PrefsPlace::kFound;
    FSSpec spec;
    if (!PrefsFileSpec(&spec, create)) return PrefsPlace::kNone;
    FSRef ref;
    if (FSpMakeFSRef(&spec, &ref) != noErr) {
        if (!create) return PrefsPlace::kNotMade;
        if (CreateResourceFileOfSpec(&spec, CurrentApplicationSignature(), kPrefsFileType,
                                     smSystemScript, true) != noErr)
            return PrefsPlace::kNone;
        // Reached only for a file just made; one that already existed keeps its permissions.
        if (DbFilesServices().SharedPermissionsSetting()) ShareWithGroup(spec);
    }
    gPrefs.spec = spec;
    gPrefs.located = true;
    return PrefsPlace::kFound;
}

// A read's open of the preferences file: opened (EndPrefsResFile ends it), not made yet (its
// folder is there: the read finds what lies below it in the chain, as an empty file would
// give), or none. The file is looked for once.
enum class PrefsRead { kOpened, kNotMade, kNone };
PrefsRead BeginPrefsRead() {
    // While the file is open its place is known, and BeginPrefsResFile below only counts.
    // Otherwise the place is looked up here first, because the bool from BeginPrefsResFile cannot
    // tell a file not made yet from one that cannot be opened.
    if (gPrefs.openCount == 0) {
        const PrefsPlace place = FindPrefsFile(false);
        if (place == PrefsPlace::kNotMade) return PrefsRead::kNotMade;
        if (place == PrefsPlace::kNone) return PrefsRead::kNone;
    }
    return BeginPrefsResFile(fsRdPerm) ? PrefsRead::kOpened : PrefsRead::kNone;
}

// Whether the preferences file's own resource holds exactly these n bytes (read without
// opening the file for writing).
bool PrefsFileHolds(ResType type, int16_t id, const void* data, int32_t n) {
    // Uses Get1Resource so that an equal value lower in the resource chain does not pass for the
    // file's own, which would make WritePrefValue skip a write that is needed.
    if (!BeginPrefsResFile(fsRdPerm)) return false;
    Handle h = Get1Resource(type, id);
    if (h) LoadResource(h);
    const bool same =
        h && *h && GetHandleSize(h) == n && (n == 0 || std::memcmp(*h, data, size_t(n)) == 0);
    if (h) HPurge(h);
    EndPrefsResFile();
    return same;
}

} // namespace

bool LocatePrefsFile(bool create) {
    return FindPrefsFile(create) == PrefsPlace::kFound;
}

bool BeginPrefsResFile(SignedByte permission) {
    if (gPrefs.openCount > 0) {
        // The permission of a nested call is not looked at: the file stays open the way the first
        // call opened it. A pair that will enclose writes must therefore begin with a writing
        // permission.
        ++gPrefs.openCount;
        return true;
    }
    // Reading neither makes the file nor opens it for writing.
    const bool writes = permission != fsRdPerm;
    if (!LocatePrefsFile(writes)) return false;
    // Taken before the open, which can change the current resource file.
    const int16_t previous = CurResFile();
    const int16_t ref = OpenResourceFileOfSpec(&gPrefs.spec, permission);
    if (ref < 0) return false;
    // The state is set only after the open has succeeded, so a failed call leaves the count at 0
    // and must not be matched by EndPrefsResFile.
    gPrefs.previous = previous;
    gPrefs.refNum = ref;
    gPrefs.openCount = 1;
    UseResFile(ref);
    return true;
}

int16_t PrefsResFileRef() {
    return gPrefs.openCount > 0 ? gPrefs.refNum : int16_t(-1);
}

void EndPrefsResFile() {
    // A call without a matching begin does nothing.
    if (gPrefs.openCount <= 0) return;
    if (--gPrefs.openCount > 0 || gPrefs.refNum < 0) return;
    // The earlier file is made current before the close, so the choice of the next current file is
    // not left to the Resource Manager. The spec stays located, and the next open needs no search.
    UseResFile(gPrefs.previous);
    CloseResFile(gPrefs.refNum);
    gPrefs.refNum = -1;
}

int16_t ReadPrefValue(ResType type, int16_t id, void* buffer, int32_t n, bool fromStructure) {
    // A null buffer is accepted with n = 0, which only asks whether the resource exists.
    if (!buffer && n > 0) return kPrefTooShort;
    if (fromStructure) {
        if (!GetPseudoStructureFile()) return kPrefNoFile;
        Handle h = StructureResource(type, id);
        const int16_t result = CopyBytes(h, buffer, n);
        if (h) GetPseudoStructureFile()->MarkPurgeable(h);
        return result;
    }
    const PrefsRead open = BeginPrefsRead();
    if (open == PrefsRead::kNone) return kPrefNoFile;
    // GetResource searches from the current file down the chain, so a resource missing from the
    // preferences file can be answered by a file below it. When the preferences file is not made
    // yet, the search starts at whatever file is current.
    Handle h = GetResource(type, id);
    if (h) LoadResource(h);
    const int16_t result = CopyBytes(h, buffer, n);
    if (h) HPurge(h);
    // Must come after the copy: closing a resource file releases the handles of its resources.
    if (open == PrefsRead::kOpened) EndPrefsResFile();
    return result;
}

int16_t ReadPrefHandle(ResType type, int16_t id, Handle* out, bool fromStructure) {
    if (!out) return kPrefMissing;
    *out = nullptr;
    Handle h = nullptr;
    // Whether this call owes an EndPrefsResFile; it stays false for the structure and for a
    // preferences file not made yet.
    bool nested = false;
    if (fromStructure) {
        if (!GetPseudoStructureFile()) return kPrefNoFile;
        h = StructureResource(type, id);
    } else {
        const PrefsRead open = BeginPrefsRead();
        if (open == PrefsRead::kNone) return kPrefNoFile;
        nested = open == PrefsRead::kOpened;
        h = GetResource(type, id);
        if (h) LoadResource(h);
    }
    int16_t result = kPrefMissing;
    if (h && *h) {
        Handle copy = h;
        // HandToHand replaces copy with a new handle and leaves h as the resource. Handing out h
        // itself would give the caller a handle that the resource file still owns and that goes
        // when the file closes.
        if (HandToHand(&copy) == noErr) {
            *out = copy;
            result = kPrefRead;
        }
    }
    if (fromStructure && h) GetPseudoStructureFile()->MarkPurgeable(h);
    if (!fromStructure && h) HPurge(h);
    if (nested) EndPrefsResFile();
    return result;
}

OSErr WritePrefValue(ResType type, int16_t id, const void* data, int32_t n, bool toStructure) {
    if (n < 0 || (n > 0 && !data)) return paramErr;
    if (toStructure) {
        CPseudoResFile* structure = GetPseudoStructureFile();
        if (!structure) return kPrefNoFile;
        Handle h = StructureResource(type, id);
        if (h) {
            // A failed resize returns before ChangedResource, so the resource is not marked as
            // changed.
            SetHandleSize(h, n);
            if (MemError() != noErr) return MemError();
            if (n > 0) std::memcpy(*h, data, size_t(n));
            if (!structure->ChangedResource(h, 0, 0)) return gPseudoLastError;
        } else {
            h = NewHandle(n);
            if (!h) return MemError() != noErr ? MemError() : OSErr(memFullErr);
            if (n > 0) std::memcpy(*h, data, size_t(n));
            if (!structure->AddResource(h, type, id, true)) {
                // The error is saved before the cleanup. A handle that could not be added still
                // belongs to this function, while an added one belongs to the file and must not be
                // disposed of.
                const OSErr err = gPseudoLastError;
                DisposeHandle(h);
                return err;
            }
        }
        // The update comes before the purgeable mark, since a handle purged before it was written
        // would lose the new bytes.
        const OSErr err = structure->Update() ? OSErr(noErr) : OSErr(gPseudoLastError);
        structure->MarkPurgeable(h);
        return err;
    }
    // A value the file holds already is not written again.
    if (PrefsFileHolds(type, id, data, n)) return noErr;
    // PrefsFileHolds has ended its own pair, so this opens the file afresh for writing unless an
    // outer pair holds it open. From here on each path runs down to EndPrefsResFile.
    if (!BeginPrefsResFile(fsRdWrPerm)) return kPrefNoFile;
    OSErr err = noErr;
    // Looks in this file only: GetResource could find a resource of a file lower in the chain, and
    // the change would go there. Adding one here instead hides the lower one from later reads.
    Handle h = Get1Resource(type, id);
    if (h) {
        LoadResource(h);
        SetHandleSize(h, n);
        err = MemError();
        if (err == noErr) {
            if (n > 0) std::memcpy(*h, data, size_t(n));
            ChangedResource(h);
            err = ResError();
        }
    } else {
        h = NewHandle(n);
        if (!h) {
            err = MemError() != noErr ? MemError() : OSErr(memFullErr);
        } else {
            if (n > 0) std::memcpy(*h, data, size_t(n));
            AddResource(h, type, id, reinterpret_cast<const unsigned char*>(""));
            err = ResError();
            // Disposed of only on failure; after a successful AddResource the handle is the
            // resource file's.
            if (err != noErr) DisposeHandle(h);
        }
    }
    if (err == noErr) {
        // Written out at once, because an outer pair may keep the file open long after this call.
        UpdateResFile(gPrefs.refNum);
        err = ResError();
    }
    EndPrefsResFile();
    return err;
}

int32_t GetPrefLong(ResType type, int16_t id, int32_t dflt) {
    uint8_t b[4];
    // Bytes 00 00 01 00 give 256. A longer resource is accepted and its first 4 bytes are used.
    return ReadPrefValue(type, id, b, 4, id < 0) == kPrefRead ? LoadS32BE(b) : dflt;
}

int16_t GetPrefShort(ResType type, int16_t id, int16_t dflt) {
    uint8_t b[2];
    // Read with the width it was written in: a long 7 is stored as 00 00 00 07, and its first two
    // bytes would give 0 here.
    return ReadPrefValue(type, id, b, 2, id < 0) == kPrefRead ? LoadS16BE(b) : dflt;
}

uint8_t GetPrefByte(ResType type, int16_t id, uint8_t dflt) {
    uint8_t b = 0;
    return ReadPrefValue(type, id, &b, 1, id < 0) == kPrefRead ? b : dflt;
}

OSErr SetPrefLong(ResType type, int16_t id, int32_t value) {
    uint8_t b[4];
    // The cast keeps the bit pattern: -2 is stored as FF FF FF FE, which GetPrefLong reads back as
    // -2.
    Store32BE(b, static_cast<uint32_t>(value));
    return WritePrefValue(type, id, b, 4, id < 0);
}

OSErr SetPrefShort(ResType type, int16_t id, int16_t value) {
    uint8_t b[2];
    Store16BE(b, static_cast<uint16_t>(value));
    return WritePrefValue(type, id, b, 2, id < 0);
}

OSErr SetPrefByte(ResType type, int16_t id, uint8_t value) {
    return WritePrefValue(type, id, &value, 1, id < 0);
}

int16_t GetPrefPString(ResType type, int16_t id, Str255 out) {
    if (!out) return kPrefMissing;
    uint8_t length = 0;
    int16_t result = ReadPrefValue(type, id, &length, 1, id < 0);
    if (result == kPrefRead) {
        Str255 text;
        // A length of 5 asks for 6 bytes, and the largest, 255, for the 256 that a Str255 holds. A
        // resource shorter than its length byte claims gives kPrefTooShort and an empty string.
        result = ReadPrefValue(type, id, text, int32_t(length) + 1, id < 0);
        if (result == kPrefRead) {
            std::memcpy(out, text, size_t(length) + 1);
            return kPrefRead;
        }
    }
    out[0] = 0;
    return result;
}

OSErr SetPrefPString(ResType type, int16_t id, ConstStr255Param text) {
    if (!text) return paramErr;
    // The length byte is stored too, so an empty string becomes a resource of one byte, not of
    // none.
    return WritePrefValue(type, id, text, int32_t(text[0]) + 1, id < 0);
}

OSErr GetVolumeFreeBytes(int16_t volume, int32_t* bytes) {
    if (bytes) *bytes = 0;
    FSVolumeInfo info;
    std::memset(&info, 0, sizeof info);
    const OSErr err =
        FSGetVolumeInfo(volume, 0, nullptr, kFSVolInfoGettableInfo, &info, nullptr, nullptr);
    // Compared as unsigned 64-bit before narrowing: 3,221,225,472 free bytes give 2,147,483,646,
    // where a plain cast would give a negative number.
    if (err == noErr && bytes)
        *bytes = info.freeBytes > uint64_t(kMaxVolumeFreeBytes) ? kMaxVolumeFreeBytes
                                                                : int32_t(info.freeBytes);
    return err;
}

void ShutdownAndExit(int exitStatus) {
    DestroyProcessWideState();
    // Ends the process without running exit handlers or static destructors, so none of them can
    // touch the objects just destroyed.
    std::_Exit(exitStatus);
}

void ResetPreferenceResources() {
    // Closes the file whatever the nesting count is. The count then returns to 0, so an
    // EndPrefsResFile still to come does nothing.
    if (gPrefs.refNum >= 0) CloseResFile(gPrefs.refNum);
    gPrefs = PrefsFileState();
}

bool ArePreferenceResourcesAtStart() {
    return !gPrefs.located && gPrefs.openCount == 0 && gPrefs.refNum == -1 && gPrefs.previous == -1;
}

void ForgetPrefsFileLocation() {
    // Ignored while the file is open, since the location belongs to that open file; otherwise the
    // next use searches again.
    if (gPrefs.openCount == 0) gPrefs.located = false;
}
