/*
 * Ties a cell control to the command that holds its value or choices. A constructor makes the
 * command, installs it, and only then makes the control, which reaches the command through
 * FindCommand. Clicks and actions pass to the control only while the command is enabled, whereas
 * drawing and titles need just a control. Values go in as clones and come out as the command's own
 * object.
 */
#include "grid/VGridControlView.h"

#include "grid/VGridControl.h"
#include "toolbox/core/VArrayString.h"
#include "toolbox/core/VScalar.h"
#include "toolbox/core/VShape.h"
#include "ui/VClic.h"
#include "ui/VCommand.h"

VGridControlView::VGridControlView(VView* parent) : VView(parent) {}

VGridControlView::~VGridControlView() {
    // Each member is cleared before its object is deleted, so a call back into the view during the
    // delete finds null instead of an object being destroyed.
    VGridControl* control = fControl;
    fControl = nullptr;
    delete control;
    VCommand* command = fCommand;
    fCommand = nullptr;
    delete command;
}

// The view owns both pointers from here on. Nothing installed earlier is deleted, so this is for a
// view that holds neither yet.
void VGridControlView::Install(VCommand* command, VGridControl* control) {
    fCommand = command;
    fControl = control;
}

bool VGridControlView::ContainsPoint(const VPoint& point) const {
    if (!fControl) return false;
    VRect box;
    fControl->GetControlRect(&box);
    return box.ContainsPoint(point);
}

void VGridControlView::DrawBackground(VPainter& painter) {
    if (fControl) fControl->Draw(&painter);
}

VCommand* VGridControlView::FindCommand(int32_t) {
    return nullptr;
}

void VGridControlView::SetTitle(const VString& text) {
    if (fControl) fControl->SetTitle(text);
}

bool VGridControlView::Click(VClic& click) {
    if (!fControl || !fCommand || !fCommand->IsEnabled()) return false;
    return fControl->HandleClick(click);
}

bool VGridControlView::Act(VClic& click) {
    if (!fControl || !fCommand || !fCommand->IsEnabled()) return false;
    return fControl->Act(click);
}

void VGridControlView::SetValue(const VValue* value, bool notify) {
    if (!fCommand) return;
    VValue* copy = value ? value->Clone() : nullptr;
    // A failed clone leaves the command's value as it was, while a null value is passed on as
    // null.
    if (value && !copy) return;
    fCommand->SetValue(nullptr, copy, true, notify);
}

VValue* VGridControlView::GetValue() const {
    return fCommand ? fCommand->GetValue() : nullptr;
}

bool VGridControlView::IsCheckBox() const {
    return false;
}

bool VGridControlView::IsDropDown() const {
    return false;
}

VGridCheckBoxView::VGridCheckBoxView(VView* parent, bool threeStates) : VGridControlView(parent) {
    auto* command = new VCommand(kGridCheckBoxCommand);
    if (!command) return;
    VValue* value = threeStates ? static_cast<VValue*>(new VLong(0))
                                : static_cast<VValue*>(new VBoolean(false));
    // Stored without notice, as no control exists yet to be told.
    if (value) command->SetValue(nullptr, value, true, false);
    // The control finds the command through the view.
    Install(command, nullptr);
    // Inside this constructor FindCommand already resolves to this class's version, so the control
    // can find the command installed just above.
    fControl = new VGridCheckBox(this, threeStates);
}

VGridCheckBoxView::~VGridCheckBoxView() = default;

VCommand* VGridCheckBoxView::FindCommand(int32_t commandId) {
    return commandId == kGridCheckBoxCommand ? fCommand : nullptr;
}

bool VGridCheckBoxView::IsCheckBox() const {
    return true;
}

void VGridCheckBoxView::PlaceInCell(const VRect& cell) {
    SetPosition(cell.GetLeft(), cell.GetTop(), false);
    SetSize(cell.GetWidth(), cell.GetHeight(), false);
}

void VGridCheckBoxView::SetValueQuietly(int32_t value) {
    const auto* box = static_cast<const VGridCheckBox*>(fControl);
    if (!box) return;
    // The value's type follows the control's mode: 2 is stored as the long 2 with three states,
    // but as true with two.
    if (box->IsThreeStates()) {
        VLong v(value);
        SetValue(&v, false);
    } else {
        VBoolean v(value != 0);
        SetValue(&v, false);
    }
}

void VGridCheckBoxView::Draw(VPainter* painter) {
    if (painter) DrawBackground(*painter);
}

VGridDropDownView::VGridDropDownView(VView* parent, const VArrayString* choices)
    : VGridControlView(parent) {
    auto* command = new VCommand(kGridDropDownCommand);
    if (!command) return;
    VValue* copy = choices ? choices->Clone() : new VArrayString(0);
    if (copy) command->SetTarget(copy, false);
    Install(command, nullptr);
    fControl = new VGridDropDown(this);
}

VGridDropDownView::~VGridDropDownView() = default;

VCommand* VGridDropDownView::FindCommand(int32_t commandId) {
    return commandId == kGridDropDownCommand ? fCommand : nullptr;
}

bool VGridDropDownView::IsDropDown() const {
    return true;
}
