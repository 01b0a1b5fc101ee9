// The keyboard focus of one window, or of several windows that share it: the frame that has
// the focus, the tab chain, the default focus and the frames that listen to focus changes.
// Frames reach it only through the focus messages (-2000 to -1989, and -999) that their window
// hands it; it calls the frames' focus operations back.
//
// Rules:
//  - The lists refuse duplicates and never own their frames.
//  - A frame going away (-999) leaves every list and pointer of the manager.
//  - The share count starts at 1; the window that holds the last share destroys the manager.
#pragma once

#include <cstdint>

#include "toolbox/core/VChainList.h"
#include "toolbox/core/VObject.h"

class VFrame;
class VKeySwitch;
class VWindow;

class VFocusMgr : public VObject {
public:
    explicit VFocusMgr(VWindow* owner);
    ~VFocusMgr() override;
    VFocusMgr(const VFocusMgr&) = delete;
    VFocusMgr& operator=(const VFocusMgr&) = delete;

    // Becomes the active manager; without a focus the default frame gains it.
    void Activate();
    // No longer the active manager; the focus frame loses the focus.
    void Deactivate();
    // Gives the default frame the focus when nothing has it.
    void EnsureFocus();
    // The key to the focus frame's key chain; 1 (not handled) without a focus.
    int16_t HandleKey(VKeySwitch& key, bool tabMoves);
    // The focus messages; false for a message the manager does not handle.
    bool HandleMessage(VFrame* sender, int32_t message, void* param);

    VWindow* GetOwner() const { return fOwner; }
    int32_t GetShares() const { return fShares; }
    VFrame* GetFocusFrame() const { return fFocus; }
    VFrame* GetDefaultFocusFrame() const { return fDefaultFocus; }
    const VChainListPtrOf<VObject*>& GetChain() const { return fChain; }
    const VChainListPtrOf<VObject*>& GetListeners() const { return fListeners; }

private:
    VWindow* fOwner;
    int32_t fShares = 1;
    int32_t fNotifyDepth = 0;
    VFrame* fFocus = nullptr;
    VFrame* fDefaultFocus = nullptr;
    VChainListPtrOf<VObject*> fChain;
    VChainListPtrOf<VObject*> fListeners;
    VChainListPtrOf<VObject*> fPendingRemovals;
};

// The manager of the active window, or null.
extern VFocusMgr* gActiveFocusMgr;
