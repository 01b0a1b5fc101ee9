// The bridge's conversions between framework values and engine variables.
//
// A variable may come from anywhere (a plug-in, a crafted block): its handles count only when
// they are live handles of the memory manager, and every size, count and element size read from
// it is held to what its handles really hold, so no conversion reads or writes past a handle.
#include <kzmac/MacMemory.h>

#include <algorithm>
#include <cstring>
#include <limits>

#include "pluginhost/SelectorHandlers.h"
#include "toolbox/core/VArrayString.h"
#include "toolbox/core/VBlob.h"
#include "toolbox/core/VByteString.h"
#include "toolbox/core/VDate.h"
#include "toolbox/core/VPictData.h"
#include "toolbox/core/VPointer.h"
#include "toolbox/core/VScalar.h"
#include "toolbox/core/VTypedArrays.h"
#include "toolbox/core/VUniString.h"
#include "toolbox/system/VIntlManagerRoot.h"
#include "toolbox/system/VIntlMgr.h"
#include "ui/VEngine.h"

namespace {

// An engine text holds at most this many bytes with its terminator.
constexpr int32_t kEngineTextBuffer = 32000;
// The element size a new string array takes.
constexpr int32_t kStringArrayElementSize = 256;
// The leading element size of a string array's data.
constexpr int32_t kStringArrayHeader = 2;
// Picture and text array elements hold handles of their own, so their size follows the platform's
// pointer size.
constexpr int32_t kPictureArrayElementSize = sizeof(PA_Handle);
constexpr int32_t kTextArrayElementSize = sizeof(PA_Text);
// The largest handle the conversions make.
constexpr int64_t kHandleMax = std::numeric_limits<int32_t>::max();

// The size of a live handle; 0 for none or a forged one.
int64_t LiveSize(PA_Handle h, Handle* live) {
    *live = LiveHandleOf(h);
    // A live but empty handle also answers 0, with *live still set: a non-null *live alone does
    // not mean that there are bytes to read.
    if (!*live) return 0;
    const Size size = GetHandleSize(*live);
    return MemError() == noErr && size > 0 ? size : 0;
}

// The element handle of an array variable when live, with the count that it holds (elements 1
// to count; element 0 first): the variable's count held to 0 .. what the handle has room for.
struct HeldArray {
    // Borrowed from the variable; this struct never disposes of it. It can be set while count is
    // 0.
    Handle data = nullptr;
    int64_t size = 0;
    int32_t count = 0;
};

// The header is the number of bytes before element 0: 2 for string arrays, 0 for the other kinds.
// The element size may be 0, as StringElementSize answers for unusable data, and the array then
// counts as empty.
HeldArray HoldArray(const PA_Array& array, int32_t elementSize, int32_t header) {
    HeldArray held;
    held.size = LiveSize(array.fData, &held.data);
    if (!held.data || elementSize <= 0 || held.size < header + elementSize) return held;
    // Slot 0 belongs to element 0, so one slot is taken off the count. A 40-byte handle of 8-byte
    // elements has 5 slots: a variable that claims 100 elements is held to 4, and one that claims
    // -3 to 0.
    const int64_t slots = (held.size - header) / elementSize;
    held.count = static_cast<int32_t>(
        std::clamp<int64_t>(array.fNbElements, 0, std::max<int64_t>(slots - 1, 0)));
    return held;
}

// The string array's element size: the first 2 bytes of its data, an odd one taken one larger;
// 0 when the data cannot hold it or it is below 2 (no elements).
int32_t StringElementSize(Handle data, int64_t size) {
    if (!data || size < kStringArrayHeader) return 0;
    uint16_t s;
    // Copied out bytewise, since the data is a plain byte block; the size is in the machine's own
    // byte order.
    std::memcpy(&s, *data, sizeof s);
    int32_t width = s;
    // A stored size of 21 is used as 22, and 1 as 2; only a stored 0 ends as "no elements".
    if (width & 1) ++width;
    return width < 2 ? 0 : width;
}

// Resizes the live handle, or makes a new one; null (the old handle left as it was) on failure.
Handle SizedHandle(Handle existing, int64_t size) {
    // Sizes are computed in 64 bits by the callers, so a huge element count is refused here
    // instead of wrapping round to a small handle.
    if (size < 0 || size > kHandleMax) return nullptr;
    if (existing) {
        // A resize keeps the old bytes, while a new handle comes cleared. Callers therefore write
        // every element themselves and do not count on zeros.
        SetHandleSize(existing, static_cast<Size>(size));
        return MemError() == noErr ? existing : nullptr;
    }
    return NewHandleClear(static_cast<Size>(size));
}

// To be called right after a failed SizedHandle. MemError may hold noErr then, because a size out
// of range is refused without asking the memory manager; such a case is reported as memFullErr, so
// a failure never answers 0.
OSErr FailureCode() {
    const OSErr err = MemError();
    return err != noErr ? err : OSErr{memFullErr};
}

void DisposeLive(PA_Handle h) {
    // Null handles and those that LiveHandleOf does not recognise are passed over, so fields read
    // from a variable can be given here unchecked.
    if (Handle live = LiveHandleOf(h)) DisposeHandle(live);
}

// The text of a value's element (or of a scalar) in the Mac set.
void ValueText(const VValue& value, int32_t index, VMacText& text) {
    value.GetFormattedString(&text, nullptr, index);
}

// A length-byte string of at most max characters at `to`.
void WritePString(const VValue& value, int32_t index, uint8_t* to, int32_t max) {
    // A string value is written directly and the index plays no part. Any other value, string
    // arrays included, is first formatted as text for the given element.
    if (const auto* string = dynamic_cast<const VString*>(&value)) {
        string->ToPString(to, max, kCharSetMac);
        return;
    }
    VMacText text;
    ValueText(value, index, text);
    text.ToPString(to, max, kCharSetMac);
}

// Null for a scalar. The array cases of VValueToEngineValue then leave the variable alone and
// still answer noErr.
const VArrayValue* AsArray(const VValue& value) {
    return value.IsArray() ? dynamic_cast<const VArrayValue*>(&value) : nullptr;
}

// The engine kind an undefined variable takes for the value's kind; 5 when none.
uint8_t EngineKindOf(int32_t valueKind) {
    // Several value kinds share one engine kind: 3 and 4 both become Longint, and the arrays 102,
    // 103 and 105 all become Longint arrays, so the original kind cannot be told from the variable
    // afterwards.
    switch (valueKind) {
    case 1:
        return eVK_Boolean;
    case 2:
        return eVK_Integer;
    case 3:
    case 4:
        return eVK_Longint;
    case 5:
        return eVK_Real;
    case 6:
        return eVK_Time;
    case 7:
        return eVK_Date;
    case 8:
        return eVK_Text;
    case 9:
        return eVK_Blob;
    case 10:
        return eVK_Picture;
    case 100:
        return eVK_ArrayBoolean;
    case 101:
        return eVK_ArrayInteger;
    case 102:
    case 103:
    case 105:
        return eVK_ArrayLongint;
    case 104:
        return eVK_ArrayReal;
    case 106:
        return eVK_ArrayDate;
    case 107:
        return eVK_ArrayText;
    case 108:
    case 109:
        return eVK_ArrayPicture;
    default:
        return eVK_Undefined;
    }
}

// Elements 0..n of a numeric array into a resized elements handle.
template <typename T, typename Get>
OSErr FillNumbers(const VArrayValue& array, PA_Array& target, Get get) {
    // The array's old numbers are not read, only its handle is reused. Three Longint elements need
    // 4 slots, that is 16 bytes, as element 0 is stored too. The count is updated only after the
    // resize has succeeded, so a failure leaves the variable's array fields as they were.
    const int32_t n = array.GetCount();
    Handle live = LiveHandleOf(target.fData);
    Handle data = SizedHandle(live, (int64_t{n} + 1) * int64_t{sizeof(T)});
    if (!data) return FailureCode();
    auto* slots = reinterpret_cast<T*>(*data);
    slots[0] = T{};
    for (int32_t i = 1; i <= n; ++i)
        slots[i] = get(i);
    target.fData = reinterpret_cast<PA_Handle>(data);
    target.fNbElements = n;
    target.fCurrent = static_cast<int16_t>(array.GetCurrentElement());
    return noErr;
}

OSErr FillTexts(const VArrayValue& array, PA_Array& target) {
    const int32_t n = array.GetCount();
    // The texts of the old elements go first.
    const HeldArray old = HoldArray(target, kTextArrayElementSize, 0);
    if (old.data) {
        for (int32_t i = 0; i <= old.count; ++i) {
            PA_Text element;
            std::memcpy(&element, *old.data + size_t(i) * kTextArrayElementSize, sizeof element);
            DisposeLive(element.fHandle);
            // The slot is cleared as soon as its text is gone. If the resize below fails, the
            // variable keeps its old data, and that data must not name disposed handles.
            std::memset(*old.data + size_t(i) * kTextArrayElementSize, 0, sizeof element);
        }
    }
    Handle data = SizedHandle(old.data, (int64_t{n} + 1) * kTextArrayElementSize);
    if (!data) return FailureCode();
    target.fData = reinterpret_cast<PA_Handle>(data);
    for (int32_t i = 0; i <= n; ++i) {
        // Starts with no handle, so TextToEngineText makes a new one for each element. Element 0
        // gets an empty text. Every slot from 0 to n is written, which also covers the uncleared
        // bytes of a handle that has grown.
        PA_Text element{};
        VMacText text;
        if (i > 0) ValueText(array, i, text);
        VEngine::TextToEngineText(text, element);
        // The data handle is dereferenced again on each pass, since making the element's text
        // allocates memory and may move the block.
        std::memcpy(*data + size_t(i) * kTextArrayElementSize, &element, sizeof element);
    }
    target.fNbElements = n;
    target.fCurrent = static_cast<int16_t>(array.GetCurrentElement());
    return noErr;
}

OSErr FillStrings(const VArrayValue& array, PA_Array& target) {
    const int32_t n = array.GetCount();
    Handle live = nullptr;
    const int64_t size = LiveSize(target.fData, &live);
    // An existing array keeps its own element size, so the strings are cut to fit it; only an
    // array without usable data takes the default of 256.
    int32_t width = StringElementSize(live, size);
    if (width == 0) width = kStringArrayElementSize;
    Handle data = SizedHandle(live, kStringArrayHeader + (int64_t{n} + 1) * width);
    if (!data) return FailureCode();
    const auto stored = static_cast<uint16_t>(width);
    std::memcpy(*data, &stored, sizeof stored);
    // One byte of each element is its length. A width of 22 leaves 21 characters, and the default
    // 256 leaves 255, the most that a length byte can count.
    const int32_t max = std::min(width - 1, 255);
    uint8_t buffer[256];
    for (int32_t i = 0; i <= n; ++i) {
        buffer[0] = 0;
        if (i > 0) WritePString(array, i, buffer, max);
        // With a width of 256, element 2 starts at byte 2 + 2 * 256 = 514.
        uint8_t* slot = reinterpret_cast<uint8_t*>(*data) + kStringArrayHeader + size_t(i) * width;
        // Clears what an earlier, longer string left behind, as the resize keeps the old bytes.
        std::memset(slot, 0, width);
        std::memcpy(slot, buffer, size_t(buffer[0]) + 1);
    }
    target.fData = reinterpret_cast<PA_Handle>(data);
    target.fNbElements = n;
    target.fCurrent = static_cast<int16_t>(array.GetCurrentElement());
    return noErr;
}

OSErr FillBooleans(const VArrayValue& array, PA_Array& target) {
    const int32_t n = array.GetCount();
    // One bit for each element and one more for element 0, rounded up to whole bytes: 7 elements
    // take 15 / 8 = 1 byte, 8 elements take 16 / 8 = 2.
    Handle data = SizedHandle(LiveHandleOf(target.fData), (int64_t{n} + 8) / 8);
    if (!data) return FailureCode();
    auto* bytes = reinterpret_cast<uint8_t*>(*data);
    bytes[0] &= 0xFE; // element 0
    for (int32_t i = 1; i <= n; ++i) {
        // Bits are counted from the low end of each byte: element 10 is bit 2 of byte 1. Each
        // element's bit is explicitly set or cleared because a reused handle still has its old
        // bits; those above element n in the last byte are left as they are.
        const uint8_t bit = static_cast<uint8_t>(1u << (i % 8));
        if (array.GetBoolean(i))
            bytes[i / 8] |= bit;
        else
            bytes[i / 8] &= static_cast<uint8_t>(~bit);
    }
    target.fData = reinterpret_cast<PA_Handle>(data);
    target.fNbElements = n;
    target.fCurrent = static_cast<int16_t>(array.GetCurrentElement());
    return noErr;
}

// The picture data of an engine picture handle: the handle less its 6-byte trailer. A handle
// under 6 bytes holds no trailer and no picture (null).
Handle PictureOf(Handle h, int64_t size, bool take) {
    // With take set the handle is given up in any case, so one too short to hold a picture is
    // disposed of here.
    if (!h || size < kPA_PictureInfoSize) {
        if (take && h) DisposeHandle(h);
        return nullptr;
    }
    Handle picture = h;
    if (!take) {
        picture = h;
        // HandToHand replaces the local handle with a duplicate, so the cut below does not touch
        // the variable's picture.
        if (HandToHand(&picture) != noErr) return nullptr;
    }
    // The trailer is at the end, so shortening the handle is enough: 46 bytes leave 40 of picture
    // data. With take set it is the variable's own handle that shrinks, and the variable must drop
    // it afterwards.
    SetHandleSize(picture, static_cast<Size>(size - kPA_PictureInfoSize));
    return picture;
}

// Always answers an object, one made from a null handle when there is no picture, so callers need
// no null test.
VPictData* NewPicture(PA_Handle handle, bool take) {
    Handle live = nullptr;
    const int64_t size = LiveSize(handle, &live);
    return new VPictData(PictureOf(live, size, take));
}

VMacText* NewText(PA_Handle handle, int32_t declared) {
    auto* text = new VMacText;
    Handle live = nullptr;
    const int64_t size = LiveSize(handle, &live);
    // The smaller of the two sizes wins: 500 bytes declared over a 120-byte handle give 120.
    // Nothing to read leaves the text empty, not null.
    const int32_t n = static_cast<int32_t>(std::min<int64_t>(declared, size));
    if (n > 0)
        text->SetFromBlock(reinterpret_cast<const uint8_t*>(*live), 0, n, kCharSetMac, nullptr);
    return text;
}

// A fixed-capacity string that fits the length.
VString* NewFittingString(const uint8_t* pstring) {
    const uint8_t n = pstring[0];
    VString* s;
    // The smallest class that fits is taken, so that an array of short strings does not spend 255
    // characters on each. A length of 8 already goes to the 15-character class.
    if (n < 8)
        s = new VStr<8>;
    else if (n < 16)
        s = new VStr<15>;
    else if (n < 32)
        s = new VStr<31>;
    else if (n < 64)
        s = new VStr<63>;
    else if (n < 128)
        s = new VStr<127>;
    else
        s = new VStr<255>;
    s->FromMacPString(pstring);
    return s;
}

// Gives up the array's handles: the elements' of texts and pictures, then the data.
void ReleaseArray(PA_Variable& variable) {
    // Works on the union's array member, so it must be called only for variables of an array kind.
    // The element count is cleared along with the data handle, but the kind and fCurrent stay.
    PA_Array& array = variable.uValue.fArray;
    const int32_t width = variable.fType == eVK_ArrayText      ? kTextArrayElementSize
                          : variable.fType == eVK_ArrayPicture ? kPictureArrayElementSize
                                                               : 0;
    // The other kinds keep their elements directly in the data, so there is only the data handle
    // to give up.
    if (width) {
        const HeldArray held = HoldArray(array, width, 0);
        for (int32_t i = 0; held.data && i <= held.count; ++i) {
            const char* at = *held.data + size_t(i) * width;
            PA_Handle h;
            if (width == kTextArrayElementSize) {
                PA_Text element;
                std::memcpy(&element, at, sizeof element);
                h = element.fHandle;
            } else {
                std::memcpy(&h, at, sizeof h);
            }
            DisposeLive(h);
        }
    }
    // Comes last, because the elements' handles are read out of this data.
    DisposeLive(array.fData);
    array.fData = nullptr;
    array.fNbElements = 0;
}

VValue* ArrayToValue(PA_Variable& variable, bool take) {
    const PA_Array& from = variable.uValue.fArray;
    VArrayValue* array = nullptr;
    switch (variable.fType) {
    case eVK_ArrayReal:
    case eVK_ArrayInteger:
    case eVK_ArrayLongint: {
        // The byte widths of the engine's elements: 8 for Real, 2 for Integer, 4 for Longint. They
        // must match the types copied out in the loops below.
        const int32_t width = variable.fType == eVK_ArrayReal      ? 8
                              : variable.fType == eVK_ArrayInteger ? 2
                                                                   : 4;
        const HeldArray held = HoldArray(from, width, 0);
        if (variable.fType == eVK_ArrayReal) {
            auto* reals = new VArrayReal(held.count);
            for (int32_t i = 1; i <= held.count; ++i) {
                double v;
                // Element 1 is the second slot, so the offset is i * width and element 0 is
                // skipped; it has no place in the framework's array. The value is copied out
                // because the data is only bytes.
                std::memcpy(&v, *held.data + size_t(i) * width, sizeof v);
                reals->FromReal(v, i);
            }
            array = reals;
        } else if (variable.fType == eVK_ArrayInteger) {
            auto* words = new VArrayWord(held.count);
            for (int32_t i = 1; i <= held.count; ++i) {
                int16_t v;
                std::memcpy(&v, *held.data + size_t(i) * width, sizeof v);
                words->FromWord(v, i);
            }
            array = words;
        } else {
            auto* longs = new VArrayLong(held.count);
            for (int32_t i = 1; i <= held.count; ++i) {
                int32_t v;
                std::memcpy(&v, *held.data + size_t(i) * width, sizeof v);
                longs->FromLong(v, i);
            }
            array = longs;
        }
        break;
    }
    case eVK_ArrayDate: {
        const HeldArray held = HoldArray(from, sizeof(PA_Date), 0);
        auto* dates = new VArrayDate(held.count);
        for (int32_t i = 1; i <= held.count; ++i) {
            PA_Date d;
            std::memcpy(&d, *held.data + size_t(i) * sizeof d, sizeof d);
            dates->FromDate(DateRecord{d.fDay, d.fMonth, d.fYear}, i);
        }
        array = dates;
        break;
    }
    case eVK_ArrayText: {
        const HeldArray held = HoldArray(from, kTextArrayElementSize, 0);
        auto* strings = new VArrayString(held.count);
        for (int32_t i = 1; i <= held.count; ++i) {
            PA_Text element;
            std::memcpy(&element, *held.data + size_t(i) * kTextArrayElementSize, sizeof element);
            // Elements without a text are not set and stay as the new array made them.
            if (element.fHandle && element.fSize != 0)
                strings->SetStringPtr(
                    NewText(element.fHandle, static_cast<uint16_t>(element.fSize)), i);
        }
        array = strings;
        break;
    }
    case eVK_ArrayPicture: {
        const HeldArray held = HoldArray(from, kPictureArrayElementSize, 0);
        auto* pictures = new VArrayImage(held.count);
        for (int32_t i = 1; i <= held.count; ++i) {
            PA_Handle h;
            std::memcpy(&h, *held.data + size_t(i) * kPictureArrayElementSize, sizeof h);
            // Pictures are copied even when the variable gives up its handles. ReleaseArray
            // disposes of the originals afterwards, so taking them here would free them twice.
            pictures->SetPictPtr(NewPicture(h, false), i);
        }
        array = pictures;
        break;
    }
    case eVK_ArrayString: {
        Handle data = nullptr;
        const int64_t size = LiveSize(from.fData, &data);
        const int32_t width = StringElementSize(data, size);
        // Unusable data gives a width of 0, which HoldArray turns into a count of 0; the result is
        // then an empty array and the loop does not run.
        const HeldArray held = HoldArray(from, width, kStringArrayHeader);
        auto* strings = new VArrayString(held.count);
        uint8_t buffer[256];
        for (int32_t i = 1; i <= held.count; ++i) {
            const uint8_t* slot = reinterpret_cast<const uint8_t*>(*held.data) +
                                  kStringArrayHeader + size_t(i) * width;
            // The stored length is held to the element: a length byte of 200 in a 22-byte element
            // counts as 21, so the copy does not run into the next element.
            buffer[0] = static_cast<uint8_t>(std::min<int32_t>(slot[0], width - 1));
            std::memcpy(buffer + 1, slot + 1, buffer[0]);
            strings->SetStringPtr(NewFittingString(buffer), i);
        }
        array = strings;
        break;
    }
    case eVK_ArrayBoolean: {
        Handle data = nullptr;
        const int64_t size = LiveSize(from.fData, &data);
        const int32_t count =
            static_cast<int32_t>(std::clamp<int64_t>(from.fNbElements, 0, data ? size * 8 - 1 : 0));
        auto* booleans = new VArrayBoolean(count);
        for (int32_t i = 1; i <= count; ++i)
            booleans->FromBoolean(((*data)[i / 8] >> (i % 8)) & 1, i);
        array = booleans;
        break;
    }
    case 29: {
        // A real array of the given count whose values are not carried over; the count is
        // held to its elements handle.
        const HeldArray held = HoldArray(from, sizeof(double), 0);
        array = new VArrayReal(held.count);
        break;
    }
    default:
        // Leaves before the release below, so a kind that does not convert keeps its handles even
        // when they were to be taken.
        return nullptr;
    }
    // The variable's current element is held to the new array, whose count may be smaller than the
    // one declared.
    array->SetCurrentElement(std::clamp<int32_t>(from.fCurrent, 0, array->GetCount()));
    // Only now, since the loops above read from the handles that this disposes of.
    if (take) ReleaseArray(variable);
    return array;
}

} // namespace

Handle VEngine::TextToEngineText(const VString& text, PA_Text& target) {
    const int64_t length = text.GetLength();
    // Allows two bytes for each character and one for the terminator: 10 characters get 21 bytes.
    // From 16000 characters on the buffer stays at 32000 bytes, and the text is cut to what fits.
    const int32_t size = static_cast<int32_t>(std::min<int64_t>(2 * length + 1, kEngineTextBuffer));
    Handle h = SizedHandle(LiveHandleOf(target.fHandle), size);
    if (!h) {
        target.fHandle = nullptr;
        target.fSize = 0;
        return nullptr;
    }
    text.ToCString(*h, size, kCharSetMac, nullptr);
    // The buffer is only an estimate, so the real length is measured and the handle cut back to
    // it. The terminator is not kept: readers must go by fSize, which at 31999 or less fits its 16
    // bits.
    const auto n = static_cast<int32_t>(strnlen(*h, static_cast<size_t>(size)));
    SetHandleSize(h, n);
    target.fHandle = reinterpret_cast<PA_Handle>(h);
    target.fSize = static_cast<int16_t>(n);
    return h;
}

Handle VEngine::TextToMacHandle(const VString& text, int32_t language) {
    const int64_t length = text.GetLength();
    const int32_t size = static_cast<int32_t>(std::min<int64_t>(2 * length + 1, kEngineTextBuffer));
    Handle h = NewHandleClear(size);
    if (!h) return nullptr;
    // The language's manager is lent for the conversion only.
    VIntlMgr* converter = GetIntlMgrForLanguage(language);
    text.ToCString(*h, size, kCharSetMac, converter);
    if (converter) converter->Release();
    // The handle has no size field beside it, so its own size is the length of the text, without a
    // terminator.
    SetHandleSize(h, static_cast<Size>(strnlen(*h, static_cast<size_t>(size))));
    return h;
}

Handle VEngine::GetPictureHandle(VValue& picture, bool copy) {
    // Only a QuickDraw picture has a handle the engine takes as it is.
    auto* data = dynamic_cast<VImageData*>(&picture);
    if (!data || data->GetImageKind() != kImageKindPicture || !data->GetHandle()) return nullptr;
    // The value no longer holds the picture after this, and the caller has to dispose of the
    // handle.
    if (!copy) return data->DetachHandle();
    Handle h = data->GetHandle();
    // On success h names the duplicate; the value goes on owning its own handle.
    return HandToHand(&h) == noErr ? h : nullptr;
}

Handle VEngine::PictureToEngineHandle(VValue& picture, bool copy) {
    Handle h = GetPictureHandle(picture, copy);
    if (!h) return nullptr;
    const Size size = GetHandleSize(h);
    SetHandleSize(h, size + kPA_PictureInfoSize);
    if (MemError() != noErr) {
        // The handle belongs to this method by now, either as a copy or as one detached from the
        // value, so it has to be freed when the trailer cannot be added.
        DisposeHandle(h);
        return nullptr;
    }
    // The address is taken after the resize, which may have moved the data. The trailer fills the
    // last 6 bytes, behind the picture.
    std::memset(*h + size, 0, kPA_PictureInfoSize);
    return h;
}

bool VEngine::GetBooleanArrayBit(const PA_Variable& variable, int32_t index) {
    if (variable.fType != eVK_ArrayBoolean) return false;
    const PA_Array& array = variable.uValue.fArray;
    // Index 0 is allowed and reads element 0. The declared count is tested first, then the
    // handle's real size, since the two need not agree.
    if (index < 0 || index > array.fNbElements) return false;
    Handle data = nullptr;
    const int64_t size = LiveSize(array.fData, &data);
    if (!data || index / 8 >= size) return false;
    return ((*data)[index / 8] >> (index % 8)) & 1;
}

int16_t VEngine::VValueToEngineValue(const VValue& value, PA_Variable& variable) {
    const auto valueKind = static_cast<int32_t>(value.GetValueKind());
    if (variable.fType == eVK_Undefined) {
        if (fCompiled) return noErr;
        variable.fType = EngineKindOf(valueKind);
        // The members share one union, and an undefined variable may have anything in it. They are
        // cleared so that leftover bytes are not taken for a handle to resize or dispose of.
        switch (variable.fType) {
        case eVK_Text:
            variable.uValue.fText = PA_Text{};
            break;
        case eVK_Blob:
            variable.uValue.fBlob = PA_Blob{};
            break;
        case eVK_Picture:
            variable.uValue.fPicture = PA_Picture{};
            break;
        default:
            break;
        }
        // Array kinds need the same, because the Fill functions start from the fData that they
        // find.
        if (valueKind >= 100 && valueKind <= 109) variable.uValue.fArray = PA_Array{};
    }

    auto& u = variable.uValue;
    const VArrayValue* array = AsArray(value);
    // From here the variable's kind decides, not the value's: a real array written to a Longint
    // array goes through GetLong element by element. A scalar kind takes the value's
    // kCurrentElement.
    switch (variable.fType) {
    case eVK_StringField:
    case eVK_String:
        WritePString(value, kCurrentElement, u.fString.fString, 255);
        // The length is kept twice, in fSize and in the length byte, and the two have to agree.
        u.fString.fSize = u.fString.fString[0];
        return noErr;
    case eVK_Real:
        u.fReal = value.GetReal(kCurrentElement);
        return noErr;
    case eVK_Date: {
        DateRecord date{};
        value.GetDate(date, kCurrentElement);
        u.fDate = PA_Date{date.day, date.month, date.year};
        return noErr;
    }
    case eVK_Boolean:
        u.fBoolean = value.GetBoolean(kCurrentElement) ? 1 : 0;
        return noErr;
    case eVK_Integer:
    case eVK_Longint:
        u.fLongint = value.GetLong(kCurrentElement);
        return noErr;
    case eVK_Time:
        u.fTime = value.GetHour(kCurrentElement);
        return noErr;
    case eVK_Text: {
        if (const auto* string = dynamic_cast<const VString*>(&value)) {
            // Reuses the variable's text handle when it is live, so a copy of the handle kept
            // elsewhere sees the new text too.
            TextToEngineText(*string, u.fText);
        } else {
            VMacText text;
            ValueText(value, kCurrentElement, text);
            TextToEngineText(text, u.fText);
        }
        return noErr;
    }
    case eVK_ArrayReal:
        if (!array) return noErr;
        return FillNumbers<double>(*array, u.fArray, [&](int32_t i) { return array->GetReal(i); });
    case eVK_ArrayInteger:
        if (!array) return noErr;
        return FillNumbers<int16_t>(*array, u.fArray, [&](int32_t i) { return array->GetWord(i); });
    case eVK_ArrayLongint:
        if (!array) return noErr;
        return FillNumbers<int32_t>(*array, u.fArray, [&](int32_t i) { return array->GetLong(i); });
    case eVK_ArrayText:
        // Unlike the number arrays, this disposes of the old elements' handles before it writes
        // the new ones.
        return array ? FillTexts(*array, u.fArray) : OSErr{noErr};
    case eVK_ArrayString:
        return array ? FillStrings(*array, u.fArray) : OSErr{noErr};
    case eVK_ArrayBoolean:
        return array ? FillBooleans(*array, u.fArray) : OSErr{noErr};
    default:
        // Pictures, BLOBs, pointers, date and picture arrays are not written.
        return noErr;
    }
}

void VEngine::VValueToEngineScalar(const VValue& value, PA_Variable& variable) {
    // Whatever the variable held is overwritten without being disposed of, so a caller that reuses
    // a variable has to give up its handles first.
    auto& u = variable.uValue;
    switch (value.GetValueKind()) {
    case VValueKind::Empty:
        // Only the kind changes here; the union keeps its old bytes, which no longer mean
        // anything.
        variable.fType = eVK_Undefined;
        break;
    case VValueKind::Boolean:
        variable.fType = eVK_Boolean;
        u.fBoolean = value.GetBoolean(kCurrentElement) ? 1 : 0;
        break;
    case VValueKind::Word:
        // A Word is widened: the variable becomes a Longint, and reading it back gives a VLong and
        // not a VWord.
        variable.fType = eVK_Longint;
        u.fLongint = value.GetWord(kCurrentElement);
        break;
    case VValueKind::Long:
        variable.fType = eVK_Longint;
        u.fLongint = value.GetLong(kCurrentElement);
        break;
    case VValueKind::Real:
        variable.fType = eVK_Real;
        u.fReal = value.GetReal(kCurrentElement);
        break;
    case VValueKind::Hour:
        variable.fType = eVK_Time;
        u.fTime = value.GetHour(kCurrentElement);
        break;
    case VValueKind::Date: {
        variable.fType = eVK_Date;
        DateRecord date{};
        value.GetDate(date, kCurrentElement);
        u.fDate = PA_Date{date.day, date.month, date.year};
        break;
    }
    case VValueKind::String:
        variable.fType = eVK_String;
        WritePString(value, kCurrentElement, u.fString.fString, 255);
        u.fString.fSize = 255;
        break;
    case VValueKind::Picture: {
        variable.fType = eVK_Picture;
        // The cast is harmless because a copy is asked for: the value's own handle is only
        // duplicated, never detached. A picture without a usable handle still gives a picture
        // variable, with a null handle and size 0.
        Handle h = PictureToEngineHandle(const_cast<VValue&>(value), true);
        u.fPicture.fHandle = reinterpret_cast<PA_Handle>(h);
        u.fPicture.fSize = h ? static_cast<int32_t>(GetHandleSize(h)) : 0;
        break;
    }
    case VValueKind::Pointer: {
        const auto* pointer = dynamic_cast<const VPointer*>(&value);
        variable.fType = eVK_Pointer;
        u.fPointer = pointer ? reinterpret_cast<PA_Handle>(pointer->NewBlockHandle()) : nullptr;
        break;
    }
    default:
        // Kinds not listed leave the variable untouched, its kind included.
        break;
    }
}

VValue* VEngine::EngineValueToVValue(PA_Variable& variable, bool takeHandles) {
    auto& u = variable.uValue;
    switch (variable.fType) {
    case eVK_StringField:
    case eVK_String: {
        auto* s = new VStr<255>;
        s->FromMacPString(u.fString.fString);
        return s;
    }
    case eVK_Real:
    case 28:
        return new VReal(u.fReal);
    case eVK_Date:
        return new VDate(DateRecord{u.fDate.fDay, u.fDate.fMonth, u.fDate.fYear});
    case eVK_Undefined:
        return new VEmpty;
    case eVK_Boolean:
        return new VBoolean(u.fBoolean != 0);
    case eVK_Integer:
        // Only the low 16 bits are kept: a stored 70000 comes back as 4464.
        return new VWord(static_cast<int16_t>(u.fLongint));
    case eVK_Longint:
        return new VLong(u.fLongint);
    case eVK_Time:
        return new VHour(u.fTime);
    case eVK_Text: {
        // The size counts up to 65535 characters, held to the handle.
        VMacText* text = NewText(u.fText.fHandle, static_cast<uint16_t>(u.fText.fSize));
        if (takeHandles) {
            // The text has been read from the handle by now, so it can be disposed of. Clearing
            // the field keeps the variable from naming a handle that is gone.
            DisposeLive(u.fText.fHandle);
            u.fText = PA_Text{};
        }
        return text;
    }
    case eVK_Picture: {
        VPictData* picture =
            u.fPicture.fSize != 0 ? NewPicture(u.fPicture.fHandle, takeHandles) : new VPictData;
        if (takeHandles) {
            // With a size other than 0 NewPicture has already taken or disposed of the handle. A
            // size of 0 skips that call, so the handle must go here.
            if (u.fPicture.fSize == 0) DisposeLive(u.fPicture.fHandle);
            u.fPicture = PA_Picture{};
        }
        return picture;
    }
    case eVK_Blob: {
        Handle live = nullptr;
        // The smaller of the declared and the real size. A negative declared size wins the
        // comparison, fails the test below and gives null, like an empty BLOB.
        const int64_t size = std::min<int64_t>(LiveSize(u.fBlob.fHandle, &live), u.fBlob.fSize);
        VBlob* blob = nullptr;
        if (live && size > 0) blob = new VBlob(*live, static_cast<int32_t>(size));
        if (takeHandles) {
            DisposeLive(u.fBlob.fHandle);
            u.fBlob = PA_Blob{};
        }
        return blob;
    }
    default:
        // Array kinds end here together with every kind not listed above; those that ArrayToValue
        // does not know come back as null.
        return ArrayToValue(variable, takeHandles);
    }
}
