/*
 * Holds a choice of form as a plain value and converts between a 1-based position in a table's
 * forms list and the form id stored there. Both directions take their bound from TableFormCount,
 * so neither reads entries past the list's end. The id is fixed when the reference is set; its
 * position is searched anew on each request.
 */
#include "forms/execution/FormReferences.h"

#include <kzmac/MacMemory.h>
#include <kzmac/QDRandom.h>

#include <algorithm>
#include <cstring>

#include "forms/definitions/FormLoading.h"

namespace {

int32_t NewStamp() {
    const int32_t a = Random();
    const int32_t b = Random();
    // Multiplying as unsigned lets the product wrap without signed overflow; the mask then keeps
    // it non-negative, so -1 times 1 gives 0x3FFFFFFF.
    return int32_t(uint32_t(a) * uint32_t(b)) & kFormRefStampMask;
}

} // namespace

FormRef::FormRef(const FormRef& other)
    : stamp(NewStamp()), table(other.table), formId(other.formId) {
    std::memcpy(name, other.name, sizeof name);
}

FormRef& FormRef::operator=(const FormRef& other) {
    // Self-assignment keeps the old stamp.
    if (this == &other) return *this;
    stamp = NewStamp();
    table = other.table;
    formId = other.formId;
    std::memcpy(name, other.name, sizeof name);
    return *this;
}

void FormRef::Clear() {
    stamp = 0;
    table = nullptr;
    formId = 0;
    name[0] = 0;
}

int16_t TableFormCount(Handle table) {
    const Handle list = table ? GetTableFormsList(table) : nullptr;
    if (!list || !*list || GetHandleSize(list) < kFormsListHeaderSize) return 0;
    const auto* bytes = reinterpret_cast<const uint8_t*>(*list);
    // The count is stored high byte first: bytes 1 and 2 mean 258.
    const int16_t stored = int16_t(bytes[0] << 8 | bytes[1]);
    // Only the entries the list really holds count.
    const int32_t held = (GetHandleSize(list) - kFormsListHeaderSize) / kFormEntrySize;
    return int16_t(std::clamp<int32_t>(stored, 0, held));
}

void SetFormRefByNumber(FormRef& ref, int16_t n, const unsigned char* name) {
    if (n == 0) {
        ref.formId = 0;
        ref.name[0] = 0;
    } else if (ref.table) {
        const int16_t count = TableFormCount(ref.table);
        // With four forms, 9 or -1 selects form 4.
        if (n < 1 || n > count) n = count;
        if (count == 0) {
            ref.formId = 0;
            ref.name[0] = 0;
        } else {
            ref.formId = FormResourceIdAt(GetTableFormsList(ref.table), n);
            const uint8_t length = name ? std::min<uint8_t>(name[0], kFormRefNameMax) : 0;
            ref.name[0] = length;
            if (length) std::memcpy(ref.name + 1, name + 1, length);
        }
    }
    // Runs even when a missing table left id and name untouched.
    ++ref.stamp;
}

int16_t FormIndexOfRef(const FormRef& ref) {
    const int16_t count = TableFormCount(ref.table);
    // A nonzero count also proves the list handle usable below.
    if (count == 0) return 0;
    const Handle list = GetTableFormsList(ref.table);
    for (int16_t i = 1; i <= count; ++i)
        if (FormResourceIdAt(list, i) == ref.formId) return i;
    return 0;
}
