/*
 * Follows a Drag Manager drag across the frames under the mouse and reads and adds the data it
 * carries. A drag passes from BeginDrag through DragMoved to EndDrag; frames learn through
 * DragHookA that it entered, moved or left, and through DragHookB that it was dropped. The scrap
 * keeps no drag reference of its own but asks its dragger at each call. Whether a target takes the
 * drag is settled in Accepts, from the kind bits and the source's properties.
 */
#include "ui/VDragDropDragger.h"

#include <kzmac/MacMemory.h>

#include "drawing/painters/VPainter.h"
#include "toolbox/core/VMemoryMgr.h"
#include "toolbox/core/VUniString.h"
#include "ui/VDragDropProperties.h"
#include "ui/VFrame.h"

DragRef VDragScrap::Drag() const {
    return fDragger ? fDragger->GetDragRef() : nullptr;
}

// Items are numbered from 1. An item whose calls fail is passed over, and size is written only
// when an item is found, so callers start it at 0.
DragItemRef VDragScrap::ItemWith(FourCharCode type, Size* size) const {
    DragRef drag = Drag();
    uint16_t items = 0;
    if (!drag || CountDragItems(drag, &items) != noErr) return 0;
    for (uint16_t i = 1; i <= items; ++i) {
        DragItemRef item = 0;
        Size found = 0;
        if (GetDragItemReferenceNumber(drag, i, &item) == noErr &&
            GetFlavorDataSize(drag, item, type, &found) == noErr) {
            *size = found;
            return item;
        }
    }
    return 0;
}

int32_t VDragScrap::CountFlavorTypes() {
    DragRef drag = Drag();
    uint16_t items = 0;
    if (!drag || CountDragItems(drag, &items) != noErr) return 0;
    int32_t count = 0;
    for (uint16_t i = 1; i <= items; ++i) {
        DragItemRef item = 0;
        uint16_t flavors = 0;
        if (GetDragItemReferenceNumber(drag, i, &item) == noErr &&
            CountDragItemFlavors(drag, item, &flavors) == noErr)
            count += flavors;
    }
    return count;
}

bool VDragScrap::AddFlavor(FourCharCode type, const void* data, int32_t size) {
    DragRef drag = Drag();
    return drag && AddDragItemFlavor(drag, fItem, type, data, size, 0) == noErr;
}

int32_t VDragScrap::UpdateAvailability() {
    return CountFlavorTypes();
}

bool VDragScrap::HasFlavor(FourCharCode type) {
    Size size = 0;
    return ItemWith(type, &size) != 0;
}

int32_t VDragScrap::GetFlavorSize(FourCharCode type) {
    Size size = 0;
    // A missing type, an empty flavour and a size above INT32_MAX all answer 0; HasFlavor tells
    // the first from the others.
    if (!ItemWith(type, &size) || size > INT32_MAX) return 0;
    return static_cast<int32_t>(size);
}

Handle VDragScrap::GetFlavorData(FourCharCode type) {
    Size size = 0;
    const DragItemRef item = ItemWith(type, &size);
    if (!item || size > INT32_MAX) return nullptr;
    Handle h = ::NewHandle(size);
    if (!h) return nullptr;
    HLock(h);
    Size read = size;
    // The :: reaches the Drag Manager's function, which the method's own name hides. The handle is
    // locked so that *h stays put while it is filled.
    const OSErr err = ::GetFlavorData(Drag(), item, type, *h, &read, 0);
    HUnlock(h);
    if (err != noErr || read != size) {
        ::DisposeHandle(h);
        return nullptr;
    }
    return gMemoryMgr->AdoptSystemHandle(h, 0);
}

bool VDragScrap::PutFlavor(FourCharCode type, const void* data, int32_t size) {
    return AddFlavor(type, data, size);
}

// fProperties stays null here, which makes Accepts turn to the source frame's properties.
VDragDropDragger::VDragDropDragger(VFrame* source, const VClic& click, int32_t kindBits)
    : VDragger(source, click), fKindBits(kindBits) {
    SetDragKind(kDragKindDragManager);
}

VDragDropDragger::VDragDropDragger(DragRef drag) : fKindBits(kDropKindOutside) {
    SetDragKind(kDragKindDragManager);
    SetDragRef(drag, false);
    fProperties = new VDragDropProperties;
    if (fProperties) {
        VStr<32> name;
        name.FromUniCString(kDragDropScrapName);
        fProperties->AddEntry(true, false, name);
    }
}

VDragDropDragger::~VDragDropDragger() {
    delete fScrap;
    delete fProperties;
}

void VDragDropDragger::BeginDrag(DragDropInfo& info) {
    if (fOwnFeedback) SetDragCursor(kDragDropCursor);
    LocateTarget();
    if (fTarget) fTarget->DragHookA(this, VPoint(fTargetH, fTargetV), kDragStateEntered, info);
}

void VDragDropDragger::DragMoved(VFrame* previousTarget, VFrame* newTarget, int32_t dh, int32_t dv,
                                 DragDropInfo& info) {
    // Erased before fRegion moves: the inverting pen must retrace the outline at its old place, or
    // a trace stays on screen.
    ShowFeedback(true);
    const VPoint current(fTargetH, fTargetV);
    // The same frame with the mouse outside the hilite region takes the other branch, so it hears
    // left and then entered.
    if (previousTarget && previousTarget == newTarget &&
        fHiliteRegion.ContainsPoint(CurrentPoint())) {
        newTarget->DragHookA(this, current, kDragStateMoved, info);
    } else {
        if (previousTarget)
            previousTarget->DragHookA(this, LocalTo(previousTarget, PreviousPoint()),
                                      kDragStateLeft, info);
        // The hook just called may have removed the new frame, so it is checked before it is told
        // anything.
        if (newTarget && !IsLiveFrame(newTarget)) newTarget = nullptr;
        if (newTarget) newTarget->DragHookA(this, current, kDragStateEntered, info);
    }
    if (fRegion)
        fRegion->SetPosTo(static_cast<int32_t>(int64_t{fRegion->GetLeft()} + dh),
                          static_cast<int32_t>(int64_t{fRegion->GetTop()} + dv));
    ShowFeedback(false);
}

void VDragDropDragger::EndDrag(VFrame* target, DragDropInfo& info) {
    if (!target) return;
    const VPoint local = LocalTo(target, CurrentPoint());
    target->DragHookA(this, local, kDragStateLeft, info);
    // The hook for leaving may have removed the target; the drop then goes nowhere.
    if (IsLiveFrame(target)) target->DragHookB(this, local, info);
}

void VDragDropDragger::ShowFeedback(bool erase) {
    if (!fOwnFeedback || !fRegion || !fPainter) return;
    // Exclusive-or: the same framing draws and erases, so it is done once each way.
    if (erase != fFeedbackDrawn) return;
    constexpr int16_t kPatternGray = 3;
    uint8_t pattern[8] = {};
    fPainter->GetLinePatternBits(pattern);
    const int16_t mode = fPainter->SetPenMode(kModeXor);
    fPainter->SetLinePattern(kPatternGray);
    fPainter->FrameRegion(fRegion);
    fPainter->SetPenMode(mode);
    fPainter->SetLinePatternBits(pattern);
    // Drawing sets this and erasing clears it, so a second draw in a row, which would wipe the
    // outline, is turned away at the top.
    fFeedbackDrawn = !erase;
}

VFrame* VDragDropDragger::FindFrameAt(WindowRef window, const VPoint& local) {
    return fLocator ? fLocator->FindDropFrame(this, window, local) : nullptr;
}

VDragScrap* VDragDropDragger::GetScrap() {
    if (!fScrap) fScrap = new VDragScrap(this);
    return fScrap;
}

bool VDragDropProperties::Accepts(const VDragDropDragger* dragger) const {
    if (!dragger) return false;
    const VDragDropProperties* source = dragger->GetProperties();
    // The dragger's own properties win; the source frame is asked only when there are none, and a
    // source still null is refused by AcceptsOffer.
    if (!source && dragger->GetSourceFrame())
        source = dragger->GetSourceFrame()->GetDragDropProperties();
    return AcceptsOffer(dragger->GetKindBits(), source);
}

// Another kind of dragger, or null, casts to null and is refused.
bool VDragDropProperties::AcceptsDrag(const VDragger* drag) const {
    return Accepts(dynamic_cast<const VDragDropDragger*>(drag));
}
