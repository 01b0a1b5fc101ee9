// TextEdit: plain text editing records and their private scrap.
#pragma once

#include <kzmac/MacTypes.h>
#include <kzmac/QDPorts.h>

extern "C" {

// A record's lines: line i runs from lineStarts[i] to lineStarts[i + 1]; entry nLines is
// teLength. The record's handle holds nLines + 1 entries (at least two). Text ending with a
// return has one more, empty, line after it; an empty text has no line.
struct TERec {
    Rect destRect; // where the text is laid out; its width wraps the lines
    Rect viewRect; // the part of the port where it shows
    int16_t lineHeight;
    int16_t fontAscent;
    int16_t selStart;
    int16_t selEnd;
    int16_t active; // non-zero: the selection is highlighted and the caret blinks
    int16_t just;   // teFlushDefault, teCenter, teFlushRight or teFlushLeft
    int16_t teLength;
    Handle hText;
    uint32_t caretTime;  // tick of the caret's last blink
    int16_t caretState;  // non-zero while the caret is drawn
    int16_t clickAnchor; // the end of the selection that stays when a click extends it
    GrafPtr inPort;
    int16_t txFont;
    Style txFace;
    uint8_t txFill;
    int16_t txSize;
    int16_t nLines;
    int16_t lineStarts[2]; // nLines + 1 entries, the block grows with them
};
typedef TERec* TEPtr;
typedef TEPtr* TEHandle;

// An empty, active record with its own text handle, in the current port's font, size and face
// and drawing into that port; null when memory runs out.
TEHandle TENew(const Rect* destRect, const Rect* viewRect);
void TEDispose(TEHandle hTE);
// Turns automatic scrolling to the selection on or off (off for a new record). A handle that
// is not a live record is ignored.
void TEAutoView(Boolean fAuto, TEHandle hTE);
// Replaces the text (at most 32767 bytes) and lays it out; the selection goes to its end.
// Nothing is drawn.
void TESetText(const void* text, int32_t length, TEHandle hTE);
// Breaks the text into lines at the destination rectangle's width: after the last blank that
// fits, inside a word wider than the line, and after every return.
void TECalText(TEHandle hTE);
// One typed key: a character replaces the selection; backspace (8) deletes the selection or
// the character before it, forward delete (127) the selection or the character after it; the
// arrows (28 left, 29 right, 30 up, 31 down) move the caret, collapsing a selection. The text
// is laid out and drawn again; a key that would make the text longer than 32767 bytes is
// refused.
void TEKey(CharParameter key, TEHandle hTE);
// A click at the point (local to the record's port): the caret goes to the nearest offset, or,
// with extend, the selection runs from the end that stays to there.
void TEClick(Point pt, Boolean fExtend, TEHandle hTE);
// Blinks the caret of an active record with an empty selection.
void TEIdle(TEHandle hTE);
void TEActivate(TEHandle hTE);
void TEDeactivate(TEHandle hTE);
// Draws the lines that meet the rectangle (and the view) in the record's port, then the
// selection highlight or the caret when the record is active. Nothing is erased.
void TEUpdate(const Rect* rUpdate, TEHandle hTE);
void TESetSelect(int32_t selStart, int32_t selEnd, TEHandle hTE);
// Removes the selection from the text without touching the scrap.
void TEDelete(TEHandle hTE);
// The justification of the lines; the caller draws again.
void TESetAlignment(int16_t just, TEHandle hTE);
// Copy the selection into TextEdit's scrap; TECut also removes it from the text.
void TECut(TEHandle hTE);
void TECopy(TEHandle hTE);
// Puts TextEdit's scrap on the current scrap as 'TEXT'; it does not clear the scrap first.
OSErr TEToScrap(void);
Handle TEScrapHandle(void);
int32_t TEGetScrapLength(void);

// Justifications of TETextBox.
enum : int16_t {
    teFlushDefault = 0,
    teCenter = 1,
    teFlushRight = -1,
    teFlushLeft = -2,
};
// Erases the box (through the current port's rectangle procedure), then draws the text in the
// current port's font, wrapped at word boundaries (a word wider than the box at a character)
// and at returns, one line every ascent + descent + leading from the box's top, justified, and
// clipped to the box; the port's clip is put back afterwards.
void TETextBox(const void* text, int32_t length, const Rect* box, int16_t just);

} // extern "C"
