/*
 * Ties a view to one command and runs the help tag that names it. Attaching and detaching keep
 * fCommand in step with the command's own list of controls. Changes of value or enabled state end
 * in the methods that take a mode, which store the change and then invalidate. The tag's state
 * passes between the mouse calls and Idle: entering arms it, Idle shows it and takes it down, and
 * leaving resets it.
 */
#include "ui/VControl.h"

#include "toolbox/core/VScalar.h"
#include "toolbox/core/VString.h"
#include "toolbox/system/VSystem.h"
#include "toolbox/system/VTip.h"

namespace {

uint32_t HelpTagDelay() {
    return gSystem ? gSystem->GetHelpTagDelay() : kHelpTagDelayTicks;
}

} // namespace

VControl::VControl(VView* parent, int32_t commandId) : VView(parent) {
    if (commandId != 0) AttachCommand(FindCommand(commandId));
}

VControl::~VControl() {
    DetachCommand();
}

// The old command drops this control before the new one lists it, so attaching the same command
// again does not list it twice.
void VControl::AttachCommand(VCommand* command) {
    DetachCommand();
    if (!command) return;
    fCommand = command;
    fCommand->AddControl(this);
    SetCommandEnabled(fCommand->IsEnabled(), kInvalMark);
}

void VControl::DetachCommand() {
    if (fCommand) fCommand->RemoveControl(this);
    fCommand = nullptr;
}

void VControl::SetVisible(bool shown) {
    if ((fShown != 0) == shown) return;
    VView::SetVisible(shown);
    // The int16_t picks the overload that takes a mode; the other one takes a bool and would read
    // the value as a redraw flag.
    CommandValueChanged(int16_t{kInvalMark});
}

bool VControl::MouseDown(VClic&) {
    if (fCommand && fParent) SendMessage(this, fCommand->GetId(), nullptr);
    if (fTipState != kTipOff) fTipState = kTipSpent;
    return true;
}

bool VControl::CanTakeFocus() {
    return fShown && fCommandEnabled && fTabStop && !fConcealed;
}

void VControl::GetTipText(VString& text) {
    text.ClearChars(false);
    if (!fCommand) return;
    fCommand->GetName(text);
    // The ancestors may add a tip text of their own; no frame of the framework has one, and
    // the query answers no text object, so nothing is appended.
    QueryCommandTip(fCommand->GetId());
}

void VControl::Idle(bool mouseDown) {
    const uint32_t now = GetSystemTicks();
    if (fTipState == kTipArmed) {
        if (mouseDown || !fCommand) return;
        if (SendMessage(this, kMsgGetWindowFocusFlag, nullptr) == 0) return;
        // Unsigned subtraction keeps the elapsed time right when the tick counter wraps: start
        // 0xFFFFFFF0 and now 0x10 give 32 ticks.
        if (now - fTipStartTick < HelpTagDelay()) return;
        VStr<255> text;
        GetTipText(text);
        if (text.GetLength() == 0) return;
        if (gTip) {
            const Rect frame{ClampToQDCoord(fOriginV), ClampToQDCoord(fOriginH),
                             ClampToQDCoord(int64_t{fOriginV} + fHeight),
                             ClampToQDCoord(int64_t{fOriginH} + fWidth)};
            gTip->Show(text, frame, nullptr);
        }
        // Set even without gTip, so that later idle passes do not fetch the text again.
        fTipState = kTipShown;
        return;
    }
    if (fTipState != kTipShown) return;
    int32_t h = 0, v = 0;
    GetLocalMouse(h, v);
    if (h < 0 || h > fWidth || v < 0 || v > fHeight) {
        if (gTip) gTip->SetShown(false);
        fTipState = kTipIdle;
    } else if (now - fTipStartTick > HelpTagDelay() * kTipLifetimeDelays) {
        // The lifetime runs from fTipStartTick, not from the showing: with a delay of 60 ticks and
        // a start set back by 60 on entering, the tag goes about 540 ticks after the mouse came
        // in.
        if (gTip) gTip->SetShown(false);
        fTipState = kTipSpent;
    }
}

void VControl::MouseEntered(VClic& click) {
    VView::MouseEntered(click);
    fTipStartTick = GetSystemTicks();
    // A tag not yet on screen may show at the first idle pass.
    if (!gTip || !gTip->IsShown()) fTipStartTick -= HelpTagDelay();
    if (fTipState != kTipShown && fTipState != kTipOff) fTipState = kTipArmed;
}

void VControl::MouseMoved(VClic& click) {
    // The frame's cursor, without entering the control again: a spent tag stays spent until
    // the mouse leaves.
    VView::MouseEntered(click);
    // A move restarts the wait and so cancels the head start given in MouseEntered.
    if (fTipState == kTipArmed) fTipStartTick = GetSystemTicks();
}

void VControl::MouseLeft() {
    if (fTipState == kTipOff) return;
    if (fTipState == kTipShown && gTip) gTip->SetShown(false);
    fTipState = kTipIdle;
}

void VControl::CopyFrom(VView* newParent, const VFrame& source, bool flag) {
    VView::CopyFrom(newParent, source, flag);
    const auto* control = dynamic_cast<const VControl*>(&source);
    // A source that is no control leaves the present command attached; a control without a command
    // detaches this one.
    if (control && control != this) AttachCommand(control->fCommand);
}

bool VControl::QueryHookD() {
    return true;
}

void VControl::EnsureCommandValue() {
    if (!fCommand || fCommand->GetValue()) return;
    VLong zero(0);
    fCommand->SetValue(nullptr, &zero, false, true);
}

void VControl::GetValueText(VString& text) {
    EnsureCommandValue();
    if (!fCommand) {
        text.ClearChars(false);
        return;
    }
    fCommand->GetValueText(text);
}

void VControl::CommandValueChanged(int16_t mode) {
    fValueChanged = 1;
    if (fShown && fEnabled && !fConcealed) Invalidate(mode);
}

void VControl::SetCommandEnabled(bool enabled, int16_t mode) {
    if ((fCommandEnabled != 0) == enabled) return;
    fCommandEnabled = enabled ? 1 : 0;
    if (IsVisible()) Invalidate(mode);
}

void VControl::SetCommandEnabled(bool enabled) {
    SetCommandEnabled(enabled, int16_t{kInvalNothing});
}

void VControl::CommandValueChanged(bool redraw) {
    CommandValueChanged(int16_t{redraw ? kInvalMark : kInvalNothing});
}

void VControl::CommandGone(VCommand* command) {
    // Only the pointer is cleared, without RemoveControl; a control attached to another command
    // keeps it.
    if (command == fCommand) fCommand = nullptr;
}

VListControl::VListControl(VView* parent, int32_t commandId) : VControl(parent, commandId) {}

VListControl::~VListControl() = default;
