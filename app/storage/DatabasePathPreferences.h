// The structure's and the data file's remembered paths and the preference document's defaults.
// Part of the storage engine's face (README.md): the layers above include only these headers.
#pragma once

#include <kzmac/Files.h>
#include <kzmac/MacTypes.h>

#include <cstdint>

// Where a database's structure and data file were last found, remembered inside the database,
// and the default resources of a new structure file.
//
// Structure path: the preference "/PreferencesKz/PreferencesDatabase/StructurePath" of the
// data file's preference document, the structure's full path.
// Data path: the structure's preference ('DTPT', -1), the data file's full path, or, when the
// data file lies in the structure's folder or below it, ":" and the rest of the path below
// that folder.
//
// Both stores and the structure's resources belong to the database files layer, which passes
// them in: the functions here hold the rules, the layer above the storage of the values.
//
// Default resources of a new structure, added in this order (integers big-endian):
//   'PRKz' 0   78 bytes, the database settings record:
//              0 int16 0          2 byte 0x19 (bits 0, 3, 4)   3 byte 0x0E (bits 1, 2, 3)
//              4 byte 15          5 byte 15                    6 four bytes 0
//              10 int16 4444      12, 20, 28, 36 rectangles (0, 0, -1, -1)
//              44 int32 54000     48 int32 0    52 int32 0     56 byte 0   57 byte 0 (unset)
//              58 rectangle (0, 0, -1, -1)      66 int16 0     68 int16 8080
//              70 byte 1   71 byte 0   72 byte 1   73 byte 1   74 byte 1   75 three bytes 0
//   'WNKz' 0   empty
//   'Look' 128 one byte 255
//   'PAKz' 0, 'PAKz' 1   4 zero bytes each, scrambled with the password tables' key
//   'DBPR' 0   20 bytes 0xFF
//   the scheduler settings, then the start-up preferences (their writers)
//   'LIBA' 0   int16 0
//   'TPKz' 0   empty
//   'LEKz' 0   50 bytes, zero (an int16 0 and an int32 0 first)
//   'LiHe' 0   empty

class VString;

// The preference resource of the data path.
constexpr ResType kDataPathPrefType = 0x44545054; // 'DTPT'
constexpr int16_t kDataPathPrefId = -1;
// The structure path's key in the preference document.
constexpr char kStructurePathKey[] = "/PreferencesKz/PreferencesDatabase/StructurePath";
// The name of the file whose path gives a folder's path (its last character dropped).
constexpr char kFolderProbeName[] = "a";

// The default resources.
constexpr ResType kPrefsRecordType = 0x50524B7A; // 'PRKz'
constexpr int32_t kPrefsRecordSize = 78;
constexpr int16_t kPrefsMagic = 4444;
constexpr uint8_t kPrefsStructureVersion = 15;
constexpr int32_t kPrefsDefaultSize54000 = 54000;
constexpr int16_t kPrefsDefault8080 = 8080;
constexpr ResType kTableNamesType = 0x574E4B7A; // 'WNKz'
constexpr ResType kLookType = 0x4C6F6F6B;       // 'Look'
constexpr int16_t kLookId = 128;
constexpr uint8_t kNewStructureLook = 255;
constexpr ResType kPasswordTablesType = 0x50414B7A; // 'PAKz'
constexpr int32_t kNewPasswordTableSize = 4;
constexpr ResType kDatabasePrefsType = 0x44425052; // 'DBPR'
constexpr int32_t kDatabasePrefsSize = 20;
constexpr ResType kLibraryType = 0x4C494241;        // 'LIBA'
constexpr ResType kProjectMethodsType = 0x54504B7A; // 'TPKz'
constexpr ResType kListEditorType = 0x4C454B7A;     // 'LEKz'
constexpr int32_t kListEditorSize = 50;
constexpr ResType kListHelpType = 0x4C694865; // 'LiHe'

// The six 16-bit defaults of the structure lists that a new structure starts with.
constexpr int32_t kStructureListDefaultCount = 6;
constexpr int16_t kNewStructureListDefaults[kStructureListDefaultCount] = {24, 16, 5, 100, 16, 13};
struct StructureListDefaults {
    int16_t fValues[kStructureListDefaultCount] = {24, 16, 5, 100, 16, 13};
};

// The open database's two path stores, given by the database files layer.
class IDatabasePathStore {
public:
    // The files of the open database; false when there is none.
    virtual bool GetStructureFileSpec(FSSpec* spec) = 0;
    virtual bool GetDataFileSpec(FSSpec* spec) = 0;
    // 0 when the stored text was read (and is not empty), else an error.
    virtual int16_t ReadStructurePath(VString& out) = 0;
    // 0, the disk's error when it refused the writing, or -1 when the path could not be kept.
    virtual int16_t WriteStructurePath(const VString& path) = 0;
    virtual int16_t ReadDataPath(VString& out) = 0;
    virtual int16_t WriteDataPath(const VString& path) = 0;
    // Answers the flush's error (a write-out the disk refused).
    virtual OSErr FlushDatabaseVolumes() = 0;

protected:
    ~IDatabasePathStore() = default;
};

// Stores the structure's present full path when the stored one cannot be read or differs,
// then flushes the volumes. The engine's last error is 0 afterwards, whatever happened. Answers
// the store's error when the disk refused the path's writing (a path the store could not keep,
// -1, only stays unstored), else the flush's error (0 when both succeeded); callers that keep
// the path only as a hint may leave it.
int16_t SaveStructurePathPreference(IDatabasePathStore& store);
// Stores the data path (BuildDataPathText) when the stored one cannot be read or differs in
// its Mac characters, then flushes the volumes; last error 0 afterwards. Answers the store's
// error when the path had to be written and was not, else the flush's error when the path was
// written and the flush failed (0 otherwise).
[[nodiscard]] int16_t SaveDataPathPreference(IDatabasePathStore& store);
// The data path of a data file for a structure: false when a folder's path cannot be had or the
// Mac character set cannot hold the data file's name.
[[nodiscard]] bool BuildDataPathText(const FSSpec& structure, const FSSpec& data, VString& out);

// The structure file that a new structure's defaults go to, given by the database files layer.
// Begin makes it the current file (false when it cannot), End makes the previous one current
// again; Add takes the handle on success; the writers add the scheduler settings and the
// start-up preferences.
class IStructureDefaultsTarget {
public:
    virtual bool Begin() = 0;
    virtual bool Add(Handle data, ResType type, int16_t id) = 0;
    virtual void ScramblePasswordTable(uint8_t* bytes, int32_t length) = 0;
    virtual bool WriteSchedulerSettings() = 0;
    virtual bool WriteStartupPreferences() = 0;
    virtual bool Update() = 0;
    virtual void End() = 0;

protected:
    ~IStructureDefaultsTarget() = default;
};

// Resets the lists' defaults, adds the default resources in their order and updates the file;
// the first addition that fails stops the sequence (its handle is disposed of) and answers
// false. The previous file is current again in every case.
[[nodiscard]] bool WriteNewStructureDefaults(IStructureDefaultsTarget& target,
                                             StructureListDefaults& lists);
// The 78-byte settings record of a new structure (buffer of kPrefsRecordSize bytes).
void BuildNewPrefsRecord(uint8_t* bytes);
