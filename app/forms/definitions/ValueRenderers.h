// The drawing of a field's or an active object's value into its rectangle: the formatted value
// text, the classic and the look-drawn pop-up menu with its current element, a picture in one
// of seven picture formats, the value through the object's text view, and the inversion of a
// rectangle in the highlight colour with the test whether a rectangle already shows that
// colour. They draw in window coordinates; what they need of the runtime form object comes
// through IFormObjectDrawing (StaticObjectDrawing.h).
#pragma once

#include <kzmac/MacTypes.h>
#include <kzmac/QDPictures.h>
#include <kzmac/QuickDraw.h>

#include <cstdint>

#include "shell/windows/FormRecords.h"
#include "toolbox/core/ValueCell.h"

class VFormObject;
class VFrameTextEdit;

// What the drawing of a control object hands its renderers.
struct ValueDrawingContext {
    ValueCell value{}; // the object's value; it stays the caller's
    Rect windowRect{}; // the object's rectangle in the window
    Rect textRect{};   // where the text goes
    int16_t justification = 0;
    FormRecordHandle record = nullptr;
};

// Picture formats of picture values.
constexpr int16_t kPictureFormatCentred = 1;
constexpr int16_t kPictureFormatOnBackground = 3;
constexpr int16_t kPictureFormatTopLeft = 4;
constexpr int16_t kPictureFormatFitTopLeft = 5;
constexpr int16_t kPictureFormatFitCentred = 6;
constexpr int16_t kPictureFormatTiled = 7;
// A picture of this many bytes or fewer holds nothing to draw.
constexpr int32_t kEmptyPictureSize = 9;
// A pop-up whose display format is exactly this draws no box.
constexpr uint8_t kHiddenPopupFormat = '!';
// More pixels than this in the back or highlight colour: the rectangle shows the highlight.
constexpr int32_t kHighlightPixelThreshold = 5;

// The picture format of a display format text: its first character's low four bits when that
// character is below 32 (an empty text counts as 0), else the text's length.
int16_t PictureFormatOf(ConstStr255Param format);

// The formatted value text of a field or an active object (the form object, when given, draws
// the text of display kinds 0 and 1 as Unicode).
void DrawValueText(const ValueDrawingContext& context, VFormObject* object);
// The classic pop-up box with its current element (display kind 5, and 26 in the classic look).
void DrawClassicPopup(const ValueDrawingContext& context, bool emboss);
// The pop-up through the look with the current element as its title. The context's value is
// disposed of for every kind but 24.
void DrawLookPopup(ValueDrawingContext& context, bool disabled);
// The picture value in the record's picture format.
void DrawPictureValue(FormRecordHandle record, PicHandle picture);
// The value as text through the object's text view.
void DrawValueInTextView(VFrameTextEdit* view, FormRecordHandle record, const Rect& rect);
// Whether more than 5 pixels of the rectangle of the current port show the port's back colour or
// the highlight colour; false when no world can be made.
bool RectShowsHighlightColor(const Rect& rect);
// Inverts the rectangle in the highlight colour, the theme's drawing state normalised first
// when asked.
void HiliteInvertRect(const Rect& rect, bool normalize = true);
