// The link between a structure and its data file: both carry a link stamp, the structure
// remembers its data file's path and the data file its structure's path.
//
// Link stamp: a length-byte string of 1 to 255 characters (empty: no stamp).
//   structure:            preference ('WEDD', -1)
//   data file, format 3:  the preference document's "/PreferencesKz/PreferencesDatabase/WEDD"
//   data file, format 0-2: resource ('WEDD', 0) of the data companion (or of the data file's
//                          own map), holding the length-byte string
// Data path: preference ('DTPT', -1) of the structure, UTF-16 code units stored big-endian
// (the resource's size is twice the length); part of the path preferences
// (storage/DataFile.h).
//
// Two stamps are equal only when they hold the same characters: the comparison is exact, so
// no wildcard of the text comparison can make a stamp match another.
#pragma once

#include <kzmac/Files.h>
#include <kzmac/MacTypes.h>

#include <cstdint>
#include <string>

struct DatabaseOpenState;
class VString;

constexpr ResType kLinkStampType = 0x57454444; // 'WEDD'
constexpr int16_t kStructureLinkStampId = -1;
constexpr int16_t kOldDataLinkStampId = 0;
// Results of the link check.
constexpr OSErr kErrLinkRefused = 125;
constexpr OSErr kErrNoRightToLink = 3;

// Whether the data file of the state may be used with the open structure (the engine's last
// error: 0, 3 or 125, or what the confirmation left). fromCompanion reads the data stamp from
// the data companion (formats 0 to 2), else from the preference document. After a confirmed
// link the structure's stamp is written as the data stamp.
bool CheckDataStructureLink(DatabaseOpenState& state, bool fromCompanion);
// The decision: both stamps missing or equal pass; a data stamp that the structure lacks, or
// a different one, is refused (125) after an alert; a structure stamp the data file lacks asks
// for a confirmation by the designer or the administrator, which logs the first process in
// when nobody is (3 without a token or those rights, 125 when not confirmed).
bool CompareLinkStamps(DatabaseOpenState& state, bool structureHasStamp,
                       ConstStr255Param structureStamp, bool dataHasStamp,
                       ConstStr255Param dataStamp, bool* relinked);
// True when the link dialog was validated and the stamp typed into "vWEDDData" is exactly the
// structure's stamp.
bool ConfirmDataLink(ConstStr255Param structureStamp, ConstStr255Param dataStamp);
// Moves the data stamp from the data companion into the preference document: 0 when moved,
// -1 when there was none or it could not be written, the disk's error when what was written
// could not be made durable.
[[nodiscard]] int16_t MoveOldDataStructureLink(DatabaseOpenState& state);
// The structure's stamp: 0, the preference's error, or -1 when it is empty.
[[nodiscard]] OSErr ReadStructureLinkStamp(Str255 out);
// The stored data path: 0, the preference's error, or -1 when it is empty.
[[nodiscard]] OSErr ReadStoredDataPath(VString& out);
[[nodiscard]] OSErr WriteStoredDataPath(const VString& path);

// Whether the structure can keep the path of a data file at data so that it reads it back as
// that file: the text it stores (BuildDataPathText) fits in kStoredDataPathLimit Mac characters
// and, read back as the open reads it, names the same folder and the same name byte for byte.
// Otherwise false with the cause in words. givenPath (may be empty) is the file's path as the
// user gave it: a name in decomposed form is told as such, since its stored form would read
// back composed, which on Linux is another name.
constexpr int32_t kStoredDataPathLimit = 255;
bool DataPathReadsBack(const FSSpec& structure, const FSSpec& data, const std::string& givenPath,
                       std::string* cause);
// Whether the current structure's stored data path names the open data file already (true as
// well without a structure or a data file: there is nothing to store).
bool DataPathIsStored(const DatabaseOpenState& state);
// Writes the open data file's path into the current structure when the stored one differs;
// nothing is flushed: the caller makes the structure durable.
[[nodiscard]] OSErr StoreDataPath(DatabaseOpenState& state);

// The path preferences of the open database (storage/DataFile.h) over its
// stores: the preference document and the structure's preference.
int16_t SaveStructurePathPreference(DatabaseOpenState& state);
[[nodiscard]] OSErr SaveDataPathPreference(DatabaseOpenState& state);
// Writes a new structure's default resources into the pseudo resource file fileRef; false
// when one could not be added.
[[nodiscard]] bool WriteNewStructureDefaults(DatabaseOpenState& state, int16_t fileRef);
