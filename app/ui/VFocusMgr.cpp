#include "ui/VFocusMgr.h"

#include "ui/VFrame.h"

VFocusMgr* gActiveFocusMgr = nullptr;

namespace {

VObject* Item(VFrame* frame) {
    return frame;
}

bool Flag(void* param) {
    return MessageValue(param) != 0;
}

} // namespace

VFocusMgr::VFocusMgr(VWindow* owner) : fOwner(owner) {
    fChain.SetUnique(true);
    fListeners.SetUnique(true);
    fPendingRemovals.SetUnique(true);
}

VFocusMgr::~VFocusMgr() {
    if (gActiveFocusMgr == this) gActiveFocusMgr = nullptr;
}

void VFocusMgr::Activate() {
    gActiveFocusMgr = this;
    EnsureFocus();
}

void VFocusMgr::Deactivate() {
    if (gActiveFocusMgr == this) gActiveFocusMgr = nullptr;
    if (fFocus) fFocus->LoseFocus(nullptr);
}

void VFocusMgr::EnsureFocus() {
    if (fFocus || !fDefaultFocus) return;
    fDefaultFocus->GainFocus();
}

int16_t VFocusMgr::HandleKey(VKeySwitch& key, bool) {
    if (!fFocus) return kKeyNotHandled;
    return VFrame::PassKeyAlongChain(fFocus, key);
}

bool VFocusMgr::HandleMessage(VFrame* sender, int32_t message, void* param) {
    switch (message) {
    case kMsgGetFocusManager:
        if (param) *static_cast<VFocusMgr**>(param) = this;
        return true;
    case kMsgMoveFocusLists: {
        // The sender names another manager: its chain and listeners move into this one.
        auto* other = reinterpret_cast<VFocusMgr*>(sender);
        if (!other) return true;
        while (other->fChain.GetCount() > 0) {
            VObject* frame = other->fChain.GetFirst();
            fChain.Add(frame);
            other->fChain.DeleteItemByValue(frame, true);
        }
        while (other->fListeners.GetCount() > 0) {
            VObject* frame = other->fListeners.GetFirst();
            fListeners.Add(frame);
            other->fListeners.DeleteItemByValue(frame, true);
        }
        return true;
    }
    case kMsgShareFocusManager:
        fShares += Flag(param) ? 1 : -1;
        return true;
    case kMsgGetFocusShares:
        if (param) *static_cast<int32_t*>(param) = fShares;
        return true;
    case kMsgSetTabStop:
        if (Flag(param))
            fChain.Add(Item(sender));
        else
            fChain.DeleteItemByValue(Item(sender), true);
        return true;
    case kMsgWatchFocus:
        if (Flag(param))
            fListeners.Add(Item(sender));
        else if (fNotifyDepth > 0)
            fPendingRemovals.Add(Item(sender));
        else
            fListeners.DeleteItemByValue(Item(sender), true);
        return true;
    case kMsgMakeDefaultFocus:
        fDefaultFocus = sender;
        return true;
    case kMsgGetDefaultFocus:
        if (param) *static_cast<VFrame**>(param) = fDefaultFocus;
        return true;
    case kMsgGetFocus:
        if (param) *static_cast<VFrame**>(param) = fFocus;
        return true;
    case kMsgGainedFocus:
        if (fFocus && fFocus != sender) fFocus->LoseFocus(sender);
        gActiveFocusMgr = this;
        fFocus = sender;
        return true;
    case kMsgLostFocus:
        if (fFocus == sender) fFocus = nullptr;
        return true;
    case kMsgFrameGoing:
        if (fFocus == sender) fFocus = nullptr;
        if (fDefaultFocus == sender) fDefaultFocus = nullptr;
        fChain.DeleteItemByValue(Item(sender), true);
        fListeners.DeleteItemByValue(Item(sender), true);
        fPendingRemovals.DeleteItemByValue(Item(sender), true);
        return true;
    default:
        return false;
    }
}
