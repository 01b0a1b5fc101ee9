// The keyboard focus of one window, or of several windows sharing it: the frame that receives
// the keys, the tab chain that Tab walks, the default frame that takes the focus when the
// window becomes active, and the frames that hear of every focus change.
//
// Frames never call the manager: they send the focus messages (kMsgGetFocusManager …
// kMsgLostFocus, kMsgFrameGoing) up to their window, which hands them to HandleMessage, and
// the manager calls the frames' focus operations back. Rules that hold between calls:
//   - the focus, when there is one, is a frame that has not gone (kMsgFrameGoing drops it);
//   - the default focus, the tab chain and the listeners hold no frame that has gone;
//   - every listener hears each change once, in the order of the list; a listener leaving
//     while the listeners are told hears the rest of that round and no later one.
// The manager owns none of its frames.
#pragma once

#include <cstdint>
#include <vector>

#include "toolbox/core/VChainList.h"
#include "toolbox/core/VObject.h"

class VFrame;
class VKeySwitch;
class VWindow;

class VFocusMgr : public VObject {
public:
    explicit VFocusMgr(VWindow* owner);
    // Clears the active manager when it names this one.
    ~VFocusMgr() override;
    VFocusMgr(const VFocusMgr&) = delete;
    VFocusMgr& operator=(const VFocusMgr&) = delete;

    // Becomes the active manager; with nothing focused the default focus takes the focus.
    void Activate();
    // No manager is active afterwards; the focus frame loses the focus.
    void Deactivate();
    // Gives the focus to the default frame, or else to the next frame of the chain, when
    // nothing has it.
    void EnsureFocus();
    // Moves the focus to the next frame of the chain that takes it, backwards with backward,
    // wrapping at either end; without one the focus is dropped.
    void FocusNext(bool backward);
    // Passes the key to the focus frame's key chain; Tab, when no frame handles it, moves
    // along the chain (tabMoves) or leaves it. Answers kKeyHandled, kKeyNotHandled,
    // kKeyTabOutForward or kKeyTabOutBackward.
    int16_t HandleKey(VKeySwitch& key, bool tabMoves);
    // The focus messages; false for any other message.
    bool HandleMessage(VFrame* sender, int32_t message, void* param);
    // The tab chain and the listeners of other join this manager's and leave other's. Taking
    // its own lists changes nothing.
    void TakeListsOf(VFocusMgr* other);

    VWindow* GetOwner() const { return fOwner; }
    int32_t GetShares() const { return fShares; }
    VFrame* GetFocus() const { return fFocus; }
    VFrame* GetDefaultFocus() const { return fDefaultFocus; }
    const VChainListOf<VFrame*>& GetChain() const { return fChain; }
    const VChainListOf<VFrame*>& GetListeners() const { return fListeners; }
    int32_t CountTabStops() const { return fChain.GetCount(); }
    int32_t CountListeners() const { return fListeners.GetCount(); }
    bool IsTabStop(VFrame* frame) const { return fChain.FindPos(frame) > 0; }
    bool IsListener(VFrame* frame) const { return fListeners.FindPos(frame) > 0; }

private:
    // Listeners hear (oldFocus, newFocus).
    void NotifyListeners(VFrame* oldFocus, VFrame* newFocus);
    // Listeners hear the change, the focus moves, the old focus loses it and the new one
    // gains it.
    void MoveFocus(VFrame* newFocus);
    // The listeners hear that the focus went; it goes, and the frame loses it.
    void DropFocus();
    void RemoveListener(VFrame* frame);
    static std::vector<VFrame*> FramesOf(const VChainListOf<VFrame*>& list);

    VWindow* fOwner;
    int32_t fShares = 1;
    int32_t fNotifyDepth = 0;
    VFrame* fFocus = nullptr;
    VFrame* fDefaultFocus = nullptr;
    VChainListOf<VFrame*> fChain;
    VChainListOf<VFrame*> fListeners;
    VChainListOf<VFrame*> fPendingRemovals;
};

// The manager of the active window, or null.
VFocusMgr* GetActiveFocusManager();
void SetActiveFocusManager(VFocusMgr* manager);
