#include "forms/execution/DefaultButtonDrawing.h"

#include <kzmac/CarbonEvents.h>
#include <kzmac/MacMemory.h>
#include <kzmac/QDOffscreen.h>
#include <kzmac/QuickDraw.h>

#include <cstring>

#include "forms/definitions/DefaultButtonRedraw.h"
#include "forms/execution/ControlTrackers.h"
#include "forms/objects/FormObjectServices.h"
#include "forms/objects/VFormObject.h"
#include "looks/core/VIObj.h"
#include "toolbox/core/Ref32.h"

namespace {

constexpr uint8_t kButtonKind = 2;
constexpr uint8_t kDefaultButtonKind = 28;
// The room of the default ring and the focus around the button.
constexpr int16_t kRingRoom = 5;
// The control event of a simulated hit (a press from the keyboard).
constexpr uint32_t kSimulatedHitKind = 2;

// The kind-28 record the control belongs to, or null.
FormRecordHandle RecordOfControl(ControlRef control) {
    if (!control || !IsValidControlHandle(control)) return nullptr;
    auto record = reinterpret_cast<FormRecordHandle>(
        HandleFromRef(static_cast<uint32_t>(GetControlReference(control))));
    // Any code holding the control can set its reference: the memory manager must know it as
    // a handle before it is read.
    if (!record) return nullptr;
    const Size size = GetHandleSize(reinterpret_cast<Handle>(record));
    if (MemError() != noErr || size < kActiveObjectRecordFixedSize || !*record) return nullptr;
    if ((*record)->type != kActiveObjectRecordType) return nullptr;
    const ActiveObjectRecord* r = RecordAs<ActiveObjectRecord>(record);
    if (r->displayKind != kDefaultButtonKind) return nullptr;
    if (FromRef32(r->controlRef) != static_cast<void*>(control)) return nullptr;
    return record;
}

// The default ring shows unless another button is the entry context's current object.
bool ShowsDefaultRing(FormRecordHandle record, VFormObject* object) {
    if (!object) return true;
    FormRecordHandle current = FormObjectContexts().GetCurrentEntryRecord(object->GetFormContext());
    if (!current || !*current || current == record) return true;
    if ((*current)->type != kActiveObjectRecordType) return true;
    const uint8_t kind = RecordAs<ActiveObjectRecord>(current)->displayKind;
    return kind != kButtonKind && kind != kDefaultButtonKind;
}

void DrawButtonLook(FormRecordHandle record, const Rect& bounds) {
    auto* object = FromRef32As<VFormObject>((*record)->runtimeObject);
    VIObj descriptor =
        object ? VIObj::VIObjFromFormObject(object) : VIObj::VIObjFromLayoutObject(record);
    descriptor.fBounds = bounds;
    descriptor.fWidth = int16_t(bounds.right - bounds.left);
    descriptor.fHeight = int16_t(bounds.bottom - bounds.top);
    if (ShowsDefaultRing(record, object))
        descriptor.fFlags |= kVIFlagDefaultButton;
    else
        descriptor.fFlags &= uint8_t(~kVIFlagDefaultButton);
    PenNormal();
    descriptor.Draw(kVIModeFromWindow, nullptr);
}

// The block's world when it is a live world of the room's size, else a new one (the old one
// disposed); null when none can be made.
GWorldPtr WorldForRoom(Handle block, const Rect& room) {
    uint32_t ref = 0;
    std::memcpy(&ref, *block + kRedrawBlockWorld, sizeof ref);
    auto* world = static_cast<GWorldPtr>(FromRef32(ref));
    if (world && GetGWorldPixMap(world)) {
        Rect bounds{0, 0, 0, 0};
        GetPortBounds(world, &bounds);
        if (bounds.top == room.top && bounds.left == room.left && bounds.bottom == room.bottom &&
            bounds.right == room.right)
            return world;
        DisposeGWorld(world);
    }
    world = nullptr;
    if (NewGWorld(&world, 32, &room, nullptr, nullptr, 0) != noErr) world = nullptr;
    ref = world ? ToRef32(world) : 0;
    std::memcpy(*block + kRedrawBlockWorld, &ref, sizeof ref);
    return world;
}

// The control's block, made (cleared) and stored in its property when it has none.
Handle BlockOfControl(ControlRef control) {
    if (Handle block = RedrawBlockOf(control)) return block;
    Handle block = NewHandleClear(kRedrawBlockSize);
    if (!block) return nullptr;
    const uint32_t ref = ToRef32(block);
    if (SetControlProperty(control, kRedrawRequestCreator, kRedrawRequestTag, sizeof ref, &ref) !=
        noErr) {
        DisposeHandle(block);
        return nullptr;
    }
    return block;
}

} // namespace

bool DrawDefaultButtonControl(ControlRef control) {
    FormRecordHandle record = RecordOfControl(control);
    if (!record) return false;
    Rect bounds{0, 0, 0, 0};
    GetControlBounds(control, &bounds);
    Rect room = bounds;
    InsetRect(&room, -kRingRoom, -kRingRoom);
    CGrafPtr port = nullptr;
    GDHandle device = nullptr;
    GetGWorld(&port, &device);
    Handle block = BlockOfControl(control);
    GWorldPtr world = block ? WorldForRoom(block, room) : nullptr;
    if (!world) {
        // Without a world the button is drawn straight into the port.
        DrawButtonLook(record, bounds);
    } else {
        // The port's pixels behind the button first, so that the ring's corners show them.
        CopyBits(GetPortBitMapForCopyBits(port), GetPortBitMapForCopyBits(world), &room, &room,
                 srcCopy, nullptr);
        SetGWorld(world, nullptr);
        DrawButtonLook(record, bounds);
        SetGWorld(port, device);
        CopyBits(GetPortBitMapForCopyBits(world), GetPortBitMapForCopyBits(port), &room, &room,
                 srcCopy, nullptr);
    }
    if (block) {
        const int32_t none = 0;
        std::memcpy(*block + kRedrawBlockRequest, &none, sizeof none);
    }
    return true;
}

void DrawRequestedDefaultButtons(FormRecordHandle firstRecord) {
    for (FormRecordHandle r = firstRecord; r && *r; r = FormRecordFromRef((*r)->next)) {
        if ((*r)->type != kActiveObjectRecordType) continue;
        if (GetHandleSize(reinterpret_cast<Handle>(r)) < kActiveObjectRecordFixedSize) continue;
        const ActiveObjectRecord* a = RecordAs<ActiveObjectRecord>(r);
        if (a->displayKind != kDefaultButtonKind || !a->controlRef) continue;
        auto* control = static_cast<ControlRef>(FromRef32(a->controlRef));
        Handle block = RedrawBlockOf(control);
        if (!block) continue;
        int32_t asked = 0;
        std::memcpy(&asked, *block + kRedrawBlockRequest, sizeof asked);
        if (asked == 1) Draw1Control(control);
    }
}

OSStatus ThemedButtonDrawHandler(EventHandlerCallRef handler, EventRef event, void* data) {
    if (!event || GetEventClass(event) != kEventClassControl) return eventNotHandledErr;
    switch (GetEventKind(event)) {
    case kSimulatedHitKind:
        return noErr;
    case kEventControlDraw:
        return DefaultButtonDrawHandler(handler, event, data);
    default:
        return eventNotHandledErr;
    }
}

OSStatus DefaultButtonDrawHandler(EventHandlerCallRef, EventRef event, void*) {
    ControlRef control = nullptr;
    if (GetEventParameter(event, kEventParamDirectObject, typeControlRef, nullptr, sizeof control,
                          nullptr, &control) != noErr)
        return eventNotHandledErr;
    if (!DrawDefaultButtonControl(control)) return eventNotHandledErr;
    return noErr;
}
