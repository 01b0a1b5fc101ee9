// The framework's drag source: the frame a drag starts from, the frame under the mouse, and the
// Drag Manager drag that carries it; and what a drop step tells the frames.
//
// A source dragger lives for one drag and owns the Drag Manager drag it makes; a dragger made
// for a drag from another application holds that drag without owning it.
#pragma once

#include <kzmac/Drag.h>

#include <cstdint>

#include "toolbox/core/VObject.h"
#include "ui/VClic.h"

class VFrame;

// Drag kinds: the mouse tracked by the framework, or a Drag Manager drag.
constexpr int32_t kDragKindMouse = 0;
constexpr int32_t kDragKindDragManager = 3;
// The drop actions a source drag allows: copy, generic and move.
constexpr DragActions kDraggerDropActions = kDragActionCopy | kDragActionGeneric | kDragActionMove;

// The step of a drag that the frames are told about, with the modifier keys read at the drop.
class DragDropInfo : public VObject {
public:
    // Drag Manager messages of the steps; 0 while the framework tracks the mouse.
    static constexpr int16_t kEnteredWindow = 2;
    static constexpr int16_t kWithinWindow = 3;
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

    VFrame* GetSourceFrame() const { return fSource; }
    // Replaces the drag, disposing of the previous one when it was owned.
    void SetDragRef(DragRef drag, bool owned);
    DragRef GetDragRef() const { return fDrag; }
    void SetDragKind(int32_t kind) { fDragKind = kind; }
    int32_t GetDragKind() const { return fDragKind; }

protected:
    VClic fClick;
    VFrame* fSource = nullptr;
    int32_t fDragKind = kDragKindMouse;
    bool fOwnsDrag = false;
    DragRef fDrag = nullptr;
};
