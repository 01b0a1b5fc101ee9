/*
 * Draws and tracks buttons and pop-up menus whose looks are the cells of one picture cut into
 * columns and rows. Segment does the cutting for drawing and hit testing alike, so both agree on
 * the cell edges. Cells are numbered from 1, row by row; a button's value is a frame counted from
 * 0, a menu's value is the cell number itself. Clicks on buttons go through TrackPictureButton,
 * timed and rollover changes through AnimatePictureButton. TrackPictureMenu opens a menu and fills
 * gOpenPictureMenu, from which PictureMenuDefProc works while the menu is up.
 */
#include "forms/execution/PictureButtons.h"

#include <kzmac/MacWindows.h>
#include <kzmac/Menus.h>
#include <kzmac/QDDevices.h>
#include <kzmac/QDOffscreen.h>
#include <kzmac/QDPictures.h>
#include <kzmac/QDPorts.h>
#include <kzmac/QuickDraw.h>

#include <algorithm>

#include "drawing/quickdraw/PictureDrawing.h"
#include "drawing/quickdraw/PortSavers.h"
#include "forms/execution/ControlObjects.h"
#include "forms/objects/FormObjectServices.h"
#include "forms/objects/VFormObject_Control.h"
#include "shell/processes/Scheduler.h"
#include "toolbox/system/PortHelpers.h"

namespace {

constexpr uint16_t kShiftModifier = 0x0200;
// A tick is about a sixtieth of a second: a held button steps at most every 8 ticks, some 0.13 s,
// and a key press holds its frame for 3, some 0.05 s.
constexpr uint32_t kStepTicks = 8;
constexpr uint32_t kKeyPressTicks = 3;

VFormObject_PictureMenuButtonBase* PictureObjectOf(FormRecordHandle record) {
    // Null for a record without an active object and for objects of other kinds; the callers test
    // for it.
    return dynamic_cast<VFormObject_PictureMenuButtonBase*>(
        controltrackers::ActiveObjectOf(record));
}

bool IsDivisible(const VPictureButtonInfoBlock& info) {
    // The product is taken in 64 bits so that it cannot overflow. Its limit lets later code
    // multiply the two as plain ints and keeps cell numbers within a 16-bit menu item.
    return info.fColumns > 0 && info.fRows > 0 && int64_t(info.fColumns) * info.fRows <= 32767;
}

// The near and far edge of segment index (from 0) of low..high cut into count with gap.
void Segment(int32_t low, int32_t high, int32_t count, int32_t index, int32_t gap, int32_t* from,
             int32_t* to) {
    bool moved = false;
    // A remainder of exactly 1 goes to the last segment: 0..10 in 3 is cut as 0..9 and gives 0..3,
    // 3..6 and 6..10. Larger remainders are spread by the divisions below: 0..11 in 3 gives 0..3,
    // 3..7 and 7..11.
    if ((high - low) % count == 1 && count > 1) {
        --high;
        moved = true;
    }
    int32_t at = low;
    // Each step divides what is left by the number of segments left, so rounding never adds up.
    // Count must not be 0; the callers check that.
    for (int32_t i = 0; i < index; ++i)
        at += (high - at) / (count - i) + gap;
    *from = at;
    *to = index == count - 1 ? high + (moved ? 1 : 0) : at + (high - at) / (count - index);
}

void WaitTicks(uint32_t ticks) {
    const uint32_t start = TickCount();
    // The unsigned difference stays right when the tick count wraps past its maximum.
    while (TickCount() - start < ticks) {
    }
}

Point CurrentMouse(VFormObject* object) {
    Point global{0, 0};
    GetGlobalMouse(&global);
    return controltrackers::ToLocal(object, global);
}

// Draws one frame (from 0) of the button into its bounds in the window port.
void DrawButtonFrameNumber(VFormObject_PictureMenuButtonBase* object, int32_t frame) {
    Rect bounds{0, 0, 0, 0};
    object->GetBoundsInWindow(&bounds, -1);
    GrafPtr saved = nullptr;
    GetPort(&saved);
    if (GrafPtr port = FormObjectContexts().GetWindowPort(object->GetFormContext())) SetPort(port);
    // Frame 0 is cell 1. A picture of one cell still counts 2 frames, and its frame 1 asks for
    // cell 2, which DrawPictureGridCell brings back to 1.
    DrawPictureGridCell(object, *object->GetPictureInfo(), bounds, frame + 1, false);
    SetPort(saved);
}

// The picture pop-up menu that is open: its menu, its object and the cell under the pointer.
struct OpenPictureMenu {
    MenuRef menu = nullptr;
    VFormObject_PictureMenuButtonBase* object = nullptr;
    int32_t under = 0;
};
// The menu definition gets no pointer to the object, so it finds it here. A null menu means that
// no pop-up is open; under is 0 while the pointer is on no cell.
OpenPictureMenu gOpenPictureMenu;

constexpr MenuID kFirstPictureMenuId = 2578;
// The extra pixels the pop-up keeps around the picture and its margins.
constexpr int16_t kPictureMenuSlack = 5;
constexpr int16_t kThemeSavvyAnswer = 0x7473;
constexpr int16_t kThemeSavvyMessage = 7;

Point PictureSize(const VPictureButtonInfoBlock& info) {
    auto picture = reinterpret_cast<PicHandle>(info.fPicture);
    const Rect frame = PictureFrameOf(picture);
    return Point{int16_t(frame.bottom - frame.top), int16_t(frame.right - frame.left)};
}

// Where the picture lies in the menu's rectangle: inside its margins.
Rect PictureRectIn(const Rect& menuRect, const VPictureButtonInfoBlock& info) {
    const Point size = PictureSize(info);
    const auto top = int16_t(menuRect.top + info.fMarginV);
    const auto left = int16_t(menuRect.left + info.fMarginH);
    return Rect{top, left, int16_t(top + size.v), int16_t(left + size.h)};
}

void FrameCell(const Rect& pictureRect, const VPictureButtonInfoBlock& info, int32_t cell,
               bool under) {
    Rect r{0, 0, 0, 0};
    // A value of 0, or one past the grid, has no cell and so gets no frame.
    if (!GetGridCellRect(pictureRect, cell, info.fColumns, info.fRows, Point{0, 0}, &r)) return;
    PenNormal();
    if (under) {
        // The white line lies one pixel outside the cell and the black one, 3 pixels thick, inside
        // it, so the mark shows on dark and light pictures.
        Rect around = r;
        InsetRect(&around, -1, -1);
        PenPat(GetWhitePattern());
        FrameRect(&around);
        PenPat(GetBlackPattern());
        PenSize(3, 3);
        FrameRect(&r);
    } else {
        PenPat(GetGrayPattern());
        PenSize(2, 2);
        FrameRect(&r);
    }
    PenNormal();
}

// The menu's whole picture with its frames, built offscreen and copied onto the current port.
void DrawPictureMenuContents(const Rect& menuRect) {
    VFormObject_PictureMenuButtonBase* object = gOpenPictureMenu.object;
    const VPictureButtonInfoBlock& info = *object->GetPictureInfo();
    CGrafPtr port = nullptr;
    GDHandle device = nullptr;
    GetGWorld(&port, &device);
    GWorldPtr world = nullptr;
    // Building offscreen avoids flicker as the pointer moves. When the offscreen world cannot be
    // made, the same calls draw straight into the current port.
    const bool buffered = NewGWorld(&world, 32, &menuRect, nullptr, nullptr, 0) == noErr;
    if (buffered) SetGWorld(world, nullptr);
    EraseRect(&menuRect);
    const Rect pictureRect = PictureRectIn(menuRect, info);
    DrawPicture(reinterpret_cast<PicHandle>(info.fPicture), &pictureRect);
    FrameCell(pictureRect, info, object->GetValueAsLong(), false);
    // Drawn after the chosen cell's grey frame, so that the black one covers it when both fall on
    // the same cell.
    if (gOpenPictureMenu.under > 0) FrameCell(pictureRect, info, gOpenPictureMenu.under, true);
    if (!buffered) return;
    // The port must be current again before the copy. The world was made with menuRect as its
    // bounds, so one rectangle serves as source and destination.
    SetGWorld(port, device);
    CopyBits(GetPortBitMapForCopyBits(world), GetPortBitMapForCopyBits(port), &menuRect, &menuRect,
             srcCopy, nullptr);
    DisposeGWorld(world);
}

} // namespace

bool GetGridCellRect(const Rect& rect, int32_t cell, int32_t columns, int32_t rows, Point gaps,
                     Rect* out) {
    if (columns <= 0 || rows <= 0 || cell < 1 || int64_t(cell) > int64_t(columns) * rows)
        return false;
    int32_t left = 0, right = 0, top = 0, bottom = 0;
    // The cell number is split from 0: cell 6 in 4 columns has (6 - 1) % 4 = 1 and (6 - 1) / 4 =
    // 1, the second column of the second row.
    Segment(rect.left, rect.right, columns, (cell - 1) % columns, gaps.h, &left, &right);
    Segment(rect.top, rect.bottom, rows, (cell - 1) / columns, gaps.v, &top, &bottom);
    if (out) *out = Rect{int16_t(top), int16_t(left), int16_t(bottom), int16_t(right)};
    return true;
}

namespace {

// The 0-based segment of low..high, cut into count, that holds at; the last one past them all.
int32_t SegmentHolding(int32_t low, int32_t high, int32_t count, int32_t at) {
    for (int32_t index = 0; index < count; ++index) {
        int32_t from = 0, to = 0;
        Segment(low, high, count, index, 0, &from, &to);
        // A shared edge belongs to the later segment: with 0..10 in 3, position 3 falls in segment
        // 1 and 9 in segment 2.
        if (at < to) return index;
    }
    return count - 1;
}

} // namespace

int32_t FindGridCellAtPoint(const Rect& rect, int32_t columns, int32_t rows, Point point,
                            int32_t defaultCell) {
    if (columns <= 0 || rows <= 0 || !PtInRect(point, &rect)) return defaultCell;
    const int32_t column = SegmentHolding(rect.left, rect.right, columns, point.h);
    const int32_t row = SegmentHolding(rect.top, rect.bottom, rows, point.v);
    // The reverse of the split in GetGridCellRect: row 1, column 1 of 4 columns gives 1 * 4 + 1 +
    // 1 = 6.
    return row * columns + column + 1;
}

int32_t PictureButtonFrameCount(const VPictureButtonInfoBlock& info) {
    if (!IsDivisible(info)) return 0;
    int32_t frames = info.fColumns * info.fRows;
    // The frames left are those a click can step through. One cell counts as 2 so that a click has
    // another frame to go to. Four cells with both a disabled and a rollover cell leave 4 - 1 - 1
    // = 2; the answer is 0 only for a grid that cannot be divided.
    if (frames == 1) frames = 2;
    if (info.fOptions & kPictureButtonDisabledCell) --frames;
    if ((info.fOptions & kPictureButtonRollover) && frames > 2) --frames;
    return std::max(frames, 1);
}

void DrawPictureGridCell(VFormObject*, const VPictureButtonInfoBlock& info, const Rect& rect,
                         int32_t cell, bool dim) {
    auto picture = reinterpret_cast<PicHandle>(info.fPicture);
    PenState pen;
    GetPenState(&pen);
    // With no usable picture or grid a grey outline marks the place. Each way out puts the
    // caller's pen back.
    if (!picture || !*picture || !IsDivisible(info)) {
        PenNormal();
        PenPat(GetGrayPattern());
        FrameRect(&rect);
        SetPenState(&pen);
        return;
    }
    Rect frame = PictureFrameOf(picture);
    OffsetRect(&frame, int16_t(-frame.left), int16_t(-frame.top));
    const int32_t cells = info.fColumns * info.fRows;
    Rect source{0, 0, 0, 0};
    // The clamp lets out-of-range values draw the nearest cell, such as a menu value of 0, which
    // shows cell 1. A picture with fewer pixels than cells gives an empty source, which must not
    // reach the divisions below.
    if (!GetGridCellRect(frame, std::clamp(cell, 1, cells), info.fColumns, info.fRows, Point{0, 0},
                         &source) ||
        source.right <= source.left || source.bottom <= source.top) {
        PenNormal();
        PenPat(GetGrayPattern());
        FrameRect(&rect);
        SetPenState(&pen);
        return;
    }
    // The whole picture scaled so that the cell lands on the rectangle.
    const double sx = double(rect.right - rect.left) / (source.right - source.left);
    const double sy = double(rect.bottom - rect.top) / (source.bottom - source.top);
    Rect whole;
    whole.left = int16_t(rect.left - source.left * sx);
    whole.top = int16_t(rect.top - source.top * sy);
    whole.right = int16_t(whole.left + frame.right * sx);
    whole.bottom = int16_t(whole.top + frame.bottom * sy);
    {
        // The whole picture is drawn, so the clip is what keeps the other cells off the form. The
        // inner block ends the clip before the pen is restored.
        RectClipGuard clip(rect);
        DrawPicture(picture, &whole);
        if (dim) {
            PenNormal();
            PenPat(GetGrayPattern());
            PenMode(notPatBic);
            PaintRect(&rect);
        }
    }
    SetPenState(&pen);
}

void DrawPictureButtonFrame(VFormObject* object, bool isMenu) {
    auto* picture = dynamic_cast<VFormObject_PictureMenuButtonBase*>(object);
    if (!picture) return;
    const VPictureButtonInfoBlock& info = *picture->GetPictureInfo();
    Rect bounds{0, 0, 0, 0};
    object->GetBoundsInWindow(&bounds, -1);
    const int32_t value = object->GetValueAsLong();
    // A menu value is already a cell number, a button value is one less. Of 4 cells with both
    // special ones, cell 4 is the disabled look, cell 3 the rollover look, and values 0 and 1 show
    // cells 1 and 2.
    int32_t frame = isMenu ? value : value + 1;
    bool dim = false;
    const int32_t cells = IsDivisible(info) ? info.fColumns * info.fRows : 0;
    if (object->IsDisabled()) {
        if (info.fOptions & kPictureButtonDisabledCell)
            frame = cells;
        else
            dim = true;
    } else if ((info.fOptions & kPictureButtonRollover) &&
               RecordAs<ActiveObjectRecord>(object->GetRecord())->rollover) {
        frame = cells - ((info.fOptions & kPictureButtonDisabledCell) ? 1 : 0);
    }
    DrawPictureGridCell(object, info, bounds, frame, dim);
}

void DrawPictureButton(FormRecordHandle record) {
    if (VFormObject* object = PictureObjectOf(record)) DrawPictureButtonFrame(object, false);
}

void DrawPictureMenu(FormRecordHandle record) {
    if (VFormObject* object = PictureObjectOf(record)) DrawPictureButtonFrame(object, true);
}

// Frames: with exactly 2 and no wrap flag the other one; with the wrap flag the previous frame
// shown plus the step, wrapping at both ends; with the repeat flag the previous frame plus the
// step; otherwise the starting value plus the step; always within 0..frames - 1. Outside the
// rectangle the frame goes back to the starting value.
bool TrackPictureButton(FormRecordHandle record, const EventRecord* event) {
    VFormObject_PictureMenuButtonBase* object = PictureObjectOf(record);
    if (!object || object->IsDisabled()) return false;
    const VPictureButtonInfoBlock& info = *object->GetPictureInfo();
    // A button with a tick interval changes by itself in AnimatePictureButton and is not stepped
    // by clicks.
    if (info.fTicks != 0 || !info.fPicture || !IsDivisible(info)) return false;
    const int32_t frames = PictureButtonFrameCount(info);
    const int32_t flags = info.fOptions;
    // A null event stands for a key press: one pass at the centre of the button, always a step
    // forward.
    const bool keyboard = event == nullptr;
    const int32_t step = !keyboard && (event->modifiers & kShiftModifier) ? -1 : 1;
    Rect bounds{0, 0, 0, 0};
    object->GetBoundsInWindow(&bounds, -1);
    const Point centre{int16_t((bounds.top + bounds.bottom) / 2),
                       int16_t((bounds.left + bounds.right) / 2)};
    int32_t start = object->GetValueAsLong();
    int32_t shown = start;
    uint32_t last = 0;
    bool first = true;
    // The first pass runs without waiting, so even the shortest click takes a step. Later passes
    // wait for kStepTicks but keep testing the mouse button.
    while (first || (!keyboard && StillDown())) {
        if (!first && TickCount() - last < kStepTicks) continue;
        first = false;
        last = TickCount();
        const Point at = keyboard ? centre : CurrentMouse(object);
        int32_t next = start;
        // In the wrap case, frame 0 of 4 with Shift gives ((0 - 1) % 4 + 4) % 4 = 3; the added
        // frames keep the remainder from being negative. The plain case counts from start, so
        // holding the mouse steps just once, while the repeat case goes on from shown until the
        // clamp stops it.
        if (PtInRect(at, &bounds)) {
            if (frames == 2 && !(flags & kPictureButtonWraps))
                next = shown == 0 ? 1 : 0;
            else if (flags & kPictureButtonWraps)
                next = ((shown + step) % frames + frames) % frames;
            else if (flags & kPictureButtonRepeats)
                next = shown + step;
            else
                next = start + step;
        }
        next = std::clamp(next, 0, frames - 1);
        if (next != shown) {
            shown = next;
            DrawButtonFrameNumber(object, shown);
        }
        if (keyboard) {
            // Without the flush the frame might not reach the screen before the wait is over, and
            // a key press would show nothing.
            if (GrafPtr port = FormObjectContexts().GetWindowPort(object->GetFormContext()))
                QDFlushPortBuffer(reinterpret_cast<CGrafPtr>(port), nullptr);
            WaitTicks(kKeyPressTicks);
        }
    }
    // A rollover button that starts and ends on frame 2 would seem unchanged; with start lowered
    // to 1 the click still counts.
    if ((flags & kPictureButtonRollover) && shown == 2) --start;
    bool counts = false;
    if (shown != start) {
        if (flags & kPictureButtonPushes) {
            // A push button returns to its resting frame after the click: 0, or 2 with rollover,
            // but no further than the last frame. The click is reported all the same.
            const int32_t home = std::min((flags & kPictureButtonRollover) ? 2 : 0, frames - 1);
            DrawButtonFrameNumber(object, home);
            object->SetValueFromLong(home);
        } else {
            object->SetValueFromLong(shown);
        }
        counts = true;
    }
    // For a rollover button the next AnimatePictureButton compares this mark with the real pointer
    // and asks for a redraw if the pointer has left.
    RecordAs<ActiveObjectRecord>(record)->rollover = 1;
    return counts;
}

bool AnimatePictureButton(VFormContext*, FormRecordHandle record) {
    VFormObject_PictureMenuButtonBase* object = PictureObjectOf(record);
    if (!object) return false;
    const VPictureButtonInfoBlock& info = *object->GetPictureInfo();
    if (!IsDivisible(info)) return false;
    ActiveObjectRecord* r = RecordAs<ActiveObjectRecord>(record);
    bool redraw = false;
    if (info.fOptions & kPictureButtonRollover) {
        Point global{0, 0};
        GetGlobalMouse(&global);
        WindowRef under = nullptr;
        // Being inside the bounds is not enough: the form's own window must be the front one at
        // that point, or a button covered by another window would light up.
        FindWindow(global, &under);
        WindowRef own = FormObjectContexts().GetWindowRef(object->GetFormContext());
        Rect bounds{0, 0, 0, 0};
        object->GetBoundsInWindow(&bounds, -1);
        const bool over =
            own && under == own && PtInRect(controltrackers::ToLocal(object, global), &bounds);
        if (over != (r->rollover != 0)) {
            r->rollover = over ? 1 : 0;
            redraw = true;
        }
    }
    // Timed frames stand still while the pointer is over a rollover button.
    if (r->rollover == 0 && info.fTicks > 0) {
        const uint32_t now = TickCount();
        if (now - uint32_t(r->frameTick) > uint32_t(info.fTicks)) {
            // The special cells stay out of the cycle: 4 cells with both leave 2, so the value
            // goes 0, 1, 0. At least 1 is kept because the remainder needs a divisor.
            int32_t count = info.fColumns * info.fRows;
            if (info.fOptions & kPictureButtonDisabledCell) --count;
            if (info.fOptions & kPictureButtonRollover) --count;
            count = std::max(count, 1);
            object->SetValueFromLong((object->GetValueAsLong() + 1) % count);
            r->frameTick = int32_t(now);
            redraw = true;
        }
    }
    return redraw;
}

void PictureMenuDefProc(int16_t message, MenuRef menu, Rect* menuRect, Point hitPt,
                        int16_t* whichItem) {
    // Messages for a menu other than the open one are ignored, so gOpenPictureMenu must be set
    // before the pop-up starts.
    if (!menu || menu != gOpenPictureMenu.menu || !gOpenPictureMenu.object || !menuRect) return;
    const VPictureButtonInfoBlock& info = *gOpenPictureMenu.object->GetPictureInfo();
    switch (message) {
    case kMenuSizeMsg: {
        const Point size = PictureSize(info);
        SetMenuWidth(menu, int16_t(size.h + 2 * info.fMarginH));
        SetMenuHeight(menu, int16_t(size.v + 2 * info.fMarginV));
        break;
    }
    case kMenuPopUpMsg:
        // The wanted top comes in h, the left in v.
        *menuRect = Rect{hitPt.h, hitPt.v, int16_t(hitPt.h + GetMenuHeight(menu)),
                         int16_t(hitPt.v + GetMenuWidth(menu))};
        break;
    case kThemeSavvyMessage:
        if (whichItem) *whichItem = kThemeSavvyAnswer;
        break;
    case kMenuFindItemMsg: {
        // For this message the last parameter points to tracking data, not to an item number. Cell
        // numbers double as item numbers, and 0 means no item, as on the margins.
        auto* data = reinterpret_cast<MenuTrackingData*>(whichItem);
        if (!data) break;
        const Rect pictureRect = PictureRectIn(*menuRect, info);
        const int32_t under = FindGridCellAtPoint(pictureRect, info.fColumns, info.fRows, hitPt, 0);
        data->itemSelected = MenuItemIndex(under);
        data->itemUnderMouse = MenuItemIndex(under);
        Rect cell{0, 0, 0, 0};
        if (under > 0)
            GetGridCellRect(pictureRect, under, info.fColumns, info.fRows, Point{0, 0}, &cell);
        data->itemRect = cell;
        // Redrawing only when the cell changes spares a full picture for each mouse move.
        if (under != gOpenPictureMenu.under) {
            gOpenPictureMenu.under = under;
            DrawPictureMenuContents(*menuRect);
        }
        break;
    }
    case kMenuDrawMsg:
        DrawPictureMenuContents(*menuRect);
        break;
    default:
        break;
    }
}

bool TrackPictureMenu(FormRecordHandle record, Point where) {
    VFormObject_PictureMenuButtonBase* object = PictureObjectOf(record);
    // Only one pop-up can be open, since its state is the single global; a second request is
    // refused.
    if (!object || object->IsDisabled() || gOpenPictureMenu.menu) return false;
    const VPictureButtonInfoBlock& info = *object->GetPictureInfo();
    auto picture = reinterpret_cast<PicHandle>(info.fPicture);
    if (!picture || !*picture || !IsDivisible(info)) return false;
    MenuID id = kFirstPictureMenuId;
    // Takes the first menu id not in use. The loop can also stop at 32767, hence the second test
    // of the id.
    while (GetMenuHandle(id) && id < 32767)
        ++id;
    if (GetMenuHandle(id)) return false;
    const MenuDefSpec spec{kMenuDefProcPtr, &PictureMenuDefProc};
    MenuRef menu = nullptr;
    if (CreateCustomMenu(&spec, id, 0, &menu) != noErr || !menu) return false;
    // PopUpMenuSelect needs the menu in the menu list, and hierMenu puts it there without a title
    // in the menu bar.
    InsertMenu(menu, hierMenu);
    gOpenPictureMenu = OpenPictureMenu{menu, object, 0};
    // The whole pop-up stays on the desktop: above the point, then left of it, when needed.
    const Point size = PictureSize(info);
    const int32_t height = size.v + 2 * info.fMarginV + kPictureMenuSlack;
    const int32_t width = size.h + 2 * info.fMarginH + kPictureMenuSlack;
    Rect desk{0, 0, 0, 0};
    GetRegionBounds(GetGrayRgn(), &desk);
    int32_t top = where.v, left = where.h;
    // With a point at 700, a height of 120 and a desktop ending at 768, 820 is too low, so the
    // menu goes up to 580.
    if (top + height > desk.bottom) top = where.v - height;
    if (left + width > desk.right) left = where.h - width;
    const int16_t slot = GetCurrentProcessSlot();
    // Paired with the call after PopUpMenuSelect on the same slot; no return may come between the
    // two.
    ChangeCallbackInhibit(slot, false);
    const int32_t value = object->GetValueAsLong();
    const MenuResult choice = PopUpMenuSelect(menu, int16_t(top), int16_t(left),
                                              int16_t(std::clamp<int32_t>(value, 0, 32767)));
    ChangeCallbackInhibit(slot, true);
    // Cleared before the menu goes, so that the menu definition ignores messages sent during
    // disposal and the next pop-up can open.
    gOpenPictureMenu = OpenPictureMenu{};
    DeleteMenu(id);
    DisposeMenu(menu);
    const auto cell = int32_t(choice & 0xFFFF);
    // The high word is the menu id and the low word the item; either being 0 means nothing was
    // chosen. Picking the current cell again still answers true, but sets and redraws nothing.
    if ((choice >> 16) == 0 || cell == 0) return false;
    if (cell != value) {
        object->SetValueFromLong(cell);
        object->InvalidateIfVisible(false);
    }
    return true;
}
