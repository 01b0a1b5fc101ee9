/*
 * Cuts a display format into range values by taking fields off its front, and shrinks a rectangle
 * by the room its graduation labels need. ParseRangeFormat works on a local copy that gets shorter
 * with each field read, so the reads have to stay in field order. ReserveTitleSpace measures with
 * the current port, whose font must be set before the call.
 */
#include "looks/core/RangeFormatText.h"

#include <kzmac/QDPorts.h>

#include <cstring>

#include "language/NumberTexts.h"
#include "language/ValueConversions.h"
#include "shell/globals/StartupValues.h"
#include "shell/helpers/StringHelpers.h"

namespace {

// Takes the next field off the front of text into field.
void TakeField(Str255 text, Str255 field, ConstStr255Param separator) {
    const int32_t length = text[0];
    // With ";" as separator, "10;200" gives p = 3: the field is "10", 3 bytes go and "200" stays.
    // The next call finds no separator, so p = 4, the field is "200" and the removal of 4 is cut
    // to 3, which leaves an empty text.
    int32_t p = FindPStringInPString(separator, text);
    if (p == 0) p = length + 1;
    field[0] = static_cast<uint8_t>(p - 1);
    std::memcpy(field + 1, text + 1, static_cast<size_t>(p - 1));
    int32_t remove = p + separator[0] - 1;
    if (remove > length) remove = length;
    std::memmove(text + 1, text + 1 + remove, static_cast<size_t>(length - remove));
    text[0] = static_cast<uint8_t>(length - remove);
}

double RealField(Str255 text, ConstStr255Param separator) {
    Str255 field;
    TakeField(text, field, separator);
    if (field[0] == 0) return 0;
    double value = 0;
    TextToReal(field, &value);
    return value;
}

} // namespace

void ParseRangeFormat(ConstStr255Param format, double* minimum, double* maximum, double* step,
                      double* fourth, int16_t* options, Str255 labelFormat) {
    Str255 text = {0};
    if (format) std::memcpy(text, format, size_t{format[0]} + 1);
    const uint8_t* separator = SeparatorString(kFormatNumberSeparator);
    const double first = RealField(text, separator);
    const double second = RealField(text, separator);
    const double third = RealField(text, separator);
    const double fourthValue = RealField(text, separator);
    if (minimum) *minimum = first;
    if (maximum) *maximum = second;
    if (step) *step = third;
    if (fourth) *fourth = fourthValue;
    // All four reals have been taken off by now, whichever outputs are null, so the next field is
    // the options.
    if (!options && !labelFormat) return;
    Str255 field;
    TakeField(text, field, separator);
    if (options) *options = static_cast<int16_t>(field[0] == 0 ? 0 : PStringToLong(field));
    if (labelFormat) std::memcpy(labelFormat, text, size_t{text[0]} + 1);
}

void ReserveTitleSpace(Rect* r, int16_t options, ConstStr255Param label) {
    if (!r || !(options & (kRangeShowTicks | kRangeShowLabels))) return;
    const uint8_t* measured = label && label[0] > 0 ? label : kDefaultRangeLabel;
    FontInfo info{};
    GetFontInfo(&info);
    const int32_t lineHeight = info.ascent + info.descent + info.leading;
    const int32_t width = StringWidth(measured);
    int32_t top = r->top, left = r->left, bottom = r->bottom, right = r->right;
    // A square counts as vertical. For a 200 by 40 rectangle with line height 12 and label width
    // 30, the scale side loses 17 and each end loses 20.
    if (right - left > bottom - top) {
        if (options & kRangeScaleBefore)
            top += lineHeight + kRangeLabelGap;
        else
            bottom -= lineHeight + kRangeLabelGap;
        left += width / 2 + kRangeLabelGap;
        right -= width / 2 + kRangeLabelGap;
    } else {
        if (options & kRangeScaleBefore)
            left += width + kRangeLabelGap;
        else
            right -= width + kRangeLabelGap;
        top += lineHeight / 2;
        bottom -= lineHeight / 2;
    }
    r->top = static_cast<int16_t>(top);
    r->left = static_cast<int16_t>(left);
    r->bottom = static_cast<int16_t>(bottom);
    r->right = static_cast<int16_t>(right);
}
