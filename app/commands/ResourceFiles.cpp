#include "commands/ResourceFiles.h"

#include <kzmac/Resources.h>

#include "shell/globals/AppState.h"

void RestoreCurrentResFile() {
    if (gApplicationResFileRef >= 0 && CurResFile() != gApplicationResFileRef)
        UseResFile(gApplicationResFileRef);
}
