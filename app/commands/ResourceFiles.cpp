#include "commands/ResourceFiles.h"

#include <kzmac/Resources.h>

#include "shell/globals/AppState.h"

void RestoreCurrentResFile() {
    if (AppState().applicationResFileRef >= 0 && CurResFile() != AppState().applicationResFileRef)
        UseResFile(AppState().applicationResFileRef);
}
