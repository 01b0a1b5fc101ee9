/*
 * Maps a stored title justification to a drawing one; the default is worked out anew at each call.
 */
#include "looks/core/Justification.h"

#include "shell/globals/ScriptDirection.h"

int16_t ResolveJustification(int16_t stored) {
    if (stored == kStoredJustificationDefault)
        return gRightToLeftScripts && GetSystemTextDirection() == -1 ? kJustificationRight
                                                                     : kJustificationLeft;
    // Plain subtraction would give 0, not left; 9 gives -1 (right), 11 gives 1 (centre).
    if (stored == kStoredJustificationOffset) return kJustificationLeft;
    return static_cast<int16_t>(stored - kStoredJustificationOffset);
}
