// The application's one help-tag object.
#pragma once

#include <kzmac/MacTypes.h>

#include "toolbox/core/VObject.h"

class VPoint;
class VString;

// Shows a help tag: the text over the frame's rectangle (window coordinates), at the point
// (window coordinates) when one is given. The engine bridge installs its request here.
using TipShowProc = void (*)(const VString& text, const Rect& frame, const VPoint* where);
// Null uninstalls; without a procedure a tag shows nowhere.
void SetTipShowProc(TipShowProc proc);
TipShowProc GetTipShowProc();

class VTip : public VObject {
public:
    void Show(const VString& text, const Rect& frame, const VPoint* where = nullptr);
    // The drop-down lists read and clear the flag; nothing here sets it.
    void SetShown(bool shown) { fShown = shown; }
    bool IsShown() const { return fShown; }

private:
    bool fShown = false;
};

// Null until the toolbox start-up creates it.
extern VTip* gTip;
