// ATSUI styles, the fonts of the families' instances, and the text engine's drawing of Unicode
// text in a box.
#include <kzmac/ATSUnicode.h>
#include <kzmac/LowAlloc.h>
#include <kzmac/MacTextEditor.h>
#include <kzmac/QDPorts.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <unordered_map>

#include "QuickDrawState.h"
#include "TextLayout.h"

namespace kzplat::atsu {

namespace {

// Each attribute is a value and a flag telling whether ATSUSetAttributes ever stored it. The flag
// matters because a value set to its default, such as bold set to false, must answer noErr in
// ATSUGetAttribute, while one never set answers kATSUNotSetErr. A fresh or cleared Style has every
// flag false.
struct Style {
    bool boldSet = false, italicSet = false, underlineSet = false, condensedSet = false,
         extendedSet = false, fontSet = false, sizeSet = false, colorSet = false;
    Boolean bold = false, italic = false, underline = false, condensed = false, extended = false;
    ATSUFontID font = kInvalidFont;
    // Fixed keeps the whole number in the upper 16 bits, so 12 << 16 is 12 points.
    Fixed size = 12 << 16;
    RGBColor color{0, 0, 0};
};

// A style reference is the address of a small arena block (it fits 32 bits); the registry
// refuses stale and forged references.
std::unordered_map<const void*, Style>& Registry() {
    // An unordered_map keeps its elements in place when it grows, so a Style pointer from Live
    // survives later insertions; it dies when its own entry is erased.
    static std::unordered_map<const void*, Style> live;
    return live;
}

// The reference is only compared as a key and never read through, so a disposed one is refused
// without touching freed memory. Null for a null or unknown reference.
Style* Live(ATSUStyle ref) {
    if (!ref) return nullptr;
    auto it = Registry().find(ref);
    return it == Registry().end() ? nullptr : &it->second;
}

// The size each tag's value has.
ByteCount SizeOf(ATSUAttributeTag tag) {
    // A size of 0 means an unknown tag, and both the setter and the getter turn it into
    // kATSUInvalidAttributeTagErr. A new tag needs a case here and one in the switch of each:
    // without the getter's case its source pointer would stay null at the copy.
    switch (tag) {
    case kATSUQDBoldfaceTag:
    case kATSUQDItalicTag:
    case kATSUQDUnderlineTag:
    case kATSUQDCondensedTag:
    case kATSUQDExtendedTag:
        return sizeof(Boolean);
    case kATSUFontTag:
        return sizeof(ATSUFontID);
    case kATSUSizeTag:
        return sizeof(Fixed);
    case kATSUColorTag:
        return sizeof(RGBColor);
    default:
        return 0;
    }
}

// Fonts: the plain instance of a family is 2 × family + 1 and its bold one the next (both
// never 0, so that kInvalidFont stays free).
FMFont FontOf(FMFontFamily family, bool boldInstance) {
    // Going through uint16_t first keeps a negative family number from spreading its sign into the
    // upper bits. Family 3 gives 7 for plain and 8 for bold; FMGetFontFamilyInstanceFromFont
    // undoes this.
    return (static_cast<FMFont>(static_cast<uint16_t>(family)) << 1) + 1 + (boldInstance ? 1 : 0);
}

} // namespace

// The attributes a style draws with.
mlte::TextAttr AttrOf(const Style& s) {
    // Attributes not set keep the defaults of TextAttr, not those of Style.
    mlte::TextAttr a;
    if (s.fontSet) {
        FMFontFamily family = 0;
        FMFontStyle intrinsic = 0;
        // A font that no longer resolves is passed over, leaving the default family, so drawing
        // goes on.
        if (FMGetFontFamilyInstanceFromFont(s.font, &family, &intrinsic) == noErr) {
            a.family = family;
            // This assigns the face, so it has to come before the flags below, which only add
            // bits. A bold font therefore stays bold even when the bold attribute is false.
            a.face = static_cast<uint8_t>(intrinsic);
        }
    }
    if (s.sizeSet) a.size = s.size;
    if (s.colorSet) a.color = s.color;
    if (s.bold) a.face |= bold;
    if (s.italic) a.face |= italic;
    if (s.underline) a.face |= underline;
    if (s.condensed) a.face |= condense;
    if (s.extended) a.face |= extend;
    return a;
}

// The keys are the only record of the blocks, so they are freed before the map is cleared. Every
// style reference still held by a caller is refused from then on.
void Reset() {
    for (auto& [block, style] : Registry())
        KzLowFree(const_cast<void*>(block));
    Registry().clear();
}

} // namespace kzplat::atsu

extern "C" {

// The block's contents are never used: its address is the reference, and the attributes live in
// the registry under it.
OSStatus ATSUCreateStyle(ATSUStyle* oStyle) {
    if (!oStyle) return paramErr;
    *oStyle = nullptr;
    void* block = KzLowAlloc(1);
    if (!block) return memFullErr;
    // If the map can't grow, the block goes back and the caller gets memFullErr with *oStyle still
    // null.
    try {
        kzplat::atsu::Registry().emplace(block, kzplat::atsu::Style{});
    } catch (...) {
        KzLowFree(block);
        return memFullErr;
    }
    *oStyle = static_cast<ATSUStyle>(block);
    return noErr;
}

// Entry and block must go together. If the allocator handed the address out again while an old
// entry remained, emplace would keep the old attributes for the new style. A second disposal finds
// no entry and gets kATSUInvalidStyleErr.
OSStatus ATSUDisposeStyle(ATSUStyle iStyle) {
    if (!kzplat::atsu::Live(iStyle)) return kATSUInvalidStyleErr;
    kzplat::atsu::Registry().erase(iStyle);
    KzLowFree(iStyle);
    return noErr;
}

// Values and set flags both return to their defaults; the reference stays valid.
OSStatus ATSUClearStyle(ATSUStyle iStyle) {
    auto* s = kzplat::atsu::Live(iStyle);
    if (!s) return kATSUInvalidStyleErr;
    *s = kzplat::atsu::Style{};
    return noErr;
}

// All or nothing: the first loop checks every attribute and the second stores them, so a bad third
// tag leaves the first two unapplied. A count of 0 succeeds even with null arrays, and when a tag
// occurs twice the later value wins.
OSStatus ATSUSetAttributes(ATSUStyle iStyle, ItemCount iAttributeCount,
                           const ATSUAttributeTag iTag[], const ByteCount iValueSize[],
                           const ATSUAttributeValuePtr iValue[]) {
    auto* s = kzplat::atsu::Live(iStyle);
    if (!s) return kATSUInvalidStyleErr;
    if (iAttributeCount > 0 && (!iTag || !iValueSize || !iValue)) return paramErr;
    for (ItemCount i = 0; i < iAttributeCount; ++i) {
        const ByteCount want = kzplat::atsu::SizeOf(iTag[i]);
        if (want == 0) return kATSUInvalidAttributeTagErr;
        // The size must match exactly, because the second loop copies a fixed number of bytes
        // whatever the caller declared.
        if (iValueSize[i] != want) return kATSUInvalidAttributeSizeErr;
        if (!iValue[i]) return kATSUInvalidAttributeValueErr;
        if (iTag[i] == kATSUFontTag) {
            // Values come through untyped pointers that may be unaligned, hence memcpy rather than
            // a cast.
            ATSUFontID font = 0;
            std::memcpy(&font, iValue[i], sizeof font);
            FMFontFamily family = 0;
            FMFontStyle face = 0;
            if (FMGetFontFamilyInstanceFromFont(font, &family, &face) != noErr)
                return kATSUInvalidFontErr;
        }
        if (iTag[i] == kATSUSizeTag) {
            Fixed size = 0;
            std::memcpy(&size, iValue[i], sizeof size);
            // Zero and negative sizes are refused; 0x10000 would be one point.
            if (size <= 0) return kATSUInvalidAttributeValueErr;
        }
    }
    kzplat::atsu::Style next = *s;
    for (ItemCount i = 0; i < iAttributeCount; ++i) {
        const void* v = iValue[i];
        switch (iTag[i]) {
        case kATSUQDBoldfaceTag:
            std::memcpy(&next.bold, v, 1), next.boldSet = true;
            break;
        case kATSUQDItalicTag:
            std::memcpy(&next.italic, v, 1), next.italicSet = true;
            break;
        case kATSUQDUnderlineTag:
            std::memcpy(&next.underline, v, 1), next.underlineSet = true;
            break;
        case kATSUQDCondensedTag:
            std::memcpy(&next.condensed, v, 1), next.condensedSet = true;
            break;
        case kATSUQDExtendedTag:
            std::memcpy(&next.extended, v, 1), next.extendedSet = true;
            break;
        case kATSUFontTag:
            std::memcpy(&next.font, v, sizeof next.font), next.fontSet = true;
            break;
        case kATSUSizeTag:
            std::memcpy(&next.size, v, sizeof next.size), next.sizeSet = true;
            break;
        case kATSUColorTag:
            std::memcpy(&next.color, v, sizeof next.color), next.colorSet = true;
            break;
        default:
            break;
        }
    }
    *s = next;
    return noErr;
}

// An attribute never set still delivers its default and its size, together with kATSUNotSetErr, so
// that status does not mean the outputs are untouched. A null oValue asks for the size alone.
OSStatus ATSUGetAttribute(ATSUStyle iStyle, ATSUAttributeTag iTag, ByteCount iExpectedValueSize,
                          ATSUAttributeValuePtr oValue, ByteCount* oActualValueSize) {
    const auto* s = kzplat::atsu::Live(iStyle);
    if (!s) return kATSUInvalidStyleErr;
    const ByteCount size = kzplat::atsu::SizeOf(iTag);
    if (size == 0) return kATSUInvalidAttributeTagErr;
    const void* from = nullptr;
    bool set = false;
    // Must live until the copy at the end, as the source pointer may point into it.
    const kzplat::atsu::Style defaults;
    const kzplat::atsu::Style& src = *s;
    switch (iTag) {
    case kATSUQDBoldfaceTag:
        set = src.boldSet, from = set ? &src.bold : &defaults.bold;
        break;
    case kATSUQDItalicTag:
        set = src.italicSet, from = set ? &src.italic : &defaults.italic;
        break;
    case kATSUQDUnderlineTag:
        set = src.underlineSet, from = set ? &src.underline : &defaults.underline;
        break;
    case kATSUQDCondensedTag:
        set = src.condensedSet, from = set ? &src.condensed : &defaults.condensed;
        break;
    case kATSUQDExtendedTag:
        set = src.extendedSet, from = set ? &src.extended : &defaults.extended;
        break;
    case kATSUFontTag:
        set = src.fontSet, from = set ? &src.font : &defaults.font;
        break;
    case kATSUSizeTag:
        set = src.sizeSet, from = set ? &src.size : &defaults.size;
        break;
    case kATSUColorTag:
        set = src.colorSet, from = set ? &src.color : &defaults.color;
        break;
    // Not reached: SizeOf has already turned away every tag without a case above.
    default:
        break;
    }
    if (oValue && iExpectedValueSize > 0)
        std::memcpy(oValue, from, std::min(size, iExpectedValueSize));
    // This is the full size even when the copy was cut to a smaller buffer, so a caller can notice
    // the shortfall.
    if (oActualValueSize) *oActualValueSize = size;
    return set ? OSStatus{noErr} : OSStatus{kATSUNotSetErr};
}

// Only bold exists as a font of its own. Asked for bold and italic, this returns the bold font
// with an intrinsic style of bold, leaving the italic to the caller. The outputs are reset first,
// so a failure leaves kInvalidFont.
OSStatus FMGetFontFromFontFamilyInstance(FMFontFamily iFontFamily, FMFontStyle iStyle,
                                         FMFont* oFont, FMFontStyle* oIntrinsicStyle) {
    if (oFont) *oFont = kInvalidFont;
    if (oIntrinsicStyle) *oIntrinsicStyle = 0;
    Str255 name;
    if (FMGetFontFamilyName(iFontFamily, name) != noErr) return kFMInvalidFontFamilyErr;
    const FMFontFamily family = FMGetFontFamilyFromName(name); // an alias resolves to its family
    const bool boldInstance = iStyle & bold;
    if (oFont) *oFont = kzplat::atsu::FontOf(family, boldInstance);
    if (oIntrinsicStyle) *oIntrinsicStyle = boldInstance ? bold : normal;
    return noErr;
}

// Undoes FontOf: for 8, (8 - 1) >> 1 is family 3 and the low bit of 7 is 1, so bold; for 7 the low
// bit of 6 is 0, so plain.
OSStatus FMGetFontFamilyInstanceFromFont(FMFont iFont, FMFontFamily* oFontFamily,
                                         FMFontStyle* oStyle) {
    if (oFontFamily) *oFontFamily = kInvalidFontFamily;
    if (oStyle) *oStyle = 0;
    // Zero must go before the subtraction. The upper bound keeps the family within 16 bits;
    // without it 0x20007 would be cut down to family 3.
    if (iFont == kInvalidFont || iFont > 0x1FFFF) return kFMInvalidFontErr;
    const auto family = static_cast<FMFontFamily>(static_cast<uint16_t>((iFont - 1) >> 1));
    Str255 name;
    if (FMGetFontFamilyName(family, name) != noErr) return kFMInvalidFontErr;
    if (oFontFamily) *oFontFamily = family;
    if (oStyle) *oStyle = ((iFont - 1) & 1) ? bold : normal;
    return noErr;
}

// Lays the text out in one style, draws it, then fits the box to it; option bits can leave out the
// drawing or the fitting. A null style means the defaults, but a stale one is an error.
OSStatus TXNDrawUnicodeTextBox(const UniChar iText[], UniCharCount iLen, Rect* ioBox,
                               ATSUStyle iStyle, const TXNTextBoxOptionsData* iOptions) {
    if (!ioBox || (iLen > 0 && !iText)) return paramErr;
    if (iLen > 0x7FFFFFFF) return paramErr;
    kzplat::atsu::Style plain;
    const kzplat::atsu::Style* style = &plain;
    if (iStyle && !(style = kzplat::atsu::Live(iStyle))) return kATSUInvalidStyleErr;
    const TXNTextBoxOptions options = iOptions ? iOptions->optionTags : 0;
    Fract flush = 0;
    if (iOptions && (options & kTXNSetFlushnessMask))
        flush = std::clamp<Fract>(iOptions->flushness, 0, kTXNFractOne);
    const kzplat::mlte::TextAttr attr = kzplat::atsu::AttrOf(*style);
    kzplat::mlte::StyledText text(attr);
    try {
        text.Replace(0, 0, std::u16string(reinterpret_cast<const char16_t*>(iText), iLen), attr);
    } catch (...) {
        return memFullErr;
    }
    // Computed in 32 bits, since the distance between two 16-bit edges can exceed 16 bits.
    const int32_t width = int32_t{ioBox->right} - ioBox->left;
    kzplat::mlte::LayoutRules rules;
    // An empty or inverted box still wraps, at a width of 1.
    if (!(options & kTXNDontWrapTextMask)) rules.wrapWidth = std::max(width, 1);
    const std::vector<kzplat::mlte::Line> lines = kzplat::mlte::LayOut(text, rules);
    // The flushness as the nearest of left, centred and right.
    const int32_t just = flush >= kTXNFractOne / 4 * 3 ? int32_t{kTXNFlushRight}
                         : flush >= kTXNFractOne / 4   ? int32_t{kTXNCenter}
                                                       : int32_t{kTXNFlushDefault};
    if (!(options & kTXNDontDrawTextMask)) {
        GrafPtr port = nullptr;
        GetPort(&port);
        if (!port || !IsValidPort(port)) return paramErr;
        // The port's colour, font, size, face and pen are noted here and put back after DrawLines,
        // so the caller's port keeps its settings.
        RGBColor fore{};
        GetForeColor(&fore);
        const int16_t font = GetPortTextFont(port), size = GetPortTextSize(port);
        // Outside kzplat::atsu the bare name Style is QuickDraw's face type, not the attribute
        // struct above.
        const Style face = GetPortTextFace(port);
        PenState pen{};
        GetPenState(&pen);
        kzplat::mlte::DrawLines(text, lines, ioBox->left, ioBox->top, width, just, 0);
        RGBForeColor(&fore);
        TextFont(font);
        TextSize(size);
        TextFace(face);
        SetPenState(&pen);
    }
    if (!(options & kTXNDontUpdateBoxRectMask)) {
        int32_t w = 0;
        for (const auto& line : lines)
            w = std::max(w, line.visible);
        // Relies on LayOut giving at least one line, for empty text too.
        const int32_t h = lines.back().top + lines.back().Height();
        Rect box = *ioBox;
        box.bottom = kzplat::qd::Clamp16(int64_t{box.top} + h);
        if (just == kTXNFlushRight) {
            box.left = kzplat::qd::Clamp16(int64_t{box.right} - w);
        } else if (just == kTXNCenter) {
            // With left 10, width 100 and text 40 wide, the box becomes 40 to 80. Text wider than
            // the box makes the difference negative, and the box grows on both sides.
            box.left = kzplat::qd::Clamp16(int64_t{ioBox->left} + (width - w) / 2);
            box.right = kzplat::qd::Clamp16(int64_t{box.left} + w);
        } else {
            box.right = kzplat::qd::Clamp16(int64_t{box.left} + w);
        }
        *ioBox = box;
    }
    return noErr;
}

} // extern "C"
