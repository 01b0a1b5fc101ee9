// The control: the view from which every framework control derives. It shows a command: a
// click sends the command's identifier up the frame tree as a message number, the enabled look
// follows the command's enabled state, the value is the command's value, and a help tag with
// the command's name shows when the mouse rests over it.
//
// Help tags run a small state machine in tipState, driven by the window's mouse tracking
// (MouseEntered, MouseMoved, MouseLeft), by clicks and by Idle:
//   0 idle -> 1 armed (entered) -> 2 shown (rested the delay) -> 0 (left the rectangle)
//                                                             -> 3 spent (lifetime over, or a
//                                                                  click) -> 0 (left)
//   255: help tags off for this control; nothing changes it.
//
// Rules:
//  - The control does not own its command. It is in the command's list of controls exactly
//    while its command pointer is set; the command's end (CommandGone) clears the pointer.
//  - Without a command a click sends nothing, the value text is empty and no tag shows.
#pragma once

#include <cstdint>

#include "ui/VCommand.h"
#include "ui/VView.h"

// Help-tag states.
enum : uint8_t {
    kTipIdle = 0,
    kTipArmed = 1,
    kTipShown = 2,
    kTipSpent = 3,
    kTipOff = 255,
};
// A shown tag goes away after this many help-tag delays.
constexpr uint32_t kTipLifetimeDelays = 10;
// Drawing variants of drawStyle: standard, and drawn enabled whatever the command says.
constexpr uint8_t kDrawStyleStandard = 0;
constexpr uint8_t kDrawStyleAlwaysEnabled = 1;

class VControl : public VView, public ICommandControl {
public:
    // Under parent with the parent's size; a nonzero commandId is looked up through the
    // ancestors (FindCommand) and the control attaches to the command found.
    VControl(VView* parent, int32_t commandId);
    ~VControl() override;

    void SetVisible(bool shown) override;
    bool MouseDown(VClic& click) override;
    bool CanTakeFocus() override;
    void Idle(bool mouseDown) override;
    void MouseEntered(VClic& click) override;
    void MouseMoved(VClic& click) override;
    void MouseLeft() override;
    void CopyFrom(VView* newParent, const VFrame& source, bool flag) override;
    bool QueryHookD() override;

    // Gives the command a long 0 when it has no value yet.
    virtual void EnsureCommandValue();
    // The command's value as text (current element); empty without command.
    virtual void GetValueText(VString& text);
    // Marks the value changed; redraws by the mode when shown, enabled and not concealed.
    virtual void CommandValueChanged(int16_t mode);
    // Stores the state when it changed and redraws by the mode when visible.
    virtual void SetCommandEnabled(bool enabled, int16_t mode);

    // ICommandControl: what the command tells its controls.
    void SetCommandEnabled(bool enabled) override;
    void CommandValueChanged(bool redraw) override;
    void CommandGone(VCommand* command) override;

    VCommand* GetCommand() const { return fCommand; }
    uint8_t GetTipState() const { return fTipState; }
    uint32_t GetTipStartTick() const { return fTipStartTick; }
    bool IsValueChanged() const { return fValueChanged != 0; }
    bool IsCommandEnabled() const { return fCommandEnabled != 0; }
    uint8_t GetDrawStyle() const { return fDrawStyle; }

protected:
    // Attaches to the command (none: detached) and takes its enabled state.
    void AttachCommand(VCommand* command);
    void DetachCommand();
    // The tag's text: the command's name; empty when there is nothing to show.
    void GetTipText(VString& text);

    VCommand* fCommand = nullptr;
    uint32_t fTipStartTick = 0;
    uint8_t fTipState = kTipIdle;
    uint8_t fValueChanged = 0;
    uint8_t fCommandEnabled = 1;
    uint8_t fDrawStyle = kDrawStyleStandard;
};

// The base of the list controls (the drop-down family); nothing of its own.
class VListControl : public VControl {
public:
    VListControl(VView* parent, int32_t commandId);
    ~VListControl() override;
};
