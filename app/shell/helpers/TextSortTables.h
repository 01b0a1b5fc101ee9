// The sort-order tables of the text comparison, 256 bytes each, indexed by character code:
// the base table (the base character of each character: case and diacritics removed) and the
// order table (the position of each character in the sort order).
//
// The default set is built at start-up from the platform's collation, never the host's locale:
// the order table is the inverse of the system comparison's sort of the 256 codes (code 0
// first, codes 1 to 255 sorted), and the base table holds each code upper-cased without its
// diacritics, except that a code sorting before "A" or after "z" whose stripped form is a letter
// "A" to "Z" keeps its diacritics (upper-cased all the same). A custom set (the structure's sort
// order) serves instead of the default one while it is loaded.
//
// The two-byte sort tables are three arrays of unsigned 16-bit values, used only when all three
// are present: the primary and the secondary weight of each code (entries 0 to 255 the single
// bytes, then 256 entries for each lead byte 0x81, 0x82 and 0x83 indexed by the second byte), and
// for each half-width kana byte the combined code it makes with a following voiced mark.
#pragma once

#include <kzmac/MacTypes.h>

#include <cstdint>
#include <vector>

constexpr int32_t kSortTableSize = 256;

struct SortTables {
    uint8_t base[kSortTableSize];
    uint8_t order[kSortTableSize];
};

// Builds the default set (again); the first use builds it too.
void BuildDefaultSortTables();
const SortTables& DefaultSortTables();

// The custom set: copied in; removing it puts the default set back in service.
void InstallCustomSortTables(const uint8_t base[kSortTableSize],
                             const uint8_t order[kSortTableSize]);
void RemoveCustomSortTables();
bool CustomSortTablesLoaded();
// Whether neither the custom tables nor the two-byte tables are in service: texts then sort in
// the system's order (one look at the state, for the comparisons of every index key).
bool SystemSortOrderInService();

// The set in service: the custom one while loaded, else the default one.
const SortTables& CurrentSortTables();
// The base table of the set in service.
const uint8_t* GetTextBaseTable();

// Two-byte sort tables.
constexpr ResType kTwoByteSortTableType = 0x8B5896BF;
constexpr int32_t kTwoByteWeightEntries = 256 + 3 * 256;
struct TwoByteSortTables {
    std::vector<uint16_t> primary;   // kTwoByteWeightEntries
    std::vector<uint16_t> secondary; // kTwoByteWeightEntries
    std::vector<uint16_t> voiced;    // 256, by the kana byte; 0 when it does not combine
};
// Reads the three resources of the application (ids 0 to 2, big-endian words); they are kept
// only when all three exist. Answers whether they were.
bool LoadTwoByteSortTables();
// Tables of a test; each array is cut or padded with zeros to its size.
void InstallTwoByteSortTables(const TwoByteSortTables& tables);
void RemoveTwoByteSortTables();
// Null while the tables are not present.
const TwoByteSortTables* GetTwoByteSortTables();

// Removes the custom and two-byte tables and builds the default set again.
void ResetSortTables();
