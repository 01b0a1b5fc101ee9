// Windows and push buttons kept in the low arena, each kind behind its live registry, so a
// stale or forged reference is refused before it is read.
#include <kzmac/Controls.h>
#include <kzmac/LowAlloc.h>
#include <kzmac/MacWindows.h>
#include <kzmac/QuickDraw.h>
#include <kzmac/Test.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <new>
#include <set>
#include <utility>
#include <vector>

#include <kzmac/CarbonEvents.h>

#include "QuickDrawState.h"
#include "WindowPorts.h"
#include "WindowState.h"

namespace kzplat::eventloop {
// Sends the control's draw event to its own target: true when a handler drew it.
bool SendControlDraw(ControlRef control);
// Drops the control's target and its handlers.
void ForgetControl(ControlRef control);
// Sends a 'wind' event of the kind, the window as its direct object, to the window's own target.
void SendWindowEvent(WindowRef window, uint32_t kind);
// Drops the window's target and its handlers.
void ForgetWindow(WindowRef window);
} // namespace kzplat::eventloop

namespace {

// Answered by the window calls that return an OSStatus when the reference is not in the live list.
constexpr OSStatus kErrInvalidWindowRef = -5600;
// An estimate used for the best width of a button: a title of 10 characters counts as 70 pixels.
// Drawing measures the real width with StringWidth instead.
constexpr int16_t kCharWidth = 7;
// Shared by the drawing of a button's title and by GetBestControlRect, which answers it negated,
// so the reported base line and the drawn one agree.
constexpr int16_t kBaseLineAbove = 5;

struct Control;

// What an opaque WindowRef points at: the reference is this object's address, and it counts as
// live while the address is in State::windows. The window owns its port, its controls and its
// root. The palette is merely borrowed.
struct Window {
    // In global coordinates. The outer structure is not stored but worked out from this by
    // StructureOf, so changing the content or the attributes is enough to change both.
    Rect content;
    // A Pascal string: the first byte is the length, up to 255 bytes of text follow, and there is
    // no closing zero.
    Str255 title = {0};
    CGrafPtr port = nullptr;
    // Says that the whole content waits to be drawn. A partial update region is kept elsewhere and
    // dropped with ForgetPartialUpdate when this flag takes over.
    bool updatePending = true;
    bool visible = true;
    int16_t kind = kApplicationWindowKind;
    WindowClass windowClass = kDocumentWindowClass;
    void* palette = nullptr;
    // The order matters twice: drawing goes forward through it and hit testing goes backward, so a
    // later control lies on top of an earlier one.
    std::vector<Control*> controls; // creation order
    Control* root = nullptr;        // not among the controls
    // Points at a control that the window owns. DisposeControl clears it before the control is
    // freed, so it does not dangle.
    Control* defaultButton = nullptr;
    bool framed = false; // the chrome of its class (else the stand-ins')
    WindowAttributes attributes = 0;
    int16_t procID = -1; // the classic definition; -1 made from a class
    // The active state as well as the look: IsWindowActive reads it too. Change it through
    // SetHilite or SetActive, or the activation log misses the change.
    bool hilited = false;
};

// A push button, a live scroll bar or a window's root. Its bounds are local to the owner's port,
// so moving the window leaves them as they are.
struct Control {
    // Set right after a control is registered. The temporary bar in DrawScrollBar has none, which
    // is why that bar must not go through DrawControlHere.
    Window* owner;
    Rect bounds;
    Str255 title;
    bool visible;
    ControlID id{0, 0};
    long reference = 0;
    // The setters keep minimum <= value <= maximum. The thumb's place and the calls to std::clamp
    // rely on that order.
    int32_t value = 0;
    int32_t minimum = 0;
    int32_t maximum = 0;
    int32_t viewSize = 0;
    // With kControlInactivePart a scroll bar is drawn dimmed and TrackControl refuses the press.
    ControlPartCode hilite = 0;
    // Separate from hilite: EnableControl and DisableControl change this flag and leave hilite,
    // and so the drawing, alone.
    bool enabled = true;
    int16_t procID = pushButProc;
    // Used by TrackControl when its caller passes no procedure. HandleControlClick does not fall
    // back on it.
    ControlActionUPP action = nullptr;
    ControlFontStyleRec fontStyle{};
    // Keyed by creator and tag. The bytes are the control's own copy and go with it.
    std::map<std::pair<OSType, OSType>, std::vector<uint8_t>> properties;
};

// The registries that decide which references are live. The window list is also the stacking
// order, so every walk that looks for the front window or for covering windows depends on it; the
// control set holds the roots too.
struct State {
    std::vector<Window*> windows; // front to back
    std::set<Control*> controls;
    std::vector<kzplat::WindowActivation> activations;
};

// Made on first use, so a call that comes during the start of the program still finds a
// constructed state.
State& S() {
    static State state;
    return state;
}

// Compares addresses before anything is read through the reference, so an unknown one gives null
// without being touched. Null is not in the list and gives null as well, which lets callers pass
// references straight through.
Window* LiveWindow(WindowRef ref) {
    auto* w = reinterpret_cast<Window*>(ref);
    const auto& all = S().windows;
    return std::find(all.begin(), all.end(), w) != all.end() ? w : nullptr;
}

// Knows roots as well as ordinary controls, since both are entered in the same set.
Control* LiveControl(ControlRef ref) {
    auto* c = reinterpret_cast<Control*>(ref);
    return S().controls.count(c) ? c : nullptr;
}

// Builds the object inside a block from KzLowAlloc, so it has to be released with FreeLow and not
// with delete. T() also zeroes the members that have no initialiser, such as a control's owner,
// bounds and title.
template <typename T> T* MakeLow() {
    void* block = KzLowAlloc(sizeof(T));
    return block ? new (block) T() : nullptr;
}

// The destructor runs first so that the vectors and maps inside give back their own memory, which
// the low block does not contain.
template <typename T> void FreeLow(T* object) {
    object->~T();
    KzLowFree(object);
}

// Event handlers are dropped while the reference is still registered, then the control leaves the
// set and is freed. Taking it off its window (the list, the root, the default button) is the
// caller's part.
void FreeControl(Control* c) {
    kzplat::eventloop::ForgetControl(reinterpret_cast<ControlRef>(c));
    S().controls.erase(c);
    FreeLow(c);
}

// withPort false: the ports are being reset as a whole, and their handles are already gone.
void Dispose(Window* w, bool withPort) {
    // The event loop and the extras know the window by its reference, so both let go of it before
    // the object is freed.
    kzplat::eventloop::ForgetWindow(reinterpret_cast<WindowRef>(w));
    kzplat::windows::ForgetExtras(reinterpret_cast<WindowRef>(w), withPort);
    // FreeControl does not touch this vector, so the walk stays valid. The vector itself goes with
    // the window in FreeLow.
    for (Control* c : w->controls)
        FreeControl(c);
    if (w->root) FreeControl(w->root);
    if (withPort) kzplat::ports::DisposeWindowPort(w->port);
    // The window leaves the list before its memory goes, so a walk of the list does not meet a
    // freed window.
    auto& all = S().windows;
    all.erase(std::find(all.begin(), all.end(), w));
    FreeLow(w);
}

// Left and top belong to the rectangle, right and bottom do not: with left 0 and right 50, h = 49
// is inside and h = 50 is outside. Neighbouring rectangles therefore share no point, and an empty
// one holds none.
bool Holds(const Rect& r, Point p) {
    return p.h >= r.left && p.h < r.right && p.v >= r.top && p.v < r.bottom;
}

WindowRef Ref(Window* w) {
    return reinterpret_cast<WindowRef>(w);
}

// Zero means that the class has no title bar, and so no boxes either (see BoxOf).
int16_t TitleBarOf(const Window& w) {
    switch (w.windowClass) {
    case kDocumentWindowClass:
    case kMovableModalWindowClass:
    case kMovableAlertWindowClass:
        return kWindowTitleBarHeight;
    case kFloatingWindowClass:
    case kUtilityWindowClass:
        return kFloatingTitleBarHeight;
    default:
        return 0;
    }
}

// A window that has not been through SetChrome gets a title bar on top and no frame. After that
// the widths follow from its class and attributes, worked out afresh at each call.
kzplat::windows::Chrome ChromeOf(const Window& w) {
    kzplat::windows::Chrome c;
    if (!w.framed) {
        c.top = kWindowTitleBarHeight;
        c.titleBar = kWindowTitleBarHeight;
        return c;
    }
    c.framed = true;
    c.left = c.top = c.right = c.bottom = kWindowFrameWidth;
    c.titleBar = TitleBarOf(w);
    // The side attribute counts just when the class has a title bar at all, so a plain window with
    // the attribute keeps an even frame.
    c.side = c.titleBar != 0 && (w.attributes & kWindowSideTitlebarAttribute);
    // The title bar is added to the frame's width on the edge where it lies; the other three edges
    // keep the bare frame.
    if (c.side)
        c.left = static_cast<int16_t>(c.left + c.titleBar);
    else
        c.top = static_cast<int16_t>(c.top + c.titleBar);
    return c;
}

// The sums are made in 32 bits and then brought back with Clamp16: with a chrome of 20, a content
// top of -32760 would give -32780, which does not fit in 16 bits and would otherwise wrap to a
// large positive number.
Rect StructureOf(const Window& w) {
    const kzplat::windows::Chrome c = ChromeOf(w);
    return Rect{kzplat::qd::Clamp16(int32_t{w.content.top} - c.top),
                kzplat::qd::Clamp16(int32_t{w.content.left} - c.left),
                kzplat::qd::Clamp16(int32_t{w.content.bottom} + c.bottom),
                kzplat::qd::Clamp16(int32_t{w.content.right} + c.right)};
}

// The region of the window's content that visible windows in front of it cover (global).
RgnHandle CoveredContent(Window* w) {
    // The caller disposes of the region it gets. Null means that a region could not be made, which
    // is different from an empty region (nothing covers the window).
    RgnHandle covered = NewRgn();
    RgnHandle one = NewRgn();
    if (!covered || !one) {
        if (covered) DisposeRgn(covered);
        if (one) DisposeRgn(one);
        return nullptr;
    }
    for (Window* above : S().windows) {
        // The list runs from front to back, so everything after the window itself lies behind it
        // and covers nothing.
        if (above == w) break;
        if (!above->visible) continue;
        const Rect r = StructureOf(*above);
        RectRgn(one, &r);
        UnionRgn(covered, one, covered);
    }
    // The scratch region is used once more, now for the content: what the others cover outside
    // this window is cut away.
    RectRgn(one, &w->content);
    SectRgn(covered, one, covered);
    DisposeRgn(one);
    return covered;
}

// The part of the region (global) that lies on the window's visible content goes into the
// window's update region.
void InvalidateGlobal(Window* w, RgnHandle region) {
    // Takes the window's content, cuts it to the region asked for and takes away what the windows
    // in front cover. When a region can't be made, nothing is invalidated.
    RgnHandle covered = CoveredContent(w);
    RgnHandle exposed = NewRgn();
    if (covered && exposed) {
        RectRgn(exposed, &w->content);
        SectRgn(exposed, region, exposed);
        DiffRgn(exposed, covered, exposed);
        if (!EmptyRgn(exposed)) {
            // Update regions are kept in the window's local coordinates: with the content at left
            // 100 and top 50, the global point (130, 70) becomes (30, 20).
            OffsetRgn(exposed, static_cast<int16_t>(-w->content.left),
                      static_cast<int16_t>(-w->content.top));
            InvalWindowRgn(Ref(w), exposed);
        }
    }
    if (covered) DisposeRgn(covered);
    if (exposed) DisposeRgn(exposed);
}

// The windows that the vacated rectangle (global) uncovers are updated there.
void Expose(const Rect& vacated, Window* except) {
    // The windows to redraw are not picked by position here: InvalidateGlobal cuts the rectangle
    // down for each visible one and leaves those it doesn't reach alone.
    RgnHandle region = NewRgn();
    if (!region) return;
    RectRgn(region, &vacated);
    // A copy of the list, so the walk does not depend on the list keeping its storage during the
    // calls below.
    const std::vector<Window*> all = S().windows;
    for (Window* w : all)
        if (w != except && w->visible) InvalidateGlobal(w, region);
    DisposeRgn(region);
}

// An entry that finds no memory is dropped: the log must not let an exception out through the C
// functions that change activation.
void Log(Window* w, bool active) {
    try {
        S().activations.push_back(kzplat::WindowActivation{Ref(w), active});
    } catch (...) {
    }
}

// Logs real changes and sends no event. HiliteWindow uses it directly; activation goes through
// SetActive, which adds the event.
void SetHilite(Window* w, bool on) {
    if (w->hilited == on) return;
    w->hilited = on;
    Log(w, on);
}

// The window's activation changes, and its own target hears of it.
void SetActive(Window* w, bool on) {
    // Tested here as well as in SetHilite, because that one returns silently and the event below
    // would then be sent for a window whose state did not change.
    if (w->hilited == on) return;
    SetHilite(w, on);
    kzplat::eventloop::SendWindowEvent(Ref(w),
                                       on ? kEventWindowActivated : kEventWindowDeactivated);
}

bool ScopeAll(Window* w) {
    return kzplat::windows::ScopeOf(Ref(w)) == kWindowActivationScopeAll;
}

// The window becomes active: of scope all, the active window of that scope is deactivated
// first.
void Activate(Window* w) {
    // A hidden window stays inactive, and so does one of scope none. Callers can therefore call
    // this without checking either.
    if (!w->visible) return;
    const WindowActivationScope scope = kzplat::windows::ScopeOf(Ref(w));
    if (scope == kWindowActivationScopeNone) return;
    // A sheet leaves its parent active.
    Window* parent = LiveWindow(kzplat::windows::ShownSheetParent(Ref(w)));
    // Windows of scope all exclude one another, so the old one hears of its deactivation before
    // the new one hears of its activation. A window of another scope becomes active beside them.
    if (scope == kWindowActivationScopeAll)
        for (Window* other : S().windows)
            if (other != w && other != parent && other->hilited && ScopeAll(other))
                SetActive(other, false);
    SetActive(w, true);
}

// After the active window of scope all went, the front visible one of that scope follows it.
void ActivateNext() {
    // If an active window of scope all is left there is nothing to hand on. Callers must therefore
    // have deactivated or disposed of the old one first.
    for (Window* w : S().windows)
        if (w->hilited && ScopeAll(w)) return;
    for (Window* w : S().windows)
        if (w->visible && ScopeAll(w)) {
            SetActive(w, true);
            return;
        }
}

// Whether no visible window of scope all lies in front of the window.
bool FrontOfScopeAll(Window* w) {
    // Hidden windows and those of other scopes, such as ones floating in front, do not count as
    // being in the way.
    for (Window* other : S().windows) {
        if (other == w) return true;
        if (other->visible && ScopeAll(other)) return false;
    }
    return true;
}

// One push button (or, for the root, every visible control of its window) into the current
// port.
// The parts of a scroll bar: a square arrow at each end (across the bar's short side), the
// thumb (a square placed by the value within the range) and the page parts either side of it.
bool IsVertical(const Control& c) {
    // A square bar counts as vertical. Painting, hit testing and tracking all ask here, so they
    // agree on the direction.
    return c.bounds.bottom - c.bounds.top >= c.bounds.right - c.bounds.left;
}

// All parts are measured along the bar's long side. A vertical bar 16 wide and 116 long from 0,
// range 0 to 100, value 50: the track is 116 - 32 = 84, the thumb 16, and it starts at 16 + 68 *
// 50 / 100 = 50. So the parts are up 0-16, page up 16-50, thumb 50-66, page down 66-100 and down
// 100-116.
Rect ScrollBarPartRect(const Control& c, ControlPartCode part) {
    const Rect b = c.bounds;
    const bool vertical = IsVertical(c);
    const int32_t length = vertical ? b.bottom - b.top : b.right - b.left;
    const int32_t side = vertical ? b.right - b.left : b.bottom - b.top;
    const int32_t start = vertical ? b.top : b.left;
    const int32_t track = std::max<int32_t>(0, length - 2 * side);
    // On a short bar the thumb shrinks to the track: 40 long and 16 wide leaves a track of 8 and a
    // thumb of 8, which then has no room to move.
    const int32_t thumb = std::min(side, track);
    const int32_t range = c.maximum - c.minimum;
    // The product is made in 64 bits, because a large 32-bit range times the track would overflow.
    // When the bar is shorter than two squares the arrows share it: with length 20 and side 16
    // each takes 10.
    const int32_t thumbStart =
        start + std::min(side, length / 2) +
        (range > 0 ? int32_t(int64_t(track - thumb) * (c.value - c.minimum) / range) : 0);
    // A part that is not in the switch keeps from equal to to, which gives an empty rectangle that
    // no point hits.
    int32_t from = start, to = start;
    switch (part) {
    case kControlUpButtonPart:
        to = start + std::min(side, length / 2);
        break;
    case kControlDownButtonPart:
        from = start + length - std::min(side, length / 2);
        to = start + length;
        break;
    case kControlPageUpPart:
        from = start + std::min(side, length / 2);
        to = thumbStart;
        break;
    case kControlPageDownPart:
        from = thumbStart + thumb;
        to = start + length - std::min(side, length / 2);
        break;
    case kControlIndicatorPart:
        from = thumbStart;
        to = thumbStart + thumb;
        break;
    default:
        break;
    }
    // Across the bar every part has the full width of the bounds; just the two ends along the long
    // side are replaced.
    Rect r = b;
    if (vertical) {
        r.top = int16_t(from);
        r.bottom = int16_t(to);
    } else {
        r.left = int16_t(from);
        r.right = int16_t(to);
    }
    return r;
}

// A control that is no scroll bar is one single part, and the point is not tested for it: callers
// check the bounds themselves where that matters.
ControlPartCode PartAt(const Control& c, Point where) {
    if (c.procID != kControlScrollBarLiveProc) return kControlButtonPart;
    for (ControlPartCode part : {kControlUpButtonPart, kControlDownButtonPart,
                                 kControlIndicatorPart, kControlPageUpPart, kControlPageDownPart})
        if (Holds(ScrollBarPartRect(c, part), where)) return part;
    return kControlNoPart;
}

// On a bar too short for a track the thumb is empty and is not painted.
void PaintThumb(const Control& c) {
    const Rect thumb = ScrollBarPartRect(c, kControlIndicatorPart);
    if (thumb.bottom > thumb.top && thumb.right > thumb.left) PaintRect(&thumb);
}

// A control draws black on white with a plain pen; the port's pen and colours come back after.
class ControlInk {
public:
    // Saves before it sets, and the destructor writes to whatever port is current then. So a port
    // must be current, and must stay the same one, for as long as the object lives.
    ControlInk() {
        GetPenState(&fPen);
        GetForeColor(&fFore);
        GetBackColor(&fBack);
        const RGBColor black{0, 0, 0}, white{0xFFFF, 0xFFFF, 0xFFFF};
        PenNormal();
        RGBForeColor(&black);
        RGBBackColor(&white);
    }
    ~ControlInk() {
        SetPenState(&fPen);
        RGBForeColor(&fFore);
        RGBBackColor(&fBack);
    }
    // A copy would restore the port a second time, possibly after someone else had changed it.
    ControlInk(const ControlInk&) = delete;
    ControlInk& operator=(const ControlInk&) = delete;

private:
    PenState fPen{};
    RGBColor fFore{}, fBack{};
};

// An inactive scroll bar, and one with nothing to scroll (its range is empty), is dimmed: a gray
// frame and no thumb.
void PaintScrollBar(const Control& c) {
    // Erasing the whole bar first removes the thumb from its former place.
    EraseRect(&c.bounds);
    if (c.hilite == kControlInactivePart || c.maximum <= c.minimum) {
        const Pattern gray{{0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55}};
        // The pattern is left in the pen. The ControlInk that the caller holds puts the pen back,
        // so this function must not be called without one.
        PenPat(&gray);
        FrameRect(&c.bounds);
        return;
    }
    FrameRect(&c.bounds);
    PaintThumb(c);
}

// A root has no picture of its own and sends no draw event: it passes the call on to the window's
// controls in creation order. They are not roots, so this goes one level deep.
void DrawControlHere(const Control& c) {
    if (!c.visible) return;
    if (c.owner->root == &c) {
        for (const Control* child : c.owner->controls)
            DrawControlHere(*child);
        return;
    }
    // A handler comes before the built-in picture, and before ControlInk is made, so it meets the
    // port's own pen and colours.
    if (kzplat::eventloop::SendControlDraw(reinterpret_cast<ControlRef>(const_cast<Control*>(&c))))
        return;
    ControlInk ink;
    if (c.procID == kControlScrollBarLiveProc) {
        PaintScrollBar(c);
        return;
    }
    EraseRect(&c.bounds);
    FrameRect(&c.bounds);
    const int16_t width = StringWidth(c.title);
    // Centres the title: with left 10, right 90 and a width of 40, it starts at (10 + 90 - 40) / 2
    // = 30 and ends at 70.
    MoveTo(static_cast<int16_t>((c.bounds.left + c.bounds.right - width) / 2),
           static_cast<int16_t>(c.bounds.bottom - kBaseLineAbove));
    DrawString(c.title);
}

} // namespace

namespace kzplat::windows {

// Uses a temporary control that is not registered and has no owner, so it goes straight to
// PaintScrollBar and no handler gets a draw event.
void DrawScrollBar(const Rect& bounds, int32_t value, int32_t minimum, int32_t maximum) {
    Control bar{};
    bar.bounds = bounds;
    bar.procID = kControlScrollBarLiveProc;
    bar.minimum = minimum;
    // The maximum is raised to the minimum first, because std::clamp needs its bounds in order.
    bar.maximum = std::max(minimum, maximum);
    bar.value = std::clamp(value, bar.minimum, bar.maximum);
    ControlInk ink;
    PaintScrollBar(bar);
}

// Each step that can fail undoes those before it: without a port the object is freed, and without
// room in the list both the port and the object go. So a null answer leaves nothing behind.
WindowRef NewWindow(const Rect& content, bool visible) {
    Window* w = MakeLow<Window>();
    if (!w) return nullptr;
    w->port = ports::NewWindowPort(content);
    if (!w->port) {
        FreeLow(w);
        return nullptr;
    }
    try {
        // Goes in at the very front; Arrange then lets it sink to its own layer, where it lies in
        // front of its equals.
        S().windows.insert(S().windows.begin(), w);
    } catch (...) {
        ports::DisposeWindowPort(w->port);
        FreeLow(w);
        return nullptr;
    }
    w->content = content;
    w->visible = visible;
    Arrange();
    // Needs the list already in order. A window that opens behind a visible one of scope all does
    // not take the activation from it.
    if (visible && FrontOfScopeAll(w)) Activate(w);
    return reinterpret_cast<WindowRef>(w);
}

// Changes what ChromeOf and BoxOf answer from now on. Nothing is drawn or invalidated here.
void SetChrome(WindowRef ref, WindowAttributes attributes, int16_t procID) {
    Window* w = LiveWindow(ref);
    if (!w) return;
    w->framed = true;
    w->attributes = attributes;
    w->procID = procID;
}

void SetAttributes(WindowRef ref, WindowAttributes attributes) {
    if (Window* w = LiveWindow(ref)) w->attributes = attributes;
}

// The leading :: picks the helper for a Window above; inside this namespace the plain name finds
// this function first. A window that is not live has widths of zero.
Chrome ChromeOf(WindowRef ref) {
    Window* w = LiveWindow(ref);
    return w ? ::ChromeOf(*w) : Chrome{};
}

// The box is worked out from the structure, so it moves with the window. FindWindow and TrackBox
// both use it, which keeps the press and the tracking on the same square.
bool BoxOf(WindowRef ref, WindowPartCode part, Rect* box) {
    Window* w = LiveWindow(ref);
    if (!w || !box) return false;
    const Rect s = StructureOf(*w);
    auto square = [&](int16_t left, int16_t top, int16_t size) {
        *box = Rect{top, left, static_cast<int16_t>(top + size), static_cast<int16_t>(left + size)};
        return true;
    };
    // Without a class's chrome there is a single box, answered whatever part is asked for.
    if (!w->framed)
        return square(static_cast<int16_t>(s.left + kZoomBoxLeft),
                      static_cast<int16_t>(s.top + kZoomBoxTop), kZoomBoxSize);
    const Chrome c = ::ChromeOf(*w);
    if (c.titleBar == 0) return false;
    // An index into the tables of offsets below: 0 close, 1 collapse, 2 zoom. It stays at -1 when
    // the window lacks the attribute for that box.
    int slot = -1;
    if (part == inGoAway && (w->attributes & kWindowCloseBoxAttribute)) slot = 0;
    if (part == inCollapseBox && (w->attributes & kWindowCollapseBoxAttribute)) slot = 1;
    if ((part == inZoomIn || part == inZoomOut) && (w->attributes & kWindowFullZoomAttribute))
        slot = 2;
    if (slot < 0) return false;
    if (c.titleBar == kWindowTitleBarHeight) {
        static constexpr int16_t kLefts[] = {kCloseBoxLeft, kCollapseBoxLeft, kZoomBoxLeft};
        return square(static_cast<int16_t>(s.left + kLefts[slot]),
                      static_cast<int16_t>(s.top + kZoomBoxTop), kZoomBoxSize);
    }
    static constexpr int16_t kSmallLefts[] = {kSmallCloseBoxLeft, kSmallCollapseBoxLeft,
                                              kSmallZoomBoxLeft};
    // On a side title bar the two axes change places: the offsets that run along the bar now count
    // downward from the top of the structure.
    if (c.side)
        return square(static_cast<int16_t>(s.left + kSmallBoxTop),
                      static_cast<int16_t>(s.top + kSmallLefts[slot]), kSmallBoxSize);
    return square(static_cast<int16_t>(s.left + kSmallLefts[slot]),
                  static_cast<int16_t>(s.top + kSmallBoxTop), kSmallBoxSize);
}

// The sort is stable, so windows of one layer keep their order. That is why callers can put a
// window at a rough place in the list and leave the layers to this function.
void Arrange() {
    auto& all = S().windows;
    std::vector<std::pair<int, Window*>> ranked;
    try {
        // The ranks are gathered in a list of their own before the real one is touched, so running
        // out of memory leaves the old order whole.
        ranked.reserve(all.size());
        for (Window* w : all)
            ranked.emplace_back(LayerRank(Ref(w)), w);
    } catch (...) {
        return;
    }
    std::stable_sort(ranked.begin(), ranked.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (size_t i = 0; i < ranked.size(); ++i)
        all[i] = ranked[i].second;
    // A shown sheet lies right in front of its parent.
    for (size_t i = 0; i < ranked.size(); ++i) {
        Window* sheet = ranked[i].second;
        Window* parent = LiveWindow(ShownSheetParent(Ref(sheet)));
        if (!parent || parent == sheet) continue;
        // The parent is looked for after the erase, because erasing shifts the list. The outer
        // loop walks the ranked copy, which these moves do not disturb. Putting back what was just
        // removed needs no new memory.
        all.erase(std::find(all.begin(), all.end(), sheet));
        all.insert(std::find(all.begin(), all.end(), parent), sheet);
    }
}

void DisposeWindow(WindowRef ref) {
    if (!LiveWindow(ref)) return;
    // Its handlers hear of the closing while the window still is what it was.
    kzplat::eventloop::SendWindowEvent(ref, kEventWindowClosed);
    // Looked up again because a handler of the event may itself have disposed of the window.
    Window* w = LiveWindow(ref);
    if (!w) return;
    // Read now, since the window's memory is gone after Dispose. The structure includes the
    // chrome, so the windows behind are drawn where the frame lay too.
    const bool shown = w->visible;
    const bool active = w->hilited;
    const Rect structure = StructureOf(*w);
    Dispose(w, true);
    if (shown) Expose(structure, nullptr);
    if (active) ActivateNext();
}

bool UpdatePending(WindowRef ref) {
    Window* w = LiveWindow(ref);
    return w && w->updatePending;
}

int CountControls(WindowRef ref) {
    Window* w = LiveWindow(ref);
    return w ? static_cast<int>(w->controls.size()) : 0;
}

// The index starts at 0, and one outside the list gives null. The root is not counted here.
ControlRef ControlAt(WindowRef ref, int index) {
    Window* w = LiveWindow(ref);
    if (!w || index < 0 || index >= static_cast<int>(w->controls.size())) return nullptr;
    return reinterpret_cast<ControlRef>(w->controls[index]);
}

// When two controls share a number, the one created first is found.
ControlRef ControlWithNumber(WindowRef ref, int32_t number) {
    Window* w = LiveWindow(ref);
    if (!w) return nullptr;
    for (Control* c : w->controls)
        if (c->id.id == number) return reinterpret_cast<ControlRef>(c);
    return nullptr;
}

// Dispose takes the front window off the list, so the loop ends when the list is empty. No closing
// event is sent and nothing is exposed or activated, unlike in DisposeWindow.
void Reset() {
    while (!S().windows.empty())
        Dispose(S().windows.front(), false);
    S().activations.clear();
    ResetExtras();
    ResetIcons();
}

// In the order A, B, C, putting A behind B gives B, A, C. The final Arrange then moves the window
// back into its own layer if the place asked for lies outside it.
void PlaceBehind(WindowRef ref, WindowRef behind) {
    Window* w = LiveWindow(ref);
    // A window placed behind itself stays where it is. Without this test it would no longer be
    // found after the erase and would land at the back.
    if (!w || behind == ref) return;
    auto& all = S().windows;
    all.erase(std::find(all.begin(), all.end(), w));
    // This value is a marker and not a window, so it is compared before any search of the list.
    if (behind == kFirstWindowOfClass) {
        all.insert(all.begin(), w);
    } else if (Window* b = LiveWindow(behind)) {
        all.insert(std::find(all.begin(), all.end(), b) + 1, w);
    } else {
        // A reference that is not live is treated like null: behind all.
        all.push_back(w);
    }
    Arrange();
}

void SetClass(WindowRef ref, WindowClass windowClass) {
    Window* w = LiveWindow(ref);
    if (!w) return;
    w->windowClass = windowClass;
    Arrange();
}

// Sets the flag for the whole content; InvalidateGlobal handles a part of it.
void Invalidate(WindowRef ref) {
    if (Window* w = LiveWindow(ref)) w->updatePending = true;
}

void* Palette(WindowRef ref) {
    Window* w = LiveWindow(ref);
    return w ? w->palette : nullptr;
}

void SetPalette(WindowRef ref, void* palette) {
    if (Window* w = LiveWindow(ref)) w->palette = palette;
}

void ForgetPalette(void* palette) {
    for (Window* w : S().windows)
        if (w->palette == palette) w->palette = nullptr;
}

} // namespace kzplat::windows

namespace kzplat {

WindowRef NewTestWindow(const Rect& content) {
    return windows::NewWindow(content);
}

void DisposeTestWindow(WindowRef window) {
    windows::DisposeWindow(window);
}

// Gives the log itself and not a copy: later activations appear in it, and ClearWindowActivations
// empties it under whoever holds the reference.
const std::vector<WindowActivation>& WindowActivations() {
    return S().activations;
}

void ClearWindowActivations() {
    S().activations.clear();
}

} // namespace kzplat

extern "C" {

// Answers the part under a global point. The window result is cleared first, so it is null for the
// menu bar and the desk.
WindowPartCode FindWindow(Point thePoint, WindowRef* window) {
    if (window) *window = nullptr;
    // The menu bar lies above every window.
    if (thePoint.v >= 0 && thePoint.v < kMenuBarHeight) return inMenuBar;
    // Front to back, so the first visible window that holds the point wins.
    for (Window* w : S().windows) {
        if (!w->visible || !Holds(StructureOf(*w), thePoint)) continue;
        if (window) *window = Ref(w);
        if (Holds(w->content, thePoint)) {
            // A square in the bottom right corner of the content. It counts as a grow box only for
            // a framed window with the resizable attribute, otherwise it is plain content.
            const Rect grow{static_cast<int16_t>(w->content.bottom - kGrowBoxSize),
                            static_cast<int16_t>(w->content.right - kGrowBoxSize),
                            w->content.bottom, w->content.right};
            if (w->framed && (w->attributes & kWindowResizableAttribute) && Holds(grow, thePoint))
                return inGrow;
            return inContent;
        }
        if (!w->framed) return inDrag;
        Rect box{};
        if (kzplat::windows::BoxOf(Ref(w), inGoAway, &box) && Holds(box, thePoint)) return inGoAway;
        if (kzplat::windows::BoxOf(Ref(w), inCollapseBox, &box) && Holds(box, thePoint))
            return inCollapseBox;
        // Both zoom parts share one square, so the box is asked for once and the window's present
        // state decides which of the two is answered.
        if (kzplat::windows::BoxOf(Ref(w), inZoomOut, &box) && Holds(box, thePoint))
            return IsWindowInStandardState(Ref(w), nullptr, nullptr) ? inZoomIn : inZoomOut;
        return inDrag;
    }
    return inDesk;
}

Boolean IsValidWindowPtr(WindowRef window) {
    return LiveWindow(window) != nullptr;
}

CGrafPtr GetWindowPort(WindowRef window) {
    Window* w = LiveWindow(window);
    return w ? w->port : nullptr;
}

// A port that belongs to no live window, such as an offscreen world, gives null.
WindowRef GetWindowFromPort(CGrafPtr port) {
    if (!port) return nullptr;
    for (Window* w : S().windows)
        if (w->port == port) return reinterpret_cast<WindowRef>(w);
    return nullptr;
}

// Just the content and the structure can be asked for; other region codes are refused with
// paramErr.
OSStatus GetWindowBounds(WindowRef window, WindowRegionCode regionCode, Rect* globalBounds) {
    Window* w = LiveWindow(window);
    if (!w) return kErrInvalidWindowRef;
    if (!globalBounds || (regionCode != kWindowContentRgn && regionCode != kWindowStructureRgn))
        return paramErr;
    *globalBounds = regionCode == kWindowStructureRgn ? StructureOf(*w) : w->content;
    return noErr;
}

// Copies the length byte and as many bytes as it counts, at most 255, which fills the 256 bytes of
// a Str255 and no more. A null title becomes an empty one.
void SetWTitle(WindowRef window, ConstStr255Param title) {
    Window* w = LiveWindow(window);
    if (!w) return;
    const size_t n = title ? title[0] : 0;
    w->title[0] = static_cast<uint8_t>(n);
    if (n) std::memcpy(w->title + 1, title + 1, n);
}

// The caller's buffer needs room for the length byte and the text, up to 256 bytes. A window that
// is not live gives an empty title.
void GetWTitle(WindowRef window, Str255 title) {
    if (!title) return;
    title[0] = 0;
    if (Window* w = LiveWindow(window)) std::memcpy(title, w->title, size_t{w->title[0]} + 1);
}

void DisposeWindow(WindowRef window) {
    kzplat::windows::DisposeWindow(window);
}

// A reference that is not live becomes null, which the list does not hold, so the search ends with
// nothing. Hidden windows are answered like the others.
WindowRef GetNextWindow(WindowRef window) {
    const auto& all = S().windows;
    const auto it = std::find(all.begin(), all.end(), LiveWindow(window));
    if (it == all.end() || it + 1 == all.end()) return nullptr;
    return reinterpret_cast<WindowRef>(*(it + 1));
}

// The first of the list whether it is visible or not.
WindowRef FrontWindow(void) {
    return S().windows.empty() ? nullptr : reinterpret_cast<WindowRef>(S().windows.front());
}

// The whole content is marked as pending, which makes a partial region superfluous. The event goes
// out last, when the window is already visible and, if it may be, active.
void ShowWindow(WindowRef window) {
    Window* w = LiveWindow(window);
    if (!w || w->visible) return;
    w->visible = true;
    w->updatePending = true;
    kzplat::windows::ForgetPartialUpdate(window);
    // A window of scope all that opens behind another visible one leaves the activation where it
    // is. Windows of other scopes compete with nobody.
    if (FrontOfScopeAll(w) || !ScopeAll(w)) Activate(w);
    kzplat::eventloop::SendWindowEvent(window, kEventWindowShown);
}

void HideWindow(WindowRef window) {
    Window* w = LiveWindow(window);
    if (!w || !w->visible) return;
    w->visible = false;
    // Read before SetActive clears it. The order counts: ActivateNext does nothing while it still
    // finds an active window of scope all, so this one has to be deactivated first.
    const bool active = w->hilited;
    SetActive(w, false);
    Expose(StructureOf(*w), w);
    if (active && ScopeAll(w)) ActivateNext();
}

Boolean IsWindowVisible(WindowRef window) {
    Window* w = LiveWindow(window);
    return w && w->visible;
}

// The size is kept and the top left corner moves. The old structure is taken first, as it is what
// the windows behind have to fill in.
void MoveWindow(WindowRef window, int16_t hGlobal, int16_t vGlobal, Boolean front) {
    Window* w = LiveWindow(window);
    if (!w) return;
    const Rect before = StructureOf(*w);
    const int16_t width = static_cast<int16_t>(w->content.right - w->content.left);
    const int16_t height = static_cast<int16_t>(w->content.bottom - w->content.top);
    // The far edges are added in 32 bits: a left edge of 32700 and a width of 200 make 32900, more
    // than 16 bits hold.
    w->content = Rect{vGlobal, hGlobal, kzplat::qd::Clamp16(int32_t{vGlobal} + height),
                      kzplat::qd::Clamp16(int32_t{hGlobal} + width)};
    kzplat::ports::MoveWindowPort(w->port, w->content);
    if (w->visible) Expose(before, w);
    if (front) SelectWindow(window);
}

// The last parameter is ignored: a real change of size marks the content as pending in any case.
// Negative sizes are refused.
void SizeWindow(WindowRef window, int16_t width, int16_t height, Boolean) {
    Window* w = LiveWindow(window);
    if (!w || width < 0 || height < 0) return;
    const Rect before = StructureOf(*w);
    const Rect old = w->content;
    w->content.bottom = kzplat::qd::Clamp16(int32_t{w->content.top} + height);
    w->content.right = kzplat::qd::Clamp16(int32_t{w->content.left} + width);
    // With the same size the port keeps its pixels, so nothing needs drawing again.
    if (old.right == w->content.right && old.bottom == w->content.bottom) return;
    kzplat::ports::ResizeWindowPort(w->port, w->content);
    // The pixels were made again: the whole content is drawn again.
    w->updatePending = true;
    kzplat::windows::ForgetPartialUpdate(window);
    // When the window shrinks, the strip that it gives up is drawn by the windows behind it.
    if (w->visible) Expose(before, w);
}

void SelectWindow(WindowRef window) {
    Window* w = LiveWindow(window);
    if (!w) return;
    // Must be taken before the list changes. Afterwards InvalidateGlobal works out the new
    // covering and takes it away, so just the parts that were hidden and now show are drawn. It is
    // null for a hidden window.
    RgnHandle covered = w->visible ? CoveredContent(w) : nullptr;
    auto& all = S().windows;
    all.erase(std::find(all.begin(), all.end(), w));
    all.insert(all.begin(), w);
    kzplat::windows::Arrange();
    // What the windows in front covered and no longer cover is drawn again.
    if (covered) {
        InvalidateGlobal(w, covered);
        DisposeRgn(covered);
    }
    Activate(w);
}

void BringToFront(WindowRef window) {
    SelectWindow(window);
}

OSStatus GetWindowClass(WindowRef window, WindowClass* outClass) {
    Window* w = LiveWindow(window);
    if (!w) return kErrInvalidWindowRef;
    if (!outClass) return paramErr;
    *outClass = w->windowClass;
    return noErr;
}

int16_t GetWindowKind(WindowRef window) {
    Window* w = LiveWindow(window);
    return w ? w->kind : 0;
}

void SetWindowKind(WindowRef window, int16_t kind) {
    if (Window* w = LiveWindow(window)) w->kind = kind;
}

// Follows the mouse until the button is released and answers whether that happened inside the box.
// The box is measured once at the start, and the point of the press is not used.
Boolean TrackBox(WindowRef window, Point, WindowPartCode partCode) {
    Window* w = LiveWindow(window);
    Rect box{};
    if (!w || !kzplat::windows::BoxOf(window, partCode, &box)) return false;
    Point where{};
    MouseTrackingResult result = kMouseTrackingMouseDown;
    while (result != kMouseTrackingMouseUp) {
        if (TrackMouseLocationWithOptions(w->port, 0, kEventDurationForever, &where, nullptr,
                                          &result) != noErr)
            return false;
    }
    // The tracked point is local to the window's port while the box is global. LocalToGlobal works
    // with the current port, so that is changed for the one call and put back.
    GrafPtr saved = nullptr;
    GetPort(&saved);
    SetPort(w->port);
    LocalToGlobal(&where);
    SetPort(saved);
    return Holds(box, where);
}

Boolean TrackGoAway(WindowRef window, Point thePt) {
    return TrackBox(window, thePt, inGoAway);
}

// The window is made hidden, so its chrome, class, title and place are settled before ShowWindow
// activates it and reports it.
WindowRef NewCWindow(void*, const Rect* boundsRect, ConstStr255Param title, Boolean visible,
                     int16_t procID, WindowRef behind, Boolean goAwayFlag, int32_t refCon) {
    if (!boundsRect) return nullptr;
    WindowRef window = kzplat::windows::NewWindow(*boundsRect, false);
    if (!window) return nullptr;
    // The low four bits are the variant and the rest the definition: 1069 splits into 1056 and 13.
    // For a floating definition, 13 = 8 + 4 + 1 then means a side title bar and full zoom, without
    // the resizable attribute.
    const int16_t definition = static_cast<int16_t>(procID & ~15);
    const int16_t variant = static_cast<int16_t>(procID & 15);
    WindowClass windowClass = kDocumentWindowClass;
    WindowAttributes attributes = goAwayFlag ? WindowAttributes{kWindowCloseBoxAttribute} : 0;
    if (definition == kFloatingWindowDefinition) {
        windowClass = kFloatingWindowClass;
        if (variant & 2) attributes |= kWindowResizableAttribute;
        if (variant & 4) attributes |= kWindowFullZoomAttribute;
        if (variant & 8) attributes |= kWindowSideTitlebarAttribute;
    } else if (procID == dBoxProc) {
        // The attributes are set back to 0 because a modal or plain box has no title bar to hold
        // the close box that goAwayFlag asked for.
        windowClass = kModalWindowClass;
        attributes = 0;
    } else if (procID == plainDBox || procID == altDBoxProc) {
        windowClass = kPlainWindowClass;
        attributes = 0;
    } else if (procID == movableDBoxProc) {
        windowClass = kMovableModalWindowClass;
    } else {
        // Any procID that matched nothing above is a document window too, but it gets no grow or
        // zoom box of its own.
        attributes |= kWindowCollapseBoxAttribute;
        if (procID == documentProc || procID == zoomDocProc || procID == rDocProc)
            attributes |= kWindowResizableAttribute;
        if (procID == zoomDocProc || procID == zoomNoGrow) attributes |= kWindowFullZoomAttribute;
    }
    kzplat::windows::SetChrome(window, attributes, procID);
    kzplat::windows::SetClass(window, windowClass);
    SetWTitle(window, title);
    SetWRefCon(window, refCon);
    // Comes after SetClass, so the window is placed among the windows of its final layer.
    kzplat::windows::PlaceBehind(window, behind);
    if (visible) ShowWindow(window);
    return window;
}

int16_t GetWVariant(WindowRef window) {
    Window* w = LiveWindow(window);
    if (!w) return 0;
    // A window made with a procID answers that number's own low bits, even if its attributes were
    // changed later. For one made from a class they are put together with the bits that NewCWindow
    // reads: resizable and full zoom give 2 + 4 = 6.
    if (w->procID >= 0) return static_cast<int16_t>(w->procID & 15);
    int16_t variant = 0;
    if (w->attributes & kWindowResizableAttribute) variant |= 2;
    if (w->attributes & kWindowFullZoomAttribute) variant |= 4;
    if (w->attributes & kWindowSideTitlebarAttribute) variant |= 8;
    return variant;
}

OSStatus GetWindowAttributes(WindowRef window, WindowAttributes* outAttributes) {
    Window* w = LiveWindow(window);
    if (!w) return kErrInvalidWindowRef;
    if (!outAttributes) return paramErr;
    *outAttributes = w->attributes;
    return noErr;
}

OSStatus ChangeWindowAttributes(WindowRef window, WindowAttributes setTheseAttributes,
                                WindowAttributes clearTheseAttributes) {
    Window* w = LiveWindow(window);
    if (!w) return kErrInvalidWindowRef;
    // Clearing comes last, so an attribute named in both sets ends up cleared.
    w->attributes = (w->attributes | setTheseAttributes) & ~clearTheseAttributes;
    return noErr;
}

// Changes this one window's state and logs it. No event is sent and no other window is
// deactivated.
void HiliteWindow(WindowRef window, Boolean fHilite) {
    if (Window* w = LiveWindow(window)) SetHilite(w, fHilite != 0);
}

Boolean IsWindowHilited(WindowRef window) {
    Window* w = LiveWindow(window);
    return w && w->hilited;
}

void SendBehind(WindowRef window, WindowRef behindWindow) {
    Window* w = LiveWindow(window);
    if (!w) return;
    kzplat::windows::PlaceBehind(window, behindWindow);
    // The windows that come forward are drawn where it covered them.
    if (w->visible) Expose(StructureOf(*w), w);
}

Boolean IsWindowActive(WindowRef window) {
    return IsWindowHilited(window);
}

WindowRef FrontNonFloatingWindow(void) {
    // The rank answered for null serves as the limit: a window counts when its rank is greater,
    // that is, when it lies further back than that layer.
    const int floating = kzplat::windows::LayerRank(nullptr);
    for (Window* w : S().windows)
        if (w->visible && kzplat::windows::LayerRank(Ref(w)) > floating) return Ref(w);
    return nullptr;
}

// Starts behind the given window, or at the front for null. A window that is not live ends the
// search at once and does not restart it from the front.
WindowRef GetNextWindowOfClass(WindowRef inWindow, WindowClass inWindowClass,
                               Boolean mustBeVisible) {
    const auto& all = S().windows;
    auto it = all.begin();
    if (inWindow) {
        it = std::find(all.begin(), all.end(), LiveWindow(inWindow));
        if (it == all.end()) return nullptr;
        ++it;
    }
    for (; it != all.end(); ++it)
        if ((*it)->windowClass == inWindowClass && (!mustBeVisible || (*it)->visible))
            return Ref(*it);
    return nullptr;
}

WindowRef GetFrontWindowOfClass(WindowClass inWindowClass, Boolean mustBeVisible) {
    return GetNextWindowOfClass(nullptr, inWindowClass, mustBeVisible);
}

void BeginUpdate(WindowRef window) {
    if (Window* w = LiveWindow(window)) w->updatePending = false;
}

void EndUpdate(WindowRef window) {
    if (Window* w = LiveWindow(window)) w->updatePending = false;
}

ControlRef NewControl(WindowRef owningWindow, const Rect* boundsRect, ConstStr255Param controlTitle,
                      Boolean initiallyVisible, int16_t initialValue, int16_t minimumValue,
                      int16_t maximumValue, int16_t procID, long controlReference) {
    Window* w = LiveWindow(owningWindow);
    if (!w || !boundsRect ||
        (procID != kControlPushButtonProc && procID != pushButProc &&
         procID != kControlScrollBarLiveProc))
        return nullptr;
    Control* c = MakeLow<Control>();
    if (!c) return nullptr;
    // The control is registered in the set and in the window's list before its fields are filled
    // in. If either has no memory, the erase below takes it out of the set again (harmless if it
    // was not there) and the object is freed.
    try {
        S().controls.insert(c);
        w->controls.push_back(c);
    } catch (...) {
        S().controls.erase(c);
        FreeLow(c);
        return nullptr;
    }
    c->owner = w;
    c->procID = procID;
    c->bounds = *boundsRect;
    c->visible = initiallyVisible != 0;
    c->reference = controlReference;
    c->minimum = minimumValue;
    // Keeps the range in order for the clamp: a minimum of 10 with a maximum of 5 becomes 10 to
    // 10, and the value 10.
    c->maximum = maximumValue < minimumValue ? minimumValue : maximumValue;
    c->value = std::clamp<int32_t>(initialValue, c->minimum, c->maximum);
    c->title[0] = 0;
    if (controlTitle) std::memcpy(c->title, controlTitle, controlTitle[0] + 1u);
    return reinterpret_cast<ControlRef>(c);
}

void DisposeControl(ControlRef theControl) {
    Control* c = LiveControl(theControl);
    if (!c) return;
    // Every pointer that the window has to this control goes before the memory does. The root is
    // not in the list, so it is taken off by its own pointer; disposing of it leaves the other
    // controls alone.
    if (c->owner->defaultButton == c) c->owner->defaultButton = nullptr;
    if (c->owner->root == c) {
        c->owner->root = nullptr;
    } else {
        auto& list = c->owner->controls;
        list.erase(std::find(list.begin(), list.end(), c));
    }
    FreeControl(c);
}

// A window has at most one root. It is registered as live but kept out of the list, so it is
// neither counted nor hit by the mouse; its use is to draw all the controls in one call.
OSStatus CreateRootControl(WindowRef inWindow, ControlRef* outControl) {
    if (outControl) *outControl = nullptr;
    Window* w = LiveWindow(inWindow);
    if (!w) return kErrInvalidWindowRef;
    if (w->root) return errRootAlreadyExists;
    Control* c = MakeLow<Control>();
    if (!c) return memFullErr;
    try {
        S().controls.insert(c);
    } catch (...) {
        FreeLow(c);
        return memFullErr;
    }
    c->owner = w;
    // Local coordinates, so the corner is (0, 0) and not the content's place on the screen.
    c->bounds = Rect{0, 0, static_cast<int16_t>(w->content.bottom - w->content.top),
                     static_cast<int16_t>(w->content.right - w->content.left)};
    c->visible = true;
    c->title[0] = 0;
    w->root = c;
    if (outControl) *outControl = reinterpret_cast<ControlRef>(c);
    return noErr;
}

void GetControlTitle(ControlRef theControl, Str255 title) {
    if (!title) return;
    title[0] = 0;
    if (Control* c = LiveControl(theControl)) std::memcpy(title, c->title, size_t{c->title[0]} + 1);
}

void SetControlTitle(ControlRef theControl, ConstStr255Param title) {
    Control* c = LiveControl(theControl);
    if (!c) return;
    if (title)
        std::memcpy(c->title, title, size_t{title[0]} + 1);
    else
        c->title[0] = 0;
    if (c->visible) Draw1Control(theControl);
}

OSStatus SetControlFontStyle(ControlRef inControl, const ControlFontStyleRec* inStyle) {
    Control* c = LiveControl(inControl);
    if (!c) return errUnknownControl;
    if (!inStyle) return paramErr;
    c->fontStyle = *inStyle;
    return noErr;
}

OSStatus GetControlFontStyle(ControlRef inControl, ControlFontStyleRec* outStyle) {
    Control* c = LiveControl(inControl);
    if (!c) return errUnknownControl;
    if (!outStyle) return paramErr;
    *outStyle = c->fontStyle;
    return noErr;
}

OSStatus GetRootControl(WindowRef inWindow, ControlRef* outControl) {
    if (outControl) *outControl = nullptr;
    Window* w = LiveWindow(inWindow);
    if (!w) return kErrInvalidWindowRef;
    if (!outControl) return paramErr;
    if (!w->root) return errNoRootControl;
    *outControl = reinterpret_cast<ControlRef>(w->root);
    return noErr;
}

Boolean IsControlVisible(ControlRef inControl) {
    Control* c = LiveControl(inControl);
    return c && c->visible;
}

// Hiding draws nothing: the old picture stays until the window's content is drawn again.
OSStatus SetControlVisibility(ControlRef inControl, Boolean inIsVisible, Boolean inDoDraw) {
    Control* c = LiveControl(inControl);
    if (!c) return controlHandleInvalidErr;
    c->visible = inIsVisible != 0;
    if (inDoDraw && c->visible) Draw1Control(inControl);
    return noErr;
}

// Draws into the owner's port and brings the former current port back.
void Draw1Control(ControlRef theControl) {
    Control* c = LiveControl(theControl);
    if (!c || !c->visible || !c->owner->port) return;
    GrafPtr saved = nullptr;
    GetPort(&saved);
    SetPort(c->owner->port);
    DrawControlHere(*c);
    if (saved) SetPort(saved);
}

// Leaves the port as it is, so a control can also be drawn into another port, such as an offscreen
// one, at its own local bounds.
void DrawControlInCurrentPort(ControlRef inControl) {
    Control* c = LiveControl(inControl);
    GrafPtr current = nullptr;
    GetPort(&current);
    if (c && current) DrawControlHere(*c);
}

Boolean IsValidControlHandle(ControlRef theControl) {
    return LiveControl(theControl) != nullptr;
}

WindowRef GetControlOwner(ControlRef control) {
    Control* c = LiveControl(control);
    return c ? reinterpret_cast<WindowRef>(c->owner) : nullptr;
}

OSStatus GetBestControlRect(ControlRef inControl, Rect* outRect, int16_t* outBaseLineOffset) {
    Control* c = LiveControl(inControl);
    if (!c) return controlHandleInvalidErr;
    if (!outRect) return paramErr;
    // Ten characters ask for 70 pixels plus the margin on both sides, unless the minimum width is
    // larger.
    const int width =
        std::max<int>(kPushButtonMinWidth, c->title[0] * kCharWidth + 2 * kPushButtonTitleMargin);
    outRect->top = c->bounds.top;
    outRect->left = c->bounds.left;
    outRect->bottom = static_cast<int16_t>(c->bounds.top + kPushButtonHeight);
    outRect->right = static_cast<int16_t>(c->bounds.left + width);
    // Negative because it counts upward from the bottom edge, the same line on which
    // DrawControlHere puts the title.
    if (outBaseLineOffset) *outBaseLineOffset = -kBaseLineAbove;
    return noErr;
}

void SetControlBounds(ControlRef theControl, const Rect* bounds) {
    Control* c = LiveControl(theControl);
    if (c && bounds) c->bounds = *bounds;
}

Rect* GetControlBounds(ControlRef theControl, Rect* bounds) {
    Control* c = LiveControl(theControl);
    if (!c || !bounds) return nullptr;
    *bounds = c->bounds;
    return bounds;
}

// Shifts by the difference to the present corner, so the size stays: from left 10 to h = 30 both
// edges move by 20. Nothing is drawn.
void MoveControl(ControlRef theControl, int16_t h, int16_t v) {
    Control* c = LiveControl(theControl);
    if (!c) return;
    OffsetRect(&c->bounds, static_cast<int16_t>(h - c->bounds.left),
               static_cast<int16_t>(v - c->bounds.top));
}

OSStatus SetControlID(ControlRef inControl, const ControlID* inID) {
    Control* c = LiveControl(inControl);
    if (!c) return controlHandleInvalidErr;
    if (!inID) return paramErr;
    c->id = *inID;
    return noErr;
}

OSStatus GetControlID(ControlRef inControl, ControlID* outID) {
    Control* c = LiveControl(inControl);
    if (!c) return controlHandleInvalidErr;
    if (!outID) return paramErr;
    *outID = c->id;
    return noErr;
}

// Both the signature and the number must match, unlike in ControlWithNumber, which looks at the
// number alone.
OSStatus GetControlByID(WindowRef inWindow, const ControlID* inID, ControlRef* outControl) {
    if (outControl) *outControl = nullptr;
    Window* w = LiveWindow(inWindow);
    if (!w) return kErrInvalidWindowRef;
    if (!inID || !outControl) return paramErr;
    for (Control* c : w->controls)
        if (c->id.signature == inID->signature && c->id.id == inID->id) {
            *outControl = reinterpret_cast<ControlRef>(c);
            return noErr;
        }
    return errUnknownControl;
}

ControlRef FindControlUnderMouse(Point inWhere, WindowRef inWindow, ControlPartCode* outPart) {
    if (outPart) *outPart = kControlNoPart;
    Window* w = LiveWindow(inWindow);
    if (!w) return nullptr;
    // Goes backward because controls created later are drawn over the earlier ones. The point is
    // local to the window.
    for (auto it = w->controls.rbegin(); it != w->controls.rend(); ++it)
        if ((*it)->visible && Holds((*it)->bounds, inWhere)) {
            if (outPart) *outPart = PartAt(**it, inWhere);
            return reinterpret_cast<ControlRef>(*it);
        }
    return nullptr;
}

// Does not follow the mouse: the part under the given point is the answer.
ControlPartCode HandleControlClick(ControlRef inControl, Point inWhere, EventModifiers,
                                   ControlActionUPP inAction) {
    Control* c = LiveControl(inControl);
    if (!c || !c->visible || !Holds(c->bounds, inWhere)) return kControlNoPart;
    const ControlPartCode part = PartAt(*c, inWhere);
    // The press lasts one pass of the tracking loop: the action procedure hears its part once.
    if (inAction && part != kControlNoPart) {
        inAction(inControl, part);
        // The action may have disposed of the control, and the caller must not be told of a part
        // of something that is gone.
        if (!LiveControl(inControl)) return kControlNoPart;
    }
    return part;
}

void SetControlAction(ControlRef theControl, ControlActionUPP actionProc) {
    if (Control* c = LiveControl(theControl)) c->action = actionProc;
}

ControlActionUPP GetControlAction(ControlRef theControl) {
    Control* c = LiveControl(theControl);
    return c ? c->action : nullptr;
}

int16_t GetControlProcID(ControlRef theControl) {
    Control* c = LiveControl(theControl);
    return c ? c->procID : int16_t(-1);
}

long GetControlReference(ControlRef theControl) {
    Control* c = LiveControl(theControl);
    return c ? c->reference : 0;
}

void SetControlReference(ControlRef theControl, long data) {
    if (Control* c = LiveControl(theControl)) c->reference = data;
}

int32_t GetControl32BitValue(ControlRef theControl) {
    Control* c = LiveControl(theControl);
    return c ? c->value : 0;
}

// A value outside the range is moved to its nearer end. Nothing is drawn and no action is called.
void SetControl32BitValue(ControlRef theControl, int32_t newValue) {
    if (Control* c = LiveControl(theControl))
        c->value = std::clamp(newValue, c->minimum, c->maximum);
}

int32_t GetControl32BitMinimum(ControlRef theControl) {
    Control* c = LiveControl(theControl);
    return c ? c->minimum : 0;
}

// A raised minimum takes the others along: range 0 to 10 with value 4 and a new minimum of 20
// gives 20 for all three. The maximum has to move first, so that the clamp gets its bounds in
// order.
void SetControl32BitMinimum(ControlRef theControl, int32_t newMinimum) {
    Control* c = LiveControl(theControl);
    if (!c) return;
    c->minimum = newMinimum;
    if (c->maximum < newMinimum) c->maximum = newMinimum;
    c->value = std::clamp(c->value, c->minimum, c->maximum);
}

int32_t GetControl32BitMaximum(ControlRef theControl) {
    Control* c = LiveControl(theControl);
    return c ? c->maximum : 0;
}

// A maximum below the minimum is not taken as it is but becomes the minimum, which leaves an empty
// range.
void SetControl32BitMaximum(ControlRef theControl, int32_t newMaximum) {
    Control* c = LiveControl(theControl);
    if (!c) return;
    c->maximum = newMaximum < c->minimum ? c->minimum : newMaximum;
    c->value = std::clamp(c->value, c->minimum, c->maximum);
}

int16_t GetControlValue(ControlRef theControl) {
    const int32_t v = GetControl32BitValue(theControl);
    // The stored value has 32 bits: 40000 is answered as 32767 and does not wrap to a negative
    // number.
    return static_cast<int16_t>(std::clamp<int32_t>(v, INT16_MIN, INT16_MAX));
}

void SetControlValue(ControlRef theControl, int16_t newValue) {
    SetControl32BitValue(theControl, newValue);
}

void SizeControl(ControlRef theControl, int16_t w, int16_t h) {
    Control* c = LiveControl(theControl);
    if (!c) return;
    c->bounds.right = static_cast<int16_t>(c->bounds.left + w);
    c->bounds.bottom = static_cast<int16_t>(c->bounds.top + h);
}

void SetControlViewSize(ControlRef theControl, int32_t newViewSize) {
    if (Control* c = LiveControl(theControl)) c->viewSize = std::max<int32_t>(0, newViewSize);
}

int32_t GetControlViewSize(ControlRef theControl) {
    Control* c = LiveControl(theControl);
    return c ? c->viewSize : 0;
}

void HiliteControl(ControlRef theControl, ControlPartCode hiliteState) {
    Control* c = LiveControl(theControl);
    // The same state again causes no drawing.
    if (!c || c->hilite == hiliteState) return;
    c->hilite = hiliteState;
    if (c->visible) Draw1Control(theControl);
}

ControlPartCode GetControlHilite(ControlRef theControl) {
    Control* c = LiveControl(theControl);
    return c ? c->hilite : ControlPartCode(0);
}

// Stays in its own loop until the button is released. The thumb is dragged and reports each new
// value, while the other parts repeat their action. The answer is the part, or none when tracking
// came to nothing or the control went away.
ControlPartCode TrackControl(ControlRef theControl, Point startPoint, ControlActionUPP actionProc) {
    Control* c = LiveControl(theControl);
    if (!c || !c->visible || c->hilite == kControlInactivePart || !Holds(c->bounds, startPoint))
        return kControlNoPart;
    const ControlPartCode part = PartAt(*c, startPoint);
    if (part == kControlNoPart) return kControlNoPart;
    ControlActionUPP action = actionProc ? actionProc : c->action;
    // Kept apart from the control, which an action may dispose of during the loop.
    CGrafPtr port = c->owner->port;
    MouseTrackingResult result = kMouseTrackingMouseDown;
    Point where = startPoint;
    if (part == kControlIndicatorPart && c->procID == kControlScrollBarLiveProc) {
        // The thumb follows the mouse along the track; each new value is reported at once.
        const Rect thumb = ScrollBarPartRect(*c, kControlIndicatorPart);
        const bool vertical = IsVertical(*c);
        const int32_t length =
            vertical ? c->bounds.bottom - c->bounds.top : c->bounds.right - c->bounds.left;
        const int32_t side =
            vertical ? c->bounds.right - c->bounds.left : c->bounds.bottom - c->bounds.top;
        const int32_t track = std::max<int32_t>(0, length - 2 * side);
        // The distance the thumb's start can cover, the same track minus thumb that
        // ScrollBarPartRect uses. The two must agree, or the thumb would drift away from the
        // mouse.
        const int32_t travel = track - std::min(side, track);
        const int32_t thumbStart = vertical ? thumb.top : thumb.left;
        const int32_t trackStart =
            (vertical ? c->bounds.top : c->bounds.left) + std::min(side, length / 2);
        // How far into the thumb the press lies. Taking it off every later position keeps the
        // thumb from jumping to the mouse at the start.
        const int32_t grab = (vertical ? startPoint.v : startPoint.h) - thumbStart;
        while (result != kMouseTrackingMouseUp) {
            if (TrackMouseLocationWithOptions(port, 0, kEventDurationForever, &where, nullptr,
                                              &result) != noErr)
                break;
            const int32_t at = (vertical ? where.v : where.h) - grab - trackStart;
            const int32_t range = c->maximum - c->minimum;
            int32_t value = c->value;
            // Half the travel is added so that the division rounds to the nearest value: with a
            // travel of 68 and a range of 100, position 33 gives (3300 + 34) / 68 = 49, where 48.5
            // would have been cut to 48. The clamp holds the thumb at the ends when the mouse goes
            // past them.
            if (travel > 0 && range > 0)
                value = c->minimum +
                        int32_t((int64_t(std::clamp(at, 0, travel)) * range + travel / 2) / travel);
            // Small movements that give the same value are not reported.
            if (value != c->value) {
                c->value = value;
                if (action) action(theControl, kControlIndicatorPart);
                // The action can dispose of the control, so it is looked up again before the loop
                // reads it once more.
                if (!LiveControl(theControl)) return kControlNoPart;
            }
        }
        return kControlIndicatorPart;
    }
    // The first action comes at once with the press, before any waiting.
    if (action) action(theControl, part);
    // Repeats after 8 ticks, then every 4, while the button stays down in the part.
    double wait = 8.0 / 60.0;
    while (LiveControl(theControl)) {
        // The wait is in seconds: 8/60 is about 0.13 and 4/60 about 0.07. An error ends the loop,
        // and the last known point then decides the answer.
        if (TrackMouseLocationWithOptions(port, 0, wait, &where, nullptr, &result) != noErr) break;
        if (result == kMouseTrackingMouseUp) break;
        if (result == kMouseTrackingTimedOut && !Button()) break;
        // The part is worked out anew each time, because the action may move the thumb: paging
        // pauses when the thumb arrives under the mouse, and also while the mouse is elsewhere on
        // the bar.
        if (action && PartAt(*c, where) == part) action(theControl, part);
        wait = 4.0 / 60.0;
    }
    if (!LiveControl(theControl)) return kControlNoPart;
    if (PartAt(*c, where) != part) return kControlNoPart;
    return part;
}

OSStatus EnableControl(ControlRef inControl) {
    Control* c = LiveControl(inControl);
    if (!c) return errUnknownControl;
    c->enabled = true;
    return noErr;
}

OSStatus DisableControl(ControlRef inControl) {
    Control* c = LiveControl(inControl);
    if (!c) return errUnknownControl;
    c->enabled = false;
    return noErr;
}

Boolean IsControlEnabled(ControlRef inControl) {
    Control* c = LiveControl(inControl);
    return c && c->enabled;
}

OSStatus SetWindowDefaultButton(WindowRef inWindow, ControlRef inControl) {
    Window* w = LiveWindow(inWindow);
    if (!w) return kErrInvalidWindowRef;
    Control* c = LiveControl(inControl);
    // Null is allowed and clears the default button. Any other reference must be a live control of
    // this very window, since DisposeControl clears the pointer through the control's owner.
    if (inControl && (!c || c->owner != w)) return errUnknownControl;
    w->defaultButton = c;
    return noErr;
}

OSStatus GetWindowDefaultButton(WindowRef inWindow, ControlRef* outControl) {
    if (outControl) *outControl = nullptr;
    Window* w = LiveWindow(inWindow);
    if (!w) return kErrInvalidWindowRef;
    if (!outControl) return paramErr;
    *outControl = reinterpret_cast<ControlRef>(w->defaultButton);
    return noErr;
}

} // extern "C"

OSStatus SetControlProperty(ControlRef control, OSType propertyCreator, OSType propertyTag,
                            uint32_t propertySize, const void* propertyData) {
    Control* c = LiveControl(control);
    if (!c) return errUnknownControl;
    if (propertySize > 0 && !propertyData) return paramErr;
    try {
        const auto* bytes = static_cast<const uint8_t*>(propertyData);
        // Replaces an earlier value under the same key with a copy of the bytes, so the caller's
        // buffer may go afterwards. A size of 0 stores an empty property, which is later found,
        // unlike one that was not set.
        c->properties[std::make_pair(propertyCreator, propertyTag)] =
            propertySize ? std::vector<uint8_t>(bytes, bytes + propertySize)
                         : std::vector<uint8_t>();
    } catch (...) {
        return memFullErr;
    }
    return noErr;
}

OSStatus GetControlProperty(ControlRef control, OSType propertyCreator, OSType propertyTag,
                            uint32_t bufferSize, uint32_t* actualSize, void* propertyBuffer) {
    if (actualSize) *actualSize = 0;
    Control* c = LiveControl(control);
    if (!c) return errUnknownControl;
    auto it = c->properties.find(std::make_pair(propertyCreator, propertyTag));
    if (it == c->properties.end()) return controlPropertyNotFoundErr;
    const auto size = static_cast<uint32_t>(it->second.size());
    // Reported before the sizes are compared, so a caller whose buffer does not fit still learns
    // the right size.
    if (actualSize) *actualSize = size;
    // The size has to match exactly; a larger buffer is refused too. For an empty property the
    // buffer may be null.
    if (bufferSize != size) return errDataSizeMismatch;
    if (size > 0) {
        if (!propertyBuffer) return paramErr;
        std::memcpy(propertyBuffer, it->second.data(), size);
    }
    return noErr;
}

OSStatus GetControlPropertySize(ControlRef control, OSType propertyCreator, OSType propertyTag,
                                uint32_t* size) {
    if (!size) return paramErr;
    *size = 0;
    Control* c = LiveControl(control);
    if (!c) return errUnknownControl;
    auto it = c->properties.find(std::make_pair(propertyCreator, propertyTag));
    if (it == c->properties.end()) return controlPropertyNotFoundErr;
    *size = static_cast<uint32_t>(it->second.size());
    return noErr;
}

OSStatus RemoveControlProperty(ControlRef control, OSType propertyCreator, OSType propertyTag) {
    Control* c = LiveControl(control);
    if (!c) return errUnknownControl;
    // Removing a property that is not there is reported as an error, so a second removal fails.
    if (c->properties.erase(std::make_pair(propertyCreator, propertyTag)) == 0)
        return controlPropertyNotFoundErr;
    return noErr;
}
