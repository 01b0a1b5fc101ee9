/*
 * Registers one answer that carries out the handle calls on real Mac handles, choosing the
 * operation by fParam1 and writing the outcome back into the same block. It keeps no table of
 * handles, so a caller must pass back in fHandle the one that call 1 gave.
 */
#include "HandleService.h"

#include <kzmac/MacMemory.h>

#include "FixtureHost.h"

namespace kzfixture {

void ServeHandles(int32_t selector) {
    Answer(selector, [](EngineBlock& b) {
        Handle h = reinterpret_cast<Handle>(b.fHandle);
        switch (b.fParam1) {
        case 1:
            b.fHandle = reinterpret_cast<PA_Handle>(NewHandle(static_cast<Size>(b.fParam2)));
            if (!b.fHandle) b.fError = eER_NotEnoughMemory;
            break;
        case 2:
            DisposeHandle(h);
            break;
        case 3:
            SetHandleSize(h, static_cast<Size>(b.fParam2));
            if (MemError() != noErr) b.fError = MemError();
            break;
        case 4:
            b.fParam2 = GetHandleSize(h);
            break;
        case 5:
            HLock(h);
            // The address holds while the handle stays locked.
            b.fParam3 = reinterpret_cast<intptr_t>(*h);
            break;
        case 6:
            HUnlock(h);
            break;
        case 7:
            b.fParam2 = static_cast<uint8_t>(HGetState(h));
            break;
        case 8:
            HSetState(h, static_cast<int8_t>(b.fParam2));
            break;
        default:
            b.fError = -1;
        }
    });
}

} // namespace kzfixture
