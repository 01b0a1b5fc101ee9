/*
 * Writes messages as running text, moves the text cursor, and opens and closes the windows the
 * text goes into. With an output window, LayOutMessage places the text through an IMessageSurface;
 * without one, the text goes into a framed box in the current window. The cursor lives in the
 * process record, so a message continues where the last one ended until a cursor command or a
 * newly stacked window moves it. RequestOf gathers parameters and defaults, and OpenProcessWindow
 * creates the window, then hands it to a dialog or stacks it. Drawing goes to the current port, so
 * the window's port must be made current first.
 */
#include "commands/MessageOutput.h"

#include <kzmac/Appearance.h>
#include <kzmac/MacWindows.h>
#include <kzmac/QDPorts.h>
#include <kzmac/Script.h>
#include <kzmac/TextEdit.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "commands/BlobParameters.h"
#include "commands/MessageOutputServices.h"
#include "commands/TextCells.h"
#include "language/RuntimeErrors.h"
#include "language/ValueCells.h"
#include "shell/processes/FormStack.h"
#include "shell/processes/ProcessTable.h"
#include "shell/windows/AppWindows.h"
#include "shell/windows/MessageFont.h"
#include "shell/windows/PaletteColors.h"
#include "shell/windows/PluginWindows.h"
#include "shell/windows/WindowDisposal.h"
#include "shell/windows/WindowHelpers.h"
#include "shell/windows/WindowTable.h"
#include "toolbox/core/Ref32.h"

namespace {

constexpr uint8_t kCarriageReturn = 0x0D;

// Coordinates are computed in 32 bits and held at the limits of 16 instead of wrapping: 40000
// becomes 32767, not a negative position.
int16_t Clamp16(int32_t value) {
    return static_cast<int16_t>(std::clamp<int32_t>(value, INT16_MIN, INT16_MAX));
}

Rect PortBoundsOf(WindowRef window) {
    Rect bounds{0, 0, 0, 0};
    GetPortBounds(GetWindowPort(window), &bounds);
    return bounds;
}

void MakePortCurrent(WindowRef window) {
    SetPort(reinterpret_cast<GrafPtr>(GetWindowPort(window)));
}

// The current port saved and put back at the end of a command.
class SavedPort {
public:
    SavedPort() { GetPort(&fPort); }
    ~SavedPort() { SetPort(fPort); }
    SavedPort(const SavedPort&) = delete;
    SavedPort& operator=(const SavedPort&) = delete;

private:
    GrafPtr fPort = nullptr;
};

// --- Laying out running text ---

void NewLine(const MessageArea& area, MessageCursor* cursor, IMessageSurface& surface) {
    // The cursor's v is the top of a line, so a line fits when v plus the line height does not
    // pass the bottom. With height 16 and bottom 100, moving from 80 gives 96, and 112 passes 100:
    // the content scrolls by 16 and v returns to 80. Moving from 68 gives 84, which ends exactly
    // at 100 and does not scroll.
    cursor->h = 0;
    cursor->v = Clamp16(int32_t(cursor->v) + area.lineHeight);
    if (int32_t(cursor->v) + area.lineHeight > area.bottom) {
        surface.ScrollOneLine(area.lineHeight);
        cursor->v = Clamp16(int32_t(cursor->v) - area.lineHeight);
    }
}

// The longest start of the text no wider than room (widths grow with the length).
int16_t FittingLength(const uint8_t* text, int16_t length, int32_t room, IMessageSurface& surface) {
    // Binary search in which low characters are known to fit and more than high are known not to.
    // Zero is taken to fit without being measured, so a room of zero or less gives 0.
    int16_t low = 0, high = length;
    while (low < high) {
        // Rounded up so that the search ends: with low 4 and high 5 the middle is 5, whereas
        // rounding down would give 4 and leave low where it is for ever.
        const int16_t middle = static_cast<int16_t>((low + high + 1) / 2);
        if (surface.TextWidth(text, middle) <= room)
            low = middle;
        else
            high = static_cast<int16_t>(middle - 1);
    }
    return low;
}

// One piece without a CR; false when not one character of it fits at the start of a line.
bool WritePiece(const uint8_t* text, int16_t length, const MessageArea& area, MessageCursor* cursor,
                IMessageSurface& surface) {
    while (length > 0) {
        int16_t count = length;
        bool wrap = false;
        // The whole remainder is measured first, so a piece that ends exactly on the right edge
        // does not wrap; the next character written does.
        if (int32_t(cursor->h) + surface.TextWidth(text, length) > area.right) {
            // The room can be zero or negative when the cursor already stands at or past the edge.
            // The count is then 0, nothing is drawn, and the same text is tried again at the start
            // of the next line.
            count = FittingLength(text, length, int32_t(area.right) - cursor->h, surface);
            wrap = true;
        }
        // At the start of a line every later line would fare the same: wrapping for ever.
        if (count == 0 && cursor->h <= 0) return false;
        if (count > 0) {
            const int16_t width = surface.TextWidth(text, count);
            // The cursor counts the pixels used on the line in both directions. From right to
            // left, with the right edge at 200, h at 30 and a width of 50, the text starts at 120
            // and fills up to 170.
            const int32_t left =
                area.rightToLeft ? int32_t(area.right) - cursor->h - width : int32_t(cursor->h);
            // The cursor holds the top of the line while the surface wants the baseline, hence the
            // added ascent.
            surface.DrawText(text, count, Clamp16(left), Clamp16(int32_t(cursor->v) + area.ascent));
            cursor->h = Clamp16(int32_t(cursor->h) + width);
        }
        text += count;
        length = static_cast<int16_t>(length - count);
        if (wrap) NewLine(area, cursor, surface);
    }
    return true;
}

// --- The output window ---

// The current port (the output window's) as the surface.
class PortSurface final : public IMessageSurface {
public:
    // The bounds are a copy taken before the layout starts, and the drawing methods rely on the
    // window's port staying current for as long as the surface is used.
    PortSurface(WindowRef window, const Rect& bounds) : fWindow(window), fBounds(bounds) {}
    int16_t TextWidth(const uint8_t* text, int16_t length) override {
        // The leading :: reaches the QuickDraw function, which the member of the same name hides.
        return ::TextWidth(text, 0, length);
    }
    void DrawText(const uint8_t* text, int16_t length, int16_t h, int16_t baseline) override {
        // QuickDraw draws text from the pen position, so the pen is placed on the baseline first.
        MoveTo(h, baseline);
        ::DrawText(text, 0, length);
    }
    void ScrollOneLine(int16_t lineHeight) override {
        // A negative vertical distance moves the content up. With a bottom of 300 and a line
        // height of 16, the strip from 284 to 300 is uncovered and painted below.
        ScrollRectKeepColors(&fBounds, 0, static_cast<int16_t>(-lineHeight), false);
        const Rect strip{Clamp16(int32_t(fBounds.bottom) - lineHeight), fBounds.left,
                         fBounds.bottom, fBounds.right};
        MessageOutputServices().PaintLookBackground(strip, fWindow);
    }

private:
    WindowRef fWindow;
    Rect fBounds;
};

void SetMessageTextState() {
    ForeColor(blackColor);
    BackColor(whiteColor);
    MessageOutputServices().SetApplicationFont();
    TextSize(0);
    TextFace(0);
}

void WriteToOutputWindow(taskuser* process, WindowRef window, const std::vector<uint8_t>& text) {
    MakePortCurrent(window);
    SetMessageTextState();
    const Rect bounds = PortBoundsOf(window);
    // A Rect is given as top, left, bottom, right, so this is the area below and to the right of
    // the cursor. Text to the left of the cursor keeps its pixels, on lower lines too.
    const Rect rest{process->textCursorV, process->textCursorH, bounds.bottom, bounds.right};
    MessageOutputServices().PaintLookBackground(rest, window);
    // Checked after painting, so a window too small for text still gets its background, and its
    // cursor stays where it is.
    if (bounds.right <= kOutputWindowMinRight || bounds.bottom <= kOutputWindowMinBottom) return;
    const MessageFontMetrics& font = GetMessageFontMetrics();
    MessageArea area;
    area.right = bounds.right;
    area.bottom = bounds.bottom;
    area.ascent = font.ascent;
    area.lineHeight = font.lineHeight;
    area.rightToLeft = GetSysDirection() != 0;
    MessageCursor cursor{process->textCursorH, process->textCursorV};
    // Draws just the dark pixels of the characters, leaving the look's background visible between
    // them.
    TextMode(srcOr);
    PortSurface surface(window, bounds);
    // The cast cannot lose anything because WriteMessageCommand cuts the text to 255 bytes. The
    // result can be ignored: on failure the cursor is back at its start, so storing it below
    // changes nothing.
    LayOutMessage(text.data(), static_cast<int16_t>(text.size()), area, &cursor, surface);
    process->textCursorH = cursor.h;
    process->textCursorV = cursor.v;
}

// --- The framed box in the current window ---

void BringOnScreen(WindowRef window) {
    MoveParkedWindowBack(window);
    if (!IsWindowVisible(window)) ShowAppWindow(window);
}

// For a box from 60, 40 to 440, 180 the frame is 61, 41 to 439, 179, whose own lines end at column
// 438 and row 178. The two lines drawn after it lie just outside, on row 179 and column 439, and
// start a little in from the corners so that they read as a shadow.
void FrameWithShadow(const Rect& box) {
    Rect frame = box;
    InsetRect(&frame, 1, 1);
    FrameRect(&frame);
    MoveTo(static_cast<int16_t>(frame.left + 1), frame.bottom);
    LineTo(frame.right, frame.bottom);
    MoveTo(frame.right, static_cast<int16_t>(frame.top + 2));
    LineTo(frame.right, frame.bottom);
}

void DrawMessageBox(WindowRef window, const std::vector<uint8_t>& text) {
    MakePortCurrent(window);
    BringOnScreen(window);
    const Rect bounds = PortBoundsOf(window);
    ClipRect(&bounds);
    // In a port 500 wide the box runs from 60 to 440 across and from 40 to 180 down.
    const Rect box{kMessageBoxTop, kMessageBoxSide, kMessageBoxBottom,
                   Clamp16(int32_t(bounds.right) - kMessageBoxSide)};
    // The message is not kept for a later redraw, so the area is marked for the window's next
    // update.
    InvalidateWindowRect(window, &box);
    NormalizeThemeDrawingState();
    Rect inside = box;
    // An inset of 2 keeps the background within the frame, which lies at an inset of 1.
    InsetRect(&inside, 2, 2);
    MessageOutputServices().PaintLookBackground(inside, window);
    FrameWithShadow(box);
    PenSize(1, 1);
    MessageOutputServices().SetApplicationFont();
    TextSize(0);
    TextFace(0);
    Rect textBox = box;
    InsetRect(&textBox, kMessageBoxTextInset, kMessageBoxTextInset);
    MessageOutputServices().DrawWrappedText(text.data(), static_cast<int32_t>(text.size()), textBox,
                                            teFlushDefault);
}

// --- Opening and closing ---

// Parameter n as a length-byte string of at most `max` characters; empty when absent, `*` or
// not a text.
void CopyTextParameter(const CommandCall* call, int16_t n, int32_t max, uint8_t* out) {
    // The buffer must hold max + 1 bytes, and max may not exceed 255, as the length is kept in one
    // byte. The early returns below leave the empty string set here.
    out[0] = 0;
    const ValueCell* cell = ValueParameter(call, n);
    if (!cell || IsStarParameter(call, n)) return;
    const std::vector<uint8_t> bytes = TextBytesOf(*cell);
    const size_t count = std::min<size_t>(bytes.size(), size_t(max));
    out[0] = static_cast<uint8_t>(count);
    if (count) std::memcpy(out + 1, bytes.data(), count);
}

// The output window, else the base window, when it is a visible window of type 1.
WindowRef SheetParentFor(const taskuser* process) {
    WindowRef candidate = WindowOfRef32(process->formStackTop);
    // The base window is tried only when there is no output window; an output window that does not
    // qualify gives no parent at all.
    if (!candidate) candidate = WindowOfRef32(process->formStackReturnWindow);
    if (!candidate || GetWindowTypeCode(candidate) != kLayerDocument || !IsWindowVisible(candidate))
        return nullptr;
    return candidate;
}

// The window on top of the stack as the new output window; false, nothing changed, when the
// stack cannot grow.
bool StackProcessWindow(taskuser* process, WindowRef window, const ProcessWindowRequest& request) {
    // The push is the one step that can fail, so it comes before any other change to the process
    // or the port.
    if (!process || !PushFormStackWindow(process, window, request.title)) return false;
    // After the push the count is the index of the new entry.
    FormStackEntry* top = GetFormStackEntry(process, process->formStackCount);
    const uint8_t n = std::min<uint8_t>(request.closeMethod[0], kCloseMethodNameMax);
    top->fCloseBoxMethod[0] = n;
    std::memcpy(top->fCloseBoxMethod + 1, request.closeMethod + 1, n);
    // The level held the form count of the window now covered; the new window starts without
    // forms.
    process->formStackLockLevel = 0;
    MakePortCurrent(window);
    const MessageFontMetrics& font = GetMessageFontMetrics();
    TextFont(font.fontNumber);
    TextSize(font.fontSize);
    MessageOutputServices().PaintLookBackground(PortBoundsOf(window), window);
    MessageOutputServices().SetCurrentWindow(window);
    // The process has one text cursor for its whole stack, so a position from the previous window
    // must not carry over.
    process->textCursorH = 0;
    process->textCursorV = 0;
    return true;
}

// While the dialog engine opens a built-in dialog for the process, it holds the process's
// dialog modes at "dialog variables, from the application" (the first two set, the third clear).
bool OpeningBuiltInDialog(const taskuser* process) {
    return process && process->dialogFlags2[0] && process->dialogFlags2[1] &&
           !process->dialogFlags2[2];
}

// The window is kept for the dialog being opened, which adopts it; it is not stacked.
void HandOverToDialog(taskuser* process, WindowRef window) {
    process->handedOverWindow = ToRef32(window);
    if (!IsWindowVisible(window)) ShowAppWindow(window);
    MakePortCurrent(window);
    const MessageFontMetrics& font = GetMessageFontMetrics();
    TextFont(font.fontNumber);
    TextSize(font.fontSize);
}

void ResetNextWindowDefaults(taskuser* process) {
    // The defaults serve one window. A size of -1 means that none is set, which RequestOf tests
    // for, and an empty title means no default title.
    if (!process) return;
    process->nextWindowWidth = -1;
    process->nextWindowHeight = -1;
    process->nextWindowTitle[0] = 0;
}

bool InRange(int32_t t, int32_t first, int32_t last) {
    return t >= first && t <= last;
}

// 153 with parameters: the request its parameters and the process's defaults make.
ProcessWindowRequest RequestOf(const CommandCall* call, const taskuser* process) {
    ProcessWindowRequest request;
    // Parameters 1 to 4 are left, top, right and bottom, whereas Rect takes top, left, bottom,
    // right; hence the order 2, 1, 4, 3.
    request.rect = Rect{Clamp16(NumberParameter(call, 2, 0)), Clamp16(NumberParameter(call, 1, 0)),
                        Clamp16(NumberParameter(call, 4, 0)), Clamp16(NumberParameter(call, 3, 0))};
    const ProcessWindowKind kind =
        ProcessWindowKindOf(HasParameter(call, 5) ? NumberParameter(call, 5, 1) : 1);
    request.type = kind.type;
    request.layer = kind.layer;
    CopyTextParameter(call, 6, 255, request.title);
    CopyTextParameter(call, 7, kCloseMethodNameMax, request.closeMethod);
    if (!process) return request;
    if (request.title[0] == 0)
        std::memcpy(request.title, process->nextWindowTitle,
                    size_t(process->nextWindowTitle[0]) + 1);
    // The default sizes apply when either dimension is empty. A rectangle from 50, 60 to 50, 60
    // with defaults of 300 by 200 becomes 50, 60 to 350, 260; a dimension whose default is -1
    // stays as given.
    if (EmptyRect(&request.rect)) {
        if (process->nextWindowWidth != -1)
            request.rect.right = Clamp16(int32_t(request.rect.left) + process->nextWindowWidth);
        if (process->nextWindowHeight != -1)
            request.rect.bottom = Clamp16(int32_t(request.rect.top) + process->nextWindowHeight);
    }
    if (kind.sheet) request.sheetParent = SheetParentFor(process);
    return request;
}

} // namespace

bool LayOutMessage(const uint8_t* text, int16_t length, const MessageArea& area,
                   MessageCursor* cursor, IMessageSurface& surface) {
    // Restoring this on failure takes back the cursor, not the characters already drawn or the
    // lines already scrolled.
    const MessageCursor start = *cursor;
    int16_t at = 0;
    while (at < length) {
        int16_t end = at;
        while (end < length && text[end] != kCarriageReturn)
            ++end;
        // A CR at the very end still starts a new line, while a message without one leaves the
        // cursor after its last character. Two CRs in a row give an empty piece, which writes
        // nothing and succeeds, and so a blank line.
        const bool lineBreak = end < length;
        if (!WritePiece(text + at, static_cast<int16_t>(end - at), area, cursor, surface)) {
            *cursor = start;
            return false;
        }
        if (lineBreak) NewLine(area, cursor, surface);
        at = static_cast<int16_t>(lineBreak ? end + 1 : end);
    }
    return true;
}

ProcessWindowKind ProcessWindowKindOf(int32_t type) {
    const bool floating = type < 0;
    // Negated in 64 bits because the lowest 32-bit value has no positive counterpart in 32 bits;
    // it ends as INT32_MAX.
    int32_t t =
        static_cast<int32_t>(std::min<int64_t>(type < 0 ? -int64_t(type) : type, INT32_MAX));
    const bool custom = InRange(t, 720, 735) || InRange(t, 1984, 1999);
    // 16 becomes 4 and 17 becomes 5, which the switch then makes modal. Without the exception 720,
    // which has the bit of 16 set, would turn into 708.
    if (!custom && (t & 16)) t = (t & ~16) | 4;
    ProcessWindowKind kind;
    kind.type = Clamp16(t);
    switch (t) {
    case 1:
    case 5:
        kind.layer = kLayerModal;
        break;
    case 2:
    case 3:
        kind.layer = floating ? kLayerFloating : kLayerDocument;
        break;
    case 9:
        kind.type = 5;
        kind.layer = kLayerModal;
        break;
    case 32:
        kind.layer = kLayerHelp;
        break;
    case 33:
    case 34:
        kind.type = t == 33 ? 1 : 8;
        kind.layer = kLayerModal;
        kind.sheet = true;
        break;
    default:
        // A negative type floats here just in the two custom ranges: -720 gives a floating 720,
        // while -4 gives an ordinary document window of type 4.
        kind.layer = custom && floating ? kLayerFloating : kLayerDocument;
        break;
    }
    return kind;
}

WindowRef OpenProcessWindow(const ProcessWindowRequest& request) {
    // Both ways of placing the window make its port current; this puts the caller's port back on
    // return.
    SavedPort port;
    taskuser* process = gCurrentProcessRecord;
    const bool closeBox = request.closeBox || request.closeMethod[0] > 0;
    const int32_t refCon = request.type == 32 ? kDropDownWindowRefCon : kProcessWindowRefCon;
    WindowRef window = CreateAppWindow(&request.rect, false, request.title,
                                       request.sheetParent == nullptr, request.type, request.layer,
                                       request.sheetParent, kFirstWindowOfClass, closeBox, refCon);
    // Tested before stacking, since a window adopted by a dialog must not enter the stack as well.
    if (window && OpeningBuiltInDialog(process)) {
        HandOverToDialog(process, window);
    } else if (window && !StackProcessWindow(process, window, request)) {
        // Reached also when no process is running: a window that no stack holds is disposed of
        // rather than returned.
        HideAndDisposeWindow(window);
        window = nullptr;
    }
    ResetNextWindowDefaults(process);
    return window;
}

void WriteMessageCommand(CommandCall* call) {
    taskuser* process = gCurrentProcessRecord;
    if (process && process->drawingFlag) {
        RaiseRuntimeErrorAtLine(kMessageWhileDrawingError);
        return;
    }
    std::vector<uint8_t> text;
    if (const ValueCell* cell = ValueParameter(call, 1)) text = TextBytesOf(*cell);
    // With an empty text the commands below still run: the output window is repainted from the
    // cursor on, or an empty box is drawn.
    if (text.size() > 255) text.resize(255);
    SavedPort port;
    if (WindowRef output = process ? WindowOfRef32(process->formStackTop) : nullptr)
        WriteToOutputWindow(process, output, text);
    else if (WindowRef current = MessageOutputServices().CurrentWindow())
        DrawMessageBox(current, text);
}

void MoveTextCursorCommand(CommandCall* call) {
    taskuser* process = gCurrentProcessRecord;
    WindowRef output = process ? WindowOfRef32(process->formStackTop) : nullptr;
    if (!output) return;
    const ValueCell* columnCell = ValueParameter(call, 1);
    const ValueCell* rowCell = ValueParameter(call, 2);
    const int32_t column = std::max<int16_t>(columnCell ? ParameterShort(*columnCell) : 0, 0);
    const int32_t row = std::max<int16_t>(rowCell ? ParameterShort(*rowCell) : 0, 0);
    const MessageFontMetrics& font = GetMessageFontMetrics();
    const Rect bounds = PortBoundsOf(output);
    // In 32 bits: a column times the character width passes 16 bits long before it is held.
    auto place = [](int32_t index, int32_t step, int32_t edge) -> int16_t {
        // Also keeps the division below from dividing by zero.
        if (step <= 0) return 0;
        int32_t at = index * step;
        // An index past the edge goes to the last whole cell. With a step of 8 and an edge of 100,
        // column 20 would start at 160 and is moved to 92 / 8 * 8 = 88. A window smaller than one
        // cell gives 0.
        if (at + step > edge) at = std::max<int32_t>((edge - step) / step * step, 0);
        return Clamp16(at);
    };
    process->textCursorH = place(column, font.widestChar, bounds.right);
    process->textCursorV = place(row, font.lineHeight, bounds.bottom);
}

void OpenProcessWindowCommand(CommandCall* call) {
    taskuser* process = gCurrentProcessRecord;
    if (!HasParameter(call, 1)) {
        // Without parameters no window is made: the output window comes to the front and its
        // reference is the result, or 0 when there is none.
        WindowRef output = process ? WindowOfRef32(process->formStackTop) : nullptr;
        if (output) BringWindowToFront(output);
        StoreLongResult(*call->result, output ? static_cast<int32_t>(ToRef32(output)) : 0);
        return;
    }
    WindowRef window = OpenProcessWindow(RequestOf(call, process));
    StoreLongResult(*call->result, window ? static_cast<int32_t>(ToRef32(window)) : 0);
}

void CloseProcessWindowCommand(CommandCall* call) {
    taskuser* process = gCurrentProcessRecord;
    if (!HasParameter(call, 1)) {
        if (process) MessageOutputServices().CloseProcessWindowsTo(process->formStackCount);
        return;
    }
    const ValueCell* cell = ValueParameter(call, 1);
    const uint32_t reference = cell ? static_cast<uint32_t>(ValueToLong(*cell)) : 0;
    // Plug-in windows are looked up first, so a reference that matches one never reaches the
    // stack.
    if (const int16_t n = FindPluginWindowByData(reference); n > 0) {
        if (PluginWindowEntry* entry = GetPluginWindowEntry(n))
            ClosePluginWindow(entry->window, false);
        return;
    }
    // A window deeper in the stack cannot be closed by its reference: it fails this test and
    // raises the error below. The test for 0 keeps an empty reference from matching an empty top.
    if (process && process->formStackCount > 0 && reference != 0 &&
        process->formStackTop == reference) {
        MessageOutputServices().CloseProcessWindowsTo(process->formStackCount);
        return;
    }
    RaiseRuntimeErrorAtLine(kUnknownProcessWindowError);
}
