// The readers that the structure open calls, in this order around the cache and the fonts
// (shell/lifecycle/DatabaseCache.h, shell/lifecycle/StartupPreferences.h): the sort table of the
// structure (shell/helpers/SortTableChoice.h), the process's table states, the constants table,
// the allowed names, the published name and the publish flag.
//
// 'KzK#' resources of the application: string lists whose entries read "name:t:value", with the
// type letter t (either case) i or l for a long integer (decimal text), r for a real (its first
// '.' or ',' read as the decimal separator) and s for a string; other letters are skipped. Ids up
// to 14999 are taken once each, ids from 15000 always.
//
// Allowed names: a preference of 34-byte records (a byte, then a name as a length-byte string in
// 33 bytes); an empty name gives no entry.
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

// The running process's table states: the 255-entry array when it has none, then a state for
// every table of the open database that has none (shell/processes/ProcessTableStates.h). False when
// memory ran out.
bool EnsureProcessTableStates();
