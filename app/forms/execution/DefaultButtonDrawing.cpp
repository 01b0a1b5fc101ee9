#include "forms/execution/DefaultButtonDrawing.h"

#include <kzmac/CarbonEvents.h>
#include <kzmac/MacMemory.h>
#include <kzmac/QDOffscreen.h>
#include <kzmac/QuickDraw.h>

#include <cstring>

#include "forms/definitions/DefaultButtonRedraw.h"
#include "forms/execution/ControlTrackers.h"
#include "forms/execution/TextAreaScrolling.h"
#include "forms/execution/VFormContext.h"
#include "forms/objects/FormObjectServices.h"
#include "forms/objects/VFormObject.h"
#include "forms/objects/VFormScroller.h"
#include "looks/core/VIObj.h"
#include "looks/core/VI_Handler.h"
#include "looks/core/VI_Manager.h"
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

uint32_t LoadRef(Handle block, int32_t offset) {
    uint32_t ref = 0;
    std::memcpy(&ref, *block + offset, sizeof ref);
    return ref;
}

void StoreRef(Handle block, int32_t offset, uint32_t ref) {
    std::memcpy(*block + offset, &ref, sizeof ref);
}

int32_t LoadFlag(Handle block, int32_t offset) {
    int32_t flag = 0;
    std::memcpy(&flag, *block + offset, sizeof flag);
    return flag;
}

void StoreFlag(Handle block, int32_t offset, int32_t flag) {
    std::memcpy(*block + offset, &flag, sizeof flag);
}

// The block's world when it names a live offscreen world, else null: any code holding the
// control can set the property, so a slot naming anything else is never disposed.
GWorldPtr LiveWorldOf(Handle block) {
    auto* world = static_cast<GWorldPtr>(FromRef32(LoadRef(block, kRedrawBlockWorld)));
    return world && GetGWorldPixMap(world) ? world : nullptr;
}

bool SameRect(const Rect& a, const Rect& b) {
    return a.top == b.top && a.left == b.left && a.bottom == b.bottom && a.right == b.right;
}

bool WorldCovers(GWorldPtr world, const Rect& room) {
    Rect bounds{0, 0, 0, 0};
    GetPortBounds(world, &bounds);
    return SameRect(bounds, room);
}

// The depth of the port's pixels: a world's own, 32 for a window's.
int16_t PortDepth(CGrafPtr port) {
    PixMapHandle pixels = GetGWorldPixMap(port);
    const int16_t depth = pixels ? GetPixDepth(pixels) : 0;
    return depth > 0 ? depth : 32;
}

// The port's top-left corner, as the block keeps it: vertical, horizontal.
void StorePortOrigin(Handle block, CGrafPtr port) {
    Rect bounds{0, 0, 0, 0};
    GetPortBounds(port, &bounds);
    const int16_t origin[2] = {bounds.top, bounds.left};
    std::memcpy(*block + kRedrawBlockOrigin, origin, sizeof origin);
}

// A new world of the room holding the port's pixels there (the old live world disposed), its
// port origin kept with it; null, and the slot cleared, when none can be made.
GWorldPtr CaptureBackground(Handle block, const Rect& room, CGrafPtr port) {
    if (GWorldPtr old = LiveWorldOf(block)) DisposeGWorld(old);
    GWorldPtr world = nullptr;
    if (NewGWorld(&world, PortDepth(port), &room, nullptr, nullptr, 0) != noErr) world = nullptr;
    StoreRef(block, kRedrawBlockWorld, world ? ToRef32(world) : 0);
    if (!world) return nullptr;
    CopyBits(GetPortBitMapForCopyBits(port), GetPortBitMapForCopyBits(world), &room, &room, srcCopy,
             nullptr);
    StorePortOrigin(block, port);
    return world;
}

// Paints the kept background back onto the port, leaving out the block's visible scroll bars.
void PaintBackground(Handle block, GWorldPtr world, const Rect& room, CGrafPtr port) {
    RgnHandle saved = NewRgn();
    RgnHandle clip = NewRgn();
    RgnHandle bar = NewRgn();
    if (saved && clip && bar) {
        GetClip(saved);
        CopyRgn(saved, clip);
        for (int32_t offset : {kRedrawBlockVerticalBar, kRedrawBlockHorizontalBar}) {
            auto* control = static_cast<ControlRef>(FromRef32(LoadRef(block, offset)));
            if (!control || !IsValidControlHandle(control) || !IsControlVisible(control)) continue;
            Rect bounds{0, 0, 0, 0};
            GetControlBounds(control, &bounds);
            RectRgn(bar, &bounds);
            DiffRgn(clip, bar, clip);
        }
        SetClip(clip);
    }
    CopyBits(GetPortBitMapForCopyBits(world), GetPortBitMapForCopyBits(port), &room, &room, srcCopy,
             nullptr);
    if (saved && clip && bar) SetClip(saved);
    if (bar) DisposeRgn(bar);
    if (clip) DisposeRgn(clip);
    if (saved) DisposeRgn(saved);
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

Rect DefaultButtonBackgroundBounds(const Rect& bounds) {
    Rect room = bounds;
    InsetRect(&room, -kRingRoom, -kRingRoom);
    return room;
}

bool DrawDefaultButtonControl(ControlRef control) {
    FormRecordHandle record = RecordOfControl(control);
    if (!record) return false;
    Rect bounds{0, 0, 0, 0};
    GetControlBounds(control, &bounds);
    const Rect room = DefaultButtonBackgroundBounds(bounds);
    CGrafPtr port = nullptr;
    GDHandle device = nullptr;
    GetGWorld(&port, &device);
    Handle block = BlockOfControl(control);
    if (!block) {
        DrawButtonLook(record, bounds);
        return true;
    }
    GWorldPtr world = LiveWorldOf(block);
    const bool kept = world && WorldCovers(world, room);
    // A kept background is drawn with the port origin it was taken with.
    const bool ownPort = port == GetWindowPort(GetControlOwner(control));
    Rect portBounds{0, 0, 0, 0};
    GetPortBounds(port, &portBounds);
    bool moved = false;
    if (kept && ownPort) {
        int16_t origin[2] = {0, 0};
        std::memcpy(origin, *block + kRedrawBlockOrigin, sizeof origin);
        if (origin[0] != portBounds.top || origin[1] != portBounds.left) {
            SetOrigin(origin[1], origin[0]);
            moved = true;
        }
    }
    if (kept) {
        // The background under the button painted back first, so that the ring's corners
        // show it and not an earlier drawing of the button.
        if (world != port) PaintBackground(block, world, room, port);
    } else {
        // No background kept for this size yet: the port's pixels behind the button are it.
        CaptureBackground(block, room, port);
    }
    DrawButtonLook(record, bounds);
    if (moved) SetOrigin(portBounds.left, portBounds.top);
    StoreFlag(block, kRedrawBlockRequest, 0);
    return true;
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

namespace {

// A background kept and still good: a live world of the button's room, the button not moved
// and no redraw asked for since it was taken.
bool BackgroundKept(Handle block, ControlRef control) {
    GWorldPtr world = LiveWorldOf(block);
    if (!world) return false;
    if (LoadFlag(block, kRedrawBlockRequest) != 0 || LoadFlag(block, kRedrawBlockRectGiven) != 0)
        return false;
    Rect bounds{0, 0, 0, 0};
    GetControlBounds(control, &bounds);
    return WorldCovers(world, DefaultButtonBackgroundBounds(bounds));
}

void RefreshButtonBackground(VFormContext* context, FormRecordHandle record, ControlRef control,
                             CGrafPtr port) {
    const bool offscreen = GetWindowPort(GetControlOwner(control)) != port;
    // A property naming no live block of the full size is left alone: a new block replaces it.
    Handle block = RedrawBlockOf(control);
    if (block && BackgroundKept(block, control)) return;
    const bool made = !block;
    if (made) {
        block = NewHandleClear(kRedrawBlockSize);
        if (!block) return;
    }
    GWorldPtr world = LiveWorldOf(block);
    if (world && !offscreen) {
        DisposeGWorld(world);
        world = nullptr;
        StoreRef(block, kRedrawBlockWorld, 0);
    }
    VFormScroller* scroller = context->GetScroller();
    ControlRef vertical = scroller ? scroller->GetVerticalControl() : nullptr;
    ControlRef horizontal = scroller ? scroller->GetHorizontalControl() : nullptr;
    StoreRef(block, kRedrawBlockVerticalBar, vertical ? ToRef32(vertical) : 0);
    StoreRef(block, kRedrawBlockHorizontalBar, horizontal ? ToRef32(horizontal) : 0);
    if (!offscreen) StorePortOrigin(block, port);
    // A moved button's background is taken where it goes.
    const bool moved = LoadFlag(block, kRedrawBlockRectGiven) != 0;
    Rect bounds{0, 0, 0, 0};
    if (moved) {
        int16_t rect[4] = {0, 0, 0, 0};
        std::memcpy(rect, *block + kRedrawBlockRect, sizeof rect);
        bounds = Rect{rect[0], rect[1], rect[2], rect[3]};
    } else {
        GetControlBounds(control, &bounds);
    }
    const Rect room = DefaultButtonBackgroundBounds(bounds);
    if (!offscreen) {
        world = CaptureBackground(block, room, port);
    } else if (world) {
        // Drawing offscreen: the kept world takes the pixels of the port drawn into.
        CopyBits(GetPortBitMapForCopyBits(port), GetPortBitMapForCopyBits(world), &room, &room,
                 srcCopy, nullptr);
    }
    if (moved) {
        MoveControl(control, bounds.left, bounds.top);
        StoreFlag(block, kRedrawBlockRectGiven, 0);
    }
    const uint32_t ref = ToRef32(block);
    if (SetControlProperty(control, kRedrawRequestCreator, kRedrawRequestTag, sizeof ref, &ref) !=
        noErr) {
        if (made) {
            if (GWorldPtr kept = LiveWorldOf(block)) DisposeGWorld(kept);
            DisposeHandle(block);
        }
        return;
    }
    const ActiveObjectRecord* a = RecordAs<ActiveObjectRecord>(record);
    ControlFontStyleRec style{};
    style.flags = kControlUseFontMask | kControlUseSizeMask | kControlUseFaceMask;
    style.font = a->fontNumber;
    style.size = a->fontSize;
    style.style = a->face;
    SetControlFontStyle(control, &style);
    Str255 title{};
    Str255 shown{};
    if (auto* object = FromRef32As<VFormObject>((*record)->runtimeObject)) object->GetTitle(title);
    GetControlTitle(control, shown);
    if (std::memcmp(title, shown, size_t{title[0]} + 1) != 0)
        SetControlTitle(control, title); // draws the button again
    else
        Draw1Control(control);
}

} // namespace

void RefreshThemeButtonBackgrounds(VFormContext* context) {
    if (!context) return;
    CGrafPtr port = nullptr;
    GDHandle device = nullptr;
    GetGWorld(&port, &device);
    if (!port) return;
    for (FormRecordHandle r = context->GetPageObjects(); r && *r;
         r = FormRecordFromRef((*r)->next)) {
        if ((*r)->type != kActiveObjectRecordType) continue;
        if (GetHandleSize(reinterpret_cast<Handle>(r)) < kActiveObjectRecordFixedSize) continue;
        const ActiveObjectRecord* a = RecordAs<ActiveObjectRecord>(r);
        if (a->displayKind != kDefaultButtonKind || !a->controlRef) continue;
        // The push button exists in the theme look only.
        if (GetLookNumber(FromRef32As<VI_Handler>(a->lookHandler)) != kThemeLook) continue;
        auto* control = static_cast<ControlRef>(FromRef32(a->controlRef));
        if (RecordOfControl(control) != r || !IsControlVisible(control)) continue;
        RefreshButtonBackground(context, r, control, port);
    }
    if (WindowRef window = context->GetWindowRef())
        RedrawObjectControls(window, int16_t(context->GetCurrentPage()));
}
