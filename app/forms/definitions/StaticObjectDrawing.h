// The drawing of the objects of a form that carry no value (lines, rectangles, rounded
// rectangles, ovals, matrices of lines, pictures, groups, group boxes and static texts), straight
// from their runtime records, with QuickDraw on the current port. Each routine reads its record
// once into a copy (the record's block may move while it draws) and writes nothing back; it
// draws in window coordinates, where the record's theme variant asks it through the active
// look's descriptor, and leaves the port as it found it (pen normal, black on white).
//
// What these routines need of the runtime form object that shows a record (its bounds in the
// window, its stored colours, the shading of a highlighted list row) is asked through
// IFormObjectDrawing, which the form objects, in the layer above, install. Without it a record
// is drawn at its own rectangle in its own colours.
#pragma once

#include <kzmac/MacTypes.h>
#include <kzmac/QuickDraw.h>
#include <kzmac/TextEdit.h>

#include <cstdint>

#include "shell/windows/FormRecords.h"
#include "toolbox/core/ValueCell.h"

class VString;
class VFrameTextEdit;

class IFormObjectDrawing {
public:
    virtual ~IFormObjectDrawing() = default;
    // The record's rectangle in window coordinates, in the current row of a list form.
    // Default: the record's own rectangle.
    virtual Rect GetBoundsInWindow(FormRecordHandle record);
    // Sets the port's fore and back colours from the object's stored colours (repaint: the
    // object is also marked for a redraw when they changed). Default: the record's colours
    // through the look (SetLookColors).
    virtual void ApplyStoredColors(FormRecordHandle record, bool repaint);
    // The fore and back colours of a fill, shaded when the object lies in a highlighted list
    // row. Default: unchanged.
    virtual void AdjustColorsForRow(FormRecordHandle record, RGBColor* fore, RGBColor* back);
    // Whether the object has the focus, and whether it is disabled. Default: neither.
    virtual bool HasFocus(FormRecordHandle record);
    virtual bool IsDisabled(FormRecordHandle record);
    // The object's display format text. Default: the display format of a field or active
    // object record, else empty.
    virtual void GetFormatText(FormRecordHandle record, Str255 out);
    // The value formatted with the object's display format and language, with the justification
    // code the format gives (*justification, 0 when it gives none); false when nothing could be
    // formatted. Default: false.
    virtual bool FormatValueForDisplay(FormRecordHandle record, const ValueCell& value,
                                       VString* out, int16_t* justification);
    // The object's current value as text, with its justification code. Default: false.
    virtual bool GetValueAsText(FormRecordHandle record, VString* out, int16_t* justification);
    // The object's own drawing of a text in a rectangle (justification as a stored code, 10
    // more than the drawing's). Default: the text as Mac characters through the wrapped text
    // box.
    virtual void DrawTextInRect(FormRecordHandle record, const VString& text, const Rect& rect,
                                bool printing, int16_t justificationCode);

    // Controls and fields (ControlObjectDrawing.h).
    // True when the record's object is a plug-in area, which draws itself (when visible); the
    // drawing of controls then stops. Default: true for plug-in area records (display kinds 10
    // and 11), which draw nothing without their object.
    virtual bool DrawPluginArea(FormRecordHandle record);
    // The object's value into *out (the caller disposes of it) and the disabled attribute of
    // its variable. Default: the looks' answer for the record's object (undefined without one),
    // not disabled.
    virtual bool GetValue(FormRecordHandle record, ValueCell* out, bool* disabled);
    // The text view the object keeps for list rows, or null. Default: none.
    virtual VFrameTextEdit* GetRowView(FormRecordHandle record);
    // The classic entry record of the object, or null. Default: none.
    virtual TEHandle GetEntryTextRecord(FormRecordHandle record);
    // Whether the object's context is in the active window and that window is highlighted.
    // Default: false.
    virtual bool IsInHilitedActiveWindow(FormRecordHandle record);
    // The drawers of display kinds 16 to 22, 25 and 27 of form execution. Default (until form
    // execution draws them itself): the object's look descriptor drawn by its look, the
    // value given for kinds 19 and 20.
    virtual void DrawExecutionKind(FormRecordHandle record, uint8_t displayKind);
};
// Null puts the defaults back. What is installed must outlive every call made meanwhile.
void SetFormObjectDrawing(IFormObjectDrawing* drawing);
IFormObjectDrawing& FormObjectDrawing();

// The first word of a frame pattern that stands for no frame.
constexpr uint32_t kNoFramePatternWord = 0x01020304;
// The first word of a static text's background pattern that stands for the look's background.
constexpr uint32_t kAutomaticBackgroundWord = 0xFFFFFFFF;
// The picture comment bracketing a fine line, with its 4 bytes of data (a point).
constexpr int16_t kSetLineWidthComment = 182;
// Corner ovals of a rounded rectangle: its fill and its frame.
constexpr int16_t kRoundRectFillCorner = 15;
constexpr int16_t kRoundRectFrameCorner = 10;
// Picture display modes of picture records.
constexpr int16_t kPictureModeCentred = 1;
constexpr int16_t kPictureModeTiled = 2;
// The grey of the plain etched frames and edges.
constexpr uint16_t kEtchGray = 0xAAAA;
// The colour code of the inner shadow of a sunken field.
constexpr int32_t kSunkenShadowColorCode = 501;

// The drawers, one per record type; each ignores a record of another type or too short for its
// type, and a null handle.
void DrawRectObject(FormRecordHandle record);
void DrawRoundRectObject(FormRecordHandle record);
void DrawOvalObject(FormRecordHandle record);
void DrawLineObject(FormRecordHandle record);
void DrawPictureObject(FormRecordHandle record);
void DrawMatrixObject(FormRecordHandle record);
void DrawGroupObject(FormRecordHandle record);
void DrawGroupBoxObject(FormRecordHandle record);
void DrawStaticTextObject(FormRecordHandle record);

// The drawer of the record's type; other types draw nothing.
void DrawStaticFormObject(FormRecordHandle record);
