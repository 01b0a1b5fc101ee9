/*
 * Keeps at most one cursor handle and shows the cursor of the current id, falling back to the
 * arrow when no handle is loaded.
 */
#include "ui/VCursor.h"

#include <kzmac/Resources.h>

#include <limits>

VCursor* gCursor = nullptr;

VCursor::VCursor() {
    // The start id -2 turns into 4 in Apply, so a SetCursor(4) right after construction finds the
    // id unchanged and returns early.
    Apply();
}

VCursor::~VCursor() {
    if (fCursorHandle) ReleaseResource(reinterpret_cast<Handle>(fCursorHandle));
}

void VCursor::SetCursor(int32_t id) {
    if (id == fCursorId) return;
    fCursorId = id;
    if (id != kCursorIdUnchanged) Apply();
}

void VCursor::Apply() {
    if (fCursorHandle) {
        ReleaseResource(reinterpret_cast<Handle>(fCursorHandle));
        fCursorHandle = nullptr;
    }
    if (fCursorId == kCursorIdStart) fCursorId = kCursorIdLastSystem;
    // An id beyond the resource ids names no cursor, rather than a wrapped one.
    if (fCursorId != kCursorIdArrow && fCursorId >= std::numeric_limits<int16_t>::min() &&
        fCursorId <= std::numeric_limits<int16_t>::max())
        fCursorHandle = GetCursor(static_cast<int16_t>(fCursorId));
    if (fCursorHandle) {
        ::SetCursor(*fCursorHandle);
    } else {
        Cursor arrow;
        ::SetCursor(GetQDGlobalsArrow(&arrow));
    }
}
