/*
 * Keeps the live text objects and carries each TXN call from its opaque reference to a redraw. A
 * call resolves its reference with Live, cuts offsets to the text, changes the object, and then
 * repairs or drops the cached line layout before anything measures or draws. Layout is lazy: code
 * reaches it through Lines, which rebuilds it only when marked stale. Scroll position is not
 * stored separately; it is the distance between the view and destination rectangles, which
 * ScrollIntoView keeps in range. Edit adds undo on top of the same path, in a fixed order:
 * snapshot, replace, reflow, remember, scroll, draw.
 */
#include "TextObjects.h"

#include <kzmac/Appearance.h>
#include <kzmac/Fonts.h>
#include <kzmac/LowAlloc.h>
#include <kzmac/MacMemory.h>
#include <kzmac/QDCursors.h>
#include <kzmac/QDPorts.h>
#include <kzmac/Test.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <unordered_map>

#include "QuickDrawState.h"
#include "WindowState.h"

namespace kzplat::mlte {

namespace {

// An object reference is the address of a small arena block, so that it fits 32 bits; the
// object lives in this registry, which also refuses stale and forged references.
std::unordered_map<const void*, std::unique_ptr<Object>>& Registry() {
    // A function-local static is built on first use, so no other static's initialisation can meet
    // it unbuilt.
    static std::unordered_map<const void*, std::unique_ptr<Object>> live;
    return live;
}

// Starts at 1 because TXNNewObject hands out 0 as the frame ID of a failed creation.
TXNFrameID gNextFrameID = 1;

// The first default font of the engine's start, at 12 points when it gives no size.
TextAttr DefaultAttr() {
    // Each field of the engine's first font is taken only when usable: the family if the Font
    // Manager can name it, the size if positive, the style unless it is 0xFF. Whatever is refused
    // keeps TextAttr's own default, so the result is complete even with no default fonts.
    TextAttr a;
    const auto fonts = TextEngineDefaultFonts();
    if (!fonts.empty()) {
        const auto family = static_cast<FMFontFamily>(fonts[0].fontID);
        Str255 name;
        if (FMGetFontFamilyName(family, name) == noErr) a.family = family;
        if (fonts[0].pointSize > 0) a.size = fonts[0].pointSize;
        if (fonts[0].fontStyle != 0xFF) a.face = fonts[0].fontStyle & 0x7F;
    }
    return a;
}

// An offset past the end lands on the end: 9 in a text of five characters becomes 5.
uint32_t Clip(uint32_t offset, uint32_t length) {
    return std::min(offset, length);
}

// Resolves a range of a call: kTXNUseCurrentSelection is the selection, both ends are cut to
// the text and put in order.
void Range(const Object& o, TXNOffset start, TXNOffset end, uint32_t* from, uint32_t* to) {
    // Only start is tested for the selection value; end is then ignored.
    if (start == kTXNUseCurrentSelection) {
        *from = o.selStart;
        *to = o.selEnd;
        return;
    }
    // Cutting comes before ordering. In a text of five characters, start 8 and end 2 become 5 and
    // 2, then 2 and 5, so callers may subtract from from to without wrapping.
    uint32_t a = Clip(start, o.Length()), b = Clip(end, o.Length());
    if (a > b) std::swap(a, b);
    *from = a;
    *to = b;
}

// The scroll-bar width without the theme's metric.
constexpr int32_t kDefaultBarWidth = 15;

// Zero without a vertical bar, and never wider than the view: a view 10 pixels wide gets a
// 10-pixel bar at most. The layout width and the bar's rectangle both come from here, so they
// agree.
int32_t BarWidth(const Object& o) {
    if (!o.VerticalBar()) return 0;
    int32_t width = kDefaultBarWidth;
    // The default is set again on failure, so a value the call may have left in width is not used.
    if (GetThemeMetric(kThemeMetricScrollBarWidth, &width) != noErr) width = kDefaultBarWidth;
    return std::clamp<int32_t>(width, 0, std::max(0, o.view.right - o.view.left));
}

// The text's width: the destination's, less the vertical scroll bar's.
int32_t DestWidth(const Object& o) {
    // Can be zero or negative for a narrow destination; RulesOf handles that before it reaches the
    // layout.
    return o.dest.right - o.dest.left - BarWidth(o);
}

// Every type but Unicode is read as Mac Roman, so callers check ValidData first. For Unicode the
// size is halved and an odd last byte is dropped: 5 bytes give 2 characters. Copying with memcpy
// puts no alignment demand on the caller's buffer.
std::u16string DataToText(TXNDataType type, const void* data, ByteCount size) {
    if (size == 0 || !data) return {};
    if (type == kTXNUnicodeTextData) {
        std::u16string s(size / 2, u'\0');
        std::memcpy(s.data(), data, s.size() * 2);
        return s;
    }
    return FromMacRoman(static_cast<const uint8_t*>(data), size);
}

bool ValidData(TXNDataType type) {
    return type == kTXNUnicodeTextData || type == kTXNTextData;
}

// The state of the current port that drawing changes, put back afterwards.
class PortSaver {
public:
    // SetPort comes first because the Get calls for clip, pen and colours read the current port.
    // When no region can be allocated, fClip stays null and the clip is neither saved nor
    // restored.
    explicit PortSaver(CGrafPtr port) {
        GetPort(&fOld);
        SetPort(port);
        fPort = port;
        fClip = NewRgn();
        if (fClip) GetClip(fClip);
        GetPenState(&fPen);
        GetForeColor(&fFore);
        GetBackColor(&fBack);
        fFont = GetPortTextFont(port);
        fSize = GetPortTextSize(port);
        fFace = GetPortTextFace(port);
    }
    // The saved port is made current again only at the very end: the calls before it act on the
    // current port, which must still be the one drawn into. This relies on nothing in the scope
    // leaving another port current.
    ~PortSaver() {
        if (fClip) {
            SetClip(fClip);
            DisposeRgn(fClip);
        }
        SetPenState(&fPen);
        RGBForeColor(&fFore);
        RGBBackColor(&fBack);
        TextFont(fFont);
        TextSize(fSize);
        TextFace(fFace);
        SetPort(fOld);
    }
    // The clip as it was on entry, or null when it could not be saved. DrawInto changes the clip
    // only when this is non-null, since otherwise it could not be put back.
    RgnHandle Clip() const { return fClip; }

private:
    GrafPtr fOld = nullptr;
    CGrafPtr fPort = nullptr;
    RgnHandle fClip = nullptr;
    PenState fPen{};
    RGBColor fFore{}, fBack{};
    int16_t fFont = 0, fSize = 0;
    Style fFace = 0;
};

} // namespace

// An empty rectangle when there is no bar; otherwise the strip along the view's right edge, over
// its full height.
Rect VerticalBarRect(const Object& o) {
    const int32_t width = BarWidth(o);
    if (width <= 0) return Rect{};
    return Rect{o.view.top, qd::Clamp16(int32_t{o.view.right} - width), o.view.bottom,
                o.view.right};
}

// Paints in layers: background, text, selection or caret, then the scroll bar. The order matters,
// since the selection inverts pixels that must already hold the text. It does nothing for a null
// or invalid port or a hidden object.
void DrawInto(Object& o, CGrafPtr port) {
    if (!port || !IsValidPort(port) || !o.visibility) return;
    const std::vector<Line>& lines = Lines(o);
    PortSaver saved(port);
    RgnHandle view = NewRgn();
    const Rect bar = VerticalBarRect(o);
    Rect textArea = o.view;
    if (o.VerticalBar()) textArea.right = bar.left;
    if (view && saved.Clip()) {
        RectRgn(view, &o.view);
        // Intersecting with the caller's clip means drawing can only narrow what the port allowed,
        // never widen it.
        SectRgn(view, saved.Clip(), view);
        SetClip(view);
    }
    RGBBackColor(&o.background);
    EraseRect(&o.view);
    // With a bar, the clip shrinks to the area left of it, so lines wider than the view do not run
    // underneath. The erase above had to come first, as it covers the bar's strip too.
    if (view && saved.Clip() && o.VerticalBar()) {
        RgnHandle text = NewRgn();
        if (text) {
            RectRgn(text, &textArea);
            SectRgn(text, view, text);
            SetClip(text);
            DisposeRgn(text);
        }
    }
    // Only the lines that reach the view are drawn.
    std::vector<Line> shown;
    for (const Line& line : lines) {
        const int64_t top = int64_t{o.dest.top} + line.top;
        // Line tops increase, so the first line below the view ends the search. The sum is 64-bit
        // because a scrolled destination's top can lie far outside the 16-bit drawing range.
        if (top >= o.view.bottom) break;
        if (top + line.Height() > o.view.top) shown.push_back(line);
    }
    DrawLines(o.text, shown, o.dest.left, o.dest.top, DestWidth(o), o.justification,
              o.echo ? o.echoCharacter : 0);
    // An unfocused or inactive object still shows its selection if drawSelectionInactive is set;
    // the caret further down has no such exception.
    const bool showSelection =
        o.selectionState == kTXNSelectionOn && ((o.focused && o.active) || o.drawSelectionInactive);
    if (showSelection && o.selStart < o.selEnd) {
        for (const Line& line : shown) {
            const uint32_t stop = LineEndWithoutBreak(o.text, line);
            // Cuts the selection to this line. For a line holding "ab" and a return, characters 0
            // to 3, and a selection from 1 to 5, a is 1 and b is 3 while stop is 2: the bar runs
            // from after "a" to after "b", plus the sliver for the break.
            const uint32_t a = std::max(line.start, o.selStart);
            const uint32_t b = std::min(line.end, o.selEnd);
            if (a >= b) continue;
            const int32_t x0 = o.dest.left + LineShift(line, DestWidth(o), o.justification);
            int32_t right = x0 + OffsetInLine(o.text, line, std::min(b, stop));
            if (b > stop) right += 2; // a selected break shows as a sliver
            const Rect r{qd::Clamp16(int64_t{o.dest.top} + line.top),
                         qd::Clamp16(x0 + OffsetInLine(o.text, line, a)),
                         qd::Clamp16(int64_t{o.dest.top} + line.top + line.Height()),
                         qd::Clamp16(right)};
            InvertRect(&r);
        }
    } else if (o.focused && o.active && o.selectionState == kTXNSelectionOn) {
        // An empty selection shows as a caret. PointOf gives the line's top, not its baseline, so
        // the caret is drawn downwards from v.
        int32_t h = 0, v = 0;
        PointOf(o, o.selStart, &h, &v);
        // The reference taken at the top is still good here: the layout is fresh, so the calls in
        // between do not rebuild it.
        const Line& line = lines[LineOf(o, o.selStart)];
        PenNormal();
        const RGBColor black{0, 0, 0};
        RGBForeColor(&black);
        MoveTo(qd::Clamp16(h), qd::Clamp16(v));
        LineTo(qd::Clamp16(h), qd::Clamp16(int64_t{v} + line.Height() - 1));
    }
    if (o.VerticalBar()) {
        // Widens the clip back to the whole view, because the text clip would hide the bar.
        if (view && saved.Clip()) SetClip(view);
        const int32_t maximum = std::max(0, TextHeight(o) - (o.view.bottom - o.view.top));
        // The bar's value is the number of pixels scrolled: a view top of 10 with a destination
        // top of -20 gives 30. Its maximum is the text height beyond the view, or 0 when
        // everything fits.
        kzplat::windows::DrawScrollBar(bar, o.view.top - o.dest.top, 0, maximum);
    }
    if (view) DisposeRgn(view);
}

// Looks the reference up by address and never reads through it, so any pointer value may be
// passed. The result is owned by the registry and dies with TXNDeleteObject or ResetObjects.
Object* Live(TXNObject ref) {
    if (!ref) return nullptr;
    auto it = Registry().find(ref);
    return it == Registry().end() ? nullptr : it->second.get();
}

// Only marks the layout; the work waits for the next Lines call, so several changes in a row cost
// one layout.
void Invalidate(Object& o) {
    o.layoutStale = true;
}

namespace {

// The single-line option wins over wrapping.
LayoutRules RulesOf(const Object& o) {
    LayoutRules rules;
    rules.singleLine = o.SingleLine();
    rules.wrapWidth = o.wordWrap == kTXNAutoWrap && !o.SingleLine() ? DestWidth(o) : 0;
    // A wrap width of 0 or less would mean no wrapping at all, the opposite of what a very narrow
    // destination needs. A destination 10 pixels wide with a 15-pixel bar gives -5, which becomes
    // 1.
    if (rules.wrapWidth <= 0 && o.wordWrap == kTXNAutoWrap && !o.SingleLine())
        rules.wrapWidth = 1; // a destination without width holds a character a line
    rules.echo = o.echo ? o.echoCharacter : 0;
    return rules;
}

} // namespace

// The returned reference points into the object and its contents change at the next rebuild or
// Reflow, so do not hold a Line across an edit.
const std::vector<Line>& Lines(Object& o) {
    if (o.layoutStale) {
        o.lines = LayOut(o.text, RulesOf(o));
        // Cleared only after LayOut returns: if it throws, the layout stays marked stale and is
        // tried again.
        o.layoutStale = false;
    }
    return o.lines;
}

// Repairs the layout after a text change without laying out everything. Call it once the text is
// already replaced, while o.lines still describes the old text; from, removed and added tie the
// two together. Cases it cannot repair fall back to Invalidate.
void Reflow(Object& o, uint32_t from, uint32_t removed, uint32_t added) {
    const std::u16string& s = o.text.Text();
    const uint32_t length = o.Length();
    // Line feeds may pair with returns across the edit: those texts are laid out whole.
    if (o.layoutStale || o.SingleLine() || o.lines.empty() ||
        s.find(u'\n') != std::u16string::npos) {
        Invalidate(o);
        return;
    }
    // Only the paragraphs the edit touched move their breaks; the later ones shift.
    uint32_t first = std::min(from, length);
    // Widens the edit to whole paragraphs of the new text: back to just after the previous return,
    // forward past the next one. Inserting one character at 4 in "ab\rcd\ref" gives first 3 and
    // next 7.
    while (first > 0 && s[first - 1] != u'\r')
        --first;
    uint32_t next = std::min(from + added, length);
    while (next < length && s[next] != u'\r')
        ++next;
    if (next < length) ++next;
    const int64_t delta = int64_t{added} - removed;
    // The same paragraph end in old offsets. In that example delta is 1, so oldNext is 6, where
    // the old third line began. Removing a return works too: the old range then covers both of the
    // joined paragraphs.
    const int64_t oldNext = int64_t{next} - delta;
    std::vector<Line>& lines = o.lines;
    auto startsBefore = [&](int64_t at) {
        return size_t(std::lower_bound(lines.begin(), lines.end(), at,
                                       [](const Line& l, int64_t a) { return l.start < a; }) -
                      lines.begin());
    };
    // Lines before keepHead stay untouched, and those from tailFrom on are only shifted. If the
    // edit reaches the last paragraph there is no tail, and everything from first on is replaced.
    const size_t keepHead = startsBefore(first);
    const size_t tailFrom = next < length ? startsBefore(oldNext) : lines.size();
    // The shift is right only if an old line starts exactly where the tail should. If none does,
    // the whole text is laid out again.
    if (tailFrom < keepHead || (tailFrom < lines.size() && lines[tailFrom].start != oldNext)) {
        Invalidate(o);
        return;
    }
    std::vector<Line> middle = LayOutParagraphs(o.text, RulesOf(o), first, next);
    // The new lines continue from the bottom of the last kept line, or from 0 if none is kept.
    const int32_t top = keepHead ? lines[keepHead - 1].top + lines[keepHead - 1].Height() : 0;
    for (Line& l : middle)
        l.top += top;
    const int32_t bottom = middle.back().top + middle.back().Height();
    // Copied out first, because the resize below discards these lines.
    std::vector<Line> tail(lines.begin() + long(tailFrom), lines.end());
    if (!tail.empty()) {
        // One vertical shift fits the whole tail, since its lines keep their heights. If the
        // middle grew from one 15-pixel line to two, every later line moves down 15.
        const int32_t shift = bottom - tail.front().top;
        for (Line& l : tail) {
            // delta is signed and 64-bit, so offsets can move back after a deletion without
            // unsigned wrap.
            l.start = static_cast<uint32_t>(l.start + delta);
            l.end = static_cast<uint32_t>(l.end + delta);
            l.top += shift;
        }
    }
    lines.resize(keepHead);
    lines.insert(lines.end(), middle.begin(), middle.end());
    lines.insert(lines.end(), tail.begin(), tail.end());
}

// Finds the last line whose start is not past offset. With lines starting at 0, 3 and 6, offset 5
// is on the second and offset 6 on the third. The layout must hold at least one line, or the final
// minus 1 would wrap.
size_t LineOf(Object& o, uint32_t offset) {
    const std::vector<Line>& lines = Lines(o);
    auto it = std::upper_bound(lines.begin(), lines.end(), offset,
                               [](uint32_t off, const Line& l) { return off < l.start; });
    size_t i = it == lines.begin() ? 0 : size_t(it - lines.begin() - 1);
    // An offset at a hard break's end belongs to the next line, which starts there.
    return std::min(i, lines.size() - 1);
}

// Gives the top left of the character's position in the same coordinates as the view, scrolling
// and justification included. An offset past the end gives the text's end.
void PointOf(Object& o, uint32_t offset, int32_t* h, int32_t* v) {
    offset = Clip(offset, o.Length());
    const Line& line = Lines(o)[LineOf(o, offset)];
    *h = o.dest.left + LineShift(line, DestWidth(o), o.justification) +
         OffsetInLine(o.text, line, offset);
    *v = o.dest.top + line.top;
}

// Always writes an offset, even when it returns false: a point above the text uses the first line,
// one below it the last. Only the vertical position decides the result; a point left or right of
// the line still counts as inside.
bool OffsetAt(Object& o, int32_t h, int32_t v, uint32_t* offset) {
    const std::vector<Line>& lines = Lines(o);
    const int64_t rv = int64_t{v} - o.dest.top;
    bool inside = true;
    size_t i = 0;
    if (rv < 0) {
        inside = false;
    } else {
        auto it = std::upper_bound(lines.begin(), lines.end(), rv,
                                   [](int64_t y, const Line& l) { return y < l.top; });
        // A line owns its top pixel but not its bottom one: with two 15-pixel lines, 15 falls on
        // the second and 30 is below the text.
        i = it == lines.begin() ? 0 : size_t(it - lines.begin() - 1);
        if (rv >= int64_t{lines[i].top} + lines[i].Height()) inside = false;
    }
    const Line& line = lines[i];
    const int32_t x = h - o.dest.left - LineShift(line, DestWidth(o), o.justification);
    *offset = NearestOffset(o.text, line, x);
    return inside;
}

// The bottom of the last line, which is the full height because lines are stacked from 0. It needs
// a layout with at least one line.
int32_t TextHeight(Object& o) {
    const std::vector<Line>& lines = Lines(o);
    return lines.back().top + lines.back().Height();
}

// Uses the full width, trailing spaces included, so that a caret placed after them can be scrolled
// to.
int32_t TextWidth(Object& o) {
    int32_t w = 0;
    for (const Line& line : Lines(o))
        w = std::max(w, line.width);
    return w;
}

// Works on scroll distances: sv and sh are how far the text has moved up and left. With showCaret
// they first change just enough to reveal the caret; in either case they are then held within the
// text. Moving dest does not change its width, so the layout stays valid.
void ScrollIntoView(Object& o, bool showCaret) {
    const int32_t viewH = o.view.bottom - o.view.top,
                  viewW = o.view.right - o.view.left - BarWidth(o);
    int32_t sv = o.view.top - o.dest.top, sh = o.view.left - o.dest.left;
    if (showCaret) {
        // The caret is the end of the selection opposite the anchor, the one that moves when a
        // selection is extended.
        const uint32_t at = o.anchor == o.selStart ? o.selEnd : o.selStart;
        int32_t h = 0, v = 0;
        PointOf(o, at, &h, &v);
        const int32_t height = Lines(o)[LineOf(o, at)].Height();
        if (v < o.view.top) sv -= o.view.top - v;
        // In a view from 0 to 100, a 15-pixel line at 95 reaches 110, so the text scrolls 10
        // further.
        if (v + height > o.view.bottom) sv += v + height - o.view.bottom;
        if (h < o.view.left) sh -= o.view.left - h;
        const int32_t right = o.view.left + viewW;
        // The extra pixel leaves room for the caret itself, and the 1 added to the text width
        // below allows for it at the end of the widest line.
        if (h >= right) sh += h - right + 1;
    }
    // Text shorter than the view has an upper limit of 0 and so returns to the top.
    sv = std::clamp(sv, 0, std::max(0, TextHeight(o) - viewH));
    sh = std::clamp(sh, 0, std::max(0, TextWidth(o) + 1 - viewW));
    // Turns the distances back into a move of the destination. Both edges get the same amount,
    // which keeps its size.
    const int32_t dv = (o.view.top - sv) - o.dest.top, dh = (o.view.left - sh) - o.dest.left;
    o.dest.top += dv;
    o.dest.bottom += dv;
    o.dest.left += dh;
    o.dest.right += dh;
}

// Quietly does nothing for an object without a window; such an object is drawn only through
// TXNDraw with a port.
void Redraw(Object& o) {
    if (o.window && o.visibility && IsValidWindowPtr(o.window))
        DrawInto(o, GetWindowPort(o.window));
}

// Typing takes on the look of the character before the caret. At offset 0 there is none, so the
// first character's attributes serve, and an empty text gives those of its single run.
TextAttr AttrBefore(Object& o, uint32_t offset) {
    if (o.Length() == 0) return o.text.AttrAt(0);
    return o.text.AttrAt(offset > 0 ? offset - 1 : 0);
}

// Use this for selection changes that are not part of typing. An actual change ends the current
// typing step, so later typing gets its own undo. It also resets the typing attributes from the
// text, overwriting any chosen for the old caret.
void SetSelection(Object& o, uint32_t from, uint32_t to) {
    from = Clip(from, o.Length());
    to = Clip(to, o.Length());
    if (from > to) std::swap(from, to);
    if (from != o.selStart || to != o.selEnd) o.typingOpen = false;
    o.selStart = from;
    o.selEnd = to;
    o.anchor = from;
    o.typing = AttrBefore(o, from);
}

Snapshot Take(const Object& o) {
    return Snapshot{o.text, o.selStart, o.selEnd};
}

// Call it after the change, since the step's after state is taken here. Beyond kMaxUndoSteps the
// oldest step is dropped. Redo steps are cleared because they lead on from a text that no longer
// exists.
void Remember(Object& o, TXNActionKey key, const Snapshot& before) {
    o.undo.push_back(UndoStep{key, before, Take(o)});
    if (o.undo.size() > kMaxUndoSteps) o.undo.erase(o.undo.begin());
    o.redo.clear();
}

// Consecutive typing is merged: three typed letters give one undo step, whose before is the state
// ahead of the first letter and whose after is renewed with each one. from must not exceed to, as
// the removed count is an unsigned difference.
void Edit(Object& o, uint32_t from, uint32_t to, const StyledText& piece, TXNActionKey key) {
    const bool continues = key == kTXNTypingAction && o.typingOpen && !o.undo.empty() &&
                           o.undo.back().key == kTXNTypingAction;
    Snapshot before;
    if (!continues) before = Take(o);
    // Taken before Replace, while the length is still the old one.
    const uint32_t removed = std::min(to, o.Length()) - std::min(from, o.Length());
    o.text.Replace(from, to, piece);
    // Sets the fields directly instead of calling SetSelection, which would close the typing step
    // and replace the typing attributes at every keystroke.
    o.selStart = o.selEnd = o.anchor = from + piece.Length();
    Reflow(o, from, removed, piece.Length());
    if (continues) {
        o.undo.back().after = Take(o);
        o.redo.clear();
    } else {
        Remember(o, key, before);
    }
    o.typingOpen = key == kTXNTypingAction;
    ScrollIntoView(o, true);
    Redraw(o);
}

} // namespace kzplat::mlte

namespace kzplat::textengine {

// The blocks are freed while the registry still holds their addresses; clearing it then destroys
// the objects. Frame IDs start over at 1.
void ResetObjects() {
    for (auto& [block, object] : mlte::Registry())
        KzLowFree(const_cast<void*>(block));
    mlte::Registry().clear();
    mlte::gNextFrameID = 1;
}

} // namespace kzplat::textengine

using kzplat::mlte::DataToText;
using kzplat::mlte::Object;
using kzplat::mlte::Range;
using kzplat::mlte::ValidData;

extern "C" {

// Creates the object, registers it and ties it to the window's events. Both outputs are cleared
// first, so a failure leaves a null reference and frame ID 0. A file is refused with paramErr; a
// null window is accepted and gives an object without event handling.
OSStatus TXNNewObject(const FSSpec* iFileSpec, WindowRef iWindow, const Rect* iFrame,
                      TXNFrameOptions iFrameOptions, TXNFrameType, TXNFileType,
                      TXNPermanentTextEncodingType, TXNObject* oTXNObject, TXNFrameID* oTXNFrameID,
                      TXNObjectRefcon iRefCon) {
    if (oTXNObject) *oTXNObject = nullptr;
    if (oTXNFrameID) *oTXNFrameID = 0;
    if (!oTXNObject || !iFrame || iFileSpec) return paramErr;
    if (iWindow && !IsValidWindowPtr(iWindow)) return paramErr;
    // The block's content is never used, only its address, so one byte is enough.
    void* block = KzLowAlloc(1);
    if (!block) return memFullErr;
    Object* o = nullptr;
    try {
        auto object = std::make_unique<Object>();
        o = object.get();
        kzplat::mlte::Registry().emplace(block, std::move(object));
    } catch (...) {
        KzLowFree(block);
        return memFullErr;
    }
    o->ref = static_cast<TXNObject>(block);
    o->window = iWindow;
    o->frameID = kzplat::mlte::gNextFrameID++;
    o->options = iFrameOptions;
    o->refcon = iRefCon;
    o->view = *iFrame;
    // View and destination start out equal, which means unscrolled.
    o->dest = TXNLongRect{iFrame->top, iFrame->left, iFrame->bottom, iFrame->right};
    o->text = kzplat::mlte::StyledText(kzplat::mlte::DefaultAttr());
    o->typing = o->text.AttrAt(0);
    if (iFrameOptions & kTXNReadOnlyMask) o->ioPrivileges = kTXNReadOnly;
    if (iFrameOptions & kTXNNoSelectionMask) o->selectionState = kTXNSelectionOff;
    if (iWindow) {
        static const EventTypeSpec kTypes[] = {
            {kEventClassTextInput, kEventTextInputUnicodeForKeyEvent},
            {kEventClassTextInput, kEventTextInputUpdateActiveInputArea},
            {kEventClassKeyboard, kEventRawKeyDown},
            {kEventClassKeyboard, kEventRawKeyRepeat},
        };
        // The handler receives the reference rather than the Object pointer, so it can be checked
        // with Live. The count of 4 must match kTypes.
        const OSStatus err =
            InstallEventHandler(GetWindowEventTarget(iWindow), kzplat::mlte::WindowEventHandler, 4,
                                kTypes, o->ref, &o->handler);
        if (err != noErr) {
            // Undoes the registration; the caller's reference is still null at this point.
            kzplat::mlte::Registry().erase(block);
            KzLowFree(block);
            return err;
        }
    }
    *oTXNObject = static_cast<TXNObject>(block);
    if (oTXNFrameID) *oTXNFrameID = o->frameID;
    return noErr;
}

// The handler goes first, so no event can arrive for an object being destroyed, and because its
// reference is stored in that object. The block is freed last, once the registry no longer lists
// its address. Unknown references are ignored.
void TXNDeleteObject(TXNObject iTXNObject) {
    Object* o = kzplat::mlte::Live(iTXNObject);
    if (!o) return;
    if (o->handler) RemoveEventHandler(o->handler);
    kzplat::mlte::Registry().erase(iTXNObject);
    KzLowFree(iTXNObject);
}

// Only ever turns active on, and ignores the scroll bar state. The frame ID must be the one given
// at creation.
OSStatus TXNActivate(TXNObject iTXNObject, TXNFrameID iTXNFrameID, TXNScrollBarState) {
    Object* o = kzplat::mlte::Live(iTXNObject);
    if (!o) return kTXNInvalidObjectErr;
    if (iTXNFrameID != o->frameID) return kTXNInvalidFrameIDErr;
    o->active = true;
    kzplat::mlte::Redraw(*o);
    return noErr;
}

void TXNFocus(TXNObject iTXNObject, Boolean iBecomingFocused) {
    Object* o = kzplat::mlte::Live(iTXNObject);
    if (!o) return;
    o->focused = iBecomingFocused;
    // Gaining or losing focus ends the typing step, so typing afterwards is undone separately.
    o->typingOpen = false;
    kzplat::mlte::Redraw(*o);
}

void TXNAdjustCursor(TXNObject iTXNObject, RgnHandle ioCursorRgn) {
    Object* o = kzplat::mlte::Live(iTXNObject);
    if (!o) return;
    Point mouse{};
    GetGlobalMouse(&mouse);
    if (o->window && IsValidWindowPtr(o->window)) {
        GrafPtr old = nullptr;
        GetPort(&old);
        // GlobalToLocal converts for the current port, so the window's port is set just for that
        // call. Without a window the mouse stays in global coordinates and is compared with the
        // view as it is.
        SetPort(GetWindowPort(o->window));
        GlobalToLocal(&mouse);
        SetPort(old);
    }
    const bool inside = PtInRect(mouse, &o->view);
    if (inside) {
        if (CursHandle beam = GetCursor(iBeamCursor)) SetCursor(*beam);
        if (ioCursorRgn) RectRgn(ioCursorRgn, &o->view);
    } else {
        InitCursor();
    }
}

OSStatus TXNSetData(TXNObject iTXNObject, TXNDataType iDataType, const void* iDataPtr,
                    ByteCount iDataSize, TXNOffset iStartOffset, TXNOffset iEndOffset) {
    Object* o = kzplat::mlte::Live(iTXNObject);
    if (!o) return kTXNInvalidObjectErr;
    if (!ValidData(iDataType)) return kTXNDataTypeNotAllowedErr;
    if (iDataSize > 0 && !iDataPtr) return paramErr;
    uint32_t from = 0, to = 0;
    Range(*o, iStartOffset, iEndOffset, &from, &to);
    uint32_t end = from;
    try {
        const std::u16string text = DataToText(iDataType, iDataPtr, iDataSize);
        // An insertion exactly at the selection's start uses the typing attributes; anything else
        // takes those of the first replaced character. Replacing 1 to 3 thus keeps the look of
        // character 1. The value is a copy, since Replace changes the runs that AttrAt refers
        // into.
        const kzplat::mlte::TextAttr attr =
            from == to && from == o->selStart ? o->typing : o->text.AttrAt(from);
        o->text.Replace(from, to, text, attr);
        end = from + static_cast<uint32_t>(text.size());
    } catch (...) {
        return memFullErr;
    }
    // from and to still describe the old text, which is what Reflow needs for the removed count.
    kzplat::mlte::Reflow(*o, from, to - from, end - from);
    o->typingOpen = false;
    kzplat::mlte::SetSelection(*o, end, end);
    // Only brings the scroll position back into range; setting data does not scroll to the new
    // caret.
    kzplat::mlte::ScrollIntoView(*o, false);
    kzplat::mlte::Redraw(*o);
    return noErr;
}

OSStatus TXNGetDataEncoded(TXNObject iTXNObject, TXNOffset iStartOffset, TXNOffset iEndOffset,
                           Handle* oDataHandle, TXNDataType iEncoding) {
    if (oDataHandle) *oDataHandle = nullptr;
    Object* o = kzplat::mlte::Live(iTXNObject);
    if (!o) return kTXNInvalidObjectErr;
    if (!oDataHandle) return paramErr;
    if (!ValidData(iEncoding)) return kTXNDataTypeNotAllowedErr;
    uint32_t from = 0, to = 0;
    Range(*o, iStartOffset, iEndOffset, &from, &to);
    // An empty range is a success with a null handle, so callers must test the handle as well as
    // the result.
    if (from == to) return noErr;
    const char16_t* units = o->text.Text().data() + from;
    const size_t count = to - from;
    std::string bytes;
    if (iEncoding == kTXNTextData) bytes = kzplat::mlte::ToMacRoman(units, count);
    // Mac Roman takes the converted length, Unicode two bytes per character: 5 characters give 10
    // bytes.
    const Size size =
        iEncoding == kTXNTextData ? static_cast<Size>(bytes.size()) : static_cast<Size>(count * 2);
    Handle h = NewHandle(size);
    if (!h) return memFullErr;
    // The handle is dereferenced right at the copy, with no Memory Manager call in between that
    // could move its block.
    std::memcpy(*h, iEncoding == kTXNTextData ? static_cast<const void*>(bytes.data()) : units,
                static_cast<size_t>(size));
    *oDataHandle = h;
    return noErr;
}

// Offsets may come in either order or lie past the end; Range settles both. The view does not
// scroll to the new selection.
OSStatus TXNSetSelection(TXNObject iTXNObject, TXNOffset iStartOffset, TXNOffset iEndOffset) {
    Object* o = kzplat::mlte::Live(iTXNObject);
    if (!o) return kTXNInvalidObjectErr;
    uint32_t from = 0, to = 0;
    Range(*o, iStartOffset, iEndOffset, &from, &to);
    kzplat::mlte::SetSelection(*o, from, to);
    kzplat::mlte::Redraw(*o);
    return noErr;
}

void TXNGetSelection(TXNObject iTXNObject, TXNOffset* oStartOffset, TXNOffset* oEndOffset) {
    Object* o = kzplat::mlte::Live(iTXNObject);
    // An unknown reference reads as an empty selection at 0.
    if (oStartOffset) *oStartOffset = o ? o->selStart : 0;
    if (oEndOffset) *oEndOffset = o ? o->selEnd : 0;
}

} // extern "C"

// --- geometry, drawing and scrolling ---

extern "C" {

void TXNSetRectBounds(TXNObject iTXNObject, const Rect* iViewRect, const TXNLongRect* iDestRect,
                      Boolean iUpdate) {
    Object* o = kzplat::mlte::Live(iTXNObject);
    if (!o) return;
    if (iViewRect) o->view = *iViewRect;
    if (iDestRect) o->dest = *iDestRect;
    // The wrap width depends on the destination and, through the bar's limit, on the view, so a
    // change to either makes the lines stale.
    kzplat::mlte::Invalidate(*o);
    if (iUpdate) kzplat::mlte::Redraw(*o);
}

OSStatus TXNGetRectBounds(TXNObject iTXNObject, Rect* oViewRect, TXNLongRect* oDestinationRect,
                          TXNLongRect* oTextRect) {
    Object* o = kzplat::mlte::Live(iTXNObject);
    if (!o) return kTXNInvalidObjectErr;
    if (oViewRect) *oViewRect = o->view;
    if (oDestinationRect) *oDestinationRect = o->dest;
    // The text's rectangle starts at the destination's top left and so moves with scrolling.
    // Measuring it may trigger a layout.
    if (oTextRect)
        *oTextRect =
            TXNLongRect{o->dest.top, o->dest.left, o->dest.top + kzplat::mlte::TextHeight(*o),
                        o->dest.left + kzplat::mlte::TextWidth(*o)};
    return noErr;
}

void TXNGetViewRect(TXNObject iTXNObject, Rect* oViewRect) {
    Object* o = kzplat::mlte::Live(iTXNObject);
    if (oViewRect) *oViewRect = o ? o->view : Rect{};
}

OSStatus TXNRecalcTextLayout(TXNObject iTXNObject) {
    Object* o = kzplat::mlte::Live(iTXNObject);
    if (!o) return kTXNInvalidObjectErr;
    kzplat::mlte::Invalidate(*o);
    // Asks for the lines at once, so the layout cost falls here and not in the next drawing.
    kzplat::mlte::Lines(*o);
    return noErr;
}

void TXNDraw(TXNObject iTXNObject, GWorldPtr iDrawPort) {
    Object* o = kzplat::mlte::Live(iTXNObject);
    if (!o) return;
    if (iDrawPort)
        kzplat::mlte::DrawInto(*o, iDrawPort);
    else
        kzplat::mlte::Redraw(*o);
}

// Positive amounts move the text up and left. The request is turned into pixels, applied, and cut
// to the text by ScrollIntoView; the deltas then return what really moved. With 130 pixels of text
// in a 100-pixel view and 15-pixel lines, asking for 5 lines from the top means 75 pixels, is cut
// to 30 and reports 2.
OSStatus TXNScroll(TXNObject iTXNObject, TXNScrollUnit iVerticalScrollUnit,
                   TXNScrollUnit iHorizontalScrollUnit, int32_t* ioVerticalDelta,
                   int32_t* ioHorizontalDelta) {
    Object* o = kzplat::mlte::Live(iTXNObject);
    if (!o) return kTXNInvalidObjectErr;
    if (!ioVerticalDelta || !ioHorizontalDelta) return paramErr;
    auto pixels = [&](TXNScrollUnit unit, int32_t delta, bool vertical) -> int64_t {
        switch (unit) {
        case kTXNScrollUnitsInPixels:
            return delta;
        case kTXNScrollUnitsInLines:
            // A line unit is the first line's height, even if later lines are taller.
            return int64_t{delta} * kzplat::mlte::Lines(*o).front().Height();
        case kTXNScrollUnitsInViewRects:
            return int64_t{delta} *
                   (vertical ? o->view.bottom - o->view.top : o->view.right - o->view.left);
        default:
            return 0;
        }
    };
    const int64_t dv = pixels(iVerticalScrollUnit, *ioVerticalDelta, true);
    const int64_t dh = pixels(iHorizontalScrollUnit, *ioHorizontalDelta, false);
    const TXNLongRect before = o->dest;
    const auto move = [](int64_t at, int64_t by) {
        // Held to half the 32-bit range, so that adding the height or width afterwards has room
        // before it overflows.
        return static_cast<int32_t>(std::clamp<int64_t>(at - by, INT32_MIN / 2, INT32_MAX / 2));
    };
    const int32_t height = o->dest.bottom - o->dest.top, width = o->dest.right - o->dest.left;
    o->dest.top = move(o->dest.top, dv);
    o->dest.bottom = o->dest.top + height;
    o->dest.left = move(o->dest.left, dh);
    o->dest.right = o->dest.left + width;
    kzplat::mlte::ScrollIntoView(*o, false);
    const int32_t movedV = before.top - o->dest.top, movedH = before.left - o->dest.left;
    auto back = [&](TXNScrollUnit unit, int32_t moved, bool vertical) -> int32_t {
        if (unit == kTXNScrollUnitsInLines) {
            // Whole units only, rounded towards zero: 20 pixels moved over 15-pixel lines report
            // 1. The test for zero guards the division.
            const int32_t line = kzplat::mlte::Lines(*o).front().Height();
            return line ? moved / line : 0;
        }
        if (unit == kTXNScrollUnitsInViewRects) {
            const int32_t span =
                vertical ? o->view.bottom - o->view.top : o->view.right - o->view.left;
            return span ? moved / span : 0;
        }
        return moved;
    };
    *ioVerticalDelta = back(iVerticalScrollUnit, movedV, true);
    *ioHorizontalDelta = back(iHorizontalScrollUnit, movedH, false);
    if (movedV || movedH) kzplat::mlte::Redraw(*o);
    return noErr;
}

OSStatus TXNPointToOffset(TXNObject iTXNObject, Point iPoint, TXNOffset* oOffset) {
    Object* o = kzplat::mlte::Live(iTXNObject);
    if (!o) return kTXNInvalidObjectErr;
    if (!oOffset) return paramErr;
    uint32_t offset = 0;
    const bool inside = kzplat::mlte::OffsetAt(*o, iPoint.h, iPoint.v, &offset);
    *oOffset = offset;
    // The nearest offset has been stored either way; the error only says that the point was above
    // or below the text.
    return inside ? OSStatus{noErr} : OSStatus{kTXNOutsideOfFrameErr};
}

OSStatus TXNOffsetToPoint(TXNObject iTXNObject, TXNOffset iOffset, Point* oPoint) {
    Object* o = kzplat::mlte::Live(iTXNObject);
    if (!o) return kTXNInvalidObjectErr;
    if (!oPoint) return paramErr;
    int32_t h = 0, v = 0;
    kzplat::mlte::PointOf(*o, iOffset, &h, &v);
    oPoint->h = kzplat::qd::Clamp16(h);
    oPoint->v = kzplat::qd::Clamp16(v);
    // Compares the offset as given, not the cut one: past the end the caller gets the end's point
    // together with the error.
    return iOffset > o->Length() ? OSStatus{kTXNOutsideOfLineErr} : OSStatus{noErr};
}

OSStatus TXNGetLineCount(TXNObject iTXNObject, ItemCount* oLineTotal) {
    Object* o = kzplat::mlte::Live(iTXNObject);
    if (!o) return kTXNInvalidObjectErr;
    if (!oLineTotal) return paramErr;
    *oLineTotal = static_cast<ItemCount>(kzplat::mlte::Lines(*o).size());
    return noErr;
}

OSStatus TXNGetLineMetrics(TXNObject iTXNObject, uint32_t iLineNumber, Fixed* oLineWidth,
                           Fixed* oLineHeight) {
    Object* o = kzplat::mlte::Live(iTXNObject);
    if (!o) return kTXNInvalidObjectErr;
    const auto& lines = kzplat::mlte::Lines(*o);
    // Line numbers count from 0, so the line count itself is already out of range.
    if (iLineNumber >= lines.size()) return kTXNOutsideOfLineErr;
    const auto& line = lines[iLineNumber];
    // Fixed keeps whole pixels in its upper 16 bits: 15 pixels become 15 << 16, or 983040. Capping
    // at 0x7FFF keeps the shift from running into the sign bit.
    if (oLineWidth) *oLineWidth = static_cast<Fixed>(std::min(line.width, 0x7FFF) << 16);
    if (oLineHeight) *oLineHeight = static_cast<Fixed>(std::min(line.Height(), 0x7FFF) << 16);
    return noErr;
}

} // extern "C"
