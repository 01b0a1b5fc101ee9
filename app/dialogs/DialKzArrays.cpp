#include "dialogs/DialKzArrays.h"

#include <kzmac/MacMemory.h>
#include <kzmac/Menus.h>
#include <kzmac/QDPictures.h>
#include <kzmac/Resources.h>
#include <kzmac/StoredFields.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "dialogs/DialKzVariables.h"
#include "drawing/pictures/PictureResources.h"
#include "language/ArrayElements.h"
#include "language/LanguageArrays.h"
#include "language/ValueCells.h"
#include "toolbox/core/NumericUtils.h"

namespace {

using K = ValueKind;

// The 'MENU' resource: id, width, height (16 bits each), the definition id (32), a filler (16),
// the enable flags (32), the title (a length-byte string), then per item its text (a
// length-byte string) and four bytes (icon, key, mark, style), ended by a zero byte.
constexpr int32_t kMenuTitleAt = 14;
constexpr int32_t kMenuItemTail = 4;

ValueCell Undefined() {
    ValueCell cell{};
    cell.fType = K::kUndefined;
    return cell;
}

// The variable's current value, sharing its handles.
ValueCell Current(DialKzRecord* record, const char* name) {
    ValueCell cell = Undefined();
    DialKzGetVariable(record, name, &cell);
    return cell;
}

// Stores the changed array back (its handles are the variable's own).
void StoreBack(DialKzRecord* record, const char* name, const ValueCell& cell) {
    DialKzSetVariable(record, name, &cell, false);
}

// Stores a newly made value, freeing the previous one; a value that cannot be stored is freed.
bool StoreNew(DialKzRecord* record, const char* name, ValueCell& made) {
    if (DialKzSetVariable(record, name, &made, true)) return true;
    DisposeValue(made);
    return false;
}

bool MakeArray(DialKzRecord* record, const char* name, K kind, int16_t width) {
    if (!record || !name || !*name) return false;
    ValueCell made = Undefined();
    if (!InitEmptyArrayOfKind(made, kind, width)) return false;
    return StoreNew(record, name, made);
}

// Whether the element number appends: below 0 or above the count.
bool Appends(const ValueCell& array, int32_t element) {
    return element < 0 || element > array.uValue.fArray.fNbElements;
}

bool IsTextKind(K kind) {
    return kind == K::kArrayText || kind == K::kArrayString;
}

bool IsNumberKind(K kind) {
    return kind == K::kArrayReal || kind == K::kArrayInteger || kind == K::kArrayLongint;
}

// A new text array in made, its elements appended by fill; then it replaces the variable.
template <class Fill> void FillTextArray(DialKzRecord* record, const char* name, Fill fill) {
    if (!record || !name || !*name) return;
    ValueCell made = Undefined();
    if (!InitEmptyTextArray(made)) return;
    fill(made);
    StoreNew(record, name, made);
}

int32_t SizeOf(Handle h) {
    return h && *h ? GetHandleSize(h) : 0;
}

} // namespace

// ---- Creation ----

bool DialKzNewArrayString(DialKzRecord* record, const char* name) {
    return MakeArray(record, name, K::kArrayString, kDialKzStringArrayWidth);
}
bool DialKzNewArrayText(DialKzRecord* record, const char* name) {
    return MakeArray(record, name, K::kArrayText, 0);
}
bool DialKzNewArrayLong(DialKzRecord* record, const char* name) {
    return MakeArray(record, name, K::kArrayLongint, 0);
}
bool DialKzNewArrayReal(DialKzRecord* record, const char* name) {
    return MakeArray(record, name, K::kArrayReal, 0);
}
bool DialKzNewArrayPicture(DialKzRecord* record, const char* name) {
    return MakeArray(record, name, K::kArrayPicture, 0);
}
bool DialKzNewArrayDate(DialKzRecord* record, const char* name) {
    return MakeArray(record, name, K::kArrayDate, 0);
}
bool DialKzNewArrayBoolean(DialKzRecord* record, const char* name) {
    return MakeArray(record, name, K::kArrayBoolean, 0);
}

// ---- Setting ----

void DialKzSetArrayString(DialKzRecord* record, const char* name, int32_t element,
                          ConstStr255Param value) {
    const uint8_t empty[1] = {0};
    if (!value) value = empty;
    ValueCell array = Current(record, name);
    if (!IsTextKind(array.fType)) return;
    // A string array's element keeps its length byte and width - 1 characters.
    const bool done = Appends(array, element) ? AppendTextArrayElement(array, value)
                                              : SetTextArrayElement(array, element, value);
    if (done) StoreBack(record, name, array);
}

void DialKzSetArrayText(DialKzRecord* record, const char* name, int32_t element, Handle text) {
    if (text && !*text) text = nullptr;
    ValueCell array = Current(record, name);
    if (!IsTextKind(array.fType)) return;
    const bool done = Appends(array, element) ? AppendTextArrayElementFromHandle(array, text)
                                              : SetTextArrayElementFromHandle(array, element, text);
    if (done) StoreBack(record, name, array);
}

void DialKzSetArrayLong(DialKzRecord* record, const char* name, int32_t element, int32_t value) {
    ValueCell array = Current(record, name);
    if (!IsNumberKind(array.fType)) return;
    const bool done = Appends(array, element) ? AppendNumberArrayElement(array, value)
                                              : SetNumberArrayElement(array, element, value);
    if (done) StoreBack(record, name, array);
}

void DialKzSetArrayReal(DialKzRecord* record, const char* name, int32_t element, double value) {
    ValueCell array = Current(record, name);
    if (!IsNumberKind(array.fType)) return;
    bool done = false;
    if (array.fType == K::kArrayReal) {
        if (Appends(array, element)) {
            done = AppendRealArrayElement(array, value);
        } else if (ArrayHoldsIndex(array, element)) {
            ValueCell real = Undefined();
            real.fType = K::kReal;
            real.uValue.fReal = value;
            done = SetArrayElementAt(array, element, -1, real);
        }
    } else if (Appends(array, element)) {
        done = AppendNumberArrayElement(array, RoundToLong(&value));
    } else {
        const double t = std::isnan(value) ? 0 : std::trunc(value);
        const int32_t whole = t >= 2147483647.0    ? INT32_MAX
                              : t <= -2147483648.0 ? INT32_MIN
                                                   : static_cast<int32_t>(t);
        done = SetNumberArrayElement(array, element, whole);
    }
    if (done) StoreBack(record, name, array);
}

void DialKzSetArrayPicture(DialKzRecord* record, const char* name, int32_t element,
                           Handle picture) {
    ValueCell array = Current(record, name);
    if (array.fType != K::kArrayPicture) return;
    ValueCell value = Undefined();
    value.fType = K::kPicture;
    if (picture && *picture) {
        value.uValue.fPicture.fSize = GetHandleSize(picture);
        value.uValue.fPicture.fHandle = picture;
    }
    bool done = false;
    if (Appends(array, element)) {
        // A picture that cannot be copied leaves an entry without picture.
        done = AppendValueToArray(array, value);
        if (!done && picture) {
            value.uValue.fPicture = CellSizedHandle{};
            done = AppendValueToArray(array, value);
        }
    } else if (ArrayHoldsIndex(array, element)) {
        done = SetArrayElementAt(array, element, -1, value);
        if (!done && picture) {
            value.uValue.fPicture = CellSizedHandle{};
            done = SetArrayElementAt(array, element, -1, value);
        }
    }
    if (done) StoreBack(record, name, array);
}

void DialKzSetArrayDate(DialKzRecord* record, const char* name, int32_t element, int16_t day,
                        int16_t month, int16_t year) {
    ValueCell array = Current(record, name);
    if (array.fType != K::kArrayDate) return;
    ValueCell value = Undefined();
    value.fType = K::kDate;
    value.uValue.fDate = CellDate{day, month, year};
    bool done = false;
    if (Appends(array, element))
        done = AppendValueToArray(array, value);
    else if (ArrayHoldsIndex(array, element))
        done = SetArrayElementAt(array, element, -1, value);
    if (done) StoreBack(record, name, array);
}

void DialKzSetArrayBoolean(DialKzRecord* record, const char* name, int32_t element, bool value) {
    ValueCell array = Current(record, name);
    if (array.fType != K::kArrayBoolean) return;
    bool done = false;
    if (Appends(array, element)) {
        done = AppendBooleanArrayElement(array, value);
    } else if (ArrayHoldsIndex(array, element)) {
        ValueCell cell = Undefined();
        cell.fType = K::kBoolean;
        cell.uValue.fBoolean = value ? 1 : 0;
        done = SetArrayElementAt(array, element, -1, cell);
    }
    if (done) StoreBack(record, name, array);
}

void DialKzSetArrayPictureFromResources(DialKzRecord* record, const char* name, const int16_t* ids,
                                        int32_t count) {
    ValueCell array = Current(record, name);
    if (array.fType != K::kArrayPicture || !ids) return;
    bool changed = false;
    for (int32_t i = 0; i < count; ++i) {
        Handle resource = GetResource(kPictureResourceType, ids[i]);
        ValueCell value = Undefined();
        value.fType = K::kPicture;
        if (resource && *resource) {
            value.uValue.fPicture.fSize = GetHandleSize(resource);
            value.uValue.fPicture.fHandle = resource;
        }
        bool done = AppendValueToArray(array, value);
        if (!done && resource) {
            value.uValue.fPicture = CellSizedHandle{};
            done = AppendValueToArray(array, value);
        }
        if (resource) ReleaseResource(resource);
        changed = changed || done;
    }
    if (changed) StoreBack(record, name, array);
}

void DialKzDeleteArrayElements(DialKzRecord* record, const char* name, int32_t position,
                               int32_t count) {
    ValueCell array = Current(record, name);
    if (!IsArrayKind(array.fType)) return;
    DeleteArrayElements(array, position, count);
    StoreBack(record, name, array);
}

// ---- Fills ----

void DialKzSetArrayFromStringList(DialKzRecord* record, const char* name, int16_t id) {
    FillTextArray(record, name, [&](ValueCell& made) {
        for (int16_t item = 1; item > 0; ++item) {
            Str255 text = {0};
            GetIndString(text, id, item);
            if (text[0] == 0 || !AppendTextArrayElement(made, text)) break;
        }
    });
}

void DialKzSetArrayFromTextList(DialKzRecord* record, const char* name, int16_t id) {
    Handle resource = GetResource(kDialKzTextListType, id);
    if (!resource || !*resource) return;
    const int32_t size = SizeOf(resource);
    FillTextArray(record, name, [&](ValueCell& made) {
        if (size < 2) return;
        const auto* bytes = reinterpret_cast<const uint8_t*>(*resource);
        const int32_t items = LoadU16BE(bytes);
        int32_t at = 2;
        for (int32_t n = 0; n < items && at < size; ++n) {
            const auto* zero = static_cast<const uint8_t*>(
                std::memchr(bytes + at, 0, static_cast<size_t>(size - at)));
            // An item whose zero byte lies past the resource's end ends the scan.
            if (!zero) break;
            const int32_t end = static_cast<int32_t>(zero - bytes);
            // The item's bytes up to, not including, the byte before its zero byte; an empty
            // item gives the empty element.
            const int32_t length = std::clamp(end - at - 1, 0, 255);
            uint8_t text[256];
            text[0] = static_cast<uint8_t>(length);
            std::memcpy(text + 1, bytes + at, static_cast<size_t>(length));
            if (!AppendTextArrayElement(made, text)) break;
            at = end + 1;
        }
    });
    ReleaseResource(resource);
}

void DialKzSetArrayFromMenu(DialKzRecord* record, const char* name, int16_t id) {
    if (MenuRef menu = GetMenuHandle(id)) {
        FillTextArray(record, name, [&](ValueCell& made) {
            const uint16_t items = CountMenuItems(menu);
            for (uint16_t item = 1; item <= items; ++item) {
                Str255 text = {0};
                GetMenuItemText(menu, item, text);
                if (!AppendTextArrayElement(made, text)) break;
            }
        });
        return;
    }
    Handle resource = GetResource(kDialKzMenuType, id);
    if (!resource || !*resource) return;
    const int32_t size = SizeOf(resource);
    FillTextArray(record, name, [&](ValueCell& made) {
        const auto* bytes = reinterpret_cast<const uint8_t*>(*resource);
        if (size <= kMenuTitleAt) return;
        int32_t at = kMenuTitleAt + 1 + bytes[kMenuTitleAt];
        while (at < size && bytes[at] != 0) {
            const int32_t length = bytes[at];
            if (at + 1 + length > size) break;
            uint8_t text[256];
            text[0] = static_cast<uint8_t>(length);
            std::memcpy(text + 1, bytes + at + 1, static_cast<size_t>(length));
            if (!AppendTextArrayElement(made, text)) break;
            at += 1 + length + kMenuItemTail;
        }
    });
    ReleaseResource(resource);
}

void DialKzSetArrayTextFromResource(DialKzRecord* record, const char* name, ResType kind,
                                    int16_t id) {
    switch (kind) {
    case kDialKzStringListType:
        DialKzSetArrayFromStringList(record, name, id);
        break;
    case kDialKzTextListType:
        DialKzSetArrayFromTextList(record, name, id);
        break;
    case kDialKzMenuType:
        DialKzSetArrayFromMenu(record, name, id);
        break;
    default:
        break;
    }
}

// ---- Reads and searches ----

int32_t DialKzGetArraySize(DialKzRecord* record, const char* name) {
    const ValueCell array = Current(record, name);
    if (!IsArrayKind(array.fType) || !IsSoundArray(array)) return -1;
    return GetArraySize(array);
}

double DialKzGetArrayReal(DialKzRecord* record, const char* name, int32_t element) {
    return GetRealArrayElement(Current(record, name), element);
}

int32_t DialKzGetArrayLong(DialKzRecord* record, const char* name, int32_t element) {
    return GetNumberArrayElement(Current(record, name), element);
}

bool DialKzGetArrayBoolean(DialKzRecord* record, const char* name, int32_t element) {
    return GetBooleanArrayElement(Current(record, name), element);
}

void DialKzGetArrayString(DialKzRecord* record, const char* name, int32_t element, uint8_t* out) {
    if (!out) return;
    out[0] = 0;
    const ValueCell array = Current(record, name);
    if (array.fType == K::kArrayText)
        GetTextArrayElement(array, element, out, kDialKzArrayStringMax);
    else if (array.fType == K::kArrayString)
        GetStringArrayElement(array, element, out, kDialKzArrayStringMax);
}

bool DialKzGetArrayText(DialKzRecord* record, const char* name, int32_t element, Handle text) {
    if (!text) return false;
    const ValueCell array = Current(record, name);
    if (!IsTextKind(array.fType) || !ArrayHoldsIndex(array, element)) {
        SetHandleSize(text, 0);
        return false;
    }
    if (array.fType == K::kArrayText) return GetTextArrayElementAsHandle(array, element, text);
    uint8_t s[256] = {0};
    GetStringArrayElement(array, element, s, 255);
    SetHandleSize(text, s[0]);
    if (MemError() != noErr || GetHandleSize(text) != s[0]) return false;
    if (s[0]) std::memcpy(*text, s + 1, s[0]);
    return true;
}

int32_t DialKzFindArrayLong(DialKzRecord* record, const char* name, int32_t value, int32_t start) {
    return FindLongInArray(Current(record, name), value, start);
}

int32_t DialKzFindArrayReal(DialKzRecord* record, const char* name, double value, int32_t start) {
    return FindRealInArray(Current(record, name), value, start);
}

int32_t DialKzFindArrayString(DialKzRecord* record, const char* name, ConstStr255Param value,
                              int32_t start) {
    const ValueCell array = Current(record, name);
    if (!IsTextKind(array.fType) || !value) return -1;
    ValueCell text = Undefined();
    text.fType = K::kString;
    text.uValue.fString.fSize = 255;
    std::memcpy(text.uValue.fString.fString, value, static_cast<size_t>(value[0]) + 1);
    return FindInArray(array, text, std::max(start, 1), nullptr);
}
