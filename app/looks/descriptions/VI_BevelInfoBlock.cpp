#include "looks/descriptions/VI_BevelInfoBlock.h"

#include <kzmac/QuickDraw.h>

#include <cstring>

#include "language/ValueConversions.h"
#include "looks/core/LooksServices.h"
#include "looks/core/VIObj.h"
#include "shell/globals/StartupValues.h"
#include "shell/helpers/StringHelpers.h"

namespace {

// The styles that cannot be clicked.
constexpr int16_t kUntrackableStyles[] = {
    kBevelStyleStretched, kBevelStyleTiled, kBevelStyleGroupBox, 2000, 2002, 2011};

// Takes the text before the next separator off the front of work into field; false (work
// unchanged) when no separator follows.
bool TakeSeparatedField(Str255 work, Str255 field, ConstStr255Param separator) {
    const int16_t p = FindPStringInPString(separator, work);
    if (p == 0) return false;
    const int32_t length = work[0];
    field[0] = static_cast<uint8_t>(p - 1);
    std::memcpy(field + 1, work + 1, static_cast<size_t>(p - 1));
    int32_t remove = p - 1 + separator[0];
    if (remove > length) remove = length;
    std::memmove(work + 1, work + 1 + remove, static_cast<size_t>(length - remove));
    work[0] = static_cast<uint8_t>(length - remove);
    return true;
}

int16_t NumberOf(ConstStr255Param field) {
    return static_cast<int16_t>(PStringToLong(field));
}

uint8_t ByteOf(ConstStr255Param field) {
    return static_cast<uint8_t>(PStringToLong(field));
}

} // namespace

VI_BevelInfoBlock::VI_BevelInfoBlock() {
    SetDefaults();
}

VI_BevelInfoBlock::VI_BevelInfoBlock(const VIObj& object) {
    SetDefaults();
    fButtonPartBounds = object.fBounds;
    static const uint8_t kEmpty[1] = {0};
    ParseFormat(object.fTitle ? object.fTitle : kEmpty);
}

void VI_BevelInfoBlock::SetDefaults() {
    fTitleText[0] = 0;
    fPictureRef[0] = 0;
    fBackgroundRef[0] = 0;
    fTitlePlacement = 0;
    fShowTitle = 0;
    fShowPicture = 0;
    fValid = 0;
    fStyleCode = kBevelStylePlain;
    fMarginH = kBevelDefaultMargin;
    fMarginV = kBevelDefaultMargin;
    fLayoutNeeded = 1;
    fPressedOffset = 0;
    fStyledTitle = 0;
    fMenuMode = kBevelNoMenu;
    fUnderlineWhenActive = 0;
    fArrowPartBounds = Rect{};
    fButtonPartBounds = Rect{};
}

void VI_BevelInfoBlock::ParseFormat(ConstStr255Param format) {
    if (!format || format[0] == 0) {
        fStyleCode = kBevelStylePlain;
        return;
    }
    const uint8_t* separator = SeparatorString(kFormatNumberSeparator);
    Str255 work;
    std::memcpy(work, format, size_t{format[0]} + 1);
    Str255 field;
    if (!TakeSeparatedField(work, fTitleText, separator)) return;
    if (!TakeSeparatedField(work, fPictureRef, separator)) return;
    if (!TakeSeparatedField(work, fBackgroundRef, separator)) return;
    if (!TakeSeparatedField(work, field, separator)) return;
    fTitlePlacement = NumberOf(field);
    if (!TakeSeparatedField(work, field, separator)) return;
    fShowTitle = ByteOf(field);
    if (!TakeSeparatedField(work, field, separator)) return;
    fShowPicture = ByteOf(field);
    if (!TakeSeparatedField(work, field, separator)) return;
    fStyleCode = NumberOf(field);
    if (!TakeSeparatedField(work, field, separator)) return;
    fMarginH = NumberOf(field);
    if (!TakeSeparatedField(work, field, separator)) return;
    fMarginV = NumberOf(field);
    if (!TakeSeparatedField(work, field, separator)) return;
    fPressedOffset = NumberOf(field);
    // The menu mode ends at a separator or at the end of the text.
    if (TakeSeparatedField(work, field, separator)) {
        fMenuMode = NumberOf(field);
        if (FindPStringInPString(separator, work) == 0) fUnderlineWhenActive = ByteOf(work);
    } else {
        fMenuMode = NumberOf(work);
    }
    fValid = 1;
}

bool VI_BevelInfoBlock::IsTrackableStyle() const {
    for (int16_t style : kUntrackableStyles)
        if (fStyleCode == style) return false;
    return true;
}

int16_t VI_BevelInfoBlock::HitTest(Point point) const {
    switch (fMenuMode) {
    case kBevelWholeMenu:
        return kBevelPartMenu;
    case kBevelArrowMenu: {
        Rect arrow = fArrowPartBounds;
        if (arrow.right - arrow.left <= kBevelNarrowArrowWidth)
            InsetRect(&arrow, -kBevelArrowSlop, -kBevelArrowSlop);
        return PtInRect(point, &arrow) ? kBevelPartMenu : kBevelPartNone;
    }
    default:
        return PtInRect(point, &fButtonPartBounds) ? kBevelPartButton : kBevelPartNone;
    }
}

VI_BevelInfoBlockRef::VI_BevelInfoBlockRef(VIObj* object) {
    if (!object) return;
    if (object->fFormObject) {
        fBlock = LooksFormObjects().GetBevelInfoBlock(object->fFormObject);
        if (fBlock) return;
    }
    fBlock = new VI_BevelInfoBlock(*object);
    fOwnsBlock = fBlock != nullptr;
}

VI_BevelInfoBlockRef::~VI_BevelInfoBlockRef() {
    if (fOwnsBlock) delete fBlock;
}
