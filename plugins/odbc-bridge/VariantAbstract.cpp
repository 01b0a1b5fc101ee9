/*
 * Moves values between host variables and the buffers that ODBC reads and fills. The constructor
 * takes the variable's kind from the host, and that kind then selects the C type, the element size
 * and the conversion. UpdateBuffer writes one value, or a run of array elements, into slots one
 * row stride apart. Update goes the other way: it replaces a single value but appends rows to an
 * array. UpdateBuffer, the array appends and GetStrLen read the variable anew, so it may have
 * changed since it was bound, and they pass what they read to ReleaseRead by its kind.
 */
#include "VariantAbstract.h"

#include <KzPluginAPI.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

#include "ODBCUnicodeString.h"

namespace {

// A text element: at most 32762 bytes and the terminator.
constexpr int32_t kTextElementSize = 32763;
constexpr int32_t kSecondsPerHour = 3600;
constexpr int32_t kSecondsPerMinute = 60;
// The count byte and 80 characters take 81 bytes of the field's string record; TextValue cuts
// longer texts to this number before it copies them.
constexpr int32_t kStringFieldChars = 80;

// The Unistring array is tested by name beside the library's own test, so the constructor records
// an element count for it whatever PA_IsArrayKind answers.
bool IsArrayKind(PA_VariableKind kind) {
    return PA_IsArrayKind(kind) || kind == eVK_ArrayUnistring;
}

// The bytes one element takes in a buffer of rows: the C type's own size for the fixed kinds
// (ODBC steps through column-wise arrays by it), the bind's stride for texts and BLOBs.
int32_t FixedStride(PA_VariableKind kind) {
    switch (kind) {
    case eVK_Real:
    case eVK_ArrayReal:
        return static_cast<int32_t>(sizeof(double));
    case eVK_ArrayInteger:
        return static_cast<int32_t>(sizeof(SQLSMALLINT));
    case eVK_Longint:
    case eVK_ArrayLongint:
        return static_cast<int32_t>(sizeof(SQLINTEGER));
    case eVK_Date:
    case eVK_ArrayDate:
        return static_cast<int32_t>(sizeof(SQL_DATE_STRUCT));
    case eVK_Time:
        return static_cast<int32_t>(sizeof(SQL_TIME_STRUCT));
    case eVK_Boolean:
    case eVK_ArrayBoolean:
        // SQL_C_BIT is one byte, although LookUpTypeSize gives 4 for the same kinds. Three boolean
        // rows therefore lie at offsets 0, 1 and 2, not 0, 4 and 8.
        return 1;
    default:
        // Zero means that the kind has no fixed size; GetRowStride then falls back to the stride
        // set on the bind.
        return 0;
    }
}

// The SQL type a kind binds as and the C type its buffer holds; 0 for a kind that binds as none.
struct KindTypes {
    SQLSMALLINT sql;
    SQLSMALLINT c;
};

// Both types come from one table so that MapToSQLDataType and MapToCType cannot disagree. The C
// type must also match what UpdateBuffer stores and what FixedStride returns for the kind.
KindTypes TypesOf(PA_VariableKind kind) {
    switch (kind) {
    case eVK_Real:
    case eVK_ArrayReal:
        return {SQL_DOUBLE, SQL_C_DOUBLE};
    case eVK_Date:
    case eVK_ArrayDate:
        return {SQL_TYPE_DATE, SQL_C_TYPE_DATE};
    case eVK_Time:
        return {SQL_TYPE_TIME, SQL_C_TYPE_TIME};
    case eVK_Boolean:
    case eVK_ArrayBoolean:
        return {SQL_BIT, SQL_C_BIT};
    case eVK_Longint:
    case eVK_ArrayLongint:
        return {SQL_INTEGER, SQL_C_SLONG};
    // Integer-array elements are 16 bits: ODBC must step through them as such.
    case eVK_ArrayInteger:
        return {SQL_SMALLINT, SQL_C_SSHORT};
    case eVK_Picture:
    case eVK_ArrayPicture:
    case eVK_Blob:
        return {SQL_BINARY, SQL_C_BINARY};
    case eVK_Unistring:
    case eVK_ArrayUnistring:
        // Text is bound as bytes, not as wide characters, which is why the copies to the buffer
        // convert with kODBCCharSetBytes first.
        return {SQL_CHAR, SQL_C_CHAR};
    default:
        return {0, 0};
    }
}

// Copying through memcpy lets the source sit at any address, aligned for T or not. T must be
// trivially copyable, and the caller must know that sizeof(T) bytes are there.
template <typename T> T LoadAt(const void* buffer, size_t offset) {
    T value;
    std::memcpy(&value, static_cast<const char*>(buffer) + offset, sizeof value);
    return value;
}

template <typename T> void StoreAt(void* buffer, size_t offset, const T& value) {
    std::memcpy(static_cast<char*>(buffer) + offset, &value, sizeof value);
}

// The whole union is zeroed, so a handle in it reads as null until something fills it; the growth
// code relies on this to notice a failed allocation. The undefined type likewise marks a value
// that TextValue could not make.
PA_Variable EmptyVariable() {
    PA_Variable variable;
    std::memset(&variable, 0, sizeof variable);
    variable.fType = eVK_Undefined;
    return variable;
}

// The array's element count as the variable holds it (kind 34 included).
int32_t ArrayCount(const PA_Variable& array) {
    PA_Array value;
    std::memcpy(&value, &array.uValue, sizeof value);
    // A count without an elements handle is taken as an empty array, so loops up to this number
    // never touch a null handle.
    return value.fData && value.fNbElements > 0 ? value.fNbElements : 0;
}

// A read value is the reader's to free where the host made it for the crossing: the Unistrings
// of a text or text array, and the elements handle of an older text or picture array.
void ReleaseRead(PA_Variable& variable) {
    if (variable.fType == eVK_Unistring || variable.fType == eVK_ArrayUnistring) {
        PA_ClearVariable(&variable);
        return;
    }
    // Numeric, date and boolean arrays and BLOBs leave here untouched: their handles stay with the
    // host, and disposing of them would free memory it still uses.
    if (variable.fType != eVK_ArrayText && variable.fType != eVK_ArrayPicture) return;
    PA_Handle data = variable.uValue.fArray.fData;
    if (data) PA_DisposeHandle(data);
    // With the handle cleared, ArrayCount gives 0 for this variable and a second release does
    // nothing.
    variable.uValue.fArray.fData = nullptr;
}

// The text of a variable or field as the host gives it (a Unistring or an older text kind).
ODBCUnicodeString TextOfVariable(const PA_Variable& variable) {
    PA_Unistring text = PA_GetStringVariable(variable);
    ODBCUnicodeString held(text);
    // The Unistring is given back only after the string object has been built from it, because the
    // constructor reads its characters.
    if (text.fString) PA_DisposeUnistring(&text);
    return held;
}

// The text in the set of the older kinds (the Mac set), at most `room` bytes.
std::vector<char> MacBytes(const ODBCUnicodeString& text, int32_t room) {
    std::vector<char> bytes;
    if (text.GetLength() <= 0 || room <= 0) return bytes;
    // One byte is reserved for each UTF-16 unit, up to the room: 300 units with room for 255 give
    // a 255-byte target. The source size passed below is in bytes, hence twice the unit count.
    bytes.resize(static_cast<size_t>(std::min(text.GetLength(), room)));
    const int32_t written = PA_ConvertCharsetToCharset(
        reinterpret_cast<const char*>(text.GetUnichars()), 2 * text.GetLength(), ePA_CharSetUTF16,
        bytes.data(), static_cast<int32_t>(bytes.size()), ePA_CharSetMac);
    // The vector shrinks to what the conversion wrote, and a negative result becomes an empty
    // text.
    bytes.resize(static_cast<size_t>(std::max(written, 0)));
    return bytes;
}

// A value holding the text in the kind the variable already has: an older text kind takes the
// Mac set, anything else becomes a Unistring the host makes.
PA_Variable TextValue(const ODBCUnicodeString& text, const PA_Variable& current) {
    PA_Variable value = EmptyVariable();
    switch (current.fType) {
    case eVK_Text: {
        // The size field of an older text is a signed 16-bit number, so the bytes are held to
        // 32767 before the cast below.
        const std::vector<char> bytes = MacBytes(text, std::numeric_limits<int16_t>::max());
        PA_Handle handle = PA_NewHandle(static_cast<int32_t>(bytes.size()));
        // The value is still undefined here, and Update turns that into a false return instead of
        // writing to the variable.
        if (!handle) return value;
        if (!bytes.empty()) std::memcpy(PA_LockHandle(handle), bytes.data(), bytes.size());
        PA_UnlockHandle(handle);
        value.fType = eVK_Text;
        value.uValue.fText.fSize = static_cast<int16_t>(bytes.size());
        value.uValue.fText.fHandle = handle;
        return value;
    }
    case eVK_String: {
        const int16_t declared = current.uValue.fString.fSize;
        // The count byte cannot express more than 255, and the declared length must not be
        // exceeded either. Declared 20 with 25 characters keeps 20; declared 300 is held to 255.
        const std::vector<char> bytes = MacBytes(text, std::clamp<int32_t>(declared, 0, 255));
        value.fType = eVK_String;
        value.uValue.fString.fSize = declared;
        // The first byte holds the number of characters and the text starts at index 1, without a
        // terminator being added.
        value.uValue.fString.fString[0] = static_cast<uint8_t>(bytes.size());
        std::memcpy(value.uValue.fString.fString + 1, bytes.data(), bytes.size());
        return value;
    }
    case eVK_StringField: {
        const std::vector<char> bytes = MacBytes(text, kStringFieldChars);
        value.fType = eVK_StringField;
        value.uValue.fStringField.fString[0] = static_cast<uint8_t>(bytes.size());
        std::memcpy(value.uValue.fStringField.fString + 1, bytes.data(), bytes.size());
        return value;
    }
    default: {
        PA_Unichar none = 0;
        // An empty text may have no units at all; the host is then given a lone zero unit rather
        // than a null pointer.
        PA_Unistring made = PA_CreateUnistring(text.GetUnichars() ? text.GetUnichars() : &none);
        value.fType = eVK_Unistring;
        std::memcpy(&value.uValue, &made, sizeof made);
        return value;
    }
    }
}

// The bytes of a text slot ODBC wrote, up to its length held to the slot and never past the
// terminator; SQL_NULL_DATA (or any other negative length) gives nothing, SQL_NO_TOTAL and no
// length read to the terminator.
ODBCUnicodeString TextOfSlot(const char* slot, int32_t slotSize, const SQLLEN* length) {
    if (slotSize <= 0) return ODBCUnicodeString();
    // The last byte of the slot is kept for the terminator. In a 10-byte slot a reported length of
    // 15 yields at most 9 bytes, while a length of 4 yields at most 4.
    const SQLLEN room = slotSize - 1;
    SQLLEN count = 0;
    // SQL_NO_TOTAL is itself negative, so it must be recognised before the sign test; otherwise a
    // text of unknown length would be read as empty, like SQL_NULL_DATA.
    if (!length || *length == SQL_NO_TOTAL)
        count = room;
    else if (*length >= 0)
        count = std::min(*length, room);
    // A slot cleared before a short rowset keeps the length of the row it held before.
    count = static_cast<SQLLEN>(strnlen(slot, static_cast<size_t>(count)));
    return ODBCUnicodeString(reinterpret_cast<const SQLCHAR*>(slot), count);
}

// The bytes of a handle the host holds, at most `size` of them.
std::vector<char> HandleBytes(PA_Handle handle, int32_t size) {
    std::vector<char> bytes;
    if (!handle || size <= 0) return bytes;
    const int32_t live = PA_GetHandleSize(handle);
    // The size recorded beside a handle may differ from the handle's real size, so the smaller one
    // wins. A negative live size gives an empty result.
    bytes.resize(static_cast<size_t>(std::max(std::min(size, live), 0)));
    if (!bytes.empty()) {
        PA_MoveBlock(PA_LockHandle(handle), bytes.data(), static_cast<int32_t>(bytes.size()));
        PA_UnlockHandle(handle);
    }
    return bytes;
}

// An element of a text array that a host hands over in the older kind (a handle of Mac-set
// characters a text), as the newer kind's text.
ODBCUnicodeString OlderTextElement(const PA_Variable& array, int32_t i) {
    const PA_Text element = PA_GetTextElemInArray(array, i);
    const std::vector<char> bytes = HandleBytes(element.fHandle, element.fSize);
    if (bytes.empty()) return ODBCUnicodeString();
    // Each Mac byte gets one UTF-16 unit, and one more zero unit remains behind them. The
    // conversion is told of 2 * size bytes only, so it cannot overwrite that last unit.
    std::vector<PA_Unichar> units(bytes.size() + 1, 0);
    const int32_t written =
        PA_ConvertCharsetToCharset(bytes.data(), static_cast<int32_t>(bytes.size()), ePA_CharSetMac,
                                   reinterpret_cast<char*>(units.data()),
                                   static_cast<int32_t>(2 * bytes.size()), ePA_CharSetUTF16);
    // The conversion counts in bytes and the constructor in units: 5 Mac characters that produce
    // 10 bytes make 5 units.
    return ODBCUnicodeString(units.data(), written / 2);
}

ODBCUnicodeString TextElement(const PA_Variable& array, int32_t i) {
    // The type of the value just read decides, not the bound kind: a variable bound as a Unistring
    // array can still arrive in the older form.
    if (array.fType == eVK_ArrayText) return OlderTextElement(array, i);
    return ODBCUnicodeString(PA_GetStringInArray(array, i));
}

// Element i of an older text array made by the plug-in: a new handle of the bytes.
void PutOlderText(PA_Variable& array, int32_t i, const std::vector<char>& bytes) {
    PA_Handle handle = PA_NewHandle(static_cast<int32_t>(bytes.size()));
    // Without a handle the element is left as the new array holds it, and the caller goes on with
    // the next one.
    if (!handle) return;
    if (!bytes.empty()) {
        PA_MoveBlock(bytes.data(), PA_LockHandle(handle), static_cast<int32_t>(bytes.size()));
        PA_UnlockHandle(handle);
    }
    // The cast to 16 bits holds because the callers' bytes come either from an existing element's
    // 16-bit size or from MacBytes with a limit of 32767.
    const PA_Text element{static_cast<int16_t>(bytes.size()), handle};
    PA_Handle data = array.uValue.fArray.fData;
    char* at = PA_LockHandle(data);
    // Elements are packed records counted from element 0. Where a PA_Text takes 10 bytes, element
    // 3 starts at byte 30, an address that need not be aligned, so the record is copied in as
    // bytes.
    std::memcpy(at + static_cast<size_t>(i) * sizeof element, &element, sizeof element);
    PA_UnlockHandle(data);
}

} // namespace

// With a null pointer, or when the host gives no copy, the kind stays undefined and the sizes stay
// 0. The transfer methods test fPointer and do nothing in that state.
VariantAbstract::VariantAbstract(PA_Pointer pointer) {
    fKind = eVK_Undefined;
    if (!pointer) return;
    fPointer = PA_GetPointer(pointer, nullptr);
    if (!fPointer) return;
    int32_t second = 0;
    int32_t third = 0;
    PA_GetPointerValueProperties(fPointer, &fKind, &second, &third);
    // This count is a snapshot from the time of binding; rows that Update appends later do not
    // change it. Transfers ask the current value for its count instead.
    if (IsArrayKind(fKind)) fCount = std::max(third, 0);
    fTypeSize = LookUpTypeSize(fKind);
    // LookUpVarSize uses both fKind and fPointer, so it must come after they are set. The stride
    // starts out equal to this size until SetStride replaces it.
    fElementSize = LookUpVarSize();
    fStride = fElementSize;
}

VariantAbstract::~VariantAbstract() {
    std::free(fPointer);
}

// This size differs from the row stride for some kinds: booleans give 4 here but take one byte in
// a row buffer. Kinds of varying length give 4 too, and LookUpVarSize supplies their real room.
int32_t VariantAbstract::LookUpTypeSize(PA_VariableKind kind) {
    switch (kind) {
    case eVK_Real:
    case eVK_ArrayReal:
        return 8;
    case eVK_Date:
    case eVK_ArrayDate:
    case eVK_Time:
        return 6;
    case eVK_Boolean:
    case eVK_ArrayBoolean:
    case eVK_Longint:
    case eVK_ArrayLongint:
    case eVK_Picture:
    case eVK_Blob:
    case eVK_Unistring:
    case eVK_ArrayUnistring:
        return 4;
    case eVK_ArrayInteger:
        return 2;
    default:
        return 0;
    }
}

int32_t VariantAbstract::LookUpVarSize() const {
    switch (fKind) {
    case eVK_Blob: {
        if (!fPointer) return 0;
        PA_Variable value = PA_GetPointerValue(fPointer);
        // The unary plus makes a copy of the packed size field, since std::max takes references
        // and the field may be misaligned. A negative size counts as 0.
        return value.fType == eVK_Blob ? std::max(+value.uValue.fBlob.fSize, 0) : 0;
    }
    case eVK_Unistring:
    case eVK_ArrayUnistring:
        return kTextElementSize;
    default:
        return LookUpTypeSize(fKind);
    }
}

SQLSMALLINT VariantAbstract::MapToSQLDataType(PA_VariableKind kind) {
    return TypesOf(kind).sql;
}

SQLSMALLINT VariantAbstract::MapToCType(PA_VariableKind kind) {
    return TypesOf(kind).c;
}

// SetStride has no effect on kinds of fixed size: a boolean array still steps by 1 after
// SetStride(4). For texts and BLOBs the value set is the one used.
int32_t VariantAbstract::GetRowStride() const {
    const int32_t fixed = FixedStride(fKind);
    return fixed > 0 ? fixed : fStride;
}

void VariantAbstract::UpdateBuffer(void* buffer, int32_t count) const {
    if (!buffer || !fPointer || count < 1) return;
    PA_Variable value = PA_GetPointerValue(fPointer);
    const size_t stride = static_cast<size_t>(std::max(GetRowStride(), 0));
    switch (fKind) {
    case eVK_Real:
        StoreAt(buffer, 0, PA_GetRealVariable(value));
        break;
    case eVK_Longint:
        StoreAt(buffer, 0, static_cast<SQLINTEGER>(PA_GetLongintVariable(value)));
        break;
    case eVK_Boolean:
        StoreAt(buffer, 0, static_cast<uint8_t>(PA_GetBooleanVariable(value) ? 1 : 0));
        break;
    case eVK_Date: {
        int16_t day = 0, month = 0, year = 0;
        PA_GetDateVariable(value, &day, &month, &year);
        // The host delivers day, month, year, whereas the ODBC structure begins with the year;
        // swapping the order would still compile.
        const SQL_DATE_STRUCT date{year, static_cast<SQLUSMALLINT>(month),
                                   static_cast<SQLUSMALLINT>(day)};
        StoreAt(buffer, 0, date);
        break;
    }
    case eVK_Time: {
        const int32_t seconds = PA_GetTimeVariable(value);
        // The host's time is a count of seconds. 3725 gives 3725 / 3600 = 1 hour, 62 % 60 = 2
        // minutes and 5 seconds.
        const SQL_TIME_STRUCT time{
            static_cast<SQLUSMALLINT>(seconds / kSecondsPerHour),
            static_cast<SQLUSMALLINT>(seconds / kSecondsPerMinute % kSecondsPerMinute),
            static_cast<SQLUSMALLINT>(seconds % kSecondsPerMinute)};
        StoreAt(buffer, 0, time);
        break;
    }
    case eVK_Blob: {
        PA_Handle handle = PA_GetBlobHandleVariable(value);
        // The BLOB may have grown since the bind was sized. With a stride of 100 and a present
        // size of 500, only the first 100 bytes are copied, which keeps the write inside the slot.
        const int32_t size = std::min(+value.uValue.fBlob.fSize, fStride);
        if (handle && size > 0) {
            PA_MoveBlock(PA_LockHandle(handle), buffer, size);
            PA_UnlockHandle(handle);
        }
        break;
    }
    case eVK_Unistring:
        TextOfVariable(value).CopyToBuffer(buffer, fStride, kODBCCharSetBytes);
        break;
    case eVK_ArrayReal:
    case eVK_ArrayInteger:
    case eVK_ArrayLongint:
    case eVK_ArrayDate:
    case eVK_ArrayBoolean:
    case eVK_ArrayUnistring: {
        // The array's present size bounds the loop as well as the row count: 10 rows against 4
        // elements write 4 slots and leave the other 6 as they were.
        const int32_t n = std::min(count, ArrayCount(value));
        // Host elements are numbered from 1 and slots from 0, so element 1 goes to offset 0 and
        // element 0 is not sent.
        for (int32_t i = 1; i <= n; ++i)
            ElementToBuffer(value, i, static_cast<char*>(buffer) + (i - 1) * stride);
        break;
    }
    default:
        break;
    }
    // The cases above break rather than return so that a text or text array read from the host is
    // freed here.
    ReleaseRead(value);
}

// Each value is stored in exactly the C type that TypesOf names for the kind, because the caller
// places the slots by that type's size.
void VariantAbstract::ElementToBuffer(const PA_Variable& array, int32_t i, char* slot) const {
    switch (fKind) {
    case eVK_ArrayReal:
        StoreAt(slot, 0, PA_GetRealInArray(array, i));
        break;
    case eVK_ArrayInteger:
        StoreAt(slot, 0, static_cast<SQLSMALLINT>(PA_GetIntegerInArray(array, i)));
        break;
    case eVK_ArrayLongint:
        StoreAt(slot, 0, static_cast<SQLINTEGER>(PA_GetLongintInArray(array, i)));
        break;
    case eVK_ArrayBoolean:
        StoreAt(slot, 0, static_cast<uint8_t>(PA_GetBooleanInArray(array, i) ? 1 : 0));
        break;
    case eVK_ArrayDate: {
        int16_t day = 0, month = 0, year = 0;
        PA_GetDateInArray(array, i, &day, &month, &year);
        const SQL_DATE_STRUCT date{year, static_cast<SQLUSMALLINT>(month),
                                   static_cast<SQLUSMALLINT>(day)};
        StoreAt(slot, 0, date);
        break;
    }
    case eVK_ArrayUnistring:
        TextElement(array, i).CopyToBuffer(slot, fStride, kODBCCharSetBytes);
        break;
    default:
        break;
    }
}

bool VariantAbstract::Update(const void* buffer, const SQLLEN* lengths, int32_t count) {
    if (!buffer || !fPointer || count < 1) return false;
    PA_Variable value = EmptyVariable();
    switch (fKind) {
    case eVK_Real:
        PA_SetRealVariable(&value, LoadAt<double>(buffer, 0));
        break;
    case eVK_Longint:
        PA_SetLongintVariable(&value, LoadAt<SQLINTEGER>(buffer, 0));
        break;
    case eVK_Boolean:
        PA_SetBooleanVariable(&value, LoadAt<uint8_t>(buffer, 0) != 0);
        break;
    case eVK_Date: {
        const auto date = LoadAt<SQL_DATE_STRUCT>(buffer, 0);
        PA_SetDateVariable(&value, static_cast<int16_t>(date.day), static_cast<int16_t>(date.month),
                           date.year);
        break;
    }
    case eVK_Time: {
        const auto time = LoadAt<SQL_TIME_STRUCT>(buffer, 0);
        // This is the inverse of the split in UpdateBuffer: 13:05:09 becomes 46800 + 300 + 9 =
        // 47109 seconds.
        PA_SetTimeVariable(&value, time.hour * kSecondsPerHour + time.minute * kSecondsPerMinute +
                                       time.second);
        break;
    }
    case eVK_Blob:
        if (!lengths) return false;
        PA_SetBlobVariable(&value, buffer, fElementSize);
        break;
    case eVK_Unistring: {
        // The present value is read just for its kind and declared length, so that the new text
        // goes back in the form the variable already has.
        PA_Variable current = PA_GetPointerValue(fPointer);
        value = TextValue(TextOfSlot(static_cast<const char*>(buffer), fStride, lengths), current);
        ReleaseRead(current);
        if (value.fType == eVK_Undefined) return false;
        break;
    }
    case eVK_ArrayReal:
    case eVK_ArrayInteger:
    case eVK_ArrayLongint:
    case eVK_ArrayDate:
    case eVK_ArrayBoolean:
    case eVK_ArrayUnistring:
        // AppendElements writes its result to the variable itself, so the array kinds must not
        // reach the common write below.
        return AppendElements(buffer, lengths, count);
    default:
        return false;
    }
    PA_SetPointerValue(fPointer, value);
    return true;
}

// Appends count rows behind the elements already present. With 3 elements and 2 rows, slots 0 and
// 1 become elements 4 and 5, and the variable is written once after the loop.
bool VariantAbstract::AppendElements(const void* buffer, const SQLLEN* lengths, int32_t count) {
    PA_Variable array = PA_GetPointerValue(fPointer);
    const bool older = fKind == eVK_ArrayUnistring && array.fType == eVK_ArrayText;
    // The variable may have been given another type since it was bound; appending is refused then,
    // except for a Unistring array that arrives in the older text form.
    if (array.fType != fKind && !older) {
        ReleaseRead(array);
        return false;
    }
    const int32_t had = ArrayCount(array);
    // The limit is checked by subtraction, as had + count could itself overflow. With 2147483600
    // elements just 47 more fit, so 100 rows are refused.
    if (count > std::numeric_limits<int32_t>::max() - had) {
        ReleaseRead(array);
        return false;
    }
    if (older) return AppendOlderTexts(array, buffer, lengths, count);
    if (fKind == eVK_ArrayUnistring) {
        // The read copy of a Unistring array belongs to the reader, so it can be resized in place,
        // unlike the numeric arrays below.
        PA_ResizeArray(&array, had + count);
    } else {
        // The elements handle the host gave is the host's own: the grown array is a new one,
        // which the host takes over with the value.
        PA_Variable grown = EmptyVariable();
        PA_AllocateArrayVariable(&grown, fKind, had + count, 0);
        if (!grown.uValue.fArray.fData || ArrayCount(grown) != had + count) return false;
        for (int32_t i = 1; i <= had; ++i)
            CopyElement(array, grown, i);
        // From here on array names the grown value, which lets the check and the fill loop serve
        // both ways of growing.
        array = grown;
    }
    if (ArrayCount(array) != had + count) {
        // A text array that could not grow is still the read copy of it.
        if (fKind == eVK_ArrayUnistring) ReleaseRead(array);
        return false;
    }
    const size_t stride = static_cast<size_t>(std::max(GetRowStride(), 0));
    for (int32_t j = 0; j < count; ++j) {
        const char* slot = static_cast<const char*>(buffer) + static_cast<size_t>(j) * stride;
        const int32_t i = had + 1 + j;
        switch (fKind) {
        case eVK_ArrayReal:
            PA_SetRealInArray(array, i, LoadAt<double>(slot, 0));
            break;
        case eVK_ArrayInteger:
            PA_SetIntegerInArray(array, i, LoadAt<SQLSMALLINT>(slot, 0));
            break;
        case eVK_ArrayLongint:
            PA_SetLongintInArray(array, i, LoadAt<SQLINTEGER>(slot, 0));
            break;
        case eVK_ArrayBoolean:
            PA_SetBooleanInArray(array, i, LoadAt<uint8_t>(slot, 0) != 0);
            break;
        case eVK_ArrayDate: {
            const auto date = LoadAt<SQL_DATE_STRUCT>(slot, 0);
            PA_SetDateInArray(array, i, static_cast<int16_t>(date.day),
                              static_cast<int16_t>(date.month), date.year);
            break;
        }
        case eVK_ArrayUnistring: {
            const ODBCUnicodeString text =
                TextOfSlot(slot, fStride, lengths ? lengths + j : nullptr);
            PA_Unichar none = 0;
            PA_Unistring made = PA_CreateUnistring(text.GetUnichars() ? text.GetUnichars() : &none);
            PA_SetStringInArray(array, i, &made);
            break;
        }
        default:
            break;
        }
    }
    PA_SetPointerValue(fPointer, array);
    return true;
}

// A host that hands text arrays over in the older kind takes them back so: a new array of new
// text handles, the elements it had copied and the rows appended in the Mac set.
bool VariantAbstract::AppendOlderTexts(PA_Variable& array, const void* buffer,
                                       const SQLLEN* lengths, int32_t count) {
    // AppendElements has already ruled out an overflow of had + count. This method takes over the
    // read array and releases it on both the failing and the successful way out.
    const int32_t had = ArrayCount(array);
    PA_Variable grown = EmptyVariable();
    PA_AllocateArrayVariable(&grown, eVK_ArrayText, had + count, 0);
    if (!grown.uValue.fArray.fData || ArrayCount(grown) != had + count) {
        ReleaseRead(array);
        return false;
    }
    for (int32_t i = 1; i <= had; ++i) {
        const PA_Text element = PA_GetTextElemInArray(array, i);
        // Each old text gets a handle of its own in the new array, so the two arrays share no text
        // handles.
        PutOlderText(grown, i, HandleBytes(element.fHandle, element.fSize));
    }
    // The release has to wait until the old elements have been copied, because it frees the handle
    // they are read from.
    ReleaseRead(array);
    for (int32_t j = 0; j < count; ++j) {
        const char* slot = static_cast<const char*>(buffer) + static_cast<size_t>(j) * fStride;
        const ODBCUnicodeString text = TextOfSlot(slot, fStride, lengths ? lengths + j : nullptr);
        PutOlderText(grown, had + 1 + j, MacBytes(text, std::numeric_limits<int16_t>::max()));
    }
    PA_SetPointerValue(fPointer, grown);
    // The host makes its own elements from these and keeps the texts.
    PA_DisposeHandle(grown.uValue.fArray.fData);
    return true;
}

// Elements are moved through the typed accessors because boolean elements share bytes, so one
// cannot be copied by address. Text arrays grow by other ways and do not come here.
void VariantAbstract::CopyElement(const PA_Variable& from, PA_Variable& to, int32_t i) const {
    switch (fKind) {
    case eVK_ArrayReal:
        PA_SetRealInArray(to, i, PA_GetRealInArray(from, i));
        break;
    case eVK_ArrayInteger:
        PA_SetIntegerInArray(to, i, PA_GetIntegerInArray(from, i));
        break;
    case eVK_ArrayLongint:
        PA_SetLongintInArray(to, i, PA_GetLongintInArray(from, i));
        break;
    case eVK_ArrayBoolean:
        PA_SetBooleanInArray(to, i, PA_GetBooleanInArray(from, i));
        break;
    case eVK_ArrayDate: {
        int16_t day = 0, month = 0, year = 0;
        PA_GetDateInArray(from, i, &day, &month, &year);
        PA_SetDateInArray(to, i, day, month, year);
        break;
    }
    default:
        break;
    }
}

// The element number counts from 1 and matters only for a text array; one outside the array is
// measured as an empty text.
SQLLEN VariantAbstract::GetStrLen(int32_t element) const {
    if (!fPointer) return 0;
    if (fKind != eVK_Unistring && fKind != eVK_ArrayUnistring && fKind != eVK_Blob) return 0;
    PA_Variable value = PA_GetPointerValue(fPointer);
    SQLLEN length = 0;
    if (fKind == eVK_Blob) {
        length = value.fType == eVK_Blob ? std::max(+value.uValue.fBlob.fSize, 0) : 0;
    } else {
        ODBCUnicodeString text;
        if (fKind == eVK_Unistring)
            text = TextOfVariable(value);
        else if (element >= 1 && element <= ArrayCount(value))
            text = TextElement(value, element);
        // The text is really converted in order to be measured, since the byte count can differ
        // from the number of UTF-16 units.
        text.CreateCharsBuffer(kODBCCharSetBytes, &length);
    }
    ReleaseRead(value);
    return length;
}
