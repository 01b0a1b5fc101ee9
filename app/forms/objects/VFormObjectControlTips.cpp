// The help tip of a field or active object: its text from the record's three tip ids, shown at
// the object's bounds while the mouse is over the object's window.
#include <kzmac/MacMemory.h>
#include <kzmac/MacWindows.h>
#include <kzmac/QuickDraw.h>

#include <algorithm>
#include <cstring>

#include "forms/definitions/LabelReferences.h"
#include "forms/objects/FormObjectServices.h"
#include "forms/objects/VFormObject_Control.h"
#include "shell/windows/HelpTips.h"

namespace {

// A tip holds at most 255 characters.
constexpr int32_t kTipRoom = 256;

// Merges the field and variable references of the text through the context (the text is left
// as it was when that cannot be done).
void MergeTipReferences(VFormContext* context, Str255 text) {
    Handle h = NewHandle(text[0]);
    if (!h) return;
    std::memcpy(*h, text + 1, text[0]);
    if (FormObjectContexts().MergeReferences(context, h)) {
        const int32_t length = std::min<int32_t>(GetHandleSize(h), 255);
        text[0] = uint8_t(length);
        std::memcpy(text + 1, *h, size_t(length));
    }
    DisposeHandle(h);
}

} // namespace

bool VFormObject_Control::MouseIsOverWindow(WindowRef window, Point* mouse) {
    if (!window) return false;
    *mouse = Point{0, 0};
    GetGlobalMouse(mouse);
    WindowRef under = nullptr;
    FindWindow(*mouse, &under);
    return under == window;
}

void VFormObject_Control::ShowHelpTip(int32_t row) {
    if (!IsField() && !IsActive()) return;
    WindowRef window = FormObjectContexts().GetWindowRef(fContext);
    Point mouse{0, 0};
    if (!MouseIsOverWindow(window, &mouse)) return;
    int16_t ids[3];
    std::memcpy(ids,
                IsField() ? RecordAs<FieldRecord>(fRecord)->helpTips
                          : RecordAs<ActiveObjectRecord>(fRecord)->helpTips,
                sizeof ids);
    Str255 text = {0};
    if (!GetTipTextForObject(ids[0], ids[1], ids[2], text, kTipRoom)) return;
    // A tip table entry may name a string list item.
    if (text[0] > 1 && text[1] == ':') ResolveIndexedStringReference(text);
    if (text[0] != 0) MergeTipReferences(fContext, text);
    if (text[0] == 0) return;
    Rect bounds{0, 0, 0, 0};
    GetBoundsInWindow(&bounds, row);
    // The tip's hot rectangle is in global coordinates.
    GrafPtr saved = nullptr;
    GetPort(&saved);
    SetPort(GetWindowPort(window));
    Point topLeft{bounds.top, bounds.left};
    Point bottomRight{bounds.bottom, bounds.right};
    LocalToGlobal(&topLeft);
    LocalToGlobal(&bottomRight);
    SetPort(saved);
    ::ShowHelpTip(text, Rect{topLeft.v, topLeft.h, bottomRight.v, bottomRight.h}, 0, 0);
}
