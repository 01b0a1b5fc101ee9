// Entered values: the typed text of a field or variable converted into a value of its kind, the
// object's entry constraints (a list the value must be in, a list it must not be in, a maximum
// and a minimum), and the refusal of a value that another record holds in a unique field.
//
// Every refusal shows the "attention" alert once (none in quiet mode) with its text from
// 'STR#' 122, 80, 14, 132 or 24, the first "^" replaced by the limit or the field name.
#pragma once

#include <kzmac/MacTypes.h>

#include <cstdint>

#include "toolbox/core/ValueCell.h"

struct DataFileContext;
class VFormObject;
class VString;

// The refusal texts.
constexpr int16_t kEntryLimitList = 122; // 1 list, 2/3 number or time above/below, 4/5 date
constexpr int16_t kEntryNumberList = 80; // 3 integer, 4 long integer, 5 real or 64-bit
constexpr int16_t kEntryDateList = 14;   // 7 no date
constexpr int16_t kEntryTimeList = 132;  // 2 no time
constexpr int16_t kEntryUniqueList = 24; // 4 value already held
constexpr int16_t kEntryListItem = 1;
constexpr int16_t kEntryAboveMaximumItem = 2;
constexpr int16_t kEntryBelowMinimumItem = 3;
constexpr int16_t kEntryDateAfterItem = 4;
constexpr int16_t kEntryDateBeforeItem = 5;
constexpr int16_t kEntryIntegerItem = 3;
constexpr int16_t kEntryLongintItem = 4;
constexpr int16_t kEntryRealItem = 5;
constexpr int16_t kEntryNoDateItem = 7;
constexpr int16_t kEntryNoTimeItem = 2;
constexpr int16_t kEntryUniqueItem = 4;

// Lengths: a text value holds at most 32000 bytes, an alpha value 80.
constexpr int32_t kEntryTextMax = 32000;
constexpr int32_t kEntryAlphaMax = 80;

// The hierarchical lists the constraints name live in the dialogs layer above; it installs
// these lookups. Without them no list is found and no list can be read (a text then passes).
class IEntryChoiceLists {
public:
    virtual ~IEntryChoiceLists() = default;
    virtual bool IsRealInChoiceList(int16_t list, double value);
    virtual bool IsDateInChoiceList(int16_t list, const CellDate& date);
    virtual bool IsTimeInChoiceList(int16_t list, int32_t seconds);
    // *readable tells whether the list could be read at all.
    virtual bool IsTextInChoiceList(int16_t list, ConstStr255Param text, bool* readable);
};
// Null puts the defaults back.
void SetEntryChoiceLists(IEntryChoiceLists* lists);
IEntryChoiceLists& EntryChoiceLists();

// Converts the text into the cell by the cell's kind (set by the caller; a string cell carries
// its maximum length) and, unless quiet, checks the constraints block (an object's extended
// properties, null for none). True when the text is a value of the kind and passes; the cell then
// holds it. Quiet: no alert and no constraint, an unreadable text still false.
bool EntryTextToValue(const VString& text, ValueCell* cell, bool quiet, Handle constraints);
// The checks of one value; a null block passes. Each shows its own alert when it refuses.
bool CheckRealEntry(double value, Handle constraints);
bool CheckDateEntry(const CellDate& date, Handle constraints);
bool CheckTimeEntry(int32_t seconds, Handle constraints);
bool CheckTextEntry(ConstStr255Param text, Handle constraints);

// Whether the value may be stored in the field object: true for other objects, for a field
// without an index or without the unique attribute, and when no record or the current record
// holds the value. A refusal shows 'STR#' 24 item 4 with the field's name and clears the field's
// change mark in the record buffer.
bool CheckUniqueEntry(VFormObject* object, const ValueCell& value, int32_t currentRecord);
// The same for field `field` of table `table` (descriptor and record buffer given; the buffer may
// be null) of the database (true without one).
bool CheckUniqueFieldValue(DataFileContext* db, Handle descriptor, int16_t table, int16_t field,
                           Handle buffer, const ValueCell& value, int32_t currentRecord);
