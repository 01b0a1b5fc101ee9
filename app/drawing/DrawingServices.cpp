/*
 * Holds the two service slots through which drawing reaches the control looks and the form
 * objects, and the default behaviour of both interfaces. The setters put an implementation in its
 * slot and the getters answer with the one now serving. The base class methods are the defaults,
 * so an installed class that overrides only some of them inherits the rest.
 */
#include "drawing/DrawingServices.h"

#include <kzmac/QDPorts.h>

#include "drawing/pictures/PictureResources.h"
#include "drawing/quickdraw/StandardColors.h"
#include "toolbox/core/ServiceSlot.h"

namespace {

// The interfaces have protected destructors, so a default object needs a derived class; these two
// add nothing.
class DefaultLooks final : public IDrawingLooks {};
class DefaultFormObjects final : public IDrawingFormObjects {};

// What the higher layers installed, and the defaults that answer without them.
struct DrawingServiceSlots {
    ServiceSlot<IDrawingLooks, DefaultLooks> looks;
    ServiceSlot<IDrawingFormObjects, DefaultFormObjects> formObjects;
};
DrawingServiceSlots gServices;

} // namespace

void IDrawingLooks::DrawLookBackgroundInRect(const Rect* rect, VI_Handler*, WindowRef) {
    if (!rect) return;
    // The port's foreground colour is saved and put back, so the caller's later drawing keeps its
    // colour.
    RGBColor fore;
    GetForeColor(&fore);
    RGBForeColor(&GetStandardColor(StandardColor::kFaceGray));
    PaintRect(rect);
    RGBForeColor(&fore);
}

void IDrawingLooks::PrepareThermometerDescriptor(const Rect*, VIObj*) {}
void IDrawingLooks::DrawThermometer(VIObj*, double, double, double, double, int16_t,
                                    ConstStr255Param) {}

void IDrawingLooks::GetEmbossColors(RGBColor* face, RGBColor* shadow) {
    // Either pointer may be null when the caller wants only one colour.
    if (face) *face = GetStandardColor(StandardColor::kFaceGray);
    if (shadow) *shadow = GetStandardColor(StandardColor::kShadowGray);
}

bool IDrawingLooks::MakeLookManager() {
    return true;
}
void IDrawingLooks::DeleteLookManager() {}
void IDrawingLooks::SetCurrentLook(int16_t) {}

void SetDrawingLooks(IDrawingLooks* looks) {
    gServices.looks.Install(looks);
}

IDrawingLooks& DrawingLooks() {
    return gServices.looks.Get();
}

PicHandle IDrawingFormObjects::GetCachedPicture(int16_t id, ConstStr255Param name) {
    // Nothing is counted here, which is why the release below has nothing to undo.
    return GetPictureResource(id, name);
}

void IDrawingFormObjects::ReleaseCachedPicture(int16_t, PicHandle) {}

int32_t IDrawingFormObjects::PurgePictures(int32_t) {
    // Answers 0 because no memory was freed.
    return 0;
}

bool IDrawingFormObjects::DrawTiledCachedBitmap(PicHandle, const Rect*, int16_t, int16_t, bool,
                                                int32_t) {
    return false;
}

void SetDrawingFormObjects(IDrawingFormObjects* objects) {
    gServices.formObjects.Install(objects);
}

IDrawingFormObjects& DrawingFormObjects() {
    return gServices.formObjects.Get();
}
