/*
 * Owns the two shared text box frames; gCurrentTextBoxFrame merely points at one.
 */
#include "drawing/TextBoxFrames.h"

#include <new>

VFrameTextEdit* gSingleLineTextBoxFrame = nullptr;
VFrameTextEdit* gMultiLineTextBoxFrame = nullptr;
VFrameTextEdit* gCurrentTextBoxFrame = nullptr;

void CreateTextBoxFrames() {
    const Rect empty{0, 0, 0, 0};
    if (!gSingleLineTextBoxFrame)
        gSingleLineTextBoxFrame =
            new (std::nothrow) VFrameTextEdit(empty, kSingleLineTextBoxOptions);
    // The current frame is set only along with a new multi-line frame, so a repeated call keeps
    // the choice. A failed allocation leaves null and is tried again next time.
    if (!gMultiLineTextBoxFrame) {
        gMultiLineTextBoxFrame = new (std::nothrow) VFrameTextEdit(empty, kMultiLineTextBoxOptions);
        gCurrentTextBoxFrame = gMultiLineTextBoxFrame;
    }
}

void DeleteTextBoxFrames() {
    gCurrentTextBoxFrame = nullptr;
    delete gSingleLineTextBoxFrame;
    gSingleLineTextBoxFrame = nullptr;
    delete gMultiLineTextBoxFrame;
    gMultiLineTextBoxFrame = nullptr;
}
