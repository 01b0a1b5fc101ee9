// The two hidden text-edit frames that lay out and draw short styled texts, shared by the
// process from start-up to shut-down.
#pragma once

#include <cstdint>

#include "textedit/VFrameTextEdit.h"

// Scrolls vertically, static when inactive.
constexpr uint32_t kSingleLineTextBoxOptions =
    kTextEditAutoScrollVertical | kTextEditStaticWhenInactive;
// Multi-line and word wrap besides.
constexpr uint32_t kMultiLineTextBoxOptions =
    kSingleLineTextBoxOptions | kTextEditMultiLine | kTextEditWordWrap;

// The shared frames: null before CreateTextBoxFrames and after DeleteTextBoxFrames; the
// current frame is the one the last text box used. Made, deleted and reset by the entry
// kTextBoxFrames of the process-wide table.
struct TextBoxFrameSet {
    VFrameTextEdit* singleLine = nullptr;
    VFrameTextEdit* multiLine = nullptr;
    VFrameTextEdit* current = nullptr;
};
TextBoxFrameSet& TextBoxFrames();

// Makes the frames that do not exist yet; the multi-line one becomes current.
void CreateTextBoxFrames();
void DeleteTextBoxFrames();
// The multi-line frame current again, as CreateTextBoxFrames leaves it (the tests' reset).
void ResetCurrentTextBoxFrame();
bool AreTextBoxFramesAsMade();

class VIntlMgr;
class VPainter;
class VRect;
class VString;

// Justification codes of the text boxes: 0 left, 1 centred, 2 right, anything else the system
// default.
constexpr int32_t kTextBoxLeft = 0;
constexpr int32_t kTextBoxCentred = 1;
constexpr int32_t kTextBoxRight = 2;
// Vertical placement codes: 1 centred, 2 bottom, anything else top.
constexpr int32_t kTextBoxPlaceCentred = 1;
constexpr int32_t kTextBoxPlaceBottom = 2;

// Draws a short styled text into the rectangle in the painter's font, size, face and colour
// (or the current port's without a painter). A box at most one and a half lines high, or
// singleLine, uses the single-line frame, a taller one the multi-line, word-wrapping frame.
// fit shortens a text wider than the box to a prefix followed by "...". The manager (may be
// null) gives the language and, when it runs right to left, the direction. printing and the
// last flag change nothing. Nothing happens without the shared frames.
void DrawStyledTextBox(VPainter* painter, const VString& text, int32_t justification,
                       int32_t placement, const VRect& rect, bool fit, bool printing,
                       bool singleLine, VIntlMgr* intlMgr, bool unused);
// The size the same text takes; the out values stay untouched without the shared frames.
void MeasureStyledTextBox(VPainter* painter, const VString& text, int32_t justification,
                          const VRect& rect, bool fit, int32_t* width, int32_t* height,
                          bool singleLine, bool unused);
