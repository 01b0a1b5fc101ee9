// The text commands of the language: the text form of a value (10) and of a time (180), the
// number in a text (11), a part of a text (12), the position of one text in another (15), the
// length (16) and the code of the first character (91), the character of a code (90), the
// editing commands that insert (231), remove (232), replace (233) and overwrite (234)
// characters, and the script system's transliteration of a text (360).
//
// Positions count bytes from 1 and are clamped to the text, never refused; no command here
// raises an error. Texts hold at most 32,767 bytes; the editing commands stop at 32,000 bytes.
// A text result goes into an inline string result cell cut to its capacity, else it becomes a
// text of a handle of its own; a number result is a long in a long result cell, else a real.
// Memory shortage: 231 and 232 leave the result cell as preset, 12 gives an empty text, 233
// ends the replacement with what it has.
#pragma once

#include <cstdint>

#include "commands/CommandCall.h"

// The longest text the editing commands make.
constexpr int32_t kEditedTextMax = 32000;
// 231 returns the source unchanged when the two texts would pass this length.
constexpr int32_t kInsertedTextMax = 31999;
// 12's count that stands for the rest of the text.
constexpr int16_t kRestOfText = -32000;
// 233's count of replacements when none is given.
constexpr int32_t kAllReplacements = 32000;

void ValueToTextCommand(CommandCall* call);  // 10
void TextToNumberCommand(CommandCall* call); // 11
void TextPartCommand(CommandCall* call);     // 12
void FindInTextCommand(CommandCall* call);   // 15
// 16 the length in bytes; 91 the code of the first character (0 for an empty text).
void TextLengthOrCodeCommand(CommandCall* call);
void CharacterOfCodeCommand(CommandCall* call);   // 90
void TimeToTextCommand(CommandCall* call);        // 180
void InsertInTextCommand(CommandCall* call);      // 231
void RemoveFromTextCommand(CommandCall* call);    // 232
void ReplaceInTextCommand(CommandCall* call);     // 233
void OverwriteInTextCommand(CommandCall* call);   // 234
void TransliterateTextCommand(CommandCall* call); // 360
