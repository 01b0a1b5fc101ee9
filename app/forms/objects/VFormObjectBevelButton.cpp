// The three-dimensional buttons (kinds 18 to 20): their title's parsed description, kept for
// the looks, and the title, size and face changes that parse it again.
#include <kzmac/MacMemory.h>

#include <cstring>

#include "forms/objects/VFormObject_Control.h"
#include "looks/descriptions/ParamStringMerger.h"
#include "shell/globals/StartupValues.h"

VFormObject_BevelButton::VFormObject_BevelButton(VFormContext* context, FormRecordHandle record,
                                                 int32_t page)
    : VFormObject_Control(context, record, page) {
    fBevelInfo.ParseFromFormObject(this, true);
}

VFormObject_BevelButton::~VFormObject_BevelButton() = default;

void VFormObject_BevelButton::SetFormatText(ConstStr255Param text) {
    if (text) {
        Str255 stored = {0};
        GetFormatText(stored);
        Str255 merged = {0};
        ParamStringMerger(stored, text, merged);
        VFormObject_Control::SetFormatText(merged);
    }
    fBevelInfo.ParseFromFormObject(this, true);
}

void VFormObject_BevelButton::SetTitle(ConstStr255Param text) {
    if (!text) return;
    Str255 title = {0};
    GetFormatText(title);
    const uint8_t* separator = SeparatorString(kFormatNumberSeparator);
    int32_t at = 0;
    if (title[0] != 0 && separator[0] != 0) {
        for (int32_t i = 1; i + separator[0] - 1 <= title[0]; ++i) {
            if (std::memcmp(title + i, separator + 1, separator[0]) == 0) {
                at = i;
                break;
            }
        }
    }
    // An empty title, or one without a separator past its first character, takes the merge.
    if (title[0] == 0 || at == 0) {
        SetFormatText(text);
        return;
    }
    Str255 replaced = {0};
    const int32_t rest = title[0] - at + 1;
    const int32_t length = std::min<int32_t>(255, text[0] + rest);
    const int32_t label = std::min<int32_t>(text[0], length);
    std::memcpy(replaced + 1, text + 1, size_t(label));
    std::memcpy(replaced + 1 + label, title + at, size_t(length - label));
    replaced[0] = uint8_t(length);
    VFormObject_Control::SetFormatText(replaced);
    fBevelInfo.ParseFromFormObject(this, true);
}

bool VFormObject_BevelButton::SetFontSize(int16_t size) {
    const bool changed = VFormObject_Control::SetFontSize(size);
    fBevelInfo.ParseFromFormObject(this, true);
    return changed;
}

bool VFormObject_BevelButton::SetFontStyle(uint8_t face) {
    const bool changed = VFormObject_Control::SetFontStyle(face);
    fBevelInfo.ParseFromFormObject(this, true);
    return changed;
}

void VFormObject_BevelButton::Offset(const Rect&, const Rect&) {
    fBevelInfo.fLayoutNeeded = 1;
}
