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

} // extern "C"
