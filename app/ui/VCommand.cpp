/*
 * Keeps a command's value and enabled state and passes changes on to the controls, menus and
 * observers attached to it. SetEnabled, SetValue and SetLong report through NotifyChanged, which
 * walks copies of the lists so that listeners may detach during the call. Groups and members point
 * at each other, and SetValue keeps them in step: a group's value sets its members, and choosing a
 * member sets the group to that member's id. The command owns its value and, unless borrowed, its
 * target, but not its listeners, group or members.
 */
#include "ui/VCommand.h"

#include <vector>

#include "toolbox/core/VScalar.h"
#include "toolbox/core/VString.h"
#include "toolbox/core/VValue.h"

namespace {

// The items as they are now, so that an item leaving the list while it is told changes
// nothing of the walk.
template <typename T> std::vector<T> Snapshot(const VChainListOf<T>& list) {
    std::vector<T> items;
    items.reserve(static_cast<size_t>(list.GetCount()));
    for (const VChainNode* node = list.Nodes().FirstNode(); node; node = node->next) {
        T item;
        std::memcpy(static_cast<void*>(&item), node->Item(), sizeof(T));
        items.push_back(item);
    }
    return items;
}

} // namespace

VCommand::VCommand(int32_t id, const VString& name, bool isGroup)
    : fId(id), fIsGroup(isGroup ? 1 : 0) {
    fName.FromString(name);
    fControls.SetUnique(true);
    fMenuItems.SetUnique(true);
    fObservers.SetUnique(true);
    fMembers.SetUnique(true);
}

VCommand::VCommand(int32_t id) : fId(id) {
    fControls.SetUnique(true);
    fMenuItems.SetUnique(true);
    fObservers.SetUnique(true);
    fMembers.SetUnique(true);
}

VCommand::~VCommand() {
    // Each listener is told from a copy, because it may call back to detach itself; the list is
    // emptied afterwards for those that did not.
    for (ICommandControl* control : Snapshot(fControls))
        control->CommandGone(this);
    fControls.DeleteAll(true);
    for (ICommandMenu* menu : Snapshot(fMenuItems))
        menu->CommandGone(this);
    fMenuItems.DeleteAll(true);
    for (ICommandObserver* observer : Snapshot(fObservers))
        observer->CommandGone(this);
    fObservers.DeleteAll(true);
    // Group and members may go in either order.
    SetGroup(nullptr);
    // Members are not deleted with their group: they only lose their pointer to it, directly,
    // without SetGroup editing the list.
    for (VCommand* member : Snapshot(fMembers))
        member->fGroup = nullptr;
    fMembers.DeleteAll(true);
    delete fValue;
    fValue = nullptr;
    if (!fTargetBorrowed) delete fTarget;
    fTarget = nullptr;
}

void VCommand::GetName(VString& out) const {
    out.FromString(fName);
}

VCommand* VCommand::GetMember(int32_t position) const {
    return fMembers.GetItem(position);
}

int32_t VCommand::GetLong() const {
    return fValue ? fValue->GetLong(kCurrentElement) : 0;
}

void VCommand::GetValueText(VString& out) const {
    out.ClearChars(false);
    out.SetNull(false, kCurrentElement);
    if (fValue) fValue->GetFormattedString(&out, nullptr, kCurrentElement);
}

void VCommand::AddControl(ICommandControl* control) {
    if (control) fControls.Add(control);
}

void VCommand::RemoveControl(ICommandControl* control) {
    fControls.DeleteItemByValue(control, true);
}

void VCommand::AddMenuItem(ICommandMenu* menu) {
    if (menu) fMenuItems.Add(menu);
}

void VCommand::RemoveMenuItem(ICommandMenu* menu) {
    fMenuItems.DeleteItemByValue(menu, true);
}

void VCommand::AddObserver(ICommandObserver* observer) {
    if (observer) fObservers.Add(observer);
}

void VCommand::RemoveObserver(ICommandObserver* observer) {
    fObservers.DeleteItemByValue(observer, true);
}

void VCommand::SetGroup(VCommand* group) {
    if (group == fGroup || group == this) return;
    if (fGroup) fGroup->fMembers.DeleteItemByValue(this, true);
    fGroup = nullptr;
    if (!group) return;
    // Every command keeps the list of the commands naming it as their group, so that either
    // may go first; a member the list cannot take (no memory) stays without group.
    group->fMembers.Add(this);
    if (group->fMembers.FindPos(this) > 0) fGroup = group;
}

void VCommand::SetTarget(VObject* target, bool borrowed) {
    // Only the ownership mark can change for the same target; going on would delete an owned one
    // and then keep its pointer.
    if (target == fTarget) {
        fTargetBorrowed = borrowed ? 1 : 0;
        return;
    }
    if (!fTargetBorrowed) delete fTarget;
    fTarget = target;
    fTargetBorrowed = borrowed ? 1 : 0;
}

void VCommand::SetEnabled(bool enabled, bool redraw) {
    const uint8_t state = enabled ? 1 : 0;
    if (state == fEnabled) return;
    fEnabled = state;
    for (ICommandControl* control : Snapshot(fControls))
        control->SetCommandEnabled(enabled);
    NotifyChanged(nullptr, redraw);
}

void VCommand::NotifyChanged(ICommandControl* except, bool redraw) {
    for (ICommandControl* control : Snapshot(fControls))
        if (control != except) control->CommandValueChanged(redraw);
    for (ICommandMenu* menu : Snapshot(fMenuItems))
        menu->CommandChanged(this);
    // An observer that leaves while another is told is not told any more.
    for (ICommandObserver* observer : Snapshot(fObservers))
        if (fObservers.FindPos(observer) > 0) observer->CommandChanged(this);
}

bool VCommand::StoreLong(int32_t value) {
    // A value of another kind is replaced rather than converted, and the new long is made before
    // the old value goes.
    if (!fValue || fValue->GetValueKind() != VValueKind::Long) {
        VValue* fresh = new VLong(value);
        if (!fresh) return false;
        delete fValue;
        fValue = fresh;
        return true;
    }
    fValue->FromLong(value, kCurrentElement);
    return true;
}

void VCommand::SetValue(ICommandControl* /*except*/, VValue* value, bool takeOwnership,
                        bool redraw) {
    NotifyChanged(nullptr, redraw);
    const int32_t chosen = value ? value->GetLong(kCurrentElement) : 0;
    if (IsGroup()) {
        for (VCommand* member : Snapshot(fMembers)) {
            // With -97 every member becomes 2; with 12 the member whose id is 12 becomes 1 and the
            // others 0.
            const int32_t state = chosen == kCommandMixedValue ? kMemberMixed
                                  : chosen == member->GetId()  ? kMemberOn
                                                               : kMemberOff;
            member->StoreLong(state);
        }
    } else if (fGroup && fGroup->IsGroup() && value && chosen != 0) {
        // Any nonzero choice is stored as 1, written into the caller's object before it is kept or
        // cloned. The group's own value is set by StoreLong, not SetValue, so it does not run back
        // over the members.
        value->FromLong(kMemberOn, kCurrentElement);
        for (VCommand* member : Snapshot(fGroup->fMembers)) {
            if (member == this) continue;
            member->StoreLong(kMemberOff);
            member->NotifyChanged(nullptr, true);
        }
        fGroup->StoreLong(fId);
    }
    // The same object needs no swap, and deleting it below would destroy the value just set.
    if (value == fValue) return;
    VValue* replacement = takeOwnership ? value : value ? value->Clone() : nullptr;
    // A clone that cannot be made leaves the value as it was.
    if (value && !replacement) return;
    delete fValue;
    fValue = replacement;
    if (redraw) NotifyChanged(nullptr, redraw);
}

void VCommand::SetLong(int32_t value, bool redraw) {
    if (IsGroup() || (fGroup && fGroup->IsGroup())) {
        // A missing value reads as 0 here, so setting 0 on a group or member without a value does
        // nothing.
        if (GetLong() == value) return;
        // The temporary lives on the stack, so SetValue must clone it instead of taking ownership.
        VLong temporary(value);
        SetValue(nullptr, &temporary, false, redraw);
        return;
    }
    const bool wasLong = fValue && fValue->GetValueKind() == VValueKind::Long;
    // Outside a group a missing or null value differs from 0, so setting 0 then still stores it
    // and tells the listeners.
    if (wasLong && !fValue->IsNull(kCurrentElement) && fValue->GetLong(kCurrentElement) == value)
        return;
    if (!StoreLong(value)) return;
    NotifyChanged(nullptr, redraw);
}
