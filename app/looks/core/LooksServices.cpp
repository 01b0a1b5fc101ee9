/*
 * Supplies the neutral answers the looks get when no higher layer has installed its services, and
 * holds the slots through which those services are reached. The base classes carry the defaults,
 * so an implementation overrides just what it can answer and inherits the rest. Form-object
 * defaults mostly report nothing there, whereas the resource defaults can really draw and measure
 * colour icons. Callers go through LooksFormObjects and LooksResources at each use.
 */
#include "looks/core/LooksServices.h"

#include <kzmac/TextEncodingConverter.h>

#include <cstring>

#include "drawing/quickdraw/ColorIconDrawing.h"
#include "toolbox/core/ServiceSlot.h"

void ILooksFormObjects::GetBoundsInWindow(VFormObject*, Rect* bounds) {
    *bounds = Rect{};
}
FormRecordHandle ILooksFormObjects::GetRecord(VFormObject*) {
    return nullptr;
}
VFormContext* ILooksFormObjects::GetFormContext(VFormObject*) {
    return nullptr;
}
VIntlMgr* ILooksFormObjects::GetIntlMgr(VFormObject*) {
    return nullptr;
}
// The application's encoding stands in for the object's own, so text can still be interpreted
// without a form runtime.
TextEncoding ILooksFormObjects::GetTextEncoding(VFormObject*) {
    return GetApplicationTextEncoding();
}
bool ILooksFormObjects::DataSourceExists(VFormObject*) {
    return false;
}
bool ILooksFormObjects::HasFocus(VFormObject*) {
    return false;
}
bool ILooksFormObjects::IsDesignatedObject(VFormObject*) {
    return false;
}
int32_t ILooksFormObjects::GetValueAsLong(VFormObject*) {
    return 0;
}
bool ILooksFormObjects::GetValueAsBoolean(VFormObject*) {
    return false;
}
bool ILooksFormObjects::GetValue(VFormObject*, ValueCell* cell) {
    // The whole cell is cleared before the kind is set, so a caller that ignores the false result
    // finds no stale handle or flag in it.
    std::memset(cell, 0, sizeof *cell);
    cell->fType = ValueKind::kUndefined;
    return false;
}
Handle ILooksFormObjects::GetExtendedProperties(VFormObject*) {
    return nullptr;
}
// -1 rather than 0 marks the absence of a field type.
int16_t ILooksFormObjects::GetFieldType(VFormObject*) {
    return -1;
}
FormEventMask ILooksFormObjects::GetEventMask(VFormObject*) {
    return FormEventMask{{0, 0}};
}
void ILooksFormObjects::InvalidateIfVisible(VFormObject*) {}
void ILooksFormObjects::SetHidden(VFormObject*, bool, bool) {}
VI_BevelInfoBlock* ILooksFormObjects::GetBevelInfoBlock(VFormObject*) {
    return nullptr;
}
bool ILooksFormObjects::IsComboBox(VFormObject*) {
    return false;
}
void ILooksFormObjects::GetDisplayFormat(VFormObject*, Str255 format) {
    format[0] = 0;
}
VCachedBitmap* ILooksFormObjects::GetResBitmap(int16_t) {
    return nullptr;
}
VCachedBitmap* ILooksFormObjects::NewCachedBitmap(PicHandle, Handle) {
    return nullptr;
}
void ILooksFormObjects::DrawTextInRect(const uint8_t*, int32_t, const Rect&, int16_t, VIntlMgr*) {}
WindowRef ILooksFormObjects::GetWindow(VFormContext*) {
    return nullptr;
}
bool ILooksFormObjects::IsInActiveWindow(VFormContext*) {
    return false;
}
void ILooksFormObjects::DrawArea(VFormContext*, const Rect&) {}
bool ILooksFormObjects::ReadObjectBoundVariable(FormRecordHandle, ValueCell* cell) {
    std::memset(cell, 0, sizeof *cell);
    cell->fType = ValueKind::kUndefined;
    return false;
}
bool ILooksFormObjects::ReadObjectEnabledArray(FormRecordHandle, ValueCell* cell) {
    std::memset(cell, 0, sizeof *cell);
    cell->fType = ValueKind::kUndefined;
    return false;
}
// The one default of this class that answers true: without an implementation, an element counts as
// set.
bool ILooksFormObjects::GetBooleanArrayElement(const ValueCell&, int32_t) {
    return true;
}
// The text, length and icon outputs are cleared, but the value cell and kind are left unwritten; a
// caller must not read those two after false.
bool ILooksFormObjects::GetObjectArrayElement(FormRecordHandle, int32_t, ValueCell*, ValueKind*,
                                              const uint8_t** text, int32_t* length,
                                              int32_t* icon) {
    *text = nullptr;
    *length = 0;
    *icon = 0;
    return false;
}
// Resets the cell without releasing a handle it may hold; releasing is up to an installed
// implementation.
void ILooksFormObjects::DisposeValueCell(ValueCell* cell) {
    std::memset(cell, 0, sizeof *cell);
    cell->fType = ValueKind::kUndefined;
}

void ILooksResources::ResolveIndexedStringReference(uint8_t*) {}

namespace {

// The application's colour icon of the number, drawn at the rectangle's top-left (centred in
// it when asked); nothing without one.
void PlotApplicationColorIcon(int16_t icon, const Rect& rect, bool dimmed, bool centred) {
    // GetCIcon makes a new copy at each call, so every path past the null test must reach
    // DisposeCIcon.
    CIconHandle handle = GetCIcon(icon);
    if (!handle) return;
    Rect target = rect;
    // Centring moves the top-left by half the spare room: a 32-wide icon in a rectangle from 0 to
    // 100 starts at 34. An icon larger than the rectangle hangs over on both sides: in one from 0
    // to 16 it starts at -8. Right and bottom keep the rectangle's values.
    if (centred && *handle) {
        const Rect& b = (*handle)->iconPMap.bounds;
        const int16_t w = int16_t(b.right - b.left), h = int16_t(b.bottom - b.top);
        target.left = int16_t(rect.left + (rect.right - rect.left - w) / 2);
        target.top = int16_t(rect.top + (rect.bottom - rect.top - h) / 2);
    }
    if (dimmed)
        DrawDisabledColorIcon(&target, handle);
    else
        DrawBitmapRecord(&target, handle);
    DisposeCIcon(handle);
}

} // namespace

void ILooksResources::DrawIcon(int16_t icon, const Rect& rect, bool dimmed, bool centred) {
    PlotApplicationColorIcon(icon, rect, dimmed, centred);
}
// The last argument is ignored here, and the icon is drawn undimmed.
void ILooksResources::DrawIconWithMode(int16_t icon, const Rect& rect, bool centred, int16_t) {
    PlotApplicationColorIcon(icon, rect, false, centred);
}
// False leaves bounds untouched. A handle whose master pointer is null still answers true, with an
// empty rectangle, so true alone does not promise a positive size.
bool ILooksResources::GetIconBounds(int16_t icon, Rect* bounds) {
    CIconHandle handle = GetCIcon(icon);
    if (!handle) return false;
    *bounds = *handle ? (*handle)->iconPMap.bounds : Rect{};
    DisposeCIcon(handle);
    return true;
}
bool ILooksResources::HListIsValid(int32_t) {
    return false;
}
void ILooksResources::HListUpdateRows(int32_t) {}
// Count and current are zeroed, so a loop over the rows ends at once even if the result is not
// checked.
bool ILooksResources::HListGetInfo(int32_t, int32_t* count, int32_t* current) {
    *count = 0;
    *current = 0;
    return false;
}
// The item is not written; its contents mean nothing after false.
bool ILooksResources::HListGetItem(int32_t, int32_t, LooksHListItem*) {
    return false;
}
void ILooksResources::GetIconOrPictureSize(int32_t, int16_t* height, int16_t* width) {
    *height = 0;
    *width = 0;
}
void ILooksResources::DrawIconOrPicture(int32_t, const Rect&, bool, bool) {}

namespace {

// Empty on purpose: these two give the slots a concrete object whose answers are the base class
// defaults.
class DefaultFormObjects final : public ILooksFormObjects {};
class DefaultResources final : public ILooksResources {};

// What the higher layers installed, and the defaults that answer without them.
struct LooksServiceSlots {
    ServiceSlot<ILooksFormObjects, DefaultFormObjects> formObjects;
    ServiceSlot<ILooksResources, DefaultResources> resources;
};
LooksServiceSlots gServices;

} // namespace

// The slot is given a bare pointer to an object the caller made.
void SetLooksFormObjects(ILooksFormObjects* services) {
    gServices.formObjects.Install(services);
}
// Returns a reference, so callers need no null test before using the service.
ILooksFormObjects& LooksFormObjects() {
    return gServices.formObjects.Get();
}
void SetLooksResources(ILooksResources* services) {
    gServices.resources.Install(services);
}
ILooksResources& LooksResources() {
    return gServices.resources.Get();
}
