#include "forms/execution/EntryFilters.h"

#include <algorithm>
#include <cstring>

#include "forms/objects/VFormObject.h"
#include "forms/objects/VFormObjectControlSupport.h"
#include "language/ValueCells.h"
#include "shell/globals/ScriptDirection.h"
#include "toolbox/core/VString.h"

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

TEHandle NewEntryTextRecord(const Rect& bounds, int16_t font, int16_t size, uint8_t face,
                            int16_t scrollPosition) {
    TEHandle record = TENew(&bounds, &bounds);
    if (!record || !*record) return record;
    controlsupport::RemeasureTextRecord(record, font, size, face);
    if (gRightToLeftScripts && GetSystemTextDirection() == -1) TESetAlignment(teFlushRight, record);
    if (scrollPosition > 0) {
        const int32_t line = std::max<int32_t>((*record)->lineHeight, 1);
        const int32_t shift = std::min<int32_t>(int32_t(scrollPosition) * line, 32767);
        (*record)->destRect.top = int16_t(std::max<int32_t>(bounds.top - shift, -32768));
        (*record)->destRect.bottom = int16_t(std::max<int32_t>(bounds.bottom - shift, -32768));
    }
    return record;
}

bool TypeKeyThroughFilter(uint8_t character, TEHandle record, uint16_t, Handle) {
    if (record && *record) TEKey(CharParameter(character), record);
    return false;
}

void SetEntryTextThroughFilter(const uint8_t* bytes, int32_t length, TEHandle record, Handle,
                               bool select) {
    if (!record || !*record) return;
    TESetText(bytes, bytes ? std::max<int32_t>(length, 0) : 0, record);
    const int32_t end = (*record)->teLength;
    TESetSelect(select ? 0 : end, end, record);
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

bool ValidateEnteredText(VFormObject*, bool, const VString&) {
    return true;
}

bool CheckEnteredValue(VFormObject*) {
    return true;
}

bool StoreEnteredText(VFormObject* object, const VString& text) {
    if (!object) return true;
    ValueCell current{};
    current.fType = ValueKind::kUndefined;
    object->GetValue(&current, nullptr, false);
    Handle bytes = text.NewHandleCopy(kCharSetMac, false);
    if (!bytes) return true;
    ValueCell source{};
    source.fType = ValueKind::kText;
    source.uValue.fText.fSize = int16_t(std::min<int32_t>(GetHandleSize(bytes), 32767));
    source.uValue.fText.fHandle.set(bytes);
    ValueCell target{};
    target.fType = current.fType == ValueKind::kUndefined ? ValueKind::kText : current.fType;
    if (target.fType == ValueKind::kString)
        target.uValue.fString.fSize = current.uValue.fString.fSize;
    if (ConvertValueToKind(source, target, true)) {
        object->SetValue(target, false);
        DisposeValue(target);
    }
    DisposeHandle(bytes);
    return true;
}
