/*
 * Draws look backgrounds and progress thermometers and reads emboss colours by passing VIObj
 * descriptors or colour codes to a look handler taken from gLookManager. Without a look manager,
 * the background and emboss calls fall back to IDrawingLooks, while the thermometer draws nothing.
 * A replaceable service slot supplies the current form's look for the emboss colours.
 * DrawThermometer relies on the extent, kind and flags that PrepareThermometerDescriptor puts into
 * the descriptor, so that call comes first.
 */
#include "looks/core/VI_DrawingLooks.h"

#include <kzmac/QDPorts.h>

#include <algorithm>
#include <cstring>

#include "drawing/printing/PrintJobs.h"
#include "drawing/quickdraw/StandardColors.h"
#include "looks/core/VIObj.h"
#include "looks/core/VI_Handler.h"
#include "looks/core/VI_Manager.h"
#include "toolbox/core/ServiceSlot.h"

namespace {

class DefaultCurrentForm final : public ILooksCurrentForm {};
ServiceSlot<ILooksCurrentForm, DefaultCurrentForm> gCurrentForm;

// The emboss colour codes: the shadow from look colour -3, the face from the automatic back.
constexpr FormColor kEmbossShadowCode = MakeFormColor(-3);

// fWidth and fHeight repeat what fBounds says, so the three are set together.
void SetExtent(VIObj* object, const Rect& rect) {
    object->fBounds = rect;
    object->fWidth = static_cast<int16_t>(rect.right - rect.left);
    object->fHeight = static_cast<int16_t>(rect.bottom - rect.top);
}

} // namespace

bool ILooksCurrentForm::GetCurrentFormLook(VI_Handler** handler) {
    if (handler) *handler = nullptr;
    return false;
}

void SetLooksCurrentForm(ILooksCurrentForm* form) {
    gCurrentForm.Install(form);
}

ILooksCurrentForm& LooksCurrentForm() {
    return gCurrentForm.Get();
}

void VI_DrawingLooks::DrawLookBackgroundInRect(const Rect* rect, VI_Handler* handler,
                                               WindowRef window) {
    if (!rect) return;
    VI_Handler* look = nullptr;
    // Printing is tested first: on a print job's port even an explicitly given handler is passed
    // over.
    if (gLookManager)
        look = IsPrintingPort() ? gLookManager->GetHandler(kClassicLook)
               : handler        ? handler
                                : gLookManager->GetHandler(kDefaultLookNumber);
    if (!look) {
        IDrawingLooks::DrawLookBackgroundInRect(rect, handler, window);
        return;
    }
    VIObj object;
    object.fKind = kVIKindBackground;
    SetExtent(&object, *rect);
    look->DrawObject(&object, kVIModeFromWindow, false, false);
}

void VI_DrawingLooks::PrepareThermometerDescriptor(const Rect* rect, VIObj* descriptor) {
    if (!rect || !descriptor) return;
    // The flags are added with OR, so those already set in the descriptor survive.
    descriptor->fFlags =
        static_cast<uint8_t>(descriptor->fFlags | kVIFlagRealValue | kVIFlagEnabled);
    SetExtent(descriptor, *rect);
    descriptor->fKind = kVIKindThermometer;
    descriptor->fForeColor = FormColor::kAutomaticFore;
    descriptor->fBackColor = FormColor::kAutomaticBack;
    descriptor->fReserved = 0;
}

void VI_DrawingLooks::DrawThermometer(VIObj* descriptor, double minimum, double maximum,
                                      double step, double value, int16_t option,
                                      ConstStr255Param title) {
    if (!descriptor) return;
    // Holds the longer side: a bar 200 wide and 16 high gives 200.
    descriptor->fReserved = std::max(descriptor->fWidth, descriptor->fHeight);
    descriptor->fRealValue = value;
    RGBForeColor(&GetStandardColor(StandardColor::kFrameBlack));
    RGBBackColor(&GetStandardColor(StandardColor::kFaceGray));
    VIRangeRecord range{};
    range.fMinimum = minimum;
    range.fMaximum = maximum;
    range.fStep = step;
    range.fOptions = option;
    // The cut leaves room for the length byte: a title of 40 characters is stored as 31. A null
    // title gives an empty format.
    const uint8_t length = title ? std::min<uint8_t>(title[0], sizeof range.fFormat - 1) : 0;
    range.fFormat[0] = length;
    if (length) std::memcpy(range.fFormat + 1, title + 1, length);
    const VIRangeRecord* saved = descriptor->fRangeRecord;
    // The range is a local of this call, so the descriptor's pointer must be put back before
    // returning, even when there is no look to draw with.
    descriptor->fRangeRecord = &range;
    VI_Handler* current = gLookManager ? gLookManager->GetCurrent() : nullptr;
    if (current) {
        SetLookColors(FormColor::kAutomaticFore, FormColor::kAutomaticBack, current, false);
        descriptor->Draw(kVIModeFromWindow, current);
    }
    descriptor->fRangeRecord = saved;
}

void VI_DrawingLooks::GetEmbossColors(RGBColor* face, RGBColor* shadow) {
    VI_Handler* handler = nullptr;
    if (!gLookManager || !LooksCurrentForm().GetCurrentFormLook(&handler)) {
        IDrawingLooks::GetEmbossColors(face, shadow);
        return;
    }
    if (!handler) handler = gLookManager->GetHandler(kDefaultLookNumber);
    // SetLookColors works on the port itself, so the port's colours are saved, overwritten, read
    // back as the results and then restored.
    RGBColor fore, back;
    GetForeColor(&fore);
    GetBackColor(&back);
    SetLookColors(kEmbossShadowCode, FormColor::kAutomaticBack, handler, false);
    if (shadow) GetForeColor(shadow);
    if (face) GetBackColor(face);
    RGBForeColor(&fore);
    RGBBackColor(&back);
}
