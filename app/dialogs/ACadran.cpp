/*
 * Shows a long job's progress in a small window with a title, a bar or number and a stop button.
 * The base class keeps the title, flags and values and decides when a redraw is due; the derived
 * class owns the window. A job calls SetValue, which stores the value, calls Update when the
 * refresh interval has passed, then yields. Update may open a delayed window, draws, and handles
 * one waiting input event. The process's progress fields allow one window at a time and remember
 * its last place. A stop, from the button or the process's abort field, is passed on through
 * gStopRequest.
 */
#include "dialogs/ACadran.h"

#include <kzmac/MacMemory.h>
#include <kzmac/MacWindows.h>
#include <kzmac/QDPorts.h>
#include <kzmac/QuickDraw.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "dbfiles/PseudoResources.h"
#include "dialogs/ProgressState.h"
#include "drawing/DrawingServices.h"
#include "drawing/quickdraw/PictureDrawing.h"
#include "drawing/quickdraw/PortSavers.h"
#include "drawing/quickdraw/ScreenMetrics.h"
#include "shell/globals/AppSettings.h"
#include "shell/globals/ShellMaintenance.h"
#include "shell/helpers/StringHelpers.h"
#include "shell/processes/ProcessEvents.h"
#include "shell/processes/ProcessSavedGlobals.h"
#include "shell/processes/Scheduler.h"
#include "shell/windows/AppWindows.h"
#include "shell/windows/ToolBarKz.h"
#include "shell/windows/WindowTable.h"
#include "storage/StorageServices.h"
#include "toolbox/system/VKzEvent.h"

namespace {

// The kinds that have a default title, and where it lies ('STR#' list, item).
struct KindTitle {
    uint8_t kind;
    int16_t list;
    int16_t item;
};
// Kinds not listed here get an empty default title. Kind 7, for example, takes item 5 of list 25.
constexpr KindTitle kKindTitles[] = {
    {6, 58, 1},   {7, 25, 5},   {8, 25, 6},    {22, 25, 6},  {10, 39, 7},
    {12, 144, 1}, {15, 101, 9}, {18, 138, 5},  {19, 138, 7}, {20, 171, 1},
    {21, 178, 2}, {23, 175, 2}, {24, 2000, 5}, {25, 25, 20}, {27, 25, 21},
};

// Window types and layers of the two windows.
constexpr int16_t kTitledWindowType = 5;
constexpr int32_t kTitledWindowLayer = 4;
constexpr int16_t kPlainWindowType = 1984;
// A front window whose type code is this or higher makes the thermometer use the titled window,
// even when its flags do not ask for it.
constexpr int32_t kModalTypeFrom = 4;
// The bottom-right placement's distances from the screen's right and bottom edges.
constexpr int16_t kBottomRightH = 330;
constexpr int16_t kBottomRightV = 190;
// Drawing: the title strip, the bars of both styles, the button's inset from the sides and
// bottom.
constexpr Rect kTitleRect = {5, 0, 20, 320};
constexpr Rect kBarRect = {35, 10, 51, 310};
// Height before LayOut adds one line of dialog text: 32 pixels, so a 16-pixel line gives a box
// from 27 to 75.
constexpr Rect kNumberRect = {27, 5, 59, 315};
constexpr int16_t kButtonInset = 115;
constexpr int16_t kButtonBottomFrom = 40;
constexpr int16_t kButtonBottomTo = 20;
constexpr int16_t kDialogFont = 0;
constexpr int16_t kDialogFontSize = 12;

// A null source gives an empty string. The length is read before anything is written and memmove
// allows overlap, so source and target may be the same buffer.
void CopyTitle(ConstStr255Param from, Str255 to) {
    const uint8_t n = from ? from[0] : 0;
    to[0] = n;
    if (n) std::memmove(to + 1, from + 1, n);
}

// Measures in the current port and leaves the dialog font and size set there, so the caller must
// select the window's port first.
int16_t DialogLineHeight() {
    TextFont(kDialogFont);
    TextSize(kDialogFontSize);
    FontInfo info{};
    GetFontInfo(&info);
    return static_cast<int16_t>(info.ascent + info.descent + info.leading);
}

int16_t Width(const Rect& r) {
    return static_cast<int16_t>(r.right - r.left);
}

// The progress hooks refused (each structure's said once): how many, and the structure of the
// last one.
struct HookRefusals {
    int32_t count = 0;
    int16_t lastStructure = -2;
};
HookRefusals gHookRefusals;

// The progress hook is code from the database file: it is never run. Answers whether the
// structure has one (always treated as absent by the caller); says so once per structure.
void RefuseProgressHook() {
    if (PseudoGetResourceSize(kProgressHookType, kProgressHookId) <= 0) return;
    // Counted before the structure is compared, so a refusal that prints nothing still adds to the
    // count.
    ++gHookRefusals.count;
    const int16_t structure = PseudoCurResFile();
    if (structure == gHookRefusals.lastStructure) return;
    gHookRefusals.lastStructure = structure;
    std::fprintf(stderr,
                 "The structure's progress hook ('HOOK' 1) is not run: code from a database "
                 "file is never executed; the standard thermometer shows instead.\n");
    std::fflush(stderr);
}

} // namespace

uint8_t DefaultProgressStyle() {
    return 1;
}

int32_t ProgressHookRefusals() {
    return gHookRefusals.count;
}

// Also forgets the last structure, so the next refusal prints its message again.
void ResetProgressHookRefusals() {
    gHookRefusals = HookRefusals{};
}

// --- ACadran ---

ACadran::ACadran(ConstStr255Param title, uint8_t kind, uint32_t flags) {
    Init(title, kind, flags);
    // The first value is shown at once.
    fLastRefresh = TickCount() - fRefreshInterval;
}

ACadran::~ACadran() {
    if (fSavedTitle) DisposeHandle(fSavedTitle);
}

void ACadran::Init(ConstStr255Param title, uint8_t kind, uint32_t flags) {
    fValue = 0;
    fMaximum = 0;
    fFlags = flags | kCadranAlwaysSet;
    fKind = kind;
    // Null alone asks for the kind's default; an empty string that is not null stays as an empty
    // title.
    if (title)
        CopyTitle(title, fTitle);
    else
        SetDefaultTitle(kind, fTitle);
}

void ACadran::SetDefaultTitle(uint8_t kind, Str255 out) {
    out[0] = 0;
    for (const KindTitle& t : kKindTitles)
        if (t.kind == kind) {
            GetIndStringCached(out, t.list, t.item);
            return;
        }
}

void ACadran::Update(bool) {}

void ACadran::Reset(ConstStr255Param title, uint8_t kind, uint32_t flags) {
    // The delay choice made at construction outlives a reset: the delay bit in the new flags is
    // dropped and the old one kept. The delay itself also still counts from construction.
    const uint32_t delayed = fFlags & kCadranDelayed;
    Init(title, kind, (flags & ~kCadranDelayed) | delayed);
}

// Undoes SetMessage. Without a saved title it just clears the message flag and leaves the text as
// it is.
void ACadran::RestoreTitle() {
    fFlags &= ~kCadranMessageShown;
    if (!fSavedTitle) return;
    const Size size = GetHandleSize(fSavedTitle);
    fTitle[0] = 0;
    if (size > 0) {
        // SetMessage allocates one byte more than the title's length: a title of 7 characters
        // makes a handle of 8 bytes, and n = min(7, 8 - 1) = 7.
        const uint8_t n = static_cast<uint8_t>(std::min<Size>((*fSavedTitle)[0], size - 1));
        fTitle[0] = n;
        std::memcpy(fTitle + 1, *fSavedTitle + 1, n);
    }
    DisposeHandle(fSavedTitle);
    fSavedTitle = nullptr;
}

// One title is kept: each call frees the saved one and saves the text shown at that moment. The
// message goes into fTitle itself, so Draw needs only the flag to choose red.
void ACadran::SetMessage(ConstStr255Param text) {
    if (fSavedTitle) DisposeHandle(fSavedTitle);
    fSavedTitle = NewHandle(Size{fTitle[0]} + 1);
    if (fSavedTitle) std::memcpy(*fSavedTitle, fTitle, size_t{fTitle[0]} + 1);
    CopyTitle(text, fTitle);
    fFlags |= kCadranMessageShown;
}

// Answering true because the interval has passed also restarts the interval, so ask once per
// refresh. The always-refresh flag answers without touching the clock.
bool ACadran::IsRefreshDue() {
    if (fFlags & kCadranRefreshAlways) return true;
    const uint32_t now = TickCount();
    // The unsigned subtraction survives the tick counter's wrap: from 0xFFFFFFF0 to 0x10 is 32
    // ticks. Widening to 64 bits before taking the absolute value keeps the most negative
    // difference from overflowing.
    const int64_t distance = std::llabs(int64_t{int32_t(now - fLastRefresh)});
    if (distance < int64_t{fRefreshInterval}) return false;
    fLastRefresh = now;
    return true;
}

// A maximum of -1 means the current one. With keepValues set nothing is stored, and the call
// serves only to refresh and yield. Values that arrive between refreshes are stored undrawn, so
// the next refresh shows the latest.
void ACadran::SetValue(int32_t value, int32_t maximum, bool keepValues) {
    if (maximum == -1) maximum = fMaximum;
    bool maximumChanged = false;
    if (!keepValues) {
        maximumChanged = maximum != fMaximum;
        fMaximum = maximum;
        fValue = value;
    }
    if (IsRefreshDue()) Update(maximumChanged);
    StorageProcessServices().YieldIfSliceUsed();
}

// --- ACadran_Ecran ---

ACadran_Ecran::ACadran_Ecran(ConstStr255Param title, uint8_t kind, uint32_t flags, uint8_t style)
    : ACadran(title, kind, flags) {
    fStyle = style == kCadranDefaultStyle ? DefaultProgressStyle() : style;
    fCreated = TickCount();
    GetIndStringCached(fButtonTitle, kCadranButtonList, kCadranButtonItem);
    fButton.fKind = kVIKindPushButton;
    fButton.fObjectType = kVITypePushButton;
    fButton.fTitle = fButtonTitle;
    // OpenWindow lays out and draws at once, so style and button must be set by now. A delayed
    // thermometer leaves the opening to Update.
    if (!(fFlags & kCadranDelayed)) OpenWindow();
}

ACadran_Ecran::~ACadran_Ecran() {
    CloseWindow();
}

// Needs the window, since the button is placed from the port's edges. A port 320 wide and 100 high
// puts it at left 115, right 205, top 60, bottom 80.
void ACadran_Ecran::LayOut() {
    if (!fWindow) return;
    Rect port{};
    GetWindowPortBounds(fWindow, &port);
    Rect bar = kBarRect;
    if (fStyle == kCadranNumberStyle) {
        GrafPtr saved = nullptr;
        GetPort(&saved);
        SetPort(GetWindowPort(fWindow));
        bar = kNumberRect;
        bar.bottom = static_cast<int16_t>(bar.bottom + DialogLineHeight());
        SetPort(saved);
        fBar.fBounds = bar;
        fBar.fWidth = Width(bar);
        fBar.fHeight = static_cast<int16_t>(bar.bottom - bar.top);
    } else {
        PrepareThermometerDescriptor(&bar, &fBar);
    }
    const Rect button{static_cast<int16_t>(port.bottom - kButtonBottomFrom),
                      static_cast<int16_t>(port.left + kButtonInset),
                      static_cast<int16_t>(port.bottom - kButtonBottomTo),
                      static_cast<int16_t>(port.right - kButtonInset)};
    fButton.fBounds = button;
    fButton.fWidth = Width(button);
    fButton.fHeight = static_cast<int16_t>(button.bottom - button.top);
    fButton.fState = kVIStateNormal;
    // HandleEvent tests this same flag, so a disabled button is also deaf to clicks.
    if (fFlags & kCadranNoStopButton)
        fButton.fFlags = static_cast<uint8_t>(fButton.fFlags & ~kVIFlagEnabled);
    else
        fButton.fFlags = static_cast<uint8_t>(fButton.fFlags | kVIFlagEnabled);
}

void ACadran_Ecran::Invalidate() {
    if (!fWindow) return;
    Rect port{};
    GetWindowPortBounds(fWindow, &port);
    InvalidateWindowRect(fWindow, &port);
}

// Does nothing while the process already has a progress window or display is suppressed. The
// window-up field is claimed before creation and given back if creation fails, so a delayed
// thermometer can try again at its next Update.
void ACadran_Ecran::OpenWindow() {
    const ProgressProcessFields f = CurrentProgressFields();
    if (*f.suppressed || *f.windowUp || ShellMaintenance().ShowsNothing()) return;
    *f.windowUp = 1;
    RefuseProgressHook();

    // CloseWindow leaves the last window's place here; an empty rectangle means there is none yet,
    // and the default place is computed from the usable screen.
    Rect place = *f.lastRect;
    if (EmptyRect(&place)) {
        place = kCadranDefaultRect;
        Rect screen{};
        GetUsableMainScreenRect(&screen);
        if (fFlags & kCadranBottomRight)
            OffsetRect(&place, static_cast<int16_t>(screen.right - kBottomRightH),
                       static_cast<int16_t>(screen.bottom - kBottomRightV));
        else
            OffsetRect(&place, static_cast<int16_t>((Width(screen) - kCadranWidth) / 2), 0);
    }
    WindowRef front = GetFrontWindowForProcess();
    const bool overModal = front && GetWindowTypeCode(front) >= kModalTypeFrom;
    const int32_t refCon = int32_t{fStyle} + kCadranRefConBase;
    if ((fFlags & kCadranTitledWindow) || overModal)
        fWindow = CreateAppWindow(&place, false, fTitle, true, kTitledWindowType,
                                  kTitledWindowLayer, nullptr, kFirstWindowOfClass, false, refCon);
    else
        fWindow = CreateAppWindow(&place, false, nullptr, true, kPlainWindowType, 0, nullptr,
                                  (fFlags & kCadranNotInFront) ? nullptr : kFirstWindowOfClass,
                                  false, refCon);
    if (!fWindow) {
        *f.windowUp = 0;
        return;
    }
    LayOut();
    Draw();
}

// Returns early without a window of its own, so a thermometer that never opened one cannot clear
// the window-up field held by another. The bounds must be read before the window is disposed.
void ACadran_Ecran::CloseWindow() {
    const ProgressProcessFields f = CurrentProgressFields();
    if (!fWindow) return;
    Rect global{};
    GetWindowPortBoundsGlobal(fWindow, &global);
    *f.lastRect = global;
    HideAndDisposeWindow(fWindow);
    fWindow = nullptr;
    *f.windowUp = 0;
}

// Paints everything from the current fields, so it serves both Update and update events. Port and
// colours are put back for the caller.
void ACadran_Ecran::Draw() {
    if (!fWindow) return;
    GrafPtr saved = nullptr;
    GetPort(&saved);
    SetPort(GetWindowPort(fWindow));
    RGBColor fore{}, back{};
    GetForeColor(&fore);
    GetBackColor(&back);
    Rect port{};
    GetWindowPortBounds(fWindow, &port);
    DrawingLooks().DrawLookBackgroundInRect(&port, nullptr, fWindow);

    TextFont(kDialogFont);
    TextSize(kDialogFontSize);
    const RGBColor red{0xFFFF, 0, 0}, black{0, 0, 0}, white{0xFFFF, 0xFFFF, 0xFFFF};
    RGBForeColor((fFlags & kCadranMessageShown) ? &red : &black);
    FontInfo info{};
    GetFontInfo(&info);
    const int16_t width = StringWidth(fTitle);
    const Rect t = kTitleRect;
    // Centres the text both ways. With width 100, ascent 12 and descent 3, the pen starts at 110
    // across and 5 + (15 + 9) / 2 = 17 down.
    MoveTo(static_cast<int16_t>(t.left + (Width(t) - width) / 2),
           static_cast<int16_t>(t.top + (t.bottom - t.top + info.ascent - info.descent) / 2));
    DrawString(fTitle);

    fButton.Draw(kVIModeFromWindow, nullptr);

    if (fStyle == kCadranNumberStyle) {
        Rect box = fBar.fBounds;
        box.right = static_cast<int16_t>(box.right - 5);
        RGBForeColor(&black);
        RGBBackColor(&white);
        EraseRect(&box);
        Str255 number{};
        const int n = std::snprintf(reinterpret_cast<char*>(number + 1), 254, "%d", int(fValue));
        number[0] = static_cast<unsigned char>(std::clamp(n, 0, 254));
        const int16_t w = StringWidth(number);
        MoveTo(static_cast<int16_t>(box.left + (Width(box) - w) / 2),
               static_cast<int16_t>(box.top +
                                    (box.bottom - box.top + info.ascent - info.descent) / 2));
        DrawString(number);
    } else {
        DrawThermometer(&fBar, 0, fMaximum, 1, fValue, 0, nullptr);
    }
    // The colours belong to the window's port, so they are restored before the caller's port is
    // selected again.
    RGBForeColor(&fore);
    RGBBackColor(&back);
    SetPort(saved);
}

// Ignores whether the maximum changed, because each call redraws the whole window.
void ACadran_Ecran::Update(bool) {
    const ProgressProcessFields f = CurrentProgressFields();
    if (!fWindow && (fFlags & kCadranDelayed) && !*f.suppressed &&
        TickCount() - fCreated > kCadranDelayTicks)
        OpenWindow();
    if (fWindow) {
        if (!IsWindowVisible(fWindow)) ShowAppWindow(fWindow);
        const int32_t refCon = int32_t{fStyle} + kCadranRefConBase;
        if (GetWRefCon(fWindow) != refCon) SetWRefCon(fWindow, refCon);
        // Draws directly, since update events are not among those fetched below, and flushes so
        // the result reaches the screen while the job keeps running.
        Draw();
        QDFlushPortBuffer(GetWindowPort(fWindow), nullptr);
        ShowProgressLine(fTitle, fValue, fMaximum);
        // Only the input the thermometer answers is taken; the process's other events stay
        // queued for its own loop.
        constexpr uint16_t kInputMask = mDownMask | mUpMask | keyDownMask | autoKeyMask;
        if (VKzEvent* e = FindProcessEvent(GetCurrentProcessSlot(), kInputMask, true)) {
            // The record is copied so that the event can be released before handling, which may
            // track the mouse for a while.
            const EventRecord event = e->GetEventRecord();
            e->Release();
            HandleEvent(event);
        }
    } else {
        // A job that shows nothing shows its progress on the terminal's line alone.
        if (ShellMaintenance().ShowsNothing()) ShowProgressLine(fTitle, fValue, fMaximum);
        StorageProcessServices().YieldIfSliceUsed();
    }
    if (*f.abort) gStopRequest = 1;
}

void ACadran_Ecran::Reset(ConstStr255Param title, uint8_t kind, uint32_t flags) {
    ACadran::Reset(title, kind, flags);
    if (fWindow) SetAppWindowTitle(fWindow, fTitle);
    // The new flags may turn the stop button on or off, so its state is set again before the
    // repaint.
    LayOut();
    Invalidate();
}

void ACadran_Ecran::RestoreTitle() {
    ACadran::RestoreTitle();
    Invalidate();
}

void ACadran_Ecran::SetMessage(ConstStr255Param text) {
    ACadran::SetMessage(text);
    Invalidate();
}

void ACadran_Ecran::HandleEvent(const EventRecord& event) {
    if (!fWindow) return;
    switch (event.what) {
    case updateEvt:
        if (reinterpret_cast<WindowRef>(event.message) == fWindow) {
            // Update events keep coming until the window's update region is cleared, which this
            // pair of calls does.
            BeginWindowUpdate(fWindow);
            Draw();
            EndWindowUpdate(fWindow);
        }
        return;
    case mouseDown: {
        WindowRef hit = nullptr;
        const WindowPartCode part = FindWindow(event.where, &hit);
        if (part == inMenuBar) {
            // The settings block must exist and be long enough before its word is read; otherwise
            // a menu bar click is ignored.
            const bool menus = gAppSettingsBlock &&
                               GetHandleSize(gAppSettingsBlock) >= kAppSettingsBlockSize &&
                               reinterpret_cast<AppSettingsBlock*>(*gAppSettingsBlock)
                                       ->words[kSettingsWordMenuBarClickMode] == 1;
            if (menus) (void)MenuSelectWithToolBar(&event);
            return;
        }
        // Clicks on other windows are dropped here while the job runs.
        if (hit != fWindow) return;
        if (part == inDrag) {
            Rect screen{};
            GetUsableMainScreenRect(&screen);
            DragWindow(fWindow, event.where, &screen);
            return;
        }
        if (part != inContent) return;
        GrafPtr saved = nullptr;
        GetPort(&saved);
        SetPort(GetWindowPort(fWindow));
        // The button's bounds are in window coordinates, and GlobalToLocal converts by the current
        // port, hence the port switch above.
        Point local = event.where;
        GlobalToLocal(&local);
        if ((fButton.fFlags & kVIFlagEnabled) && PtInRect(local, &fButton.fBounds)) {
            if (fButton.Track(local, nullptr)) gStopRequest = 1;
            // Input queued during tracking is discarded, so extra clicks are not acted on later.
            // The button is then redrawn unpressed whichever way tracking ended.
            FlushProcessInputEvents();
            fButton.fState = kVIStateNormal;
            Draw();
        }
        SetPort(saved);
        return;
    }
    default:
        // Keys go to a progress hook only, which is never run.
        return;
    }
}
