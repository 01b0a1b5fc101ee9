// TextEdit: plain text editing records and their private scrap.
#pragma once

#include <kzmac/MacTypes.h>

extern "C" {

struct TERec {
    Rect destRect;
    Rect viewRect;
    int16_t selStart;
    int16_t selEnd;
    int16_t teLength;
    Handle hText;
};
typedef TERec* TEPtr;
typedef TEPtr* TEHandle;

// An empty record with its own text handle; null when memory runs out.
TEHandle TENew(const Rect* destRect, const Rect* viewRect);
void TEDispose(TEHandle hTE);
// Turns automatic scrolling to the selection on or off (off for a new record). A handle that
// is not a live record is ignored.
void TEAutoView(Boolean fAuto, TEHandle hTE);
void TESetText(const void* text, int32_t length, TEHandle hTE);
void TESetSelect(int32_t selStart, int32_t selEnd, TEHandle hTE);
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
