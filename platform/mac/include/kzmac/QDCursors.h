// QuickDraw cursors: the cursor record, the 'CURS' resources and the cursor in use. There is
// no screen, so the cursor set is only recorded.
#pragma once

#include <kzmac/MacTypes.h>

#include <cstdint>

extern "C" {

#pragma pack(push, 2)

typedef int16_t Bits16[16];

// The 68 bytes of a 'CURS' resource, kept in the resource's (big-endian) byte order.
struct Cursor {
    Bits16 data;
    Bits16 mask;
    Point hotSpot;
};

#pragma pack(pop)

static_assert(sizeof(Cursor) == 68);

typedef Cursor* CursPtr;
typedef CursPtr* CursHandle;

// The cursors of the system file.
enum : int16_t {
    iBeamCursor = 1,
    crossCursor = 2,
    plusCursor = 3,
    watchCursor = 4,
};

// The 'CURS' resource of that id from the resource chain, or null (ResError tells why).
CursHandle GetCursor(int16_t cursorID);
// Makes the cursor the one in use; a null cursor is ignored.
void SetCursor(const Cursor* crsr);
// Makes the arrow the cursor in use.
void InitCursor(void);
// Copies the arrow cursor into *arrow and answers arrow.
Cursor* GetQDGlobalsArrow(Cursor* arrow);

} // extern "C"
