// The record form's button strip: its item array, and the update, drawing and click walks over
// the items in the form window.
#include "forms/execution/ButtonStrip.h"

#include <kzmac/MacMemory.h>
#include <kzmac/MacWindows.h>
#include <kzmac/QDPorts.h>

#include "drawing/quickdraw/PictureDrawing.h"
#include "drawing/quickdraw/PortSavers.h"
#include "forms/execution/VFormContext.h"
#include "forms/execution/VFormWindow.h"
#include "forms/execution/saisierec.h"
#include "shell/windows/WindowTable.h"

namespace {

// The platform window of the strip's form, null when the context has no live window.
WindowRef StripWindow(const ButtonStrip* strip) {
    if (!strip) return nullptr;
    saisierec* context = strip->GetRecordContext();
    if (!context) return nullptr;
    VFormWindow* window = static_cast<VFormContext*>(context)->GetWindow();
    WindowRef ref = window ? window->GetWindowRef() : nullptr;
    return ref && IsValidWindowPtr(ref) ? ref : nullptr;
}

// No null checks here: call it after StripWindow has answered a window, which proves that both the
// strip and its context exist.
int16_t StripRight(const ButtonStrip* strip) {
    return static_cast<const VFormContext*>(strip->GetRecordContext())->GetOriginH();
}

} // namespace

ButtonStrip::ButtonStrip(saisierec* context) : fContext(context) {}

ButtonStrip::~ButtonStrip() {
    for (int16_t i = 0; i < fCount; ++i)
        delete fItems[i];
    if (fItems) DisposePtr(reinterpret_cast<Ptr>(fItems));
}

ButtonStripItem* ButtonStrip::GetItem(int16_t index) const {
    return index >= 0 && index < fCount ? fItems[index] : nullptr;
}

// Each append allocates a block one pointer larger, copies the pointers and disposes the old
// block. With three items the new block holds four and the item lands at index 3. The item is
// deleted on failure too, so a caller must not touch it after a false answer.
bool ButtonStrip::AppendItem(ButtonStripItem* item) {
    if (!item) return false;
    // fCount is 16-bit: one more item at 32767 would overflow it.
    if (fCount == INT16_MAX) {
        delete item;
        return false;
    }
    auto** grown = reinterpret_cast<ButtonStripItem**>(
        NewPtr(static_cast<Size>(sizeof(ButtonStripItem*)) * (fCount + 1)));
    if (!grown) {
        delete item;
        return false;
    }
    for (int16_t i = 0; i < fCount; ++i)
        grown[i] = fItems[i];
    grown[fCount] = item;
    // The old block goes only once its pointers are copied; a failed allocation above therefore
    // leaves fItems and fCount untouched.
    if (fItems) DisposePtr(reinterpret_cast<Ptr>(fItems));
    fItems = grown;
    ++fCount;
    return true;
}

void ButtonStrip::DrawBackground(const Rect& rect) {
    DrawLookBackgroundInRect(&rect, nullptr, StripWindow(this));
}

void UpdateButtonStrip(ButtonStrip* strip, bool invalidate) {
    WindowRef window = StripWindow(strip);
    if (!window) return;
    GrafPtr saved = nullptr;
    SavePortSetWindowPort(&saved, window);
    bool changed = false;
    // The walk does not stop at the first change, since later items must still update themselves.
    for (int16_t i = 0; i < strip->CountItems(); ++i)
        if (strip->GetItem(i)->Update(strip->GetRecordContext())) changed = true;
    if (invalidate && changed) {
        Rect rect;
        ButtonStripRect(strip, &rect);
        InvalidateWindowRect(window, &rect);
    }
    RestoreSavedPort(saved);
}

void ButtonStripRect(ButtonStrip* strip, Rect* rect) {
    if (!rect) return;
    *rect = Rect{0, 0, 0, 0};
    WindowRef window = StripWindow(strip);
    if (!window) return;
    Rect port{};
    GetWindowPortBounds(window, &port);
    const int16_t right = StripRight(strip);
    // A form starting at horizontal origin 0 leaves the strip no room. With origin 60 and port
    // bottom 400 the result is top 0, left 0, bottom 400, right 60.
    if (right <= 0 || port.bottom <= 0) return;
    *rect = Rect{0, 0, port.bottom, right};
}

void DrawButtonStrip(ButtonStrip* strip) {
    Rect rect;
    ButtonStripRect(strip, &rect);
    // A null strip also ends here, because its rectangle comes back empty; the calls through strip
    // below rely on that.
    if (EmptyRect(&rect)) return;
    ClipSaver clip;
    clip.region = NewRgn();
    if (!clip.region) return;
    GrafPtr port = nullptr;
    GetPort(&port);
    // Unlike the update and click walks, drawing does not switch ports: the caller must have made
    // the form window's port current.
    clip.port = reinterpret_cast<CGrafPtr>(port);
    GetClip(clip.region);
    ClipSaverClipToRect(&clip, &rect);
    {
        // The inner block ends the colour saver's life before the clip is put back.
        RGBSaver colours;
        strip->DrawBackground(rect);
        for (int16_t i = 0; i < strip->CountItems(); ++i)
            strip->GetItem(i)->Draw();
    }
    ClipSaverDispose(&clip);
}

int32_t ClickButtonStrip(ButtonStrip* strip, Point point) {
    WindowRef window = StripWindow(strip);
    if (!window) return 0;
    GrafPtr saved = nullptr;
    SavePortSetWindowPort(&saved, window);
    ClipSaver clip;
    clip.region = NewRgn();
    // The port has already been switched, so this early return must restore it as well.
    if (!clip.region) {
        RestoreSavedPort(saved);
        return 0;
    }
    clip.port = GetWindowPort(window);
    GetClip(clip.region);
    Rect bounds{};
    GetWindowPortBounds(window, &bounds);
    ClipSaverClipToRect(&clip, &bounds);
    int32_t result = 0;
    for (int16_t i = 0; i < strip->CountItems(); ++i) {
        ButtonStripItem* item = strip->GetItem(i);
        // A disabled item does not swallow the click: the walk goes on to the items after it. The
        // first enabled hit ends the walk, even if its Click answers 0.
        if (!item->enabled || !item->HitTest(point)) continue;
        result = item->Click(point);
        break;
    }
    ClipSaverDispose(&clip);
    RestoreSavedPort(saved);
    return result;
}

void DeleteButtonStrip(saisierec* context) {
    if (!context) return;
    ButtonStrip* strip = context->buttonStrip;
    // The field is cleared before the delete, so nothing run by the destructors can reach a
    // half-destroyed strip through the context.
    context->buttonStrip = nullptr;
    delete strip;
}
