// Opening and creating resource files by path (selectors 342 and 346): a pseudo resource file,
// with a classic resource file of the same path beside it unless the caller asks for the pseudo
// file only. Neither works through the current file of the block's fTable.
#include <kzmac/Files.h>
#include <kzmac/MacMemory.h>
#include <kzmac/Resources.h>
#include <kzmac/Script.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "dbfiles/DataLink.h"
#include "dbfiles/DatabaseOpenState.h"
#include "dbfiles/DatabasePaths.h"
#include "dbfiles/PreferenceResources.h"
#include "dbfiles/PseudoResources.h"
#include "pluginhost/SelectorHandlers.h"
#include "toolbox/system/ResourceForkHelpers.h"
#include "toolbox/system/VSystem.h"

namespace {

constexpr int32_t kPseudoOnlyTag = 0x5052657A;       // 'PRez'
constexpr ResType kInitialResourceType = 0x494E4B7A; // 'INKz'
constexpr int16_t kInitialResourceFromId = 1;
constexpr int16_t kInitialResourceToId = 0;
constexpr OSType kNewResFileType = 0x42415335; // 'BAS5'
constexpr SignedByte kClassicPermission = 3;
// Paths are read up to this many bytes; one without its terminator within them is none.
constexpr size_t kPathLimit = 4096;
// A classic resource file is opened or made only for a path this long at most.
constexpr size_t kClassicPathMax = 255;
constexpr char kClassicCompanionExtension[] = "RSR";

// The zero-terminated path that fHandle points to; false for none.
bool PathOf(const EngineBlock& block, std::string& path) {
    const auto* text = reinterpret_cast<const char*>(block.fHandle);
    if (!text) return false;
    const size_t length = strnlen(text, kPathLimit);
    if (length == kPathLimit) return false;
    path.assign(text, length);
    return true;
}

// The classic resource file of the path (else its ".RSR" companion) opened with permission 3:
// its reference, or -1; the system's error goes to fError.
int16_t OpenClassicResFile(const std::string& path, EngineBlock& block) {
    if (path.size() > kClassicPathMax) return -1;
    FSSpec spec{};
    block.fError = MakeFSSpecFromPath(path, &spec, false);
    int16_t ref = OpenResourceFileOfSpec(&spec, kClassicPermission);
    if (ref == -1) {
        ReplaceFileExtension(spec.name, kClassicCompanionExtension);
        ref = OpenResourceFileOfSpec(&spec, kClassicPermission);
    }
    block.fError = ResError();
    return ref;
}

} // namespace

void OpenResFileOp(EngineBlock& block) {
    std::string path;
    if (!PathOf(block, path)) {
        block.fTable = -1;
        block.fField = -1;
        block.fError = bdNamErr;
        return;
    }
    const int16_t ref = PseudoOpenResFileByPath(path.c_str());
    block.fTable = ref;
    block.fError = gPseudoLastError;
    block.fField = -1;
    if (ref == -1 || block.fError != 0 || block.fParam1 == kPseudoOnlyTag) return;
    const int16_t classic = OpenClassicResFile(path, block);
    if (classic == -1) {
        PseudoCloseResFile(ref, true);
        block.fTable = -1;
        return;
    }
    block.fField = classic;
}

namespace {

// The initial resource of a new file: 'INKz' 1 of the classic chain (from the current file on)
// becomes the new file's 'INKz' 0, and the new file is written. The open structure is not
// touched.
void CopyInitialResource(int16_t newFile) {
    Handle initial = GetResource(kInitialResourceType, kInitialResourceFromId);
    if (!initial) return;
    DetachResource(initial);
    const int16_t previous = PseudoCurResFile();
    PseudoUseResFile(newFile);
    if (PseudoCurResFile() == newFile) {
        PseudoAddResource(initial, kInitialResourceType, kInitialResourceToId);
        if (gPseudoLastError == 0) {
            (void)PseudoUpdateResFile(newFile);
        } else {
            DisposeHandle(initial);
        }
    } else {
        DisposeHandle(initial);
    }
    PseudoUseResFile(previous);
}

// The classic companion of a new file, made only where no file is: its reference (current
// during the initial resource's copy, the previous file current again after it), or -1.
int16_t CreateClassicCompanion(const FSSpec& pseudoSpec, int16_t newFile, OSType creator,
                               bool* made, FSSpec* companion) {
    *made = false;
    *companion = pseudoSpec;
    ReplaceFileExtension(companion->name, kClassicCompanionExtension);
    // Exclusively: a file of that name, whatever it is, is never replaced.
    if (CreateFileOfSpec(companion, creator, kNewResFileType) != noErr) return -1;
    *made = true;
    if (CreateResourceFileOfSpec(companion, creator, kNewResFileType, smSystemScript, true) !=
        noErr)
        return -1;
    const int16_t previous = CurResFile();
    const int16_t ref = OpenResourceFileOfSpec(companion, kClassicPermission);
    if (ref == -1) return -1;
    CopyInitialResource(newFile);
    UseResFile(previous);
    return ref;
}

} // namespace

void CreateResFileOp(EngineBlock& block) {
    block.fTable = -1;
    block.fField = -1;
    std::string path;
    if (!PathOf(block, path)) {
        block.fError = bdNamErr;
        return;
    }
    FSSpec spec{};
    // Only where no file is: an existing one is neither replaced nor touched.
    if (MakeFSSpecFromPath(path, &spec, false) != fnfErr || spec.name[0] == 0) return;
    const OSType creator = CurrentApplicationSignature();
    const int16_t ref = PseudoCreateNewResFile(&spec, creator, kNewResFileType);
    block.fError = gPseudoLastError;
    if (ref <= 0 || gPseudoLastError != 0) return;

    int16_t classic = -1;
    bool companionMade = false;
    FSSpec companion{};
    DatabaseOpenState defaults;
    InitDatabaseOpenState(defaults);
    if (WriteNewStructureDefaults(defaults, ref) && path.size() <= kClassicPathMax)
        classic = CreateClassicCompanion(spec, ref, creator, &companionMade, &companion);
    if (classic == -1) {
        PseudoCloseResFile(ref, true);
        (void)FSpDelete(&spec);
        if (companionMade) (void)FSpDelete(&companion);
        return;
    }
    block.fTable = ref;
    block.fField = classic;
}
