// A list's handle holds its items one after another: type (4 bytes), size (4 bytes), the data
// and padding to 4 bytes, in host order. An event's handle holds its class, id, return id (2
// bytes and 2 of padding), transaction id, then its address as one such item, then its
// parameters, each a keyword (4 bytes) before an item. A descriptor whose handle is not live is
// refused.
#include "AEDescriptors.h"

#include <kzmac/MacMemory.h>
#include <kzmac/StoredFields.h>
#include <kzmac/Test.h>

#include <algorithm>
#include <cstring>
#include <vector>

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
        const uint32_t type = LoadU32Native(data + pos);
        const uint32_t length = LoadU32Native(data + pos + 4);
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

struct Entry {
    AEKeyword keyword;
    DescType type;
    std::vector<uint8_t> data;
};

constexpr Size kEventFixedHeader = 16;

void PutItem(std::vector<uint8_t>& out, DescType type, const uint8_t* data, Size size) {
    const size_t at = out.size();
    out.resize(at + kItemHeader + static_cast<size_t>(Padded(size)), 0);
    Store32Native(out.data() + at, type);
    Store32Native(out.data() + at + 4, static_cast<uint32_t>(size));
    if (size > 0) std::memcpy(out.data() + at + kItemHeader, data, static_cast<size_t>(size));
}

// One item at pos; false when it runs past the end.
bool TakeItem(const uint8_t* data, Size size, Size& pos, DescType& type, const uint8_t*& bytes,
              Size& length) {
    if (size - pos < kItemHeader) return false;
    type = LoadU32Native(data + pos);
    const uint32_t n = LoadU32Native(data + pos + 4);
    if (n > static_cast<uint32_t>(size - pos - kItemHeader)) return false;
    bytes = data + pos + kItemHeader;
    length = static_cast<Size>(n);
    pos += std::min(size - pos, kItemHeader + Padded(length));
    return true;
}

bool ParseList(const uint8_t* data, Size size, std::vector<Entry>& out) {
    Size pos = 0;
    while (pos < size) {
        DescType type;
        const uint8_t* bytes;
        Size length;
        if (!TakeItem(data, size, pos, type, bytes, length)) return false;
        out.push_back(Entry{0, type, std::vector<uint8_t>(bytes, bytes + length)});
    }
    return true;
}

void WriteList(const std::vector<Entry>& entries, std::vector<uint8_t>& out) {
    for (const Entry& e : entries)
        PutItem(out, e.type, e.data.data(), static_cast<Size>(e.data.size()));
}

// The fixed header and address as raw bytes, and the parameters.
bool ParseEvent(const uint8_t* data, Size size, std::vector<uint8_t>& head,
                std::vector<Entry>& params) {
    if (size < kEventFixedHeader) return false;
    Size pos = kEventFixedHeader;
    DescType type;
    const uint8_t* bytes;
    Size length;
    if (!TakeItem(data, size, pos, type, bytes, length)) return false;
    head.assign(data, data + pos);
    while (pos < size) {
        if (size - pos < 4) return false;
        const AEKeyword keyword = LoadU32Native(data + pos);
        pos += 4;
        if (!TakeItem(data, size, pos, type, bytes, length)) return false;
        params.push_back(Entry{keyword, type, std::vector<uint8_t>(bytes, bytes + length)});
    }
    return true;
}

OSErr StoreBytes(Handle h, const std::vector<uint8_t>& bytes) {
    SetHandleSize(h, static_cast<Size>(bytes.size()));
    if (MemError() != noErr) return MemError();
    if (!bytes.empty()) std::memcpy(*h, bytes.data(), bytes.size());
    return noErr;
}

// The live data of an event descriptor.
OSErr EventData(const AppleEvent* event, const uint8_t*& data, Size& size) {
    if (!event) return paramErr;
    if (event->descriptorType != typeAppleEvent) return errAEWrongDataType;
    if (!event->dataHandle || !DataOf(event, data, size)) return errAENotAEDesc;
    return noErr;
}

AEReturnID gLastReturnID = 0;

} // namespace

namespace kzplat::ae {

OSErr ReadEventHeader(const AppleEvent* event, EventHeader& out) {
    const uint8_t* data;
    Size size;
    OSErr err = EventData(event, data, size);
    if (err != noErr) return err;
    std::vector<uint8_t> head;
    std::vector<Entry> params;
    if (!ParseEvent(data, size, head, params)) return errAENotAEDesc;
    out.eventClass = LoadU32Native(data);
    out.eventID = LoadU32Native(data + 4);
    out.returnID = LoadS16Native(data + 8);
    out.transactionID = LoadS32Native(data + 12);
    out.addressType = LoadU32Native(data + kEventFixedHeader);
    const uint32_t length = LoadU32Native(data + kEventFixedHeader + 4);
    const uint8_t* address = data + kEventFixedHeader + kItemHeader;
    out.address.assign(address, address + length);
    return noErr;
}

void ResetForTest() {
    gLastReturnID = 0;
}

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
    Store32Native(p, type);
    Store32Native(p + 4, static_cast<uint32_t>(size));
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

OSErr AECreateList(const void* factoringPtr, Size factoredSize, Boolean isRecord,
                   AEDescList* resultList) {
    if (!resultList) return paramErr;
    resultList->descriptorType = typeNull;
    resultList->dataHandle = nullptr;
    if (factoringPtr || factoredSize != 0 || isRecord) return paramErr;
    return kzplat::ae::CreateList(resultList);
}

OSErr AEPutPtr(AEDescList* theAEDescList, long index, DescType typeCode, const void* dataPtr,
               Size dataSize) {
    if (!theAEDescList || dataSize < 0 || (dataSize > 0 && !dataPtr)) return paramErr;
    if (theAEDescList->descriptorType != typeAEList) return errAEWrongDataType;
    const uint8_t* data;
    Size size;
    if (!theAEDescList->dataHandle || !DataOf(theAEDescList, data, size)) return errAENotAEDesc;
    std::vector<Entry> items;
    if (!ParseList(data, size, items)) return errAENotAEDesc;
    const long count = static_cast<long>(items.size());
    if (index < 0 || index > count + 1) return errAEIllegalIndex;
    if (index == 0 || index == count + 1)
        return kzplat::ae::AppendItem(theAEDescList, typeCode, dataPtr, dataSize);
    const uint8_t* bytes = static_cast<const uint8_t*>(dataPtr);
    items[static_cast<size_t>(index - 1)] =
        Entry{0, typeCode, std::vector<uint8_t>(bytes, bytes + dataSize)};
    std::vector<uint8_t> out;
    WriteList(items, out);
    return StoreBytes(theAEDescList->dataHandle, out);
}

OSErr AECreateAppleEvent(AEEventClass theAEEventClass, AEEventID theAEEventID,
                         const AEAddressDesc* target, AEReturnID returnID,
                         AETransactionID transactionID, AppleEvent* result) {
    if (!result) return paramErr;
    result->descriptorType = typeNull;
    result->dataHandle = nullptr;
    if (!target) return paramErr;
    const uint8_t* address;
    Size addressSize;
    if (!DataOf(target, address, addressSize)) return errAENotAEDesc;
    if (returnID == kAutoGenerateReturnID) {
        gLastReturnID = static_cast<AEReturnID>(gLastReturnID >= 0x7FFF ? 1 : gLastReturnID + 1);
        returnID = gLastReturnID;
    }
    std::vector<uint8_t> bytes(kEventFixedHeader, 0);
    Store32Native(bytes.data(), theAEEventClass);
    Store32Native(bytes.data() + 4, theAEEventID);
    Store16Native(bytes.data() + 8, static_cast<uint16_t>(returnID));
    Store32Native(bytes.data() + 12, static_cast<uint32_t>(transactionID));
    PutItem(bytes, target->descriptorType, address, addressSize);
    Handle h = NewHandle(static_cast<Size>(bytes.size()));
    if (!h) return MemError();
    std::memcpy(*h, bytes.data(), bytes.size());
    result->descriptorType = typeAppleEvent;
    result->dataHandle = h;
    return noErr;
}

OSErr AEPutParamDesc(AppleEvent* theAppleEvent, AEKeyword theAEKeyword, const AEDesc* theAEDesc) {
    if (!theAEDesc) return paramErr;
    const uint8_t* data;
    Size size;
    OSErr err = EventData(theAppleEvent, data, size);
    if (err != noErr) return err;
    const uint8_t* value;
    Size valueSize;
    if (!DataOf(theAEDesc, value, valueSize)) return errAENotAEDesc;
    std::vector<uint8_t> head;
    std::vector<Entry> params;
    if (!ParseEvent(data, size, head, params)) return errAENotAEDesc;
    Entry entry{theAEKeyword, theAEDesc->descriptorType,
                std::vector<uint8_t>(value, value + valueSize)};
    auto same = std::find_if(params.begin(), params.end(),
                             [&](const Entry& e) { return e.keyword == theAEKeyword; });
    if (same != params.end())
        *same = std::move(entry);
    else
        params.push_back(std::move(entry));
    for (const Entry& e : params) {
        const size_t at = head.size();
        head.resize(at + 4);
        Store32Native(head.data() + at, e.keyword);
        PutItem(head, e.type, e.data.data(), static_cast<Size>(e.data.size()));
    }
    return StoreBytes(theAppleEvent->dataHandle, head);
}

OSErr AEGetParamDesc(const AppleEvent* theAppleEvent, AEKeyword theAEKeyword, DescType desiredType,
                     AEDesc* result) {
    if (!result) return paramErr;
    result->descriptorType = typeNull;
    result->dataHandle = nullptr;
    const uint8_t* data;
    Size size;
    OSErr err = EventData(theAppleEvent, data, size);
    if (err != noErr) return err;
    std::vector<uint8_t> head;
    std::vector<Entry> params;
    if (!ParseEvent(data, size, head, params)) return errAENotAEDesc;
    for (const Entry& e : params) {
        if (e.keyword != theAEKeyword) continue;
        if (desiredType != typeWildCard && desiredType != e.type) return errAECoercionFail;
        return AECreateDesc(e.type, e.data.data(), static_cast<Size>(e.data.size()), result);
    }
    return errAEDescNotFound;
}

} // extern "C"
