// Named selections: a table's current selection (access/Selections.h) parked under a name, in
// its order and with its current position, so that it can be brought back later. Each one is a
// memory handle holding a NamedSelection. A copy holds its own copy of the flat array or bitmap;
// a cut takes the storage itself (taken = 1), which the next use hands back and then forgets.
// A cut paged selection keeps its record numbers in its spill file, which is renamed to a name
// generated for the entry and kept in it, in the same folder; the use renames it back to the
// table's spill file of the running process.
//
// Chains: the running process's chain (its head in the process record,
// IAccessProcessServices::NamedSelectionChain) and one interprocess chain, chosen as for named
// sets (access/NamedSets.h): a name that begins with the interprocess prefix once a leading
// "<>" is expanded is shared by every process. New entries go to the head of their chain;
// lookups take the first entry whose name compares equal (CompareNameStrings). The
// interprocess chain is shared without a lock: no operation yields while it works on a chain.
#pragma once

#include <kzmac/MacTypes.h>

#include <cstdint>

struct DataFileContext;

constexpr int32_t kNamedSelectionNameMax = 80;
// The use of a named selection that does not exist (alert 84).
constexpr OSErr kErrNamedSelectionMissing = -9977;
// The command error of clearing a named selection that does not exist.
constexpr int16_t kErrNamedSelectionToClearMissing = -9946;
// The host error alert's contexts: making an entry, and restoring a selection.
constexpr int16_t kAlertContextNamedSelectionMake = 83;
constexpr int16_t kAlertContextNamedSelectionUse = 84;

// One named selection, in memory (host order, packed to 2 bytes).
#pragma pack(push, 2)
struct NamedSelection {
    // The next entry of the same chain (a 32-bit handle reference).
    uint32_t fNext;
    // A length-byte string of at most 80 characters.
    uint8_t fName[kNamedSelectionNameMax + 1];
    uint8_t fUnused85;
    int16_t fTable;
    // The number of entries, and the position that was current when it was made.
    int32_t fSize;
    int32_t fPosition;
    // The selection was paged: its numbers lie in the parked spill file.
    uint8_t fPaged;
    // The storage is a bitmap-form selection.
    uint8_t fBitmap;
    // The storage was moved in by a cut (it is this entry's own), 0 for a copy.
    uint8_t fTaken;
    uint8_t fUnused99;
    // The flat array or the bitmap (a cache block of kind 3), none for a paged one.
    uint32_t fStorage;
    // Where the parked spill file lies and its name, generated when it was parked.
    int16_t fSpillVolume;
    int32_t fSpillDirectory;
    uint8_t fParkedName[64];
};
#pragma pack(pop)
static_assert(sizeof(NamedSelection) == 174, "NamedSelection");

// The entry of the name (a leading "<>" expanded on a copy), or null; *interprocess (optional)
// tells which chain the name selects.
Handle FindNamedSelection(const uint8_t* name, bool* interprocess = nullptr);
// Removes the entry, frees its storage and deletes its parked spill file; a missing name sets
// the command error -9946.
void ClearNamedSelection(const uint8_t* name);
// Copies the table's selection under the name, replacing an entry of that name. A paged
// selection cannot be copied (alert 83 with -108; nothing changes). Answers 0 or the error shown.
[[nodiscard]] OSErr CopyNamedSelection(const uint8_t* name, int16_t table);
// Moves the table's selection under the name, replacing an entry of that name; the table's
// selection becomes empty. A paged selection has its changed pages written back first: when a
// write, or the renaming of its file, fails, the error is shown (alert 83) and the selection and
// any entry of that name are kept as they were. Answers 0 or the error shown.
[[nodiscard]] OSErr CutNamedSelection(const uint8_t* name, int16_t table);
// Gives the entry's table its parked selection and position back and reloads its current record
// from the database; a cut entry is consumed. Answers the table number, -1 when the name is missing
// (alert 84 with -9977). When the selection cannot be restored it is left empty (alert 84 with the
// error).
[[nodiscard]] int16_t UseNamedSelection(DataFileContext& db, const uint8_t* name);
// mode 0: the table's selection becomes the array (its current record unloaded from the
// database); 1: a named selection of it; 2: a named set of it (CreateNamedSetFromArray); other
// modes do nothing.
void SelectionFromArray(DataFileContext& db, int16_t table, const uint8_t* name, int16_t mode,
                        int32_t count, const int32_t* records);

// Parks the table's selection as a named selection under a generated name, the number of the
// application-wide counter followed by "zzsel", and answers the number; the table's selection
// becomes empty.
int32_t PushSelection(int16_t table);
// Restores the selection parked under that number (UseNamedSelection) and forgets the name.
void PopSelection(DataFileContext& db, int32_t number);

// Frees a chain of entries from its head, with their storage and parked files (a process ends).
void DisposeNamedSelectionChain(uint32_t head);
// Frees the interprocess entries (the database is closed).
void ResetNamedSelections();
// Whether no interprocess selection is left, nor one on the default process services' chain.
bool NamedSelectionsAtStart();
