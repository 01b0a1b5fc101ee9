// VIObj's calls that go through its look handler and the look manager: apart from VIObj.cpp,
// so that the object sits below the handlers that draw it.
#include <kzmac/QuickDraw.h>

#include "looks/core/VIObj.h"
#include "looks/core/VI_Handler.h"
#include "looks/core/VI_Manager.h"

// ----- VIObj: the entry points -----

VI_Handler* VIObj::GetHandler(VI_Handler* handler) const {
    // The object's own handler wins, so the argument is just a fallback, and the current look
    // comes last. With no look manager the result can be null, which is why the callers below test
    // it.
    if (fHandler) return fHandler;
    if (handler) return handler;
    return CurrentLookHandler();
}

void VIObj::Draw(int16_t mode, VI_Handler* handler) {
    if (VI_Handler* h = GetHandler(handler)) h->DrawObject(this, mode, false, false);
}

bool VIObj::Track(Point mouse, VI_Handler* handler) {
    VI_Handler* h = GetHandler(handler);
    return h ? h->TrackObject(this, mouse) : false;
}

void VIObj::ApplyColors(int16_t mode, VI_Handler* handler) {
    VI_Handler* h = GetHandler(handler);
    // Leaving here keeps BeginDrawing and EndContext paired: no context is opened unless there is
    // a handler to use it.
    if (!h) return;
    BeginDrawing(nullptr, mode);
    h->ApplyColors(this);
    fContext.EndContext(false);
}

void VIObj::GetContentRect(Rect* out, VI_Handler* handler) {
    if (VI_Handler* h = GetHandler(handler))
        h->GetContentRect(this, out);
    else
        *out = fBounds;
}

void VIObj::GetColors(RGBColor* fore, RGBColor* back, VI_Handler* handler) {
    if (VI_Handler* h = GetHandler(handler)) h->GetColors(this, fore, back);
}

void VIObj::UpdateButtonFlag(VI_Handler* handler) {
    VI_Handler* h = GetHandler(handler);
    // The && binds before the ?:, so a missing handler gives 0 just as a kind that is not a button
    // does.
    fPressed = h && h->IsButtonKind(this) ? 1 : 0;
}

void VIObj::FitToDrawRect(VI_Handler* handler) {
    VI_Handler* h = GetHandler(handler);
    if (!h) return;
    // GetDrawRect works on a copy; fWidth and fHeight are then recomputed from the result so that
    // they agree with fBounds.
    Rect rect = fBounds;
    h->GetDrawRect(this, &rect);
    fBounds = rect;
    fWidth = int16_t(rect.right - rect.left);
    fHeight = int16_t(rect.bottom - rect.top);
}

void VIObj::FitToContent(int16_t a, int16_t b, VI_Handler* handler) {
    if (VI_Handler* h = GetHandler(handler)) h->FitToContent(this, a, b);
}

void VIObj::DrawBackgroundUnder(const Rect& rect, VI_Handler* handler) {
    // Neither fHandler nor the current look is consulted, so without an explicit handler nothing
    // is drawn. The temporary object carries the handler too, so that GetHandler on it gives the
    // same look.
    if (!handler) return;
    VIObj background;
    background.fKind = kVIKindBackground;
    background.fBounds = rect;
    background.fWidth = int16_t(rect.right - rect.left);
    background.fHeight = int16_t(rect.bottom - rect.top);
    background.fHandler = handler;
    handler->DrawBackground(&background);
}

void VIObj::LayoutBevel(Rect* inner, VI_BevelInfoBlock* description) {
    if (VI_Handler* handler = GetHandler(nullptr)) handler->LayoutBevel(inner, this, description);
}

VI_Handler* VIObj::ListBoxHandler() {
    return gLookManager ? gLookManager->GetListBoxHandler() : nullptr;
}

VI_Handler* VIObj::CurrentLookHandler() {
    return gLookManager ? gLookManager->GetCurrent() : nullptr;
}
