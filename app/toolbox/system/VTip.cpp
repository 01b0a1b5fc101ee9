/*
 * Passes tag requests to one installed procedure, shared by the whole program, and drops them
 * while none is installed.
 */
#include "toolbox/system/VTip.h"

VTip* gTip = nullptr;

namespace {
TipShowProc gTipShowProc = nullptr;
}

void SetTipShowProc(TipShowProc proc) {
    gTipShowProc = proc;
}

TipShowProc GetTipShowProc() {
    return gTipShowProc;
}

void VTip::Show(const VString& text, const Rect& frame, const VPoint* where) {
    if (gTipShowProc) gTipShowProc(text, frame, where);
}
