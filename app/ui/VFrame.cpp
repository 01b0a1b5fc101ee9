#include "ui/VFrame.h"

#include <kzmac/Events.h>
#include <kzmac/QDPorts.h>
#include <kzmac/QuickDraw.h>

#include <cstdlib>

#include "toolbox/system/VResourceFile.h"
#include "ui/VClic.h"
#include "ui/VCursor.h"
#include "ui/VDragDropProperties.h"
#include "ui/VEngine.h"

namespace {

bool SameFlag(uint8_t stored, bool value) {
    return (stored != 0) == value;
}

int64_t Magnitude(int32_t value) {
    return std::llabs(int64_t{value});
}

} // namespace

void VFrame::SetSize(int32_t width, int32_t height, bool redraw) {
    if (width == fWidth && height == fHeight) return;
    const bool visible = IsVisible();
    if (visible && redraw) Invalidate(kInvalMark);
    fWidth = width;
    fHeight = height;
    if (visible) Invalidate(redraw ? kInvalMark : kInvalNothing);
}

bool VFrame::ContainsLocalPoint(const VPoint& point) const {
    return point.GetX() >= 0 && point.GetX() < fWidth && point.GetY() >= 0 &&
           point.GetY() < fHeight;
}

bool VFrame::ContainsPoint(const VPoint& point) const {
    const int64_t x = point.GetX(), y = point.GetY();
    return x >= fLeft && x < int64_t{fLeft} + fWidth && y >= fTop && y < int64_t{fTop} + fHeight;
}

OSType VFrame::GetSignature() const {
    return 0;
}

bool VFrame::IsView() const {
    return false;
}

void VFrame::DrawBackground(VPainter& painter) {
    painter.SetLineWidth(1.0);
    painter.SetLineColorFromLook(kFrameLineColor);
    painter.SetFillColorFromLook(kFrameFillColor);
    painter.PaintFrameRect(0, 0, fWidth, fHeight);
}

void VFrame::Invalidate(int16_t mode) {
    if (mode == kInvalThroughParent) {
        InvalidateChild(this);
        return;
    }
    InvalidateRect(0, 0, fWidth, fHeight, mode);
}

void VFrame::StoreName(const VString& name) {
    if (!fName) fName = new VStr<255>;
    if (fName) fName->FromString(&name, 0);
}

void VFrame::SetName(const unsigned char* title) {
    if (!fName) fName = new VStr<255>;
    if (!fName) return;
    if (title)
        fName->FromMacPString(title);
    else
        fName->ClearChars(false);
    if (IsVisible()) Invalidate(kInvalMark);
}

void VFrame::SetName(const VString& name) {
    StoreName(name);
    if (fName && IsVisible()) Invalidate(kInvalMark);
}

void VFrame::SetName(const char* text) {
    if (!fName) fName = new VStr<255>;
    if (!fName) return;
    if (text)
        fName->FromMacCString(text);
    else
        fName->ClearChars(false);
    if (IsVisible()) Invalidate(kInvalMark);
}

VString* VFrame::GetName() {
    return fName;
}

bool VFrame::IsVisible() const {
    return fShown && !fConcealed;
}

void VFrame::SetTransparent(bool transparent) {
    fTransparent = transparent;
}

bool VFrame::MouseDown(VClic&) {
    return false;
}

bool VFrame::ContextMouseDown(VClic&) {
    return false;
}

void VFrame::MouseWheel(VClic& click) {
    if (fHeight <= kWheelMinHeight) return;
    const intptr_t delta = -(intptr_t{click.GetWheelDelta()} * kWheelNotchPixels);
    SendMessage(this, kMsgScrollBurstBegins, nullptr);
    SendMessage(this, click.IsShiftKey() ? kMsgScrollHorizontal : kMsgScrollVertical,
                MessageParam(delta));
    SendMessage(this, kMsgScrollBurstEnds, nullptr);
}

int16_t VFrame::HandleKey(VKeySwitch&) {
    return kKeyNotHandled;
}

void VFrame::KeyHook() {}

void VFrame::LoseFocus(VFrame* newFocus) {
    fHasFocus = 0;
    SendMessage(this, kMsgLostFocus, newFocus);
}

void VFrame::GainFocus() {
    fHasFocus = 1;
    SendMessage(this, kMsgGainedFocus, nullptr);
}

void VFrame::FocusChanged(VFrame*, VFrame*) {}

void VFrame::WatchFocus(bool watch) {
    SendMessage(this, kMsgWatchFocus, MessageParam(watch));
}

bool VFrame::CanLoseFocus(VFrame*) {
    return true;
}

bool VFrame::CanTakeFocus() {
    return fShown && fTabStop && !fConcealed;
}

bool VFrame::RequestFocus() {
    if (fHasFocus) return true;
    fHasFocus = SendMessage(this, kMsgRequestFocus, nullptr) != 0;
    return fHasFocus != 0;
}

void VFrame::Idle(bool) {}

void VFrame::WindowActivated(bool) {}

void VFrame::TrackMouse(VClic& click, bool entered) {
    if (entered)
        MouseEntered(click);
    else
        MouseMoved(click);
}

void VFrame::MouseEntered(VClic& click) {
    if (gCursor) gCursor->SetCursor(GetCursorAt(click));
}

void VFrame::MouseMoved(VClic& click) {
    MouseEntered(click);
}

void VFrame::MouseLeft() {}

int32_t VFrame::GetCursorAt(VClic&) {
    return fCursorId;
}

int32_t VFrame::GetCursorId() const {
    return fCursorId;
}

void VFrame::SetCursorId(int32_t id) {
    fCursorId = id;
}

void VFrame::MouseHook() {}

VFrame* VFrame::HitTest(const VPoint& local) {
    if (!IsVisible()) return nullptr;
    return ContainsLocalPoint(local) ? this : nullptr;
}

// The drop rectangle is the frame's, widened by the properties' margins.
VFrame* VFrame::FindDropTarget(VDragger* drag, const VPoint& local) {
    if (!IsVisible()) return nullptr;
    const VDragDropProperties* properties = GetDragDropProperties();
    if (!properties || properties->GetAttributes() == 0 ||
        properties->CountEntries(false, true) == 0)
        return nullptr;
    int32_t margins[4] = {0, 0, 0, 0};
    properties->GetMargins(margins);
    const int64_t x = local.GetX(), y = local.GetY();
    if (x < -int64_t{margins[0]} || y < -int64_t{margins[1]} || x >= int64_t{fWidth} + margins[2] ||
        y >= int64_t{fHeight} + margins[3])
        return nullptr;
    return CanAcceptDrag(drag, local) ? this : nullptr;
}

void VFrame::DragHookA(VDragDropDragger*, const VPoint&, int16_t, DragDropInfo&) {}

// The frame's drag-and-drop properties decide; a frame without them, or a drag that carries
// no data, is refused.
bool VFrame::CanAcceptDrag(VDragger* drag, const VPoint&) {
    const VDragDropProperties* properties = GetDragDropProperties();
    if (!properties) return false;
    return properties->AcceptsDrag(drag);
}

void VFrame::DragHookB(VDragDropDragger*, const VPoint&, DragDropInfo&) {}

bool VFrame::WantsTrackingWhileDown() {
    return false;
}

void VFrame::MouseStillDown(VClic&) {}

VFrame* VFrame::FindTarget(const VPoint&, bool mustBeClickable) {
    if (!IsVisible()) return nullptr;
    if (mustBeClickable && !fClickable) return nullptr;
    return this;
}

void VFrame::SetTabStop(bool tabStop) {
    if (!SameFlag(fTabStop, tabStop)) SendMessage(this, kMsgSetTabStop, MessageParam(tabStop));
    fTabStop = tabStop;
}

VFocusMgr* VFrame::GetFocusManager() {
    return QueryPointer<VFocusMgr>(kMsgGetFocusManager);
}

void VFrame::MakeDefaultFocus() {
    SendMessage(this, kMsgMakeDefaultFocus, nullptr);
}

VFrame* VFrame::GetDefaultFocus() {
    return QueryPointer<VFrame>(kMsgGetDefaultFocus);
}

VFrame* VFrame::GetFocus() {
    return QueryPointer<VFrame>(kMsgGetFocus);
}

void VFrame::PrepareToDie() {
    fDying = 1;
}

void VFrame::SetClickable(bool clickable) {
    if (!SameFlag(fClickable, clickable)) fClickable = clickable;
}

bool VFrame::IsClickable() const {
    return fClickable != 0;
}

void VFrame::SetWindowActive(bool active) {
    WindowActivated(active);
}

void VFrame::Draw(VPainter& painter) {
    if (!IsVisible() || !painter.IsFrameVisible(this)) return;
    painter.PushClip(false);
    painter.ClipToFrame(this, nullptr, true);
    painter.SetLook(fLook);
    DrawBackground(painter);
    painter.PopClip();
}

void VFrame::IdleTree(bool mouseDown) {
    Idle(mouseDown);
}

bool VFrame::HandleClick(VClic& click) {
    if (click.IsMouseUp()) return click.IsControlKey() ? ContextMouseUp(click) : MouseUp(click);
    return click.IsControlKey() ? ContextMouseDown(click) : MouseDown(click);
}

void VFrame::HandleWheel(VClic& click) {
    MouseWheel(click);
}

int32_t VFrame::QueryHookA() {
    return 0;
}

int32_t VFrame::QueryHookB() {
    return 0;
}

int32_t VFrame::QueryHookC() {
    return 0;
}

void VFrame::GetDefaultTextA(VString& text) {
    text.ClearChars(false);
    if (gApplicationResFile) gApplicationResFile->GetIndString(text, kDefaultTextsList, 1);
}

void VFrame::GetDefaultTextB(VString& text) {
    text.ClearChars(false);
    if (gApplicationResFile) gApplicationResFile->GetIndString(text, kDefaultTextsList, 2);
}

bool VFrame::MouseUp(VClic&) {
    return false;
}

bool VFrame::ContextMouseUp(VClic&) {
    return false;
}

void VFrame::ClickHook() {}

void VFrame::StillDown(VClic& click) {
    MouseStillDown(click);
}

void VFrame::SetLook(int16_t look) {
    fLook = look;
}

void VFrame::Scroll(int32_t dh, int32_t dv, VRegion& update) {
    WindowRef window = GetWindowRef();
    CGrafPtr port = window ? GetWindowPort(window) : nullptr;
    if (Magnitude(dh) >= fWidth || Magnitude(dv) >= fHeight || !port) {
        update.SetToXYWH(0, 0, fWidth, fHeight);
        return;
    }
    GrafPtr saved = nullptr;
    GetPort(&saved);
    SetPort(port);
    VRegion clip;
    GetClipRegion(clip);
    RgnHandle savedClip = NewRgn();
    if (!savedClip) {
        if (saved) SetPort(saved);
        update.SetToXYWH(0, 0, fWidth, fHeight);
        return;
    }
    GetClip(savedClip);
    SetClip(clip.GetRgn(false));
    Rect moved{};
    VRect(fOriginH, fOriginV, fWidth, fHeight).ToQDRect(moved);
    ScrollRect(&moved, static_cast<int16_t>(dh), static_cast<int16_t>(dv), update.GetRgn(false));
    update.UpdateBounds();
    update.SetPosTo(update.GetLeft() - fOriginH, update.GetTop() - fOriginV);
    SetClip(savedClip);
    DisposeRgn(savedClip);
    if (saved) SetPort(saved);
}

void VFrame::GetLocalMouse(int32_t& h, int32_t& v) {
    Point mouse{};
    GetGlobalMouse(&mouse);
    int32_t sh = 0, sv = 0;
    GetScreenOrigin(&sh, &sv);
    h = mouse.h - sh;
    v = mouse.v - sv;
}

void VFrame::SetConcealed(bool concealed) {
    fConcealed = concealed;
}

bool VFrame::ScrollsChildren() const {
    return false;
}

bool VFrame::QueryHookD() {
    return false;
}

bool VFrame::IsWindow() const {
    return false;
}

bool VFrame::IsDying() const {
    return fDying != 0;
}

VDragDropProperties* VFrame::GetDragDropProperties() {
    return nullptr;
}

void VFrame::SetEnabled(bool enabled) {
    fEnabled = enabled;
}

void VFrame::GetWindowOrigin(int32_t* h, int32_t* v) const {
    if (h) *h = fOriginH;
    if (v) *v = fOriginV;
}

void VFrame::GetScreenOrigin(int32_t* h, int32_t* v) const {
    int32_t sh = fOriginH, sv = fOriginV;
    Rect content{};
    WindowRef window = const_cast<VFrame*>(this)->GetWindowRef();
    if (window && GetWindowBounds(window, kWindowContentRgn, &content) == noErr) {
        sh += content.left;
        sv += content.top;
    }
    if (h) *h = sh;
    if (v) *v = sv;
}

void VFrame::GetScrollPosition(int32_t* h, int32_t* v) const {
    if (h) *h = 0;
    if (v) *v = 0;
}

void VFrame::GetFrameRect(int32_t* left, int32_t* top, int32_t* width, int32_t* height) const {
    if (left) *left = fLeft;
    if (top) *top = fTop;
    if (width) *width = fWidth;
    if (height) *height = fHeight;
}

VLookHandler* VFrame::GetLookHandler() const {
    return GetPainterLookHandler(MakeFrameworkLook(GetEffectiveLook()));
}

void VFrame::DrawLookWidget(VPainter& painter, int32_t kind, int32_t state, const VString* text,
                            const VRect* rect, void* extra) {
    if (rect)
        painter.DrawLookWidget(kind, state, rect->GetLeft(), rect->GetTop(), rect->GetWidth(),
                               rect->GetHeight(), text, extra);
    else
        painter.DrawLookWidget(kind, state, 0, 0, fWidth, fHeight, text, extra);
}

void VFrame::DrawLookWidget(VPainter& painter, int32_t kind, int32_t state, const VRect* rect,
                            void* extra) {
    DrawLookWidget(painter, kind, state, nullptr, rect, extra);
}

int16_t VFrame::PassKeyAlongChain(VFrame* first, VKeySwitch& key) {
    int16_t answer = kKeyNotHandled;
    for (VFrame* frame = first; frame; frame = frame->fNextKeyHandler) {
        answer = frame->HandleKey(key);
        if (answer != kKeyNotHandled) break;
    }
    return answer;
}
