// Named sets: record sets of the language kept under a name, each one memory handle holding a
// header and the bits. Header fields in order (host order): the next set of the chain (32-bit
// handle reference), the record that was current when the set was made (-1: none), the table
// number (16-bit), the number of meaningful bits (32-bit) and the name (a length-byte string of
// at most 80 characters in 81 bytes); the bitmap (access/RecordSets.h) starts at the next even
// offset, 96.
//
// Chains: the running process's sets and its companion sets (the heads live in its process
// record, IAccessProcessServices::NamedSetChains), and the interprocess sets of every process.
// A name is copied (at most 255 characters) and a leading "<>" replaced by the interprocess
// prefix; a name that then begins with the prefix lives in the interprocess chain, any other in
// the process chain. While the companion switch is set every lookup, creation and deletion
// uses the companion chain instead: inside a transaction the companion set named N holds the
// temporary records of the set named N (bit i: record 18,000,000 + i). New sets go to the head
// of their chain; lookups take the first set whose name compares equal (CompareNameStrings).
//
// The interprocess chain is shared without a lock: no operation on it yields between its steps.
#pragma once

#include <kzmac/MacTypes.h>

#include <cstdint>

struct DataFileContext;

constexpr int32_t kNamedSetNext = 0;
constexpr int32_t kNamedSetCurrentRecord = 4;
constexpr int32_t kNamedSetTable = 8;
constexpr int32_t kNamedSetBitCount = 10;
constexpr int32_t kNamedSetName = 14;
constexpr int32_t kNamedSetHeaderSize = 96;
constexpr int32_t kNamedSetNameMax = 80;
// The answer and engine error for a set that does not exist.
constexpr int16_t kErrNamedSetMissing = 39;
// The host error alert's context for a set that cannot be made.
constexpr int16_t kAlertContextNamedSet = 55;
// The interprocess prefix: item 39 of string list 104 of the application's resources.
constexpr int16_t kInterprocessPrefixList = 104;
constexpr int16_t kInterprocessPrefixItem = 39;

// The interprocess prefix (a length-byte string; "<>" until loaded) and its loading at start-up
// (an empty or missing item keeps what is there).
extern Str255 gInterprocessPrefix;
void LoadInterprocessPrefix();
// The companion switch, application-wide.
extern bool gNamedSetCompanionSwitch;
// The running process's query destination name (the query execution sets it), per process.
extern Str255 gQueryDestinationName;

// Replaces a leading "<>" of the length-byte name (in a 256-byte buffer) by the interprocess
// prefix, never past 255 characters; names of 2 characters or fewer are left alone.
void ExpandInterprocessPrefix(uint8_t* name);

// The fields of a set.
int32_t NamedSetCurrentRecord(Handle set);
int16_t NamedSetTable(Handle set);
int32_t NamedSetBitCount(Handle set);
// Clears the bits after the header (up to the meaningful bits of the database's table t and the
// set's size).
void NamedSetClearAll(const DataFileContext& db, Handle set, int16_t t);

Handle FindNamedSet(const uint8_t* name);
// Puts the set at the head of the chain its name selects.
void InsertNamedSet(Handle set);
// Unlinks and frees the set; nothing when missing.
void DeleteNamedSet(const uint8_t* name);
// The existing set, or a new empty one (current record -1, table 0, no bits) at the head of its
// chain; null after a memory failure, shown with the host error alert (context 55).
Handle GetOrCreateNamedSet(const uint8_t* name);

// 1 when the record (-1: the record at the table's current position) is a member of the set,
// else 0; a missing set answers 0 with the engine error 39.
int32_t IsInNamedSet(const uint8_t* name, int32_t record);
// The operations below that take a database size the set for that database's table.
//
// The set of the table's current selection, its current record the one at the position (-1
// beyond the selection); answers 0 or the memory error.
[[nodiscard]] OSErr CreateNamedSet(const DataFileContext& db, const uint8_t* name, int16_t table,
                                   int32_t position);
// An empty set for the table (current record 0); answers 0 or the memory error.
[[nodiscard]] OSErr CreateEmptyNamedSet(const DataFileContext& db, const uint8_t* name,
                                        int16_t table);
// Adds or removes the table's current record (or the one at its position); 39 for a missing
// set, 0 otherwise. A set of another table is left alone.
[[nodiscard]] int16_t ChangeNamedSetMembership(const DataFileContext& db, const uint8_t* name,
                                               int16_t table, bool add);
// Deletes the set and, inside a transaction, its companion.
void ClearNamedSet(const uint8_t* name);
// The table's selection becomes the set's records that are not deleted; the position the set's
// current record when it is selected, else 0. Answers 0, or 39 with table 0 for a missing set
// (and -10503 for a damaged chain of free numbers, whose records are then not dropped).
[[nodiscard]] int16_t UseNamedSet(DataFileContext& db, const uint8_t* name, int16_t* table,
                                  int32_t* position);
// A set of the given records (names cut to 80 characters; an empty name does nothing).
[[nodiscard]] OSErr CreateNamedSetFromArray(const DataFileContext& db, int16_t table,
                                            const uint8_t* name, int32_t count,
                                            const int32_t* records);
// "LockedSet" of the locked records; with none it is made anew, empty, for the table.
[[nodiscard]] OSErr MakeLockedSet(const DataFileContext& db, int16_t table, int32_t count,
                                  const int32_t* records);
// A query's result (the main bitmap or none, the temporary bitmap) into the set named by the
// query destination name.
[[nodiscard]] OSErr StoreQueryResultInNamedSet(const DataFileContext& db, Handle main,
                                               Handle temporary, int16_t table);

// Frees a chain of sets from its head (a process's chains when it ends).
void DisposeNamedSetChain(uint32_t head);
// Frees the interprocess sets (the database is closed) and puts the globals back.
void ResetNamedSets();
// Whether the reset left them so: no interprocess set, the default process services' chains
// empty, the destination name empty, the switch off and the prefix "<>".
bool NamedSetsAtStart();
