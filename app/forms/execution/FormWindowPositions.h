// Per-user window positions of record forms: the structure's "POSW" resource whose id is the
// form's resource id, a sequence of 10-byte big-endian entries {user id, top, left, bottom,
// right} giving, per user, the last global rectangle of the form's window.
#pragma once

#include <kzmac/MacTypes.h>
#include <kzmac/QuickDraw.h>

#include <cstdint>

constexpr ResType kWindowPositionType = 0x504F5357; // 'POSW'
constexpr int32_t kWindowPositionEntrySize = 10;

// Writes {userId, rect} into the entries of data: over the user's entry when there is one,
// else as a new entry after the last whole one (a trailing part entry is dropped). False, the
// block as it was, when it cannot grow.
bool PutWindowPositionEntry(Handle data, int16_t userId, const Rect& rect);
// Finds the user's entry; false when there is none.
bool FindWindowPositionEntry(Handle data, int16_t userId, Rect* rect);

// Stores the rectangle as the user's entry of the form's "POSW" resource in the structure file:
// a missing resource is made with that one entry. Answers the pseudo resource (or memory)
// error, 0 when the entry was written.
OSErr StoreFormWindowPosition(int16_t formId, int16_t userId, const Rect& rect);
