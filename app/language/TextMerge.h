// References in texts, replaced by current values when the text is shown or used: a span from
// "<" to its matching ">" (a "<" inside opens a nested level that needs its own ">") names a
// field of a table's current record, a process or interprocess variable, or the title of a
// field or table, each optionally followed by ";" and a display format.
//
// The content of a reference (at most 255 characters) reads, while a database is open:
//   [?][<table open bracket>table<table close bracket>]field[;format]
// "?" asks for a title; the table is found by name, else by its number written exactly in
// decimal (1 to the table count); the field likewise within the table, or within the caller's
// default table. Without a field, or with no database open, the name part is a variable name:
// one that begins with the interprocess prefix (a leading "<>" expands to it) names an
// interprocess variable, any other a process variable.
//
// Texts are handles of characters (no length byte), taken as at most 32,767 bytes; a merge
// never makes a text longer than that.
#pragma once

#include <kzmac/MacTypes.h>

#include <cstdint>

// Bounds of what a merge reads and writes.
constexpr int32_t kMergeTextMax = 32767;
constexpr int32_t kMergeContentMax = 255;
constexpr int32_t kMergeNamePartMax = 80;
constexpr int32_t kMergeNameMax = 31;
// Passes a merge may make per reference the text first held, before what is left is removed.
constexpr int32_t kMergePassesPerReference = 5;

// What the merge needs of the layers above: a ":" string-list reference ("list,item") resolved
// in place into the string it names. The default leaves the string as it is.
class ITextMergeServices {
public:
    virtual void ResolveIndexedStringReference(uint8_t* text) { (void)text; }

protected:
    ~ITextMergeServices() = default;
};
// Null puts the default back; what is installed stays its installer's.
void SetTextMergeServices(ITextMergeServices* services);

// Whether a "<" is followed somewhere later by a ">"; under a two-byte script, bytes of
// two-byte characters do not count.
bool ContainsTagReference(const uint8_t* characters, int32_t length);
// Each "<" followed later by a ">" counts once, and the scan goes on after that ">".
int32_t CountTagReferences(Handle text);
// Removes every span from a "<" to the next ">" (both included); a "<" without a later ">"
// stays. The handle shrinks.
void StripTagReferences(Handle text);
// Replaces the references of the text in place, one per pass from the start of the text, so
// that inserted values are merged in turn; after five passes per reference the text first held,
// what remains is removed unexpanded. A "<" without its ">" ends the merge there. A reference
// whose table, field or variable is not found, or whose value would take the text past
// kMergeTextMax or cannot get the memory, is removed and inserts nothing. defaultTable is a
// table descriptor (or null), defaultRecord its record buffer (or null).
void ReplaceTagReferences(Handle text, Handle defaultTable, Handle defaultRecord);
// The same on a length-byte string (in a 256-byte buffer): a string of more than one character
// that begins with ":" is first replaced by the string-list item it names when allowed; the
// result is cut to 255 characters and then to maximum, never splitting a two-byte character.
// When the string cannot be copied into a handle it is left as it is.
void MergeReferencesInString(uint8_t* string, int16_t maximum, Handle defaultTable,
                             Handle defaultRecord, bool stringListAllowed);
