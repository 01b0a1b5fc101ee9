// The structure's preferences that the application reads when a database opens, least form:
// each is a resource of the structure's pseudo resource file. The preference store replaces
// this in place.
#pragma once

#include <kzmac/MacTypes.h>

#include <cstdint>

// 'cmps' -1, a long whose low byte, when not 0, makes the "@" wildcard of text comparisons
// count only as the first or the last character of a pattern.
constexpr ResType kComparisonPreferenceType = 0x636D7073; // 'cmps'
constexpr int16_t kComparisonPreferenceId = -1;
extern uint8_t gRestrictWildcard;

// 'PRED' 0, the structure's preference record: byte 9 of a record of version 9 or 15 (its first
// big-endian word) is the table-method preference; forms run their table methods only while
// it is set.
constexpr ResType kStructurePreferenceRecordType = 0x50524544; // 'PRED'
constexpr int16_t kStructurePreferenceRecordId = 0;
extern uint8_t TableMethodPreference;

// Reads the preferences of the open structure (through the preference store); without a
// structure or a preference, 0.
void ReadStructurePreferences();
void ResetStructurePreferences();
bool AreStructurePreferencesAtStart();
