// A list's handle holds its items one after another: type (4 bytes), size (4 bytes), the data
// and padding to 4 bytes, in host order. A descriptor whose handle is not live is refused.
#include "AEDescriptors.h"

#include <kzmac/MacMemory.h>
#include <kzmac/Test.h>

#include <algorithm>
#include <cstring>

namespace {

constexpr Size kItemHeader = 8;

Size Padded(Size n) {
    return (n + 3) & ~Size{3};
}

// Null when the descriptor has no data; false when its handle is not a live one.
bool DataOf(const AEDesc* d, const uint8_t*& data, Size& size) {
    data = nullptr;
    size = 0;
    if (!d->dataHandle) return true;
    if (!kzplat::IsLiveHandle(d->dataHandle)) return false;
    data = reinterpret_cast<const uint8_t*>(*d->dataHandle);
    size = GetHandleSize(d->dataHandle);
    return true;
}

struct Item {
    DescType type;
    const uint8_t* data;
    Size size;
};

// The index-th item (1-based); false when out of range or malformed.
bool FindItem(const uint8_t* data, Size size, long index, Item& out, long* count) {
    long n = 0;
    Size pos = 0;
    while (pos < size) {
        if (size - pos < kItemHeader) return false;
        uint32_t type, length;
        std::memcpy(&type, data + pos, 4);
        std::memcpy(&length, data + pos + 4, 4);
        if (length > static_cast<uint32_t>(size - pos - kItemHeader)) return false;
        ++n;
        if (n == index) {
            out = Item{type, data + pos + kItemHeader, static_cast<Size>(length)};
            return true;
        }
        pos += kItemHeader + Padded(static_cast<Size>(length));
    }
    if (count) *count = n;
    return false;
}

} // namespace

namespace kzplat::ae {

OSErr CreateList(AEDescList* list) {
    if (!list) return paramErr;
    list->descriptorType = typeNull;
    list->dataHandle = NewHandle(0);
    if (!list->dataHandle) return MemError();
    list->descriptorType = typeAEList;
    return noErr;
}

OSErr AppendItem(AEDescList* list, DescType type, const void* data, Size size) {
    if (!list || list->descriptorType != typeAEList || size < 0 || (size > 0 && !data))
        return paramErr;
    if (!list->dataHandle || !kzplat::IsLiveHandle(list->dataHandle)) return errAENotAEDesc;
    const Size at = GetHandleSize(list->dataHandle);
    SetHandleSize(list->dataHandle, at + kItemHeader + Padded(size));
    if (MemError() != noErr) return MemError();
    uint8_t* p = reinterpret_cast<uint8_t*>(*list->dataHandle) + at;
    const uint32_t length = static_cast<uint32_t>(size);
    std::memcpy(p, &type, 4);
    std::memcpy(p + 4, &length, 4);
    std::memset(p + kItemHeader, 0, static_cast<size_t>(Padded(size)));
    if (size > 0) std::memcpy(p + kItemHeader, data, static_cast<size_t>(size));
    return noErr;
}

} // namespace kzplat::ae

extern "C" {

OSErr AECreateDesc(DescType typeCode, const void* dataPtr, Size dataSize, AEDesc* result) {
    if (!result) return paramErr;
    result->descriptorType = typeNull;
    result->dataHandle = nullptr;
    if (dataSize < 0 || (dataSize > 0 && !dataPtr)) return paramErr;
    if (typeCode == typeNull && dataSize == 0) return noErr;
    Handle h = NewHandle(dataSize);
    if (!h) return MemError();
    if (dataSize > 0) std::memcpy(*h, dataPtr, static_cast<size_t>(dataSize));
    result->descriptorType = typeCode;
    result->dataHandle = h;
    return noErr;
}

OSErr AEDisposeDesc(AEDesc* theAEDesc) {
    if (!theAEDesc) return paramErr;
    if (theAEDesc->dataHandle && kzplat::IsLiveHandle(theAEDesc->dataHandle))
        DisposeHandle(theAEDesc->dataHandle);
    theAEDesc->descriptorType = typeNull;
    theAEDesc->dataHandle = nullptr;
    return noErr;
}

Size AEGetDescDataSize(const AEDesc* theAEDesc) {
    const uint8_t* data;
    Size size;
    if (!theAEDesc || !DataOf(theAEDesc, data, size)) return 0;
    return size;
}

OSErr AEGetDescData(const AEDesc* theAEDesc, void* dataPtr, Size maximumSize) {
    if (!theAEDesc || maximumSize < 0 || (maximumSize > 0 && !dataPtr)) return paramErr;
    const uint8_t* data;
    Size size;
    if (!DataOf(theAEDesc, data, size)) return errAENotAEDesc;
    const Size n = std::min(size, maximumSize);
    if (n > 0) std::memcpy(dataPtr, data, static_cast<size_t>(n));
    return noErr;
}

OSErr AECountItems(const AEDescList* theAEDescList, long* theCount) {
    if (!theAEDescList || !theCount) return paramErr;
    *theCount = 0;
    if (theAEDescList->descriptorType != typeAEList) return errAEWrongDataType;
    const uint8_t* data;
    Size size;
    if (!DataOf(theAEDescList, data, size)) return errAENotAEDesc;
    Item unused;
    long count = 0;
    if (FindItem(data, size, 0, unused, &count)) return errAENotAEDesc;
    *theCount = count;
    return noErr;
}

OSErr AEGetNthPtr(const AEDescList* theAEDescList, long index, DescType desiredType,
                  AEKeyword* theAEKeyword, DescType* typeCode, void* dataPtr, Size maximumSize,
                  Size* actualSize) {
    if (!theAEDescList || maximumSize < 0 || (maximumSize > 0 && !dataPtr)) return paramErr;
    if (theAEDescList->descriptorType != typeAEList) return errAEWrongDataType;
    const uint8_t* data;
    Size size;
    if (!DataOf(theAEDescList, data, size)) return errAENotAEDesc;
    Item item{};
    if (index < 1 || !FindItem(data, size, index, item, nullptr)) return errAEIllegalIndex;
    if (desiredType != typeWildCard && desiredType != item.type) return errAECoercionFail;
    if (theAEKeyword) *theAEKeyword = 0;
    if (typeCode) *typeCode = item.type;
    if (actualSize) *actualSize = item.size;
    const Size n = std::min(item.size, maximumSize);
    if (n > 0) std::memcpy(dataPtr, item.data, static_cast<size_t>(n));
    return noErr;
}

} // extern "C"
