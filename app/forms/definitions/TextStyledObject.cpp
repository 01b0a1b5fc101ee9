/*
 * Holds the font attributes shared by the form objects that show text and measures their lines
 * through QuickDraw. Style sheet and own font exclude each other: setting a font or a size drops
 * the sheet, and mapping and scaling touch only an object without one.
 */
#include "forms/definitions/TextStyledObject.h"

#include <kzmac/QDPorts.h>

#include "drawing/quickdraw/FontMapping.h"
#include "drawing/quickdraw/StyleSheets.h"

void MeasureObjectFont(int16_t styleSheet, int16_t fontNumber, int16_t fontSize, int16_t face,
                       int16_t* lineHeight, int16_t* baseline) {
    // Puts the port's font back when it goes out of scope, after the metrics are read.
    FontSaver saver(true);
    if (styleSheet == kNoStyleSheet) {
        TextFace(StyleParameter(face));
        SetTextFontMapped(fontNumber);
        TextSize(fontSize);
    } else {
        SetStyleSheetFont(styleSheet, face);
    }
    FontInfo info{};
    GetFontInfo(&info);
    *lineHeight = int16_t(info.ascent + info.descent + info.leading);
    *baseline = int16_t(info.ascent + info.leading);
}

void TextStyledObject::GetLineMetrics(int16_t* height, int16_t* baseline) {
    MeasureObjectFont(styleSheet, fontNumber, fontSize, face, height, baseline);
}

void TextStyledObject::ResolveFontNumber(const FontNumberMap& fonts) {
    if (styleSheet == kNoStyleSheet) fontNumber = fonts.MapFontNumber(fontNumber);
}

void TextStyledObject::SetFace(int16_t bits, int16_t mask) {
    // Bits under the mask are replaced and the others kept: face 3 with bits 0 and mask 1 gives 2.
    face = int16_t(bits | (face & ~mask));
}

void TextStyledObject::SetFontNumber(int16_t font) {
    fontNumber = font;
    styleSheet = kNoStyleSheet;
}

void TextStyledObject::SetFontSize(int16_t size) {
    fontSize = size;
    styleSheet = kNoStyleSheet;
}

void TextStyledObject::SetJustification(int16_t value) {
    justification = value;
}

void TextStyledObject::SetStyleSheet(int16_t id) {
    // Measured before the id is stored, since GetLineMetrics would otherwise use the new sheet.
    if (styleSheet == kNoStyleSheet) {
        int16_t baseline;
        GetLineMetrics(&lineHeight, &baseline);
    }
    styleSheet = id;
}

void TextStyledObject::ScaleByPercent(int16_t percent, bool scaleSize) {
    LayoutObject::ScaleByPercent(percent, scaleSize);
    // Fractions are dropped: 9 at 150 percent gives 13.
    if (styleSheet == kNoStyleSheet) fontSize = int16_t(int32_t(fontSize) * percent / 100);
}
