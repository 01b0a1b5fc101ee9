#include "toolbox/system/VResourceFile.h"

#include <kzmac/MacMemory.h>

#include <algorithm>
#include <climits>
#include <cstring>

#include "toolbox/core/ApplicationResFile.h"
#include "toolbox/core/StoredFields.h"
#include "toolbox/core/VArrayString.h"
#include "toolbox/core/VByteString.h"
#include "toolbox/core/VMemoryMgr.h"
#include "toolbox/core/VString.h"
#include "toolbox/core/VUniString.h"

namespace {

// A length-byte string at data of at most size bytes, clipped to what the bytes hold; answers
// the bytes it took (0 when there is not even the length byte).
int32_t CopyPString(const uint8_t* data, int32_t size, uint8_t (&pstr)[256]) {
    pstr[0] = 0;
    if (size < 1) return 0;
    int32_t n = data[0];
    if (n > size - 1) n = size - 1;
    pstr[0] = static_cast<uint8_t>(n);
    std::memcpy(pstr + 1, data + 1, static_cast<size_t>(n));
    return 1 + data[0];
}

// A 16-bit number read from bytes [start, start + count) of a length-byte text, as strings
// read their numbers.
int16_t WordOf(const uint8_t* text, int32_t start, int32_t count) {
    VMacStr<kMaxByteBufferLength> number;
    if (count > 0) number.SetFromBlock(text, start, count, kCharSetMac, nullptr);
    return number.GetWord(kCurrentElement);
}

} // namespace

VResourceFile::~VResourceFile() = default;

int16_t VResourceFile::AddResourceFromHandle(Handle& handle, ResType type, int16_t id,
                                             const VString* name) {
    if (!handle) return AddResource(type, id, name, nullptr, 0);
    const char* data = gMemoryMgr->LockHandle(handle);
    const int16_t result = AddResource(type, id, name, data, gMemoryMgr->GetHandleSize(handle));
    gMemoryMgr->UnlockHandle(handle);
    gMemoryMgr->DisposeHandle(handle);
    handle = nullptr;
    return result;
}

void VResourceFile::BeginUse() {}

void VResourceFile::EndUse() {}

int32_t VResourceFile::SetUserData(int32_t datum) {
    const int32_t previous = fUserData;
    fUserData = datum;
    return previous;
}

void VResourceFile::ClearStringCache() {
    fCachedList = nullptr;
    fCachedListId = kNoCachedList;
}

void VResourceFile::ForgetCachedList(Handle resource) {
    if (resource && resource == fCachedList) ClearStringCache();
}

void VResourceFile::GetIndString(VString& target, int16_t id, int16_t index) {
    target.ClearChars(false);
    uint8_t pstr[256];
    if (index <= 0) {
        Handle h = GetResource(kResTypeString, id, nullptr);
        if (!h) return;
        if (const auto* data = static_cast<const uint8_t*>(LockResource(h))) {
            CopyPString(data, GetResourceSize(h), pstr);
            target.FromPString(pstr, kCharSetMac);
        }
        UnlockResource(h);
        ReleaseResourceHandle(h);
        return;
    }
    if (id != fCachedListId) {
        fCachedListId = id;
        fCachedList = GetResource(kResTypeStringList, id, nullptr);
    }
    Handle h = fCachedList;
    if (!h) return;
    const auto* data = static_cast<const uint8_t*>(LockResource(h));
    const int32_t size = data ? GetResourceSize(h) : 0;
    if (size >= 2) {
        const int32_t count = LoadS16BE(data);
        if (count >= index) {
            int32_t at = 2;
            // A list shorter than its count gives empty items past its end, never a read past it.
            for (int32_t k = 1; k < index && at < size; ++k)
                at += 1 + data[at];
            if (at < size) {
                CopyPString(data + at, size - at, pstr);
                target.FromPString(pstr, kCharSetMac);
            }
        }
    }
    UnlockResource(h);
}

void VResourceFile::ResolveStringReference(VString& target, const uint8_t* text) {
    if (!text) {
        target.ClearChars(false);
        return;
    }
    const int32_t length = text[0];
    if (length < 1 || text[1] != ':') {
        target.FromPString(text, GetCharSet());
        return;
    }
    // Bytes 2..length follow the colon.
    int32_t comma = 2;
    while (comma <= length && text[comma] != ',')
        ++comma;
    const int16_t id = WordOf(text, 2, comma - 2);
    const int16_t index = comma <= length ? WordOf(text, comma + 1, length - comma) : 0;
    GetIndString(target, id, index);
}

VResourceFile::ListAppend VResourceFile::AppendList(int16_t id, VArrayString& array) {
    Handle h = GetResource(kResTypeStringList, id, nullptr);
    if (!h) return ListAppend::Missing;
    ListAppend result = ListAppend::Failed;
    const int32_t before = array.GetCount();
    if (const auto* data = static_cast<const uint8_t*>(LockResource(h))) {
        const int32_t size = GetResourceSize(h);
        // A damaged negative count adds nothing rather than dropping the array's elements.
        const int32_t count = size >= 2 ? std::max(0, static_cast<int32_t>(LoadS16BE(data))) : 0;
        if (before <= INT32_MAX - count) {
            array.SetCount(before + count, false);
            if (array.GetCount() == before + count) result = ListAppend::Added;
        }
        int32_t at = 2;
        uint8_t pstr[256];
        for (int32_t k = 1; result == ListAppend::Added && k <= count; ++k) {
            // Items past the end of a short list are empty.
            pstr[0] = 0;
            if (at < size) at += CopyPString(data + at, size - at, pstr);
            auto* item = new VStr<kMaxByteBufferLength>;
            if (!item || !item->FromPString(pstr, kCharSetMac)) {
                delete item;
                result = ListAppend::Failed;
                break;
            }
            array.SetStringPtr(item, before + k);
        }
        if (result != ListAppend::Added) array.SetCount(before, false);
    }
    UnlockResource(h);
    ReleaseResourceHandle(h);
    // The released list may be the cached one.
    ClearStringCache();
    return result;
}

void VResourceFile::AppendStringList(int16_t id, VArrayString* array) {
    if (array) AppendList(id, *array);
}

void VResourceFile::LoadStringList(int16_t id, VArrayString* array) {
    if (!array) return;
    // The old elements go only once the new ones are in, so running out of memory keeps them.
    const int32_t before = array->GetCount();
    switch (AppendList(id, *array)) {
    case ListAppend::Added:
        array->DeleteElements(1, before);
        array->SetCurrentElement(0);
        break;
    case ListAppend::Missing:
        array->SetCount(0, false);
        break;
    case ListAppend::Failed:
        break;
    }
}

void VArrayString::LoadStringList(VResourceFile* file, int16_t id) {
    if (file) file->LoadStringList(id, this);
}

VResourceFile* GetApplicationResFile() {
    return dynamic_cast<VResourceFile*>(GetApplicationResReader());
}
