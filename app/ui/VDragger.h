// The framework's drag source: the frame a drag starts from, the frame under the mouse, and the
// Drag Manager drag that carries it; what a drop step tells the frames; and the locator that
// finds the frame under the mouse.
//
// A source dragger lives for one drag and owns the Drag Manager drag it makes; a dragger made
// for a drag from another application holds that drag without owning it. Every dragger is in
// the registry of live draggers from its construction to its destruction: a drag's 'xtbx'
// flavour names its dragger by the dragger's 32-bit arena reference, and FromDrag answers only
// a dragger that the registry holds for that very drag. So a dragger that hands its drag to the
// Drag Manager is made with new (a dragger outside the arena has no reference, and its drag
// counts as one from outside).
//
// Points: the start point is in source-frame coordinates; the target point is local to the
// target frame (-1, -1 without one); the previous and current points are global.
#pragma once

#include <kzmac/Drag.h>

#include <cstdint>

#include "toolbox/core/VObject.h"
#include "toolbox/core/VPoint.h"
#include "ui/VClic.h"

class VFrame;
class VPainter;
class VRegion;
class VScrolledView;

// Drag kinds: the mouse tracked by the framework, or a Drag Manager drag.
constexpr int32_t kDragKindMouse = 0;
constexpr int32_t kDragKindDragManager = 3;
// The drop actions a source drag allows: copy, generic and move.
constexpr DragActions kDraggerDropActions = kDragActionCopy | kDragActionGeneric | kDragActionMove;
// The private flavour that names a framework drag's dragger: its 32-bit reference, then a zero
// long.
constexpr FlavorType kDraggerFlavor = 0x78746278; // 'xtbx'
constexpr int32_t kDraggerFlavorSize = 8;
// What a point is before the drag has been anywhere.
constexpr int32_t kDragPointUnset = -32000;
// A point more than this far outside the auto-scroll view scrolls by a page, else by a line.
constexpr int32_t kAutoScrollPageDistance = 32;
// Modes of GetSourcePoint and GetCurrentPoint.
constexpr int16_t kDragPointLocal = 0;
constexpr int16_t kDragPointWindow = 1;
constexpr int16_t kDragPointParent = 2;
constexpr int16_t kDragPointScreen = 3;
// The receive answer of a drag that nothing took.
constexpr OSErr kDragNotAccepted = dragNotAcceptedErr; // -1857

// The step of a drag that the frames are told about, with the modifier keys read at the drop.
class DragDropInfo : public VObject {
public:
    // Drag Manager messages of the steps; 0 while the framework tracks the mouse.
    static constexpr int16_t kEnteredWindow = 2;
    static constexpr int16_t kWithinWindow = 3;
    static constexpr int16_t kLeftWindow = 4;
    static constexpr int16_t kDrop = 5;

    explicit DragDropInfo(int16_t message = 0, bool shift = false, bool option = false,
                          bool command = false)
        : fMessage(message), fShift(shift), fOption(option), fCommand(command) {}

    int16_t GetMessage() const { return fMessage; }
    bool IsShiftDown() const { return fShift != 0; }
    bool IsOptionDown() const { return fOption != 0; }
    bool IsCommandDown() const { return fCommand != 0; }

private:
    int16_t fMessage;
    uint8_t fShift;
    uint8_t fOption;
    uint8_t fCommand;
};

class VDragger;

// Finds the frame under a point of a window (the point local to the window's content). Windows
// that the framework does not own have no frame.
class VDropFrameLocator : public VObject {
public:
    VDropFrameLocator() = default;
    ~VDropFrameLocator() override = default;

    // The frame the window's hit test answers.
    virtual VFrame* FindFrameAt(WindowRef window, const VPoint& local);
    // The frame the window's drop-target search answers for the dragger.
    virtual VFrame* FindDropFrame(VDragger* dragger, WindowRef window, const VPoint& local);
};

class VDragger : public VObject {
public:
    // A drag from the frame, started by the click (kept, its point in source-frame
    // coordinates); a new Drag Manager drag (owned) allows copy, generic and move. Without
    // memory for the drag the dragger has none.
    VDragger(VFrame* source, const VClic& click);
    // For a drag that comes from outside: no source and no drag yet.
    VDragger();
    ~VDragger() override;
    VDragger(const VDragger&) = delete;
    VDragger& operator=(const VDragger&) = delete;

    // The subclass's steps, in this order after VObject's operations.
    virtual void BeginDrag(DragDropInfo& info) = 0;
    virtual void DragMoved(VFrame* previousTarget, VFrame* newTarget, int32_t dh, int32_t dv,
                           DragDropInfo& info) = 0;
    virtual void EndDrag(VFrame* target, DragDropInfo& info) = 0;
    // Draws (erase false) or erases the outline; the dragger draws nothing.
    virtual void ShowFeedback(bool erase);
    // Sends the auto-scroll view -987 with the deltas, the feedback hidden meanwhile.
    virtual void AutoScroll(int32_t dh, int32_t dv);
    // The locator's FindFrameAt; null without a locator.
    virtual VFrame* FindFrameAt(WindowRef window, const VPoint& local);

    // With a Drag Manager drag of kind 3, hands the drag to the Drag Manager; else tracks the
    // mouse.
    void DoDrag();
    // Follows the mouse until the button comes up, with the dragger's own feedback.
    void TrackMouse();
    // The mouse is at the global point: auto-scroll, locate the target, tell the subclass.
    void MoveTo(const VPoint& global, DragDropInfo& info);

    // Owned; the previous one is deleted.
    void SetDropLocator(VDropFrameLocator* locator);
    VDropFrameLocator* GetDropLocator() const { return fLocator; }
    // Owned, in source-frame coordinates; the previous one is deleted. Null: the source frame's
    // rectangle.
    void SetDragRegion(VRegion* region);
    VRegion* GetDragRegion() const { return fRegion; }
    void SetAutoScrollView(VScrolledView* view, bool blockHorizontal, bool blockVertical);
    VScrolledView* GetAutoScrollView() const { return fAutoScrollView; }
    // Keys whose press or release counts as a move of the mouse.
    void SetWatchedKeys(bool command, bool option, bool shift);
    // Shown at once while the mouse is tracked.
    void SetDragCursor(int32_t id);
    int32_t GetDragCursor() const { return fDragCursor; }
    void SetDragKind(int32_t kind) { fDragKind = kind; }
    int32_t GetDragKind() const { return fDragKind; }

    VFrame* GetSourceFrame() const { return fSource; }
    // The frame under the mouse, with the point local to it (-1, -1 without one).
    VFrame* GetTarget(VPoint& local) const;
    // In the mode's coordinates (kDragPointLocal … kDragPointScreen) of the source frame.
    void GetSourcePoint(VPoint& point, int16_t mode) const;
    // In the mode's coordinates of the target frame; the last global point without a target.
    void GetCurrentPoint(VPoint& point, int16_t mode) const;
    bool IsTracking() const { return fTracking != 0; }
    bool HasOwnFeedback() const { return fOwnFeedback != 0; }
    VPainter* GetPainter() const { return fPainter; }

    // Replaces the drag, disposing of the previous one when it was owned.
    void SetDragRef(DragRef drag, bool owned);
    DragRef GetDragRef() const { return fDrag; }

    // The framework dragger of the drag: the live dragger of that drag that the first item's
    // 8-byte 'xtbx' flavour names; null for any other drag (one from outside).
    static VDragger* FromDrag(DragRef drag);
    // A Drag Manager message for this dragger's drag: 2 enters, 3 moves, 5 drops; the others do
    // nothing.
    void HandleTrackingMessage(DragTrackingMessage message, DragRef drag);
    // noErr when there is a target frame, -1857 otherwise.
    OSErr ReceiveAnswer() const;

    // The registry of live draggers.
    static int32_t CountLiveDraggers();
    // The registry forgets every dragger, for the process-wide reset and shut-down; their
    // destructors still run and leave the registry alone.
    static void ForgetLiveDraggers();

protected:
    // Finds the window and the frame under the current point: the target and its point.
    void LocateTarget();
    // A hook may delete its frame: the target is kept only while a live window holds it.
    void ForgetGoneTarget();
    static bool IsLiveFrame(const VFrame* frame);
    // Global.
    VPoint CurrentPoint() const { return VPoint(fCurrentH, fCurrentV); }
    VPoint PreviousPoint() const { return VPoint(fPreviousH, fPreviousV); }
    // The global point made local to the frame.
    static VPoint LocalTo(const VFrame* frame, const VPoint& global);

    VDropFrameLocator* fLocator = nullptr;
    VClic fClick;
    VFrame* fSource = nullptr;
    VFrame* fTarget = nullptr;
    VRegion* fRegion = nullptr;
    VScrolledView* fAutoScrollView = nullptr;
    uint8_t fBlockHorizontal = 0;
    uint8_t fBlockVertical = 0;
    int32_t fStartH = 0;
    int32_t fStartV = 0;
    int32_t fTargetH = -1;
    int32_t fTargetV = -1;
    // Global; the previous point starts as the start point.
    int32_t fPreviousH = kDragPointUnset;
    int32_t fPreviousV = kDragPointUnset;
    int32_t fCurrentH = kDragPointUnset;
    int32_t fCurrentV = kDragPointUnset;
    int32_t fDragCursor = 0;
    int32_t fSavedCursor = 0;
    int32_t fDragKind = kDragKindMouse;
    int32_t fCleared = 0; // the tracking record's last long, never set
    uint8_t fTracking = 0;
    uint8_t fWatchCommand = 0;
    uint8_t fWatchOption = 0;
    uint8_t fWatchShift = 0;
    uint8_t fOwnFeedback = 1;
    uint8_t fOwnFeedbackToo = 1;
    VPainter* fPainter = nullptr;
    bool fOwnsDrag = false;
    DragRef fDrag = nullptr;

private:
    void Register();
    void Unregister();
    // The auto-scroll deltas for the current point.
    void AutoScrollDeltas(int32_t& dh, int32_t& dv) const;

    VDragger* fNextLive = nullptr;
    VDragger* fPreviousLive = nullptr;
    bool fLive = false;
};
