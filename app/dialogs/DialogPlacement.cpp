/*
 * Works out the rectangle a dialog's window opens in and keeps that rectangle between openings as
 * a named resource of the preferences file. PlaceDialogWindow chooses between the given, the saved
 * and the centred rectangle, and DialKzSaveWindowPosition writes what ReadDialogPosition later
 * reads. The screen's measurements arrive in a DialogScreen, usually taken by CurrentDialogScreen.
 * Sums are done in 32 bits and narrowed at the end, because QuickDraw rectangles hold 16-bit
 * edges.
 */
#include "dialogs/DialogPlacement.h"

#include <kzmac/MacMemory.h>
#include <kzmac/QDDevices.h>
#include <kzmac/Resources.h>
#include <kzmac/StoredFields.h>

#include <algorithm>
#include <cstring>

#include "dbfiles/PreferenceResources.h"
#include "drawing/quickdraw/ScreenMetrics.h"

namespace {

// Stops at the 16-bit limits where a plain cast would wrap: 32760 + 20 gives 32767, not -32756.
int16_t Clamp16(int32_t v) {
    return static_cast<int16_t>(std::clamp<int32_t>(v, INT16_MIN, INT16_MAX));
}

// The main screen less the tool bar.
Rect UsableScreen(const DialogScreen& screen) {
    Rect usable = screen.main;
    usable.top = Clamp16(int32_t(usable.top) + screen.toolBarHeight);
    return usable;
}

// The edges are clamped one by one, so near the limit the rectangle shrinks and does not turn
// inside out: top 32700 with height 200 ends at 32767.
Rect SizedAt(int32_t top, int32_t left, int32_t width, int32_t height) {
    return Rect{Clamp16(top), Clamp16(left), Clamp16(top + height), Clamp16(left + width)};
}

// A saved window whose title strip cannot be reached: centred on the usable main screen when
// it fits there, else put near its top-left corner.
Rect BroughtOnScreen(const Rect& window, const DialogScreen& screen) {
    const Rect usable = UsableScreen(screen);
    const int32_t width = int32_t(window.right) - window.left;
    const int32_t height = int32_t(window.bottom) - window.top;
    const int32_t screenWidth = int32_t(usable.right) - usable.left;
    const int32_t screenHeight = int32_t(usable.bottom) - usable.top;
    // The size is kept either way. A 400 by 300 window on a usable area from top 40 to 800 and
    // left 0 to 1280 goes to top 270, left 440.
    if (width <= screenWidth && height <= screenHeight)
        return SizedAt(usable.top + (screenHeight - height) / 2,
                       usable.left + (screenWidth - width) / 2, width, height);
    return SizedAt(usable.top + kDialogCornerInset, usable.left + kDialogCornerInset, width,
                   height);
}

} // namespace

DialogScreen CurrentDialogScreen() {
    DialogScreen screen;
    Rect usable{};
    const int32_t added = GetUsableMainScreenRect(&usable);
    screen.main = usable;
    // The rectangle received already starts below the tool bar. With usable top 60 and 38 added,
    // the main screen starts at 22, and UsableScreen gets back to 60.
    screen.main.top = Clamp16(int32_t(usable.top) - added);
    screen.toolBarHeight = Clamp16(added);
    screen.desktop = GetGrayRgn();
    return screen;
}

void EncodeDialogPosition(const Rect& position, uint8_t out[kDialogPositionSize]) {
    Store16BE(out, uint16_t(position.top));
    Store16BE(out + 2, uint16_t(position.left));
    Store16BE(out + 4, uint16_t(position.bottom));
    Store16BE(out + 6, uint16_t(position.right));
}

bool DecodeDialogPosition(const uint8_t* bytes, size_t size, Rect* position) {
    // The checks come before the first write, so a failed decode leaves position untouched. A
    // block longer than 8 bytes is accepted and its tail ignored.
    if (!bytes || size < size_t(kDialogPositionSize) || !position) return false;
    position->top = LoadS16BE(bytes);
    position->left = LoadS16BE(bytes + 2);
    position->bottom = LoadS16BE(bytes + 4);
    position->right = LoadS16BE(bytes + 6);
    return true;
}

bool ReadDialogPosition(ConstStr255Param name, int16_t toolBarHeight, Rect* position) {
    if (!name || name[0] == 0 || !position) return false;
    if (!BeginPrefsResFile(fsRdPerm)) return false;
    bool found = false;
    if (Handle h = Get1NamedResource(kDialogPositionType, name)) {
        // HPurge below lets the Memory Manager empty this handle, so a later lookup may find it
        // without data; LoadResource reads it in again. A handle still empty after that counts as
        // no saved position.
        LoadResource(h);
        Rect r{};
        if (*h && DecodeDialogPosition(reinterpret_cast<const uint8_t*>(*h),
                                       size_t(std::max<Size>(GetHandleSize(h), 0)), &r)) {
            r.top = Clamp16(int32_t(r.top) + toolBarHeight);
            r.bottom = Clamp16(int32_t(r.bottom) + toolBarHeight);
            *position = r;
            found = true;
        }
        HPurge(h);
    }
    EndPrefsResFile();
    return found;
}

Rect CentredDialogRect(int16_t width, int16_t height, const DialogScreen& screen) {
    const Rect usable = UsableScreen(screen);
    const int32_t screenWidth = int32_t(usable.right) - usable.left;
    const int32_t screenHeight = int32_t(usable.bottom) - usable.top;
    // Integer division truncates towards zero, for a window taller than the screen too.
    const int32_t top = (screenHeight - height - kDialogTopMargin) / 3 + kDialogTopMargin;
    const int32_t left = (screenWidth - width) / 2;
    return SizedAt(usable.top + top, usable.left + left, width, height);
}

bool TitleStripOnDesktop(const Rect& window, const DialogScreen& screen) {
    // A window with top 100, left 50 and right 450 gives the strip from row 85 to 95 and column 60
    // to 440.
    const Rect strip{Clamp16(int32_t(window.top) - kTitleStripTop),
                     Clamp16(int32_t(window.left) + kTitleStripInset),
                     Clamp16(int32_t(window.top) - kTitleStripBottom),
                     Clamp16(int32_t(window.right) - kTitleStripInset)};
    if (screen.desktop) return RectInRgn(&strip, screen.desktop);
    Rect common{};
    return SectRect(&strip, &screen.main, &common);
}

Rect PlaceDialogWindow(ConstStr255Param name, int16_t dialogKind, const Rect& given,
                       const DialogPlacementForm& form, const DialogScreen& screen) {
    const int16_t width = form.width > 0 ? form.width : form.defaultWidth;
    const int16_t height = form.height > 0 ? form.height : form.defaultHeight;
    // This test comes first, so a caller's own rectangle wins before the preferences file is
    // opened.
    if (!EmptyRect(&given)) return given;
    Rect saved{};
    if (dialogKind != kModalDialogKind && ReadDialogPosition(name, screen.toolBarHeight, &saved)) {
        // Automatic sizes replace the saved ones before the strip is tested, so the test and any
        // move work on the size the window will really have.
        if (form.automaticWidth) saved.right = Clamp16(int32_t(saved.left) + width);
        if (form.automaticHeight) saved.bottom = Clamp16(int32_t(saved.top) + height);
        if (!TitleStripOnDesktop(saved, screen)) saved = BroughtOnScreen(saved, screen);
        return saved;
    }
    // Asked after the saved position, which therefore wins over a request for no placement.
    if (given.right == kDialogNoPlacement) return given;
    return CentredDialogRect(width, height, screen);
}

OSErr DialKzSaveWindowPosition(ConstStr255Param name, int16_t dialogKind, const Rect& globalBounds,
                               int16_t toolBarHeight, Rect* position) {
    if (dialogKind == kModalDialogKind) return noErr;
    if (!name || name[0] == 0) return paramErr;
    Rect stored = globalBounds;
    stored.top = Clamp16(int32_t(stored.top) - toolBarHeight);
    stored.bottom = Clamp16(int32_t(stored.bottom) - toolBarHeight);
    uint8_t bytes[kDialogPositionSize];
    EncodeDialogPosition(stored, bytes);
    // A position the file holds already is not written again.
    bool same = false;
    if (BeginPrefsResFile(fsRdPerm)) {
        if (Handle h = Get1NamedResource(kDialogPositionType, name)) {
            LoadResource(h);
            // The size must match exactly here, so a longer resource that decoding accepts is
            // still rewritten at 8 bytes.
            same = *h && GetHandleSize(h) == kDialogPositionSize &&
                   std::memcmp(*h, bytes, sizeof bytes) == 0;
            HPurge(h);
        }
        EndPrefsResFile();
    }
    if (same) {
        if (position) *position = stored;
        return noErr;
    }
    if (!BeginPrefsResFile(fsRdWrPerm)) return kPrefNoFile;
    // Noted while the preferences file is current, so that UpdateResFile below writes that file.
    const int16_t file = CurResFile();
    OSErr err = noErr;
    if (Handle h = Get1NamedResource(kDialogPositionType, name)) {
        LoadResource(h);
        SetHandleSize(h, kDialogPositionSize);
        err = MemError();
        // Resizing can move the block or fail, so the handle is dereferenced only after MemError
        // has been checked.
        if (err == noErr) {
            std::memcpy(*h, bytes, sizeof bytes);
            ChangedResource(h);
            err = ResError();
        }
    } else {
        Handle added = NewHandle(kDialogPositionSize);
        if (!added) {
            err = MemError() != noErr ? MemError() : OSErr(memFullErr);
        } else {
            std::memcpy(*added, bytes, sizeof bytes);
            AddResource(added, kDialogPositionType, Unique1ID(kDialogPositionType), name);
            err = ResError();
            // AddResource hands the block to the Resource Manager when it succeeds; after a
            // failure it is still owned here and has to be freed.
            if (err != noErr) DisposeHandle(added);
        }
    }
    if (err == noErr) {
        UpdateResFile(file);
        err = ResError();
    }
    EndPrefsResFile();
    if (err == noErr && position) *position = stored;
    return err;
}
