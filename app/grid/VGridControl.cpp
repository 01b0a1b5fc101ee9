/*
 * Places, draws and operates the small controls inside a host view: a check box and a drop-down
 * arrow. The base class works out the control's box from the host's bounds, tests clicks against
 * it and hands hits to Act, which each control supplies. State is not kept in the control but read
 * from the host's command at each use, so drawing follows the command's value and enabled flag.
 * The check box writes a new value back to that command, while the drop-down passes the click to a
 * list it owns.
 */
#include "grid/VGridControl.h"

#include <algorithm>

#include "drawing/painters/VPainter.h"
#include "grid/GridColumnDrawing.h"
#include "grid/GridMath.h"
#include "toolbox/core/VScalar.h"
#include "toolbox/core/VShape.h"
#include "ui/VClic.h"
#include "ui/VCommand.h"
#include "ui/VView.h"

namespace {

// Where a box of size lies along a span by the alignment.
int32_t AlignedStart(int32_t start, int32_t span, int32_t size, int32_t alignment) {
    // Negative when the box is larger than the span, in which case centre and end alignment start
    // before the span. With start 10, span 100 and size 20, centre gives 50 and end gives 90; any
    // other alignment gives 10.
    const int64_t free = int64_t{span} - size;
    if (alignment == kGridControlAlignCentre) return Clamp32(start + free / 2);
    if (alignment == kGridControlAlignEnd) return Clamp32(start + free);
    return start;
}

int64_t Centre(const VRect& r) {
    return int64_t{r.GetTop()} + r.GetHeight() / 2;
}

// The painter's pen as the drop-down found it.
struct PenSaver {
    // The painter must be non-null and outlive the saver, since the destructor writes the saved
    // pen back on leaving the scope.
    explicit PenSaver(VPainter* painter)
        : fPainter(painter), fColor(painter->GetLineColor()), fWidth(painter->GetLineWidth()) {
        painter->GetLinePatternBits(fPattern);
    }
    ~PenSaver() {
        fPainter->SetLineColor(fColor);
        fPainter->SetLinePatternBits(fPattern);
        fPainter->SetLineWidth(fWidth);
    }
    PenSaver(const PenSaver&) = delete;
    PenSaver& operator=(const PenSaver&) = delete;

    VPainter* fPainter;
    PackedColor fColor;
    double fWidth;
    uint8_t fPattern[8] = {0};
};

} // namespace

VGridControl::VGridControl(VView* host, int32_t commandId) : fHost(host), fCommandId(commandId) {}

VGridControl::~VGridControl() = default;

VCommand* VGridControl::GetCommand() const {
    // Looked up afresh at each call and not cached. Null means there is no host or no such
    // command, and callers must test for it.
    return fHost ? fHost->FindCommand(fCommandId) : nullptr;
}

bool VGridControl::HandleClick(VClic& click) {
    VRect box;
    GetControlRect(&box);
    if (!box.ContainsPoint(click)) return false;
    // Act gets a copy, so the caller's click stays as it was. Its result is ignored, because true
    // here means that the box was hit. Act may end with this control deleted, so no member is
    // touched after it.
    VClic copy(click);
    Act(copy);
    return true;
}

void VGridControl::Draw(VPainter*) {}

void VGridControl::GainFocus() {}

void VGridControl::LoseFocus() {}

void VGridControl::GetControlRect(VRect* out) const {
    if (!out) return;
    *out = VRect();
    if (!fHost) return;
    int32_t left = 0, top = 0;
    fHost->GetPosition(left, top);
    VRect area(left, top, fHost->GetWidth(), fHost->GetHeight());
    // The box is aligned within the host's area less its margin. It keeps its full size even if
    // that area is smaller.
    area.Inset(kGridControlMargin, kGridControlMargin);
    *out = VRect(AlignedStart(area.GetLeft(), area.GetWidth(), fWidth, fHorizontalAlignment),
                 AlignedStart(area.GetTop(), area.GetHeight(), fHeight, fVerticalAlignment), fWidth,
                 fHeight);
}

void VGridControl::SetTitle(const VString& text) {
    fTitle.FromString(&text, 0);
}

void VGridControl::GetTitle(VString* out) const {
    if (out) out->FromString(&fTitle, 0);
}

void VGridControl::SetFont(const VGridFont& font) {
    fFont.Merge(font, kGridFontAll);
}

void VGridControl::SetAlignments(int32_t horizontal, int32_t vertical) {
    fHorizontalAlignment = horizontal;
    fVerticalAlignment = vertical;
}

void VGridControl::SetBoxSize(int16_t width, int16_t height) {
    fWidth = width;
    fHeight = height;
}

VGridCheckBox::VGridCheckBox(VView* host, bool threeStates)
    : VGridControl(host, kGridCheckBoxCommand), fThreeStates(threeStates ? 1 : 0) {
    SetBoxSize(kGridCheckBoxWidth, kGridCheckBoxHeight);
    SetAlignments(kGridControlAlignStart, kGridControlAlignEnd);
}

VGridCheckBox::~VGridCheckBox() = default;

int32_t VGridCheckBox::GetWidgetState() const {
    VCommand* command = GetCommand();
    const VValue* value = command ? command->GetValue() : nullptr;
    // With no command or value there is no state to show; Draw takes -1 as a sign to paint
    // nothing.
    if (!value) return -1;
    int32_t state = fThreeStates ? value->GetLong(kCurrentElement)
                                 : (value->GetBoolean(kCurrentElement) ? 1 : 0);
    // Any value other than unchecked or checked shows as mixed. This must come before the offset
    // for disabled commands, which would make a plain state look unknown.
    if (state != kGridCheckUnchecked && state != kGridCheckChecked) state = kGridCheckMixed;
    if (!command->IsEnabled()) state -= kGridInactiveStateOffset;
    return state;
}

bool VGridCheckBox::Act(VClic&) {
    VCommand* command = GetCommand();
    const VValue* value = command ? command->GetValue() : nullptr;
    if (!value) return false;
    VValue* next = nullptr;
    if (fThreeStates) {
        const int32_t old = value->GetLong(kCurrentElement);
        // A click goes from unchecked to checked to mixed and back to unchecked; an unknown value
        // also goes to unchecked.
        next = new VLong(old == kGridCheckUnchecked ? kGridCheckChecked
                         : old == kGridCheckChecked ? kGridCheckMixed
                                                    : kGridCheckUnchecked);
    } else {
        next = new VBoolean(!value->GetBoolean(kCurrentElement));
    }
    if (!next) return false;
    // Whoever hears of the change may close the window and so delete the host and this box.
    VView* host = fHost;
    // The window is noted before SetValue, as the host may no longer exist to be asked afterwards.
    const WindowRef ownerRef = host ? host->GetWindowRef() : nullptr;
    const VWindow* ownerWindow = host ? host->GetWindow() : nullptr;
    command->SetValue(nullptr, next, true, true);
    // Works from the saved locals, not from members, as this box may be gone too. True is still
    // right, for the value was set.
    if (ownerRef && !VGridDropDownList::StillIn(host, ownerRef, ownerWindow)) return true;
    if (host) host->SendMessage(host, kGridCheckBoxCommand, this);
    return true;
}

void VGridCheckBox::Draw(VPainter* painter) {
    if (!painter) return;
    const int32_t state = GetWidgetState();
    if (state == -1) return;
    VRect box;
    GetControlRect(&box);
    if (fTitle.GetLength() == 0) {
        painter->DrawLookWidget(kGridWidgetCheckBox, state, box.GetLeft(), box.GetTop(),
                                box.GetWidth(), box.GetHeight(), nullptr, nullptr);
        return;
    }
    DrawWithTitle(painter, state, box);
}

void VGridCheckBox::DrawWithTitle(VPainter* painter, int32_t state, const VRect& placedBox) {
    IGridTextDrawer* drawer = fOwnerColumn ? fOwnerColumn->GetTextDrawer() : nullptr;
    if (!drawer || !fHost) return;
    VRect box(placedBox);
    int32_t hostLeft = 0, hostTop = 0;
    fHost->GetPosition(hostLeft, hostTop);
    const int64_t boxRight = int64_t{box.GetLeft()} + box.GetWidth();
    const int64_t hostRight = int64_t{hostLeft} + fHost->GetWidth();
    // The title gets the room from the box's right edge to the host's: 30 to 120 leaves 90. A box
    // reaching past the host leaves 0, not a negative width.
    VRect area(Clamp32(boxRight), hostTop, Clamp32(std::max<int64_t>(0, hostRight - boxRight)),
               fHost->GetHeight());
    area.Inset(kGridTitleMarginH, kGridTitleMarginV);
    VRect title = drawer->PlaceText(fTitle, area, kGridPlaceBottom);
    // Whichever centre is lower moves up to the other's.
    const int64_t boxCentre = Centre(box), titleCentre = Centre(title);
    // With the box centre at 40 and the title centre at 36, the box moves up by 4. Both must be in
    // place before either is drawn.
    if (boxCentre > titleCentre)
        box.SetPosTo(box.GetLeft(), Clamp32(box.GetTop() - (boxCentre - titleCentre)));
    else if (titleCentre > boxCentre)
        title.SetPosTo(title.GetLeft(), Clamp32(title.GetTop() - (titleCentre - boxCentre)));
    painter->DrawLookWidget(kGridWidgetCheckBox, state, box.GetLeft(), box.GetTop(), box.GetWidth(),
                            box.GetHeight(), nullptr, nullptr);
    if (fFocusFrame) {
        int32_t width = 0, height = 0;
        drawer->MeasureTextSize(fTitle, &width, &height);
        // The focus frame fits the measured text, not the whole title area, and the negative inset
        // then widens it on each side.
        VRect frame(title.GetLeft(), title.GetTop(), width, height);
        frame.Inset(-kGridTitleFocusGrowH, -kGridTitleFocusGrowV);
        // The saver ends with this block, so the title below is drawn with the caller's pen and
        // not the dotted one.
        PenSaver pen(painter);
        painter->SetLinePattern(kGridDottedPattern);
        painter->FrameRect(frame);
    }
    drawer->DrawTextInBox(painter, fTitle, title);
}

VGridDropDown::VGridDropDown(VView* host) : VGridControl(host, kGridDropDownCommand) {
    SetBoxSize(kGridArrowSize, kGridArrowSize);
    SetAlignments(kGridControlAlignEnd, kGridControlAlignEnd);
    // Without a host there is no list, and Act and the focus methods then do nothing.
    if (fHost) fList = new VGridDropDownList(fHost);
    if (fList) fList->SetOwnerControl(this);
}

VGridDropDown::~VGridDropDown() {
    VGridDropDownList* list = fList;
    // The member is cleared before the teardown, so a ForgetList call arriving meanwhile finds
    // nothing to match. The list also loses its link to this control before it is prepared and
    // deleted.
    fList = nullptr;
    if (!list) return;
    list->SetOwnerControl(nullptr);
    list->PrepareToDie();
    delete list;
}

void VGridDropDown::ForgetList(const VGridDropDownList* list) {
    // Compares addresses without touching the list, so it can be called while the list is being
    // destroyed. Once forgotten, the list is no longer deleted by this control.
    if (list == fList) fList = nullptr;
}

bool VGridDropDown::Act(VClic& click) {
    if (!fHost || !fList) return false;
    // The list is fitted to the host's present size at each click, before it handles the press,
    // because the host may have been resized since.
    fList->SetPosition(0, 0, false);
    fList->SetSize(Clamp32(int64_t{fHost->GetWidth()} - kGridDropListWidthSlack),
                   fHost->GetHeight(), false);
    fList->MouseDown(click);
    return true;
}

void VGridDropDown::GainFocus() {
    // The HasFocus tests here and in LoseFocus keep a focus change from being passed to a list
    // that already has that state.
    if (fList && !fList->HasFocus()) fList->GainFocus();
}

void VGridDropDown::LoseFocus() {
    if (fList && fList->HasFocus()) fList->LoseFocus(nullptr);
}

void VGridDropDown::Draw(VPainter* painter) {
    if (!painter) return;
    VRect box;
    GetControlRect(&box);
    VRect inner(box);
    inner.Inset(1, 1);
    PenSaver pen(painter);
    if (fFocusFrame) {
        VRect frame(box);
        frame.Inset(-1, -1);
        // The frame grows by one pixel and then moves up by one: for a box top of 10 it starts at
        // 8.
        frame.SetPosTo(frame.GetLeft(), Clamp32(int64_t{frame.GetTop()} - 1));
        painter->SetLinePattern(kGridDottedPattern);
        painter->FrameRect(frame);
    }
    VCommand* command = GetCommand();
    // A missing command is drawn like a disabled one.
    const bool enabled = command && command->IsEnabled();
    painter->SetLineColorFromLook(enabled ? kGridArrowColorEnabled : kGridArrowColorDisabled);
    // The pattern is set again because the focus frame may have left the dotted one in place.
    painter->SetLinePattern(kGridSolidPattern);
    const int64_t h = inner.GetLeft(), v = inner.GetTop();
    // Three shrinking lines form an arrow pointing down. From h = 20 they run 20 to 24, 21 to 23,
    // and the single point 22 as the tip.
    painter->DrawLine(Clamp32(h), Clamp32(v), Clamp32(h + 4), Clamp32(v));
    painter->DrawLine(Clamp32(h + 1), Clamp32(v + 1), Clamp32(h + 3), Clamp32(v + 1));
    painter->DrawLine(Clamp32(h + 2), Clamp32(v + 2), Clamp32(h + 2), Clamp32(v + 2));
}
