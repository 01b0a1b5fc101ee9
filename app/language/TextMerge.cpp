/*
 * Expands references in a text handle by repeatedly replacing the first outermost span with the
 * text of its value. A pass copies the span's content out, removes the span, parses the content
 * into a Reference and inserts the result where the span stood, so the next pass also sees
 * references the value brought in. Parsing goes from format to title mark, table and field,
 * shortening the name part on the way; what matches no field is looked up as a variable. Values
 * travel as std::string, so cells can be released and handles can move before the insertion.
 */
#include "language/TextMerge.h"

#include <kzmac/MacMemory.h>
#include <kzmac/Script.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "access/NamedSets.h"
#include "access/ProcessTableState.h"
#include "language/FieldValues.h"
#include "language/Integer64.h"
#include "language/LanguageNames.h"
#include "language/NumberTexts.h"
#include "language/TokenTexts.h"
#include "language/ValueCells.h"
#include "language/ValueConversions.h"
#include "language/VariableTables.h"
#include "shell/helpers/StringHelpers.h"
#include "shell/helpers/TextComparison.h"
#include "storage/StorageServices.h"
#include "storage/Tables.h"
#include "toolbox/core/Ref32.h"
#include "toolbox/core/ServiceSlot.h"

namespace {

ServiceSlot<ITextMergeServices> gMergeServices;

using Text = std::string;

// Room for a length-byte string and what the conversions write after it (RealToText's 8 bytes).
constexpr size_t kWorkBuffer = 512;

// A null handle and a handle whose block is gone both count as length 0, so loops bounded by this
// length do not touch the block.
int32_t TextLength(Handle text) {
    return text && *text ? static_cast<int32_t>(GetHandleSize(text)) : 0;
}

// The pointer is good until the block moves: fetch it again after a SetHandleSize or a call that
// may allocate, as the callers here do.
const uint8_t* Bytes(Handle text) {
    return reinterpret_cast<const uint8_t*>(*text);
}

// A "<" or ">" that stands as a character of its own (not a byte of a two-byte character).
bool IsMark(const uint8_t* t, int32_t length, int32_t i, uint8_t mark) {
    // The plain comparison comes first, so the script is asked about a byte's type only where the
    // byte already matches.
    return t[i] == mark && ByteTypeAt(t, length, i) == smSingleByte;
}

int32_t FindMark(const uint8_t* t, int32_t length, int32_t from, uint8_t mark) {
    for (int32_t i = from; i < length; ++i)
        if (IsMark(t, length, i, mark)) return i;
    return -1;
}

// The first "<" of the text and its matching ">", nesting counted; false when either is missing.
bool FirstReference(const uint8_t* t, int32_t length, int32_t* open, int32_t* close) {
    // In "a<b<c>d>e" the scan starts at 1, the depth is 2 at index 3, 1 at index 5 and 0 at index
    // 7, which gives open 1 and close 7. A ">" before the first "<" is not seen at all.
    const int32_t start = FindMark(t, length, 0, '<');
    if (start < 0) return false;
    int32_t depth = 0;
    for (int32_t i = start; i < length; ++i) {
        if (IsMark(t, length, i, '<')) {
            ++depth;
        } else if (IsMark(t, length, i, '>') && --depth == 0) {
            *open = start;
            *close = i;
            return true;
        }
    }
    return false;
}

// The tail moves down before the handle shrinks; shrinking first would cut the tail off. The span
// must lie within the text.
void RemoveBytes(Handle text, int32_t at, int32_t count) {
    const int32_t length = TextLength(text);
    std::memmove(*text + at, *text + at + count, static_cast<size_t>(length - at - count));
    SetHandleSize(text, length - count);
}

// Inserts the value at the position; false (nothing inserted) when the text would pass
// kMergeTextMax or memory is refused.
bool InsertBytes(Handle text, int32_t at, const Text& value) {
    if (value.empty()) return true;
    const int32_t length = TextLength(text);
    // The sum is made in 64 bits, so a huge value is refused by the limit below instead of
    // wrapping past it.
    const int64_t grown = int64_t{length} + static_cast<int64_t>(value.size());
    if (grown > kMergeTextMax) return false;
    SetHandleSize(text, static_cast<Size>(grown));
    // SetHandleSize reports a refusal through MemError alone, so the result is checked before any
    // byte moves.
    if (MemError() != noErr || TextLength(text) != grown) return false;
    // The handle is dereferenced anew here because growing it may have moved the block. The tail
    // overlaps its new place, hence memmove.
    std::memmove(*text + at + value.size(), *text + at, static_cast<size_t>(length - at));
    std::memcpy(*text + at, value.data(), value.size());
    return true;
}

// --- the parts of a reference ---

struct Reference {
    uint8_t name[256] = {0};   // the name part, losing what the parts read take from it
    uint8_t format[256] = {0}; // empty without ";"
    bool title = false;
    int16_t table = 0;           // the named table, 0 for none
    Handle descriptor = nullptr; // the named table's, else the default table's
    int16_t field = 0;
};

// A count below 0 gives the empty string and one above 255 is cut. The source may lie inside out
// itself, as in DropFront, so the bytes are copied with memmove.
void SetString(uint8_t* out, const uint8_t* from, int32_t count) {
    count = std::clamp<int32_t>(count, 0, 255);
    std::memmove(out + 1, from, static_cast<size_t>(count));
    out[0] = static_cast<uint8_t>(count);
}

// The string's first count characters, one fewer when that would split a two-byte character.
void CutString(uint8_t* s, int32_t count) {
    // With count 31, a two-byte character starting at byte 31 is dropped whole and 30 bytes
    // remain. Callers must pass 0 or more, since count is stored as the length byte.
    if (s[0] <= count) return;
    if (count > 0 && ByteTypeAt(s + 1, s[0], count - 1) == smFirstByte) --count;
    s[0] = static_cast<uint8_t>(count);
}

// Drops the characters of s up to (but not including) position at (0-based).
void DropFront(uint8_t* s, int32_t at) {
    // A position at or past the end leaves the empty string, because SetString raises the negative
    // count to 0.
    SetString(s, s + 1 + at, s[0] - at);
}

// Where the length-byte needle starts in s (0-based), -1 when it does not occur.
int32_t FindText(const uint8_t* s, const uint8_t* needle) {
    // An empty needle is never found, so a bracket or prefix that is not set cannot match at
    // position 0.
    if (needle[0] == 0 || needle[0] > s[0]) return -1;
    for (int32_t i = 0; i + needle[0] <= s[0]; ++i)
        if (std::memcmp(s + 1 + i, needle + 1, needle[0]) == 0) return i;
    return -1;
}

// The first ";" ends the name: "Total;##0" has it at index 5, so the name is the 5 bytes before it
// and the format the 9 - 5 - 1 = 3 bytes after it. Later semicolons stay in the format.
void SplitFormat(const uint8_t* content, Reference& r) {
    const int32_t semicolon = FindMark(content + 1, content[0], 0, ';');
    if (semicolon < 0) {
        SetString(r.name, content + 1, content[0]);
    } else {
        SetString(r.name, content + 1, semicolon);
        SetString(r.format, content + 2 + semicolon, content[0] - semicolon - 1);
    }
    // Only the name is limited here; the format keeps whatever the content held.
    CutString(r.name, kMergeNamePartMax);
}

// A number written exactly in decimal (no sign, no leading zero) from 1 to count; 0 otherwise.
int32_t ExactNumber(const uint8_t* digits, int32_t count) {
    if (digits[0] == 0) return 0;
    for (int32_t i = 1; i <= digits[0]; ++i)
        if (digits[i] < '0' || digits[i] > '9') return 0;
    // PStringToLong wraps on numbers beyond 32 bits, so the value is written back and compared
    // with the input. That rejects wrapped numbers as well as leading zeros: "012" gives 12, which
    // comes back as "12".
    const int32_t n = PStringToLong(digits);
    uint8_t back[kWorkBuffer] = {0};
    NumberToPString(n, back);
    if (back[0] != digits[0] || std::memcmp(back + 1, digits + 1, digits[0]) != 0) return 0;
    return n >= 1 && n <= count ? n : 0;
}

// Names are tried before the number, so a table that is named "3" wins over table number 3. Among
// equal names the lowest number is taken, and 0 means not found.
int16_t FindTable(const StructureNames& names, const uint8_t* name) {
    const int16_t count = StructureTableCount(&names);
    for (int16_t t = 1; t <= count; ++t) {
        uint8_t own[kWorkBuffer] = {0};
        StructureTableName(&names, t, own);
        if (CompareNameStrings(own, name) == 0) return t;
    }
    return static_cast<int16_t>(ExactNumber(name, count));
}

// Works like FindTable, within one table. Without a descriptor the answer is 0, which sends the
// reference on to the variables.
int16_t FindField(Handle descriptor, const uint8_t* name) {
    if (!descriptor) return 0;
    const int16_t count = DescriptorFieldCount(descriptor);
    for (int16_t f = 1; f <= count; ++f) {
        uint8_t own[kWorkBuffer] = {0};
        GetFieldName(descriptor, f, own);
        if (CompareNameStrings(own, name) == 0) return f;
    }
    return static_cast<int16_t>(ExactNumber(name, count));
}

// The table between the language's table-name brackets, taken off the front of the name part.
void ReadTable(const StructureNames& names, Reference& r) {
    const uint8_t* open = SymbolText(kSymbolTableOpen);
    // Were the brackets "[" and "]", "[Orders]Date" would become "Orders]Date", the closing
    // bracket would be found at 6, "Orders" would be looked up and "Date" would remain as the
    // field. Anything in front of the opening bracket is dropped with it.
    const int32_t at = FindText(r.name, open);
    if (at < 0) return;
    DropFront(r.name, at + open[0]);
    const uint8_t* close = SymbolText(kSymbolTableClose);
    const int32_t end = FindText(r.name, close);
    // Without a closing bracket the table stays 0 and the rest of the name is treated as a field
    // or variable.
    if (end < 0) return;
    uint8_t table[kWorkBuffer] = {0};
    // The table name is copied out before DropFront below overwrites the name part.
    SetString(table, r.name + 1, end);
    CutString(table, kMergeNameMax);
    DropFront(r.name, end + close[0]);
    r.table = FindTable(names, table);
}

// The title mark, the table and the field, which only an open database gives.
void ReadStructureParts(const DataFileContext& db, Handle defaultTable, Reference& r) {
    // The title mark goes first, because it stands in front of the table bracket; text before the
    // mark is discarded too.
    const int32_t question = FindMark(r.name + 1, r.name[0], 0, '?');
    if (question >= 0) {
        r.title = true;
        DropFront(r.name, question + 1);
    }
    const StructureNames names = StructureNamesOf(db, 0);
    ReadTable(names, r);
    r.descriptor = r.table ? StructureTableDescriptor(&names, r.table) : defaultTable;
    // The field search needs the name with mark and table already removed, and the descriptor
    // chosen on the line above.
    r.field = FindField(r.descriptor, r.name);
}

// --- the inserted texts ---

Text Of(const uint8_t* s) {
    return Text(reinterpret_cast<const char*>(s + 1), s[0]);
}

// The digits are rewritten in place when there is a format; without one they are inserted as
// converted.
Text NumberText(uint8_t* digits, const uint8_t* format, double value) {
    if (format[0]) ApplyNumericDisplayFormat(digits, format, &value);
    return Of(digits);
}

Text RealText(double value, const uint8_t* format) {
    uint8_t t[kWorkBuffer] = {0};
    RealToText(&value, t, 0);
    return NumberText(t, format, value);
}

Text LongText(int32_t value, const uint8_t* format) {
    uint8_t t[kWorkBuffer] = {0};
    NumberToPString(value, t);
    return NumberText(t, format, value);
}

// The digits come from the exact 64-bit value. Only the value handed to the format is a double,
// which cannot hold every integer above 2^53.
Text Integer64Text(const CellInteger64& value, const uint8_t* format) {
    uint8_t t[kWorkBuffer] = {0};
    Int64ToText(&value, t);
    return NumberText(t, format, static_cast<double>(Int64Value(value)));
}

// The format of a date is a number: ";7" passes 7 to DateToText. An empty format reads as 0, the
// numeric form in the system order.
Text DateText(const CellDate& date, const uint8_t* format) {
    uint8_t t[kWorkBuffer] = {0};
    DateToText(DateRecord{date.fDay, date.fMonth, date.fYear}, t, PStringToLong(format));
    return Of(t);
}

// As with dates the format is a number, and an empty one means 0, hours, minutes and seconds with
// two digits each.
Text TimeText(int32_t seconds, const uint8_t* format) {
    uint8_t t[kWorkBuffer] = {0};
    TimeToText(seconds, t, PStringToLong(format));
    return Of(t);
}

// The first 80 characters of a text or string value, in the alpha format when there is one.
Text AlphaText(const ValueCell& cell, const uint8_t* format) {
    uint8_t t[kWorkBuffer] = {0};
    ValueToString80(cell, t);
    if (format[0]) ApplyAlphaDisplayFormat(t, format);
    return Of(t);
}

// A text cell's characters, never read past its handle.
Text WholeText(const ValueCell& cell) {
    Handle h = cell.uValue.fText.fHandle;
    if (!h || !*h) return {};
    const int32_t size = std::min<int32_t>(cell.uValue.fText.fSize, TextLength(h));
    return size > 0 ? Text(*h, static_cast<size_t>(size)) : Text{};
}

// A number cell of the integer kinds as a long; false for other kinds.
bool WholeNumber(const ValueCell& cell, int32_t* out) {
    if (cell.fType == ValueKind::kInteger)
        *out = cell.uValue.fInteger;
    else if (cell.fType == ValueKind::kLongint)
        *out = cell.uValue.fLongint;
    else
        return false;
    return true;
}

// The field's type picks the conversion, and the cell must hold the matching kind before its union
// member is read; a mismatch inserts nothing. Text fields ignore the format.
Text FieldText(FieldType type, const ValueCell& cell, const uint8_t* format) {
    int32_t whole = 0;
    switch (type) {
    case FieldType::kAlpha:
        return AlphaText(cell, format);
    case FieldType::kReal:
        return cell.fType == ValueKind::kReal ? RealText(cell.uValue.fReal, format) : Text{};
    case FieldType::kText:
        return cell.fType == ValueKind::kText ? WholeText(cell) : Text{};
    case FieldType::kDate:
        return cell.fType == ValueKind::kDate ? DateText(cell.uValue.fDate, format) : Text{};
    case FieldType::kInteger:
    case FieldType::kLongInteger:
        return WholeNumber(cell, &whole) ? LongText(whole, format) : Text{};
    case FieldType::kTime:
        return cell.fType == ValueKind::kTime ? TimeText(cell.uValue.fTime, format) : Text{};
    case FieldType::kInteger64:
        return cell.fType == ValueKind::kInteger64 ? Integer64Text(cell.uValue.fInteger64, format)
                                                   : Text{};
    default:
        return {}; // pictures, booleans, subtables, BLOBs
    }
}

// Here the cell's own kind decides, as a variable has no declared field type. A text without a
// format goes in whole, but with one it passes through AlphaText and is limited to 80 characters.
Text VariableText(const ValueCell& cell, const uint8_t* format) {
    switch (cell.fType) {
    case ValueKind::kReal:
        return RealText(cell.uValue.fReal, format);
    case ValueKind::kLongint:
        return LongText(cell.uValue.fLongint, format);
    case ValueKind::kInteger64:
        return Integer64Text(cell.uValue.fInteger64, format);
    case ValueKind::kDate:
        return DateText(cell.uValue.fDate, format);
    case ValueKind::kTime:
        return TimeText(cell.uValue.fTime, format);
    case ValueKind::kString:
        return format[0] ? AlphaText(cell, format) : Of(cell.uValue.fString.fString);
    case ValueKind::kText:
        return format[0] ? AlphaText(cell, format) : WholeText(cell);
    default:
        return {}; // undefined, booleans, integers, pictures, arrays …
    }
}

// Field number 0, which also results from a name that matches no field, selects the table's title.
Text TitleText(const DataFileContext& db, const Reference& r) {
    if (!r.descriptor) return {};
    uint8_t t[kWorkBuffer] = {0};
    if (r.field)
        GetFieldTitle(db, r.descriptor, r.field, t, 0);
    else
        GetTableTitle(db, r.descriptor, t, 0);
    return Of(t);
}

Text FieldValueText(const Reference& r, Handle defaultRecord) {
    // The caller's record belongs to the default table. A reference that names a table reads that
    // table's current record in this process instead, and yields nothing when the process has no
    // state or no record buffer for it.
    Handle buffer = defaultRecord;
    if (r.table) {
        const ProcessTableState* state = GetCurrentTableState(r.table);
        buffer = state ? static_cast<Handle>(FromRef32(state->fRecord.fBuffer)) : nullptr;
    }
    if (!buffer) return {};
    ValueCell cell{};
    // Each type is written from its own kind (a long field as a long, not a real).
    if (!FieldValueToCellOfItsKind(r.descriptor, buffer, r.field, &cell, false)) {
        DisposeValue(cell); // the empty value it may have been left with
        return {};
    }
    // The characters are copied into a string of their own before DisposeValue releases what the
    // cell holds.
    const Text text = FieldText(GetFieldType(r.descriptor, r.field), cell, r.format);
    DisposeValue(cell);
    return text;
}

Text VariableValueText(Reference& r) {
    // The prefix is expanded first, so that the test below has a single spelling to look for; it
    // counts only at the very start of the name.
    ExpandInterprocessPrefix(r.name);
    int16_t scope = kVariableScopeProcess;
    if (gInterprocessPrefix[0] && FindText(r.name, gInterprocessPrefix) == 0) {
        scope = kVariableScopeInterprocess;
        DropFront(r.name, gInterprocessPrefix[0]);
    }
    // The cut comes after the prefix is gone, so the prefix does not use up any of the 31
    // characters.
    CutString(r.name, kMergeNameMax);
    ValueCell cell{};
    // A shallow copy of the variable's value: read, never released.
    if (!GetVariableValueByName(scope, r.name, &cell)) return {};
    return VariableText(cell, r.format);
}

// What the reference's content inserts.
Text ValueOf(const uint8_t* content, Handle defaultTable, Handle defaultRecord) {
    if (content[0] == 0) return {};
    Reference r;
    SplitFormat(content, r);
    const DataFileContext* db = GetOpenDataFile();
    const bool open = db && StorageProcessServices().DatabaseOpen();
    // A title request is answered first, then a field, then a variable, so a field hides a
    // variable of the same name. The variable search gets the name as ReadStructureParts left it,
    // without mark and table.
    if (open) {
        ReadStructureParts(*db, defaultTable, r);
        if (r.title) return TitleText(*db, r);
        if (r.field) return FieldValueText(r, defaultRecord);
    }
    return VariableValueText(r);
}

// One pass: the first reference of the text replaced by its value. False when there is none.
bool ReplaceFirstReference(Handle text, Handle defaultTable, Handle defaultRecord) {
    int32_t open = 0, close = 0;
    if (!FirstReference(Bytes(text), TextLength(text), &open, &close)) return false;
    // The content is copied to the stack because removing the span and fetching the value can both
    // change or move the block.
    uint8_t content[256] = {0};
    SetString(content, Bytes(text) + open + 1, std::min(close - open - 1, kMergeContentMax));
    // In "Dear <Name>!" the span runs from 5 to 10: 6 bytes go and the value enters at 5. Removing
    // first means the size limit is checked against the text without its reference. A value that
    // cannot be inserted still counts as a replacement, so the merge goes on.
    RemoveBytes(text, open, close - open + 1);
    (void)InsertBytes(text, open, ValueOf(content, defaultTable, defaultRecord));
    return true;
}

} // namespace

void SetTextMergeServices(ITextMergeServices* services) {
    gMergeServices.Install(services);
}

bool ContainsTagReference(const uint8_t* characters, int32_t length) {
    if (!characters || length <= 0) return false;
    // Looking after the first "<" is enough: when no ">" follows it, none follows a later one
    // either.
    const int32_t open = FindMark(characters, length, 0, '<');
    return open >= 0 && FindMark(characters, length, open + 1, '>') >= 0;
}

// Nesting is ignored, so "<a<b>c>" counts as 1. The count serves to bound the number of passes.
int32_t CountTagReferences(Handle text) {
    const int32_t length = std::min(TextLength(text), kMergeTextMax);
    int32_t count = 0;
    for (int32_t at = 0; at < length;) {
        const int32_t open = FindMark(Bytes(text), length, at, '<');
        if (open < 0) break;
        const int32_t close = FindMark(Bytes(text), length, open + 1, '>');
        if (close < 0) break;
        ++count;
        at = close + 1;
    }
    return count;
}

void StripTagReferences(Handle text) {
    for (int32_t at = 0;;) {
        const int32_t length = TextLength(text);
        const int32_t open = FindMark(Bytes(text), length, at, '<');
        if (open < 0) return;
        const int32_t close = FindMark(Bytes(text), length, open + 1, '>');
        if (close < 0) return;
        RemoveBytes(text, open, close - open + 1);
        // The text has closed up over the removed span, so the scan resumes at the same index.
        // "<a<b>c>" is left as "c>".
        at = open;
    }
}

void ReplaceTagReferences(Handle text, Handle defaultTable, Handle defaultRecord) {
    if (!text || !*text) return;
    // The bound stops a value that contains its own reference, which would otherwise be found
    // again on every pass. A text without references gets 0 and leaves after its first, idle pass.
    const int32_t limit = kMergePassesPerReference * CountTagReferences(text);
    for (int32_t passes = 0;; ++passes) {
        const bool replaced = ReplaceFirstReference(text, defaultTable, defaultRecord);
        if (passes > limit) {
            StripTagReferences(text);
            return;
        }
        if (!replaced) return;
    }
}

void MergeReferencesInString(uint8_t* string, int16_t maximum, Handle defaultTable,
                             Handle defaultRecord, bool stringListAllowed) {
    if (!string) return;
    // This runs before the copy into the handle, since the resolved item may have another length.
    if (stringListAllowed && string[0] > 1 && string[1] == ':')
        gMergeServices.Get().ResolveIndexedStringReference(string);
    // The merge works in a handle, so the text may exceed 255 characters between passes and is
    // shortened only at the end.
    Handle text = NewHandle(string[0]);
    if (!text || MemError() != noErr) return;
    if (string[0]) std::memcpy(*text, string + 1, string[0]);
    ReplaceTagReferences(text, defaultTable, defaultRecord);
    const int32_t merged = std::min(TextLength(text), 255);
    // The length is cleared first, so a merge that leaves nothing gives an empty string.
    string[0] = 0;
    if (merged > 0) SetString(string, Bytes(text), merged);
    // A negative maximum is treated as 0 and empties the string.
    CutString(string, std::max<int32_t>(maximum, 0));
    DisposeHandle(text);
}
