// The method line tokenizer: one line of method text (Mac characters, not zero-terminated) into
// a tokenized line (TokenFormat.h). Every name is resolved on the spot, in this order: a field
// path with apostrophes, a [Table]Field reference, a field of the default table, a built-in
// command (STR# 8), a project method, a plug-in routine, a flow keyword (STR# 34), a named
// constant, a number, and failing all these a process variable. What cannot be resolved is
// kept as text (kind 27), which raises a runtime error when the line runs.
//
// A line is never kept with a token missing: when a token cannot be appended (no memory, or a
// line past 32,767 used bytes), the whole line becomes one unresolved-name token holding the
// text's first 80 characters; a memory failure also leaves memFullErr in the last-error word.
//
// Under a two-byte script the text is read character by character and symbols are recognised
// through the symbol texts (STR# 104) instead of fixed bytes; the token rules are the same.
#pragma once

#include <kzmac/MacTypes.h>

#include <cstdint>

#include "language/LanguageNames.h"
#include "language/TokenFormat.h"

// The character sequence map ('w2mT' 128, at most 10 entries of 6 bytes): byte 0 the character
// that the sequence stands for (0 ends the map), byte 2 the sequence's length (1 to 3), bytes
// 3 to 5 its characters. The first entry that matches what the text holds stands for it.
constexpr int32_t kCharacterSequenceEntrySize = 6;
constexpr int32_t kCharacterSequenceEntries = 10;
struct CharacterSequenceMap {
    uint8_t bytes[kCharacterSequenceEntrySize * kCharacterSequenceEntries] = {};
    int32_t length = 0;
};
// The map that start-up read (shell/globals/AppGlobals.h).
CharacterSequenceMap CurrentCharacterSequenceMap();

// Fills the line (any block of the caller's; it is resized, its work word kept) with the tokens
// of the text. defaultFields is the field list that unqualified field names belong to (may be
// null); with noDefaultTable clear a field reference without a table gets the structure's
// default table, with it set the table stays 0.
void TokenizeMethodLine(const StructureNames* s, Handle defaultFields, Handle line,
                        const uint8_t* text, int32_t length, bool noDefaultTable);
// The same over a text handle, locked meanwhile.
void TokenizeMethodLineHandle(const StructureNames* s, Handle defaultFields, Handle line,
                              Handle text, int32_t length, bool noDefaultTable);
// The same with an explicit character map.
void TokenizeMethodLineWithMap(const StructureNames* s, Handle defaultFields, Handle line,
                               const uint8_t* text, int32_t length, bool noDefaultTable,
                               const CharacterSequenceMap& map);

// The first token of the text, tokenized with no default fields and no default table; a token
// of any kind but a field keeps its kind with the field token's empty value.
void FieldTokenFromText(const StructureNames* s, const uint8_t* text, MethodToken* token);

// The number of the built-in command of that name (at most 80 characters), 0 when none: with
// the wildcard anywhere but last, the first equal item of STR# 8; otherwise a binary search
// over the sorted index of the visible names (shell/lifecycle/CommandLists.h).
int16_t FindCommandByName(const uint8_t* name);
// The number of items of STR# 8.
int16_t CommandNameCount();
// Forgets the offsets of the command names (the list changed); whether they are known now.
void ForgetCommandNameOffsets();
bool CommandNameOffsetsAreKnown();
