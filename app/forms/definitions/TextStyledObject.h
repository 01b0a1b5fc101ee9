// The layout objects that show text (static texts and group boxes, fields and variables): a
// font of their own (number, size, face) or a style sheet's, a justification and the line
// height measured for it. The setters of those attributes are kept once, here.
#pragma once

#include "forms/definitions/LayoutObject.h"

class TextStyledObject : public LayoutObject {
public:
    using LayoutObject::LayoutObject;

    void GetLineMetrics(int16_t* lineHeight, int16_t* baseline) override;
    void ResolveFontNumber(const FontNumberMap& fonts) override;
    void SetFace(int16_t bits, int16_t mask) override;
    // A font or a size of the object's own leaves the style sheet.
    void SetFontNumber(int16_t font) override;
    void SetFontSize(int16_t size) override;
    void SetJustification(int16_t value) override;
    // The line height of the object's own font is kept when it first takes a style sheet.
    void SetStyleSheet(int16_t id) override;
    // A font of the object's own scales with the object.
    void ScaleByPercent(int16_t percent, bool scaleSize) override;

    int16_t fontNumber = 0;
    int16_t fontSize = 0;
    int16_t face = 0;
    int16_t justification = 0;
    int16_t styleSheet = kNoStyleSheet;
    int16_t lineHeight = 0;

protected:
    TextStyledObject(const TextStyledObject& source) = default;
};

// Line height (ascent + descent + leading) and baseline (ascent + leading) of a font, or of a
// style sheet's font with face added; the port's font is as it was afterwards.
void MeasureObjectFont(int16_t styleSheet, int16_t fontNumber, int16_t fontSize, int16_t face,
                       int16_t* lineHeight, int16_t* baseline);
