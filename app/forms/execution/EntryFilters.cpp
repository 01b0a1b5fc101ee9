#include "forms/execution/EntryFilters.h"

#include <cstring>

namespace {

constexpr uint8_t kFirstPrintable = 32;
constexpr uint8_t kLongDateCode = 7;
constexpr uint8_t kLongDateCodeAlternate = 15;
constexpr int16_t kDateFormatLong = 7;
constexpr int16_t kDateFormatShort = 4;

} // namespace

Handle ParseEntryFilter(ConstStr255Param, Str255 placeholder) {
    if (placeholder) placeholder[0] = 0;
    return nullptr;
}

int16_t EntryFilterDateFormat(Handle filter, ConstStr255Param format) {
    // No filter carries a template yet, so only the format's code decides.
    (void)filter;
    if (!format || format[0] == 0) return kDateFormatShort;
    uint8_t code = format[1];
    if (format[0] >= 2 && format[2] < kFirstPrintable) code = format[2];
    return code == kLongDateCode || code == kLongDateCodeAlternate ? kDateFormatLong
                                                                   : kDateFormatShort;
}

void DisposeAndClearHandle(Handle* handle) {
    if (!handle || !*handle) return;
    DisposeHandle(*handle);
    *handle = nullptr;
}

VFilteredTextEdit::VFilteredTextEdit(VView* parent, uint32_t options, const VRect* bounds,
                                     Point point, VFormObject* owner)
    : VFrameTextEdit(parent, options, bounds), fOwner(owner), fPoint(point) {}

void VFilteredTextEdit::SetEntryFilter(ConstStr255Param filterText) {
    fFilter[0] = 0;
    if (!filterText) return;
    std::memcpy(fFilter, filterText, size_t(filterText[0]) + 1);
}
