// The TextEdit scrap is one handle per process, made on the first cut or copy.
#include <kzmac/Events.h>
#include <kzmac/Fonts.h>
#include <kzmac/MacMemory.h>
#include <kzmac/QDPorts.h>
#include <kzmac/Scrap.h>
#include <kzmac/TextEdit.h>

#include <kzmac/Test.h>

#include "QuickDrawState.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <set>
#include <vector>

namespace {

// Null until CopySelection first succeeds in making it, so the scrap functions below test it
// before use. TEScrapHandle hands out this very handle, not a copy, and a later cut or copy
// resizes and overwrites it in place.
Handle gTEScrap = nullptr;

// The record keeps its text length and line starts as 16-bit signed numbers, and 32767 is the
// largest they hold. Replace compares against this in 32 bits, before it narrows the new length.
constexpr int32_t kMaxTextLength = 32767;
// Ticks between two blinks of the caret.
constexpr uint32_t kCaretBlinkTicks = 32;

// The bytes TEKey treats as commands. Any other byte, the return included, is inserted into the
// text.
enum : int16_t {
    kBackspace = 8,
    kLeftArrow = 28,
    kRightArrow = 29,
    kUpArrow = 30,
    kDownArrow = 31,
    kForwardDelete = 127,
};

// The records that scroll to their selection (TEAutoView).
std::set<TEHandle>& AutoViewing() {
    // The set is made on first use and never destroyed, so a call made while the process shuts
    // down still finds it. It is keyed by the handle itself, which is why TEDispose has to take a
    // record out before freeing it.
    static std::set<TEHandle>* records = new std::set<TEHandle>();
    return *records;
}

// lineStarts is the growing tail of the record. CalText sizes the block as this offset plus two
// bytes for each entry.
constexpr Size kLinesOffset = static_cast<Size>(offsetof(TERec, lineStarts));

// The live test comes before the first dereference, because a stale handle must not be read. The
// size test rejects live handles too small for a TERec; CalText never asks for a smaller block, so
// a laid out record keeps passing.
bool IsRecord(TEHandle hTE) {
    return hTE && kzplat::IsLiveHandle(reinterpret_cast<Handle>(hTE)) && *hTE &&
           GetHandleSize(reinterpret_cast<Handle>(hTE)) >= Size{sizeof(TERec)};
}

// A live record whose text handle is live too.
bool IsUsable(TEHandle hTE) {
    return IsRecord(hTE) && (*hTE)->hText && kzplat::IsLiveHandle((*hTE)->hText);
}

// Forces a value into 0..high, with a negative high counted as 0. With a length of 10, -3 gives 0
// and 25 gives 10.
int16_t Clamp(int32_t value, int16_t high) {
    return static_cast<int16_t>(std::clamp<int32_t>(value, 0, std::max<int16_t>(high, 0)));
}

// The record's selection within its text, start never after end.
void Selection(const TERec& te, int32_t* start, int32_t* end) {
    *start = Clamp(te.selStart, te.teLength);
    *end = std::max<int32_t>(*start, Clamp(te.selEnd, te.teLength));
}

// Copies the selected bytes into the TextEdit scrap. An empty selection still succeeds and leaves
// the scrap empty. False means that the record is unusable or memory ran out, and TECut then
// leaves the text alone.
bool CopySelection(TEHandle hTE) {
    if (!IsUsable(hTE)) return false;
    if (!gTEScrap) {
        gTEScrap = NewHandle(0);
        if (!gTEScrap) return false;
    }
    int32_t start = 0, end = 0;
    Selection(**hTE, &start, &end);
    SetHandleSize(gTEScrap, end - start);
    if (MemError() != noErr) return false;
    // Both handles are dereferenced only here, after the resize, since allocating can move
    // unlocked blocks.
    BlockMoveData(*(*hTE)->hText + start, *gTEScrap, end - start);
    return true;
}

// One advance serves for every character of the record, so pixel and offset convert by plain
// multiplication and division. WrapLines gets the same value, which keeps line breaks, drawing and
// clicks in agreement.
int32_t Advance(const TERec& te) {
    return kzplat::qd::CharAdvance(te.txSize, te.txFace);
}

// Derives the line metrics from the font size alone: size 12 gives an ascent of 12 and a line
// height of 12 + 14 / 4 = 15. A size of 0 or less falls back to the default font size.
void SetMetrics(TERec& te) {
    const int16_t s = te.txSize > 0 ? te.txSize : GetDefFontSize();
    te.fontAscent = s;
    te.lineHeight = static_cast<int16_t>(s + (s + 2) / 4);
}

// The line holding the offset: the last whose start is at or before it (a wrapped line's end
// belongs to the next line). 0 for a record without lines.
int32_t LineOf(const TERec& te, int32_t offset) {
    int32_t line = 0;
    while (line + 1 < te.nLines && te.lineStarts[line + 1] <= offset)
        ++line;
    return line;
}

// The end of line i where a caret can stand: before the return that ends it, or before the
// next line's start when it wraps; the text's end on the last line.
int32_t LineCaretEnd(const TERec& te, int32_t line) {
    if (line + 1 >= te.nLines) return te.teLength;
    const int32_t next = te.lineStarts[line + 1];
    return std::max<int32_t>(te.lineStarts[line], next - 1);
}

// The bytes of line i that are drawn: without its return and, when it wraps, its trailing
// blanks.
int32_t LineDrawnEnd(const TERec& te, int32_t line) {
    const char* text = *te.hText;
    const int32_t start = te.lineStarts[line];
    int32_t end = te.lineStarts[line + 1];
    // Blanks in front of a return stay drawn: a line "ab", two blanks and a return draws 4 bytes,
    // while the same line ended by wrapping draws 2.
    if (end > start && text[end - 1] == '\r') return end - 1;
    while (end > start && text[end - 1] == ' ')
        --end;
    return end;
}

int32_t LineLeft(const TERec& te, int32_t line) {
    const int32_t width = int32_t{te.destRect.right} - te.destRect.left;
    const int32_t drawn = (LineDrawnEnd(te, line) - te.lineStarts[line]) * Advance(te);
    if (te.just == teCenter) return te.destRect.left + (width - drawn) / 2;
    if (te.just == teFlushRight) return te.destRect.right - drawn;
    return te.destRect.left;
}

// The horizontal pixel of a caret at the offset on its line.
int32_t OffsetToH(const TERec& te, int32_t line, int32_t offset) {
    if (te.nLines == 0) return te.destRect.left;
    // Offsets within undrawn trailing blanks are held at the last drawn byte, so the caret does
    // not run out past the edge of the destination rectangle.
    const int32_t inLine = std::clamp<int32_t>(offset - te.lineStarts[line], 0,
                                               LineDrawnEnd(te, line) - te.lineStarts[line]);
    return LineLeft(te, line) + inLine * Advance(te);
}

// The offset nearest to h on the line.
int32_t HToOffset(const TERec& te, int32_t line, int32_t h) {
    if (te.nLines == 0) return 0;
    const int32_t start = te.lineStarts[line];
    const int32_t advance = std::max<int32_t>(1, Advance(te));
    // Adding half an advance rounds to the nearer character edge. With an advance of 6, a point 10
    // pixels into the line gives (10 + 3) / 6 = 2, the edge at pixel 12. The clamp below keeps
    // points beside the line on that line.
    const int32_t chars = (h - LineLeft(te, line) + advance / 2) / advance;
    return std::clamp<int32_t>(start + chars, start, LineCaretEnd(te, line));
}

// Scrolling moves destRect, so the result already holds the scroll position and may lie outside
// the view. Passing nLines as the line gives the bottom of the last line, as TEClick does.
int32_t LineTop(const TERec& te, int32_t line) {
    return te.destRect.top + line * te.lineHeight;
}

// Lays the text out; when the block cannot hold the lines it keeps the text as one line.
void CalText(TEHandle hTE) {
    // Any change to the text, its length or the width of destRect makes lineStarts stale until
    // this runs. It only computes the layout; drawing is left to the caller.
    TERec& te = **hTE;
    std::vector<std::pair<int32_t, int32_t>> lines;
    try {
        lines = kzplat::qd::WrapLines(*te.hText, te.teLength,
                                      int32_t{te.destRect.right} - te.destRect.left, Advance(te));
    } catch (...) {
        lines.clear();
    }
    std::vector<int16_t> starts;
    for (const auto& line : lines)
        starts.push_back(static_cast<int16_t>(line.first));
    // WrapLines reports no line after a final return, yet the caret must be able to stand there.
    // For "ab" and a return the starts are 0 and 3, so the record has two lines and the second is
    // empty.
    if (te.teLength > 0 && (*te.hText)[te.teLength - 1] == '\r') starts.push_back(te.teLength);
    // One entry more than there are lines, for the closing one that holds the text length. The
    // block never goes below sizeof(TERec), or IsRecord would stop recognizing it.
    const Size needed = std::max<Size>(Size{sizeof(TERec)},
                                       kLinesOffset + static_cast<Size>((starts.size() + 1) * 2));
    const Handle h = reinterpret_cast<Handle>(hTE);
    if (GetHandleSize(h) != needed) SetHandleSize(h, needed);
    TERec& laid = **hTE; // the block may have moved
    // The resize failed, so only the declared part of the record can be relied on, and the layout
    // shrinks to a single line. No text is lost, and a later CalText can wrap it again.
    if (GetHandleSize(h) < needed) {
        laid.nLines = laid.teLength > 0 ? 1 : 0;
        laid.lineStarts[0] = 0;
        laid.lineStarts[laid.nLines] = laid.teLength;
        return;
    }
    laid.nLines = static_cast<int16_t>(starts.size());
    std::copy(starts.begin(), starts.end(), laid.lineStarts);
    // The closing entry lets the other functions read lineStarts[line + 1] as the end of any line,
    // the last one included.
    laid.lineStarts[laid.nLines] = laid.teLength;
}

// Runs f with the record's port current, in the record's font and clipped to its view (and
// to the extra rectangle when given); the port's state is put back afterwards.
template <typename F> void InRecordPort(TEHandle hTE, const Rect* within, F&& f) {
    // A record without a valid port skips f altogether. Its text and selection can still be
    // edited; it just draws nothing.
    if (!(*hTE)->inPort || !IsValidPort((*hTE)->inPort)) return;
    // The record and its text stay put while the port's regions are made.
    const Handle record = reinterpret_cast<Handle>(hTE);
    const Handle text = (*hTE)->hText;
    // The earlier handle states are saved rather than simply unlocking at the end, so a lock that
    // the caller already held survives.
    const SignedByte recordState = HGetState(record), textState = HGetState(text);
    HLock(record);
    HLock(text);
    const TERec& te = **hTE;
    GrafPtr saved = nullptr;
    GetPort(&saved);
    SetPort(te.inPort);
    const int16_t font = GetPortTextFont(te.inPort), size = GetPortTextSize(te.inPort);
    const Style face = GetPortTextFace(te.inPort);
    RgnHandle clip = NewRgn();
    RgnHandle inside = NewRgn();
    if (clip && inside) {
        GetClip(clip);
        Rect area = te.viewRect;
        // When the view and the extra rectangle do not meet, nothing could show, and f is not
        // called.
        if (!within || SectRect(&area, within, &area)) {
            RectRgn(inside, &area);
            // The view is intersected with the port's own clip, so drawing never reaches beyond
            // what the port allowed before.
            SectRgn(clip, inside, inside);
            SetClip(inside);
            TextFont(te.txFont);
            TextSize(te.txSize);
            TextFace(te.txFace);
            f();
            SetClip(clip);
        }
    }
    if (clip) DisposeRgn(clip);
    if (inside) DisposeRgn(inside);
    // TextFont, TextSize and TextFace act on the current port, so they must run before SetPort
    // goes back to the saved one.
    TextFont(font);
    TextSize(size);
    TextFace(face);
    SetPort(saved);
    HSetState(text, textState);
    HSetState(record, recordState);
}

// One pixel wide and a full line high, just left of the character at selStart. With that character
// at pixel 40, the rectangle runs from 39 to 40.
Rect CaretRect(const TERec& te) {
    const int32_t line = LineOf(te, te.selStart);
    const int32_t h = OffsetToH(te, line, te.selStart) - 1;
    const int32_t top = LineTop(te, line);
    return Rect{kzplat::qd::Clamp16(top), kzplat::qd::Clamp16(h),
                kzplat::qd::Clamp16(top + te.lineHeight), kzplat::qd::Clamp16(h + 1)};
}

// Inverts the selection, line by line, or the caret when the selection is empty and shown.
void InvertSelection(const TERec& te) {
    // Inverting the same selection twice brings the pixels back, and the highlighting relies on
    // this. The selection, caretState and layout must therefore be the same when a highlight is
    // removed as when it was drawn.
    int32_t start = 0, end = 0;
    Selection(te, &start, &end);
    if (start == end) {
        if (!te.caretState) return;
        const Rect caret = CaretRect(te);
        InvertRect(&caret);
        return;
    }
    for (int32_t line = LineOf(te, start); line < te.nLines && te.lineStarts[line] < end; ++line) {
        const int32_t top = LineTop(te, line);
        const int32_t left = te.lineStarts[line] >= start ? OffsetToH(te, line, te.lineStarts[line])
                                                          : OffsetToH(te, line, start);
        const int32_t right =
            te.lineStarts[line + 1] <= end ? te.destRect.right : OffsetToH(te, line, end);
        const Rect r{kzplat::qd::Clamp16(top), kzplat::qd::Clamp16(left),
                     kzplat::qd::Clamp16(top + te.lineHeight), kzplat::qd::Clamp16(right)};
        InvertRect(&r);
    }
}

void DrawLines(const TERec& te, const Rect& area) {
    for (int32_t line = 0; line < te.nLines; ++line) {
        const int32_t top = LineTop(te, line);
        // Line tops only grow, so the first line below the area ends the loop, while lines wholly
        // above it are skipped one at a time.
        if (top >= area.bottom) break;
        if (top + te.lineHeight <= area.top) continue;
        const int32_t start = te.lineStarts[line];
        const int32_t count = LineDrawnEnd(te, line) - start;
        if (count <= 0) continue;
        MoveTo(kzplat::qd::Clamp16(LineLeft(te, line)), kzplat::qd::Clamp16(top + te.fontAscent));
        DrawText(*te.hText, static_cast<int16_t>(start), static_cast<int16_t>(count));
    }
}

// The text is drawn first and the selection inverted over it. As inverting toggles pixels, the
// area must hold no earlier highlight; Redraw makes sure of that by erasing the view first.
void Draw(TEHandle hTE, const Rect* within) {
    InRecordPort(hTE, within, [&] {
        const TERec& te = **hTE;
        Rect area = te.viewRect;
        if (within) SectRect(&area, within, &area);
        DrawLines(te, area);
        if (te.active) InvertSelection(te);
    });
}

// Erases the view and draws it all again.
void Redraw(TEHandle hTE) {
    InRecordPort(hTE, nullptr, [&] { EraseRect(&(*hTE)->viewRect); });
    Draw(hTE, nullptr);
}

// Inverts the selection or the caret of an active record where it shows.
void Highlight(TEHandle hTE) {
    InRecordPort(hTE, nullptr, [&] {
        // An inactive record shows neither selection nor caret. TEActivate therefore sets active
        // before it calls this, and TEDeactivate clears it after.
        if ((*hTE)->active) InvertSelection(**hTE);
    });
}

// Scrolls a record that follows its selection until the caret's line shows in the view.
bool ShowSelection(TEHandle hTE) {
    if (!AutoViewing().count(hTE)) return false;
    TERec& te = **hTE;
    const int32_t line = LineOf(te, te.selStart);
    const int32_t top = LineTop(te, line), bottom = top + te.lineHeight;
    int32_t dv = 0;
    if (top < te.viewRect.top)
        dv = te.viewRect.top - top;
    else if (bottom > te.viewRect.bottom)
        dv = te.viewRect.bottom - bottom;
    // The result tells the caller whether destRect moved. If it did, what is on screen is out of
    // place and needs a Redraw, not just a new highlight. A view ending at 100 and a caret line
    // from 105 to 120 give a dv of -20.
    if (dv == 0) return false;
    OffsetRect(&te.destRect, 0, kzplat::qd::Clamp16(dv));
    return true;
}

// Puts the selection at [start, end), showing the caret at once.
void Select(TERec& te, int32_t start, int32_t end) {
    // Either order of the two offsets is accepted, and both are held within the text. The blink
    // time starts anew, so the caret stays visible for a full interval after each move.
    te.selStart = Clamp(std::min(start, end), te.teLength);
    te.selEnd = Clamp(std::max(start, end), te.teLength);
    te.caretState = 1;
    te.caretTime = TickCount();
}

// Replaces [start, end) by the bytes; false when the text would grow past its limit or the
// memory is not there.
bool Replace(TEHandle hTE, int32_t start, int32_t end, const char* bytes, int32_t count) {
    const int32_t old = (*hTE)->teLength;
    const int32_t length = old - (end - start) + count;
    if (length > kMaxTextLength) return false;
    const Handle text = (*hTE)->hText;
    if (length > old) {
        // The block grows before any byte moves, so a failure here leaves the text as it was.
        // Shrinking waits until the tail has moved down, or the tail would be cut off.
        SetHandleSize(text, length);
        if (MemError() != noErr) return false;
    }
    // The tail moves first, to make or close the gap: replacing [2, 4) of six bytes by one byte
    // moves two bytes from 4 to 3. The new bytes must not lie in this same text, since the move
    // may overwrite them.
    BlockMoveData(*text + end, *text + start + count, old - end);
    if (count > 0) BlockMoveData(bytes, *text + start, count);
    if (length < old) SetHandleSize(text, length);
    (**hTE).teLength = static_cast<int16_t>(length);
    return true;
}

// The text and its lines changed: the caret goes to the offset and the view is drawn again.
void Changed(TEHandle hTE, int32_t caret) {
    // The order matters: the caret's line and the scrolling need the new line starts, and the
    // drawing needs the scrolled destRect. The result of ShowSelection can be ignored because the
    // whole view is redrawn anyway.
    CalText(hTE);
    Select(**hTE, caret, caret);
    (*hTE)->clickAnchor = (*hTE)->selStart;
    ShowSelection(hTE);
    Redraw(hTE);
}

// The caret one line up or down from the offset, at the same horizontal pixel.
int32_t VerticalMove(const TERec& te, int32_t from, bool down) {
    if (te.nLines == 0) return 0;
    const int32_t line = LineOf(te, from);
    // Up from the first line goes to the start of the text, and down from the last line goes to
    // its end.
    if (!down && line == 0) return 0;
    if (down && line + 1 >= te.nLines) return te.teLength;
    return HToOffset(te, down ? line + 1 : line - 1, OffsetToH(te, line, from));
}

} // namespace

extern "C" {

// Draws wrapped text into a box of the current port without making a record. The box is erased
// even when there is no text to draw.
void TETextBox(const void* text, int32_t length, const Rect* box, int16_t just) {
    if (!box) return;
    EraseRect(box);
    if (!text || length <= 0 || EmptyRect(box)) return;
    kzplat::qd::DrawTextLines(static_cast<const char*>(text), length, *box, just, true);
}

// Makes an active, empty record in the style of the current port. Fields not set here stay zero
// from NewHandleClear, so it begins with no lines, the selection at 0 and the caret hidden until
// TEIdle or a selection change shows it.
TEHandle TENew(const Rect* destRect, const Rect* viewRect) {
    Handle h = NewHandleClear(sizeof(TERec));
    if (!h) return nullptr;
    auto hTE = reinterpret_cast<TEHandle>(h);
    Handle text = NewHandle(0);
    if (!text) {
        DisposeHandle(h);
        return nullptr;
    }
    // The reference is taken only after both allocations, because making the text handle could
    // move the record's block.
    TERec& te = **hTE;
    te.hText = text;
    if (destRect) te.destRect = *destRect;
    if (viewRect) te.viewRect = *viewRect;
    GrafPtr port = nullptr;
    GetPort(&port);
    if (port && IsValidPort(port)) {
        te.inPort = port;
        te.txFont = GetPortTextFont(port);
        te.txSize = GetPortTextSize(port);
        te.txFace = GetPortTextFace(port);
    }
    // Needs txSize from the port above; without a valid port the size is still 0 and the default
    // font size is used.
    SetMetrics(te);
    te.just = teFlushDefault;
    te.active = 1;
    te.caretTime = TickCount();
    return hTE;
}

void TEDispose(TEHandle hTE) {
    if (!IsRecord(hTE)) return;
    // A handle freed while still in the set could come back for a new record, which would then
    // scroll to its selection without having asked for it.
    AutoViewing().erase(hTE);
    if ((*hTE)->hText && kzplat::IsLiveHandle((*hTE)->hText)) DisposeHandle((*hTE)->hText);
    DisposeHandle(reinterpret_cast<Handle>(hTE));
}

// Replaces the whole text, puts the caret at its end and lays out the lines, but draws nothing.
// Text beyond 32767 bytes is cut off, and a null pointer or negative length gives an empty text.
void TESetText(const void* text, int32_t length, TEHandle hTE) {
    if (!IsUsable(hTE)) return;
    length = std::clamp<int32_t>(length, 0, kMaxTextLength);
    if (!text) length = 0;
    SetHandleSize((*hTE)->hText, length);
    // teLength and the lines are still untouched at this point, so a failed resize leaves the
    // record with its old text.
    if (MemError() != noErr) return;
    BlockMoveData(text, *(*hTE)->hText, length);
    (*hTE)->teLength = static_cast<int16_t>(length);
    (*hTE)->selStart = (*hTE)->selEnd = static_cast<int16_t>(length);
    CalText(hTE);
}

void TECalText(TEHandle hTE) {
    if (IsUsable(hTE)) CalText(hTE);
}

void TESetSelect(int32_t selStart, int32_t selEnd, TEHandle hTE) {
    if (!IsRecord(hTE)) return;
    TERec& te = **hTE;
    const int32_t start = Clamp(std::min(selStart, selEnd), te.teLength);
    const int32_t end = Clamp(std::max(selStart, selEnd), te.teLength);
    // Setting the same selection again does nothing, so the display does not flicker and the
    // caret's blink goes on undisturbed.
    if (start == te.selStart && end == te.selEnd) return;
    const bool drawn = te.active && IsUsable(hTE);
    // The old highlight is inverted away while the record still has the old selection; the second
    // call, after the fields change, shows the new one.
    if (drawn) Highlight(hTE);
    TERec& moved = **hTE;
    moved.selStart = static_cast<int16_t>(start);
    moved.selEnd = static_cast<int16_t>(end);
    moved.clickAnchor = moved.selStart;
    moved.caretState = drawn ? 1 : 0;
    moved.caretTime = TickCount();
    if (drawn) Highlight(hTE);
}

// Applies one typed byte: deletions remove the selection or one neighboring byte, arrows move the
// caret, and other bytes replace the selection.
void TEKey(CharParameter key, TEHandle hTE) {
    if (!IsUsable(hTE)) return;
    TERec& te = **hTE;
    int32_t start = 0, end = 0;
    Selection(te, &start, &end);
    const auto code = static_cast<uint8_t>(key);
    switch (code) {
    case kBackspace:
    case kForwardDelete:
        if (start == end) {
            if (code == kBackspace && start > 0) --start;
            if (code == kForwardDelete && end < te.teLength) ++end;
        }
        // Still empty means backspace at the start of the text or forward delete at its end, where
        // there is nothing to remove.
        if (start == end) return;
        Replace(hTE, start, end, nullptr, 0);
        Changed(hTE, start);
        return;
    case kLeftArrow:
    case kRightArrow:
    case kUpArrow:
    case kDownArrow: {
        int32_t caret = 0;
        if (code == kLeftArrow)
            caret = start != end ? start : std::max<int32_t>(0, start - 1);
        else if (code == kRightArrow)
            caret = start != end ? end : std::min<int32_t>(te.teLength, end + 1);
        else
            caret = VerticalMove(te, code == kUpArrow ? start : end, code == kDownArrow);
        Select(te, caret, caret);
        te.clickAnchor = te.selStart;
        ShowSelection(hTE);
        Redraw(hTE);
        return;
    }
    default: {
        const char byte = static_cast<char>(code);
        // A full text or a lack of memory drops the key, and the selection stays as it was.
        if (!Replace(hTE, start, end, &byte, 1)) return;
        Changed(hTE, start + 1);
        return;
    }
    }
}

// Turns a point in the port's coordinates into an offset and selects there. With fExtend the
// selection runs between clickAnchor and the click: anchor 5 and a click at 2 select [2, 5), and
// the anchor stays for the next extension.
void TEClick(Point pt, Boolean fExtend, TEHandle hTE) {
    if (!IsUsable(hTE)) return;
    TERec& te = **hTE;
    int32_t offset = 0;
    if (te.nLines > 0) {
        const int32_t line = std::clamp<int32_t>((int32_t{pt.v} - te.destRect.top) /
                                                     std::max<int16_t>(1, te.lineHeight),
                                                 0, te.nLines - 1);
        offset = pt.v < te.destRect.top ? 0 : HToOffset(te, line, pt.h);
        if (int32_t{pt.v} >= LineTop(te, te.nLines)) offset = te.teLength;
    }
    int32_t start = offset, end = offset;
    if (fExtend) {
        const int32_t anchor = Clamp(te.clickAnchor, te.teLength);
        start = std::min(anchor, offset);
        end = std::max(anchor, offset);
    }
    // Takes the old highlight off before the selection changes. Afterwards a scroll calls for a
    // full redraw; without one, inverting the new selection is enough.
    Highlight(hTE);
    Select(**hTE, start, end);
    if (!fExtend) (*hTE)->clickAnchor = static_cast<int16_t>(offset);
    if (ShowSelection(hTE))
        Redraw(hTE);
    else
        Highlight(hTE);
}

// Has to be called repeatedly for the caret to blink. It acts only on an active record with an
// empty selection.
void TEIdle(TEHandle hTE) {
    if (!IsUsable(hTE)) return;
    TERec& te = **hTE;
    if (!te.active || te.selStart != te.selEnd) return;
    const uint32_t now = TickCount();
    // The unsigned difference stays right even when the tick counter wraps around to 0.
    if (now - te.caretTime < kCaretBlinkTicks) return;
    te.caretTime = now;
    const int16_t shown = te.caretState;
    te.caretState = 1; // the caret's place is inverted whether it appears or goes
    Highlight(hTE);
    (*hTE)->caretState = shown ? 0 : 1;
}

void TEActivate(TEHandle hTE) {
    if (!IsUsable(hTE) || (*hTE)->active) return;
    TERec& te = **hTE;
    te.active = 1;
    te.caretState = 1;
    te.caretTime = TickCount();
    Highlight(hTE);
}

void TEDeactivate(TEHandle hTE) {
    if (!IsUsable(hTE) || !(*hTE)->active) return;
    // Must come while active and caretState still describe what is on screen, or the highlight
    // would be left behind.
    Highlight(hTE);
    (*hTE)->active = 0;
    (*hTE)->caretState = 0;
}

// Draws the text and selection within the rectangle and erases nothing itself.
void TEUpdate(const Rect* rUpdate, TEHandle hTE) {
    if (!rUpdate || !IsUsable(hTE)) return;
    Draw(hTE, rUpdate);
}

void TEDelete(TEHandle hTE) {
    if (!IsUsable(hTE)) return;
    int32_t start = 0, end = 0;
    Selection(**hTE, &start, &end);
    if (start == end) return;
    Replace(hTE, start, end, nullptr, 0);
    Changed(hTE, start);
}

// Only stores the value: line breaks do not depend on it, and LineLeft picks it up at the next
// drawing.
void TESetAlignment(int16_t just, TEHandle hTE) {
    if (!IsRecord(hTE)) return;
    (*hTE)->just = just;
}

void TECopy(TEHandle hTE) {
    CopySelection(hTE);
}

void TECut(TEHandle hTE) {
    // The text is removed only once the scrap holds a copy of it.
    if (!CopySelection(hTE)) return;
    int32_t start = 0, end = 0;
    Selection(**hTE, &start, &end);
    if (start == end) return;
    Replace(hTE, start, end, nullptr, 0);
    Changed(hTE, start);
}

// Adds the TextEdit scrap to the current system scrap as 'TEXT', without clearing that scrap
// first. The handle is locked because PutScrapFlavor gets a bare pointer into it.
OSErr TEToScrap(void) {
    ScrapRef scrap = nullptr;
    OSStatus err = GetCurrentScrap(&scrap);
    if (err != noErr) return static_cast<OSErr>(err);
    const Size size = gTEScrap ? GetHandleSize(gTEScrap) : 0;
    if (gTEScrap) HLock(gTEScrap);
    err = PutScrapFlavor(scrap, kScrapFlavorTypeText, kScrapFlavorMaskNone, size,
                         gTEScrap ? *gTEScrap : nullptr);
    if (gTEScrap) HUnlock(gTEScrap);
    return static_cast<OSErr>(err);
}

Handle TEScrapHandle(void) {
    return gTEScrap;
}

int32_t TEGetScrapLength(void) {
    return gTEScrap ? static_cast<int32_t>(GetHandleSize(gTEScrap)) : 0;
}

// Turning this on scrolls nothing by itself; it takes effect at the next key, click or edit that
// calls ShowSelection.
void TEAutoView(Boolean fAuto, TEHandle hTE) {
    if (!IsRecord(hTE)) return;
    if (fAuto)
        AutoViewing().insert(hTE);
    else
        AutoViewing().erase(hTE);
}

} // extern "C"

namespace kzplat {

namespace qd {

// Breaks text into [start, end) lines at returns and, where a line grows wider than width, at
// blanks. A return belongs to neither line. With an advance of 6 and a width of 36, "hello world"
// gives [0, 6) and [6, 11).
std::vector<std::pair<int32_t, int32_t>> WrapLines(const char* text, int32_t length, int32_t width,
                                                   int32_t advance) {
    std::vector<std::pair<int32_t, int32_t>> lines;
    int32_t start = 0;
    while (start < length) {
        int32_t end = start, lastBreak = -1;
        while (end < length && text[end] != '\r') {
            // A line takes at least one byte however narrow the width is; otherwise start would
            // not advance and the outer loop would not end. The 64-bit product keeps long lines
            // from overflowing.
            if (int64_t{advance} * (end + 1 - start) > width && end > start) break;
            if (text[end] == ' ') lastBreak = end + 1;
            ++end;
        }
        if (end < length && text[end] == '\r') {
            lines.emplace_back(start, end);
            start = end + 1;
            continue;
        }
        if (end < length && text[end] == ' ') {
            // The spaces where the line ends belong to it (and are never drawn).
            while (end < length && text[end] == ' ')
                ++end;
        } else if (end < length && lastBreak > start) {
            // The line ran over in the middle of a word, so it goes back to just after its last
            // blank. A word longer than the whole line has no such blank and is split where it
            // stands.
            end = lastBreak;
        }
        lines.emplace_back(start, end);
        start = end;
    }
    return lines;
}

// Draws lines into the box with the font of the current port. Without wrap, only returns break the
// text. The port's clip is narrowed to the box meanwhile and restored at the end.
void DrawTextLines(const char* bytes, int32_t length, const Rect& box, int16_t just, bool wrap) {
    if (!bytes || length <= 0 || EmptyRect(&box)) return;
    RgnHandle saved = NewRgn();
    RgnHandle inside = NewRgn();
    if (!saved || !inside) {
        if (saved) DisposeRgn(saved);
        if (inside) DisposeRgn(inside);
        return;
    }
    GetClip(saved);
    RectRgn(inside, &box);
    SectRgn(saved, inside, inside);
    SetClip(inside);
    FontInfo info{};
    GetFontInfo(&info);
    // At least 1, so that top grows with each line and the loop reaches the bottom of the box even
    // with empty font metrics.
    const int32_t lineHeight = std::max(1, info.ascent + info.descent + info.leading);
    const int32_t width = int32_t{box.right} - box.left;
    const int32_t advance = CharWidth('x');
    // Lines of more than 32767 bytes are measured and drawn in their first 32767.
    length = std::min<int32_t>(length, 32767);
    // WrapLines allocates and may throw. Catching here lets the clip be restored and the regions
    // freed, and keeps the exception from leaving through the C interface of TETextBox.
    try {
        int32_t top = box.top;
        for (const auto& [start, end] :
             WrapLines(bytes, length, wrap ? width : INT32_MAX, advance)) {
            if (top >= box.bottom) break;
            int32_t shown = end;
            // Blanks at the end of a wrapped line are left out of the width, so they do not push
            // centered or flush right text aside.
            while (wrap && shown > start && bytes[shown - 1] == ' ')
                --shown;
            const auto count = static_cast<int16_t>(shown - start);
            const int32_t lineWidth = TextWidth(bytes, static_cast<int16_t>(start), count);
            int32_t h = box.left;
            if (just == teCenter)
                h += (width - lineWidth) / 2;
            else if (just == teFlushRight)
                h = box.right - lineWidth;
            MoveTo(
                static_cast<int16_t>(std::clamp<int32_t>(h, INT16_MIN, INT16_MAX)),
                static_cast<int16_t>(std::clamp<int32_t>(top + info.ascent, INT16_MIN, INT16_MAX)));
            DrawText(bytes, static_cast<int16_t>(start), count);
            top += lineHeight;
        }
    } catch (...) {
    }
    SetClip(saved);
    DisposeRgn(saved);
    DisposeRgn(inside);
}

} // namespace qd

bool TEAutoViewIsOn(TEHandle hTE) {
    return IsRecord(hTE) && AutoViewing().count(hTE) != 0;
}

namespace textedit {
void Reset() {
    // Forgets the automatic scrolling of all records at once; the records themselves are not
    // touched.
    AutoViewing().clear();
}
} // namespace textedit

} // namespace kzplat
