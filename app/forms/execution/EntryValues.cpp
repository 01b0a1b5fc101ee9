/*
 * Reads the text of an entry into a ValueCell of the kind the cell already carries, refusing what
 * breaks the object's constraints. EntryTextToValue parses the text, tests the kind's own range,
 * passes the value to the matching check and only then writes the cell. The checks read one
 * big-endian constraint block: the choice lists first, then the maximum, then the minimum, and the
 * first failure shows its alert and ends the check. List membership is answered by the object
 * behind gLists, which SetEntryChoiceLists replaces. Uniqueness is a separate step that searches
 * the field's index.
 */
#include "forms/execution/EntryValues.h"

#include <kzmac/MacMemory.h>
#include <kzmac/StoredFields.h>

#include <cmath>
#include <cstring>

#include "access/RecordBuffers.h"
#include "forms/definitions/EditableObjects.h"
#include "forms/execution/VFormContext.h"
#include "forms/execution/saisierec.h"
#include "forms/objects/FormObjectKinds.h"
#include "forms/objects/VFormObject.h"
#include "language/Integer64.h"
#include "language/NumberTexts.h"
#include "language/ValueConversions.h"
#include "shell/globals/ApplicationTextGlobals.h"
#include "shell/helpers/StringHelpers.h"
#include "shell/windows/FormRecords.h"
#include "shell/windows/MessageAlerts.h"
#include "storage/Indexes.h"
#include "storage/StorageServices.h"
#include "storage/Tables.h"
#include "toolbox/core/VString.h"

namespace {

constexpr int32_t kLimitValueSize = 8;
// Both limits are read only from a block that reaches the end of the maximum value, so a shorter
// block yields no minimum either.
constexpr int32_t kLimitsBlockSize = kExtrasMaximum + kLimitValueSize;
constexpr int32_t kListsBlockSize = kExtrasExcludedList + 2;
constexpr int16_t kNoList = -1;
constexpr int32_t kDateFormatLimit = 4;
constexpr int32_t kTimeFormatLimit = 1;
// A double holds 2^63 exactly but not 2^63 - 1, so ReadInteger64 compares against this bound with
// a strict "less than".
constexpr double kInteger64Limit = 9223372036854775808.0; // 2^63

IEntryChoiceLists gDefaultLists;
// Never null: SetEntryChoiceLists falls back to gDefaultLists, so the checks call through it
// without a test.
IEntryChoiceLists* gLists = &gDefaultLists;

void ShowEntryAlert(int16_t list, int16_t item, ConstStr255Param value = nullptr) {
    Str255 text = {0};
    GetIndStringCached(text, list, item);
    if (value) {
        Str255 replaced = {0};
        ReplaceCaretPlaceholder(replaced, text, value);
        AlertMessage(replaced);
    } else {
        AlertMessage(text);
    }
}

// The block's bytes, or null when it is too short for the field at `end`.
const uint8_t* BlockBytes(Handle block, int32_t end) {
    // The pointer goes into a relocatable block and is good only until memory moves. Callers copy
    // the number or date out of it before they format text or show an alert.
    if (!block || !*block || GetHandleSize(block) < end) return nullptr;
    return reinterpret_cast<const uint8_t*>(*block);
}

// The required and the excluded list of the block.
void ListsOf(Handle block, int16_t* required, int16_t* excluded) {
    *required = *excluded = kNoList;
    // A missing or short block leaves both numbers at kNoList, which means no list restriction.
    const uint8_t* p = BlockBytes(block, kListsBlockSize);
    if (!p) return;
    *required = LoadS16BE(p + kExtrasRequiredList);
    *excluded = LoadS16BE(p + kExtrasExcludedList);
}

// The limit at kindAt when it is of the kind asked for.
const uint8_t* LimitOf(Handle block, int32_t kindAt, uint8_t kind) {
    // The kind byte stands at kindAt and the value starts two bytes later. A limit of another kind
    // counts as no limit, so a date limit never restricts a number.
    const uint8_t* p = BlockBytes(block, kLimitsBlockSize);
    if (!p || p[kindAt] != kind) return nullptr;
    return p + kindAt + 2;
}

// The list checks shared by every kind; `inList` answers for one list. False (alert shown) when
// the value is outside the required list or inside the excluded one.
template <class InList> bool PassesLists(Handle block, InList inList) {
    int16_t required = kNoList, excluded = kNoList;
    ListsOf(block, &required, &excluded);
    // The required list is asked first, so a value that fails both lists gives one alert.
    if (required != kNoList && !inList(required)) {
        ShowEntryAlert(kEntryLimitList, kEntryListItem);
        return false;
    }
    if (excluded != kNoList && inList(excluded)) {
        ShowEntryAlert(kEntryLimitList, kEntryListItem);
        return false;
    }
    return true;
}

// Makes dates comparable as plain integers: 31 December 2023 gives 20231231, below 20240101 for 1
// January 2024. The order holds because month * 100 + day stays under 10000.
int32_t DateRank(int32_t day, int32_t month, int32_t year) {
    return year * 10000 + month * 100 + day;
}

// Three 16-bit numbers in the order day, month, year, taking the first six of the eight bytes a
// limit may fill.
CellDate LimitDate(const uint8_t* p) {
    return CellDate{LoadS16BE(p), LoadS16BE(p + 2), LoadS16BE(p + 4)};
}

// The text as a length-byte string in the Mac set, at most 255 characters.
void ToString255(const VString& text, Str255 out) {
    out[0] = 0;
    text.ToPString(out, 255, kCharSetMac);
}

// Besides NaN and infinity, a real is refused when RealToText writes nothing or writes the marker
// text. The marker is built with the current decimal separator: with '.' it is a length byte of 5
// followed by ".nan.".
bool IsInvalidReal(double value) {
    if (std::isnan(value) || std::isinf(value)) return true;
    Str255 written = {0};
    RealToText(&value, written, 0);
    if (written[0] == 0) return true;
    const uint8_t nan[] = {5, gDecimalSeparator, 'n', 'a', 'n', gDecimalSeparator};
    return std::memcmp(written, nan, sizeof nan) == 0;
}

// Reads the text as a real in an integer kind's range; the alert of `item` when outside.
bool ReadIntegerReal(ConstStr255Param text, double low, double high, int16_t item, bool quiet,
                     double* value) {
    TextToReal(text, value);
    // NaN needs its own test because it compares false with both bounds. The range applies before
    // rounding, so 32767.4 is refused for a 16-bit integer and the caller's rounded result fits
    // its type.
    if (std::isnan(*value) || *value < low || *value > high) {
        if (!quiet) ShowEntryAlert(kEntryNumberList, item);
        return false;
    }
    return true;
}

bool IsSpace(uint8_t c) {
    return c == ' ' || c == '\t';
}

// A whole number written with digits only (spaces around it and one sign allowed): its exact
// value, false when outside the 64-bit range (*whole then tells it was a whole number). Any
// other text is no whole number.
bool ReadWholeInteger64(ConstStr255Param text, int64_t* value, bool* whole) {
    *whole = false;
    // Both positions count from 1, since byte 0 is the length, and end is inclusive.
    int32_t i = 1, end = text[0];
    while (i <= end && IsSpace(text[i]))
        ++i;
    while (end >= i && IsSpace(text[end]))
        --end;
    bool negative = false;
    if (i <= end && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    // An empty text or a lone sign is not a whole number; ReadInteger64 then tries it as a real.
    if (i > end) return false;
    for (int32_t k = i; k <= end; ++k)
        if (text[k] < '0' || text[k] > '9') return false;
    *whole = true;
    // The magnitude is gathered as unsigned, up to 2^63 for the most negative value.
    uint64_t magnitude = 0;
    // The negative side reaches one further, to 2^63, which negates to the lowest 64-bit value.
    const uint64_t limit = negative ? uint64_t(1) << 63 : (uint64_t(1) << 63) - 1;
    for (int32_t k = i; k <= end; ++k) {
        const uint64_t digit = uint64_t(text[k] - '0');
        // Tests before multiplying, so the magnitude never passes the limit. For a positive number
        // at 922337203685477580, a next digit 7 is accepted (the quotient is the same number),
        // while 8 gives a quotient ending in 579 and is refused.
        if (magnitude > (limit - digit) / 10) return false;
        magnitude = magnitude * 10 + digit;
    }
    *value = negative ? int64_t(0 - magnitude) : int64_t(magnitude);
    return true;
}

// Kind 25: a whole number exactly, anything else through a real rounded to nearest; the range is
// that of 64 bits.
bool ReadInteger64(ConstStr255Param text, bool quiet, int64_t* value) {
    bool whole = false;
    // Digits are read directly because a double has 53 bits of precision: 9007199254740993 would
    // come back as 9007199254740992.
    if (ReadWholeInteger64(text, value, &whole)) return true;
    // A whole number outside the range must not be retried as a real: -9223372036854775809 would
    // round to -2^63, pass the test below and be stored as a different number.
    if (!whole) {
        double real = 0;
        TextToReal(text, &real);
        if (!std::isnan(real) && !std::isinf(real)) {
            // Halves round away from zero, so 2.5 becomes 3 and -2.5 becomes -3.
            const double rounded = std::round(real);
            if (rounded >= -kInteger64Limit && rounded < kInteger64Limit) {
                *value = int64_t(rounded);
                return true;
            }
        }
    }
    if (!quiet) ShowEntryAlert(kEntryNumberList, kEntryRealItem);
    return false;
}

// Owns the new handle until it is either disposed of or given to the cell; each exit after the
// allocation must do one of the two.
bool StoreText(const VString& text, ValueCell* cell, bool quiet, Handle constraints) {
    Handle bytes = text.NewHandleCopy(kCharSetMac, false);
    if (!bytes) return false;
    const Size size = GetHandleSize(bytes);
    // The choice lists take a length-byte string, so only a text of up to 255 bytes is checked
    // against them; a longer one is stored without that check.
    if (size <= 255 && !quiet) {
        Str255 head = {0};
        head[0] = uint8_t(size);
        if (size > 0) std::memcpy(head + 1, *bytes, size_t(size));
        if (!CheckTextEntry(head, constraints)) {
            DisposeHandle(bytes);
            return false;
        }
    }
    // The cut comes after the list check and before the size goes into the 16-bit fSize.
    if (size > kEntryTextMax) SetHandleSize(bytes, kEntryTextMax);
    const Size kept = GetHandleSize(bytes);
    // Only a cell already of kind kText has its handle read. That handle is resized and kept, so
    // whoever else holds it sees the new text.
    Handle target = cell->fType == ValueKind::kText ? cell->uValue.fText.fHandle.get() : nullptr;
    if (target) {
        SetHandleSize(target, kept);
        // SetHandleSize returns nothing, so failure shows only in MemError and the resulting size.
        if (MemError() != noErr || GetHandleSize(target) != kept) {
            DisposeHandle(bytes);
            return false;
        }
        // Both handles are dereferenced here, after the resize, because resizing can move the
        // block.
        if (kept > 0) std::memcpy(*target, *bytes, size_t(kept));
        DisposeHandle(bytes);
    } else {
        // The cell takes over the new handle, so it must not be disposed of here.
        target = bytes;
        cell->fType = ValueKind::kText;
        cell->uValue.fText.fHandle.set(target);
    }
    cell->uValue.fText.fSize = int16_t(kept);
    return true;
}

} // namespace

// The default lists contain nothing: a required list then refuses every number, date and time, and
// an excluded list refuses none.
bool IEntryChoiceLists::IsRealInChoiceList(int16_t, double) {
    return false;
}
bool IEntryChoiceLists::IsDateInChoiceList(int16_t, const CellDate&) {
    return false;
}
bool IEntryChoiceLists::IsTimeInChoiceList(int16_t, int32_t) {
    return false;
}
bool IEntryChoiceLists::IsTextInChoiceList(int16_t, ConstStr255Param, bool* readable) {
    // Reporting the list as unreadable makes CheckTextEntry accept the text, unlike the other
    // kinds, for which a plain false counts as "not in the list".
    if (readable) *readable = false;
    return false;
}

// Keeps the pointer without taking ownership, so the object must outlive its use here. Null
// restores the default lists.
void SetEntryChoiceLists(IEntryChoiceLists* lists) {
    gLists = lists ? lists : &gDefaultLists;
}

IEntryChoiceLists& EntryChoiceLists() {
    return *gLists;
}

bool CheckRealEntry(double value, Handle constraints) {
    if (!constraints) return true;
    if (!PassesLists(constraints,
                     [&](int16_t list) { return gLists->IsRealInChoiceList(list, value); }))
        return false;
    Str255 limitText = {0};
    // Limits are inclusive: with a maximum of 100, 100 passes and 100.5 is refused with the limit
    // written into the alert.
    if (const uint8_t* p = LimitOf(constraints, kExtrasMaximumKind, kLimitNumber)) {
        double maximum = LoadF64BE(p);
        if (value > maximum) {
            RealToText(&maximum, limitText, 0);
            ShowEntryAlert(kEntryLimitList, kEntryAboveMaximumItem, limitText);
            return false;
        }
    }
    if (const uint8_t* p = LimitOf(constraints, kExtrasMinimumKind, kLimitNumber)) {
        double minimum = LoadF64BE(p);
        if (value < minimum) {
            RealToText(&minimum, limitText, 0);
            ShowEntryAlert(kEntryLimitList, kEntryBelowMinimumItem, limitText);
            return false;
        }
    }
    return true;
}

bool CheckDateEntry(const CellDate& date, Handle constraints) {
    if (!constraints) return true;
    if (!PassesLists(constraints,
                     [&](int16_t list) { return gLists->IsDateInChoiceList(list, date); }))
        return false;
    const int32_t rank = DateRank(date.fDay, date.fMonth, date.fYear);
    Str255 limitText = {0};
    if (const uint8_t* p = LimitOf(constraints, kExtrasMaximumKind, kLimitDate)) {
        const CellDate maximum = LimitDate(p);
        if (rank > DateRank(maximum.fDay, maximum.fMonth, maximum.fYear)) {
            DateToText(DateRecord{maximum.fDay, maximum.fMonth, maximum.fYear}, limitText,
                       kDateFormatLimit);
            ShowEntryAlert(kEntryLimitList, kEntryDateAfterItem, limitText);
            return false;
        }
    }
    if (const uint8_t* p = LimitOf(constraints, kExtrasMinimumKind, kLimitDate)) {
        const CellDate minimum = LimitDate(p);
        if (rank < DateRank(minimum.fDay, minimum.fMonth, minimum.fYear)) {
            DateToText(DateRecord{minimum.fDay, minimum.fMonth, minimum.fYear}, limitText,
                       kDateFormatLimit);
            ShowEntryAlert(kEntryLimitList, kEntryDateBeforeItem, limitText);
            return false;
        }
    }
    return true;
}

bool CheckTimeEntry(int32_t seconds, Handle constraints) {
    if (!constraints) return true;
    if (!PassesLists(constraints,
                     [&](int16_t list) { return gLists->IsTimeInChoiceList(list, seconds); }))
        return false;
    Str255 limitText = {0};
    // Limits are whole seconds; a stored real beyond 32 bits is held at the 32-bit bounds.
    auto whole = [](const uint8_t* p) {
        // The bounds are tested before the cast because converting an out-of-range double to an
        // integer is undefined in C++. A limit of 59.6 becomes 60, and NaN counts as 0.
        const double r = std::round(LoadF64BE(p));
        if (std::isnan(r)) return int32_t(0);
        if (r >= 2147483647.0) return int32_t(2147483647);
        if (r <= -2147483648.0) return int32_t(-2147483647 - 1);
        return int32_t(r);
    };
    // Time limits carry kLimitNumberAlt; a limit marked kLimitNumber is ignored here.
    if (const uint8_t* p = LimitOf(constraints, kExtrasMaximumKind, kLimitNumberAlt)) {
        const int32_t maximum = whole(p);
        if (seconds > maximum) {
            TimeToText(maximum, limitText, kTimeFormatLimit);
            ShowEntryAlert(kEntryLimitList, kEntryAboveMaximumItem, limitText);
            return false;
        }
    }
    if (const uint8_t* p = LimitOf(constraints, kExtrasMinimumKind, kLimitNumberAlt)) {
        const int32_t minimum = whole(p);
        if (seconds < minimum) {
            TimeToText(minimum, limitText, kTimeFormatLimit);
            ShowEntryAlert(kEntryLimitList, kEntryBelowMinimumItem, limitText);
            return false;
        }
    }
    return true;
}

bool CheckTextEntry(ConstStr255Param text, Handle constraints) {
    if (!constraints || !text) return true;
    int16_t required = kNoList, excluded = kNoList;
    ListsOf(constraints, &required, &excluded);
    // A list that cannot be read refuses nothing.
    bool readable = true;
    if (required != kNoList) {
        const bool found = gLists->IsTextInChoiceList(required, text, &readable);
        if (readable && !found) {
            ShowEntryAlert(kEntryLimitList, kEntryListItem);
            return false;
        }
    }
    // Set again because the required list's query may have cleared it, which would let an excluded
    // text through.
    readable = true;
    if (excluded != kNoList) {
        const bool found = gLists->IsTextInChoiceList(excluded, text, &readable);
        if (readable && found) {
            ShowEntryAlert(kEntryLimitList, kEntryListItem);
            return false;
        }
    }
    return true;
}

// The caller sets cell->fType beforehand, as it selects how the text is read. Returns false when
// the value is refused or cannot be stored.
bool EntryTextToValue(const VString& text, ValueCell* cell, bool quiet, Handle constraints) {
    if (!cell) return false;
    // Quiet drops the constraints as well as the alerts, so a value outside the limits or lists is
    // stored.
    if (quiet) constraints = nullptr;
    Str255 s = {0};
    switch (cell->fType) {
    case ValueKind::kText:
    // An undefined cell is treated as text and becomes kText. Both kinds leave before the
    // conversion below, which would cut the text at 255 characters.
    case ValueKind::kUndefined:
        return StoreText(text, cell, quiet, constraints);
    default:
        break;
    }
    ToString255(text, s);
    switch (cell->fType) {
    case ValueKind::kStringField: {
        // The lists see the text as typed, before it is shortened to fit the field.
        if (!CheckTextEntry(s, constraints)) return false;
        TruncatePStringSafely(s, kEntryAlphaMax);
        std::memcpy(cell->uValue.fStringField.fString, s, size_t(s[0]) + 1);
        return true;
    }
    case ValueKind::kString: {
        if (!CheckTextEntry(s, constraints)) return false;
        // fSize is the number of characters the cell can hold, held to 0..255 for the length byte.
        // With fSize 10 and 14 characters typed, at most 10 are kept and 11 bytes copied, so the
        // storage needs fSize + 1 bytes.
        int16_t room = cell->uValue.fString.fSize;
        if (room < 0) room = 0;
        if (room > 255) room = 255;
        TruncatePStringSafely(s, room);
        std::memcpy(cell->uValue.fString.fString, s, size_t(s[0]) + 1);
        return true;
    }
    case ValueKind::kReal: {
        double value = 0;
        TextToReal(s, &value);
        if (IsInvalidReal(value)) {
            if (!quiet) ShowEntryAlert(kEntryNumberList, kEntryRealItem);
            return false;
        }
        if (!CheckRealEntry(value, constraints)) return false;
        cell->uValue.fReal = value;
        return true;
    }
    case ValueKind::kDate: {
        DateRecord date{};
        TextToDate(s, &date);
        if (!IsValidDate(date)) {
            if (!quiet) ShowEntryAlert(kEntryDateList, kEntryNoDateItem);
            return false;
        }
        const CellDate value{date.day, date.month, date.year};
        if (!CheckDateEntry(value, constraints)) return false;
        cell->uValue.fDate = value;
        return true;
    }
    case ValueKind::kBoolean: {
        int16_t value = 0;
        // A Boolean is never refused and has no constraint check.
        TextToBoolean(s, &value);
        cell->uValue.fBoolean = value != 0 ? 1 : 0;
        return true;
    }
    case ValueKind::kInteger: {
        double value = 0;
        if (!ReadIntegerReal(s, -32768.0, 32767.0, kEntryIntegerItem, quiet, &value)) return false;
        // The limits apply to the number as typed, before rounding: with a maximum of 10, 10.4 is
        // refused.
        if (!CheckRealEntry(value, constraints)) return false;
        cell->uValue.fInteger = int16_t(std::lround(value));
        return true;
    }
    case ValueKind::kLongint: {
        double value = 0;
        if (!ReadIntegerReal(s, -2147483648.0, 2147483647.0, kEntryLongintItem, quiet, &value))
            return false;
        if (!CheckRealEntry(value, constraints)) return false;
        cell->uValue.fLongint = int32_t(std::llround(value));
        return true;
    }
    case ValueKind::kTime: {
        int32_t seconds = 0;
        // TextToTime's verdict is read from this global, so it is set first; a 0 left by an
        // earlier text would refuse a good time.
        TimeTextValid = 1;
        TextToTime(s, &seconds);
        if (TimeTextValid == 0) {
            if (!quiet) ShowEntryAlert(kEntryTimeList, kEntryNoTimeItem);
            return false;
        }
        if (!CheckTimeEntry(seconds, constraints)) return false;
        cell->uValue.fTime = seconds;
        return true;
    }
    case ValueKind::kInteger64: {
        int64_t value = 0;
        if (!ReadInteger64(s, quiet, &value)) return false;
        // The limits are compared as doubles, so beyond 2^53 the comparison uses the nearest
        // double; the stored value stays exact.
        if (!CheckRealEntry(double(value), constraints)) return false;
        cell->uValue.fInteger64 = Int64Halves(value);
        return true;
    }
    // Other kinds are accepted with the cell left unchanged.
    default:
        return true;
    }
}

bool CheckUniqueFieldValue(DataFileContext* db, Handle descriptor, int16_t table, int16_t field,
                           Handle buffer, const ValueCell& value, int32_t currentRecord) {
    if (!db || !descriptor) return true;
    // The search for a duplicate goes through the field's index, so a unique field without one is
    // accepted unchecked.
    const int16_t index = GetFieldIndexNumber(descriptor, field);
    if (index < 0) return true;
    if ((FieldAttributes(descriptor, field) & kFieldUnique) == 0) return true;
    if (!BeginIndexAccess(*db, index)) return true;
    // The search may replace an alpha value by its stored key: it works on a copy.
    ValueCell key = value;
    const int32_t holder = FindRecordByIndex(*db, &key, table, false);
    // Closes the access opened above before any return or alert, whatever the search found.
    EndIndexAccess(*db);
    // A negative result means no holder. The record being edited may keep its own value: when
    // editing record 12, holder 12 passes and holder 7 is refused.
    if (holder < 0 || holder == currentRecord) return true;
    uint8_t name[32] = {0};
    GetFieldName(descriptor, field, name);
    ShowEntryAlert(kEntryUniqueList, kEntryUniqueItem, name);
    ClearFieldChangeBit(descriptor, buffer, field);
    return false;
}

bool CheckUniqueEntry(VFormObject* object, const ValueCell& value, int32_t currentRecord) {
    if (!object) return true;
    FormRecordHandle record = object->GetRecord();
    // Only objects bound to a field can be tested; others pass.
    if (!record || formobjectkinds::TypeOf(record) != kFieldRecordType) return true;
    Handle descriptor = nullptr;
    Handle buffer = nullptr;
    int16_t field = 0;
    if (!object->GetFieldSource(&descriptor, &field, &buffer)) return true;
    int16_t table = RecordAs<FieldRecord>(record)->tableNumber;
    VFormContext* context = object->GetFormContext();
    // Table number 0 stands for the table of the record form, or table 1 when there is no such
    // form or its number is not positive.
    if (table == 0) {
        saisierec* form = context ? AsRecordContext(context) : nullptr;
        table = form && form->tableNumber > 0 ? int16_t(form->tableNumber) : 1;
    }
    const VFormContext* live = VFormContext::FromObject(context);
    // Without a context the database is null, and CheckUniqueFieldValue then accepts the value.
    return CheckUniqueFieldValue(live ? live->GetDatabase() : nullptr, descriptor, table, field,
                                 buffer, value, currentRecord);
}
