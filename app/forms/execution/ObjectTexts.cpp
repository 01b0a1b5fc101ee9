/*
 * Maps the form objects' justification codes to those of the styled text box and draws through it.
 * TextBoxJustificationOf is also open to callers that draw by other means but need the same
 * alignment.
 */
#include "forms/execution/ObjectTexts.h"

#include "drawing/printing/PrintJobs.h"
#include "textedit/TextBoxFrames.h"
#include "shell/globals/ScriptDirection.h"
#include "toolbox/core/VShape.h"
#include "toolbox/core/VString.h"

namespace {

constexpr int16_t kLeft = -2;
constexpr int16_t kRight = -1;
constexpr int16_t kCentred = 1;
constexpr int16_t kSystemDefault = 0;

} // namespace

int32_t TextBoxJustificationOf(int16_t justification) {
    switch (justification) {
    case kCentred:
        return kTextBoxCentred;
    case kRight:
        return kTextBoxRight;
    case kSystemDefault:
        return gRightToLeftScripts && GetSystemTextDirection() == -1 ? kTextBoxRight : kTextBoxLeft;
    case kLeft:
    default:
        return kTextBoxLeft;
    }
}

bool DrawTextInRect(const VString& text, const Rect& rect, int16_t justification, bool flag) {
    if (text.GetLength() <= 0) return false;
    // The box is built from left, top, width and height, not from the opposite corner: left 10 and
    // right 50 give a width of 40.
    const VRect box(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
    DrawStyledTextBox(nullptr, text, TextBoxJustificationOf(justification), 0, box, false,
                      IsPrintingPort(), false, nullptr, flag);
    return true;
}
