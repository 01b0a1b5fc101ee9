#include "storage/Selections.h"

#include <kzmac/Files.h>
#include <kzmac/Folders.h>
#include <kzmac/Processes.h>
#include <kzmac/Script.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "storage/StorageErrors.h"
#include "toolbox/system/VSystem.h"

namespace {

constexpr OSType kUnknownType = 0x3F3F3F3F; // '????'
constexpr OSErr kNoSpillFileOpen = -38;     // fnOpnErr
constexpr int32_t kBlock = 512;

// The one open spill file of the application.
struct OpenSpillFile {
    int16_t file = 0;
    int16_t table = 0;
    int16_t process = 0;
};
OpenSpillFile gOpen;

const uint8_t kZeros[kSelectionPageBytes] = {};

// Whether a file can be made in the folder: the test file is made and removed again (a
// leftover of an earlier run first).
bool FolderTakesFiles(int16_t volume, int32_t folder) {
    static const uint8_t kTryName[] = "\x0A$$$try$$$\xB9";
    FSSpec spec;
    const OSErr made = FSMakeFSSpec(volume, folder, kTryName, &spec);
    if (made != noErr && made != fnfErr) return false;
    FSpDelete(&spec);
    if (FSpCreate(&spec, kUnknownType, kUnknownType, smSystemScript) != noErr) return false;
    FSpDelete(&spec);
    return true;
}

OSErr SpecOf(int16_t table, int16_t process, int16_t volume, int32_t folder, FSSpec* spec) {
    uint8_t name[64];
    MakeSelectionFileName(table, process, name);
    const OSErr err = FSMakeFSSpec(volume, folder, name, spec);
    return err == fnfErr ? OSErr(noErr) : err;
}

} // namespace

int16_t FindTempVolume(int32_t* folder) {
    int16_t volume = 0;
    int32_t dir = fsRtDirID;
    if (FindFolder(kOnSystemDisk, kTemporaryFolderType, kCreateFolder, &volume, &dir) != noErr) {
        volume = 0;
        dir = fsRtDirID;
    }
    // The private folder is the answer whether or not the test passes: no other folder of the
    // system is a safe place for the files of this run.
    FolderTakesFiles(volume, dir);
    if (folder) *folder = dir;
    return volume;
}

void MakeSelectionFileName(int32_t a, int32_t b, uint8_t name[64]) {
    char text[64];
    const int n = std::snprintf(text, sizeof text, "%d$%d.sel", a, b);
    const auto length = static_cast<uint8_t>(std::clamp(n, 0, 63));
    name[0] = length;
    std::memcpy(name + 1, text, length);
}

int32_t SpillFileLength(int32_t reservedEntries) {
    const int32_t entries = std::clamp(reservedEntries, 0, kMaxSpillEntries);
    return (entries * 4 + kBlock - 1) / kBlock * kBlock + kSpillFileTrailerBytes;
}

OSErr CreateSelectionSpillFile(int16_t table, int16_t process, const int32_t* numbers,
                               int32_t count, int32_t reserved, int16_t* volume, int32_t* folder) {
    CloseSelectionSpillFile();
    if (count < 0 || count > kMaxSpillEntries || (count > 0 && !numbers))
        return SetEngineError(paramErr);
    reserved = std::clamp(std::max(reserved, count), 0, kMaxSpillEntries);
    int32_t dir = fsRtDirID;
    const int16_t vol = FindTempVolume(&dir);
    if (volume) *volume = vol;
    if (folder) *folder = dir;
    FSSpec spec;
    OSErr err = SpecOf(table, process, vol, dir, &spec);
    if (err != noErr) return SetEngineError(err);
    // An old file of the name goes first; a link there is removed, never followed.
    FSpDelete(&spec);
    err = FSpCreate(&spec, CurrentApplicationSignature(), kSelectionFileType, smSystemScript);
    if (err != noErr) return SetEngineError(err);
    int16_t file = 0;
    err = FSpOpenDF(&spec, fsRdWrPerm, &file);
    if (err != noErr) {
        FSpDelete(&spec);
        return SetEngineError(err);
    }
    const int32_t length = SpillFileLength(reserved);
    err = SetEOF(file, length);
    if (err == noErr) {
        gOpen = {file, table, process};
        err = WriteSpillFile(0, numbers, count * 4);
        if (err == noErr) err = WriteSpillZeros(count * 4, length - count * 4);
    }
    if (err != noErr) {
        // The selection stays as it is: nothing of the file is kept.
        FSClose(file);
        gOpen = {};
        FSpDelete(&spec);
        return SetEngineError(err);
    }
    return SetEngineError(noErr);
}

OSErr OpenSpillFileOf(int16_t table, int16_t process, int16_t volume, int32_t folder) {
    if (IsOpenSpillFile(table, process)) return noErr;
    CloseSelectionSpillFile();
    FSSpec spec;
    OSErr err = SpecOf(table, process, volume, folder, &spec);
    int16_t file = 0;
    if (err == noErr) err = FSpOpenDF(&spec, fsRdWrPerm, &file);
    if (err != noErr) return err;
    gOpen = {file, table, process};
    return noErr;
}

void CloseSelectionSpillFile() {
    if (gOpen.file != 0) FSClose(gOpen.file);
    gOpen = {};
}

bool IsOpenSpillFile(int16_t table, int16_t process) {
    return gOpen.file != 0 && gOpen.table == table && gOpen.process == process;
}

OSErr DeleteSelectionSpillFile(int16_t table, int16_t process, int16_t volume, int32_t folder) {
    if (IsOpenSpillFile(table, process)) CloseSelectionSpillFile();
    FSSpec spec;
    const OSErr err = SpecOf(table, process, volume, folder, &spec);
    return err != noErr ? err : FSpDelete(&spec);
}

namespace {

OSErr SpecOfName(const uint8_t* name, int16_t volume, int32_t folder, FSSpec* spec) {
    if (!name || name[0] == 0 || name[0] > 63) return bdNamErr;
    const OSErr err = FSMakeFSSpec(volume, folder, name, spec);
    return err == fnfErr ? OSErr(noErr) : err;
}

// Renames the file from to the name to in the folder, removing an old file of that name first.
OSErr RenameSpillFile(const FSSpec& from, const uint8_t* to, int16_t volume, int32_t folder) {
    FSSpec target;
    OSErr err = SpecOfName(to, volume, folder, &target);
    if (err != noErr) return err;
    FSpDelete(&target);
    return FSpRename(&from, to);
}

} // namespace

OSErr ParkSelectionSpillFile(int16_t table, int16_t process, int16_t volume, int32_t folder,
                             const uint8_t* parked) {
    if (IsOpenSpillFile(table, process)) CloseSelectionSpillFile();
    FSSpec spec;
    const OSErr err = SpecOf(table, process, volume, folder, &spec);
    return err != noErr ? err : RenameSpillFile(spec, parked, volume, folder);
}

OSErr UnparkSelectionSpillFile(const uint8_t* parked, int16_t volume, int32_t folder, int16_t table,
                               int16_t process) {
    if (IsOpenSpillFile(table, process)) CloseSelectionSpillFile();
    FSSpec spec;
    OSErr err = SpecOfName(parked, volume, folder, &spec);
    if (err != noErr) return err;
    uint8_t name[64];
    MakeSelectionFileName(table, process, name);
    return RenameSpillFile(spec, name, volume, folder);
}

OSErr DeleteParkedSpillFile(const uint8_t* parked, int16_t volume, int32_t folder) {
    FSSpec spec;
    const OSErr err = SpecOfName(parked, volume, folder, &spec);
    return err != noErr ? err : FSpDelete(&spec);
}

OSErr WriteSpillFile(int32_t offset, const void* data, int32_t length) {
    if (gOpen.file == 0) return kNoSpillFileOpen;
    if (offset < 0 || length < 0) return paramErr;
    if (length == 0) return noErr;
    OSErr err = SetFPos(gOpen.file, fsFromStart, offset);
    if (err != noErr) return err;
    int32_t written = length;
    err = FSWrite(gOpen.file, &written, data);
    if (err == noErr && written != length) err = ioErr;
    return err;
}

OSErr WriteSpillZeros(int32_t offset, int32_t length) {
    while (length > 0) {
        const int32_t piece = std::min<int32_t>(length, sizeof kZeros);
        const OSErr err = WriteSpillFile(offset, kZeros, piece);
        if (err != noErr) return err;
        offset += piece;
        length -= piece;
    }
    return noErr;
}

OSErr ReadSpillFile(int32_t offset, void* data, int32_t length) {
    if (length <= 0) return noErr;
    std::memset(data, 0, static_cast<size_t>(length));
    if (gOpen.file == 0) return kNoSpillFileOpen;
    if (offset < 0) return paramErr;
    OSErr err = SetFPos(gOpen.file, fsFromStart, offset);
    // A page past the end of the file reads as zeros.
    if (err == eofErr) return noErr;
    if (err != noErr) return err;
    int32_t read = length;
    err = FSRead(gOpen.file, &read, data);
    return err == eofErr ? OSErr(noErr) : err;
}

void ResetSelectionSpillState() {
    CloseSelectionSpillFile();
}
