// The readers that the structure open calls, in this order around the cache and the fonts
// (shell/lifecycle/DatabaseCache.h, shell/lifecycle/StartupPreferences.h): the sort table of the structure, the
// process's table states, the constants table, the allowed names, the published name and the
// publish flag.
//
// 'KzK#' resources of the application: string lists whose entries read "name:t:value", with the
// type letter t (either case) i or l for a long integer (decimal text), r for a real (its first
// '.' or ',' read as the decimal separator) and s for a string; other letters are skipped. Ids up
// to 14999 are taken once each, ids from 15000 always.
//
// Allowed names: a preference of 34-byte records (a byte, then a name as a length-byte string in
// 33 bytes); an empty name gives no entry.
//
// Sort tables: a 'KzTR' resource names, by its first word, a sort table id, and by its next
// three words the 'TRIC' resources of the ordering table, the second table and the table from
// which the inverse (value → position) is built, 256 bytes each.
#pragma once

#include <kzmac/MacTypes.h>

#include <cstdint>
#include <vector>

constexpr ResType kConstantsType = 0x4B7A4B23; // 'KzK#'
constexpr int16_t kFirstAlwaysTakenConstants = 15000;
constexpr ResType kPublishedNameType = 0x50424E4D; // 'PBNM'
constexpr ResType kPublishFlagType = 0x5055424C;   // 'PUBL'
constexpr int16_t kPublishPreferenceId = -1;
constexpr ResType kAllowedNamesType = 0x414C444E; // 'ALDN'
constexpr int16_t kAllowedNamesId = -1;
constexpr int32_t kAllowedNameRecordSize = 34;
// The first long of the empty allowed-names record.
constexpr uint32_t kEmptyAllowedNamesMark = 0x2B00012A;
constexpr ResType kSortTableListType = 0x4B7A5452; // 'KzTR'
constexpr ResType kSortTableType = 0x54524943;     // 'TRIC'
constexpr ResType kSortChoiceType = 0x54524932;    // 'TRI2'
constexpr int16_t kApplicationSortChoiceId = 3;
constexpr int16_t kStructureSortChoiceId = -3;
constexpr int16_t kDefaultSortChoice = 0x4444;
// Reported when a constant's name or number does not fit.
constexpr const char kConstantTooLong[] = "Constant Too Long !";
// The name the published name defaults to.
constexpr const char kDefaultPublishedName[] = "Kz Server";

// The constants of the application's 'KzK#' resources, in a new constants table (the previous
// one released); each is handed to the language to store.
void LoadConstantTables();

// A record of the allowed names.
struct AllowedName {
    uint8_t flag;
    char name[33]; // zero-terminated
};
// The records of a handle preference; none when its size is not a positive multiple of 34.
// Entries whose name is empty stay null.
std::vector<AllowedName*> ReadAllowedNames(ResType type, int16_t id);
void FreeAllowedNames(std::vector<AllowedName*>* names);
// Writes one 34-byte record that begins with kEmptyAllowedNamesMark and is zero otherwise.
OSErr WriteEmptyAllowedNames(ResType type, int16_t id);
// 'PBNM' -1; an empty one is written back as "Kz Server".
void ReadPublishedName(Str255 out);
// 'PUBL' -1 as a long, 1 without it.
int32_t ReadPublishFlag();

// The sort tables. The id of the 'KzTR' resource whose first word is the sort table id (1 when
// none has).
int16_t FindSortTableResource(int16_t sortTableId);
// Loads the three tables of the sort table id (0: none, the default tables serve) for the
// application or for the structure; false when a table is missing or short.
bool LoadSortTable(int16_t sortTableId, bool forStructure);
// 'TRI2' 3 of the application (its resource 'TRI2' 3 or 0x4444 as default) or -3 of the
// structure; loads when the id changed and makes that set current.
void SelectSortTable(bool forStructure);
// The same choice with the two-byte rule: with two-byte text no sort table is used.
void LoadStructureSortTable(bool forStructure);
// The inverse of the ordering table in service (value → position), and whether one is loaded.
const uint8_t* GetSortTableInverse();

// The running process's table states: the 255-entry array when it has none, then a state for
// every table of the open database that has none (shell/processes/ProcessTableStates.h). False when memory
// ran out.
bool EnsureProcessTableStates();

void ResetOpenPreferences();
