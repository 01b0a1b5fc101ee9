#include "forms/objects/VFormObjectControlSupport.h"

#include <kzmac/QDPorts.h>
#include <kzmac/QuickDraw.h>
#include <kzmac/Script.h>
#include <kzmac/TextUtils.h>

#include <algorithm>
#include <cstring>

#include "forms/objects/VFormObject.h"
#include "looks/core/VI_Manager.h"
#include "storage/Tables.h"
#include "textedit/VFrameTextEdit.h"

namespace controlsupport {

int16_t LineHeightOf(int16_t font, int16_t size, uint8_t face) {
    GrafPtr port = nullptr;
    GetPort(&port);
    const int16_t savedFont = GetPortTextFont(port);
    const int16_t savedSize = GetPortTextSize(port);
    const Style savedFace = GetPortTextFace(port);
    TextFont(font);
    TextSize(size);
    TextFace(face);
    FontInfo info{};
    GetFontInfo(&info);
    TextFont(savedFont);
    TextSize(savedSize);
    TextFace(savedFace);
    const int32_t height = int32_t(info.ascent) + info.descent + info.leading;
    return int16_t(std::clamp<int32_t>(height, 1, INT16_MAX));
}

void RemeasureTextRecord(TEHandle record, int16_t font, int16_t size, uint8_t face) {
    if (!record || !*record) return;
    GrafPtr saved = nullptr;
    GetPort(&saved);
    GrafPtr port = (*record)->inPort;
    if (port) SetPort(port);
    const int16_t savedFont = GetPortTextFont(port ? port : saved);
    const int16_t savedSize = GetPortTextSize(port ? port : saved);
    const Style savedFace = GetPortTextFace(port ? port : saved);
    TextFont(font);
    TextSize(size);
    TextFace(face);
    FontInfo info{};
    GetFontInfo(&info);
    TextFont(savedFont);
    TextSize(savedSize);
    TextFace(savedFace);
    SetPort(saved);
    (*record)->txFont = font;
    (*record)->txFace = face;
    (*record)->txSize = size;
    (*record)->lineHeight = int16_t(info.ascent + info.descent + info.leading);
    (*record)->fontAscent = info.ascent;
    TECalText(record);
}

int16_t LookNumberOf(const VI_Handler* handler) {
    return GetLookNumber(handler);
}

bool IsTextTypeField(Handle table, int16_t field) {
    return table && field > 0 && GetFieldType(table, field) == FieldType::kText;
}

bool IsBooleanTypeField(Handle table, int16_t field) {
    return table && field > 0 && GetFieldType(table, field) == FieldType::kBoolean;
}

uint8_t UpperMac(uint8_t c) {
    char b = char(c);
    UppercaseText(&b, 1, smSystemScript);
    return uint8_t(b);
}

void GetObjectColors(VFormObject* object, RGBColor* text, RGBColor* back) {
    RGBColor savedFore{}, savedBack{};
    GetForeColor(&savedFore);
    GetBackColor(&savedBack);
    object->ApplyStoredColors(false);
    GetForeColor(text);
    GetBackColor(back);
    RGBForeColor(&savedFore);
    RGBBackColor(&savedBack);
}

void ApplyLookColorsToView(VFormObject* object, VFrameTextEdit* view) {
    if (!object || !view) return;
    RGBColor text{}, back{};
    GetObjectColors(object, &text, &back);
    view->SetBackColorRGB(back);
    view->SetTextColor(text, kTextEditScopeAll);
}

// The entry filter text kept at the end of the extended properties (empty without them, or
// when the block is too short for its length byte).
void EntryFilterTextOf(Handle extras, Str255 out) {
    out[0] = 0;
    if (!extras || !*extras) return;
    const Size size = GetHandleSize(extras);
    if (size <= kExtrasText) return;
    const auto* text = reinterpret_cast<const uint8_t*>(*extras) + kExtrasText;
    const Size n = std::min<Size>(text[0], size - kExtrasText - 1);
    out[0] = uint8_t(n);
    std::memcpy(out + 1, text + 1, size_t(n));
}

} // namespace controlsupport
