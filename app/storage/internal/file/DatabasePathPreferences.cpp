/*
 * Keeps the paths of the structure and data files as preferences, and gives a new structure its
 * default resources. A data path is stored relative to the structure's folder where it lies inside
 * it, and in full otherwise. Both save functions read the stored path, write it if it differs and
 * then flush the volumes, all through the store they are given. The defaults go to a target
 * between its Begin and End, and the first failure stops the adding.
 */
#include "storage/DataFile.h"

#include <kzmac/MacMemory.h>

#include <cstring>
#include <vector>

#include "storage/StorageErrors.h"
#include "toolbox/core/StoredFields.h"
#include "toolbox/core/VUniString.h"
#include "toolbox/system/PathForms.h"

namespace {

// The full path of a folder ending in ":": the path of a file named "a" in it without its last
// character.
bool FolderPath(int16_t volume, int32_t folder, VText& out) {
    FSSpec probe;
    Str255 name = {1, static_cast<unsigned char>(kFolderProbeName[0])};
    const OSErr err = FSMakeFSSpec(volume, folder, name, &probe);
    // The probe file need not exist: with fnfErr the FSSpec is still filled in, which is all the
    // path needs.
    if (err != noErr && err != fnfErr) return false;
    if (GetItemNameFromFSSpec(probe, out) != noErr || out.GetLength() < 1) return false;
    // Dropping the probe's one character turns "Disk:App:a" into "Disk:App:".
    return out.SetLength(out.GetLength() - 1);
}

// The bytes of a text in the Mac character set.
std::vector<char> MacBytes(const VString& text) {
    const int32_t length = text.GetLength();
    std::vector<char> bytes(size_t(length > 0 ? length : 0) + 1, 0);
    const int32_t n = length > 0 ? text.ToBlock(bytes.data(), length, kCharSetMac) : 0;
    bytes.resize(size_t(n > 0 ? n : 0));
    return bytes;
}

// Whether the text's first units are those of prefix (exactly).
bool StartsWithUnits(const VString& text, const VString& prefix) {
    // Folder paths end in ":", so a match ends at a folder boundary: "Disk:Data:" is no prefix of
    // "Disk:Database:".
    const int32_t n = prefix.GetLength();
    if (n > text.GetLength()) return false;
    for (int32_t i = 1; i <= n; ++i)
        if (text.GetUniChar(i) != prefix.GetUniChar(i)) return false;
    return true;
}

bool SameUnits(const VString& a, const VString& b) {
    return a.GetLength() == b.GetLength() && StartsWithUnits(a, b);
}

void PutRect(uint8_t* p, int16_t top, int16_t left, int16_t bottom, int16_t right) {
    Store16BE(p, static_cast<uint16_t>(top));
    Store16BE(p + 2, static_cast<uint16_t>(left));
    Store16BE(p + 4, static_cast<uint16_t>(bottom));
    Store16BE(p + 6, static_cast<uint16_t>(right));
}

// Null means no memory; a size of 0 gives a valid empty handle.
Handle NewFilled(int32_t size, uint8_t value) {
    Handle h = NewHandle(size);
    if (h && size > 0) std::memset(*h, value, size_t(size));
    return h;
}

} // namespace

// With the structure in "Disk:App:", a file "D" in "Disk:App:Data:" gives ":Data:D", one beside
// the structure ":D", and one elsewhere its full path. The output is assigned last, so an earlier
// failure leaves it alone.
bool BuildDataPathText(const FSSpec& structure, const FSSpec& data, VString& out) {
    VText structureFolder, dataFolder;
    // The data file mostly sits beside the structure: its folder is looked up once then.
    const bool sameFolder = structure.vRefNum == data.vRefNum && structure.parID == data.parID;
    if (!FolderPath(structure.vRefNum, structure.parID, structureFolder)) return false;
    if (sameFolder)
        dataFolder = structureFolder;
    else if (!FolderPath(data.vRefNum, data.parID, dataFolder))
        return false;
    if (StartsWithUnits(dataFolder, structureFolder)) {
        VText colon;
        if (!colon.FromMacCString(":")) return false;
        if (!dataFolder.Replace(colon, 1, structureFolder.GetLength())) return false;
    }
    // The whole name (the FSSpec may hold a stand-in of a long one); a name the Mac
    // character set cannot hold is not kept, never kept mangled.
    Str255 name;
    if (FSpGetFullName(&data, name) != noErr) return false;
    if (!dataFolder.AppendPString(name, kCharSetMac)) return false;
    return out.FromString(dataFolder);
}

// Returns noErr without writing when the structure has no file or no path.
int16_t SaveStructurePathPreference(IDatabasePathStore& store) {
    FSSpec structure;
    VText path;
    int16_t written = noErr;
    if (store.GetStructureFileSpec(&structure) && GetItemNameFromFSSpec(structure, path) == noErr &&
        path.GetLength() > 0) {
        VText stored;
        // A stored path that cannot be read counts as changed and is written anew.
        const bool changed = store.ReadStructurePath(stored) != noErr || !SameUnits(stored, path);
        // A path the store could not keep (-1) only stays unstored; the disk's refusal of its
        // writing is the answer.
        if (changed) written = store.WriteStructurePath(path);
        if (written == -1) written = noErr;
        // Flushes even when nothing was written or the write failed; the write's error takes
        // precedence over the flush's.
        const OSErr flushed = store.FlushDatabaseVolumes();
        if (written == noErr) written = flushed;
    }
    // The outcome travels in the return value alone, so an engine error left by the steps above is
    // cleared.
    SetEngineError(noErr);
    return written;
}

int16_t SaveDataPathPreference(IDatabasePathStore& store) {
    FSSpec structure, data;
    VText path;
    int16_t written = noErr;
    if (store.GetStructureFileSpec(&structure) && store.GetDataFileSpec(&data) &&
        BuildDataPathText(structure, data, path)) {
        VText stored;
        // Compared as Mac bytes, so paths whose units differ but convert to the same bytes are not
        // written again.
        const bool changed =
            store.ReadDataPath(stored) != noErr || MacBytes(stored) != MacBytes(path);
        if (changed) written = store.WriteDataPath(path);
        const OSErr flushed = store.FlushDatabaseVolumes();
        // Unlike for the structure's path, a failed flush is reported only if the path was
        // written.
        if (written == noErr && changed) written = flushed;
    }
    SetEngineError(noErr);
    return written;
}

// Stored big-endian on any host; the caller provides kPrefsRecordSize bytes.
void BuildNewPrefsRecord(uint8_t* p) {
    std::memset(p, 0, kPrefsRecordSize);
    p[2] = 0x01 | 0x08 | 0x10;
    p[3] = 0x02 | 0x04 | 0x08;
    p[4] = kPrefsStructureVersion;
    p[5] = kPrefsStructureVersion;
    Store16BE(p + 10, kPrefsMagic);
    // Four rectangles of 8 bytes fill bytes 12 to 43, right up to the number at 44.
    for (int32_t at : {12, 20, 28, 36})
        PutRect(p + at, 0, 0, -1, -1);
    Store32BE(p + 44, kPrefsDefaultSize54000);
    PutRect(p + 58, 0, 0, -1, -1);
    Store16BE(p + 68, kPrefsDefault8080);
    p[70] = 1;
    p[72] = 1;
    p[73] = 1;
    p[74] = 1;
}

// If Begin fails, the lists stay untouched and End is not called; after Begin, End runs whatever
// happens. The lists keep their defaults even when a later step fails.
bool WriteNewStructureDefaults(IStructureDefaultsTarget& target, StructureListDefaults& lists) {
    if (!target.Begin()) return false;
    std::memcpy(lists.fValues, kNewStructureListDefaults, sizeof lists.fValues);
    bool ok = true;
    // Adds h (null: no memory) as (type, id); a refused handle is disposed of.
    auto add = [&](Handle h, ResType type, int16_t id) {
        if (!ok) {
            // An argument is allocated before this call can see that an earlier step failed, so
            // the handle must be freed here.
            if (h) DisposeHandle(h);
            return;
        }
        if (!h || !target.Add(h, type, id)) {
            if (h) DisposeHandle(h);
            ok = false;
        }
    };
    Handle prefs = NewHandle(kPrefsRecordSize);
    // A null handle is passed on, and add turns it into the failure.
    if (prefs) BuildNewPrefsRecord(reinterpret_cast<uint8_t*>(*prefs));
    add(prefs, kPrefsRecordType, 0);
    add(NewHandle(0), kTableNamesType, 0);
    add(NewFilled(1, kNewStructureLook), kLookType, kLookId);
    for (int16_t id : {int16_t(0), int16_t(1)}) {
        Handle table = ok ? NewFilled(kNewPasswordTableSize, 0) : nullptr;
        if (table)
            target.ScramblePasswordTable(reinterpret_cast<uint8_t*>(*table), kNewPasswordTableSize);
        if (ok) add(table, kPasswordTablesType, id);
    }
    // From here each step is guarded, so that nothing is allocated or written after a failure.
    if (ok) add(NewFilled(kDatabasePrefsSize, 0xFF), kDatabasePrefsType, 0);
    if (ok) ok = target.WriteSchedulerSettings();
    if (ok) ok = target.WriteStartupPreferences();
    if (ok) add(NewFilled(2, 0), kLibraryType, 0);
    if (ok) add(NewHandle(0), kProjectMethodsType, 0);
    if (ok) add(NewFilled(kListEditorSize, 0), kListEditorType, 0);
    if (ok) add(NewHandle(0), kListHelpType, 0);
    if (ok) ok = target.Update();
    target.End();
    return ok;
}
