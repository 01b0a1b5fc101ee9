/*
 * Adds up the bytes a record buffer's packed image needs, without building the image or changing
 * the buffer. The walk goes slot by slot and recurses into sub-record chains; the public entry
 * starts it at depth 0 and narrows the 64-bit total.
 */
#include "storage/RecordSaving.h"

#include <kzmac/MacMemory.h>

#include "storage/CacheMemory.h"
#include "storage/RecordBuffer.h"
#include "toolbox/core/Ref32.h"

uint8_t gSaveError = 0;

namespace {

int32_t HandleBytes(Handle h) {
    if (!h) return 0;
    return IsCacheHandle(h) ? CacheGetHandleSize(h) : GetHandleSize(h);
}

int64_t ImageSize(Handle buffer, int32_t depth) {
    // A placeholder holds only its links, so its slots must not be read; the depth limit bounds
    // the recursion.
    if (!buffer || IsPlaceholderBuffer(buffer) || depth > kMaxSubtableDepth) return 0;
    const int32_t count = BufferHeader(buffer)->fFieldCount;
    int64_t size = 8 + 4 * int64_t{count < 0 ? 0 : count};
    for (int32_t n = 1; n <= count; ++n) {
        const FieldSlot* s = BufferSlot(buffer, n);
        if (!s) break;
        Handle value = FromRef32As<char*>(s->fValue);
        switch (static_cast<FieldType>(s->fType)) {
        case FieldType::kAlpha: {
            uint8_t length = 0;
            if (s->fOwned && value && HandleBytes(value) > 0)
                length = static_cast<uint8_t>(**value);
            else if (!s->fOwned && s->fOffset >= 0 && s->fOffset < BufferHeader(buffer)->fDataSize)
                length = BufferData(buffer)[s->fOffset];
            // Length 5 takes 6 bytes (7 rounded down to even); an empty or out-of-range value,
            // left at 0, still takes 2.
            size += AlphaRoom(length);
            break;
        }
        case FieldType::kReal:
            size += 10;
            break;
        case FieldType::kText:
        case FieldType::kPicture:
        case FieldType::kBlob:
            size += HandleBytes(value) + 4;
            break;
        case FieldType::kDate:
            size += 6;
            break;
        case FieldType::kBoolean:
        case FieldType::kInteger:
            size += 2;
            break;
        case FieldType::kLongInteger:
        case FieldType::kTime:
            size += 4;
            break;
        case FieldType::kInteger64:
            size += 8;
            break;
        case FieldType::kSubtable: {
            size += 10;
            // A placeholder in the chain adds 0, yet its link still leads on to the next
            // sub-record.
            for (Handle sub = value; sub; sub = FromRef32As<char*>(BufferHeader(sub)->fAllLink))
                size += ImageSize(sub, depth + 1);
            break;
        }
        default:
            break;
        }
    }
    return size;
}

} // namespace

int32_t RecordImageSize(Handle descriptor, Handle buffer) {
    (void)descriptor;
    const int64_t size = ImageSize(buffer, 0);
    // A total past INT32_MAX is capped, since narrowing it could turn it negative.
    return size > INT32_MAX ? INT32_MAX : static_cast<int32_t>(size);
}
