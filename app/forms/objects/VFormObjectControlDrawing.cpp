// Drawing and geometry of the control object: which drawer draws it, the room it claims around
// its rectangle, and the texts drawn and measured through the shared engines.
#include <kzmac/Appearance.h>
#include <kzmac/Controls.h>
#include <kzmac/QuickDraw.h>

#include <algorithm>

#include "drawing/quickdraw/ScreenMetrics.h"
#include "textedit/VFrameTextEdit.h"
#include "forms/definitions/ControlObjectDrawing.h"
#include "forms/objects/FormObjectKinds.h"
#include "forms/objects/FormObjectServices.h"
#include "forms/objects/VFormObjectControlSupport.h"
#include "forms/objects/VFormObject_Control.h"
#include "looks/core/VIObj.h"
#include "toolbox/core/VShape.h"
#include "toolbox/core/VString.h"

using namespace formobjectkinds;
using namespace controlsupport;

namespace {

// Works out how much room a control object takes up on its page, and draws it through its text
// view, through its record, or as text in an engine shared with other objects. GetContentRect
// keeps two rectangles, adjusts them by look and kind, and returns their union. Draw chooses its
// path from the row situation, the view and the kind, and paths with a view can end in
// DrawFrameAroundView. DrawTextInRect and MeasureTextInRect share two engines and one cache for
// each, so a setting given to an engine must also be recorded in its cache, or a later call will
// skip a send it needs.
constexpr int16_t kClassicLook = 1;
constexpr int16_t kWindowsLook = 2;
constexpr int16_t kWindowsXPLook = 3;
constexpr int16_t kPlatinumLook = 4;
constexpr int16_t kThemeLook = 5;

// InsetRect with a negative amount moves the edges outwards: by 2, left 10 and right 50 become 8
// and 52. An amount of 0 changes nothing, so callers pass the focus room without testing it.
void Grow(Rect* r, int16_t by) {
    InsetRect(r, int16_t(-by), int16_t(-by));
}

// An empty rectangle is left out, so its coordinates cannot stretch the result: {0, 0, 0, 0} with
// {100, 100, 120, 200} gives the second one unchanged. If both are empty, out receives b.
void UnionInto(const Rect& a, const Rect& b, Rect* out) {
    if (EmptyRect(&a)) {
        *out = b;
        return;
    }
    if (EmptyRect(&b)) {
        *out = a;
        return;
    }
    UnionRect(&a, &b, out);
}

// Sends a value to an engine only when it differs from what was sent last or the engine is
// fresh; counts what was sent.
template <typename T, typename Send>
void SendIfChanged(SharedEngineCache& cache, T& cached, const T& value, Send send) {
    // A fresh engine gets even an equal value, because the cache does not yet describe what the
    // engine holds. The flag is not cleared here but at the end of SendTextAttributes, so that one
    // whole round of settings goes out.
    if (!cache.firstUse && cached == value) return;
    cached = value;
    send();
    ++cache.sends;
}

} // namespace

// ---- margins ----

int16_t VFormObject_Control::GetMarginH() {
    // Fields and other objects that are not active get no margin from here.
    if (!IsActive()) return 0;
    return GetDisplayKind() == 6 ? GetScrollBarWidth() : int16_t(10);
}

int16_t VFormObject_Control::GetMarginV() {
    return IsActive() ? 10 : 0;
}

int16_t VFormObject_Control::GetVScrollBarWidth() {
    uint8_t on = 0;
    // The bar counts only when the property can be read and is not zero; otherwise the width is 0,
    // which callers can add without a test.
    return ExtrasByte(kExtrasVerticalScrollBar, &on) && on ? GetScrollBarWidth() : int16_t(0);
}

int16_t VFormObject_Control::GetHScrollBarHeight() {
    // A horizontal bar is as high as a vertical one is wide, so both sizes come from the same
    // metric.
    uint8_t on = 0;
    return ExtrasByte(kExtrasHorizontalScrollBar, &on) && on ? GetScrollBarWidth() : int16_t(0);
}

// ---- content rectangle ----

namespace {

// The room an object claims: its rectangle p (which a few kinds lengthen) and the room q
// around it, grown by the look from p for the focus ring, the scroll bars and the frame.
struct ContentRoom {
    Rect p;
    Rect q;
    int16_t focus; // the focus ring's room, 0 without the focus
    int16_t vBar;  // the vertical scroll bar's width, 0 without one
    int16_t hBar;
    // Only q takes in the bars; p stays at the object's own edges so that the border is later laid
    // around the object and not around its bars.
    void GrowBars() {
        q.right = int16_t(q.right + vBar);
        q.bottom = int16_t(q.bottom + hBar);
    }
};

// The theme's buttons of the kind: the button the theme measures the background of.
bool ThemeButtonOf(uint8_t kind, int16_t focus, const Rect& definition, ThemeButtonKind* buttonKind,
                   ThemeButtonDrawInfo* info) {
    *buttonKind = kThemePushButton;
    *info = ThemeButtonDrawInfo{kThemeStateActive, 0, kThemeAdornmentNone};
    // The focus room serves here only as a yes or no; its width is left to the theme's own
    // measurement.
    if (focus != 0) info->adornment |= kThemeAdornmentFocus;
    switch (kind) {
    case 2:
        // Kind 2 keeps the plain push button set at the top, and kind 28 differs from it by the
        // default adornment alone.
        return true;
    case 28:
        info->adornment |= kThemeAdornmentDefault;
        return true;
    case 3:
    case 9:
        *buttonKind = kThemeRadioButton;
        info->value = 1;
        return true;
    case 4:
        *buttonKind = kThemeCheckBox;
        info->value = 1;
        return true;
    case 5:
    case 21:
    case 24:
    case 26:
        // The height comes from the definition rectangle, not from the window bounds. A height of
        // 23 still gives the arrow button, 24 gives the pop-up button.
        if (definition.bottom - definition.top > 23) {
            *buttonKind = kThemePopupButton;
        } else {
            *buttonKind = kThemeArrowButton;
            info->adornment |= kThemeAdornmentArrowDownArrow;
        }
        return true;
    default:
        // False sends ThemeRoom on to its fixed amounts; the button kind and info filled in above
        // are then not used.
        return false;
    }
}

// Changes the room in place. Kinds with a theme button are measured by the theme, a few others get
// fixed amounts, and the rest keep q equal to p.
void ThemeRoom(ContentRoom& room, uint8_t kind, const Rect& definition) {
    ThemeButtonKind buttonKind = kThemePushButton;
    ThemeButtonDrawInfo info{};
    if (ThemeButtonOf(kind, room.focus, definition, &buttonKind, &info)) {
        Rect background = room.p;
        // If the theme cannot measure the button, q stays at the object's bounds without the two
        // extra pixels, and the fixed amounts below are still not consulted.
        if (GetThemeButtonBackgroundBounds(&room.p, buttonKind, &info, &background) == noErr) {
            room.q = background;
            Grow(&room.q, 2);
        }
        return;
    }
    switch (kind) {
    case 0:
        room.GrowBars();
        // The ring goes around the object and its bars together: q.right ends at p.right + vBar +
        // focus.
        Grow(&room.q, room.focus);
        break;
    case 1:
        room.GrowBars();
        break;
    case 12:
        // Kinds 12 and 13 lengthen p instead of q, so the border added later follows the longer
        // rectangle. With top 40 and bottom 50, kind 12 gets bottom 65; a taller object keeps its
        // own bottom.
        room.p.bottom = int16_t(std::max<int32_t>(room.p.bottom, room.p.top + 25));
        break;
    case 13:
        room.p.bottom = int16_t(std::max<int32_t>(room.p.bottom, room.p.top + 26));
        break;
    case 16:
        // The room is uneven: it reaches out to the left, right and bottom, while the top edge
        // stays where it is.
        room.q.left = int16_t(room.q.left - 7);
        room.q.bottom = int16_t(room.q.bottom + 10);
        room.q.right = int16_t(room.q.right + 9);
        break;
    case 18:
    case 19:
    case 20:
        Grow(&room.q, 4);
        break;
    case 23:
        Grow(&room.q, room.focus);
        break;
    case 25:
        // The least height must be applied before the ring, or the ring would count towards it.
        // With top 10, bottom 30 and a focus room of 5, the bottom becomes 34 and the grown q runs
        // from 5 to 39.
        room.q.bottom = int16_t(std::max<int32_t>(room.q.bottom, room.q.top + 24));
        Grow(&room.q, room.focus);
        break;
    default:
        break;
    }
}

// The room the kinds of a look claim by a table: the scroll bars or not, and a margin all round;
// the other kinds the look's margin.
struct KindRoom {
    uint8_t kind;
    bool bars;
    int16_t grow;
};
// Each kind may stand in a table once, since the search stops at the first match.
constexpr KindRoom kClassicRooms[] = {{0, true, 3},  {23, false, 3}, {1, true, 0},
                                      {3, false, 2}, {4, false, 2},  {6, false, 2},
                                      {5, false, 1}, {25, false, 1}, {28, false, 4}};
constexpr KindRoom kWindowsRooms[] = {{0, true, 0},  {1, true, 0},  {3, false, 2},
                                      {4, false, 2}, {6, false, 2}, {23, false, 3}};

// Bars are added for listed kinds that ask for them; an unlisted kind gets just the margin, even
// if its properties ask for bars. Kind 2, for example, is in neither table and grows by 0 in the
// classic look and by 1 in the Windows looks.
template <size_t N>
void RoomByTable(ContentRoom& room, uint8_t kind, const KindRoom (&rooms)[N], int16_t otherwise) {
    for (const KindRoom& r : rooms) {
        if (r.kind != kind) continue;
        if (r.bars) room.GrowBars();
        Grow(&room.q, r.grow);
        return;
    }
    Grow(&room.q, otherwise);
}

} // namespace

// Both rectangles start as the window bounds. For kind 0 in the classic look, with left 100, top
// 100, right 200, bottom 120 and a vertical bar 15 wide, q becomes left 97, top 97, right 218,
// bottom 123. A look without a rule leaves q at the bounds.
void VFormObject_Control::GetContentRect(Rect* out, bool includeFocus) {
    if (!out) return;
    Rect p{0, 0, 0, 0};
    GetBoundsInWindow(&p, -1);
    // With includeFocus the caller gets the ring's room even while the object lacks the focus.
    ContentRoom room{p, p, int16_t(includeFocus || HasFocus() ? 5 : 0), GetVScrollBarWidth(),
                     GetHScrollBarHeight()};
    // Fields take the same room in all looks, so the look is not asked for them.
    if (IsField()) {
        room.GrowBars();
        Grow(&room.q, room.focus);
    } else if (IsActive()) {
        const uint8_t kind = GetDisplayKind();
        const int16_t look = LookNumber();
        if (look == kThemeLook) {
            Rect definition{0, 0, 0, 0};
            GetDefinitionRect(&definition);
            ThemeRoom(room, kind, definition);
        } else if (look == kClassicLook || look == kPlatinumLook) {
            RoomByTable(room, kind, kClassicRooms, 0);
        } else if (look == kWindowsLook || look == kWindowsXPLook) {
            RoomByTable(room, kind, kWindowsRooms, 1);
        }
    }
    // The border widens p alone, after any lengthening by ThemeRoom. Because of the union, border
    // and look margin overlap on each side and the larger one counts; they are not added together.
    OutsetByBorder(&room.p);
    UnionInto(room.p, room.q, out);
}

// ---- drawing ----

void VFormObject_Control::Draw(VPainter* painter, bool flag) {
    // In a list's rows the view shows only the current row.
    const int32_t situation = RowSituation();
    // In situation 2 the view is ignored even if one exists, and the row is drawn from its record
    // like an object without a view.
    VFrameTextEdit* view = situation == 0 || situation == 1 ? fTextView : nullptr;
    FormRecordHandle current = FormObjectContexts().GetCurrentEntryRecord(fContext);
    if (IsField()) {
        if (view) {
            DrawViewFrame(painter, view);
        } else {
            DrawEnterableObjectValue(fRecord, flag);
            if (ControlRef control = GetRecordControl()) Draw1Control(control);
        }
        return;
    }
    // Objects that are neither field nor active are left to the base class.
    if (!IsActive()) {
        VFormObject::Draw(painter, flag);
        return;
    }
    const uint8_t kind = GetDisplayKind();
    if (view) {
        DrawOwnView(painter, view);
        const auto* record = RecordAs<ActiveObjectRecord>(fRecord);
        if (((*fRecord)->flags & kFormRecordHiddenFlag) == 0 &&
            (record->themeVariant != 0 || HasFocus())) {
            // Having the focus is enough for a frame, but the focus mark also needs this record to
            // be the current entry record, to be focusable, and to lie in the active window.
            const bool focus = current == fRecord && record->focusable != 0 &&
                               FormObjectContexts().IsInActiveWindow(fContext);
            DrawFrameAroundView(int16_t(kind), focus);
        }
        return;
    }
    // The combo box drawer is asked first; when it answers false, the object falls through to the
    // ordinary record drawer.
    if ((kind == 21 || kind == 25 || kind == 26) && FormObjectContexts().DrawComboBoxObject(this)) {
        // Drawn with the text of its entry record.
    } else if (flag || (kind != 0 && kind != 1)) {
        DrawControlFormObject(fRecord, current);
    } else {
        // Kinds 0 and 1 without a view just have their bounds erased, and not even that when
        // autoFlag is set.
        if (!RecordAs<ActiveObjectRecord>(fRecord)->autoFlag) {
            // EraseRect paints with the port's background colour, which the object must set first.
            // The port is shared, so its colours are put back for whatever draws next.
            RGBColor savedFore{}, savedBack{};
            GetForeColor(&savedFore);
            GetBackColor(&savedBack);
            ApplyStoredColors(false);
            Rect bounds{0, 0, 0, 0};
            GetBoundsInWindow(&bounds, -1);
            EraseRect(&bounds);
            RGBForeColor(&savedFore);
            RGBBackColor(&savedBack);
        }
    }
    // The control of kinds 0 and 1 is drawn here whichever branch ran above, so those branches
    // need not care for it.
    if ((kind == 0 || kind == 1) && GetRecordControl()) Draw1Control(GetRecordControl());
}

// The view draws itself: into the painter's port, or statically into the current port.
void VFormObject_Control::DrawOwnView(VPainter* painter, VFrameTextEdit* view) {
    if (painter) {
        view->Draw(*painter);
    } else {
        const VRect frame(*view);
        view->DrawTextInRect(nullptr, frame, false, nullptr);
    }
}

// The looks' frame around the object's view: its window bounds with the room of the scroll
// bars the extended properties ask for, as a frame of the object type given.
void VFormObject_Control::DrawFrameAroundView(int16_t objectType, bool focus) {
    VIObj descriptor = VIObj::VIObjFromFormObject(this);
    Rect bounds{0, 0, 0, 0};
    GetBoundsInWindow(&bounds, -1);
    bounds.right = int16_t(bounds.right + GetVScrollBarWidth());
    bounds.bottom = int16_t(bounds.bottom + GetHScrollBarHeight());
    // Width and height are kept apart from the bounds in the descriptor, so they are worked out
    // again after the bars are added: 100 to 200 with a bar 15 wide gives right 215 and width 115.
    descriptor.fBounds = bounds;
    descriptor.fWidth = int16_t(bounds.right - bounds.left);
    descriptor.fHeight = int16_t(bounds.bottom - bounds.top);
    descriptor.fKind = kVIKindFrame;
    descriptor.SetObjectType(objectType, false);
    // These three flags are cleared first, so the state the descriptor came with cannot show
    // through; the other flags are kept.
    uint8_t flags =
        uint8_t(descriptor.fFlags & ~(kVIFlagEnabled | kVIFlagRealValue | kVIFlagFocus));
    if (IsEnterable()) flags |= kVIFlagEnabled | kVIFlagRealValue;
    if (focus) flags |= kVIFlagFocus;
    descriptor.fFlags = flags;
    descriptor.Draw(kVIModeFromWindow, nullptr);
}

// A field's view and the frame around it: drawn when the field has a theme variant or the
// focus; object type 1 when its extended properties say it is not enterable, else 0.
void VFormObject_Control::DrawViewFrame(VPainter* painter, VFrameTextEdit* view) {
    if (!view) return;
    DrawOwnView(painter, view);
    // The check comes after the view has been told to draw, so a hidden field loses its frame here
    // while its view follows its own visible option.
    if ((*fRecord)->flags & kFormRecordHiddenFlag) return;
    const bool hasFocus = HasFocus();
    int32_t variant = 0;
    uint8_t focusable = 0;
    if (IsField()) {
        variant = RecordAs<FieldRecord>(fRecord)->themeVariant;
        focusable = RecordAs<FieldRecord>(fRecord)->focusable;
    } else if (IsActive()) {
        variant = RecordAs<ActiveObjectRecord>(fRecord)->themeVariant;
        focusable = RecordAs<ActiveObjectRecord>(fRecord)->focusable;
    }
    if (variant == 0 && !hasFocus) return;
    // Starting from 1 and requiring a successful read makes a missing property count as enterable.
    uint8_t enterable = 1;
    const bool notEnterable = ExtrasByte(kExtrasEnterable, &enterable) && enterable == 0;
    const bool focus =
        hasFocus && focusable != 0 && FormObjectContexts().IsInActiveWindow(fContext);
    DrawFrameAroundView(notEnterable ? 1 : 0, focus);
}

// ---- shared engines ----

namespace {

// multiLine picks which of the two shared engines is used; options is the bit set handed to it.
struct EngineChoice {
    bool multiLine = true;
    uint32_t options = 0;
};

// The limit is one and a half lines, doubled to stay in whole numbers. With a line height of 12, a
// height of 17 gives 34 < 36 and the single-line engine, 18 gives 36 and the multi-line one. A
// vertical bar skips the height test, and forceMultiLine matters only for a low rectangle.
EngineChoice ChooseEngine(const Rect& rect, int16_t lineHeight, bool vertical, bool horizontal,
                          bool forceMultiLine) {
    EngineChoice c;
    if (vertical) {
        c.options = 0x80087;
    } else if (2 * int32_t(rect.bottom - rect.top) < 3 * int32_t(lineHeight)) {
        if (forceMultiLine) {
            c.options = 0x85;
        } else {
            c.multiLine = false;
            c.options = 0x10;
        }
    } else {
        c.options = 0x80085;
    }
    // This must follow the choice above because it takes back one of its bits: 0x80087 becomes
    // 0x9F. It also overrules a single-line choice.
    if (horizontal) {
        c.multiLine = true;
        c.options &= ~0x80000u;
        c.options |= 0x98;
    }
    return c;
}

// The colours, font, size, face and alignment a shared engine draws or measures with, each sent
// only when it differs from what the engine was last given; the engine is then no longer fresh.
void SendTextAttributes(VFrameTextEdit* engine, SharedEngineCache& cache, const RGBColor& textColor,
                        const RGBColor& backColor, int16_t font, int16_t size, uint8_t face,
                        int32_t alignment) {
    const uint32_t back = PackTextEditColor(backColor);
    const uint32_t fore = PackTextEditColor(textColor);
    SendIfChanged(cache, cache.backColor, back, [&] { engine->SetBackColor(back); });
    SendIfChanged(cache, cache.textColor, fore,
                  [&] { engine->SetTextColorRGB(fore, kTextEditScopeAll); });
    SendIfChanged(cache, cache.font, font, [&] { engine->SetFont(font, kTextEditScopeAll); });
    SendIfChanged(cache, cache.size, size, [&] { engine->SetFontSize(size, kTextEditScopeAll); });
    // The face is cached as one value, so a change in one style sends all four again and counts as
    // one send. Face 3 turns bold and italic on, underline and outline off.
    SendIfChanged(cache, cache.face, face, [&] {
        engine->SetBold((face & 1) != 0, kTextEditScopeAll);
        engine->SetItalic((face & 2) != 0, kTextEditScopeAll);
        engine->SetUnderline((face & 4) != 0, kTextEditScopeAll);
        engine->SetOutline((face & 8) != 0, kTextEditScopeAll);
    });
    SendIfChanged(cache, cache.alignment, alignment,
                  [&] { engine->SetAlignment(alignment, false); });
    // Cleared after the last attribute; any earlier, and the remaining ones could be skipped on a
    // fresh engine whose cache happens to match.
    cache.firstUse = false;
}

} // namespace

void VFormObject_Control::DrawTextInRect(const VString& text, const Rect& rect, int32_t flags,
                                         const int16_t* justification) {
    if (!GetCurrentSharedEngine()) return;
    TextSettings s;
    if (!GetTextSettings(&s)) return;
    // The caller's code replaces the object's own justification for this one call.
    const int16_t code = justification ? *justification : s.justification;
    RGBColor textColor{}, backColor{};
    GetObjectColors(this, &textColor, &backColor);
    const int16_t lineHeight = LineHeightOf(s.font, s.size, s.face);
    uint8_t vertical = 0, horizontal = 0;
    ExtrasByte(kExtrasVerticalScrollBar, &vertical);
    ExtrasByte(kExtrasHorizontalScrollBar, &horizontal);
    EngineChoice choice = ChooseEngine(rect, lineHeight, vertical != 0, horizontal != 0, false);
    if (s.transparent) choice.options |= 0x40;
    if (s.font == kPasswordFontNumber) choice.options |= 0x200;
    VFrameTextEdit* engine = GetSharedEngine(choice.multiLine);
    if (!engine) return;
    SetCurrentEngine(engine);
    SharedEngineCache& cache = CacheOf(choice.multiLine);
    // Options go out before SendTextAttributes, which ends the first use; after it, options equal
    // to the cached ones would not reach a fresh engine.
    SendIfChanged(cache, cache.options, choice.options,
                  [&] { engine->SetOptions(choice.options); });
    // Text and geometry bypass the cache and are set on each call.
    engine->SetText(text, false);
    engine->SetPosition(rect.left, rect.top, false);
    engine->SetSize(rect.right - rect.left, rect.bottom - rect.top, false);
    SendTextAttributes(engine, cache, textColor, backColor, s.font, s.size, s.face,
                       AlignmentFromCode(code));
    const VRect area(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
    engine->DrawTextInRect(nullptr, area, flags != 0, nullptr);
}

void VFormObject_Control::MeasureTextInRect(const VString& text, const Rect& rect, int32_t* width,
                                            int32_t* height, bool forceMultiLine,
                                            const int16_t* justification) {
    // Cleared before the first early return, so a caller reads 0 and not an old value when nothing
    // can be measured. Either pointer may be null here.
    if (width) *width = 0;
    if (height) *height = 0;
    if (!GetCurrentSharedEngine()) return;
    TextSettings s;
    if (!GetTextSettings(&s)) return;
    const int16_t code = justification ? *justification : s.justification;
    const int16_t lineHeight = LineHeightOf(s.font, s.size, s.face);
    uint8_t vertical = 0, horizontal = 0;
    ExtrasByte(kExtrasVerticalScrollBar, &vertical);
    ExtrasByte(kExtrasHorizontalScrollBar, &horizontal);
    EngineChoice choice =
        ChooseEngine(rect, lineHeight, vertical != 0, horizontal != 0, forceMultiLine);
    if (s.font == kPasswordFontNumber) choice.options |= 0x200;
    VFrameTextEdit* engine = GetSharedEngine(choice.multiLine);
    if (!engine) return;
    SetCurrentEngine(engine);
    SharedEngineCache& cache = CacheOf(choice.multiLine);
    // Marking the engine fresh makes SendTextAttributes send each attribute whatever the cache
    // holds.
    cache.firstUse = true;
    // Recorded because these options bypass SendIfChanged. A later DrawTextInRect on the same
    // engine compares against them and sends its own if they differ, for instance by the
    // transparent bit, which measuring leaves out.
    cache.options = choice.options;
    engine->SetOptions(choice.options);
    ++cache.sends;
    engine->SetText(text, false);
    engine->SetPosition(rect.left, rect.top, false);
    engine->SetSize(rect.right - rect.left, rect.bottom - rect.top, false);
    RGBColor textColor{}, backColor{};
    GetObjectColors(this, &textColor, &backColor);
    SendTextAttributes(engine, cache, textColor, backColor, s.font, s.size, s.face,
                       AlignmentFromCode(code));
    engine->MeasureText(width, height, nullptr);
}
