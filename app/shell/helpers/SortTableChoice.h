// The sort tables that the application and the structure choose, read from their resources and
// preferences and put in service through the text comparison's custom set
// (shell/helpers/TextSortTables.h).
//
// A 'KzTR' resource names, by its first word, a sort table id, and by its next three words the
// 'TRIC' resources of the ordering table, the second table and the table from which the inverse
// (value → position) is built, 256 bytes each.
#pragma once

#include <kzmac/MacTypes.h>

#include <cstdint>

constexpr ResType kSortTableListType = 0x4B7A5452; // 'KzTR'
constexpr ResType kSortTableType = 0x54524943;     // 'TRIC'
constexpr ResType kSortChoiceType = 0x54524932;    // 'TRI2'
constexpr int16_t kApplicationSortChoiceId = 3;
constexpr int16_t kStructureSortChoiceId = -3;
constexpr int16_t kDefaultSortChoice = 0x4444;

// The id of the 'KzTR' resource whose first word is the sort table id (1 when none has).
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

// The sort kind: the settings block's word of the 'DICS' preference, read on every call.
int16_t SortKind();

// The character table set that the language's text and case commands read: active while a sort
// table set of 'TRI2' is in service and text is one-byte. Its upper-case table maps a byte to its
// upper-case byte and its compare table is the base table through which the language finds
// characters equal (both are the set's second table, the one that folds case).
struct CharacterTableSet {
    const uint8_t* upperCase = nullptr;
    const uint8_t* compare = nullptr;
    bool Active() const { return upperCase != nullptr; }
};
// The set in service; an inactive set (null tables) when none is.
CharacterTableSet ActiveCharacterTableSet();

void ResetSortTableChoice();
