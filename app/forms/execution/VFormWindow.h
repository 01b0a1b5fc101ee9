// The window of a running form: the framework's window wrapped around the platform window the
// form runs in, with a back-link to the form context it shows, so that framework code (views of
// objects, list boxes, scroll bars) reaches the form. The context owns this object and sets the
// link (VFormContext::SetWindow); the platform window belongs to the process's window
// management and outlives it. The context deletes its window object before it goes; a window
// object deleted otherwise unlinks itself from its context.
#pragma once

#include <kzmac/MacWindows.h>

#include "ui/VWindow.h"

class VFormWindow;
class VRegion;

// What the window asks of the form context it shows (VFormContext answers it): the context's
// rectangle in window coordinates, and the unlink when the window object goes.
class IFormWindowOwner {
public:
    virtual void GetOriginInWindow(Rect* out, bool clipToParent) = 0;
    // Drops the owner's link to the window object without deleting it, when it is the owner's.
    virtual void ForgetWindow(const VFormWindow* window) = 0;

protected:
    ~IFormWindowOwner() = default;
};

class VFormWindow : public VWindow {
public:
    // Wraps the existing platform window, with no owner and no form context yet.
    explicit VFormWindow(WindowRef window);
    ~VFormWindow() override;
    VFormWindow(const VFormWindow&) = delete;
    VFormWindow& operator=(const VFormWindow&) = delete;

    // The window's clip region; with a form context attached, cut to the context's rectangle
    // in window coordinates, so that drawing through the framework stays inside the form area.
    void GetClipRegion(VRegion& region) override;

    // The context shown; not owned. Set by the context when it takes this window.
    IFormWindowOwner* GetFormContext() const { return fFormContext; }
    void SetFormContext(IFormWindowOwner* context) { fFormContext = context; }

private:
    IFormWindowOwner* fFormContext = nullptr;
};
