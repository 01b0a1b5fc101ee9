// The two hidden text-edit frames that lay out and draw short styled texts, shared by the
// process from start-up to shut-down.
#pragma once

#include <cstdint>

#include "drawing/text/VFrameTextEdit.h"

// Scrolls vertically, static when inactive.
constexpr uint32_t kSingleLineTextBoxOptions =
    kTextEditAutoScrollVertical | kTextEditStaticWhenInactive;
// Multi-line and word wrap besides.
constexpr uint32_t kMultiLineTextBoxOptions =
    kSingleLineTextBoxOptions | kTextEditMultiLine | kTextEditWordWrap;

// Null before CreateTextBoxFrames and after DeleteTextBoxFrames; the current frame is the one
// the last text box used.
extern VFrameTextEdit* gSingleLineTextBoxFrame;
extern VFrameTextEdit* gMultiLineTextBoxFrame;
extern VFrameTextEdit* gCurrentTextBoxFrame;

// Makes the frames that do not exist yet; the multi-line one becomes current.
void CreateTextBoxFrames();
void DeleteTextBoxFrames();
