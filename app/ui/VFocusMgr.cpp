#include "ui/VFocusMgr.h"

#include <kzmac/MacWindows.h>
#include <kzmac/QDPorts.h>
#include <kzmac/QuickDraw.h>

#include "drawing/quickdraw/PortSavers.h"
#include "ui/VFrame.h"
#include "ui/VKeySwitch.h"

namespace {

VFocusMgr* gActiveFocusMgr = nullptr;

template <typename T> void Write(void* param, T value) {
    if (param) *static_cast<T*>(param) = value;
}

// While a key is handled, the focus frame's window port is current; a port made current for
// the key draws within its bounds only.
class FocusPort {
public:
    explicit FocusPort(VFrame* frame) {
        GetPort(&fSaved);
        WindowRef window = frame->GetWindowRef();
        CGrafPtr port = window && IsValidWindowPtr(window) ? GetWindowPort(window) : nullptr;
        if (!port || port == fSaved) return;
        SetPort(port);
        fClip.port = port;
        fClip.region = NewRgn();
        if (fClip.region) {
            GetClip(fClip.region);
            Rect bounds;
            GetPortBounds(port, &bounds);
            ClipRect(&bounds);
        }
    }
    ~FocusPort() {
        if (fClip.region) ClipSaverDispose(&fClip);
        SetPort(fSaved);
    }
    FocusPort(const FocusPort&) = delete;
    FocusPort& operator=(const FocusPort&) = delete;

private:
    GrafPtr fSaved = nullptr;
    ClipSaver fClip;
};

} // namespace

VFocusMgr* GetActiveFocusManager() {
    return gActiveFocusMgr;
}

void SetActiveFocusManager(VFocusMgr* manager) {
    gActiveFocusMgr = manager;
}

VFocusMgr::VFocusMgr(VWindow* owner) : fOwner(owner) {
    fChain.SetUnique(true);
    fListeners.SetUnique(true);
    fPendingRemovals.SetUnique(true);
}

VFocusMgr::~VFocusMgr() {
    if (gActiveFocusMgr == this) gActiveFocusMgr = nullptr;
    fChain.DeleteAll(true);
    fListeners.DeleteAll(true);
    fPendingRemovals.DeleteAll(true);
}

std::vector<VFrame*> VFocusMgr::FramesOf(const VChainListOf<VFrame*>& list) {
    std::vector<VFrame*> frames;
    frames.reserve(static_cast<size_t>(list.GetCount()));
    for (const VChainNode* node = list.Nodes().FirstNode(); node; node = node->next) {
        VFrame* frame = nullptr;
        std::memcpy(static_cast<void*>(&frame), node->Item(), sizeof frame);
        frames.push_back(frame);
    }
    return frames;
}

void VFocusMgr::NotifyListeners(VFrame* oldFocus, VFrame* newFocus) {
    if (fListeners.IsEmpty()) return;
    ++fNotifyDepth;
    for (VFrame* listener : FramesOf(fListeners)) {
        // A listener that left (or went) during this round hears nothing more.
        if (fPendingRemovals.FindPos(listener) > 0 || fListeners.FindPos(listener) <= 0) continue;
        listener->FocusChanged(oldFocus, newFocus);
    }
    if (--fNotifyDepth > 0) return;
    for (VFrame* frame : FramesOf(fPendingRemovals)) {
        fListeners.DeleteItemByValue(frame, true);
        fChain.DeleteItemByValue(frame, true);
    }
    fPendingRemovals.DeleteAll(true);
}

void VFocusMgr::MoveFocus(VFrame* newFocus) {
    VFrame* oldFocus = fFocus;
    NotifyListeners(oldFocus, newFocus);
    // The focus moves before the old frame hears, so that its giving up the focus finds it
    // gone already and is not told twice.
    fFocus = newFocus;
    if (oldFocus) oldFocus->LoseFocus(newFocus);
    if (newFocus && fFocus == newFocus) newFocus->GainFocus();
}

void VFocusMgr::DropFocus() {
    VFrame* oldFocus = fFocus;
    if (!oldFocus) return;
    NotifyListeners(oldFocus, nullptr);
    fFocus = nullptr;
    oldFocus->LoseFocus(nullptr);
}

void VFocusMgr::RemoveListener(VFrame* frame) {
    if (fNotifyDepth > 0) {
        if (fListeners.FindPos(frame) > 0) fPendingRemovals.Add(frame);
        return;
    }
    fListeners.DeleteItemByValue(frame, true);
}

void VFocusMgr::Activate() {
    gActiveFocusMgr = this;
    if (fFocus || !fDefaultFocus) return;
    VFrame* target = fDefaultFocus;
    NotifyListeners(nullptr, target);
    fFocus = target;
    target->GainFocus();
}

void VFocusMgr::Deactivate() {
    gActiveFocusMgr = nullptr;
    DropFocus();
}

void VFocusMgr::EnsureFocus() {
    if (fFocus) return;
    if (fDefaultFocus) {
        VFrame* target = fDefaultFocus;
        NotifyListeners(nullptr, target);
        fFocus = target;
        target->GainFocus();
        return;
    }
    FocusNext(false);
}

void VFocusMgr::FocusNext(bool backward) {
    if (fFocus) {
        if (!fFocus->CanLoseFocus(nullptr)) return;
        // A focus frame with a manager of its own (a nested one) walks that one's chain.
        VFocusMgr* nested = fFocus->GetFocusManager();
        if (nested && nested != this) {
            nested->FocusNext(backward);
            return;
        }
    }
    const std::vector<VFrame*> chain = FramesOf(fChain);
    const auto count = static_cast<int64_t>(chain.size());
    int64_t at = -1;
    for (int64_t i = 0; i < count && fFocus; ++i)
        if (chain[static_cast<size_t>(i)] == fFocus) at = i;
    // Forwards from the frame after the focus (the start without one), backwards from the one
    // before it (the end without one); the focus frame itself comes last.
    if (backward && at < 0) at = count;
    VFrame* found = nullptr;
    for (int64_t step = 1; step <= count && !found; ++step) {
        const int64_t index = ((backward ? at - step : at + step) % count + count) % count;
        VFrame* candidate = chain[static_cast<size_t>(index)];
        if (candidate->CanTakeFocus()) found = candidate;
    }
    if (found != fFocus) MoveFocus(found);
}

int16_t VFocusMgr::HandleKey(VKeySwitch& key, bool tabMoves) {
    int16_t answer = kKeyNotHandled;
    if (fFocus) {
        FocusPort port(fFocus);
        answer = VFrame::PassKeyAlongChain(fFocus, key);
    }
    if (answer != kKeyNotHandled || key.GetKeyCode() != kKeyTab) return answer;
    if (tabMoves) {
        VFrame* before = fFocus;
        FocusNext(key.IsShiftKey());
        return fFocus != before ? kKeyHandled : kKeyNotHandled;
    }
    if (fFocus && !fFocus->CanLoseFocus(nullptr)) return kKeyNotHandled;
    gActiveFocusMgr = nullptr;
    DropFocus();
    return key.IsShiftKey() ? kKeyTabOutBackward : kKeyTabOutForward;
}

void VFocusMgr::TakeListsOf(VFocusMgr* other) {
    // A manager handed to itself keeps its lists.
    if (!other || other == this) return;
    for (VFrame* frame : FramesOf(other->fChain)) {
        fChain.Add(frame);
        other->fChain.DeleteItemByValue(frame, true);
    }
    for (VFrame* frame : FramesOf(other->fListeners)) {
        fListeners.Add(frame);
        other->RemoveListener(frame);
    }
}

bool VFocusMgr::HandleMessage(VFrame* sender, int32_t message, void* param) {
    switch (message) {
    case kMsgGetFocusManager:
        Write<VFocusMgr*>(param, this);
        return true;
    case kMsgMoveFocusLists:
        TakeListsOf(static_cast<VFocusMgr*>(param));
        return true;
    case kMsgShareFocusManager:
        fShares += param ? 1 : -1;
        return true;
    case kMsgGetFocusShares:
        Write<int32_t>(param, fShares);
        return true;
    case kMsgSetTabStop:
        if (!sender) return true;
        if (param)
            fChain.Add(sender);
        else
            fChain.DeleteItemByValue(sender, true);
        return true;
    case kMsgWatchFocus:
        if (!sender) return true;
        if (param) {
            fListeners.Add(sender);
            fPendingRemovals.DeleteItemByValue(sender, true);
        } else {
            RemoveListener(sender);
        }
        return true;
    case kMsgMakeDefaultFocus:
        fDefaultFocus = sender;
        return true;
    case kMsgGetDefaultFocus:
        Write<VFrame*>(param, fDefaultFocus);
        return true;
    case kMsgRequestFocus:
        if (!sender || sender == fFocus) return false;
        if (fFocus && !fFocus->CanLoseFocus(sender)) return false;
        MoveFocus(sender);
        return true;
    case kMsgGetFocus:
        Write<VFrame*>(param, fFocus);
        return true;
    case kMsgGainedFocus:
        if (fFocus && fFocus != sender) {
            VFrame* oldFocus = fFocus;
            NotifyListeners(oldFocus, sender);
            fFocus = sender;
            oldFocus->LoseFocus(sender);
        }
        gActiveFocusMgr = this;
        fFocus = sender;
        return true;
    case kMsgLostFocus:
        if (sender && sender == fFocus) {
            NotifyListeners(sender, nullptr);
            fFocus = nullptr;
        }
        return true;
    case kMsgFrameGoing:
        if (!sender) return true;
        if (sender == fFocus) {
            NotifyListeners(sender, nullptr);
            fFocus = nullptr;
        }
        if (sender == fDefaultFocus) fDefaultFocus = nullptr;
        fChain.DeleteItemByValue(sender, true);
        RemoveListener(sender);
        return true;
    default:
        return false;
    }
}
