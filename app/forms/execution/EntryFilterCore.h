// The entry filter: its block, its parser and the rules that apply it to a text, whatever
// engine holds the text. The classic entry area (EntryFilters.h) and the filtered text view
// both ask these functions what a key, a click, a value or a read-back does and only make the
// calls of their own engine.
#pragma once

#include <kzmac/MacMemory.h>
#include <kzmac/MacTypes.h>

#include <cstdint>

#include "forms/objects/EntryFilterBlock.h"

enum class EntryFilterState { kNone, kWithoutTemplate, kWithTemplate };

// No filter for a null handle or a count of 0; a filter without template for one segment
// whose first position is -1; a filter with template else. A block smaller than its count says
// is read as holding only the segments it has room for.
EntryFilterState GetEntryFilterState(Handle filter);
// The segments the block holds (its count held to its size), and the block itself.
int32_t EntryFilterSegmentCount(Handle filter);
EntryFilterBlock* EntryFilterBlockOf(Handle filter);

bool EntryFilterAllows(const EntryFilterSegment& segment, uint8_t character);

// Builds the filter of a filter text (a length-byte string): none (count 0) for a null or
// empty text; a text beginning with "|" names a stored filter whose text is parsed instead.
// The template (a length-byte string) is empty unless the filter has segments. Null only when
// memory runs out.
Handle ParseEntryFilter(ConstStr255Param filterText, Str255 templateText);

// The sum of the slot runs' lengths under a template; -1 for no filter or one without template.
int32_t EntryFilterSlotCount(Handle filter);
// The first position of the first slot run, -1 when there is none.
int32_t EntryFilterFirstSlot(Handle filter);
// The segment holding the position (first <= position <= last), -1 when none does.
int32_t EntryFilterSegmentAt(Handle filter, int32_t position);

// Writes the value's characters into the slots of the text (which holds the template):
// upper-cased per run, characters outside a run's allowed set skipped, positions past the
// text's end never written, the characters after the last slot dropped.
void FillEntryFilterTemplate(Handle filter, uint8_t* text, int32_t textLength, const uint8_t* value,
                             int32_t valueLength);

// Where a click leaves the caret under a template: a slot stays; a literal run goes to the
// next slot run's first position, or to the last slot of the last slot run when none follows;
// outside every run to the last slot of the last slot run; to the text's length without slots.
int32_t EntryFilterClickCaret(Handle filter, int32_t position, int32_t textLength);

// What a key does under a template, the caret at `caret` in a text of `textLength`.
struct EntryFilterKeyStep {
    bool refused = false;  // the key changed nothing
    bool replaces = false; // the slot at `slot` takes `character`
    int32_t slot = 0;
    uint8_t character = 0;    // the (upper-cased) typed character, or the run's placeholder
    int32_t caret = 0;        // where the caret goes (one character is selected there)
    bool complete = false;    // the template is complete: the focus moves on
    bool outsideRuns = false; // the caret stood outside every run
};
// A caret inside a literal run (put there by a method) is first moved as a click there would
// move it, so a literal run is never read as a slot.
EntryFilterKeyStep StepEntryFilterKey(Handle filter, int32_t caret, uint8_t character,
                                      int32_t textLength);

// What a key does under a filter without template, or a block of count 0.
enum class EntryFilterPlainKey { kPass, kDrop, kBeep };
// The character is upper-cased in place when the filter says so. At or above the length
// limit with nothing selected every key but 8, 127 and 28 to 31 beeps; a key outside the
// allowed set (other than those) is dropped.
EntryFilterPlainKey CheckEntryFilterPlainKey(Handle filter, uint8_t* character, int32_t textLength,
                                             bool hasSelection);

// The characters the user entered: under a template those at the slot positions, in order
// (nothing past the source's end); otherwise the whole source. `destination` has room for
// `length` bytes; answers how many were written.
int32_t EntryFilterEnteredText(const uint8_t* source, int32_t length, uint8_t* destination,
                               Handle filter);

// Keeps the characters the filter's (first) allowed set admits, not upper-cased; answers the
// count kept. Without a filter every character is kept.
int32_t KeepEntryFilterAllowed(Handle filter, const uint8_t* text, int32_t length,
                               uint8_t* destination);
