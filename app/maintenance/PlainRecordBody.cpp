/*
 * Checks a record body from the front: the header words, then the room for the field table, then
 * each field's entry, each step relying on the ones before it.
 */
#include "maintenance/PlainRecordBody.h"

#include "toolbox/core/NumericUtils.h"
#include "toolbox/core/StoredFields.h"

namespace {

bool FieldTypeHasOffset(uint8_t type) {
    switch (type) {
    case 0:
    case 1:
    case 4:
    case 6:
    case 7:
    case 8:
    case 9:
    case 11:
    case 25:
        return true;
    default:
        return false;
    }
}

// These types pass whatever their offset; a type in neither list makes the whole body unsound.
bool FieldTypeUnchecked(uint8_t type) {
    return type == 2 || type == 3 || type == 30;
}

} // namespace

bool PlainRecordBodyIsSound(const uint8_t* data, int32_t length, RecordBlockOrder order) {
    if (length < kRecordImageHeaderSize) return false;
    auto u16 = [&](const uint8_t* p) {
        const uint16_t v = LoadU16Native(p);
        return order == RecordBlockOrder::kHost ? v : ByteSwapped16(v);
    };
    if (u16(data) != 1) return false;
    // Read as signed: 0xFFFF becomes -1 and is refused below.
    const int32_t size = int16_t(u16(data + 2));
    const int32_t fields = int16_t(u16(data + 4));
    if (size < 0 || size > length - 1) return false;
    if (fields < 1 || fields > kMaxCheckedFields) return false;
    // Three fields need 12 bytes after the header; the loop below relies on this test to stay
    // inside the body.
    if (int64_t{kRecordImageHeaderSize} + 4 * int64_t{fields} > length) return false;
    for (int32_t k = 0; k < fields; ++k) {
        const uint8_t* e = data + kRecordImageHeaderSize + 4 * k;
        if (FieldTypeUnchecked(e[0])) continue;
        if (!FieldTypeHasOffset(e[0])) return false;
        const int32_t offset = int16_t(u16(e + 2));
        // An offset equal to the size passes.
        if (offset < 0 || offset > size) return false;
    }
    return true;
}
