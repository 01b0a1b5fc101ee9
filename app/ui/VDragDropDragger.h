// Drag and drop of data between objects: the dragger that carries the data in the flavours of
// its Drag Manager drag, and the scrap that reads and adds those flavours.
#pragma once

#include <cstdint>

#include "toolbox/core/VRegion.h"
#include "toolbox/system/VClipScrap.h"
#include "ui/VDragger.h"

class VDragDropDragger;
class VDragDropProperties;

// The drop kind of a drag from another application.
constexpr int32_t kDropKindOutside = 2;
// The item under which a drag scrap adds its flavours.
constexpr DragItemRef kDragScrapItem = 100;
// The cursor of a drag of data with its own feedback.
constexpr int32_t kDragDropCursor = 601;
// What DragHookA tells a frame: the drag entered it, left it, or moved within it.
constexpr int16_t kDragStateEntered = 0;
constexpr int16_t kDragStateLeft = 1;
constexpr int16_t kDragStateMoved = 2;

// The flavours of a dragger's drag, over all its items; without a drag every operation answers
// its empty value.
class VDragScrap : public VScrap {
public:
    explicit VDragScrap(VDragDropDragger* dragger) : fDragger(dragger) {}

    // Flavours counted item by item (a type two items carry counts twice).
    int32_t CountFlavorTypes();
    // Adds to item 100, with no flavour flags.
    bool AddFlavor(FourCharCode type, const void* data, int32_t size);

    // CountFlavorTypes.
    int32_t UpdateAvailability() override;
    bool HasFlavor(FourCharCode type) override;
    // The data of the first item that has the type, in a new handle owned by the caller; null
    // when no item has it or it cannot be read.
    Handle GetFlavorData(FourCharCode type) override;
    int32_t GetFlavorSize(FourCharCode type) override;
    // AddFlavor: item 100, no flavour flags.
    bool PutFlavor(FourCharCode type, const void* data, int32_t size) override;

private:
    DragRef Drag() const;
    // The first item that has the type, 0 when none has.
    DragItemRef ItemWith(FourCharCode type, Size* size) const;

    VDragDropDragger* fDragger;
    DragItemRef fItem = kDragScrapItem;
};

class VDragDropDragger : public VDragger {
public:
    // A Drag Manager drag of data from the frame, of the drop kinds in kindBits; its properties
    // are the source frame's.
    VDragDropDragger(VFrame* source, const VClic& click, int32_t kindBits);
    // For a drag that comes from another application: the drag (not owned), drop kind 2, and
    // properties of their own that offer "__SCRAP__".
    explicit VDragDropDragger(DragRef drag);
    ~VDragDropDragger() override;

    // The frame under the mouse is told it was entered.
    void BeginDrag(DragDropInfo& info) override;
    // Within the hilite region of the same frame the frame is told of a move; otherwise the
    // previous frame that it was left and the new one that it was entered. The outline follows.
    void DragMoved(VFrame* previousTarget, VFrame* newTarget, int32_t dh, int32_t dv,
                   DragDropInfo& info) override;
    // The target is left and dropped on, at the point local to it.
    void EndDrag(VFrame* target, DragDropInfo& info) override;
    // The outline framed in grey with an inverting pen: drawn once, erased once.
    void ShowFeedback(bool erase) override;
    // The locator's drop frame for this dragger; null without a locator.
    VFrame* FindFrameAt(WindowRef window, const VPoint& local) override;

    // Made on first use and kept; null only without memory.
    VDragScrap* GetScrap();
    int32_t GetKindBits() const { return fKindBits; }
    // The dragger's own properties; null for a drag from a frame.
    const VDragDropProperties* GetProperties() const { return fProperties; }
    // The part of the target in which the drop point counts as not moved.
    VRegion& GetHiliteRegion() { return fHiliteRegion; }

private:
    VRegion fHiliteRegion;
    int32_t fKindBits = 0;
    VDragDropProperties* fProperties = nullptr;
    VDragScrap* fScrap = nullptr;
    bool fFeedbackDrawn = false;
};
