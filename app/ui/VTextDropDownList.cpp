/*
 * Shows a value array as rows of equal height, with the source's current element as the only
 * record of the selection. Drawing and mouse handling convert between rows and content coordinates
 * by y = (row - 1) * fRowHeight. Mouse tracking repaints just the two rows concerned and then
 * updates the source, while keys go through SelectItem, which updates the source first and then
 * scrolls or redraws. For keys the list does not scroll itself: it sends the distance to its
 * parent, whose scroller moves bar and content together.
 */
#include "ui/VTextDropDownList.h"

#include <kzmac/Fonts.h>

#include <algorithm>

#include "drawing/painters/VPainter.h"
#include "toolbox/core/VArrayString.h"
#include "toolbox/system/CharsetTables.h"
#include "toolbox/system/VIntlMgr.h"
#include "toolbox/system/VSystem.h"
#include "ui/VClic.h"
#include "ui/VDropDown.h"
#include "ui/VKeySwitch.h"
#include "ui/VViewScroller.h"

namespace {

enum : int16_t {
    kKeyHome = 138,
    kKeyEnd = 139,
    kKeyPageUp = 140,
    kKeyPageDown = 141,
    kKeyUpArrow = 144,
    kKeyDownArrow = 145,
};

// The sample a font row shows after the font's name.
const char kFontSample[] = " AbCdEfGhIjKlMn";

// Saturates where a plain cast would wrap: row offsets are computed in 64 bits, and one beyond the
// 32-bit range stops at the limit instead of turning negative.
int32_t Narrow(int64_t value) {
    return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

UniChar Wildcard() {
    return gDefaultIntlMgr ? gDefaultIntlMgr->GetWildcard() : kDefaultWildcard;
}

// FMGetFontFamilyFromName takes a Pascal string, a length byte and at most 255 characters, hence
// the conversion to the Mac character set.
bool IsInstalledFont(const VString& name) {
    Str255 pname{};
    name.ToPString(pname, 255, kCharSetMac);
    return FMGetFontFamilyFromName(pname) != kInvalidFontFamily;
}

} // namespace

VTextDropDownList::VTextDropDownList(VView* scroller, VArrayValue* source, bool fontList)
    : VScrolledView(scroller), fSource(source), fFontList(fontList ? 1 : 0) {
    SetWidthFollowsView(true);
    if (auto* owner = dynamic_cast<VViewScroller*>(scroller)) owner->SetHorizontalBar(false, true);
    // During construction the virtual call runs this class's own Refresh; fSource and fRowHeight,
    // which it reads, are already set.
    Refresh(false);
}

VTextDropDownList::~VTextDropDownList() = default;

int32_t VTextDropDownList::CountRows() const {
    return fSource ? std::max(0, fSource->GetCount()) : 0;
}

int32_t VTextDropDownList::CurrentRow() const {
    return fSource ? fSource->GetCurrentElement() : 0;
}

// Leaves text empty for a row outside 1..count or a font name that cannot be had. A font list
// takes its texts from gSystem but its row count and selection from fSource, so both must hold the
// same fonts in the same order.
void VTextDropDownList::GetRowText(int32_t row, VString& text) const {
    text.ClearChars(false);
    if (row < 1 || row > CountRows()) return;
    if (fFontList) {
        VArrayString* names = gSystem ? gSystem->GetFontNames() : nullptr;
        if (const VString* name = names ? names->GetStringPtr(row) : nullptr)
            text.FromString(*name);
        return;
    }
    fSource->GetFormattedString(&text, nullptr, row);
}

void VTextDropDownList::DrawBackground(VPainter& painter) {
    painter.SetFillColorFromLook(kLookColorListBackground);
    painter.PaintRect(fScrollH, fScrollV, fWidth, fHeight);
    const int32_t count = CountRows();
    if (count == 0 || fRowHeight <= 0) return;
    const int32_t current = CurrentRow();
    // The first row not above scrollV - rowHeight: the rows before it are all skipped.
    const int64_t first =
        std::max<int64_t>(1, (int64_t{fScrollV} - fRowHeight + fRowHeight - 1) / fRowHeight + 1);
    // With rows of 14 and fScrollV 30, first is 29 / 14 + 1 = 3: row 2 ends at 28, above the
    // visible part. The break keeps the cost of a long source to the rows near the view.
    for (int64_t i = first; i <= count; ++i) {
        const int64_t y = (i - 1) * fRowHeight;
        if (y < int64_t{fScrollV} - fRowHeight) continue;
        if (y > int64_t{fScrollV} + fHeight + fRowHeight) break;
        DrawRowAt(painter, static_cast<int32_t>(i), current);
    }
}

// The selection is passed in, not read from the source, so that RedrawRows can paint a row as
// selected before the source knows of it.
void VTextDropDownList::DrawRowAt(VPainter& painter, int32_t row, int32_t current) {
    VStr<255> text;
    GetRowText(row, text);
    const VRect rect(0, Narrow(int64_t{row - 1} * fRowHeight), fWidth, fRowHeight);
    DrawRow(painter, rect, text, row == current ? kWidgetPressed : kWidgetNormal);
}

void VTextDropDownList::DrawRow(VPainter& painter, const VRect& rect, const VString& text,
                                int32_t state) {
    painter.PushClip(false);
    painter.ClipToRect(rect, true);
    painter.SetFontFromLook(kLookFontList);
    bool drawn = false;
    if (fFontList) {
        painter.SetFontName(text);
        if (IsInstalledFont(text)) {
            painter.SetFontFromLook(kLookFontList);
            painter.SetTextPen(rect.GetLeft() + 1, rect.GetTop() + painter.GetFontAscent());
            const bool selected = state == kWidgetPressed;
            painter.SetFillColorFromLook(selected ? kLookColorListSelectedBackground
                                                  : kLookColorListBackground);
            painter.SetTextColorFromLook(selected ? kLookColorListSelectedText
                                                  : kLookColorListText);
            painter.PaintRect(rect);
            painter.DrawString(text);
            painter.SetFontName(text);
            painter.DrawText(kFontSample, static_cast<int32_t>(sizeof kFontSample - 1), kRunMac);
            drawn = true;
        } else {
            // SetFontName has changed the painter's font by now, so the list font is put back
            // before the widget draws the row.
            painter.SetFontFromLook(kLookFontList);
        }
    }
    if (!drawn) DrawLookWidget(painter, kWidgetListRow, state, &text, &rect, nullptr);
    painter.PopClip();
}

// Both rows are compared with newRow, which paints the old one normal and the new one pressed. Row
// 0, no selection, fails the range test.
void VTextDropDownList::RedrawRows(int32_t oldRow, int32_t newRow) {
    VPainter* painter = GetPainter();
    if (!painter) return;
    painter->PushClip(false);
    painter->ClipToFrame(this, nullptr, true);
    painter->SetLook(GetEffectiveLook());
    const int64_t top = fScrollV, bottom = int64_t{fScrollV} + fHeight;
    for (int32_t row : {oldRow, newRow}) {
        if (row < 1 || row > CountRows()) continue;
        const int64_t y = int64_t{row - 1} * fRowHeight;
        // Skips rows wholly out of view: with fScrollV 28 and fHeight 70, rows 3 to 7 pass.
        if (y + fRowHeight <= top || y >= bottom) continue;
        DrawRowAt(*painter, row, newRow);
    }
    painter->PopClip();
    ReleasePainter();
}

// Expects content coordinates. Unlike the key paths it sends the parent no
// kMsgListSelectionChanged.
void VTextDropDownList::MouseMoved(VClic& click) {
    if (CountRows() == 0 || fRowHeight <= 0) return;
    // The row the array will keep: below the last row is the last, above the first none.
    const int32_t row =
        Narrow(std::clamp<int64_t>(int64_t{click.GetY()} / fRowHeight + 1, 0, CountRows()));
    const int32_t current = CurrentRow();
    if (row == current) return;
    RedrawRows(current, row);
    fSource->SetCurrentElement(row);
}

// Keeps control until the button is released. Outside the list vertically it scrolls and leaves
// the selection alone; inside, it hands the point to MouseMoved.
bool VTextDropDownList::MouseDown(VClic&) {
    uint32_t lastStep = 0;
    bool stepped = false;
    while (IsMouseStillDown(true)) {
        int32_t h = 0, v = 0;
        // In the list's own coordinates, not its content's.
        VView::GetLocalMouse(h, v);
        const uint32_t now = GetSystemTicks();
        if (v < 0 || v > fHeight) {
            // The first step is taken at once, later ones wait out the interval; unsigned
            // subtraction keeps the test right when the tick count wraps.
            if (stepped && now - lastStep < kDropListAutoScrollTicks) continue;
            const int64_t step = v < 0 ? -int64_t{fRowHeight} : fRowHeight;
            SetScrollPosition(fScrollH, Narrow(fScrollV + step), true, 1);
            lastStep = now;
            stepped = true;
        } else if (h >= 0 && h <= fWidth) {
            VClic moved;
            // Adding the scroll position gives content coordinates: v 20 with fScrollV 28 is y 48,
            // which is row 48 / 14 + 1 = 4.
            moved.SetPosTo(Narrow(int64_t{h} + fScrollH), Narrow(int64_t{v} + fScrollV));
            MouseMoved(moved);
        }
    }
    SendMessage(this, kMsgClosePopup, nullptr);
    return true;
}

bool VTextDropDownList::MouseUp(VClic&) {
    SendMessage(this, kMsgClosePopup, nullptr);
    return true;
}

void VTextDropDownList::SendToParent(int32_t message, int64_t param) {
    if (fParent) fParent->SendMessage(this, message, MessageParam(static_cast<intptr_t>(param)));
}

// The source is changed first, so that whatever the scroll message draws already shows the new
// selection. With fScrollV 0 and fHeight 70, row 7 spans 84 to 98 and asks for a scroll of 28. A
// row already in view causes no scroll, so the parent is redrawn here, and only if the selection
// changed.
void VTextDropDownList::SelectItem(int32_t i) {
    if (!fParent || !fSource) return;
    const int32_t old = CurrentRow();
    if (i != old) fSource->SetCurrentElement(i);
    const int64_t top = (int64_t{i} - 1) * fRowHeight;
    const int64_t bottom = top + fRowHeight;
    if (top < fScrollV) {
        SendToParent(kMsgScrollVertical, top - fScrollV);
    } else if (bottom > int64_t{fScrollV} + fHeight) {
        SendToParent(kMsgScrollVertical, bottom - (int64_t{fScrollV} + fHeight));
    } else if (i != old) {
        if (VPainter* painter = fParent->GetPainter()) {
            fParent->Draw(*painter);
            fParent->ReleasePainter();
        }
    }
}

// A quick key extends the search text, a late one starts it anew. At the length limit further
// characters are dropped, but the search still runs.
void VTextDropDownList::TypeAhead(UniChar c, uint32_t now) {
    if (now - fLastKeyTick < kTypeAheadTicks) {
        if (fSearchText.GetLength() < kSearchTextLimit) fSearchText.AppendUniChar(c);
    } else {
        fSearchText.FromUniChar(c);
    }
    if (!fSource) return;
    // Room for the whole search text and the wildcard after it.
    VStr<kSearchTextLimit + 1> pattern;
    pattern.FromString(fSearchText);
    pattern.AppendUniChar(Wildcard());
    const int32_t cur = CurrentRow();
    const int32_t next = Narrow(int64_t{cur} + 1);
    // Looks from the row after the current one to the end, then from the top, first for an equal
    // match and only then for the looser one. Starting after the current row lets a repeated
    // search move on to the next match.
    int32_t found = fSource->Find(&pattern, next, true, kFindEqual);
    if (found < 1) found = fSource->Find(&pattern, 1, true, kFindEqual);
    if (found < 1) found = fSource->Find(&pattern, next, true, kFindSmallerOrEqual);
    if (found < 1) found = fSource->Find(&pattern, 1, true, kFindSmallerOrEqual);
    if (found >= 1 && found != cur) {
        SelectItem(found);
        SendToParent(kMsgListSelectionChanged, 0);
    }
}

int16_t VTextDropDownList::HandleKey(VKeySwitch& key) {
    if (!fParent) return kKeyNotHandled;
    const uint32_t now = GetSystemTicks();
    const int32_t count = CountRows();
    int32_t cur = CurrentRow();
    switch (key.GetKeyCode()) {
    case kKeyHome:
        // The whole content height is at least the distance to either end. Home, End and the page
        // keys scroll without changing the selection.
        SendToParent(kMsgScrollVertical, -int64_t{fContentHeight});
        break;
    case kKeyEnd:
        SendToParent(kMsgScrollVertical, fContentHeight);
        break;
    case kKeyPageUp:
        SendToParent(kMsgScrollVertical, -int64_t{GetVerticalPageStep(true)});
        break;
    case kKeyPageDown:
        SendToParent(kMsgScrollVertical, GetVerticalPageStep(false));
        break;
    case kKeyUpArrow:
        if (count == 0 || cur == 1) break;
        // Without a selection, Up starts at the last row and Down at the first; neither wraps from
        // one end to the other.
        cur = cur > 1 ? cur - 1 : count;
        SelectItem(cur);
        SendToParent(kMsgListSelectionChanged, 0);
        break;
    case kKeyDownArrow:
        if (count == 0 || cur == count) break;
        if (cur < count)
            cur += 1;
        else if (cur <= 0)
            cur = 1;
        SelectItem(cur);
        SendToParent(kMsgListSelectionChanged, 0);
        break;
    default:
        if (key.IsCommandKey() || key.GetKeyCode() == kKeyTab || key.GetKeyCode() == kKeyReturn ||
            key.GetUniChar() == 0) {
            // A key left to others also ends the search, so the next character starts from an
            // empty text.
            fSearchText.ClearChars(false);
            return kKeyNotHandled;
        }
        TypeAhead(key.GetUniChar(), now);
        break;
    }
    // Stamped after the switch because TypeAhead compares now with the previous key's tick.
    // Navigation keys stamp it too.
    fLastKeyTick = now;
    return kKeyHandled;
}

int32_t VTextDropDownList::GetVerticalLineStep(bool) {
    return fRowHeight;
}

// Anything up to one row becomes a full row, so a small request still moves; larger ones are cut
// to whole rows. With rows of 14, 5 gives 14, -5 gives -14 and 30 gives 28.
int32_t VTextDropDownList::ConstrainVerticalDelta(int32_t delta, int32_t) {
    if (fRowHeight <= 0) return delta;
    if (delta > 0 && delta <= fRowHeight) return fRowHeight;
    if (delta < 0 && delta >= -fRowHeight) return -fRowHeight;
    return Narrow(int64_t{fRowHeight} * (delta / fRowHeight));
}

// Call this after the source's row count changes. The bar is settled before the content size,
// since adding or removing it lays the scroller out again.
void VTextDropDownList::Refresh(bool scrollToCurrent) {
    if (!fParent) return;
    const int64_t height = int64_t{CountRows()} * fRowHeight;
    if (auto* scroller = dynamic_cast<VViewScroller*>(fParent))
        scroller->SetVerticalBar(fHeight < height, true);
    SetContentSize(-1, Narrow(height), true, 0);
    if (scrollToCurrent) SelectItem(CurrentRow());
}
