/*
 * Sets the right-to-left flag from the Script Manager and the application's resource, and reduces
 * the system direction to two values.
 */
#include "shell/globals/ScriptDirection.h"

#include <kzmac/MacMemory.h>
#include <kzmac/Resources.h>
#include <kzmac/Script.h>

uint8_t gRightToLeftScripts = 0;

namespace {

constexpr int16_t kScriptVariable14 = 14;

} // namespace

void InitRightToLeftScripts() {
    gRightToLeftScripts = GetScriptManagerVariable(smEnabled) > 1 &&
                          GetScriptManagerVariable(kScriptVariable14) == 0 &&
                          GetScriptManagerVariable(smSysScript) != 0;
    // The byte overrides in both directions: 0 turns off a flag the test above turned on.
    Handle byte = GetResource(kRightToLeftResourceType, kRightToLeftResourceId);
    if (byte && GetHandleSize(byte) >= 1)
        gRightToLeftScripts = **reinterpret_cast<uint8_t**>(byte) != 0;
}

int16_t GetSystemTextDirection() {
    return GetSysDirection() == -1 ? -1 : 0;
}
