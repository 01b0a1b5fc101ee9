#include "drawing/text/TextBoxFrames.h"

VFrameTextEdit* gSingleLineTextBoxFrame = nullptr;
VFrameTextEdit* gMultiLineTextBoxFrame = nullptr;
VFrameTextEdit* gCurrentTextBoxFrame = nullptr;

void CreateTextBoxFrames() {
    // No parent and no window, an empty rectangle. Frames come from the toolbox's memory: null
    // when it is full.
    if (!gSingleLineTextBoxFrame)
        gSingleLineTextBoxFrame = new VFrameTextEdit(nullptr, kSingleLineTextBoxOptions, nullptr);
    if (!gMultiLineTextBoxFrame) {
        gMultiLineTextBoxFrame = new VFrameTextEdit(nullptr, kMultiLineTextBoxOptions, nullptr);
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
