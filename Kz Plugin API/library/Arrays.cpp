// Array variables: the elements are read and written in the data handle in place, through its
// master pointer, without a host call; only texts, pictures and sub-arrays need the host.
//
// Every element access is held to the data handle's real size, as the shared memory manager
// knows it: the count and the string slot size are the plug-in's data and may lie.
#include <cstring>

#include "LibraryState.h"

namespace {

// The memory manager's sizes are 32-bit.
constexpr int64_t kLargestHandle = INT32_MAX;
constexpr int64_t kStringArrayHeader = sizeof(int16_t);

int64_t ElementSize(uint8_t kind) {
    switch (kind) {
    case eVK_ArrayOfArray:
        return sizeof(PA_ArrayVariable);
    case eVK_ArrayReal:
        return sizeof(double);
    case eVK_ArrayInteger:
        return sizeof(int16_t);
    case eVK_ArrayLongint:
        return sizeof(int32_t);
    case eVK_ArrayDate:
        return sizeof(PA_Date);
    case eVK_ArrayText:
        return sizeof(PA_Text);
    case eVK_ArrayPicture:
        return sizeof(PA_Handle);
    case eVK_ArrayPointer:
        return sizeof(PointerBlock);
#ifdef KZ_PLUGIN_API_NEWER
    case eVK_ArrayUnistring:
        return sizeof(PA_Unistring);
#endif
    default:
        return 0;
    }
}

// The data size of an array of n elements (element 0 included); 0 for a kind that is no array.
int64_t DataSize(uint8_t kind, int64_t n, int64_t slot) {
    if (kind == eVK_ArrayBoolean) return (n + 8) / 8;
    if (kind == eVK_ArrayString) return (n + 1) * slot + kStringArrayHeader;
    return (n + 1) * ElementSize(kind);
}

// The kinds whose data is an element array; the newer generation adds its text array.
bool HoldsElements(uint8_t kind) {
#ifdef KZ_PLUGIN_API_NEWER
    if (kind == eVK_ArrayUnistring) return true;
#endif
    return PA_IsArrayKind(kind);
}

// Where the elements lie in a data handle of `live` bytes: slots of `slot` bytes after `header`,
// or one bit each.
struct Layout {
    int64_t header = 0;
    int64_t slot = 0;
    bool bits = false;
};

bool LayoutOf(uint8_t kind, PA_Handle data, int32_t live, Layout& layout) {
    if (live < 0 || !HoldsElements(kind)) return false;
    if (kind == eVK_ArrayBoolean) {
        layout.bits = true;
        return true;
    }
    if (kind == eVK_ArrayString) {
        if (live < kStringArrayHeader) return false;
        int16_t slot;
        std::memcpy(&slot, *data, sizeof slot);
        layout.header = kStringArrayHeader;
        layout.slot = slot;
        return slot > 0;
    }
    layout.slot = ElementSize(kind);
    return true;
}

// The address of element i of an array of `kind`: null when the array is of another kind, has
// no data, i is outside 0..count or the element does not lie inside the data handle.
char* Element(const PA_Variable& array, uint8_t kind, int32_t i) {
    if (array.fType != kind || i < 0 || i > array.uValue.fArray.fNbElements) return nullptr;
    PA_Handle data = array.uValue.fArray.fData;
    const int32_t live = kzpa::LiveHandleSize(data);
    Layout layout;
    if (!LayoutOf(kind, data, live, layout)) return nullptr;
    const int64_t offset = layout.bits ? i / 8 : layout.header + layout.slot * i;
    const int64_t size = layout.bits ? 1 : layout.slot;
    return offset + size <= live ? *data + offset : nullptr;
}

// The last element the data handle holds whole; -1 when it holds none.
int32_t LastHeldElement(const PA_Variable& array) {
    PA_Handle data = array.uValue.fArray.fData;
    const int32_t live = kzpa::LiveHandleSize(data);
    Layout layout;
    if (!LayoutOf(array.fType, data, live, layout)) return -1;
    const int64_t held = layout.bits ? int64_t{live} * 8 : (live - layout.header) / layout.slot;
    return static_cast<int32_t>(held > kLargestHandle ? kLargestHandle : held) - 1;
}

template <typename T> T Read(const char* at) {
    T value;
    std::memcpy(&value, at, sizeof value);
    return value;
}

template <typename T> void Write(char* at, const T& value) {
    std::memcpy(at, &value, sizeof value);
}

uint8_t GetBitInTable(const uint8_t* bitTable, int32_t index) {
    return (bitTable[index / 8] & tabTrue[index % 8]) ? 1 : 0;
}

void SetBitInTable(uint8_t* bitTable, int32_t index, int32_t value) {
    if (value)
        bitTable[index / 8] |= tabTrue[index % 8];
    else
        bitTable[index / 8] &= tabFalse[index % 8];
}

PA_Variable SubArrayVariable(const PA_ArrayVariable& element) {
    PA_Variable variable;
    std::memset(&variable, 0, sizeof variable);
    variable.fType = element.fType;
    variable.fFiller = element.fFiller;
    variable.uValue.fArray = element.fArray;
    return variable;
}

PA_ArrayVariable SubArrayElement(const PA_Variable& variable) {
    PA_ArrayVariable element;
    element.fType = variable.fType;
    element.fFiller = variable.fFiller;
    element.fArray = variable.uValue.fArray;
    return element;
}

// Locks the data handle around the host calls that give an element a new handle.
class DataLock {
public:
    explicit DataLock(PA_Handle data) : fData(data) { PA_LockHandle(fData); }
    ~DataLock() { PA_UnlockHandle(fData); }
    DataLock(const DataLock&) = delete;
    DataLock& operator=(const DataLock&) = delete;

private:
    PA_Handle fData;
};

// Frees what elements first to last hold and empties them, so that no element keeps a freed
// handle whatever the resize does.
void ReleaseElements(const PA_Variable& array, int32_t first, int32_t last) {
    for (int32_t i = first; i <= last; ++i) {
        const char* at = Element(array, array.fType, i);
        if (!at) return;
        if (array.fType == eVK_ArrayText) {
            if (PA_Handle text = Read<PA_Text>(at).fHandle) PA_DisposeHandle(text);
        } else if (array.fType == eVK_ArrayPicture) {
            if (PA_Handle picture = Read<PA_Handle>(at)) PA_DisposeHandle(picture);
        } else if (array.fType == eVK_ArrayOfArray) {
            PA_Variable sub = SubArrayVariable(Read<PA_ArrayVariable>(at));
            PA_ClearVariable(&sub);
#ifdef KZ_PLUGIN_API_NEWER
        } else if (array.fType == eVK_ArrayUnistring) {
            PA_Unistring text = Read<PA_Unistring>(at);
            if (text.fString) PA_DisposeUnistring(&text);
#endif
        } else {
            return;
        }
        if (char* again = Element(array, array.fType, i))
            std::memset(again, 0, static_cast<size_t>(ElementSize(array.fType)));
    }
}

// Clears elements first to last of a data handle just grown to hold them.
void ClearNewElements(const PA_Variable& array, int32_t first, int32_t last) {
    PA_Handle data = array.uValue.fArray.fData;
    const int64_t live = kzpa::LiveHandleSize(data);
    int64_t from = 0;
    if (array.fType == eVK_ArrayBoolean) {
        auto* bits = reinterpret_cast<uint8_t*>(*data);
        int32_t i = first;
        for (; i <= last && i % 8 != 0; ++i)
            SetBitInTable(bits, i, 0);
        from = i / 8;
    } else {
        Layout layout;
        if (!LayoutOf(array.fType, data, static_cast<int32_t>(live), layout)) return;
        from = layout.header + layout.slot * first;
    }
    if (from < live) std::memset(*data + from, 0, static_cast<size_t>(live - from));
    if (array.fType != eVK_ArrayOfArray || first < 1) return;
    // New sub-arrays are empty arrays of element 0's kind and string slot size.
    const PA_Variable model = SubArrayVariable(Read<PA_ArrayVariable>(*data));
    const auto kind = static_cast<PA_VariableKind>(model.fType);
    const int16_t slot = PA_GetArrayStringSize(model);
    for (int32_t i = first; i <= last; ++i) {
        const PA_ArrayVariable made = SubArrayElement(PA_CreateVariable(kind, slot));
        if (char* at = Element(array, eVK_ArrayOfArray, i)) Write(at, made);
    }
}

} // namespace

int32_t PA_GetArrayNbElements(PA_Variable array) {
    return HoldsElements(array.fType) ? array.uValue.fArray.fNbElements : -1;
}

int32_t PA_GetArrayCurrent(PA_Variable array) {
    return HoldsElements(array.fType) ? array.uValue.fArray.fCurrent : -1;
}

void PA_SetArrayCurrent(PA_Variable* array, int32_t current) {
    if (array && HoldsElements(array->fType))
        array->uValue.fArray.fCurrent = static_cast<int16_t>(current);
}

int16_t PA_GetArrayStringSize(PA_Variable array) {
    if (array.fType != eVK_ArrayString) return 0;
    PA_Handle data = array.uValue.fArray.fData;
    if (kzpa::LiveHandleSize(data) < kStringArrayHeader) return 0;
    return Read<int16_t>(*data);
}

PA_ErrorCode PA_AllocateArrayVariable(PA_Variable* variable, PA_VariableKind arrayType,
                                      int32_t numElems, int16_t maxStringLen) {
    if (!variable) return PA_GetLastError();
    const uint8_t kind = static_cast<uint8_t>(arrayType);
    const int16_t slot = static_cast<int16_t>(PA_StringSlotSize(maxStringLen));
    const int64_t size = kind == eVK_ArrayString || kind == eVK_ArrayBoolean || ElementSize(kind)
                             ? DataSize(kind, numElems, slot)
                             : 0;
    if (numElems < 0 || size < 0 || size > kLargestHandle) {
        sErrorCode = eER_NotEnoughMemory;
        return eER_NotEnoughMemory;
    }
    PA_Handle data = PA_NewHandle(static_cast<int32_t>(size));
    if (kzpa::LiveHandleSize(data) < size) {
        variable->uValue.fArray.fData = nullptr;
        if (sErrorCode == eER_NoErr) sErrorCode = eER_NotEnoughMemory;
        return PA_GetLastError();
    }
    if (size > 0) std::memset(*data, 0, static_cast<size_t>(size));
    variable->fType = kind;
    variable->uValue.fArray.fNbElements = numElems;
    variable->uValue.fArray.fCurrent = 0;
    variable->uValue.fArray.fData = data;
    if (kind == eVK_ArrayString) Write(*data, slot);
    return PA_GetLastError();
}

void PA_ResizeArray(PA_Variable* array, int32_t nb) {
    if (!array || nb < 0 || !HoldsElements(array->fType)) return;
    PA_Array& value = array->uValue.fArray;
    if (nb == value.fNbElements || !value.fData) return;
    const int16_t slot = PA_GetArrayStringSize(*array);
    if (array->fType == eVK_ArrayString && slot <= 0) return;
    const int64_t size = DataSize(array->fType, nb, slot);
    if (size < 0 || size > kLargestHandle) return;
    // The elements the data really holds: a count past the handle names elements that are not
    // there, and the handle's bytes past the last held element are not elements yet.
    const int32_t held = LastHeldElement(*array);
    const int32_t count = value.fNbElements;
    const int32_t last = count < held ? count : held;
    if (nb < last) ReleaseElements(*array, nb + 1, last);
    const bool grows = nb > count;
    if (!PA_SetHandleSize(value.fData, static_cast<int32_t>(size)) ||
        kzpa::LiveHandleSize(value.fData) < size) {
        if (!grows) value.fNbElements = nb;
        return;
    }
    value.fNbElements = nb;
    if (nb > last) ClearNewElements(*array, last + 1, nb);
}

int16_t PA_GetIntegerInArray(PA_Variable array, int32_t i) {
    const char* at = Element(array, eVK_ArrayInteger, i);
    return at ? Read<int16_t>(at) : 0;
}

int32_t PA_GetLongintInArray(PA_Variable array, int32_t i) {
    const char* at = Element(array, eVK_ArrayLongint, i);
    return at ? Read<int32_t>(at) : 0;
}

double PA_GetRealInArray(PA_Variable array, int32_t i) {
    const char* at = Element(array, eVK_ArrayReal, i);
    return at ? Read<double>(at) : 0.0;
}

void PA_GetDateInArray(PA_Variable array, int32_t i, int16_t* day, int16_t* month, int16_t* year) {
    const char* at = Element(array, eVK_ArrayDate, i);
    const PA_Date date = at ? Read<PA_Date>(at) : PA_Date{0, 0, 0};
    if (day) *day = date.fDay;
    if (month) *month = date.fMonth;
    if (year) *year = date.fYear;
}

#ifndef KZ_PLUGIN_API_NEWER
void PA_GetStringInArray(PA_Variable array, int32_t i, char* string) {
    const char* at = Element(array, eVK_ArrayString, i);
    if (!at || !string) return;
    // The slot's length byte may claim more than the slot: the string is held to the slot.
    const int16_t slot = PA_GetArrayStringSize(array);
    uint8_t held[256] = {};
    const int32_t room = slot - 1 < 255 ? slot - 1 : 255;
    held[0] = static_cast<uint8_t>(at[0]) < room ? static_cast<uint8_t>(at[0]) : room;
    std::memcpy(held + 1, at + 1, held[0]);
    ToUserString(held, string);
}
#endif

PA_Text PA_GetTextElemInArray(PA_Variable array, int32_t i) {
    const char* at = Element(array, eVK_ArrayText, i);
    return at ? Read<PA_Text>(at) : PA_Text{0, nullptr};
}

#ifndef KZ_PLUGIN_API_NEWER
int32_t PA_GetTextInArray(PA_Variable array, int32_t i, char* text) {
    const char* at = Element(array, eVK_ArrayText, i);
    return at ? ToUserText(Read<PA_Text>(at).fHandle, text) : 0;
}

int32_t PA_GetPictureInArray(PA_Variable array, int32_t i, void* picture, PA_PictureInfo* info) {
    const char* at = Element(array, eVK_ArrayPicture, i);
    PA_Handle handle = at ? Read<PA_Handle>(at) : nullptr;
    return handle ? ToUserPicture(handle, picture, info) : 0;
}

PA_Handle PA_GetPictureHandleInArray(PA_Variable array, int32_t i, PA_PictureInfo* info) {
    const char* at = Element(array, eVK_ArrayPicture, i);
    PA_Handle handle = at ? Read<PA_Handle>(at) : nullptr;
    GetPictureInfo(handle, info);
    return handle;
}
#endif

uint8_t PA_GetBooleanInArray(PA_Variable array, int32_t i) {
    const char* at = Element(array, eVK_ArrayBoolean, i);
    return at ? GetBitInTable(reinterpret_cast<const uint8_t*>(*array.uValue.fArray.fData), i) : 0;
}

PA_Variable PA_GetArrayInArray(PA_Variable array, int32_t i) {
    const char* at = Element(array, eVK_ArrayOfArray, i);
    if (at) return SubArrayVariable(Read<PA_ArrayVariable>(at));
    PA_Variable none;
    std::memset(&none, 0, sizeof none);
    none.fType = eVK_Undefined;
    return none;
}

PointerBlock PA_GetPointerInArray(PA_Variable array, int32_t i) {
    PointerBlock block;
    std::memset(&block, 0, sizeof block);
    if (const char* at = Element(array, eVK_ArrayPointer, i)) block = Read<PointerBlock>(at);
    return block;
}

void PA_SetIntegerInArray(PA_Variable array, int32_t i, int32_t value) {
    if (char* at = Element(array, eVK_ArrayInteger, i)) Write(at, static_cast<int16_t>(value));
}

void PA_SetLongintInArray(PA_Variable array, int32_t i, int32_t value) {
    if (char* at = Element(array, eVK_ArrayLongint, i)) Write(at, value);
}

void PA_SetRealInArray(PA_Variable array, int32_t i, double value) {
    if (char* at = Element(array, eVK_ArrayReal, i)) Write(at, value);
}

void PA_SetDateInArray(PA_Variable array, int32_t i, int16_t day, int16_t month, int16_t year) {
    if (char* at = Element(array, eVK_ArrayDate, i)) Write(at, PA_Date{day, month, year});
}

#ifndef KZ_PLUGIN_API_NEWER
void PA_SetStringInArray(PA_Variable array, int32_t i, const char* string) {
    if (!string || !Element(array, eVK_ArrayString, i)) return;
    uint8_t converted[256] = {};
    FromUserString(string, converted);
    char* at = Element(array, eVK_ArrayString, i);
    if (!at) return;
    const int16_t slot = PA_GetArrayStringSize(array);
    const int32_t room = slot - 1 < 255 ? slot - 1 : 255;
    if (converted[0] > room) converted[0] = static_cast<uint8_t>(room);
    std::memcpy(at, converted, converted[0] + 1u);
}

void PA_SetTextInArray(PA_Variable array, int32_t i, const char* text, int32_t len) {
    if (!text || !Element(array, eVK_ArrayText, i)) return;
    const DataLock lock(array.uValue.fArray.fData);
    const char* at = Element(array, eVK_ArrayText, i);
    if (!at) return;
    if (PA_Handle old = Read<PA_Text>(at).fHandle) PA_DisposeHandle(old);
    PA_Text element{0, FromUserText(text, &len)};
    element.fSize = static_cast<int16_t>(len);
    if (char* again = Element(array, eVK_ArrayText, i)) Write(again, element);
}

void PA_SetPictureInArray(PA_Variable array, int32_t i, const void* picture, int32_t len,
                          PA_PictureInfo info) {
    if (!picture || !Element(array, eVK_ArrayPicture, i)) return;
    const DataLock lock(array.uValue.fArray.fData);
    const char* at = Element(array, eVK_ArrayPicture, i);
    if (!at) return;
    if (PA_Handle old = Read<PA_Handle>(at)) PA_DisposeHandle(old);
    const PA_Handle made = FromUserPicture(picture, len, info);
    if (char* again = Element(array, eVK_ArrayPicture, i)) Write(again, made);
}

void PA_SetPictureHandleInArray(PA_Variable array, int32_t i, PA_Handle hpicture,
                                PA_PictureInfo info) {
    if (!Element(array, eVK_ArrayPicture, i)) return;
    const DataLock lock(array.uValue.fArray.fData);
    const char* at = Element(array, eVK_ArrayPicture, i);
    if (!at) return;
    PA_Handle old = Read<PA_Handle>(at);
    if (old && old != hpicture) PA_DisposeHandle(old);
    const PA_Handle taken = FromUserPictureHandle(hpicture, info);
    if (char* again = Element(array, eVK_ArrayPicture, i)) Write(again, taken);
}
#endif

void PA_SetBooleanInArray(PA_Variable array, int32_t i, int32_t value) {
    if (Element(array, eVK_ArrayBoolean, i))
        SetBitInTable(reinterpret_cast<uint8_t*>(*array.uValue.fArray.fData), i, value);
}

void PA_SetArrayInArray(PA_Variable array, int32_t i, PA_Variable value) {
    const char* first = Element(array, eVK_ArrayOfArray, 0);
    if (!first || !Element(array, eVK_ArrayOfArray, i)) return;
    if (Read<PA_ArrayVariable>(first).fType != value.fType) return;
    const PA_ArrayVariable old = Read<PA_ArrayVariable>(Element(array, eVK_ArrayOfArray, i));
    if (old.fArray.fData != value.uValue.fArray.fData) {
        PA_Variable replaced = SubArrayVariable(old);
        PA_ClearVariable(&replaced);
    }
    if (char* at = Element(array, eVK_ArrayOfArray, i)) Write(at, SubArrayElement(value));
}

void PA_SetPointerInArray(PA_Variable array, int32_t i, PointerBlock value) {
    if (char* at = Element(array, eVK_ArrayPointer, i)) Write(at, value);
}
